/*
 * Converts between the run's setup and the dialog's values and checks them without a window. Times
 * are seconds in the run and milliseconds in the dialog, so 0.25 s shows as 250. KorvoSetupApply
 * finishes its checks before the first store, so a refused setup leaves the run untouched.
 */
#include "korvo/core/korvo_setup_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/numbers.h"

namespace {

// The cast is needed because isspace is undefined for negative char values.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// For example, 24 gives index 2, which KorvoSetupApply turns back into 24.
int IncrementIndexOf(int resolution) {
    if (resolution == 6) return 0;
    return std::clamp(resolution / 12, 0, 3);
}

KorvoSetupVerdict Refusal(int result, int focus) {
    // A lone sign keeps the dialog open without a message.
    if (result == 2) return {false, "", focus};
    return {false, result == 1 ? kKorvoNotANumberText : kKorvoOutOfRangeText, focus};
}

}  // namespace

KorvoSetupValues KorvoSetupFromRun(const KorvoRunSetup& run) {
    KorvoSetupValues v;
    v.system = run.NumChannels == 2 ? 1 : 0;
    v.responseChannel = run.ResponseChannel == 1 ? 1 : 0;
    v.rateIndex = KorvoRateIndex(run.SampleRate);
    // The text is what OK reads back, so a start of 33.333 Hz returns as 33.33.
    v.startText = plat::FormatFixed(run.KorvoStartFr, 2);
    v.stopText = plat::FormatFixed(run.KorvoStopFr, 2);
    v.incrementIndex = IncrementIndexOf(run.KorvoResolution);
    v.genLevelDb = run.KorvoGenLevel;
    v.intgMs = run.KorvoIntgTime * 1000.0f;
    v.transientMs = run.KorvoTransientTime * 1000.0f;
    v.ioDelayMs = run.KorvoIOdelay * 1000.0f;
    v.pauseMs = run.KorvoIntraPause * 1000.0f;
    v.testFrequency = run.testFrequency;
    v.autoOverlay = run.autoOverlay != 0 ? 1 : 0;
    return v;
}

int KorvoCheckFrequencyText(const std::string& text, float lo, float hi, float& value) {
    // Tested before blanks are skipped, so " +" is not a lone sign but fails below as not a
    // number.
    if (text == "+" || text == "-") return 2;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsBlank(*p)) ++p;
    // A plus sign is read like a minus sign.
    const bool plus = p < end && *p == '+';
    // from_chars does not accept a leading plus, so it is stepped over here. The next test keeps
    // "+-5" from being read as -5.
    if (plus) ++p;
    if (plus && p < end && *p == '-') return 1;
    float v = 0.0f;
    const auto [rest, ec] = std::from_chars(p, end, v, std::chars_format::general);
    // An overflow goes on for now, so that "1e99x" is reported as not a number and "1e99" as out
    // of range.
    if (rest == p || (ec != std::errc{} && ec != std::errc::result_out_of_range)) return 1;
    const char* q = rest;
    while (q < end && IsBlank(*q)) ++q;
    if (q != end) return 1;  // something follows the number
    // from_chars accepts "nan", and the range comparisons would let it through since both are
    // false for it.
    if (std::isnan(v)) return 1;
    if (ec == std::errc::result_out_of_range) return 3;
    if (v < lo || v > hi) return 3;
    value = v;
    return 0;
}

KorvoSetupVerdict KorvoSetupApply(const KorvoSetupValues& v, KorvoRunSetup& run) {
    float start = 0.0f, stop = 0.0f;
    if (const int r = KorvoCheckFrequencyText(v.startText, kKorvoSweepLo, kKorvoSweepHi, start); r != 0)
        return Refusal(r, kKorvoSetupStartCombo);
    if (const int r = KorvoCheckFrequencyText(v.stopText, kKorvoSweepLo, kKorvoSweepHi, stop); r != 0)
        return Refusal(r, kKorvoSetupStopCombo);
    const int rate = KorvoRateOfIndex(v.rateIndex);
    // At 44,100 Hz the limit is about 21,000 Hz: 20,000 passes, 22,000 is refused.
    if (static_cast<double>(stop) > rate / 2.1) return {false, kKorvoStopAboveRateText, 0};

    run.SampleRate = rate;
    run.ResponseChannel = v.responseChannel == 1 ? 1 : 0;
    run.KorvoStartFr = start;
    run.KorvoStopFr = stop;
    run.KorvoIntraPause = v.pauseMs / 1000.0f;
    run.KorvoIntgTime = v.intgMs / 1000.0f;
    run.KorvoTransientTime = v.transientMs / 1000.0f;
    run.KorvoGenLevel = v.genLevelDb;
    run.KorvoIOdelay = v.ioDelayMs / 1000.0f;
    run.KorvoResolution = v.incrementIndex <= 0 ? 6 : std::min(v.incrementIndex, 3) * 12;
    run.NumChannels = v.system != 0 ? 2 : 1;
    run.testFrequency = v.testFrequency;
    run.autoOverlay = v.autoOverlay != 0 ? 1 : 0;
    return {true, "", 0};
}

void KorvoSetupDefault(KorvoSetupValues& v, const KorvoRunSetup& defaults) {
    const int system = v.system;
    v = KorvoSetupFromRun(defaults);
    v.system = system;
}

float KorvoSetupLevelSpin(float levelDb, int delta) {
    // Without the test, max would lift a level of -60 to -50; from -49.5 the step ends at -50.
    if (delta >= 0) return levelDb > -50.0f ? std::max(levelDb - 1.0f, -50.0f) : levelDb;
    return std::min(levelDb + 1.0f, 0.0f);
}

bool KorvoTestToneFits(float frequency, int rate) { return !(frequency > rate / 2.0f); }

// -20 dB gives 0.1. The absolute value keeps the amplitude at or below 1 even for a positive
// level.
float KorvoTestToneAmplitude(float levelDb) { return std::pow(10.0f, -std::fabs(levelDb) / 20.0f); }
