// What the decay graphs draw, without a window: the colour index of a level,
// the range spin's step, the floating horizon and its line primitives, the
// hidden-line waterfall of a level matrix and the cells of a sonogram. The
// windows hand in a PixelSetter over their drawing surface and the world-to-
// pixel numbers of their plot; the directivity waterfalls use the same lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/ui/pixel_mapping.h"

// Palette entries the decay graphs use (the colour maps hold 250).
inline constexpr int kDecayPaletteSize = 250;
// Limits of the displayed dB range (the range spin's own).
inline constexpr float kDecayMinRange = 5.0f, kDecayMaxRange = 70.0f;

// Palette index of a level v (dB, <= 0) over the range R: trunc(min(-v, R) / (1.3 R) * 249), held to 0..249.
// A level that is not a number counts as -R; a range that is not positive gives 0.
int DecayColorIndex(float levelDb, float rangeDb);
// The "Range(dB)" spin: the value rounded to a multiple of 5 (value/5 + 0.5, truncated, times 5); up adds 5
// unless that is 70 or more, down subtracts 5 when it is 10 or more. The result is held to 5 ... 70 (a typed
// value outside the spin's reach steps back into it).
float DecayRangeStep(float value, bool up);
// The range a view draws with: held to 5 ... 70 (or another upper limit; a
// non-finite value gives the 25 dB default).
float DecayHeldRange(float rangeDb, float maxRange = kDecayMaxRange);

// set(x, y, index): one pixel; index is the palette index, -1 for the single-colour HorizonLine.
using PixelSetter = std::function<void(int x, int y, int index)>;

// The floating horizon of a waterfall: per pixel column the highest (smallest
// y) pixel drawn so far through the hidden-line primitives. Coordinates are
// held to +-65536 before stepping, so an absurd segment costs no more than that.
class WaterfallHorizon {
public:
    void Reset(int width, int bottom);  // one column per pixel of the drawing, any width; every column = bottom
    int At(int x) const;                // a column outside the drawing: the smallest int (nothing shows there)
    int Width() const { return static_cast<int>(columns_.size()); }
    // Integer line stepping, the longer extent as the count, both end points included (max(|dx|, |dy|) + 1 steps);
    // a pixel outside 0..width-1 is dropped. The hidden-line test: draw (x, y) only when y < At(x), then At(x) = y.
    // A segment is stepped from its lower end (larger y); each palette index stays with its end point and the
    // index runs linearly over the vertical extent (a segment without one keeps the index of its first end).
    void HorizonLineColored(int x1, int y1, int x2, int y2, int index1, int index2, const PixelSetter& set);
    void LineColored(int x1, int y1, int x2, int y2, int index1, int index2, const PixelSetter& set) const;
    void HorizonLine(int x1, int y1, int x2, int y2, const PixelSetter& set);

private:
    void Step(int x1, int y1, int x2, int y2, int index1, int index2, bool hidden, const PixelSetter& set);
    std::vector<int> columns_;
};

// A waterfall of `curves` curves of `points` levels each. Curve c (0 the front,
// curves - 1 the back) has the depth fraction q = c / (curves - 1); its point j
// lies at world x = xStep * j + q * depthX and y = R - min(-v, R) + q * depthY.
struct WaterfallPlan {
    int curves = 0;
    int points = 0;
    float range = 25.0f;  // R
    double xStep = 1.0;
    double depthX = 0.0, depthY = 0.0;
    bool colored = true;  // palette-shaded segments, else index -1 (the curve colour)
};
// The level in dB of point j of curve c (c counted from the front).
using WaterfallLevel = std::function<float(int curve, int point)>;

// Draws the curves from the front to the back: the segments between
// neighbouring points and, for every curve but the front one, the segment
// from the previous curve's first point to this one's (both ends this point's
// index), all through the horizon; after the last point a drop line down to
// the curve's floor (y = q * depthY) without the hidden-line test, shaded from
// the point's index to that of -R. Nothing without curves or points.
void DrawWaterfallCurves(const WaterfallPlan& plan, const WaterfallLevel& level, const PixelMapping& map,
                         WaterfallHorizon& horizon, const PixelSetter& set);

// The same drawing over points already in pixels: point(c, j) gives the pixel
// and palette index of point j of curve c (0 the front), floorY(c) the pixel
// y of curve c's floor, whose drop line ends in floorIndex. Uncoloured, every
// line takes index -1 (the curve colour).
struct WaterfallPixel {
    int x, y, index;
};
using WaterfallPoint = std::function<WaterfallPixel(int curve, int point)>;
void DrawWaterfallPixels(int curves, int points, const WaterfallPoint& point, const std::function<int(int)>& floorY,
                         bool colored, int floorIndex, WaterfallHorizon& horizon, const PixelSetter& set);

// One cell of a sonogram in pixels: left and top included, right and bottom excluded.
struct SonogramCell {
    int left, top, right, bottom;
    int index;  // palette index of the cell's level
};
// The cells of `rows` time rows over the world x positions of `points` axis
// points: row r from top + round(r * H / rows) to top + round((r + 1) * H / rows)
// (H = bottom - top, limited to bottom); cell i (i = 0 .. points - 2) of a row from
// X(x[i]) to X(x[i + 1]) in the colour of the row's level at point i. Nothing
// when points < 2 or rows < 1.
void ForEachSonogramCell(int rows, int points, const double* worldX, const PixelMapping& map, int top, int bottom,
                         float range, const WaterfallLevel& level, const std::function<void(const SonogramCell&)>& cell);

// The sonogram's colour bar: bands of bar height * 1.3 / 250 pixels from the
// top, band n in palette index n, until the bar's height is filled. Each band
// as (top, bottom excluded, index).
struct ColorBarBand {
    int top, bottom, index;
};
std::vector<ColorBarBand> DecayColorBarBands(int barTop, int barBottom);

// Rectangles of the drawings, from the drawing's size and the character cell.
struct DecayRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The waterfall's plot: left 8 cw, top 2 ch, right W - 7 cw, bottom H - 3 ch - ch/2.
DecayRect WaterfallPlotRect(int width, int height, int cw, int ch);
// The sonogram's plot (left 8 cw, top 3 ch, right W - 12 cw - 4, bottom H - 3 ch)
// and colour bar (left W - 10 cw, top 3 ch, right W - 8 cw, bottom H - 3 ch).
DecayRect SonogramPlotRect(int width, int height, int cw, int ch);
DecayRect SonogramBarRect(int width, int height, int cw, int ch);

// Texts of the axes.
// The time-span format of the CSD by its span in ms: "%4.2f" below 10, "%5.2f"
// below 100, "%5.1f" below 1000, "%5.0f" below 10000, else "%6.0f".
const char* CsdTimeFormat(float spanMs);
// A frequency label of the log axes: "%.0f" below 1000 Hz, else kHz in "%.0fk".
std::string DecayFrequencyLabel(double hz);
// Label step of the CSD's linear axis: 500 Hz up to fmax 5000, 1000 up to
// 10000, 2000 up to 24000, else 4000.
double CsdLinearLabelStep(double fmaxHz);
// The linear axis' label of f: f / 1000 in "%.1fk" when the step is below 1000, else "%.0fk".
std::string CsdLinearLabel(double hz, double step);
// printf into a string in the C locale's number form.
std::string DecayFormat(const char* format, double value);
// The marks of a log frequency axis from f1 to f2 (both > 0): every decade d
// from floor(lg f1) while d <= lg f2 and, inside it, lg(i · 10^d) for i = 2..10;
// kept are the marks within lg f1 ... lg f2. A decade mark and the marks of 2
// and 5 carry a label.
struct LogAxisMark {
    double lgF;
    bool decade;
    bool labelled;
    double hz;
};
std::vector<LogAxisMark> DecayLogAxisMarks(double f1, double f2);
