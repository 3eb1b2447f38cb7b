// One impedance curve: up to 576 points of magnitude (ohms), phase (degrees)
// and ascending frequency (Hz), with the cursor, the logarithmic grid of FFT
// mode, the projection of per-bin values onto that grid, the stepped-sine
// append and the cursor moves. A plain record, copied whole.
#pragma once

#include <cstdint>

inline constexpr int kTumoCurvePoints = 576, kTumoSteppedPoints = 575;

struct TumoCurve {
    std::int32_t count = 0, cursor = 0, fftLength = 65536;
    float sampleRate = 48000.f;
    std::int32_t pointsPerOctave = 24;  // not saved
    float magnitude[kTumoCurvePoints] = {}, phase[kTumoCurvePoints] = {}, frequency[kTumoCurvePoints] = {};

    // Cursor 0, the grid of (48000, 65536, 5, 20000), every magnitude and phase 0.
    void Reset();
    // The grid for rate fs and FFT length n: from two bins (2 fs/n) to
    // 0.9070294784580499 fs/2, narrowed to f1 .. f2 when f2 > f1 (limits that
    // would leave no range are ignored), 48 points per octave, 48 .. 576
    // points spaced logarithmically. A rate that is not positive or a length
    // below 8 leaves the curve as it was.
    void SetGrid(float fs, int n, float f1, float f2);
    // Per-bin magnitudes and phases (n/2 bins each, bin width fs/n) onto the
    // grid: band means where a point spans more than ten bins on both sides,
    // else Akima's interpolation through four bins; phases folded into ±90°.
    void Resample(const float* binMagnitude, const float* binPhase);
    // 1 when the point was appended, 0 (nothing changed) when 575 are held.
    int Append(float f, float magnitude, float phase);
    float MinMagnitude() const;  // 0 for an empty curve
    float MaxMagnitude() const;
    void CursorRight(int k);
    void CursorLeft(int k);
    // The point nearest f (equal distance keeps the upper one; between the
    // last two points the last), which becomes the cursor; -1 when empty.
    int FindNearest(float f);
    void CopyFrom(const TumoCurve& other);
};
