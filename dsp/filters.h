// Frequency weighting (A, B, C) as magnitude formulas and as a double-precision
// IIR filter, and the 1/n-octave band-pass filters with their quality and power
// gain formulas.
#pragma once

// Linear magnitude of the A, B and C weighting curves at f Hz (0 at 0 Hz).
float WeightingGainA(float f);
float WeightingGainB(float f);
float WeightingGainC(float f);

// A, B or C weighting of a sample stream: a gain and up to four second-order
// sections (b0 = 1) in direct form I, in double precision.
class WeightingFilter {
public:
    struct Section {
        double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static constexpr int kMaxSections = 4;

    // curve 'A' (four sections) or 'B' (three), either case; anything else is
    // the C curve (two sections). Clears the state. A corner that lies at or
    // above half the sample rate cannot be realised at that rate: its section
    // is left out (passes the signal unchanged) so the filter stays stable.
    void Design(int curve, double fs);
    void Reset();
    double Process(double x);

    int sectionCount = 0;
    double gain = 1.0;
    Section sections[kMaxSections];
};

// Cascade of up to three float biquads (b0 = 1) with an input gain: the
// third-order Butterworth band-pass of a 1/n-octave band.
class BiquadCascade {
public:
    struct Section {
        float b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float analogB0 = 0, analogA0 = 0;  // design scratch
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static constexpr int kMaxSections = 3;

    // Band-pass for the 1/n-octave band centred on fc at sample rate fs, unity
    // gain at the centre; clears the state. Where the upper design edge reaches
    // past 0.45·fs it is held there (the band keeps what lies below Nyquist); a
    // band centred at or above fs/2, or nonsensical arguments, give a filter
    // whose output is 0. Every design is stable and finite.
    void DesignBandPass(int n, float fc, float fs);
    void Reset();
    float Process(float x);
    // count samples from first to last; src may be dst.
    void FilterForward(const float* src, float* dst, int count);
    // count samples from last to first (time-reversed run); src may be dst.
    void FilterBackward(const float* src, float* dst, int count);

    // Analog Butterworth prototype of the given order (at most 8 poles kept):
    // one real pole at -1 for odd orders, then one pole of each conjugate pair
    // (negative real part, positive imaginary part). Returns the pole count
    // written to re/im.
    static int ButterworthPoles(int order, double* re, double* im, int maxPoles);

    int sectionCount = 0;
    float gain = 0.0f;
    Section sections[kMaxSections];

private:
    float ProcessSections(float x);
};

// The one shared band filter of the decay analyses, redesigned by each call.
extern BiquadCascade theBandFilter;

// Designs theBandFilter for the 1/n-octave band at fc and filters buf in
// place, from zero state: forwards, or from the last sample to the first.
void FiltBandForward(float* buf, int count, int n, float fc, float fs);
void FiltBandBackward(float* buf, int count, int n, float fc, float fs);

// Quality factor of the 1/n-octave band filter, widened by pi/3.
float FiltBandQ(int n);
// Power response 1 / (1 + (q·(f/f0 − f0/f))⁶) of the third-order band-pass.
float FiltBandGain(float f, float f0, float q);
