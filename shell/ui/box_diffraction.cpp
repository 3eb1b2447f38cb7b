/*
 * Reduces a box front to one size, derives the corner frequency from it and evaluates the
 * radiation step there as level and phase.
 */
#include "shell/ui/box_diffraction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float BoxDiffrEquivalentSize(const BoxDiffrValues& v) {
    if (v.boxForm != 2) return v.widthCm / 100.0f;
    const double a = std::min(v.widthCm, v.heightCm), b = std::max(v.widthCm, v.heightCm);
    return static_cast<float>(a * std::pow(b / a, 0.3333) / 100.0);
}

double BoxDiffrCornerHz(double sizeMetres, int boxForm) { return 2.0 * (boxForm == 0 ? 42.7 : 34.16) / sizeMetres; }

void BoxDiffrStep(double f, double sizeMetres, int boxForm, double& levelDb, double& phaseDeg) {
    const double x = f / BoxDiffrCornerHz(sizeMetres, boxForm);
    // At the corner, x = 1 gives re = 0.75 and im = 0.25, so g = 0.625, about -2.04 dB and 18.4
    // degrees. re stays at 0.5 or above, so atan needs no quadrant correction.
    const double re = (2.0 * x * x + 1.0) / (2.0 * (x * x + 1.0));
    const double im = x / (2.0 * (x * x + 1.0));
    const double g = re * re + im * im;
    levelDb = g > 1e-20 ? 10.0 * std::log10(g) : -200.0;
    phaseDeg = std::atan(im / re) * 180.0 / std::numbers::pi;
}
