#include "dsp/partitioned_convolver.h"

#include <algorithm>

#include "dsp/fft.h"

namespace {

// a += b·c on packed real spectra of n points ([0] DC, [1] Nyquist, then pairs).
void MultiplyAdd(double* a, const double* b, const double* c, int n) {
    a[0] += b[0] * c[0];
    a[1] += b[1] * c[1];
    for (int i = 2; i < n; i += 2) {
        a[i] += b[i] * c[i] - b[i + 1] * c[i + 1];
        a[i + 1] += b[i] * c[i + 1] + b[i + 1] * c[i];
    }
}

}  // namespace

void PartitionedConvolver::SetTaps(const std::vector<double>& taps) {
    taps_ = int(taps.size());
    block_ = std::min(taps_, kBlock);
    head_.assign(taps.begin(), taps.begin() + block_);
    std::reverse(head_.begin(), head_.end());
    parts_.clear();
    const int n = 2 * kBlock;
    for (int start = kBlock; start < taps_; start += kBlock) {
        // Scaled by n: the forward transform divides by n on each factor, the inverse not at all.
        std::vector<double> spectrum(std::size_t(n), 0.0);
        const int count = std::min(kBlock, taps_ - start);
        for (int k = 0; k < count; ++k) spectrum[std::size_t(k)] = taps[std::size_t(start + k)] * n;
        FftRealForwardDouble(spectrum.data(), n);
        parts_.push_back(std::move(spectrum));
    }
    Reset();
}

void PartitionedConvolver::Reset() {
    const int n = 2 * std::max(block_, 1);
    input_.assign(std::size_t(n), 0.0);
    past_.assign(parts_.size(), std::vector<double>(std::size_t(n), 0.0));
    newest_ = 0;
    tail_.assign(std::size_t(std::max(block_, 1)), 0.0);
    work_.assign(std::size_t(n), 0.0);
    pos_ = 0;
}

double PartitionedConvolver::Process(double x) {
    if (taps_ == 0) return 0.0;
    // input_ holds the previous block and the current one: the direct part
    // reaches back at most block_ - 1 samples, never before the previous block.
    const int at = block_ + pos_;
    input_[std::size_t(at)] = x;
    const double* h = head_.data();
    const double* in = input_.data() + at - (block_ - 1);
    double y = 0.0;
    for (int k = 0; k < block_; ++k) y += h[k] * in[k];
    y += tail_[std::size_t(pos_)];
    if (++pos_ == block_) FinishBlock();
    return y;
}

void PartitionedConvolver::FinishBlock() {
    pos_ = 0;
    if (!parts_.empty()) {
        const int n = 2 * block_;
        // The spectrum of the two latest blocks joins the ring ...
        newest_ = (newest_ + 1) % int(past_.size());
        std::vector<double>& latest = past_[std::size_t(newest_)];
        std::copy(input_.begin(), input_.end(), latest.begin());
        FftRealForwardDouble(latest.data(), n);
        // ... and the next block's share of taps block_ and later: partition p
        // meets the input p - 1 blocks before the latest.
        std::fill(work_.begin(), work_.end(), 0.0);
        const int rings = int(past_.size());
        for (int p = 0; p < int(parts_.size()); ++p)
            MultiplyAdd(work_.data(), parts_[std::size_t(p)].data(), past_[std::size_t((newest_ - p + rings) % rings)].data(), n);
        FftRealInverseDouble(work_.data(), n);
        std::copy(work_.begin() + block_, work_.end(), tail_.begin());
    }
    std::copy(input_.begin() + block_, input_.end(), input_.begin());
}
