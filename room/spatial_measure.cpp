/*
 * Turns two summed recordings into an aligned, scaled pair of impulse responses, and converts
 * dialog fields to a parameter record and back. SpatialMeasureFinish transforms the excitation
 * once and passes that spectrum to Deconvolve for each channel, then rotates and scales both
 * results. On the dialog side, SpatialShowFields fills the controls from a record, and
 * SpatialReadFields reads them back, replacing any edit text it had to correct.
 */
#include "room/spatial_measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/fft.h"
#include "dsp/fourier_math.h"
#include "platform/numbers.h"
#include "shell/core/pir_meas_fields.h"
#include "shell/ui/graph_helpers.h"

namespace {

// A position in these tables is the combo's item index, so their order must match the order of the
// combo entries.
constexpr int kLengths[] = {65536, 131072, 262144};
constexpr int kRates[] = {32000, 44100, 48000, 88200, 96000};

// The sum of one channel, divided by the periods, deconvolved by the
// excitation's spectrum into out.
void Deconvolve(const float* sum, int periods, const float* excitationSpectrum, int n, float* out) {
    if (periods > 1) {
        const float p = float(periods);
        for (int i = 0; i < n; ++i) out[i] = sum[i] / p;
    } else {
        // memcpy needs separate buffers, so sum and out must not overlap.
        std::memcpy(out, sum, sizeof(float) * std::size_t(n));
    }
    FftRealForward(out, n);
    SpecDivide(n, excitationSpectrum, out, out);
    FftRealInverse(out, n);
    const float inv = 1.0f / float(n);
    for (int i = 0; i < n; ++i) out[i] *= inv;
}

void Scale(float* values, int n, float s) {
    for (int i = 0; i < n; ++i) values[i] *= s;
}

}  // namespace

void SpatialMeasureFinish(const float* sumLeft, const float* sumRight, const float* excitation, int n, int periods,
                          float leftScale, float rightScale, float channelDifferenceDb, float* left, float* right,
                          float* scratch) {
    // Below two samples the function returns with left and right untouched.
    if (n < 2) return;
    // The transform works in place, so it runs on a copy and the excitation stays unchanged.
    std::memcpy(scratch, excitation, sizeof(float) * std::size_t(n));
    FftRealForward(scratch, n);
    Deconvolve(sumLeft, periods, scratch, n, left);
    Deconvolve(sumRight, periods, scratch, n, right);
    // A common shift preserves the delay between the channels: onsets at 1500 and 1530 are both
    // moved by 1200, to 300 and 330.
    const int onset = std::min(FindOnset(left, n, 10.0f), FindOnset(right, n, 10.0f));
    if (onset > kSpatialOnsetIndex) {
        ArrayRotateLeft(left, n, onset - kSpatialOnsetIndex);
        ArrayRotateLeft(right, n, onset - kSpatialOnsetIndex);
    }
    Scale(left, n, leftScale);
    // A positive difference lowers the right channel: 20 dB divides it by 10.
    Scale(right, n, rightScale / float(std::pow(10.0, double(channelDifferenceDb) / 20.0)));
}

PirParams SpatialMeasureHeader(int sampleRate, int length, int averages) {
    PirParams h;
    // The rate is stored twice and the two must agree: 44100 Hz gives 44.1 here.
    h.sampleRateKhz = float(sampleRate) / 1000.0f;
    h.sampleRate = sampleRate;
    h.sampleCount = length;
    h.micUsed = 0;
    h.micSensVPa = 1.0f;
    h.contentKind = 3;
    h.measured = 1;
    h.averages = averages;
    h.filterDualIr = 0;
    h.excitation = 4;
    return h;
}

int SpatialLengthFromItem(int item) { return item >= 0 && item < 3 ? kLengths[item] : 32768; }

int SpatialLengthItem(int length) {
    const auto* it = std::find(std::begin(kLengths), std::end(kLengths), length);
    // A length outside the table falls back to item 0, so 32768 is shown as the first entry.
    return it == std::end(kLengths) ? 0 : int(it - std::begin(kLengths));
}

int SpatialRateFromItem(int item) { return item >= 0 && item < 5 ? kRates[item] : 48000; }

int SpatialRateItem(int rate) {
    const auto* it = std::find(std::begin(kRates), std::end(kRates), rate);
    return it == std::end(kRates) ? 0 : int(it - std::begin(kRates));
}

int SpatialLevelItem(float levelDb) {
    // lround has no defined result for infinities or NaN, so these select item 0. Otherwise −7.4
    // gives item 7, +3 gives 0 and −35 gives 20.
    if (!std::isfinite(levelDb)) return 0;
    return std::clamp(int(std::lround(-levelDb)), 0, 20);
}

float SpatialClampChannelDifference(float db, bool* corrected) {
    // std::clamp would pass a NaN through, so it is replaced by 0 first. The comparison below
    // still reports a correction, since NaN differs from every number.
    const float held = std::isnan(db) ? 0.0f : std::clamp(db, -50.0f, 50.0f);
    if (corrected) *corrected = held != db;
    return held;
}

SpatialMeasRewrites SpatialReadFields(SpatialMeasFields& f, SpatialMeasParams& s) {
    SpatialMeasRewrites r;
    s.sequenceLength = SpatialLengthFromItem(f.lengthItem);
    s.sampleRate = SpatialRateFromItem(f.rateItem);
    // No selection (−1) is clamped to item 0 and reads as 0 dB.
    s.outputLevelDb = -float(std::clamp(f.levelItem, 0, 20));
    s.averages = PirParseAverages(f.averages, &r.averages);
    if (r.averages) f.averages = plat::FormatPrintf("%d", s.averages);
    double hz = NAN;
    // A failed parse may have left something in hz, so it is set back to NaN for the clamp
    // function to deal with.
    if (!plat::ParseDouble(f.pinkCutoff, hz)) hz = NAN;
    // The outer clamp comes before the narrowing because a double beyond float's range has no
    // defined conversion. A NaN passes through it unchanged.
    s.pinkCutoffHz = PirClampPinkCutOff(float(std::clamp(hz, -1e9, 1e9)), &r.pinkCutoff);
    if (r.pinkCutoff) f.pinkCutoff = plat::FormatPrintf("%5.0f", double(s.pinkCutoffHz));
    double db = NAN;
    if (!plat::ParseDouble(f.channelDifference, db)) db = NAN;
    s.channelDifferenceDb = SpatialClampChannelDifference(float(std::clamp(db, -1e9, 1e9)), &r.channelDifference);
    // An entry of 80 is rewritten as 50.000000, and unreadable text as 0.000000.
    if (r.channelDifference) f.channelDifference = plat::FormatPrintf("%f", double(s.channelDifferenceDb));
    return r;
}

SpatialMeasFields SpatialShowFields(const SpatialMeasParams& s) {
    SpatialMeasFields f;
    f.lengthItem = SpatialLengthItem(s.sequenceLength);
    f.rateItem = SpatialRateItem(s.sampleRate);
    f.levelItem = SpatialLevelItem(s.outputLevelDb);
    f.averages = plat::FormatPrintf("%d", s.averages);
    f.pinkCutoff = plat::FormatPrintf("%5.0f", double(s.pinkCutoffHz));
    // Two decimals are shown, so a stored 1.234 reads back as 1.23 once the fields are read.
    f.channelDifference = plat::FormatPrintf("%.2f", double(s.channelDifferenceDb));
    return f;
}
