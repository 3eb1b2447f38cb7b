// Synthetic records of decays at 48 kHz and which decay ranges each holds
// above its noise floor (10 dB margin): records cut while they decay,
// also padded with silence, decays over steady floors, a short record
// holding 2 dB; records decaying too little for any range; a 16-bit decay.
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

// Gaussian noise decaying 60 dB in t60 s after 200 samples of silence, at
// rate fs, n samples, cut cutDb below its start (never for cutDb 0); then a
// steady floor floorDb below the decay's start (none for floorDb 0), white
// or pink, from the cut on or throughout.
struct CutDecay {
    int fs = kDecayRate;
    double t60 = 1.0, cutDb = 0, floorDb = 0;
    bool floorThroughout = false, pink = false;
    int n = 0;
    unsigned seed = 1;
    // The decay's cut, in samples from its start (n when it runs to the end).
    int CutAt() const { return cutDb > 0 ? 200 + int(cutDb / 60.0 * t60 * fs) : n; }
};

// One sample of the floor's noise: white, or pink by Kellet's filter of white.
class FloorNoise {
public:
    FloorNoise(bool pink, unsigned seed) : pink_(pink), rng_(seed) {}
    double Next() {
        const double w = g_(rng_);
        if (!pink_) return w;
        b_[0] = 0.99886 * b_[0] + w * 0.0555179;
        b_[1] = 0.99332 * b_[1] + w * 0.0750759;
        b_[2] = 0.96900 * b_[2] + w * 0.1538520;
        b_[3] = 0.86650 * b_[3] + w * 0.3104856;
        b_[4] = 0.55000 * b_[4] + w * 0.5329522;
        b_[5] = -0.7616 * b_[5] - w * 0.0168980;
        const double p = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362;
        b_[6] = w * 0.115926;
        return p * 0.2;  // about unit power
    }

private:
    bool pink_;
    std::mt19937 rng_;
    std::normal_distribution<double> g_{0.0, 0.3};
    double b_[7] = {};
};

inline std::vector<float> CutDecayingNoise(const CutDecay& c) {
    std::vector<float> x(std::size_t(c.n), 0.0f);
    std::mt19937 rng(c.seed);
    std::normal_distribution<double> g(0.0, 0.3);
    FloorNoise floor(c.pink, c.seed + 1000);
    const double floorRms = c.floorDb < 0 ? std::pow(10.0, c.floorDb / 20) : 0.0;
    const int cut = c.CutAt();
    for (int i = 0; i < c.n; ++i) {
        const double decay = i < 200 || i >= cut ? 0.0 : g(rng) * std::pow(10.0, -3.0 * (i - 200) / c.fs / c.t60);
        const double f = floor.Next();
        x[std::size_t(i)] = float(decay + (c.floorThroughout || i >= cut ? floorRms * f : 0.0));
    }
    return x;
}

// Records that decay, though too little, above the noise that follows or
// before their end, for any decay range (the windows say their decay is too
// short): at 48 kHz, a decay falling 20 dB in 17 ms (T60 0.05 s) or 4 dB in
// 20 ms (T60 0.3 s), then white noise as loud as the decay's end filling the
// rest of a second; 30 ms falling 25 dB; an impulse over white noise 30 dB
// below it throughout, as a measurement through the loopback gives.
struct NamedRecord {
    std::string name;
    std::vector<float> samples;
};
inline std::vector<NamedRecord> BarelyDecayingRecords() {
    std::vector<float> loopback(32768);
    std::mt19937 rng(9);
    std::normal_distribution<double> g(0.0, std::pow(10.0, -30.0 / 20));
    for (float& v : loopback) v = float(g(rng));
    loopback[100] = 1.0f;
    return {{"a decay of 20 dB, then noise as loud as its end",
             CutDecayingNoise({kDecayRate, 0.05, 20, -20, false, false, kDecayRate, 41})},
            {"a decay of 4 dB, then noise as loud as its end",
             CutDecayingNoise({kDecayRate, 0.3, 4, -4, false, false, kDecayRate, 42})},
            // 1240 samples of decay after the 200 of silence: 25 dB.
            {"30 ms decaying 25 dB", DecayingNoise(1240.0 / kDecayRate * 60 / 25, 1440, 0, 43)},
            {"an impulse over noise 30 dB down", loopback}};
}

// Gaussian noise of rms 0.002 decaying 60 dB in 0.4 s after 200 samples of
// silence, 65,536 samples rounded to 16 bits: the rounding ends its decay
// some 50 dB down (samples below half a step read 0), so a range from 5 to
// 49 dB down comes within 10 dB of that end, while T30's, down to 40 dB, is
// held.
inline std::vector<float> SixteenBitDecay() {
    std::vector<float> x(65536, 0.0f);
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0.0, 0.002);
    for (std::size_t i = 200; i < x.size(); ++i)
        x[i] = float(std::round(g(rng) * std::pow(10.0, -3.0 * double(i - 200) / kDecayRate / 0.4) * 32768) / 32768);
    return x;
}

// Where the level search of BandDecayTimes puts each range's lower end on a
// band's curve, searched from the onset up to end: T30, T20, T10 (the user
// range of 10 dB) and EDT; -1 where the curve never gets there.
struct RangeEnds {
    int t30 = -1, t20 = -1, t10 = -1, edt = -1;
};
inline RangeEnds LowerEnds(const std::vector<float>& curve, int onset, int end) {
    const int n = int(curve.size());
    const auto below = [&](int from, double level) {
        for (int i = from; from >= 0 && i < end; ++i)
            if (curve[std::size_t(i)] < level) return i;
        return -1;
    };
    RangeEnds r;
    const int h = below(onset, curve[std::size_t(onset)] - 5);
    if (h >= 0) {
        r.t30 = below(h, curve[std::size_t(h)] - 30);
        r.t20 = below(h, curve[std::size_t(h)] - 20);
        r.t10 = below(h, curve[std::size_t(h)] - 10);
    }
    int s = onset + 1;
    while (s < n && !(curve[std::size_t(s)] + 1.0f < curve[std::size_t(onset)])) ++s;
    r.edt = s < n ? below(s, curve[std::size_t(s) - 1] - 10) : -1;
    return r;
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
    // Cut 25 dB down, then white noise 60 dB down to 2 s: no T20 (its lower
    // end lies at the cut) and no T30, EDT held with 15 dB to spare.
    r.push_back({"T60 1.0 s cut 25 dB down, then noise 60 dB down",
                 CutDecayingNoise({kDecayRate, 1.0, 25, -60, false, false, 2 * kDecayRate, 21}), H::kNo, H::kNo,
                 H::kNear, H::kYes, false});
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
