// The input cross-correlation of the dual-channel mode without a window: the
// normalised circular cross-correlation of the two input blocks with the
// delay estimate, the view state of its graph (zoom ladder, gain divisor,
// offset, first sample, cursor and marker) with every navigation operation
// and the key table, the texts the graph draws and the text export.
// CCrCorrGraph (shell/cr_corr_graph.h) draws it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/core/pir_nav.h"

class CrCorrModel {
public:
    static constexpr int kGridX = 6, kGridY = 6;
    static constexpr int kMaxPixelsPerSample = 8, kMaxDivisor = 512;
    static constexpr int kMaxSamples = 131072;
    static constexpr float kPeakFloor = 1e-20f;

    // channel: the analysed input (1: left is the reference); n a power of two 4 … 131,072, fs > 0,
    // else false and nothing computed. The blocks are not changed. leftAdvance:
    // the samples by which the recording moved the left input earlier (a delay
    // in force); the estimate is the whole delay, that one included.
    bool Compute(int channel, const float* left, const float* right, int n, int fs, int leftAdvance = 0);
    // W, H of the plot (pixels); the grid positions follow.
    void SetPlotSize(int width, int height);
    int PlotWidth() const { return width_; }
    int PlotHeight() const { return height_; }
    // What every drawing does first: spp limited to n / W, spp and pps at
    // least 1, first pulled back so that the shown samples end within the
    // record. False (nothing to trace) without samples or plot width.
    bool FitToPlot();

    void ZoomIn(); void ZoomOut(); void ShowAll(); void ZoomToMarker();
    void GainUp(); void GainDown(); void GainMax(); void GainMin();
    void Scroll(int k); void ShiftY(int d);
    void SetCursorAtPixel(int x); void SetMarkerAtPixel(int x);
    // The sample at plot column x (0 … W): first + x / pps below 2 samples
    // per pixel, else first + x · spp; −1 outside the plot.
    int SampleAtPixel(int x) const;
    // The graph's key table (either Shift counts).
    NavResult Key(NavKey key, NavModifiers mods);

    // Samples across the plot: W / pps below 2 samples per pixel, else W · spp.
    int Shown() const;
    // The largest sensible spp, n / W (0 without a plot width).
    int MaxSamplesPerPixel() const;
    bool HasMarker() const { return marker >= 0 && marker < n; }

    // The state as the sample-trace helpers see it (drawing, pointer), and
    // what the pointer may change of it taken back.
    PirNavigation TraceNavigation() const;
    void TakeNavigation(const PirNavigation& nav);

    std::string DelayText() const;      // "Est. delay: %d samples (%.2f ms)" / "Error:Low cross-correlation"
    std::string DelayEditText() const;  // "%.3f" of delayMs
    static const char* Title() { return "Normalized cross-correlation "; }
    std::string UnitText() const { return xInMs ? "ms" : "samples"; }
    std::string ZoomText() const;
    // "Cursor: %8.6f, %8.3f ms  (%d) "; empty before a computation.
    std::string CursorText() const;
    // "      Gate: %8.3f ms  (%d) "; empty without a marker.
    std::string GateText() const;
    // Grid: x position i (0 … 5) in pixels from the plot's left and its
    // label (the lag there in ms or samples); y position i (0 … 6) from the
    // plot's top and its label.
    int XGrid(int i) const;
    int YGrid(int i) const;
    std::string XLabel(int i) const;
    std::string YLabel(int i) const;
    float MsPerSample() const { return msPerSample_; }

    // "Cross correlation", the count and rate, then the n values from lag
    // −n/2, CR LF, C locale; false (and nothing written) when the file cannot be made.
    bool ExportText(const std::filesystem::path& p) const;

    std::vector<float> r;               // n values, index n/2 = lag 0; r[peakIndex] = ±1
    float peakValue = 0, delayMs = 0;   // peakValue: the largest |r| before normalising (≥ 1e-20)
    int peakIndex = 0, delaySamples = 0, valid = 0, n = 0, sampleRate = 0;
    int samplesPerPixel = 1, pixelsPerSample = 1, yDivisor = 512, yOffset = 0;
    int first = 0, cursor = 0, marker = -1;
    bool xInMs = true;   // x labels in milliseconds, else in samples
    float yScale = 1.0f / 32768.0f;

private:
    void ClampFirst();

    int width_ = 0, height_ = 0;
    float msPerSample_ = 0;
};
