// Thiele-Small parameters of a loudspeaker driver from two impedance curves,
// without a window: the free-air curve gives the electrical part (Fs, Qms,
// Qes, Qt) and the voice-coil fit (Le in series with R2 parallel to L2); a
// second curve, of the driver in a closed box of known volume or with a known
// mass on its cone, gives the mechanical part (Mms, Cms, Vas, Bl, Rms, the
// efficiency and the sensitivity). The dialogs of tumo_tsp_dlg.h are thin
// over TspModel.
//
// Divisions that a curve can leave without an answer (no resonance, a peak no
// larger than Re, a mass or volume that comes out negative) refuse that part
// with "Bad Measurement Data!": no number that is not finite reaches a
// result, the text or the file.
#pragma once

#include <string>

#include "tumo/tumo_curve.h"

struct TspResults {
    float Re, Le, R2, L2, Fs, Bl, Mms, Rms, Cms, Sd, Qt, Qms, Qes, Vas, Lp, ETA;  // SI units
    // Re plus the motional impedance (no voice-coil inductance) at f.
    void ImpedanceAt(float f, float& zr, float& zi) const;
};

enum class TspMethod { ClosedBox, AddedMass };

// The resonance peak: the largest |Z| among points i < n - 1 with |Z_i| >
// |Z_(i+1)| and |phase_i| < 15 degrees (the first of equal ones), its
// frequency and index, and the smallest |Z| from it to the last point. No
// point qualifying gives zmax 0, the frequency of point 0 and index 0.
struct TspPeak {
    float zmax, fs, zmin;
    int index;
};
TspPeak TspFindPeak(const TumoCurve& c);

struct TspInputs {
    float re, diameterCm, third;  // third: litres (box) or grams (mass)
};

// State bits of an estimate.
inline constexpr int kTspElectrical = 1, kTspMechanical = 2, kTspVoiceCoil = 4;

struct TspEstimate {
    int state = 0;
    TspResults r{};
    std::string message;  // a refusal, shown in a message box
};

inline constexpr const char* kTspBadData = "Bad Measurement Data!";
inline constexpr const char* kTspReTooHigh = "Enter DC resistance lower than minimum impedance!";
inline constexpr const char* kTspNotCalculated = "First calculate driver parameters!";

// The least-squares fit of the voice coil on curve a above its impedance
// minimum, with r's Re, Fs, Qt and Qms for the motional part: Le, R2 and L2
// into r, R2 and L2 with the sign the fit gives them. False (r unchanged)
// when the curve leaves no fit or its sums have no solution.
bool TspVoiceCoilFit(const TumoCurve& a, TspMethod m, TspResults& r);

class TspModel {
public:
    // Both curves copied; an overlay without points counts as none. The
    // peaks and the bad-data flag of the curves.
    TspModel(TspMethod m, const TumoCurve& measured, const TumoCurve* overlay);
    // The curves' summary ("\r\n" lines); with an overlay, a frequency shift
    // below 5 % or equal peaks set the bad-data flag.
    std::string SummaryText();
    bool BadData() const { return bad_; }
    bool HasOverlay() const { return hasOverlay_; }
    const TspPeak& MeasuredPeak() const { return peak1_; }
    const TspPeak& OverlayPeak() const { return peak2_; }
    TspEstimate Calculate(const TspInputs& in) const;
    // The parameters ("\r\n" lines); "" for an estimate with nothing computed.
    std::string ResultText(const TspEstimate& e, const TspInputs& in) const;
    // The lines of tsp.csv ("\r\n" lines), localised for the decimal separator.
    std::string CsvText(const TspEstimate& e, int decimalSep) const;

private:
    TspMethod method_;
    TumoCurve measured_, overlay_;
    bool hasOverlay_ = false;
    bool bad_ = false;
    TspPeak peak1_{}, peak2_{};
};
