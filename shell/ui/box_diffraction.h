// The low-frequency step of a loudspeaker box's front: below the corner
// frequency the box radiates into the full space, above it into the half
// space, 6 dB apart. H = (0.5 + jx) / (1 + jx), x = f / fb, fb = 2K / D with
// K = 42.7 for a spherical box and 34.16 for a squared or rectangular one.
// Sorv's smoothed response and Korvo's measured records both add it.
#pragma once

struct BoxDiffrValues {
    int boxForm = 0;  // 0 spherical, 1 squared, 2 rectangular
    float widthCm = 30, heightCm = 50;
};

// The equivalent size D in metres: the width, or for a rectangular front
// with sides a ≤ b: a·(b/a)^0.3333.
float BoxDiffrEquivalentSize(const BoxDiffrValues& v);
// The corner frequency fb = 2K / D in Hz.
double BoxDiffrCornerHz(double sizeMetres, int boxForm);
// The step at f for size D: 10·log10|H|² (−200 at or below 1e−20) and arg H in degrees.
void BoxDiffrStep(double f, double sizeMetres, int boxForm, double& levelDb, double& phaseDeg);
