// Impedance through a reference resistor, without a window: the generator
// drives Rref and the loudspeaker in series, the reference input sees the
// generator side, the other input the loudspeaker. With H = V_reference /
// V_loudspeaker, Z = Rref / (H - 1).
//
// FFT mode: TumoImpedanceEstimator averages the cross and power spectra of
// the captured periods and gives |Z| and phase per bin, projected onto the
// curve's grid. Stepped sine: the frequency list, each step's timing and the
// analysis of one recorded step.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "tumo/tumo_curve.h"
#include "tumo/tumo_records.h"

// Z = rref G / (P - G), with P the generator side's power (or phasor against
// itself) and G the cross term of the generator and loudspeaker sides: 0 for a
// short (silent loudspeaker side). False, z untouched, when P - G vanishes
// against P and G (equal inputs: no current flows through the reference
// resistor, as with an open load).
bool TumoImpedanceOf(std::complex<double> p, std::complex<double> g, double rref, std::complex<double>& z);
inline constexpr const char* kTumoNoCurrentText = "no current through the load (open?)";
// atan(Im / Re) in degrees, -90 ... 90 (0 for 0, ±90 on the imaginary axis).
double TumoPrincipalPhaseDeg(std::complex<double> z);

class TumoImpedanceEstimator {
public:
    struct Frame {
        const float* left;   // packed spectra (TumoRealFftForward)
        const float* right;
        int n, rate, avgType;
        float rref;
        int refChannel;      // 1 right, 0 left
        float low, high;     // the curve's range
    };
    // The next frame restarts the average.
    void RequestReset() { resetRequested_ = true; }
    // The average restarted (on request, or for another averaging type,
    // length or rate), the right spectrum corrected by a calibration of the
    // same length and rate, the spectra averaged, per-bin |Z| and phase, then
    // the curve's grid for (rate, n, low, high) and the projection onto it.
    // A length that is not a power of two from 8 to 262,144 changes nothing.
    void Process(const Frame& f, const TumoCalibration& cal, TumoCurve& curve);
    // Frames in the linear average; 5 once the exponential one runs; 0 after
    // a restart without averaging.
    int Averages() const { return count_; }
    const std::vector<float>& BinMagnitude() const { return magnitude_; }
    const std::vector<float>& BinPhase() const { return phase_; }
    // The last frame had a bin from low to high without current through the
    // reference resistor (TumoImpedanceOf false): the curve then holds no points.
    bool NoCurrent() const { return noCurrent_; }

private:
    bool resetRequested_ = true;
    int count_ = 1;
    int avgType_ = -1, n_ = 0, rate_ = 0;
    bool noCurrent_ = false;
    std::vector<float> power_, cross_, right_, magnitude_, phase_;
};

inline constexpr const char* kTumoStartAboveStopText = "Start frequency greater than stop frequency!";
inline constexpr const char* kTumoStopAboveHalfRateText =
    "Error: stop frequency greater than half of the sampling frequency!";
inline constexpr const char* kTumoStepTooLongText = "Intg. time + transient_time large for current buffer! ";
inline constexpr const char* kTumoExchangeChannelsText = "Maybe you need to exchange input channels";

// The stepped-sine frequencies: the low frequency, then steps of
// 2^(1/points per octave) snapped to a 262,144-point grid, strictly rising,
// below r x high and half the rate, at most 575. False, with the message, when
// the run must not start; `warning` holds the half-rate warning when due.
bool TumoBuildFrequencyList(const TumoMeasureSetup& s, std::vector<float>& list, std::string& error,
                            std::string& warning);

struct TumoStepTiming {
    float T;               // integration time, s: whole periods of f
    int N;                 // its samples
    float transient;       // s
    int transientSamples;
    int recordLength;      // samples recorded for the step
};
// False when the step does not fit the capture buffers (262,145 samples or more).
bool TumoStepTimingFor(float f, const TumoMeasureSetup& s, TumoStepTiming& t);

struct TumoStepPoint {
    float magnitude, phase;  // ohms, degrees (-90 ... 90)
    float ampRef, ampLoad;   // RMS of the tone at f on each side
    bool noCurrent;          // no current through the reference resistor: no magnitude or phase
};
// One step: both inputs (N samples each) windowed in place, the tone's
// amplitude and phase on each, H corrected by the stored calibration when it
// exists and covers f, and Z.
TumoStepPoint TumoAnalyseStep(float* left, float* right, int N, float f, int rate, float rref, int refChannel,
                              const TumoCalibration& cal);
