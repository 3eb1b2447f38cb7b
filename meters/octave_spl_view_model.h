// The octave meter's graph without a window: the level axis and its Fit, Range
// and Top operations (written through to the settings), the sub-grid, the band
// cursor, the record's curve, the rating scheme's curves with their labels
// and the cursor's read-out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/core/sorv_records.h"

class COctaveSplData;

class OctaveSplViewModel {
public:
    // A polyline of the drawing in (log10 f, dB).
    using Points = std::vector<std::pair<double, double>>;
    struct RatingCurve {
        Points points;
        std::string label;  // "NR0", "NC15", …; empty for the vibration lines
    };

    // Rating type and level axis from the settings.
    explicit OctaveSplViewModel(OctSplParams& settings);
    void SetData(COctaveSplData* r) { record = r; }

    // Fit to the record's bands; the Range and Top spins (d, s: the proposed
    // changes as the graph gets them); each stores top and range.
    void FitRange();
    void ZoomRange(int d);
    void ShiftTop(int s);
    // Bottom and top again from the settings (top − range … top).
    void ApplyAxisSettings();

    // Sub-grid parts of a division of this many pixels.
    int SubGridParts(int divisionPixels) const;
    // The band under a frequency (the first at or above it).
    int CursorFromFrequency(double f) const;
    // The cursor held within the record's bands.
    int ClampCursor();
    // A curve's label is written only for an end level strictly inside the axis.
    bool CurveLabelShown(double lastLevel) const;
    // The record's (or an overlay's) bands: a polyline through the band centres
    // with a rating scheme chosen, a staircase of octaves without.
    Points CurvePoints(const COctaveSplData& r) const;
    // The chosen scheme's curves, then for RC and NCB the two vibration lines.
    std::vector<RatingCurve> RatingCurves() const;
    // "Cursor: %7.1f Hz, %.2f dB" of the cursor's band; empty without a record.
    std::string CursorReadout() const;

    OctSplParams& settings;
    COctaveSplData* record = nullptr;
    int ratingType = 1;
    double bottom = 0, top = 100;
    int cursor = 0;
};
