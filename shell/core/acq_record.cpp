/*
 * Turns blocks of samples into volts, statistics and text for display or export. The functions
 * keep no state, so samples, cursor, marker and scale come in with each call. AcqVoltsPerUnit
 * gives a factor of the kind the statistics, cursor and export functions multiply samples by, and
 * AcqTimeText builds the time part shared by the cursor and gate texts.
 */
#include "shell/core/acq_record.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/numbers.h"
#include "shell/core/sorv_records.h"

namespace {

// printf's "%W.Df" in the C locale.
std::string Padded(double v, int width, int decimals) {
    std::string s = plat::FormatFixed(v, decimals);
    // Pads on the left and cuts nothing, so a wider number pushes the text after it to the right.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

}  // namespace

std::string AcqExpText(double v) {
    std::string s = plat::FormatExp(v, 6);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string AcqTimeText(int index, double msPerSample) {
    return Padded(index * msPerSample, 8, 3) + " ms  (" + std::to_string(index) + ") ";
}

float AcqVoltsPerUnit(const AcqInfo& acq, int channel) {
    const float fullScale = channel == 0 ? acq.inFullScaleV : acq.in2FullScaleV;
    const float gain = channel == 0 ? acq.extLeftGain : acq.extRightGain;
    return gain != 0.0f ? fullScale / gain : fullScale;
}

std::string AcqStatisticsText(const float* samples, int count, int cursor, int marker, float voltsPerUnit) {
    const bool gated = marker >= 0 && marker < count;
    int lo = 0, hi = count - 1;
    if (gated) {
        // A set marker implies a count of at least 1, so the clamp limits are in order; the clamp
        // pulls in a cursor outside the block.
        lo = std::clamp(std::min(cursor, marker), 0, count - 1);
        hi = std::clamp(std::max(cursor, marker), 0, count - 1);
    }
    // Both ends count: a gate from 10 to 18 has 9 samples and is refused, 10 to 19 has 10 and
    // passes.
    const int length = hi - lo + 1;
    if (!samples || count <= 0 || length <= 9) return "Gate length short!";
    double peak = 0.0, sum = 0.0;
    for (int i = lo; i <= hi; ++i) {
        const double x = samples[i];
        peak = std::max(peak, std::fabs(x));
        sum += x * x;
    }
    const double rms = std::sqrt(sum / length);
    // Silence has an rms of 0; the ratio 1 then gives a crest of 0.0 dB instead of a division by
    // zero.
    const double crest = rms > 0.0 ? peak / rms : 1.0;
    const double v = std::fabs(rms * voltsPerUnit);
    const char* unit = "pV";
    double scale = 1e12;
    // The limits are strict: 0.5 V reads 500.000 mV, and exactly 1 V reads 1000.000 mV.
    if (v > 1e6) unit = "MV", scale = 1e-6;
    else if (v > 1000.0) unit = "KV", scale = 0.001;
    else if (v > 1.0) unit = "V ", scale = 1.0;
    else if (v > 0.001) unit = "mV", scale = 1000.0;
    else if (v > 1e-6) unit = "uV", scale = 1e6;
    else if (v > 1e-9) unit = "nV", scale = 1e9;
    std::string text = gated ? "Gated values:\n" : "";
    text += "RMS = " + plat::FormatFixed(v * scale, 3) + " " + unit;
    text += "\nCrest = " + plat::FormatFixed(20.0 * std::log10(crest), 1) + " dB";
    return text;
}

std::string AcqExportText(const float* left, const float* right, int count, int sampleRate, float shownVoltsPerUnit,
                          float leftVoltsPerUnit, float rightVoltsPerUnit) {
    std::string text = "Time Record\r\n";
    text += "NumSamples = " + std::to_string(count) + "\r\n";
    text += "SamplingRate = " + std::to_string(sampleRate) + " Hz\r\n";
    text += "FullScale = " + plat::FormatFixed(shownVoltsPerUnit, 6) + " V\r\n";
    text += "Left(V)          Right(V)\r\n";
    if (!left || !right) return text;
    // Two signed numbers of 13 characters, a tab and CR LF take 29, so 30 per sample saves
    // regrowth.
    text.reserve(text.size() + static_cast<std::size_t>(std::max(count, 0)) * 30);
    for (int i = 0; i < count; ++i) {
        text += AcqExpText(static_cast<double>(left[i]) * leftVoltsPerUnit);
        text += '\t';
        text += AcqExpText(static_cast<double>(right[i]) * rightVoltsPerUnit);
        text += "\r\n";
    }
    return text;
}

std::string AcqCursorText(float sampleValue, float voltsPerUnit, int cursor, double msPerSample) {
    const double v = static_cast<double>(sampleValue) * voltsPerUnit;
    const double a = std::fabs(v);
    std::string text;
    if (a > 1.0) text = "Cursor: " + Padded(v, 7, 3) + " V, ";
    else if (a > 0.001) text = "Cursor: " + Padded(1000.0 * v, 7, 3) + " mV, ";
    else if (a > 1e-6) text = "Cursor: " + Padded(1e6 * v, 7, 3) + " uV, ";
    else text = "Cursor: " + Padded(1e9 * v, 7, 3) + " nV, ";
    return text + AcqTimeText(cursor, msPerSample);
}

std::string AcqGateText(int cursor, int marker, double msPerSample) {
    // A distance, one less than the samples AcqStatisticsText counts: cursor 100 and marker 148
    // give 48 here, 49 there.
    const int d = std::abs(marker - cursor);
    return "      Gate: " + AcqTimeText(d, msPerSample);
}
