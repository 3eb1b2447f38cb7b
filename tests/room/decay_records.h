// Synthetic records of decays at 48 kHz and which decay ranges each holds
// above its noise floor (10 dB margin): records cut while they decay,
// also padded with silence, decays over steady floors, a short record
// holding 2 dB.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace roomtest {

inline constexpr int kDecayRate = 48000;

// Gaussian noise decaying 60 dB in t60 s after 200 samples of silence, n
// samples, over steady Gaussian noise floorDb below the decay's start
// (no floor for floorDb 0).
inline std::vector<float> DecayingNoise(double t60, int n, double floorDb, unsigned seed) {
    std::vector<float> x(std::size_t(n), 0.0f);
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, 0.3);
    const double floorRms = floorDb < 0 ? std::pow(10.0, floorDb / 20) : 0.0;  // g holds the 0.3
    for (int i = 0; i < n; ++i) {
        const double decay = i < 200 ? 0.0 : g(rng) * std::pow(10.0, -3.0 * (i - 200) / kDecayRate / t60);
        x[std::size_t(i)] = float(decay + floorRms * g(rng));
    }
    return x;
}

// Whether a record holds a decay range: no, yes, or within a few dB of the
// margin (the test leaves it to the estimate).
enum class Held { kNo, kYes, kNear };

struct DecayRecord {
    std::string name;
    std::vector<float> samples;
    Held t30, t20, t10, edt;  // T10: the user range of 10 dB
    bool genuine;             // every range held by far: the values as ever
};

// Each range needs the record to hold its lower end 10 dB above the floor:
// EDT 20 dB below the start, T10 25, T20 35, T30 45.
inline std::vector<DecayRecord> DecayRecords() {
    using H = Held;
    std::vector<DecayRecord> r;
    const auto cut = [](double db) { return 200 + int(db / 60.0 * 1.2 * kDecayRate); };
    r.push_back({"T60 1.2 s cut 12 dB down", DecayingNoise(1.2, cut(12), 0, 1), H::kNo, H::kNo, H::kNo, H::kNo, false});
    r.push_back({"T60 1.2 s cut 20 dB down", DecayingNoise(1.2, cut(20), 0, 2), H::kNo, H::kNo, H::kNo, H::kNear, false});
    r.push_back({"T60 1.2 s cut 30 dB down", DecayingNoise(1.2, cut(30), 0, 3), H::kNo, H::kNo, H::kNear, H::kYes, false});
    // The same cut, padded with silence to a record's usual length: the
    // record's signal ends where the cut is.
    const auto padded = [](std::vector<float> x) {
        x.resize(32768, 0.0f);
        return x;
    };
    r.push_back({"T60 1.2 s cut 12 dB down, then silence", padded(DecayingNoise(1.2, cut(12), 0, 1)), H::kNo, H::kNo,
                 H::kNo, H::kNo, false});
    r.push_back({"T60 1.2 s cut 30 dB down, then silence", padded(DecayingNoise(1.2, cut(30), 0, 3)), H::kNo, H::kNo,
                 H::kNear, H::kYes, false});
    constexpr int n = 131072;
    r.push_back({"T60 1.2 s over a floor 25 dB down", DecayingNoise(1.2, n, -25, 4), H::kNo, H::kNo, H::kNear, H::kYes,
                 false});
    r.push_back({"T60 1.2 s over a floor 40 dB down", DecayingNoise(1.2, n, -40, 5), H::kNo, H::kYes, H::kYes, H::kYes,
                 false});
    // 511 samples losing 2 dB: T60 511 / 48000 · 30 s.
    r.push_back({"511 samples holding 2 dB", DecayingNoise(511.0 / kDecayRate * 30, 511, 0, 6), H::kNo, H::kNo, H::kNo,
                 H::kNo, false});
    constexpr int genuineN = 262144;
    unsigned seed = 10;
    for (double t60 : {0.3, 1.2, 2.5})
        for (double floorDb : {-60.0, -80.0})
            r.push_back({"T60 " + std::to_string(t60).substr(0, 3) + " s over a floor " +
                             std::to_string(int(-floorDb)) + " dB down",
                         DecayingNoise(t60, genuineN, floorDb, seed++), H::kYes, H::kYes, H::kYes, H::kYes, true});
    return r;
}

}  // namespace roomtest
