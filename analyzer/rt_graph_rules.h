// The graph rules the real-time views share (the spectrum analyser and the two
// frequency-response views): level divisions, the fitted top, the steps of the
// level and frequency axes, the peak pick under the mouse, the bins a per-bin
// curve draws, the difference rule and the averaging text. Each model keeps
// its axis values in its own settings record and calls these on them.
#pragma once

#include <functional>
#include <string>

class CSpectrumOverlay;

// Pixel columns of a plot and the world x they stand for (the frequency, or
// its log10 on the logarithmic axis); the view builds one from its mapper.
struct VamXMapping {
    std::function<double(int)> pixelToWorld;
    std::function<int(double)> worldToPixel;
};

// Grid step of the linear frequency axis: a tenth of the span rounded up to a
// whole number of units of its decade.
float VamLinearGridStep(float low, float high);
// "%*.*f": value with fixed decimals, right-aligned in width characters (C locale).
std::string RtFixedWidth(double value, int width, int decimals);
// Level label of the level axis: "%6.2f" below a range of 2 dB, else "%6.1f".
std::string VamLevelLabel(float level, float range);
// Left or Right on a per-bin axis: the cursor moves by keyStep, which grows
// while the key repeats (the caller sets it back to 1 at key-up), and stays
// in 1 … half − 2.
void RtStepCursor(int& cursor, int& keyStep, bool right, int half);

// Divisions of the level axis for a range (compared as the float it is): 8
// for 120, 80, 40, 12, 8, 4, 1.2, 0.8, 0.4; 9 for 90, 45, 9, 0.9; with
// sevenGroup 7 for 140, 70, 35, 14, 7, 3.5, 1.4, 0.7, 0.35; else 10.
int RtLevelDivisions(float range, bool sevenGroup);
// The top that shows maxLevel: the present top while maxLevel lies in its
// first division, else maxLevel rounded up to the division.
float RtFitTop(float top, float range, int divisions, float maxLevel);
// "Fit graph top": the fitted top held to 200, the bottom to −200 (the top
// then follows the range); returns the top and sets bottom.
float RtFitGraphTop(float fitted, float range, float& bottom);
// One step of the top by the dB per division (0.1 below 0.1, 1 between 1 and
// 5); dir < 0 raises it while below 200, dir ≥ 0 lowers it while the bottom
// is above −200.
void RtStepLevelTop(float& top, float range, float dbPerDivision, int direction);
// The next larger (dir < 0, at most 200) or smaller (dir ≥ 0, at least 0.5)
// range of the dB-range list; false when the range stays.
bool RtStepLevelRange(float& range, int direction);
// The low and high frequency limit steps: on the logarithmic and octave axes
// through the 1-to-9-per-decade list (the result belongs in the settings
// record: true), on the linear axis by a tenth of the span (the view's own:
// false). A refused step leaves the limit and returns false.
bool RtStepFreqLow(float& low, float high, int axisType, int direction);
bool RtStepFreqHigh(float& high, float low, int axisType, int direction);
// The cursor bin under pixel column x of a linear (frequency) or logarithmic
// (log10 frequency) axis: the highest level among the bins of the columns
// x − 1 … x + 1; the cursor stays when the mapping or spectrum is missing.
void RtPickPeakLinear(int& cursor, int x, const VamXMapping& map, const float* levels, int fftSize, float binWidth);
void RtPickPeakLog(int& cursor, int x, const VamXMapping& map, const float* levels, int fftSize, float binWidth,
                   float low, float high);
// Bins a per-bin curve of n points at rate draws between the limits: first
// i0, end i1 (excluded).
void RtBinRange(int n, float rate, float low, float high, int& i0, int& i1);
// The difference curve applies: the flag on and an overlay of kind 0 or 1
// with the curve's FFT size and rate.
bool RtDifferenceShown(int flag, const CSpectrumOverlay* overlay, int fftSize, float sampleRate);
// "Left  Avg:3", "Right  Avg:0", "Left  Avg:Exp", "Right Avg:Exp": averageCount
// is the number of the next average.
std::string RtChannelText(int channel, int averagingType, int averageCount);
