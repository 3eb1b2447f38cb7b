/*
 * Compares two impulse responses band by band, giving either correlation coefficients or lateral
 * energy ratios. Each Estimate checks the pair, allocates two work buffers, finds one onset from
 * the unfiltered responses and checks that enough signal follows it; only then does it run
 * EstimateBand for each band, so a refusal cannot leave half-updated results. EstimateBand refills
 * the work buffers from the sources, because filtering and windowing overwrite them in place. The
 * sources themselves are only read.
 */
#include "room/spatial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dsp/fft.h"
#include "dsp/filters.h"
#include "dsp/fourier_math.h"
#include "platform/message_box.h"
#include "room/decay.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr const char* kAllocationFailed = "Allocation failed - restart program!";

// Two work buffers of the given sizes, or false after the allocation message.
bool AllocateWork(std::vector<float>& a, std::size_t na, std::vector<float>& b, std::size_t nb) {
    try {
        a.assign(na, 0.0f);
        b.assign(nb, 0.0f);
        return true;
    } catch (const std::bad_alloc&) {
        // If only the second assign fails, the first buffer is already filled, so both are emptied
        // and the caller sees the same state whichever failed.
        a = {};
        b = {};
        plat::MessageBox(kAllocationFailed, plat::kBoxOk | plat::kBoxIconError);
        return false;
    }
}

void FilterBand(float* buf, int count, int fraction, double centre, int fs) {
    // A centre of 0 marks the wideband band, which stays unfiltered.
    if (centre != 0) FiltBandForward(buf, count, fraction, float(centre), float(fs));
}

}  // namespace

bool CSpatialParameters::PairUsable() const {
    // The pointers are tested first because the next line reads through both headers.
    if (!first || !second || !firstHeader || !secondHeader) return false;
    const int n = firstHeader->sampleCount, fs = firstHeader->sampleRate;
    return fs > 0 && secondHeader->sampleRate == fs && secondHeader->sampleCount == n && n >= 2 &&
           n <= kPirMaxSamples;
}

// Raising n to 2 first keeps zero and negative counts out of the unsigned conversion. A count of
// 100000 gives 131072.
int CIaccData::WorkLength(int n) { return int(FftNextPow2(unsigned(std::max(n, 2)))); }

int CIaccData::EffectiveEnd(const float* x, int n, int fs) {
    if (n <= 0 || fs <= 0) return 0;
    // For 131072 samples at 48000 Hz the duration is 2.73 s, so N is 68 and W is 1927. The 36
    // samples left over after the last whole block are ignored.
    const int N = std::clamp(int(float(double(n) / fs) / 0.04), 16, 256);
    const int W = n / N;
    if (W == 0) return 0;
    std::vector<double> sums(N, 0.0);
    for (int b = 0; b < N; ++b)
        for (int i = b * W; i < (b + 1) * W; ++i) sums[b] += double(x[i]) * x[i];
    const int loudest = int(std::max_element(sums.begin(), sums.end()) - sums.begin());
    // When the loudest block is the last, the search starts at that block itself; an empty range
    // would yield index N, which is past the blocks.
    const int from = loudest == N - 1 ? loudest : loudest + 1;
    const int quietest = int(std::min_element(sums.begin() + from, sums.end()) - sums.begin());
    return quietest * W;
}

void CIaccData::PrepareBand(int band, int fraction, float* work1, float* work2, int length) {
    const int n = firstHeader->sampleCount;
    std::copy(first, first + n, work1);
    std::copy(second, second + n, work2);
    if (length > n) {
        std::fill(work1 + n, work1 + length, 0.0f);
        std::fill(work2 + n, work2 + length, 0.0f);
    }
    FilterBand(work1, length, fraction, centre[band], firstHeader->sampleRate);
    FilterBand(work2, length, fraction, centre[band], secondHeader->sampleRate);
}

// Moves the window to the front of both buffers and clears the rest, which destroys their prepared
// content. The caller keeps start + length within the buffers; a negative length counts as 0 and
// ends in −1.
double CIaccData::Window(int start, int length, float* work1, float* work2) {
    const int n = firstHeader->sampleCount, L = WorkLength(n), fs = firstHeader->sampleRate;
    length = std::max(length, 0);
    for (float* w : {work1, work2}) {
        std::memmove(w, w + start, sizeof(float) * std::size_t(length));
        std::fill(w + length, w + L, 0.0f);
    }
    const double G = SpecSumSquares(work1, L), H = SpecSumSquares(work2, L);
    // Written as a negated comparison so that a NaN product is refused as well as a zero one.
    if (!(G * H > 0)) return -1;
    correlation_.resize(std::size_t(L));
    float* r = correlation_.data();
    SpecCrossCorrelate(L, work1, work2, r);
    // Lags −1 ms … +1 ms − 1 sample; negative lags lie at the end.
    const int t1 = std::min(int(0.001 * fs + 0.5), L / 2);
    double p = 0;
    for (int j = 0; j < t1; ++j) p = std::max(p, double(std::fabs(r[j])));
    for (int j = L - t1; j < L; ++j) p = std::max(p, double(std::fabs(r[j])));
    return p / std::sqrt(G * H);
}

// The decay end is measured on the first response only, after band filtering, and is used for
// both. With onset 1000, end 40000 and 48000 Hz, the whole window has 39000 samples, the early one
// 3840 and the late one 35160, so late and whole both stop at 40000.
void CIaccData::EstimateBand(int band, int onset, float* work1, float* work2) {
    const int n = firstHeader->sampleCount, fs = firstHeader->sampleRate;
    // Whole response: at least the nominal end, longer when the response
    // decays into its noise later.
    PrepareBand(band, 1, work1, work2, n);
    int e = EffectiveEnd(work1, n, fs);
    int d = std::max(int(lateEnd * fs), e - onset);
    if (onset + d >= n) d = n - onset - 1;
    iaccA[band] = Window(onset, d, work1, work2);

    // Window has shifted and cleared the buffers, so the band is prepared again before the next
    // window is cut.
    PrepareBand(band, 1, work1, work2, n);
    int o = int(earlyLimit * fs);
    if (onset + o >= n) o = n - onset - 1;
    iaccE[band] = Window(onset, o, work1, work2);

    // Late part: from the early limit to where the whole-response window ends.
    PrepareBand(band, 1, work1, work2, n);
    e = EffectiveEnd(work1, n, fs);
    int w = std::max(int((lateEnd - earlyLimit) * fs), e - onset - o);
    if (onset + o + w >= n) w = n - onset - o - 1;
    iaccL[band] = Window(onset + o, w, work1, work2);
}

bool CIaccData::Estimate() {
    if (!PairUsable()) return false;
    const int n = firstHeader->sampleCount, fs = firstHeader->sampleRate;
    std::vector<float> work1, work2;
    const std::size_t L = std::size_t(WorkLength(n));
    if (!AllocateWork(work1, L, work2, L)) return false;
    // Both responses are cut from the earlier onset, which keeps the delay between them inside the
    // correlation.
    const int onset = std::min(EnergyOnset(n, first), EnergyOnset(n, second));
    // With the default lateEnd, 0.6 s must follow the onset, which is 28800 samples at 48000 Hz.
    if (lateEnd + 0.1 > double(n - onset) / fs) {
        plat::MessageBox("Effective IR length short!", plat::kBoxOk | plat::kBoxIconWarning);
        return false;
    }
    for (int k = 0; k < bandCount; ++k) EstimateBand(k, onset, work1.data(), work2.data());
    return true;
}

void CLFData::EstimateBand(int band, int onset, float* work1, float* work2) {
    const int n = firstHeader->sampleCount, fs = firstHeader->sampleRate;
    std::copy(first, first + n, work1);
    std::copy(second, second + n, work2);
    FilterBand(work1, n, 1, centre[band], firstHeader->sampleRate);
    FilterBand(work2, n, 1, centre[band], secondHeader->sampleRate);
    // At 48000 Hz the lateral sums start 240 samples after the onset and stop at 3840, while the
    // reference energy e0 runs from the onset itself. Both limits are held to n.
    const int a = std::min(onset + int(lateralStart * fs + 0.5), n);
    const int b = std::min(onset + int(lateralEnd * fs + 0.5), n);
    double e0 = 0, el = 0, ec = 0;
    for (int j = onset; j < b; ++j) e0 += double(work1[j]) * work1[j];
    for (int j = a; j < b; ++j) {
        el += double(work2[j]) * work2[j];
        ec += std::fabs(double(work1[j] * work2[j]));
    }
    // Only the reference energy is tested, since it is the divisor; a silent second response is a
    // valid result of 0.
    if (!(e0 > 0)) {
        lf[band] = lfc[band] = -1;
        return;
    }
    lf[band] = el / e0;
    lfc[band] = ec / e0;
}

bool CLFData::Estimate() {
    if (!PairUsable()) return false;
    const int n = firstHeader->sampleCount, fs = firstHeader->sampleRate;
    std::vector<float> work1, work2;
    if (!AllocateWork(work1, std::size_t(n), work2, std::size_t(n))) return false;
    // The onset lies at most 1 ms before the absolute peak, whatever a low
    // pre-echo does to the threshold.
    const int peak = FindAbsPeak(first, n), ms = int(0.001 * fs);
    // The first response alone sets the onset for both channels. At 48000 Hz, a peak at 5000 with
    // a detected onset of 4200 moves the onset to 4952.
    int onset = EnergyOnset(n, first);
    if (peak - onset > ms) onset = peak - ms;
    if (double(n - onset) / fs < lateralEnd) {
        plat::MessageBox("The IR length behind maximun < 80ms!", plat::kBoxOk | plat::kBoxIconWarning);
        return false;
    }
    for (int k = 0; k < bandCount; ++k) EstimateBand(k, onset, work1.data(), work2.data());
    return true;
}
