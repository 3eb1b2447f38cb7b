// Korvo's small graph helpers without a window: the four spin tables that
// step axis limits, axis rounding, the tops of percentage axes, read-out
// numbers, logarithmic series, the file-name part of a path and powers of two.
// The toolkit's side (fonts, size presets, window copy) is korvo_graph_ui.h.
#pragma once

#include <string>

// Spin tables, ascending. Lower: the largest entry strictly below x, or the
// first entry when none is; Higher: the first entry strictly above x, or the
// last entry when none is.
// Table 1: phase spans in degrees (8 entries).
int KorvoSpinTable1Size();
const float* KorvoSpinTable1Get();
float KorvoSpinTable1Lower(float x);
float KorvoSpinTable1Higher(float x);
// Table 2: level ranges in dB (35 entries, no 180).
int KorvoSpinTable2Size();
const float* KorvoSpinTable2Get();
float KorvoSpinTable2Lower(float x);
float KorvoSpinTable2Higher(float x);
// Table 3: frequencies of the main frame's spins in Hz (45 entries).
int KorvoSpinTable3Size();
const float* KorvoSpinTable3Get();
float KorvoSpinTable3Lower(float x);
float KorvoSpinTable3Higher(float x);
// Table 4: frequency-axis limits in Hz, 1-9, 10-90, ... 10000-100000 (46 entries).
int KorvoSpinTable4Size();
const float* KorvoSpinTable4Get();
float KorvoSpinTable4Lower(float x);
float KorvoSpinTable4Higher(float x);

// x rounded up to a multiple of a grain chosen from step (20, 10, 5, 1, 0.2,
// 0.1, 0.01, 0.001 for steps of at least 20, 10, 5, 1, 0.5, 0.1, 0.01, below).
float KorvoRoundUp(float x, float step);

// The smallest power of ten from 1e-12 to 1e12 at least |x| x 0.9999999;
// 1e12 for anything larger (the top of a percentage axis).
float KorvoNiceValue(float x);

// A read-out number in the C locale: "0.0" for 0, else one to six decimals by
// the size of |x| (at least 0.099: one, 0.0099: two, ... 9.9e-7: six), "%g"
// below that; always of the signed value.
void KorvoFormatNumber(std::string& out, float x);

// "%<width>.<decimals>f" in the C locale (right-aligned, never cut).
std::string KorvoFormatFixed(double x, int width, int decimals);

// n values from a to b evenly spaced on a logarithmic scale (out[n-1] = b);
// n, or 1 (out[0] = a) when n is 1 or less.
int KorvoLogSpace(int n, float out[], float a, float b);

// The part of a path after its last '/', the whole string without one.
std::string KorvoFileNamePart(const std::string& path);

// The smallest power of two strictly greater than n (0 when none fits in an
// unsigned); the largest strictly below n (0 for 0 and 1).
unsigned KorvoNextPow2(unsigned n);
unsigned KorvoPrevPow2(unsigned n);
