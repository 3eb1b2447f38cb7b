// The energy-time curve window without a window: the envelope of the
// document's samples in dB by the window type, its zoom, scroll, cursor and
// marker in a PirNavigation, and the texts of the drawing.
#pragma once

#include <string>
#include <vector>

#include "shell/core/pir_nav.h"
#include "shell/core/pir_params.h"

class EtcModel {
public:
    // Envelope by the window type (EtcEnvelopeDb), first 0, cursor 0, no marker; s and p from the
    // ETC pair of thePirAnalysisParams (s ≤ 0 counts as 1; p only when s < 2).
    void SetData(const PirParams& header, const float* samples, int windowType);
    void SetPlotWidth(int width);
    void ZoomIn();
    void ZoomOut();
    void ShowAll();
    // Zoom to the cursor-marker span; without a marker s = 1 with p = 8, or
    // p = 1 when s was already 1.
    void ZoomToSpan();
    void Scroll(int columns);
    // The trace's keys; Up and Down do nothing here.
    NavResult Key(NavKey key, NavModifiers mods);
    // Writes the zoom pair back to thePirAnalysisParams (the next window opens with it).
    void StoreZoom() const;

    PirNavigation nav;            // samplesPerPixel (s), pixelsPerSample (p), first, cursor, marker
    std::vector<float> envelope;  // dB, peak 0
    double top = 0, range = 70;
    int windowType = 1;
    float msPerSample = 0;
    bool impulseResponse = true;
    // Whether the record holds energy (EnergyHasSignal): without it the
    // envelope is the normalisation's flat 0 dB, which is neither drawn nor read.
    bool hasSignal = false;

    // "Cursor: %7.3f dB, " + "%8.3f ms  (%d) "; "   -   " for the level without signal.
    std::string CursorReadOut() const;
    // With a marker in the record: "  Gate: %.3fms (%.2f cm@344m/s)" in metres,
    // else "      Gate: %8.3f ms  (%d) "; empty without a marker.
    std::string GateReadOut(bool gateInMeters) const;
    std::string ZoomText() const;  // "Zoom %d:%d" (p, s)
    std::string AxisTitle() const;  // the envelope's y-axis title
};
