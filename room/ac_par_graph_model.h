// The room-acoustical parameter graph without a window: one parameter of an
// estimate set against frequency band, its vertical axis (the stored range
// and bottom of the parameter's unit), the spins' steps, Fit, the band cursor
// and the texts of the drawing.
#pragma once

#include <string>
#include <vector>

#include "room/rev_est.h"

inline constexpr int kAcParOverlayColors = 15;  // overlay colours of the palette

struct AcParPoint {
    double frequency, value;
};

class AcParGraphModel {
public:
    static constexpr double kLowHz = 50.0, kHighHz = 10000.0;  // the frequency axis
    static constexpr int kDivisions = 10;

    void SetData(const CRevEstData* set, int type);  // keeps the set (not owned), then SetType
    // Title, unit and the axis: the stored pair of the type's unit, the
    // bottom lowered to the smallest available value (whole with a range of
    // 10 or more); the pair is stored again (D50 is fixed at 0 … 100).
    void SetType(int type);
    // The axis over the available values' span by the unit's step table.
    void FitAxis();
    // The Top spin: the top by a tenth of the range; the Range spin: the next
    // step of the unit's table. D50 does not move.
    void ShiftTop(int delta);
    void StepRange(int delta);
    // The first band from 1 on whose centre is at least f (f limited to the
    // set's bands 1 … count − 1 and to the axis).
    void SetCursorFromFrequency(double f);
    void CursorLeft();
    void CursorRight();
    // The cursor on a drawn band: 1 … count − 1.
    void ClampCursor();

    // A set's curve as drawn: bands 1 … count − 1, values available only (a
    // missing one breaks the line). Stepped: two points per band,
    // (centre·2^(−1/(2b)), v) and (centre·2^(1/(2b)), v); else (centre, v).
    static std::vector<std::vector<AcParPoint>> Curve(const CRevEstData& set, int type, bool stepped);
    // The set's values of a parameter type (null for an unknown type).
    static const double* Values(const CRevEstData& set, int type);
    // Whether band b has a value of the type: computed from a record with
    // signal, for C80, C50 and D50 measured, for the others evaluated.
    static bool Available(const CRevEstData& set, int type, int band);
    static const char* TypeName(int type);  // "T30" … "Ts", the combo's texts

    // The overlay store (ac_par_overlays.h), worked on with the current set.
    // AddOverlay: a copy of the set at the end, colour after the last one's
    // (mod 15), visible; 1, or 0 when no record could be made (no set).
    int AddOverlay();
    // Element index by a copy of the set, keeping its colour; 0 for an index
    // beyond the store or without a set.
    int ReplaceOverlay(int index);
    int DeleteLastOverlay();  // 0 on an empty store
    void DeleteAllOverlays();
    int CountVisibleOverlays() const;

    std::string Title() const;
    std::string Unit() const;
    std::string ReadOut() const;  // "Cursor: %7.1f Hz, %.2f %s"
    int Count() const;            // the set's band count, 0 without a set

    const CRevEstData* set = nullptr;
    int type = 0, cursor = 0;
    bool stepped = true;
    double bottom = 0, top = 2;

private:
    // Smallest and largest available value over every band; false when none is.
    bool ValueRange(double& lo, double& hi) const;
    void Store() const;
};

struct AcParGraphParams;

// "Acoustic Parameters Graph Setup": the three axis pairs and the stepped
// flag, with the limits of its fields.
struct AcParSetupValues {
    double rangeSec = 2, minSec = 0, rangeMs = 100, minMs = 0, rangeDb = 50, minDb = 0;
    bool stepped = true;
};
inline constexpr double kAcParRangeSecMin = 0.1, kAcParRangeSecMax = 100, kAcParMinSecMin = 0, kAcParMinSecMax = 50;
inline constexpr double kAcParRangeMsMin = 0.1, kAcParRangeMsMax = 100, kAcParMinMsMin = 0, kAcParMinMsMax = 50;
inline constexpr double kAcParRangeDbMin = 1, kAcParRangeDbMax = 100, kAcParMinDbMin = -100, kAcParMinDbMax = 100;
AcParSetupValues AcParSetupFromSettings(const AcParGraphParams& settings);
void AcParSetupStore(const AcParSetupValues& values, AcParGraphParams& settings);
// The stepped flag, and the axis of the model's type from its stored pair
// (D50 keeps its axis).
void AcParSetupApply(const AcParSetupValues& values, AcParGraphModel& model);
