// The two-channel meter's graph without a window: the display mode (left,
// right, both, left minus right, right minus left) with its title, the level
// axis with Fit, Top and Range (written through to the settings), the
// staircases of the record and of the overlays with their pens, the band
// cursor and its read-out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/core/sorv_records.h"

class CThirdOct2ChData;

class ThirdOct2ChViewModel {
public:
    // The curves a display mode draws, by `which` of StepCurve.
    enum Curve : int { kLeft = 0, kRight = 1, kLeftMinusRight = 3, kRightMinusLeft = 4 };

    // Axis and display mode from the settings (theChLevelsParams in the program).
    explicit ThirdOct2ChViewModel(ChLevelsParams& settings);
    // Shows the record on the settings' axis and display mode.
    void SetData(CThirdOct2ChData* record);
    // Bottom, top and display mode again from the settings.
    void ApplySettings();

    // Fit to the curves of the display mode; the Top spin (a: the negated
    // change) and the Range spin (the change). Each stores top and range.
    void Fit();
    void StepTop(int a);
    void StepRange(int change);

    // Sub-grid parts of a division of this many pixels.
    int SubGridParts(int divisionPixels) const;
    // The band under a frequency (the first at or above it).
    int CursorFromFrequency(double f) const;
    // The cursor held within the record's bands.
    int ClampCursor();
    // The curves of the display mode, in drawing order (kLeft, kRight, …).
    std::vector<int> Curves() const;
    // A staircase in (log10 f, dB) of the record's levels: which 0 left, 1
    // right, 3 left − right, 4 right − left.
    std::vector<std::pair<double, double>> StepCurve(const CThirdOct2ChData& r, int which) const;
    // Overlay k's pen (k counting every overlay, hidden ones too): 2k mod 14,
    // one more for its right curve.
    static int OverlayPen(int k, bool right);

    // The title of the display mode.
    std::string Title() const;
    // "Cursor: %7.1f Hz, %.2f dB" with the cursor band's left level in every
    // mode; empty without a record.
    std::string CursorReadout() const;

    ChLevelsParams& settings;
    CThirdOct2ChData* record = nullptr;
    int displayMode = 2;
    double bottom = -90, top = 10;
    int cursor = 0;

private:
    void Store();
};
