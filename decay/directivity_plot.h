// What the directivity window and its view compute without a window: the
// polar diagrams' geometry (frames, the level-to-radius mapping, the curve
// with its 1° steps, the labels and the readout), the display settings the
// view holds, the spinners' steps, snapping a frequency to a band, and the
// "File Info" text. The drawing windows only put these on a DC.
#pragma once

#include <string>
#include <vector>

class CDirectivityData;
struct DirectivityParams;

// ---- polar diagrams ----

// Centre and outer radius of a polar diagram, in pixels of the drawing.
struct PolarFrame {
    double cx, cy, g;
};
// The full circle: a = (W − 15 cw)/2, centre (4 cw + a, H/2), g = min(a, H/2 − 3 ch).
PolarFrame PolarFullFrame(int width, int height, int cw, int ch);
// The upper half: a as above, cx = 4 cw + a; g = H − 6 ch and cy = H − 3 ch when
// that is below a, else g = a and cy = H − (H − a)/3. A drawing too small for
// its margins gets g = 0.
PolarFrame PolarHalfFrame(int width, int height, int cw, int ch);
// The level of the outer ring: T = k·R/5 for top division k.
double PolarTop(int division, double rangeDb);
// The radius of a level: held to T − R ... T (a level that is not a number
// counts as T − R), then g·(v − (T − 1.1 R)) / (1.1 R): T on the outer ring,
// T − R on the innermost solid ring at g/11.
double PolarRadius(double levelDb, double top, double rangeDb, double g);
// Screen point of an angle (degrees, 0° up, clockwise) at a radius.
struct PolarPoint {
    double x, y;
};
PolarPoint PolarXY(const PolarFrame& frame, double angleDeg, double radius);

struct PolarStep {
    double angle, level;
    bool draw;  // false: the pen moves there
};
// The curve through measured (angle, level) points with the 1° steps between
// them (levels interpolated linearly). half: only steps within -90 ... 90° are
// kept, measured or interpolated; the first of them is a move; the curve stops
// at the first measured angle above 90°.
std::vector<PolarStep> PolarCurvePath(const float* angles, const float* levels, int count, bool half);

// "f =%d Hz,  Q = %5.2f,  DI = %5.1f dB, Angle(-6dB) = %5.1f°" (the half
// diagram with two blanks before "Angle"); a band of 31.5 Hz "f =%6.1f Hz, ...".
// DI = 10·lg Q.
std::string PolarReadout(float frequency, float q, float minus6Angle, bool full);
// A band's label: "%d" of the integer part; "%5.1f" for 31.5.
std::string PolarBandLabel(float frequency);
// A spoke's label, "%d°".
std::string PolarSpokeLabel(int angleDeg);
// Top-left corner of a spoke's label of extent (w, h) whose spoke ends at (x, y).
PolarPoint PolarSpokeLabelOrigin(int angleDeg, double x, double y, int w, int h);
// The outer ring's label "0°/ %d dB" of (int)T and ring i's (1 ... 5) "%d" of (int)(T − i·R/5).
std::string PolarTopLabel(double top);
std::string PolarRingLabel(double top, double rangeDb, int ring);
// Radius of solid ring i (0 ... 5: g, 9g/11, ..., g/11) and of dotted ring i (1 ... 5: 10g/11, ..., 2g/11).
double PolarSolidRing(double g, int i);
double PolarDottedRing(double g, int i);

// ---- the view's settings and the spinners ----

inline constexpr float kDirectivityMinRange = 5.0f, kDirectivityMaxRange = 80.0f;
// The range spinner: up adds 5 dB below 80, down subtracts 5 from 10 up; the
// result is held to 5 ... 80 (a value that is not a number starts from 25).
float DirectivityRangeStep(float rangeDb, bool up);
// The range the view draws with: 5 ... 80 dB, 25 for a value that is not a number.
float DirectivityHeldRange(float rangeDb);
// The top-division spinner: up raises by 1 to at most 2, down lowers to at least 0.
int DirectivityTopDivisionStep(int division, bool up);

enum DirectivityPlotType {
    kDirWaterfall1 = 0, kDirWaterfall2, kDirSonogram, kDirPolarFull, kDirPolarHalf, kDirContour,
    kDirPlotTypeCount
};
// The Mode list's texts, in plot-type order.
const char* DirectivityPlotTypeName(int type);

// What the view draws with, copied from DirectivityParams when it is made and
// then set by the window.
struct DirectivityDisplay {
    int plotType = kDirWaterfall1;  // a value outside 0 ... 5 draws Polar - Half
    int paletteType = 0;            // 0 Jet, 1 Grey, 2 Copper, 3 Cool
    bool steppedPalette = false;
    float range = 25.0f;
    int topDivision = 0;
    bool normalise = false;  // 0° => 0 dB
    bool showDi = true;
    bool thickLine = true;
    bool colouredCurves = true;
    bool sonogramGrid = true;
    int band = -1;  // selected third-octave band, -1: none
    float bandFrequency = 1000.0f;

    static DirectivityDisplay FromSettings(const DirectivityParams& p);
    // The plot type drawn: the stored one, or Polar - Half outside the list.
    int DrawnPlotType() const;
    double Top() const { return PolarTop(topDivision, range); }
};

// ---- the data set as the window reads it ----

// True when the set holds the band's results (polar curve over every response).
bool DirectivityHasBand(const CDirectivityData& data, int band);
// The band's polar curve, less its 0° level when normalise is set; empty
// without band results.
std::vector<float> DirectivityBandLevels(const CDirectivityData& data, int band, bool normalise);

// A frequency snapped to the nearest third-octave band.
struct DirectivityBandChoice {
    int band = -1;  // -1: the set has no band
    float frequency = 0.0f;
};
DirectivityBandChoice DirectivitySnapFrequency(const CDirectivityData& data, float frequency);
// The frequency spinner: the band above (up) or below the one nearest to the
// frequency, kept at the ends.
DirectivityBandChoice DirectivityFrequencyStep(const CDirectivityData& data, float frequency, bool up);

// "File Info": "Directivity Data:\n" and "Empty", or the count, the first and
// last angle and the smoothing.
std::string DirectivityInfoText(const CDirectivityData& data);
