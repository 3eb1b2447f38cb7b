/*
 * Does the arithmetic behind graph axes, labels, CSV lines, sample arrays and time spans, and
 * places the analysis windows of a logarithmic sweep. The step functions all end in Below or
 * Above, which scan an ascending table. For a sweep, the caller fills an FrDistParams, runs
 * ComputeHarmonicWindows, and then asks WindowsFit whether the result can be used on the samples
 * at hand. The functions work on their arguments alone, except that the one-argument
 * CsvLocalizeNumber reads the separator setting and SorvFrDistParamsGet hands out one shared
 * record.
 */
#include "shell/ui/graph_helpers.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>

#include "platform/numbers.h"
#include "shell/ui/graph_colors.h"

namespace {

constexpr float kWideRange[] = {5, 10, 20, 50, 90, 180, 360, 720, 1000, 2000, 5000, 10000,
                                20000, 50000, 100000, 200000, 500000, 1000000};
constexpr float kPhaseRange[] = {5, 10, 20, 50, 90, 180, 360, 720};
constexpr float kDbRange[] = {0.5f, 1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  15,
                              20,   25,  30,  35,  40,  45,  50,  60,  70,  80,  90,  100,
                              110,  120, 130, 140, 150, 160, 170, 180, 190, 200};
constexpr float kDecade[] = {
    0.1f,  0.2f,  0.3f,  0.4f,  0.5f,  0.6f,  0.7f,  0.8f,  0.9f,  1,     2,     3,     4,     5,
    6,     7,     8,     9,     10,    20,    30,    40,    50,    60,    70,    80,    90,    100,
    200,   300,   400,   500,   600,   700,   800,   900,   1000,  2000,  3000,  4000,  5000,  6000,
    7000,  8000,  9000,  10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000};
constexpr float k125[] = {0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f,  0.2f,  0.5f,
                          1,      2,      5,      10,    20,    50,    100,   200,   500,
                          1000,   2000,   5000,   10000, 20000, 50000, 100000};
// The step templates take their bounds from the array type, so these counts only catch an entry
// added or lost by accident; change them together with a list.
static_assert(std::size(kWideRange) == 18 && std::size(kPhaseRange) == 8 && std::size(kDbRange) == 34 &&
              std::size(kDecade) == 55 && std::size(k125) == 25);

// The largest entry of an ascending table below x (the first entry when
// none is) and the smallest entry above it (the last entry when none is).
template <class T>
T Below(T x, const T* table, int count) {
    if (!table || count <= 0) return x;
    // The scan runs through the whole table and the last smaller entry wins, which is right only
    // for ascending tables. In the phase list 90 steps down to 50, and 100 to 90.
    T result = table[0];
    for (int i = 0; i < count; ++i)
        if (table[i] < x) result = table[i];
    return result;
}

template <class T>
T Above(T x, const T* table, int count) {
    if (!table || count <= 0) return x;
    // The strict comparison makes a value already on the list move on: 90 steps up to 180 in the
    // phase list, while 720 stays at 720.
    for (int i = 0; i < count; ++i)
        if (table[i] > x) return table[i];
    return table[count - 1];
}

template <std::size_t N>
float StepDown(const float (&list)[N], float value) {
    return Below(value, list, int(N));
}

template <std::size_t N>
float StepUp(const float (&list)[N], float value) {
    return Above(value, list, int(N));
}

}  // namespace

float StepDownInTable(const float* table, int size, float value) { return Below(value, table, size); }
float StepUpInTable(const float* table, int size, float value) { return Above(value, table, size); }
double TableValueBelow(double x, const double* table, int count) { return Below(x, table, count); }
double TableValueAbove(double x, const double* table, int count) { return Above(x, table, count); }

float StepDownWideRange(float v) { return StepDown(kWideRange, v); }
float StepUpWideRange(float v) { return StepUp(kWideRange, v); }
float StepDownPhaseRange(float v) { return StepDown(kPhaseRange, v); }
float StepUpPhaseRange(float v) { return StepUp(kPhaseRange, v); }
float StepDownDbRange(float v) { return StepDown(kDbRange, v); }
float StepUpDbRange(float v) { return StepUp(kDbRange, v); }
float StepDownDecadeValue(float v) { return StepDown(kDecade, v); }
float StepUpDecadeValue(float v) { return StepUp(kDecade, v); }
float StepDown125Value(float v) { return StepDown(k125, v); }
float StepUp125Value(float v) { return StepUp(k125, v); }

float RoundAxisMax(float value, float reference) {
    double step;
    if (reference >= 20) step = 20;
    else if (reference >= 10) step = 10;
    else if (reference >= 5) step = 5;
    else if (reference >= 1) step = 1;
    else if (reference >= 0.5) step = 0.2;
    else if (reference >= 0.1) step = 0.1;
    else if (reference >= 0.01) step = 0.01;
    else step = 0.001;
    if (!std::isfinite(value)) return value;
    // Count whole steps; a value that is a multiple of the step up to float
    // rounding (0.3 with step 0.1) stays where it is.
    const double inverse = std::round(1.0 / step);
    // Steps below 1 have no exact binary form, so the code multiplies and later divides by their
    // whole inverse. With reference 0.6 the step is 0.2 and the inverse 5: 0.7 becomes 3.5 steps,
    // rounded up to 4, giving 0.8.
    const double steps = step >= 1 ? value / step : value * inverse;
    const double n = std::ceil(steps - 1e-4);
    return static_cast<float>(step >= 1 ? n * step : n / inverse);
}

void FormatFreqLabel(std::string& label, float f) {
    // The limits lie just under the powers of ten so that rounding cannot produce a label of the
    // wrong form: 999.4 gives "999", but 999.5 already gives "1k" and not "1000".
    if (f < 0.09995f) label = plat::FormatFixed(f, 2);
    else if (f < 0.9995f) label = plat::FormatFixed(f, 1);
    else if (f >= 999.5f) label = std::to_string(static_cast<long long>(f / 1000.0f + 0.5f)) + "k";
    else label = std::to_string(static_cast<long long>(f + 0.5f));
}

void CsvLocalizeNumber(std::string& line, int separatorChar) {
    if (separatorChar != ',') return;
    // Commas must go first, or the new decimal commas would turn into semicolons too: "1.5,2.5"
    // becomes "1.5;2.5", then "1,5;2,5".
    std::replace(line.begin(), line.end(), ',', ';');
    std::replace(line.begin(), line.end(), '.', ',');
}

void CsvLocalizeNumber(std::string& line) { CsvLocalizeNumber(line, SorvDecimalSeparatorGet()); }

int FindAbsPeak(const float* values, int count) {
    int peak = 0;
    float best = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float a = std::fabs(values[i]);
        if (i == 0 || a > best) {
            best = a;
            peak = i;
        }
    }
    return peak;
}

int FindOnset(const float* values, int count, float divisor) {
    const int p = FindAbsPeak(values, count);
    // Also covers an empty array, for which the peak index is 0, so values[p] is not read there.
    if (p == 0) return 0;
    // With a peak of -0.8 and a divisor of 10 the threshold is 0.08. If no earlier sample in the
    // range exceeds it, the peak itself is the onset.
    const float threshold = std::fabs(values[p] / divisor);
    for (int i = std::max(0, p - 1000); i < p; ++i)
        if (std::fabs(values[i]) > threshold) return i;
    return p;
}

float ArrayMax(const float* values, int count) {
    if (count <= 0) return 0.0f;
    return *std::max_element(values, values + count);
}

float ArrayMin(const float* values, int count) {
    if (count <= 0) return 0.0f;
    return *std::min_element(values, values + count);
}

float ArrayPeakAbs(const float* values, int count) {
    float peak = 0.0f;
    for (int i = 0; i < count; ++i) peak = std::max(peak, std::fabs(values[i]));
    return peak;
}

bool ArrayAllFinite(const float* values, int count) {
    // A negative count is raised to 0, since an end before the start would run the scan out of the
    // array.
    return std::all_of(values, values + std::max(count, 0), [](float v) { return std::isfinite(v); });
}

void ArrayRotateLeft(float* values, int count, int k) {
    if (k <= 0 || k > count) return;
    std::rotate(values, values + k, values + count);
}

void ArrayRotateRight(float* values, int count, int k) {
    if (k <= 0 || k > count) return;
    // The element at count - k becomes the first: 1 2 3 4 5 with k = 2 gives 4 5 1 2 3.
    std::rotate(values, values + (count - k), values + count);
}

namespace {
// Whole seconds of a span; spans beyond the range of the counters give 0.
long long WholeSeconds(double seconds) {
    const double f = std::floor(seconds);
    // The check comes before the cast because converting NaN, infinity or a value too large for
    // the integer type is undefined.
    return std::isfinite(f) && std::fabs(f) < 9.0e15 ? static_cast<long long>(f) : 0;
}
}  // namespace

void SecondsToHms(double seconds, int& hours, int& minutes, int& secs) {
    const long long s = WholeSeconds(seconds);
    hours = static_cast<int>(s / 3600);
    minutes = static_cast<int>((s % 3600) / 60);
    secs = static_cast<int>(s % 60);
}

void SecondsToHmsHundredths(double seconds, int& hours, int& minutes, int& secs, int& hundredths) {
    SecondsToHms(seconds, hours, minutes, secs);
    // Taken from the floor, as in WholeSeconds, so both parts belong together: 3725.5 gives 1 h, 2
    // min, 5 s and 50 hundredths.
    const double frac = std::isfinite(seconds) ? seconds - std::floor(seconds) : 0.0;
    hundredths = static_cast<int>(frac * 100.0);
}

double HmsToSeconds(int hours, int minutes, int seconds) {
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

void AddLocalTimeToHms(std::int64_t time, int& hours, int& minutes, int& secs) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // If the time cannot be converted, the span is left as it came.
    if (!localtime_r(&t, &local)) return;
    const int s = secs + local.tm_sec;
    secs = s % 60;
    // Seconds carry into minutes and minutes into hours; the day is dropped, so 23:59:50 plus 20
    // seconds gives 0:00:10.
    const int m = minutes + local.tm_min + s / 60;
    minutes = m % 60;
    hours = (hours + local.tm_hour + m / 60) % 24;
}

void FrDistParams::ComputeHarmonicWindows() {
    // Needs positive frequencies with the stop above the start, so that r is positive and the
    // harmonics fall before the peak.
    const float r = std::log(stopFreq / startFreq);
    fundamentalPos = peakIndex;
    fundamentalStart = peakIndex;
    for (int k = 2; k <= 4; ++k) {
        // In a logarithmic sweep the k-th harmonic's response lies ln(k)/r of
        // the response length ahead of the fundamental's.
        const double ahead = std::log(double(k)) / double(r) * responseLength;
        const long long samples =
            std::isfinite(ahead) && std::fabs(ahead) < 2.0e9 ? static_cast<long long>(ahead) : 0;
        harmonicStart[k - 2] = static_cast<std::int32_t>(peakIndex - samples);
    }
    fundamentalStart -= 100;
    for (auto& s : harmonicStart) s -= 100;
    // The 3rd and 4th harmonics lie closest together, so their gap limits the window length. For a
    // sweep from 10 to 24000 Hz and a response of 48000 samples they lie 6775 and 8549 samples
    // ahead; the gap of 1774 less 100 is 1674, p reaches 2048 and the limit is 1024.
    const long long g = static_cast<long long>(harmonicStart[1]) - harmonicStart[2] - 100;
    long long p = 1;
    while (p < g) p *= 2;
    const long long half = p / 2;
    // The length is only ever lowered, so refill analysisLength before computing again with the
    // same record. A gap of 1 or less gives 0, which WindowsFit refuses.
    if (half < analysisLength) analysisLength = static_cast<std::int32_t>(half);
}

bool FrDistParams::WindowsFit(std::int32_t sampleCount) const {
    if (analysisLength < 16) return false;
    // The sums are done in 64 bits so that a start near the 32-bit limit cannot overflow; a window
    // may end exactly at sampleCount.
    const long long n = analysisLength;
    for (long long start : {static_cast<long long>(fundamentalStart), static_cast<long long>(harmonicStart[0]),
                            static_cast<long long>(harmonicStart[1]), static_cast<long long>(harmonicStart[2])})
        if (start < 0 || start + n > sampleCount) return false;
    return true;
}

FrDistParams* SorvFrDistParamsGet() {
    // Made on the first call and kept until the program ends; callers share this one record and
    // must not delete it.
    static FrDistParams params;
    return &params;
}
