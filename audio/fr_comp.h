// The frequency-response compensation curve of a measurement microphone (or
// any chain): frequency/dB knots read from a .mic text file, interpolated by a
// natural cubic spline in linear frequency and held flat outside the knots.
// A program keeps one curve, theFrComp, with the compensation switch that
// the analyses follow. Sorv and Korvo build it alike. No toolkit: the dialog
// that loads and shows the curve is a thin window over this class. GUI
// thread only.
//
// Knots of equal frequency may stand in a file: the spline runs through the
// knots with the later of each such run kept, so its value there is the
// later knot's and never a division by zero; x and y keep every knot as
// loaded, for the graph and the cursor.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CFrCompCurve {
public:
    CFrCompCurve() = default;

    // Clears the curve, then reads the .mic file. On failure the curve stays
    // empty and, when message is given, it receives the reason ("Can't open:
    // <path>!", "Lexical error in line N!", "At least 5 frequencies must be
    // defined!", "Frequencies must be entered in ascending order!"). An empty
    // path fails quietly. 1 on success (the file name becomes the path), 0 on failure.
    int LoadMic(const std::filesystem::path& path, std::string* message = nullptr);
    // Name empty, knots emptied, cursor 0, spline not ready.
    void Clear();
    // The second derivatives for the current knots (natural ends), once per load.
    void PrepareSpline();

    // True while knots are loaded.
    bool Loaded() const { return !x.empty(); }
    // The compensation in dB at f: 0 without knots, the end values outside them.
    float DbAt(float f);
    // table[i] = compensation at i·rate/N for i = 1 … N/2 − 2, table[0] =
    // table[N/2 − 1] = 0 (dB per FFT bin); without knots all N/2 entries 0 dB,
    // so no table outlives the curve it was made from.
    void MakeBinGains(float* table, int fftSize, float sampleRate);
    // values[i] −= compensation at i·rate/N for i = 1 … N/2 − 2, values[0] =
    // values[N/2 − 1] = 0; nothing without knots.
    void MakeBinDb(float* values, int fftSize, float sampleRate);
    // values[i] −= compensation at freqs[i] for every value strictly between
    // −200 and 200 dB; other values stay. Nothing without knots.
    void SubtractFromCurve(const float* freqs, float* values, int count);
    // m log-spaced plot frequencies over the knots and the spline at each;
    // nothing without knots or file name.
    void MakePlotPoints(int m);

    void CursorRight(int step);
    void CursorLeft(int step);
    // The first knot at or above f becomes the cursor (knot 0 below the
    // first); -1 and no change without knots or when every knot lies below f.
    int CursorToFrequency(float f);

    std::string fileName;         // the loaded .mic file, empty without a curve
    std::vector<float> x, y;      // knots: Hz (non-decreasing) and dB
    std::vector<float> y2;        // spline second derivatives, one per spline knot
    std::vector<float> plotX, plotY;
    int cursor = 0;
    int splineReady = 0;
    int useComp = 0;              // the compensation switch ("UseMicComp")

private:
    float Eval(float f);  // clamped spline value; knots present, spline prepared
    // The knots the spline runs through: x, y with the later of equal frequencies.
    std::vector<float> sx_, sy_;
};

// The process-wide compensation curve.
extern CFrCompCurve theFrComp;

// Second derivatives of the cubic spline through (x, y); an end slope of
// 0.99e30 or more selects the natural end.
void FrCompSplineSetup(const float* x, const float* y, int n, float slopeStart, float slopeEnd, float* y2);
// The spline's value at f (x[0] ≤ f ≤ x[n − 1]); at a frequency that several
// knots share, the value of the last of them.
float FrCompSplineEval(int n, const float* y, const float* x, const float* y2, float f);
// out[0] = f1, out[i] = f1·10^(log10(f2/f1)·i/(m − 1)).
void FrCompLogFrequencies(int m, float* out, float f1, float f2);
