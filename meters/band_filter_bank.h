// What the band meters share after their DC-blocking high-pass: N band-pass
// filters, each feeding the averager of the chosen time weighting (all four
// kinds kept per band, one of them chosen for the run). Filters in single
// precision, averagers in double; nothing allocates. GUI thread.
//
// Above 48 kHz a single-precision band-pass far below the rate loses its
// accuracy (its poles crowd at z = 1), so there a band whose centre lies
// below the rate over kBandRateOverCentre runs at the rate halved as often as
// that allows (at most kMaxHalvings times): a chain of half-band decimators
// (HalfbandFilter, order 5, stop band below −130 dB) takes every second
// sample of the one before, and the band's filter and averager are designed
// for the rate it runs at. At 48 kHz and below every band runs at the full
// rate.
#pragma once

#include <algorithm>

#include "dsp/filters.h"
#include "dsp/halfband.h"
#include "meters/averagers.h"

// A band runs at a halved rate only while that rate stays at least this many
// times its centre frequency.
inline constexpr double kBandRateOverCentre = 64.0;
inline constexpr int kMaxHalvings = 6;

// How often the rate fs is halved for a band centred on `centre`: 0 at
// 48 kHz and below, else the most halvings (up to kMaxHalvings) that leave
// the rate at least kBandRateOverCentre × centre.
inline int BandHalvings(double centre, int fs) {
    if (fs <= 48000 || !(centre > 0)) return 0;
    int h = 0;
    while (h < kMaxHalvings && fs / double(2 << h) >= kBandRateOverCentre * centre) ++h;
    return h;
}

template <int N>
class BandFilterBank {
public:
    BandFilterBank() {
        for (HalfbandFilter& d : decimators_) d.Design(5, false);
        SetAveragers(48000, 10, 0);
    }

    // Every band averager's coefficients for its band's rate (fs halved as
    // the last Design fixed) and the user time, states cleared; band k then
    // feeds its averager of timeIndex (0 Slow, 1 Fast, 2 Impulse, 3 User def).
    void SetAveragers(int fs, double userTime, int timeIndex) {
        fs_ = fs;
        userTime_ = userTime;
        timeIndex_ = timeIndex;
        for (int k = 0; k < N; ++k) {
            Averagers& a = avg_[k];
            SetTimeWeightingCoefficients(BandRate(k), userTime, &a.slow, &a.fast, &a.impulse, &a.linear);
            Averager* chosen[4] = {&a.slow, &a.fast, &a.impulse, &a.linear};
            selected_[k] = chosen[std::clamp(timeIndex, 0, 3)];
        }
        ResetAveragers();
    }
    // Band k: the 1/bandsPerOctave-octave band-pass at centres[k] for the
    // rate it runs at (fs, or fs halved by BandHalvings), centre and rate in
    // single precision; the averagers follow the bands' rates (cleared).
    void Design(const double* centres, int bandsPerOctave, int fs) {
        halvings_ = 0;
        for (int k = 0; k < N; ++k) {
            halvingsOf_[k] = BandHalvings(centres[k], fs);
            halvings_ = std::max(halvings_, halvingsOf_[k]);
        }
        fs_ = fs;
        for (int k = 0; k < N; ++k) filters_[k].DesignBandPass(bandsPerOctave, float(centres[k]), float(BandRate(k)));
        SetAveragers(fs, userTime_, timeIndex_);
        ResetDecimators();
    }
    // Clears every filter, decimator and averager.
    void Reset() {
        for (BiquadCascade& f : filters_) f.Reset();
        ResetDecimators();
        ResetAveragers();
    }
    // One sample of the high-passed input through every band; the bands' mean
    // squares, held in single precision, into meanSquare[0 … N − 1]. A band at
    // a halved rate updates its mean square when its rate takes a sample.
    void Process(float y, double* meanSquare) {
        float x = y;
        for (int level = 0;; ++level) {
            for (int k = 0; k < N; ++k)
                if (halvingsOf_[k] == level)
                    meanSquare[k] = static_cast<float>(selected_[k]->AddSquare(filters_[k].Process(x)));
            if (level == halvings_) return;
            // The next rate takes every second sample of this one's low-pass.
            x = decimators_[level].Process(x);
            odd_[level] = !odd_[level];
            if (odd_[level]) return;
        }
    }
    // The rate band k runs at.
    double BandRate(int k) const { return double(fs_) / double(1 << halvingsOf_[k]); }

private:
    struct Averagers {
        ExpAverager slow, fast;
        LinAverager linear;
        ImpulseAverager impulse;
    };
    void ResetAveragers() {
        for (Averagers& a : avg_) {
            a.slow.Reset();
            a.fast.Reset();
            a.impulse.Reset();
            a.linear.Reset();
        }
    }
    void ResetDecimators() {
        for (HalfbandFilter& d : decimators_) d.Reset();
        std::fill(odd_, odd_ + kMaxHalvings, false);
    }

    BiquadCascade filters_[N];
    Averagers avg_[N];
    Averager* selected_[N] = {};
    int halvingsOf_[N] = {};
    int halvings_ = 0;
    HalfbandFilter decimators_[kMaxHalvings];
    bool odd_[kMaxHalvings] = {};
    int fs_ = 48000;
    double userTime_ = 10;
    int timeIndex_ = 0;
};
