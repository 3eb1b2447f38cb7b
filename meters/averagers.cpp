/*
 * Running averages fed one sample at a time, where AddSquare turns the same recursion into a mean
 * square. The coefficients depend on the sample rate, so they have to be set for the rate at which
 * Add is really called.
 */
#include "meters/averagers.h"

#include <cmath>

Averager::~Averager() = default;

double ExpAverager::Add(double v) {
    output = output + (v - output) * coefficient;
    return output;
}

double ExpAverager::AddSquare(double v) { return ExpAverager::Add(v * v); }

void ExpAverager::Reset() { output = 0; }

double ExpAverager::Get() const { return output; }

double ImpulseAverager::Add(double v) {
    rise = rise + (v - rise) * riseCoefficient;
    if (!(rise < output))  // rises to the peak, or the two do not compare
        output = rise;
    else
        output = output + (rise - output) * decayCoefficient;
    return output;
}

double ImpulseAverager::AddSquare(double v) { return Add(v * v); }

void ImpulseAverager::Reset() {
    output = 0;
    rise = 0;
}

double ImpulseAverager::Get() const { return output; }

double LinAverager::Add(double v) {
    // With linearLength 3, the inputs 3, 6, 9 give 3, 4.5, 6; the fourth input then moves the
    // output on from 6 by the coefficient.
    if (linearLength > count) {
        count = count + 1;
        sum = sum + v;
        output = sum / count;
    } else {
        output = output + (v - output) * coefficient;
    }
    return output;
}

double LinAverager::AddSquare(double v) { return LinAverager::Add(v * v); }

void LinAverager::Reset() {
    sum = 0;
    output = 0;
    count = 0;
}

double LinAverager::Get() const { return output; }

void SetTimeWeightingCoefficients(double fs, double T, ExpAverager* slow, ExpAverager* fast,
                                  ImpulseAverager* impulse, LinAverager* linear) {
    // At 48000 Hz slow gets 1 / 48001 and fast 1 / 6001.
    if (slow) slow->coefficient = 1.0 / (fs + 1.0);
    if (fast) fast->coefficient = 1.0 / (0.125 * fs + 1.0);
    if (impulse) {
        impulse->riseCoefficient = 1.0 - std::exp(-1.0 / (0.035 * fs));
        impulse->decayCoefficient = 1.0 - std::exp(-1.0 / (1.5 * fs));
    }
    if (linear) {
        linear->coefficient = 1.0 / (T * fs + 1.0);
        // 10 s at 48000 Hz average 480000 samples linearly. For T = 0 the huge length is never
        // reached, so the coefficient of 1 computed above stays unused.
        linear->linearLength = T == 0 ? 1e300 : T * fs;
    }
}
