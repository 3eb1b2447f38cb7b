// The step-response window without a window: the running sum of the
// document's impulse response, its zoom, scroll, gain, offset, cursor and
// marker in a PirNavigation, the read-outs and the two exports.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/core/pir_nav.h"
#include "shell/core/pir_params.h"

class StepModel {
public:
    // Running sum in float, peak (at least 0.0625), volts per unit, first
    // visible sample, cursor 0, no marker, gain 512, offset 0, zoom from the step pair.
    void SetData(const PirParams& header, const float* samples);
    void SetPlotSize(int width, int height);
    void ZoomIn();
    void ZoomOut();
    void ZoomToMarker();
    void ZoomAll();
    void Scroll(int columns);
    void GainUp();    // halves the gain down to 1 (the trace grows)
    void GainDown();  // doubles it up to 512
    void GainMax();
    void GainMin();
    void OffsetUp();  // H/12 pixels, within ±(32767 − H)
    void OffsetDown();
    void OffsetNull();
    NavResult Key(NavKey key, NavModifiers mods);
    // Writes the zoom pair back to thePirAnalysisParams (the next window opens with it).
    void StoreZoom() const;

    PirNavigation nav;  // zoom, first, cursor, marker, gain, yOffset
    std::vector<float> step;
    float peak = 0.0625f, voltsPerUnit = 0, fullScale = 1.0f;
    int peakIndex = 0;
    int sampleRate = 0;
    float msPerSample = 0;

    UnitPrefix AxisPrefix() const;      // from the larger edge value
    std::string CursorReadOut() const;  // V, mV, uV, nV forms
    std::string GateReadOut() const;    // empty without a marker
    bool ExportText(const std::filesystem::path& path) const;  // stepresp.txt
    bool ExportCsv(const std::filesystem::path& path) const;   // stepresp.csv
};
