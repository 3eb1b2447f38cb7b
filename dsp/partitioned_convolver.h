// A streaming FIR of any length, one sample in and one out with no added
// latency: the first block of taps applied directly, the others by uniformly
// partitioned overlap-save in blocks of that size (each block's spectrum
// taken once and multiplied with the spectra of the taps' later blocks), so a
// long filter costs a few multiplications per tap and block instead of one
// per tap and sample. Double precision throughout.
#pragma once

#include <vector>

class PartitionedConvolver {
public:
    // Block of the direct part and of the partitions.
    static constexpr int kBlock = 512;

    PartitionedConvolver() = default;
    explicit PartitionedConvolver(const std::vector<double>& taps) { SetTaps(taps); }
    // New taps (empty: the output is silent); the state restarts silent.
    void SetTaps(const std::vector<double>& taps);
    // The past input forgotten.
    void Reset();
    // y[t] = Σ taps[k]·x[t − k].
    double Process(double x);
    int Taps() const { return taps_; }

private:
    void FinishBlock();

    int taps_ = 0;
    int block_ = 0;                          // the direct part's length (all taps when short)
    std::vector<double> head_;               // taps 0 .. block_ - 1, reversed
    std::vector<std::vector<double>> parts_; // packed spectra (2·block_ points) of the later blocks of taps
    std::vector<double> input_;              // the previous block, then the current one
    std::vector<std::vector<double>> past_;  // spectra of the last blocks of input, a ring
    int newest_ = 0;                         // index of the latest spectrum in past_
    std::vector<double> tail_;               // the later partitions' sum for the current block
    std::vector<double> work_;
    int pos_ = 0;                            // samples of the current block so far
};
