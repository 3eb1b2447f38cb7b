/*
 * Supplies the number handling around the graphs: stepping an axis limit through fixed tables,
 * choosing axis tops, formatting read-outs and spacing values logarithmically, with two small
 * helpers for paths and powers of two. The functions are independent of one another and keep no
 * state; the four tables are compile-time constants, and the pointers handed out refer to them
 * directly, so they stay valid for the whole run. Stepping and axis rounding go to the shared
 * graph helpers.
 */
#include "korvo/core/korvo_ui_util.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

namespace {

// The tables must stay ascending, since the step functions look for the neighbour of x in them.
constexpr std::array<float, 8> kTable1 = {5, 10, 20, 50, 90, 180, 360, 720};
constexpr std::array<float, 35> kTable2 = {0.1f, 0.2f, 0.5f, 1,  2,  3,  4,   5,   6,   7,   8,   9,
                                           10,   15,   20,   25, 30, 35, 40,  45,  50,  60,  70,  80,
                                           90,   100,  110,  120, 130, 140, 150, 160, 170, 190, 200};
constexpr std::array<float, 45> kTable3 = {
    5,     10,    20,    30,    40,    50,    60,    70,    80,    90,    100,   200,   300,   400,   500,
    600,   700,   800,   900,   1000,  2000,  3000,  4000,  5000,  6000,  7000,  8000,  9000,  10000, 15000,
    20000, 25000, 30000, 35000, 40000, 45000, 50000, 55000, 60000, 65000, 70000, 75000, 80000, 85000, 90000};
// Five decades of nine values fill entries 0 to 44, and the closing 100,000 goes in entry 45.
// Powers of ten up to 10,000 are exact in a float, so the loop ends where intended.
constexpr std::array<float, 46> kTable4 = [] {
    std::array<float, 46> t{};
    int k = 0;
    for (float decade = 1; decade <= 10000; decade *= 10)
        for (int m = 1; m <= 9; ++m) t[static_cast<std::size_t>(k++)] = static_cast<float>(m) * decade;
    t[45] = 100000;
    return t;
}();

}  // namespace

int KorvoSpinTable1Size() { return static_cast<int>(kTable1.size()); }
const float* KorvoSpinTable1Get() { return kTable1.data(); }
float KorvoSpinTable1Lower(float x) { return StepDownInTable(kTable1, x); }
float KorvoSpinTable1Higher(float x) { return StepUpInTable(kTable1, x); }
int KorvoSpinTable2Size() { return static_cast<int>(kTable2.size()); }
const float* KorvoSpinTable2Get() { return kTable2.data(); }
float KorvoSpinTable2Lower(float x) { return StepDownInTable(kTable2, x); }
float KorvoSpinTable2Higher(float x) { return StepUpInTable(kTable2, x); }
int KorvoSpinTable3Size() { return static_cast<int>(kTable3.size()); }
const float* KorvoSpinTable3Get() { return kTable3.data(); }
float KorvoSpinTable3Lower(float x) { return StepDownInTable(kTable3, x); }
float KorvoSpinTable3Higher(float x) { return StepUpInTable(kTable3, x); }
int KorvoSpinTable4Size() { return static_cast<int>(kTable4.size()); }
const float* KorvoSpinTable4Get() { return kTable4.data(); }
float KorvoSpinTable4Lower(float x) { return StepDownInTable(kTable4, x); }
float KorvoSpinTable4Higher(float x) { return StepUpInTable(kTable4, x); }

// The grains are those of every other graph's axis tops.
float KorvoRoundUp(float x, float step) { return RoundAxisMax(x, step); }

float KorvoNiceValue(float x) {
    // The factor absorbs float rounding: 0.1f is slightly above 0.1 and would otherwise give 1
    // instead of 0.1. A value of 101 gives 1000, and 0 gives 1e-12.
    const double target = std::fabs(static_cast<double>(x)) * 0.9999999;
    for (int k = -12; k <= 12; ++k) {
        const double p = std::pow(10.0, k);
        if (p >= target) return static_cast<float>(p);
    }
    return 1e12f;  // also NaN
}

std::string KorvoFormatFixed(double x, int width, int decimals) {
    std::string s = plat::FormatFixed(x, decimals);
    if (s.size() < static_cast<std::size_t>(width)) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

void KorvoFormatNumber(std::string& out, float x) {
    if (x == 0) {
        out = "0.0";
        return;
    }
    // Each limit lies a little below its power of ten, so 0.0995 is shown as 0.1 with one decimal,
    // while 0.05 takes two. NaN fails the comparisons and goes to the general format.
    const float a = std::fabs(x);
    int decimals = -1;
    if (a >= 0.099f) decimals = 1;
    else if (a >= 0.0099f) decimals = 2;
    else if (a >= 0.00099f) decimals = 3;
    else if (a >= 0.000099f) decimals = 4;
    else if (a >= 9.9e-6f) decimals = 5;
    else if (a >= 9.9e-7f) decimals = 6;
    out = decimals > 0 ? plat::FormatFixed(x, decimals) : plat::FormatGeneral(x, 6);
}

int KorvoLogSpace(int n, float out[], float a, float b) {
    if (!out) return 0;
    // Written even when n is 0 or less, so out needs room for one value.
    out[0] = a;
    if (n <= 1) return 1;
    // a must not be 0 and b must have its sign, or the logarithm has no finite value. From 10 to
    // 10,000 with n = 4 this is 3 decades: 10, 100, 1000, 10,000.
    const double decades = std::log10(static_cast<double>(b) / a);
    for (int i = 1; i < n; ++i)
        out[i] = static_cast<float>(a * std::pow(10.0, i * decades / (n - 1)));
    // Stored directly so that the end is exactly b, without the rounding of the power.
    out[n - 1] = b;
    return n;
}

std::string KorvoFileNamePart(const std::string& path) {
    // A path that ends in '/' gives an empty name.
    const std::size_t at = path.rfind('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

unsigned KorvoNextPow2(unsigned n) {
    unsigned p = 1;
    while (p <= n) {
        // Doubling the top bit would wrap to 0, and the loop would not end.
        if (p > (~0u >> 1)) return 0;  // no larger power of two fits
        p <<= 1;
    }
    return p;
}

unsigned KorvoPrevPow2(unsigned n) {
    if (n <= 1) return 0;
    // Halving n - 1 avoids an overflow of the doubled value: 8 gives 4 and 9 gives 8.
    unsigned p = 1;
    while (p <= (n - 1) / 2) p <<= 1;  // doubling stays below n
    return p;
}
