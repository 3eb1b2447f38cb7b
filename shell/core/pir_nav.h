// Navigation of a sample trace without a window: zoom (pixels per sample or
// samples per pixel), the first shown sample, cursor and marker, vertical
// offset and gain, and the keyboard table. The impulse-response view and the
// time-record graph hold one and draw from it.
#pragma once

#include <cstdint>

// The y-axis unit prefix for the largest value u on the axis, and the factor
// that turns volts into that unit.
struct UnitPrefix {
    const char* prefix;
    double factor;
};
UnitPrefix UnitPrefixFor(double u);

// The zoom ladders' steps: the largest power of two below n (at least 1), and
// the smallest power of two above n.
int PowerOfTwoBelow(int n);
int PowerOfTwoAbove(int n);

// What a key press or a pointer move asks of the window.
enum class NavResult {
    kNone,        // nothing changed
    kRedraw,      // repaint at once
    kInvalidate,  // repaint with erase
    kFreqDist,    // run "Frequency response and distortions"
    kDefault,     // not a navigation key: the toolkit's default handling
};

enum class NavKey { kPageUp, kPageDown, kHome, kLeft, kRight, kUp, kDown, kInsert, kDelete, kF4, kF5, kF12, kOther };

// Which modifiers were held; left and right Shift are told apart.
struct NavModifiers {
    bool ctrl = false;
    bool leftShift = false;
    bool rightShift = false;
};

// Choices for cursor and marker when a record is loaded.
inline constexpr int kOnLoadCursorZero = 0;
inline constexpr int kOnLoadCursorBeforePeak = 1;
inline constexpr int kOnLoadRetain = 2;

class PirNavigation {
public:
    // Takes a record: the peak (of the finite samples), the first sample, cursor and marker by the
    // on-load rule, offset 0, gain 512, zoom 1:1. `impulseResponse` is false
    // for a time record.
    void Load(const float* samples, int count, bool impulseResponse, int onLoadFlag);

    // Plot size in pixels; called at every layout.
    void SetPlotSize(int width, int height);
    // Brings zoom and first sample into the record for the plot width (at
    // every paint, before drawing). False when the plot has no width or the
    // record no samples: no trace is drawn then.
    bool FitToPlot();

    int Span() const;  // samples across the plot width
    int Count() const { return count_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Zoom ladder and its shortcuts.
    void ZoomIn();
    void ZoomOut();
    void ZoomToGate();
    void ZoomAll();
    // Scrolls by n columns (negative: back); clamped to the record.
    void Scroll(int columns);
    // Half a division of vertical shift, and dragging the trace by dy pixels.
    void ShiftUp();
    void ShiftDown();
    void DragShift(int dy);
    void GainHalve();   // larger trace
    void GainDouble();  // smaller trace
    void CursorToPeak();

    // The key table.
    NavResult Key(NavKey key, NavModifiers mods);

    // The sample shown at a plot column; -1 for a column outside the plot.
    // A column right of the record's end gives the last sample.
    int SampleAtColumn(int column) const;
    // The plot column of a sample (may lie outside 0..width).
    int ColumnOf(int sample) const;
    // The sample at the start of a drawn column w (0, pps, 2·pps, …).
    int SampleOfDrawnColumn(int w) const;
    // Dragging past a plot edge by `distance` pixels (left edge: scrolls back
    // when the distance grew); `lastOut` is the kept distance. Returns true
    // when it scrolled; the dragged position is then the first or last shown sample.
    bool DragOutside(bool leftEdge, int distance, int& lastOut);

    // Pixel row of a sample value relative to the middle line, for the scale
    // factor f = 1/(peakNorm·gain): offset − trunc(v·f) held within ±height/2.
    // Values that are not numbers or huge are clamped before any integer conversion.
    int RowOf(float v, float factor, bool withOffset = true) const;
    float ScaleFactor() const;  // 1/(peakNorm·gain) as a float

    bool HasMarker() const { return marker >= 0 && marker < count_; }
    // The gate: its first sample and length (|marker − cursor|); length 0 without a marker.
    int GateStart() const;
    int GateLength() const;

    // State, read and written by the windows that share the view.
    int pixelsPerSample = 1;
    int samplesPerPixel = 1;
    int maxSamplesPerPixel = 512;
    int gain = 512;
    int yOffset = 0;
    float peak = 1.0f;
    int peakIndex = 0;
    float peakNorm = 1.0f;
    int first = 0;
    int last = 0;
    int cursor = 0;
    int marker = -1;

private:
    void ClampCursorMarker();
    void ClampFirst();
    void MoveCursorOrMarker(bool marker, int delta);

    const float* samples_ = nullptr;
    int count_ = 0;
    int width_ = 0;
    int height_ = 0;
};
