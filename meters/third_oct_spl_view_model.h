// The third-octave meter's graph without a window: the SPL staircase over a
// logarithmic frequency axis or the specific loudness over the critical-band
// rate, their axes with Fit, Top and Range (written through to the settings),
// the two cursors and their read-outs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/core/sorv_records.h"

class CThirdOctSplData;

// Sone ranges of Fit and the spins in specific-loudness mode, ascending.
extern const double kSoneRanges[12];

class ThirdOctSplViewModel {
public:
    static constexpr int kSpecificCount = 240;

    // Mode, level axis and sone range from the settings (theOct3SplParams).
    explicit ThirdOctSplViewModel(Oct3SplParams& settings);
    void AttachData(CThirdOctSplData* r) { record = r; }

    // Bottom = top − range, top, the mode and the sone range from the settings.
    void ApplyParams();
    // Fit to the record: the sone range in specific-loudness mode, else the
    // level axis; stored in the settings.
    void Fit();
    // The Top spin (a > 0 up, else down; in specific-loudness mode a < 0 a
    // smaller sone range) and the Range spin (a > 0 smaller); stored.
    void StepTop(int a);
    void StepRange(int a);
    // Sub-grid parts of a division of the mode's vertical axis of this many pixels.
    int SubGridParts(int divisionPixels) const;

    // The cursor under world x: in specific-loudness mode the entry round(x) − 1
    // (entry k lies at x = k + 1, tenths of a Bark), held within 0 … 239; else
    // the band whose centre is the first at or above 10^x.
    int CursorFromX(double worldX) const;
    // Number of cursor positions of the mode (240 or the record's bands).
    int CursorCount() const;
    // The current mode's cursor held within its limits.
    int ClampCursor();
    // The current mode's cursor field.
    int& Cursor() { return specificLoudness ? cursorLoudness : cursorBand; }
    // "Cursor: %7.1f Hz, %.2f %s" of the band, or "Cursor: %7.1f Bark, %.2f
    // Sone/bark" of the entry; empty without a record.
    std::string CursorReadout() const;
    // The world x of the cursor's line.
    double CursorX() const;
    // The record's (or an overlay's) curve: the band staircase in (log10 f, dB),
    // or the 240 specific values at x = 1 … 240.
    std::vector<std::pair<double, double>> CurvePoints(const CThirdOctSplData& r) const;

    Oct3SplParams& settings;
    CThirdOctSplData* record = nullptr;
    bool specificLoudness = false;
    double bottom = 0, top = 100, soneRange = 2;
    int cursorBand = 0, cursorLoudness = 0;
};
