// Korvo's frequency-response graph without a window: the plot type, the axis
// limits and their steps (keys, wheel, the frame's graph bar), the level
// divisions, the fitted top, the title, the cursor read-out, the frequency
// grid and its labels, the level numbers and the legend of the distortion
// plot. The view (korvo_view.h) draws what this says.
#pragma once

#include <string>
#include <vector>

#include "korvo/core/korvo_data.h"
#include "korvo/core/korvo_records.h"

// A frequency axis label: "%dk" with the thousands rounded from 999.5 Hz,
// else the whole hertz rounded.
std::string KorvoFrequencyLabel(double hz);

struct KorvoViewModel {
    // Plot type, limits, range, top, units and the show flags from the record.
    explicit KorvoViewModel(KorvoViewSetup* settings);
    // Accepted ranges and frequency limits go back here.
    KorvoViewSetup* settings;

    int plotType = 0;  // 0 magnitude, 1 phase, 2 magnitude + phase, 3 magnitude + distortion
    float fMin = 20, fMax = 20000, range = 50, top = 100;
    float phaseTop = 180, phaseBottom = -180;
    int splUnits = 0;
    int showThd = 1, showD2 = 1, showD3 = 1, showD4 = 0, showD5 = 0, showD6 = 0;

    // Everything the record holds taken again (after Graph Setup).
    void ReadSettings();
    bool IsPhasePlot() const { return plotType == 1; }

    // Level divisions: 7, 8, 9 or 10 by the range.
    int Divisions() const;
    // dir > 0 up, dir <= 0 down; on the phase plot the phase window moves.
    void StepLevelTop(int dir);
    // dir >= 0 a smaller range, dir < 0 a larger one (the phase span likewise).
    void StepLevelRange(int dir);
    // dir > 0 lowers the limit one step of the frequency table, dir <= 0 raises it.
    void StepFreqLow(int dir);
    void StepFreqHigh(int dir);
    // The top that fits the current curve; the phase plot resets its window
    // to -180..180 and gives 180.
    float FitTop(const KorvoData& current);

    std::string Title(const KorvoData& current) const;
    // The cursor read-out: 0 lines for an empty curve, else 1 or 2.
    std::vector<std::string> ReadOut(const KorvoData& current) const;

    struct FreqLine {
        float frequency;
        bool decade;
        std::string label;  // "" unlabelled
    };
    // Decades and their multiples 2..9 from fMin (included) up to fMax (not
    // included); the multiples 2 and 5 labelled only from 1 Hz, over at most
    // 20000:1 and on a plot at least 300 pixels wide.
    std::vector<FreqLine> FrequencyLines(int plotWidth) const;

    // A level number of the magnitude axis ("%6.2f" below a range of 1 dB).
    std::string LevelLabel(float value) const;
    // The top of the phase axis right of a magnitude + phase plot: 90 degrees
    // a division from -180.
    float RightPhaseTop() const;

    // The legend of the distortion plot from the plot's bottom upwards.
    struct LegendEntry {
        std::string label;
        int pen;  // KorvoPenIndex
    };
    std::vector<LegendEntry> Legend(const KorvoData& current) const;
};
