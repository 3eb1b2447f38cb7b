/*
 * Formats the meter engine's current figures as display lines and steps the spins of the logging
 * time; each function works from its arguments alone and keeps no state.
 */
#include "meters/spl_readouts.h"

#include "meters/meter_text.h"
#include "shell/ui/graph_helpers.h"

SplReadouts SplMeterReadouts(const SplMeterEngine& e) {
    SplReadouts r;
    r.leq = MeterFormat("L%ceq %.2f dB", e.leqLetter, e.leq);
    r.peakSecond = MeterFormat("LCpk %.2f dB", e.lcpkSecond);
    float level = e.li, hi = e.liMax, lo = e.liMin;
    char weighting = 'I';
    // An index other than 0 or 1, that of 'I' included, keeps the Impulse values loaded above, so
    // letter and figures stay matched.
    switch (MeterLetterIndex("SFI", e.timeLetter)) {
    case 0: level = e.ls, hi = e.lsMax, lo = e.lsMin, weighting = 'S'; break;
    case 1: level = e.lf, hi = e.lfMax, lo = e.lfMin, weighting = 'F'; break;
    default: break;
    }
    r.level = MeterFormat("L%c%c %.2f dB", e.levelLetter, weighting, level);
    r.levelMax = MeterFormat("L%cmax  %.2f dB", e.levelLetter, hi);
    r.levelMin = MeterFormat("L%cmin  %.2f dB", e.levelLetter, lo);
    r.peakMax = MeterFormat("LCpk,max  %.2f dB", e.lcpkMax);
    int h, m, s;
    SecondsToHms(e.elapsed, h, m, s);
    r.time = MeterFormat("Time: %d:%02d:%02d", h, m, s);
    return r;
}

int SplLoggingHoursStep(int hours, int delta) {
    // A value already past a limit stays put: 30 stays 30 on an up step.
    if (delta > 0) return hours >= 24 ? hours : hours + 1;
    if (delta < 0) return hours <= 0 ? hours : hours - 1;
    return hours;
}

int SplLoggingWrapStep(int value, int delta) {
    if (delta > 0) return value >= 59 ? 0 : value + 1;
    if (delta < 0) return value <= 0 ? 59 : value - 1;
    return value;
}
