#include "meters/loudness.h"

#include <cmath>

double theCoreLoudness[kLoudnessCriticalBands];
double theSpecificLoudness[kSpecificLoudnessCount];

namespace {

// The constant tables below are transcribed from shared/data/loudness-iso532b.md,
// exactly as written there.

// RAP: upper limits of the eight level ranges of the low-frequency correction (dB).
const double RAP[8] = {45, 55, 65, 71, 80, 90, 100, 120};

// DLL: level reduction of the 11 lowest third-octave bands in each range (dB).
const double DLL[8][11] = {
    {-32, -24, -16, -10, -5, 0, -7, -3, 0, -2, 0},
    {-29, -22, -15, -10, -4, 0, -7, -2, 0, -2, 0},
    {-27, -19, -14, -9, -4, 0, -6, -2, 0, -2, 0},
    {-25, -17, -12, -9, -3, 0, -5, -2, 0, -2, 0},
    {-23, -16, -11, -7, -3, 0, -4, -1, 0, -1, 0},
    {-20, -14, -10, -6, -3, 0, -4, -1, 0, -1, 0},
    {-18, -12, -9, -6, -2, 0, -3, -1, 0, -1, 0},
    {-15, -10, -8, -4, -2, 0, -3, -1, 0, -1, 0},
};

// LTQ: critical-band level at the threshold in quiet (dB).
const double LTQ[20] = {30, 18, 12, 8, 7, 6, 5, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};

// A0: transmission from the free field to the hearing system (dB).
const double A0[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.5, -1.6, -3.2, -5.4, -5.6, -4.0, -1.5, 2.0, 5.0, 12.0};

// DDF: level difference between diffuse and free field (dB).
const double DDF[20] = {0, 0, 0.5, 0.9, 1.2, 1.6, 2.3, 2.8, 3.0, 2.0,
                        0, -1.4, -2.0, -1.9, -1.0, 0.5, 3.0, 4.0, 4.3, 4.0};

// DCB: adaptation of third-octave band level to critical-band level (dB).
const double DCB[20] = {-0.25, -0.6, -0.8, -0.8, -0.5, 0, 0.5, 1.1, 1.5, 1.7,
                        1.8, 1.8, 1.7, 1.6, 1.4, 1.2, 0.8, 0.5, 0, -0.5};

// ZUP: upper limit of the approximated critical bands (Bark).
const double ZUP[21] = {0.9, 1.8, 2.8, 3.5, 4.4, 5.4, 6.6, 7.9, 9.2, 10.6, 12.3,
                        13.8, 15.2, 16.7, 18.1, 19.3, 20.6, 21.8, 22.7, 23.6, 24};

// RNS: lower limits of the 18 ranges of specific loudness (sone/Bark).
const double RNS[18] = {21.5, 18.0, 15.1, 11.5, 9.0, 6.1, 4.4, 3.1, 2.13,
                        1.36, 0.82, 0.42, 0.30, 0.22, 0.15, 0.10, 0.035, 0};

// USL: steepness of the upper slopes ((sone/Bark)/Bark), range J by column c.
const double USL[18][8] = {
    {13.00, 8.20, 6.30, 5.50, 5.50, 5.50, 5.50, 5.50},
    {9.00, 7.50, 6.00, 5.10, 4.50, 4.50, 4.50, 4.50},
    {7.80, 6.70, 5.60, 4.90, 4.40, 3.90, 3.90, 3.90},
    {6.20, 5.40, 4.60, 4.00, 3.50, 3.20, 3.20, 3.20},
    {4.50, 3.80, 3.60, 3.20, 2.90, 2.70, 2.70, 2.70},
    {3.70, 3.00, 2.80, 2.35, 2.20, 2.20, 2.20, 2.20},
    {2.90, 2.30, 2.10, 1.90, 1.80, 1.70, 1.70, 1.70},
    {2.40, 1.70, 1.50, 1.35, 1.30, 1.30, 1.30, 1.30},
    {1.95, 1.45, 1.30, 1.15, 1.10, 1.10, 1.10, 1.10},
    {1.50, 1.20, 0.94, 0.86, 0.82, 0.82, 0.82, 0.82},
    {0.72, 0.67, 0.64, 0.63, 0.62, 0.62, 0.62, 0.62},
    {0.59, 0.53, 0.51, 0.50, 0.42, 0.42, 0.42, 0.42},
    {0.40, 0.33, 0.26, 0.24, 0.22, 0.22, 0.22, 0.22},
    {0.27, 0.21, 0.20, 0.18, 0.17, 0.17, 0.17, 0.17},
    {0.16, 0.15, 0.14, 0.12, 0.11, 0.11, 0.11, 0.11},
    {0.12, 0.11, 0.10, 0.08, 0.08, 0.08, 0.08, 0.08},
    {0.09, 0.08, 0.07, 0.06, 0.06, 0.06, 0.06, 0.05},
    {0.06, 0.05, 0.03, 0.02, 0.02, 0.02, 0.02, 0.02},
};

constexpr int kLastRange = 17;

// A NaN level (a damaged file, an average of nothing) counts as −200 dB.
void SanitizedLevels(const double* levels28, double* out) {
    for (int i = 0; i < kLoudnessBands; ++i) out[i] = std::isnan(levels28[i]) ? -200.0 : levels28[i];
}

double LevelOfSum(double sum) { return sum > 0 ? 10.0 * std::log10(sum) : -200.0; }

}  // namespace

void LoudnessLowBandIntensities(const double* levels28, double* intensities11) {
    double L[kLoudnessBands];
    SanitizedLevels(levels28, L);
    for (int i = 0; i < 11; ++i) {
        int j = 0;
        while (j < 7 && !(L[i] <= RAP[j] - DLL[j][i])) ++j;
        intensities11[i] = std::pow(10.0, (L[i] + DLL[j][i]) / 10.0);
    }
}

void LoudnessLowCriticalBandLevels(const double* intensities11, double* levels3) {
    double s0 = 0, s1 = 0, s2 = 0;
    for (int i = 0; i <= 5; ++i) s0 += intensities11[i];
    for (int i = 6; i <= 8; ++i) s1 += intensities11[i];
    for (int i = 9; i <= 10; ++i) s2 += intensities11[i];
    levels3[0] = LevelOfSum(s0);
    levels3[1] = LevelOfSum(s1);
    levels3[2] = LevelOfSum(s2);
}

int LoudnessCriticalBandLevels(const double* levels28, double* levels20, int fieldFlag) {
    double L[kLoudnessBands];
    SanitizedLevels(levels28, L);
    double intensities[11], low[3];
    LoudnessLowBandIntensities(L, intensities);
    LoudnessLowCriticalBandLevels(intensities, low);
    for (int i = 0; i < 20; ++i) {
        double le = i < 3 ? low[i] : L[i + 8];
        le -= A0[i];
        if (fieldFlag != 0) le += DDF[i];
        levels20[i] = le;
    }
    return 20;
}

void LoudnessCore(const double* levels28, double* core21, int fieldFlag) {
    double LE[20];
    LoudnessCriticalBandLevels(levels28, LE, fieldFlag);
    for (int i = 0; i < 20; ++i) {
        const double T = LTQ[i];
        double nm = 0;
        if (LE[i] > T) {
            const double le = LE[i] - DCB[i];
            nm = 0.0635 * std::pow(10.0, 0.025 * T) * (std::pow(0.75 + 0.25 * std::pow(10.0, (le - T) / 10.0), 0.25) - 1.0);
            if (nm < 0) nm = 0;
        }
        core21[i] = nm;
    }
    core21[20] = 0;
    const double k = 0.4 + 0.32 * std::pow(core21[0], 0.2);
    if (k < 1) core21[0] *= k;
}

double LoudnessTotal(const double* core21, double* specific240) {
    double n = 0, z1 = 0, n1 = 0, z = 0.1;
    int count = 0, J = 0;
    auto append = [&](double v) {
        if (specific240 && count < kSpecificLoudnessCount) specific240[count] = v;
        ++count;
    };
    for (int i = 0; i < kLoudnessCriticalBands; ++i) {
        // A NaN core loudness (it takes neither branch below) counts as 0.
        const double nm = std::isnan(core21[i]) ? 0.0 : core21[i];
        const double u = ZUP[i] + 0.0001;
        const int c = i - 1 < 0 ? 0 : (i - 1 > 7 ? 7 : i - 1);
        double z2 = 0;
        // Each pass either reaches u or moves J down one range at least, so a
        // band ends within the 18 ranges; the bound only guards against
        // arithmetic that compares with nothing.
        for (int pass = 0; pass < 4 * (kLastRange + 1); ++pass) {
            double n2;
            if (n1 <= nm) {
                if (n1 < nm) {
                    J = 0;
                    while (J < kLastRange && !(RNS[J] < nm)) ++J;
                }
                z2 = u;
                n2 = nm;
                n += n2 * (z2 - z1);
                while (z <= z2) {
                    append(n2);
                    z += 0.1;
                }
            } else {
                const double s = USL[J][c];
                n2 = RNS[J];
                if (n2 < nm) n2 = nm;
                double dz = (n1 - n2) / s;
                z2 = z1 + dz;
                if (z2 > u) {
                    dz = u - z1;
                    n2 = n1 - dz * s;
                    z2 = u;
                }
                n += dz * (n1 + n2) / 2.0;
                while (z <= z2) {
                    append(n1 - (z - z1) * s);
                    z += 0.1;
                }
            }
            while (RNS[J] >= n2 && J < kLastRange) ++J;
            n1 = n2;
            z1 = z2;
            if (z2 >= u || std::isnan(z2)) break;
        }
    }
    while (count < kSpecificLoudnessCount) append(0.0);
    return n < 0 ? 0.0 : n;
}

double LoudnessFromThirdOctaves(const double* levels28, int fieldFlag) {
    LoudnessCore(levels28, theCoreLoudness, fieldFlag);
    return LoudnessTotal(theCoreLoudness, theSpecificLoudness);
}

const double* LoudnessSpecificGet() { return theSpecificLoudness; }

double SoneToPhon(double n) {
    if (!(n > 0)) n = 0;
    if (n >= 1) return 40.0 + 10.0 * std::log2(n);
    return 40.0 * std::pow(n + 0.0005, 0.35);
}
