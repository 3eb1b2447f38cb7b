/*
 * Translates between the measurement and generator records and what the top bar shows. The
 * stepped-sine flag is derived from the generator type both when the bar is filled and when a
 * generator is chosen, so the two agree after either call. A refused spin returns false before
 * anything is written to the record.
 */
#include "tumo/tumo_frame_bars.h"

#include <cmath>

#include "platform/numbers.h"

std::string TumoBarFrequency(float hz) {
    std::string s = plat::FormatFixed(hz, 0);
    // Pads on the left to eight characters, so "1000" gets four spaces; longer text is kept whole.
    if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
    return s;
}

TumoTopBar TumoTopBarInit(TumoMeasureSetup& measure, const TumoGenSetup& gen) {
    TumoTopBar bar;
    bar.generator = gen.GeneratorType == kTumoGenPinkPeriodic ? 0 : 1;
    bar.low = TumoBarFrequency(measure.LowCutOffHz);
    bar.high = TumoBarFrequency(measure.HighCutOffHz);
    bar.averaging = measure.AvgType >= 0 && measure.AvgType <= 2 ? measure.AvgType : -1;
    measure.SteppedSineMode = gen.GeneratorType == kTumoGenSine ? 1 : 0;
    bar.averagingEnabled = measure.SteppedSineMode == 0;
    return bar;
}

void TumoTopBarChooseGenerator(int selection, TumoMeasureSetup& measure, TumoGenSetup& gen) {
    const bool sine = selection == 1;
    gen.GeneratorType = sine ? kTumoGenSine : kTumoGenPinkPeriodic;
    measure.SteppedSineMode = sine ? 1 : 0;
}

bool TumoSpinStart(TumoMeasureSetup& measure, int delta) {
    if (delta <= 0) {
        const float next = TumoFreqSpinHigher(measure.LowCutOffHz);
        if (next > measure.HighCutOffHz) return false;
        measure.LowCutOffHz = next;
        return true;
    }
    // Going down moves away from the stop frequency, so no comparison is made.
    measure.LowCutOffHz = TumoFreqSpinLower(measure.LowCutOffHz);
    return true;
}

bool TumoSpinStop(TumoMeasureSetup& measure, int delta) {
    if (delta <= 0) {
        const float next = TumoFreqSpinHigher(measure.HighCutOffHz);
        // At a rate of 48000 Hz the stop frequency can rise to about 21818 Hz.
        if (next > float(measure.SampleRate) / 2.2f) return false;
        measure.HighCutOffHz = next;
        return true;
    }
    const float next = TumoFreqSpinLower(measure.HighCutOffHz);
    if (next < measure.LowCutOffHz) return false;
    measure.HighCutOffHz = next;
    return true;
}
