// The level-history graph's rules without a window: axis divisions and ticks,
// the five curves as the plot draws them, the overload marks, the cursor and
// marker read-outs, the large-level figures and the axis operations. Axis
// changes that persist go to `settings` (the program's record, or a local one).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/core/sorv_records.h"

class CSplHistory;

class SplViewModel {
public:
    explicit SplViewModel(SplMeterParams& settings);

    // Time and level windows, curve switches, thick lines, local time and the
    // display mode from the settings.
    void UpdateFromParams();
    void SetHistory(CSplHistory* h) { history = h; }
    // The large-level values of the last second (lf is set every block).
    void SetLevels(float leq, float ls, float li, float lcpk);

    int Divisions() const;
    float DbPerDivision() const;
    double TimePerDivision() const;
    double TickDistance() const;
    // The tick times in the window, the first after its start.
    std::vector<double> Ticks() const;

    // The curve of a plot `width` pixels wide: kind 'F' (LF, 100 ms), 'E' (Leq),
    // 'S', 'I', 'P' (LCpk); points as (s, dB). Empty when there is no history,
    // the array is not stored, holds one entry or less, or width < 1. Zoomed out
    // each point is the largest entry of its pixel; zoomed in the 1 s curves are
    // staircases.
    std::vector<std::pair<double, float>> CurvePoints(int kind, int width) const;
    // Runs of overloaded seconds in the window as (from, to) in s.
    std::vector<std::pair<double, double>> OverloadMarks(int width) const;
    // "Crs:hh:mm:ss.t - " and the shown curves' values; empty without history.
    std::string CursorReadout() const;
    // "Mrk:..." likewise; empty without a marker.
    std::string MarkerReadout() const;
    // The index after "L" in a large-level mode ("Aeq", "AS", "AF", "AI", "Cpk")
    // and its value; empty and 0 in the history mode.
    std::string LargeLevelIndex() const;
    float LargeLevelValue() const;

    // Axis operations (the settings are updated where the user expects the
    // choice back at the next opening).
    void StepTop(int s);
    void StepRange(int z);
    void FitTop();
    void ScrollTime(int d);
    void StepTimeZoom(int d);
    void ShowAll();
    void ZoomCursorMarker();
    void MoveCursor(int d);
    void MoveMarker(int d);
    void Home();
    void End();

    // The latest time a window may show.
    static constexpr double kMaxTime = 90000.0;

    SplMeterParams& settings;
    CSplHistory* history = nullptr;
    int mode = 0;  // 0 history graph; 1 Leq, 2 Slow, 3 Fast, 4 Impulse, 5 peak in large figures
    bool localTime = false, thickLines = false;
    double start = 0, span = 60;
    float top = 120, range = 100;
    bool showLeq = true, showLS = true, showLF = true, showLI = true, showLCpk = true;
    float leq = 0, ls = 0, lf = 0, li = 0, lcpk = 0;

private:
    void CopyWindows();
    std::string Readout(const char* head, double t, std::uint32_t index) const;
};
