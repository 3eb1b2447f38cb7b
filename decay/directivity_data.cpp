/*
 * Turns impulse responses into levels in dB over a table of preferred frequencies, one response
 * per angle, and derives polar curves, Q and −6 dB angles from them. The frequency table comes
 * first; a loaded response is then windowed, transformed, resampled onto it, smoothed and
 * compensated. Mirroring, sorting and normalising follow, and the band results come last because
 * they rely on ascending angles and final levels. Loading or freeing responses resets the band
 * results until they are computed again. Sets are kept in a binary file and exported as text or
 * CSV.
 */
#include "decay/directivity_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>

#include "decay/compensation.h"
#include "dsp/fft.h"
#include "dsp/filters.h"
#include "dsp/fourier_math.h"
#include "dsp/interpolate.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "shell/core/pir_file.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_helpers.h"

static_assert(std::endian::native == std::endian::little, "the .dpf layout is read as held in memory");

namespace {

constexpr char kBadData[] = "Bad data in directivity file!";
constexpr char kCantCreate[] = "Can't create the file";
// The four signature bytes and eight 32-bit integers.
constexpr std::size_t kHeadBytes = 36;
// The smallest transform taken: four bins inside 1 … M/2 − 1 for the interpolation.
constexpr int kMinFft = 16;
// Samples above this magnitude are scaled down before the transform, so that
// no power overflows a float; the scale is added back to the levels.
constexpr float kScaleAbove = 1e15f;

// The R80 series of preferred numbers, one decade.
constexpr float kR80[80] = {1.00f, 1.03f, 1.06f, 1.09f, 1.12f, 1.15f, 1.18f, 1.22f, 1.25f, 1.28f, 1.32f, 1.36f,
                            1.40f, 1.45f, 1.50f, 1.55f, 1.60f, 1.65f, 1.70f, 1.75f, 1.80f, 1.85f, 1.90f, 1.95f,
                            2.00f, 2.06f, 2.12f, 2.18f, 2.24f, 2.30f, 2.36f, 2.43f, 2.50f, 2.58f, 2.65f, 2.72f,
                            2.80f, 2.90f, 3.00f, 3.07f, 3.15f, 3.25f, 3.35f, 3.45f, 3.55f, 3.65f, 3.75f, 3.87f,
                            4.00f, 4.12f, 4.25f, 4.37f, 4.50f, 4.62f, 4.75f, 4.87f, 5.00f, 5.15f, 5.30f, 5.45f,
                            5.60f, 5.80f, 6.00f, 6.15f, 6.30f, 6.50f, 6.70f, 6.90f, 7.10f, 7.30f, 7.50f, 7.75f,
                            8.00f, 8.25f, 8.50f, 8.75f, 9.00f, 9.25f, 9.50f, 9.75f};
constexpr double kDecades[5] = {1.0, 10.0, 100.0, 1000.0, 10000.0};

// The tolerance is relative, 0.1 Hz at 1000 Hz. Neighbouring R80 entries differ by more than 2
// percent, so two of them cannot be confused.
bool SameFrequency(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(std::fabs(a), std::fabs(b)); }

template <std::size_t N>
bool IsNominal(float f, const std::array<float, N>& table) {
    return std::any_of(table.begin(), table.end(), [f](float n) { return SameFrequency(f, n); });
}

// Start and count of the bands of a table: the first nominal entry among the
// first `window` entries, the last among the last `window`, one band every `step`.
template <std::size_t N>
int FindBands(const std::vector<float>& f, const std::array<float, N>& nominal, int window, int step, int maxBands,
              int* index) {
    const int count = static_cast<int>(f.size());
    int s = 0, e = 0;
    for (int p = 0; p < std::min(window, count); ++p)
        if (IsNominal(f[p], nominal)) {
            s = p;
            break;
        }
    for (int p = count - 1; p >= std::max(0, count - window); --p)
        if (IsNominal(f[p], nominal)) {
            e = p;
            break;
        }
    // For a table from 50 to 20000 Hz, s is 0 and e is 208, so a step of 8 gives 208 / 8 + 1 = 27
    // third-octave bands before the cap. The octaves run from 63 Hz (entry 8) to 16000 Hz (entry
    // 200), and a step of 24 gives 9.
    int bands = std::clamp((e - s) / step + 1, 0, maxBands);
    while (bands > 0 && s + step * (bands - 1) >= count) --bands;
    for (int k = 0; k < bands; ++k) index[k] = s + step * k;
    return bands;
}

// A transform length: the first of the thresholds that c stays below picks
// its size, else 16,384.
int SizeFor(long c, std::initializer_list<std::pair<long, int>> steps) {
    for (const auto& [limit, size] : steps)
        if (c < limit) return size;
    return 16384;
}

// Shortens a transform until the recording of n samples can fill it: 4096 with 3000 samples
// becomes 2048. Halving keeps a power of two, and the floor of kMinFft holds even for an empty
// recording.
int HalveTo(int m, int n) {
    while (m > n && m > kMinFft) m /= 2;
    return m;
}

// Samples of a time in milliseconds, truncated and held to 0 … limit.
long MsToSamples(float ms, int fs, long limit) {
    // 50 ms at 48000 Hz are 2400 samples. The product is compared with the limit before the cast,
    // as a double too large for a long must not be converted; a value that is not a number gives
    // 0.
    const double v = double(ms) * fs / 1000.0;
    if (!(v > 0)) return 0;
    return v >= double(limit) ? limit : static_cast<long>(v);
}

template <class T>
void Put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

// Copies the bytes because a value at an arbitrary offset may not be aligned for its type. There
// is no bounds check: the caller must have compared the size first.
template <class T>
T Get(const std::string& in, std::size_t offset) {
    T v;
    std::memcpy(&v, in.data() + offset, sizeof(T));
    return v;
}

// Writes a whole file and shows a message on failure; the result becomes the 1 or 0 that the
// export methods return.
bool Save(const std::filesystem::path& path, const std::string& text) {
    if (plat::WriteFileAtomically(path, text)) return true;
    plat::MessageBox(kCantCreate, plat::kBoxOk);
    return false;
}

// Lines of a text export ending in CR LF; CSV lines localised.
struct ExportLines {
    bool csv;
    std::string out;
    void Add(std::string line) {
        if (csv) CsvLocalizeNumber(line);
        out += line;
        out += "\r\n";
    }
};

}  // namespace

const std::array<float, CDirectivityData::kMasterCount>& CDirectivityData::MasterTable() {
    // Filled once, on the first call: five decades of 80 entries, from 1 Hz to 97500 Hz in
    // ascending order. BuildFrequencyTable relies on that order.
    static const auto table = [] {
        std::array<float, kMasterCount> t{};
        for (int d = 0; d < 5; ++d)
            for (int k = 0; k < 80; ++k) t[d * 80 + k] = static_cast<float>(double(kR80[k]) * kDecades[d]);
        return t;
    }();
    return table;
}

const std::array<float, 50>& CDirectivityData::NominalThirdOctaves() {
    static const auto table = [] {
        // These values stand eight entries apart in kR80, which is why FindBands can step through
        // the table by 8.
        constexpr double kDecade[10] = {1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8};
        std::array<float, 50> t{};
        for (int d = 0; d < 5; ++d)
            for (int k = 0; k < 10; ++k) t[d * 10 + k] = static_cast<float>(kDecade[k] * kDecades[d]);
        return t;
    }();
    return table;
}

const std::array<float, 17>& CDirectivityData::NominalOctaves() {
    // Neighbours here are 24 entries apart in the master table, including the rounded 31.5 and 63,
    // so the octave bands use a step of 24.
    static const std::array<float, 17> table = {1,    2,    4,    8,    16,    31.5f, 63,    125,  250,
                                                500,  1000, 2000, 4000, 8000, 16000, 31500, 63000};
    return table;
}

// Zeroes the table when its length changes. With an unchanged length the old frequencies stay, so
// the caller has to overwrite them.
void CDirectivityData::SetFrequencyCount(int n) {
    n = std::max(n, 0);
    if (n != frequencyCount || static_cast<int>(frequencies.size()) != n) frequencies.assign(std::size_t(n), 0.0f);
    frequencyCount = n;
}

void CDirectivityData::FreeResponses() {
    responses.clear();
    responseCount = 0;
    ClearBands();  // band results describe the responses held
}

// Cuts the part of the master table that lies within low and high, both included, and locates the
// band centres in it. Responses already held keep the length of the former table, so they have to
// be freed before the limits change.
void CDirectivityData::BuildFrequencyTable(float low, float high) {
    const auto& master = MasterTable();
    int i0 = 0, i1 = 0;
    for (int i = 0; i < kMasterCount; ++i)
        if (master[i] >= low) {
            i0 = i;
            break;
        }
    for (int i = kMasterCount - 1; i >= 0; --i)
        if (master[i] <= high) {
            i1 = i;
            break;
        }
    i1 = std::max(i1, i0);  // a range that holds no entry keeps the one at its low end
    // 50 Hz is master entry 136 and 20000 Hz entry 344, which makes 209 frequencies.
    SetFrequencyCount(i1 - i0 + 1);
    std::copy(master.begin() + i0, master.begin() + i1 + 1, frequencies.begin());
    thirdOctaveCount = FindBands(frequencies, NominalThirdOctaves(), 9, 8, kMaxThirdOctaves, thirdOctaveIndex.data());
    octaveCount = FindBands(frequencies, NominalOctaves(), 25, 24, kMaxOctaves, octaveIndex.data());
}

// Appends one response from a file and returns 1, or shows a message and returns 0 with the set
// unchanged in its responses. The angle is not set here: the caller stores it at responseCount - 1
// afterwards.
int CDirectivityData::LoadResponse(const std::filesystem::path& pir) {
    if (responseCount >= kMaxResponses) {
        plat::MessageBox("Number of measured angles must be less than 360!", plat::kBoxOk);
        return 0;
    }
    PirFileContent content;
    std::string message = PirReadFile(pir, PirReadPurpose::kDirectivity, PirParams{}, content);
    // One infinite or undefined sample would spread through the transform into the whole spectrum,
    // so such a file is refused.
    if (message.empty() &&
        !std::all_of(content.samples.begin(), content.samples.end(), [](float x) { return std::isfinite(x); }))
        message = "Error: This is not valid .pir file";
    if (!message.empty()) {
        plat::MessageBox(message, plat::kBoxOk);
        return 0;
    }
    if (responseCount == 0 && frequencyCount == 0) BuildFrequencyTable(50.0f, 20000.0f);
    // The result goes into the slot at responseCount, so the count may rise only after this call.
    ComputeResponse(content.samples.data(), content.params);
    ++responseCount;
    ClearBands();  // until ComputeBands, no band curve of another response count
    return 1;
}

// Computes the levels of one response into the slot at responseCount without raising the count, so
// a repeated call overwrites that slot. The gate type picks the transform length m, the first
// sample and the number of samples copied; the rest of the window stays zero. Power is then
// resampled and smoothed while still linear, and turned into dB afterwards.
void CDirectivityData::ComputeResponse(const float* samples, const PirParams& block) {
    if (responseCount < 0 || responseCount >= kMaxResponses) return;
    if (frequencyCount < 1) BuildFrequencyTable(50.0f, 20000.0f);
    const int n = std::max(block.sampleCount, 0);
    const int fs = std::max(block.sampleRate, 1);
    // Samples in one period of the lowest table frequency: 48000 / 50 = 960. The cap keeps the
    // cast within a 32-bit long.
    const double cd = double(fs) / frequencies[0];
    const long c = cd >= 1e9 ? 1000000000L : static_cast<long>(cd);
    const DirectivityParams& p = *SorvDirectivityParamsGet();

    float peak = 0.0f;
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));

    int m = 1024;
    long start = 0, copy = 0;
    const auto fromPeak = [&](bool gated) {
        // A period of 960 samples picks 2048. Below 8192 samples the chosen size is more than
        // twice the period, unless a short recording halves it.
        m = HalveTo(SizeFor(c, {{512, 1024}, {1024, 2048}, {2048, 4096}, {4096, 8192}}), n);
        start = 0;
        for (int i = 0; i < n; ++i)
            if (std::fabs(samples[i]) > peak / 10.0f) {
                // The response begins at the first sample above a tenth of the peak, 20 dB down.
                // Twenty samples of lead-in are kept where they exist: sample 100 gives a start of
                // 80.
                start = i > 20 ? i - 20 : i;
                break;
            }
        // Pulls the start back so that m samples fit: with 3000 samples, m = 2048 and an onset at
        // 1500, it becomes 952. The outer limit keeps it from going negative.
        start = std::max(0L, std::min(start, long(n) - m));
        copy = m;
        if (gated) {
            // A gate of zero length leaves the whole transform filled, and one longer than the
            // transform is cut to it.
            const long gate = MsToSamples(p.gateLength, fs, n);
            if (gate > 0) copy = std::min<long>(gate, m);
        }
    };
    if (p.gateType == 1) {
        m = HalveTo(SizeFor(c, {{2048, 4096}, {4096, 8192}}), n);
        // The fixed start is used when at least 512 samples follow it: 10 ms at 48000 Hz needs 480
        // + 512 = 992 samples. Otherwise the start is sought from the peak, still with the gate
        // length.
        copy = m;
    } else if (p.gateType == 2 && long(n) >= MsToSamples(p.gateStart, fs, n) + 512) {
        start = MsToSamples(p.gateStart, fs, n);
        long length = MsToSamples(p.gateLength, fs, n);
        if (start + length >= n) length = n - start - 1;
        if (length > 16384) {
            length = 16384;
            m = 16384;
        } else {
            m = SizeFor(length, {{512, 1024}, {1024, 2048}, {2048, 4096}, {4096, 8192}});
        }
        // Doubles the transform until it spans a whole period of the lowest frequency: a period of
        // 4000 samples takes 1024 to 4096.
        while (m < c) {
            m *= 2;
            if (start + m > n) {
                start = 0;
                break;
            }
        }
        copy = length == 0 ? m : length;
    } else {
        fromPeak(p.gateType == 2);
    }
    // Last bound on the copy, whichever branch set it: it exceeds neither the window nor what
    // remains of the recording. An empty recording copies nothing.
    copy = std::clamp<long>(std::min<long>(copy, m), 0, std::max(0L, long(n) - start));

    const bool scaled = peak > kScaleAbove;
    const float scale = scaled ? 1.0f / peak : 1.0f;
    std::vector<float> window(std::size_t(m), 0.0f);
    for (long i = 0; i < copy; ++i) window[std::size_t(i)] = samples[start + i] * scale;
    FftRealForward(window.data(), m);
    std::vector<float> power(std::size_t(m / 2), 0.0f);
    SpecPower(m, window.data(), power.data(), 1e-30f);
    // ResampleSpectrum takes the bin width from this member, so it must be set before that call.
    fftSize = m;

    if (static_cast<int>(responses.size()) <= responseCount) responses.resize(std::size_t(responseCount) + 1);
    std::vector<float>& slot = responses[std::size_t(responseCount)];
    slot.assign(std::size_t(frequencyCount), 0.0f);
    ResampleSpectrum(power.data(), slot.data(), float(fs), true);
    SmoothSpectrum(slot.data());
    const float offset = scaled ? 20.0f * std::log10(peak) : 0.0f;
    // A power of 1e-30, put in by SmoothSpectrum for zero, becomes −300 dB. The offset undoes the
    // division by the peak: a peak of 1e16 adds 320 dB.
    for (float& v : slot) v = 10.0f * std::log10(v) + offset;
    DecaySubtractCompensation(1, frequencies.data(), slot.data(), frequencyCount);
}

// Brings the evenly spaced bins onto the table. At low frequencies, where entries lie closer than
// two bins, it interpolates between bins; from the first wider gap upwards it averages the bins in
// a band around the entry. Entries without usable bins get 0, which SmoothSpectrum must treat
// before a logarithm is taken.
void CDirectivityData::ResampleSpectrum(const float* power, float* dest, float fs, bool dbInterpolation) {
    const int count = frequencyCount;
    const std::vector<float>& f = frequencies;
    const double df = double(fs) / fftSize;
    const long top = fftSize / 2 - 1;  // the highest bin below Nyquist
    // At 48000 Hz and 2048 points a bin is 23.4 Hz wide. The gap from 1360 to 1400 Hz is below two
    // bins, the one from 1400 to 1450 is not, so averaging starts at 1400 Hz.
    const auto dense = [&](int j) {
        if (j + 1 < count) return f[j + 1] - f[j] < 2.0 * df;
        return j > 0 && f[j] - f[j - 1] < 2.0 * df;  // the last entry goes with its lower neighbour
    };
    int j = 0;
    for (; j < count && dense(j); ++j) {
        const int bins = static_cast<int>(std::min(4L, top));
        if (f[j] < df || bins < 1) {
            dest[j] = 0.0f;
            continue;
        }
        const long u = static_cast<long>(std::floor(f[j] / df));
        // Starts one bin below the frequency so that it falls in the middle of the four: 1000 Hz
        // at 23.4 Hz per bin lies at 42.7 and uses bins 41 to 44. The limits leave out bin 0 and
        // keep the last bin at or below top.
        const long b = std::clamp(u > 2 ? u - 1 : 1L, 1L, top - bins + 1);
        float v[4];
        for (int k = 0; k < bins; ++k) {
            const float x = power[b + k];
            v[k] = dbInterpolation ? 10.0f * std::log10(x) : x;
        }
        float r = SpecInterpolate(bins, float(b * df), float(df), v, f[j], 2);
        // Held at −340 dB, a power of 1e-34, which a float still represents at full precision.
        if (dbInterpolation) r = std::pow(10.0f, std::max(r, -340.0f) / 10.0f);
        dest[j] = r;
    }
    // Band edges halfway (geometrically) to the neighbours; an end entry
    // mirrors the edge on its other side.
    const double step = count > 1 ? 0.0 : std::pow(10.0, 1.0 / 160.0);
    // The 2000 Hz entry has its edges near 1975 and 2030 Hz, so at 23.4 Hz per bin it averages
    // bins 84 to 86. A table of one entry has no neighbours and takes 1/160 decade on each side.
    for (; j < count; ++j) {
        double lower, upper;
        if (j > 0) {
            lower = std::sqrt(double(f[j - 1]) * f[j]);
        } else {
            lower = count > 1 ? f[0] * std::sqrt(double(f[0]) / f[1]) : f[0] / step;
        }
        if (j + 1 < count) {
            upper = std::sqrt(double(f[j]) * f[j + 1]);
        } else {
            upper = count > 1 ? f[j] * std::sqrt(double(f[j]) / f[j - 1]) : f[j] * step;
        }
        const double loD = lower / df, hiD = upper / df;
        const long lo = loD >= 1e15 ? long(1e15) : static_cast<long>(loD);
        const long hi = std::min(hiD >= 1e15 ? long(1e15) : static_cast<long>(hiD), top);
        // A band beyond the highest bin has its upper end cut below its lower one and gets 0: 30
        // kHz in a recording at 48000 Hz, for example.
        if (hi <= lo) {
            dest[j] = 0.0f;
            continue;
        }
        double sum = 0.0;
        for (long k = lo; k <= hi; ++k) sum += power[k];
        // The mean rather than the sum, so that the level does not rise as the bands widen with
        // frequency.
        dest[j] = static_cast<float>(sum / double(hi - lo + 1));
    }
}

// Replaces each power by an average of its neighbours weighted with the gain of a band filter
// centred on it. The results go to a separate vector because later entries still need the
// unsmoothed values.
void CDirectivityData::SmoothSpectrum(float* values) {
    const int count = frequencyCount;
    if (count < 1) return;
    const int n = std::max(smoothing, 1);
    const float q = FiltBandQ(n);
    // Half a band above the first entry sets the reach h, in entries, for the whole table, whose
    // spacing is nearly even on a log scale. With n = 3 and 50 Hz the edge is 56.1 Hz; the first
    // entry above it is 58 Hz, so h is 5.
    const double edge = frequencies[0] * std::pow(2.0, 1.0 / (2.0 * n));
    int h = count;
    for (int i = 0; i < count; ++i)
        if (frequencies[i] > edge) {
            h = i;
            break;
        }
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        double sum = 0.0, weights = 0.0;
        for (int k = std::max(0, i - h); k <= std::min(count - 1, i + h); ++k) {
            const double w = FiltBandGain(frequencies[k], frequencies[i], q);
            sum += w * values[k];
            weights += w;
        }
        // Dividing by the weights actually used keeps the level right at the table's ends, where
        // the reach is cut off.
        out[i] = weights > 0 ? static_cast<float>(sum / weights) : values[i];
    }
    // Exact zeros are raised because the caller takes the logarithm next.
    for (int i = 0; i < count; ++i) values[i] = out[i] == 0.0f ? 1e-30f : out[i];
}

// Adds a copy at the opposite angle for measured angles other than 0: 0, 30 and 60 become 0, 30,
// 60, −30 and −60. A set that already has a negative angle is left as measured. The copies stand
// at the end, so SortByAngle has to follow.
void CDirectivityData::MirrorAngles() {
    for (int i = 0; i < responseCount; ++i)
        if (angles[i] < 0) return;
    int added = 0;
    // Counted before anything is changed, so a refused set keeps its measured angles intact.
    for (int i = 0; i < responseCount; ++i) added += angles[i] != 0.0f;
    if (responseCount + added > kMaxResponses) {
        plat::MessageBox("Too many angles for symmetrical data: the set holds at most 360 angles. "
                         "The measured angles are kept.",
                         plat::kBoxOk);
        return;
    }
    // Drops slots beyond the count, so that push_back puts a copy at the same index as its angle.
    responses.resize(std::size_t(responseCount));
    const int measured = responseCount;
    for (int i = 0; i < measured; ++i) {
        if (angles[i] == 0.0f) continue;
        angles[responseCount] = -angles[i];
        responses.push_back(responses[std::size_t(i)]);
        ++responseCount;
    }
}

void CDirectivityData::SortByAngle() {
    // Stable insertion sort; each response moves with its angle.
    for (int i = 1; i < responseCount; ++i) {
        const float a = angles[i];
        // Moving the response out leaves slot i free for the shift and avoids copying whole
        // spectra.
        std::vector<float> r = std::move(responses[std::size_t(i)]);
        int k = i;
        for (; k > 0 && angles[k - 1] > a; --k) {
            angles[k] = angles[k - 1];
            responses[std::size_t(k)] = std::move(responses[std::size_t(k - 1)]);
        }
        angles[k] = a;
        responses[std::size_t(k)] = std::move(r);
    }
}

// Subtracts one maximum from the whole set, so the differences between angles and between
// frequencies survive. The search starts just below −300 dB, the level of the power floor.
void CDirectivityData::NormalizeToMaximum() {
    float m = -301.0f;
    for (int i = 0; i < responseCount; ++i)
        for (float v : responses[std::size_t(i)]) m = std::max(m, v);
    for (int i = 0; i < responseCount; ++i)
        for (float& v : responses[std::size_t(i)]) v -= m;
}

// Subtracts the 0° level at each frequency: 80 dB at 0° and 74 dB at 30° become 0 and −6. Without
// a 0° response just the common maximum is removed.
void CDirectivityData::NormalizeToZeroDegree() {
    int zero = -1;
    for (int i = 0; i < responseCount && zero < 0; ++i)
        if (angles[i] == 0.0f) zero = i;
    if (zero >= 0) {
        // A copy, because the loop overwrites the 0° response itself.
        const std::vector<float> ref = responses[std::size_t(zero)];
        for (int i = 0; i < responseCount; ++i) {
            auto& r = responses[std::size_t(i)];
            for (std::size_t k = 0; k < r.size(); ++k) r[k] = i == zero ? 0.0f : r[k] - ref[k];
        }
    }
    // If another angle is louder than 0° somewhere, by 2 dB at most, the whole set moves down and
    // 0° ends at −2 dB.
    NormalizeToMaximum();
}

// Puts the band results in a neutral state, where Q is 1 and so the directivity index 0 dB. The
// band frequencies are refilled from the table, so FindNearestBand works before ComputeBands has
// run.
void CDirectivityData::ClearBands() {
    bandPolar.clear();
    bandQ.fill(1.0f);
    bandMinus6Angle.fill(0.0f);
    bandLevelAtZero.fill(0.0f);
    bandFrequency.fill(0.0f);
    for (int b = 0; b < thirdOctaveCount; ++b) bandFrequency[b] = frequencies[std::size_t(thirdOctaveIndex[b])];
    qValid = 0;
}

// Derives the polar curve, Q and −6 dB angle of each third-octave band. The angles must be in
// ascending order, since the first and last are taken as the extremes and the search walks
// outwards from 0°. Without a response at exactly 0° it shows a message and leaves the results
// cleared.
void CDirectivityData::ComputeBands(int normalise) {
    ClearBands();
    if (thirdOctaveCount <= 0) return;
    const int r = responseCount;
    int z = -1;
    for (int j = 0; j < r; ++j)
        if (angles[j] == 0.0f) z = j;
    if (z < 0) {
        plat::MessageBox("Zero angle must be specified", plat::kBoxOk);
        return;
    }
    // Q needs a range that is symmetrical about 0° and reaches at least 60° on both sides. Exact
    // comparison works for mirrored sets, whose angles are exact negations.
    const int valid = angles[0] == -angles[r - 1] && angles[r - 1] >= 60.0f ? 1 : 0;
    bandPolar.assign(std::size_t(thirdOctaveCount), std::vector<float>(std::size_t(r)));
    for (int b = 0; b < thirdOctaveCount; ++b) {
        const int t = thirdOctaveIndex[b];
        std::vector<float>& curve = bandPolar[std::size_t(b)];
        float m = -200.0f;
        for (int j = 0; j < r; ++j) {
            curve[j] = responses[std::size_t(j)][std::size_t(t)];
            m = std::max(m, curve[j]);
        }
        // Brings the band's own maximum to 0 dB; with normalise at 0 the curve keeps the levels of
        // the set.
        if (normalise)
            for (float& v : curve) v -= m;
        bandLevelAtZero[b] = curve[z];
        qValid = valid;

        double q = 1.0;
        if (valid) {
            // The mean power over the angle by the trapezoid rule, with Q the power at 0° divided
            // by it. Levels of −10, 0 and −10 dB at −90°, 0° and 90° give a mean of 0.55 and a Q
            // of 1.82. The spans serve as weights, so unevenly spaced angles are allowed.
            double num = 0.0, den = 0.0;
            for (int k = 1; k < r; ++k) {
                const double span = std::fabs(double(angles[k]) - angles[k - 1]);
                num += span * (std::pow(10.0, curve[k] / 10.0) + std::pow(10.0, curve[k - 1] / 10.0)) / 2.0;
                den += span;
            }
            const double mean = den > 0 ? num / den : 0.0;
            if (mean > 0) q = std::pow(10.0, curve[z] / 10.0) / mean;
        }
        bandQ[b] = static_cast<float>(q);

        // The −6 dB points on each side of 0°, interpolated linearly.
        const double lz = curve[z];
        // The side counts as 180° until a difference of 6 dB is met; prev holds the difference at
        // the angle one step nearer to 0°.
        double left = 180.0, prev = 0.0;
        for (int k = z - 1; k >= 0; --k) {
            const double d = std::fabs(curve[k] - lz);
            if (d >= 6.0) {
                // With 4 dB at −30° and 8 dB at −45° the result is 45 − 15 · (8 − 6) / (8 − 4) =
                // 37.5°. The divisor cannot be zero, as prev stayed below 6.
                left = -double(angles[k]) - std::fabs(double(angles[k]) - angles[k + 1]) * (d - 6.0) / std::fabs(d - prev);
                break;
            }
            if (-angles[k] >= 180.0f) break;
            prev = d;
        }
        double right = 180.0;
        prev = 0.0;
        for (int k = z + 1; k < r; ++k) {
            const double d = std::fabs(curve[k] - lz);
            if (d >= 6.0) {
                right = double(angles[k]) - std::fabs(double(angles[k]) - angles[k - 1]) * (d - 6.0) / std::fabs(d - prev);
                break;
            }
            if (angles[k] >= 180.0f) break;
            prev = d;
        }
        // The full opening angle: 37.5° on both sides gives 75°, and a band that does not reach 6
        // dB on either side gives 360°.
        bandMinus6Angle[b] = static_cast<float>(left + right);
    }
}

// Returns the band closest in Hz, or −1 when there are no bands. At equal distance the lower band
// wins: 112.5 between 100 and 125 gives 100. A frequency 100000 Hz or more away from all bands
// falls to the last one.
int CDirectivityData::FindNearestBand(float f) const {
    if (thirdOctaveCount <= 0) return -1;
    float best = 100000.0f;
    int found = thirdOctaveCount - 1;
    for (int b = 0; b < thirdOctaveCount; ++b) {
        const float d = std::fabs(bandFrequency[b] - f);
        if (d == 0.0f) return b;
        if (d < best) {
            best = d;
            found = b;
        }
    }
    return found;
}

// Lays out the head, angles, frequencies, band indices, levels and note without padding, in the
// order DecodeFile reads them. Band results are left out, since ReadFile computes them again. A
// set without responses or frequencies gives an empty string, which WriteFile takes as failure.
std::string CDirectivityData::EncodeFile() const {
    std::string out;
    if (responseCount <= 0 || frequencyCount <= 0) return out;
    // The fourth byte is the literal's terminating zero.
    out.append("DPF", 4);
    for (std::int32_t v : {std::int32_t(kFileVersion), std::int32_t(frequencyCount), std::int32_t(thirdOctaveCount),
                           std::int32_t(octaveCount), std::int32_t(responseCount), std::int32_t(smoothing),
                           std::int32_t(note.size()), std::int32_t(0)})
        Put(out, v);
    for (int i = 0; i < responseCount; ++i) Put(out, angles[i]);
    for (float f : frequencies) Put(out, f);
    for (int b = 0; b < thirdOctaveCount; ++b) Put(out, std::int32_t(thirdOctaveIndex[b]));
    for (int b = 0; b < octaveCount; ++b) Put(out, std::int32_t(octaveIndex[b]));
    for (int i = 0; i < responseCount; ++i)
        for (float v : responses[std::size_t(i)]) Put(out, v);
    out += note;
    return out;
}

// Checks and reads a file image, returning an empty string or a message. Everything goes into a
// local set first, so out is untouched when a check fails.
std::string CDirectivityData::DecodeFile(const std::string& in, CDirectivityData& out) {
    if (in.size() < 4 || std::memcmp(in.data(), "DPF", 4) != 0) return "Bad file signature";
    if (in.size() < 8) return kBadData;
    // Compared unsigned, so a negative version is refused as too high; lower versions are
    // accepted.
    if (Get<std::uint32_t>(in, 4) > std::uint32_t(kFileVersion)) return "Wrong file version";
    if (in.size() < kHeadBytes) return kBadData;
    const std::int32_t f = Get<std::int32_t>(in, 8), b3 = Get<std::int32_t>(in, 12), b1 = Get<std::int32_t>(in, 16),
                       r = Get<std::int32_t>(in, 20), n = Get<std::int32_t>(in, 24), l = Get<std::int32_t>(in, 28);
    if (f < 1 || f > kMaxFrequencies || b3 < 0 || b3 >= kMaxThirdOctaves || b1 < 0 || b1 > kMaxOctaves || r < 0 ||
        r > kMaxResponses || l < 0 || (n != 1 && n != 3 && n != 6 && n != 9 && n != 12))
        return kBadData;
    // Computed in 64 bits from counts already held to their limits, so it cannot wrap. Five
    // responses of 209 frequencies with 27 and 9 bands need 36 + 4 · 1295 = 5216 bytes plus the
    // note. Extra bytes at the end are ignored.
    const std::uint64_t need =
        kHeadBytes + 4ull * (std::uint64_t(r) + f + b3 + b1 + std::uint64_t(r) * f) + std::uint64_t(l);
    if (in.size() < need) return kBadData;

    CDirectivityData d;
    std::size_t at = kHeadBytes;
    const auto finite = [](float v) { return std::isfinite(v); };
    for (int i = 0; i < r; ++i, at += 4) d.angles[i] = Get<float>(in, at);
    if (!std::all_of(d.angles.begin(), d.angles.begin() + r, finite)) return kBadData;
    d.SetFrequencyCount(f);
    for (int i = 0; i < f; ++i, at += 4) d.frequencies[i] = Get<float>(in, at);
    if (!std::all_of(d.frequencies.begin(), d.frequencies.end(), [](float v) { return std::isfinite(v) && v > 0; }))
        return kBadData;
    for (int i = 0; i < b3; ++i, at += 4) d.thirdOctaveIndex[i] = Get<std::int32_t>(in, at);
    for (int i = 0; i < b1; ++i, at += 4) d.octaveIndex[i] = Get<std::int32_t>(in, at);
    // ClearBands, ComputeBands and the exports index the frequencies and levels with these values
    // without a further check.
    const auto inTable = [f](int i) { return i >= 0 && i < f; };
    if (!std::all_of(d.thirdOctaveIndex.begin(), d.thirdOctaveIndex.begin() + b3, inTable) ||
        !std::all_of(d.octaveIndex.begin(), d.octaveIndex.begin() + b1, inTable))
        return kBadData;
    d.responses.assign(std::size_t(r), std::vector<float>(std::size_t(f)));
    for (auto& resp : d.responses) {
        for (float& v : resp) {
            v = Get<float>(in, at);
            at += 4;
        }
        if (!std::all_of(resp.begin(), resp.end(), finite)) return kBadData;
    }
    d.note.assign(in.data() + at, std::size_t(l));
    d.thirdOctaveCount = b3;
    d.octaveCount = b1;
    d.responseCount = r;
    d.smoothing = n;
    out = std::move(d);
    return {};
}

// The path is remembered after a successful save, so a failed one leaves the former path in place.
int CDirectivityData::WriteFile(const std::filesystem::path& path) {
    const std::string bytes = EncodeFile();
    if (bytes.empty()) return 0;
    if (!Save(path, bytes)) return 0;
    filePath = path;
    return 1;
}

// Reads in two steps, the head and then what its counts call for, and replaces this set once
// decoding has succeeded. A missing 0° response brings up ComputeBands' message, but the read
// still returns 1.
int CDirectivityData::ReadFile(const std::filesystem::path& path) {
    std::ifstream in;
    if (plat::IsRegularFile(path)) in.open(path, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!in.is_open() || ec) {
        plat::MessageBox(kCantCreate, plat::kBoxOk);
        return 0;
    }
    // Only as much as the head's counts can need is read.
    std::string bytes(std::size_t(std::min<std::uintmax_t>(size, kHeadBytes)), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    std::uintmax_t want = bytes.size();
    if (in && bytes.size() == kHeadBytes) {
        std::int32_t h[9];
        std::memcpy(h, bytes.data(), sizeof h);
        const std::int32_t f = h[2], b3 = h[3], b1 = h[4], r = h[5], l = h[7];
        // Counts outside the limits leave want at the head's size, and DecodeFile then reports the
        // error.
        if (f >= 1 && f <= kMaxFrequencies && b3 >= 0 && b3 < kMaxThirdOctaves && b1 >= 0 && b1 <= kMaxOctaves &&
            r >= 0 && r <= kMaxResponses && l >= 0)
            want = kHeadBytes + 4ull * (std::uint64_t(r) + f + b3 + b1 + std::uint64_t(r) * f) + std::uint64_t(l);
    }
    want = std::min(want, size);
    if (want > bytes.size()) {
        const std::size_t had = bytes.size();
        bytes.resize(std::size_t(want));
        in.read(bytes.data() + had, std::streamsize(want - had));
        // Cut to what was really read, so that a short read fails DecodeFile's size check instead
        // of passing with zeros.
        bytes.resize(had + std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    }
    CDirectivityData read;
    const std::string message = DecodeFile(bytes, read);
    if (!message.empty()) {
        plat::MessageBox(message, plat::kBoxOk);
        return 0;
    }
    // The file does not hold the transform size, so the present one is carried over before the
    // whole object is replaced.
    read.fftSize = fftSize;
    read.filePath = path;
    *this = std::move(read);
    ComputeBands(1);
    return 1;
}

namespace {

// A polar table: the header of band frequencies, then one line per response
// with its levels at the band indices.
std::string PolarTable(const CDirectivityData& d, const int* index, int bands, bool csv, const char* title,
                       const char* word) {
    ExportLines lines{csv, {}};
    if (title) lines.Add(title);
    // The values are those of the single table entry at each band centre, not averages over the
    // band.
    std::string head = word;
    for (int b = 0; b < bands; ++b)
        head += plat::FormatPrintf(csv ? ", %8.2f" : "  %8.2f", double(d.frequencies[std::size_t(index[b])]));
    lines.Add(head);
    for (int i = 0; i < d.responseCount; ++i) {
        std::string line = plat::FormatPrintf(csv ? "%5.1f" : "%5.1f   ", double(d.angles[i]));
        for (int b = 0; b < bands; ++b)
            line += plat::FormatPrintf(csv ? ", %8.2f" : "  %8.2f",
                                       double(d.responses[std::size_t(i)][std::size_t(index[b])]));
        lines.Add(line);
    }
    return lines.out;
}

std::string DiTable(const CDirectivityData& d, bool csv) {
    ExportLines lines{csv, {}};
    lines.Add(csv ? "F(Hz), Q, DI, Angle(-6dB)" : "   F(Hz)       Q      DI   Angle(-6dB)");
    for (int b = 0; b < d.thirdOctaveCount; ++b) {
        // The directivity index is ten times the logarithm of Q: 1.82 gives 2.60 dB. Where Q was
        // not computed it stands at 1 and the index at 0.
        const double q = d.bandQ[b];
        lines.Add(plat::FormatPrintf(csv ? "%8.2f, %6.2f, %6.2f, %6.2f" : "%8.2f  %6.2f  %6.2f   %6.2f",
                                     double(d.bandFrequency[b]), q, 10.0 * std::log10(q),
                                     double(d.bandMinus6Angle[b])));
    }
    lines.Add("");
    return lines.out;
}

}  // namespace

int CDirectivityData::ExportPolar3Text(const std::filesystem::path& path) const {
    return Save(path, PolarTable(*this, thirdOctaveIndex.data(), thirdOctaveCount, false, "* 1/3 octave polar data",
                                 "deg/freq"));
}

int CDirectivityData::ExportPolar3Csv(const std::filesystem::path& path) const {
    return Save(path, PolarTable(*this, thirdOctaveIndex.data(), thirdOctaveCount, true, nullptr, "deg/freq"));
}

// Like the third-octave export, but with the octave indices and no title line.
int CDirectivityData::ExportPolar1Text(const std::filesystem::path& path) const {
    return Save(path, PolarTable(*this, octaveIndex.data(), octaveCount, false, nullptr, "deg/freq "));
}

int CDirectivityData::ExportPolar1Csv(const std::filesystem::path& path) const {
    return Save(path, PolarTable(*this, octaveIndex.data(), octaveCount, true, nullptr, "deg/freq "));
}

int CDirectivityData::ExportDiText(const std::filesystem::path& path) const { return Save(path, DiTable(*this, false)); }

int CDirectivityData::ExportDiCsv(const std::filesystem::path& path) const { return Save(path, DiTable(*this, true)); }

// One set shared by all callers, created on the first call and living until the program ends; a
// caller must not delete it.
CDirectivityData* SorvDirectivityDataGet() {
    static CDirectivityData theDirectivityData;
    return &theDirectivityData;
}
