// What the band meters share after their DC-blocking high-pass: N band-pass
// filters, each feeding the averager of the chosen time weighting (all four
// kinds kept per band, one of them chosen for the run). Filters in single
// precision, averagers in double; nothing allocates. GUI thread.
#pragma once

#include <algorithm>

#include "dsp/filters.h"
#include "meters/averagers.h"

template <int N>
class BandFilterBank {
public:
    BandFilterBank() { SetAveragers(48000, 10, 0); }

    // Every band averager's coefficients for fs and the user time, states
    // cleared; band k then feeds its averager of timeIndex (0 Slow, 1 Fast,
    // 2 Impulse, 3 User def).
    void SetAveragers(int fs, double userTime, int timeIndex) {
        for (int k = 0; k < N; ++k) {
            Averagers& a = avg_[k];
            SetTimeWeightingCoefficients(fs, userTime, &a.slow, &a.fast, &a.impulse, &a.linear);
            Averager* chosen[4] = {&a.slow, &a.fast, &a.impulse, &a.linear};
            selected_[k] = chosen[std::clamp(timeIndex, 0, 3)];
        }
        ResetAveragers();
    }
    // Band k: the 1/bandsPerOctave-octave band-pass at centres[k] for fs,
    // centre and rate in single precision.
    void Design(const double* centres, int bandsPerOctave, int fs) {
        for (int k = 0; k < N; ++k) filters_[k].DesignBandPass(bandsPerOctave, float(centres[k]), float(fs));
    }
    // Clears every filter and every averager.
    void Reset() {
        for (BiquadCascade& f : filters_) f.Reset();
        ResetAveragers();
    }
    // One sample of the high-passed input through every band; the bands' mean
    // squares, held in single precision, into meanSquare[0 … N − 1].
    void Process(float y, double* meanSquare) {
        for (int k = 0; k < N; ++k) meanSquare[k] = static_cast<float>(selected_[k]->AddSquare(filters_[k].Process(y)));
    }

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

    BiquadCascade filters_[N];
    Averagers avg_[N];
    Averager* selected_[N] = {};
};
