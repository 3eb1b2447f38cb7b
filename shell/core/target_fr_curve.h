// Target frequency responses: the magnitude (dB) and phase (degrees) of an
// ideal crossover filter over a list of frequencies, built from one of fifteen
// all-pole prototypes as a low-pass, high-pass, band-pass or high-pass plus
// low-pass, or read from a text file of frequency, magnitude and optional
// phase. No toolkit here: messages go to `m_showMessage` when it is set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kTargetPrototypeCount = 15;

// The dialog's names of the prototypes, "01. Butterworth - I order" ...
extern const char* const kTargetPrototypeNames[kTargetPrototypeCount];

// Denominator coefficients a1 ... a6 of prototype `type` (D(s) = 1 + a1 s + ...
// + a6 s^6); all 0 for a type outside 0 ... 14. Type 1 takes a1 = 1 / q.
void TargetPrototypeCoefficients(int type, double q, double a[6]);

// The angle of (x, y) in degrees, 57.2958 degrees to the radian.
double TargetAngleDeg(double y, double x);

class CTargetFrCurve {
public:
    enum Kind { kLowPass = 0, kHighPass = 1, kBandPass = 2, kHighPlusLowPass = 3 };

    float m_level = 80.0f;       // dB, reference passband level
    float m_lowFreq = 3500.0f;   // Hz, lower crossover
    float m_highFreq = 7500.0f;  // Hz, upper crossover
    float m_q = 0.707f;          // Q of the variable-Q prototype
    std::int32_t m_type = 0;     // prototype 0 ... 14
    std::int32_t m_kind = 0;     // a Kind
    std::int32_t m_pointCount = 20;
    std::vector<float> m_freq, m_magDb, m_phaseDeg;

    // Shows a message (the program's message box); none when empty.
    std::function<void(const std::string&)> m_showMessage;

    // The filter response at n given frequencies. False (with "Error: Bad
    // filter selection") for a kind outside 0 ... 3; the arrays then hold the
    // frequencies, the level and zero phases.
    bool MakeFilterCurveFr(const float* frequencies, int n);
    // The filter response at 90, 180, 360 or 720 log-spaced frequencies from
    // low to high (by high / low below 10, 100, 1000, or above). False and
    // empty arrays for a frequency that is not positive and finite.
    bool MakeFilterCurve(float low, float high);
    // n frequencies from low to high, equal steps of log10.
    void SetLogFrequencies(float low, float high, int n);
    // Reads frequency, magnitude and optional phase lines; on any failure the
    // arrays are empty, the result false and, when showMessages is set, the
    // message shown. `m_pointCount` stays.
    bool LoadFromFile(const std::filesystem::path& path, bool showMessages);
    // The same from a stream; message receives the fault ("" on success).
    bool LoadFromStream(std::istream& in, std::string& message);
    void Clear();

private:
    void ApplyFilter();
    void Show(const std::string& text) const;
};
