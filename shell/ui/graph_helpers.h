// Numeric helpers shared by the graphs and analyses: axis step lists, axis
// rounding, frequency labels, CSV localisation, peak and onset search, array
// rotation and time splitting, and the window placement of the
// harmonic-distortion analysis of a logarithmic sweep.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Axis steps: the next entry of a fixed ascending list. A step down returns
// the largest entry below the argument (the first entry when none is); a step
// up the smallest entry above it (the last entry at or above the last).
// The same two steps over any ascending table of `size` entries (the value
// itself for an empty table).
float StepDownInTable(const float* table, int size, float value);
float StepUpInTable(const float* table, int size, float value);
template <std::size_t N>
float StepDownInTable(const std::array<float, N>& table, float value) {
    return StepDownInTable(table.data(), static_cast<int>(N), value);
}
template <std::size_t N>
float StepUpInTable(const std::array<float, N>& table, float value) {
    return StepUpInTable(table.data(), static_cast<int>(N), value);
}
float StepDownWideRange(float value);
float StepUpWideRange(float value);
float StepDownPhaseRange(float value);
float StepUpPhaseRange(float value);
float StepDownDbRange(float value);
float StepUpDbRange(float value);
float StepDownDecadeValue(float value);
float StepUpDecadeValue(float value);
float StepDown125Value(float value);
float StepUp125Value(float value);

// On an ascending table: the largest entry smaller than x (the first entry
// when there is none) and the smallest entry greater than x (the last entry
// when there is none); both comparisons strict. An empty table gives x.
double TableValueBelow(double x, const double* table, int count);
double TableValueAbove(double x, const double* table, int count);

// value rounded up to a multiple of a step chosen by the size of reference.
float RoundAxisMax(float value, float reference);

// Tick label of a frequency axis: "0.05", "0.5", "500", "1k", "20k".
void FormatFreqLabel(std::string& label, float frequency);

// With the comma chosen as CSV decimal separator (44), ',' becomes ';' and then
// '.' becomes ','; otherwise the line is left alone.
void CsvLocalizeNumber(std::string& line);
void CsvLocalizeNumber(std::string& line, int separatorChar);

// Index of the first largest absolute value; 0 for an empty array.
int FindAbsPeak(const float* values, int count);
// Start of an impulse response: the first sample, from 1000 before the peak
// up to it, whose magnitude exceeds |peak / divisor|; 0 when the peak is first.
int FindOnset(const float* values, int count, float divisor);
// Largest / smallest value (0 for an empty array).
float ArrayMax(const float* values, int count);
float ArrayMin(const float* values, int count);
// Largest absolute value; 0 for an empty array.
float ArrayPeakAbs(const float* values, int count);
// True when every value is a finite number (also for an empty array).
bool ArrayAllFinite(const float* values, int count);
// Element k becomes the first; nothing when k <= 0 or k > count.
void ArrayRotateLeft(float* values, int count, int k);
// The last k elements move to the front; nothing when k <= 0 or k > count.
void ArrayRotateRight(float* values, int count, int k);

// Splits the whole seconds of a time span.
void SecondsToHms(double seconds, int& hours, int& minutes, int& secs);
void SecondsToHmsHundredths(double seconds, int& hours, int& minutes, int& secs, int& hundredths);
double HmsToSeconds(int hours, int minutes, int seconds);
// Adds the local time of day of `time` (seconds since the epoch) to a span.
void AddLocalTimeToHms(std::int64_t time, int& hours, int& minutes, int& secs);

// Placement of the fundamental and harmonic analysis windows in the impulse
// response of a logarithmic sweep. The caller fills the first six fields and
// analysisLength (the FFT length); ComputeHarmonicWindows fills the rest.
struct FrDistParams {
    std::int32_t sampleRate = 0;        // Hz
    std::int32_t responseLength = 0;    // samples
    std::int32_t fftLength = 0;
    std::int32_t peakIndex = 0;         // sample of the response's absolute peak
    float startFreq = 0.0f;             // Hz of the sweep start (10)
    float stopFreq = 0.0f;              // Hz of the sweep stop (half the sample rate)
    std::int32_t fundamentalPos = 0;
    std::int32_t fundamentalStart = 0;
    std::int32_t harmonicStart[3] = {0, 0, 0};  // 2nd, 3rd, 4th harmonic window starts
    std::int32_t analysisLength = 0;

    void ComputeHarmonicWindows();
    // True when analysisLength is at least 16 and each of the four windows of
    // that length lies inside a response of `sampleCount` samples. A rate of a
    // few hundred hertz (a hand-made file) places the harmonic windows before
    // the first sample; a limit that halves to nothing leaves no length.
    bool WindowsFit(std::int32_t sampleCount) const;
    bool operator==(const FrDistParams&) const = default;
};

// Window placement of the "Frequency response and distortions" analysis
// (zero at start).
FrDistParams* SorvFrDistParamsGet();
