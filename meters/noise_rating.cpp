/*
 * Rates octave-band levels by five schemes and turns the results into texts and curve labels. NR
 * takes the worst band, NC and PNC search their curves for the one the spectrum touches, and RC
 * and NCB average the middle bands and then set quality flags. The rating functions first replace
 * NaN and −∞, so their comparisons and sums stay meaningful. NCB also needs a finer table that is
 * built once on first use. For display, a value passes through the scheme's marks, then its range,
 * and then the number shown.
 */
#include "meters/noise_rating.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

// At index 5 (1 kHz) a is 0 and b is 1, so a curve's number equals its level there. At 500 Hz, N =
// 30 gives 4.8 + 0.974 · 30 = 34.02, drawn as 34.
const double kNrA[9] = {55.4, 35.5, 22.0, 12.0, 4.8, 0.0, -3.5, -6.1, -8.0};
const double kNrB[9] = {0.681, 0.79, 0.87, 0.93, 0.974, 1.0, 1.015, 1.025, 1.03};

// As printed with the curves: a + b·N rounded half away from zero, except
// NR90 at 500 Hz, which is 93.
const int kNrDisplayCurves[14][9] = {
    {55, 36, 22, 12, 5, 0, -4, -6, -8},
    {62, 43, 31, 21, 15, 10, 7, 4, 2},
    {69, 51, 39, 31, 24, 20, 17, 14, 13},
    {76, 59, 48, 40, 34, 30, 27, 25, 23},
    {83, 67, 57, 49, 44, 40, 37, 35, 33},
    {89, 75, 66, 59, 54, 50, 47, 45, 44},
    {96, 83, 74, 68, 63, 60, 57, 55, 54},
    {103, 91, 83, 77, 73, 70, 68, 66, 64},
    {110, 99, 92, 86, 83, 80, 78, 76, 74},
    {117, 107, 100, 96, 93, 90, 88, 86, 85},
    {124, 115, 109, 105, 102, 100, 98, 96, 95},
    {130, 122, 118, 114, 112, 110, 108, 107, 105},
    {137, 130, 126, 124, 122, 120, 118, 117, 116},
    {144, 138, 135, 133, 131, 130, 128, 127, 126},
};

// Levels rise strictly from row to row in every column, here and in kPncCurves. RateByTangency
// divides by the difference of neighbouring rows, so an edited table must keep this.
const int kNcCurves[12][8] = {
    {47, 36, 29, 22, 17, 14, 12, 11}, {51, 40, 33, 26, 22, 19, 17, 16},
    {54, 44, 37, 31, 27, 24, 22, 21}, {57, 48, 41, 35, 31, 29, 28, 27},
    {60, 52, 45, 40, 36, 34, 33, 32}, {64, 56, 50, 45, 41, 39, 38, 37},
    {67, 60, 54, 49, 46, 44, 43, 42}, {71, 64, 58, 54, 51, 49, 48, 47},
    {74, 67, 62, 58, 56, 54, 53, 52}, {77, 71, 67, 63, 61, 59, 58, 57},
    {80, 75, 71, 68, 66, 64, 63, 62}, {83, 79, 75, 72, 71, 70, 69, 68},
};

const int kPncCurves[11][9] = {
    {58, 43, 35, 28, 21, 15, 10, 8, 8},   {59, 46, 39, 32, 26, 20, 15, 13, 13},
    {60, 49, 43, 37, 31, 25, 20, 18, 18}, {61, 52, 46, 41, 35, 30, 25, 23, 23},
    {62, 55, 50, 45, 40, 35, 30, 28, 28}, {64, 59, 54, 50, 45, 40, 35, 33, 33},
    {67, 63, 58, 54, 50, 45, 41, 38, 38}, {70, 66, 62, 58, 54, 50, 46, 43, 43},
    {73, 70, 66, 62, 59, 55, 51, 48, 48}, {76, 73, 69, 66, 63, 59, 56, 53, 53},
    {79, 76, 73, 70, 67, 64, 61, 58, 58},
};

const int kNcbCurves[12][9] = {
    {59, 43, 30, 21, 15, 12, 8, 5, 2},    {61, 46, 34, 26, 20, 17, 13, 10, 7},
    {63, 49, 38, 30, 25, 22, 18, 15, 12}, {65, 52, 42, 35, 30, 27, 23, 20, 17},
    {68, 55, 46, 40, 35, 32, 28, 25, 22}, {71, 59, 50, 44, 40, 37, 33, 30, 27},
    {73, 62, 54, 49, 45, 42, 38, 35, 32}, {76, 65, 58, 53, 50, 47, 43, 40, 37},
    {79, 69, 62, 58, 55, 52, 48, 45, 42}, {82, 72, 67, 63, 60, 56, 54, 51, 48},
    {85, 75, 71, 67, 64, 62, 59, 56, 53}, {88, 79, 75, 71, 69, 66, 64, 61, 58},
};

const double kVibrationLineFreqs[3] = {16.0, 31.5, 63.0};
const double kVibrationLines[2][3] = {{65, 65, 70}, {75, 75, 80}};

namespace {

// Eleven gaps of five rows plus the last printed curve: 11 · 5 + 1.
constexpr int kNcbFineRows = 56;
double ncbFine[kNcbFineRows][9];
std::once_flag ncbFineOnce;

// NaN (a damaged file, an average of nothing) and −∞ count as −200 dB.
double Sanitized(double level) { return std::isnan(level) || level == -INFINITY ? -200.0 : level; }

// Halves go up, also below zero: 34.5 gives 35 and −0.5 gives 0.
double RoundRating(double x) { return std::floor(x + 0.5); }

// Rating by tangency to a family of curves (NC, PNC): the running curve index
// only rises from band to band and never passes the last curve; the result is
// the critical band's level interpolated between the chosen curve and the one
// below it.
template <int kBands>
double RateByTangency(const double* levels, const int (*curves)[kBands], int curveCount, int firstNumber,
                      int step) {
    const int top = curveCount - 1;
    // i is the running curve, b the highest curve reached so far, c the band that decides the
    // rating and d that band's distance below curve b.
    int i = 0, b = 0, c = 0;
    double d = 0;
    double L[kBands];
    for (int j = 0; j < kBands; ++j) L[j] = Sanitized(levels[j]);
    for (int j = 0; j < kBands; ++j) {
        // A level equal to the top curve is still rated. This test also ensures that the search
        // below ends on a curve at or above the level, so the margin is not negative.
        if (L[j] > curves[top][j]) return kRatingAboveTable;
        while (i < top && curves[i][j] < L[j]) ++i;
        const double margin = curves[i][j] - L[j];
        // A higher curve makes this band the critical one, whatever the old margin was. On the
        // same curve a band takes over when it lies strictly closer, so the earlier band wins a
        // tie.
        if (i > b) {
            b = i;
            c = j;
            d = margin;
        } else if (i == b && margin < d) {
            c = j;
            d = margin;
        }
    }
    // No band rose above the lowest curve, and there is no row below it to interpolate from.
    if (b == 0) return firstNumber;
    const double lowerNumber = firstNumber + step * (b - 1);
    const double lower = curves[b - 1][c], upper = curves[b][c];
    // For NC with 38 dB at 500 Hz and the other bands at 0, b is 4 (NC35). The neighbouring curves
    // are 35 and 40 dB there, so the result is 30 + (38 − 35) · 5 / 5 = 33.
    return RoundRating(lowerNumber + (L[c] - lower) * step / (upper - lower));
}

// The limits are the 31.5 and 63 Hz points of the lower line in kVibrationLines.
bool Vibration(const double* L) { return L[1] > 70.0 || L[0] > 65.0; }

}  // namespace

// The curve falls 5 dB per octave and passes through its own number at 1 kHz: RC30 is 55 dB at
// 31.5 Hz and 15 dB at 8 kHz.
double RcCurveLevel(int rc, int band) { return rc + 25 - 5 * band; }

void InitNoiseRatingTables() {
    std::call_once(ncbFineOnce, [] {
        for (int m = 0; m < 12; ++m) {
            // Every fifth row is a printed curve, so row 5m belongs to NCB 10 + 5m.
            for (int k = 0; k < 9; ++k) ncbFine[5 * m][k] = kNcbCurves[m][k];
            // The last curve has no neighbour above; going on would read past kNcbCurves.
            if (m == 11) break;
            // At 31.5 Hz the first two curves are 59 and 61 dB, so row 2 (NCB12) gets 59 + 2 · 2 /
            // 5 = 59.8.
            for (int j = 1; j < 5; ++j)
                for (int k = 0; k < 9; ++k)
                    ncbFine[5 * m + j][k] =
                        kNcbCurves[m][k] + (kNcbCurves[m + 1][k] - kNcbCurves[m][k]) * double(j) / 5.0;
        }
    });
}

// Builds the table if needed, so callers need no set-up. A row out of range gives the nearest end
// row.
const double* NcbFineRow(int row) {
    InitNoiseRatingTables();
    if (row < 0) row = 0;
    if (row >= kNcbFineRows) row = kNcbFineRows - 1;
    return ncbFine[row];
}

double RateNR(const double* levels9) {
    // Starting from 0 sets the lower bound, since a band replaces it just by being larger. A level
    // of 57 dB at 125 Hz alone gives (57 − 22) / 0.87, about 40.2.
    double nr = 0;
    for (int k = 0; k < 9; ++k) {
        const double n = (Sanitized(levels9[k]) - kNrA[k]) / kNrB[k];
        if (n > nr) nr = n;
    }
    return nr;
}

double RateNC(const double* levels8) { return RateByTangency<8>(levels8, kNcCurves, 12, 15, 5); }

double RatePNC(const double* levels9) { return RateByTangency<9>(levels9, kPncCurves, 11, 15, 5); }

double RateRC(const double* levels9, std::int32_t* flags) {
    double L[9];
    for (int k = 0; k < 9; ++k) L[k] = Sanitized(levels9[k]);
    const double rc = RoundRating((L[4] + L[5] + L[6]) / 3.0);
    std::int32_t f = 0;
    // The same span as the RC marks, so a rating shown as above or below them carries no flags.
    if (rc >= 25 && rc <= 50) {
        // Rumble means more than 5 dB over the RC curve from 31.5 to 500 Hz. For RC 30 the limit
        // at 31.5 Hz is 60 dB.
        for (int k = 0; k <= 4; ++k)
            if (L[k] > rc + 25 - 5 * k + 5) {
                f = kRatingRumble;
                break;
            }
        // Hiss uses the same curve from 1 kHz up, written from that band, with 3 dB of tolerance:
        // 33 dB at 1 kHz for RC 30.
        for (int k = 5; k <= 8; ++k)
            if (L[k] > rc - 5 * (k - 5) + 3) {
                f |= kRatingHiss;
                break;
            }
        if (Vibration(L)) f |= kRatingVibration;
    }
    if (flags) *flags = f;
    return rc;
}

double RateNCB(const double* levels9, std::int32_t* flags) {
    InitNoiseRatingTables();
    double L[9];
    for (int k = 0; k < 9; ++k) L[k] = Sanitized(levels9[k]);
    const double ncb = RoundRating((L[4] + L[5] + L[6] + L[7]) / 4.0);
    std::int32_t f = 0;
    // This range also protects the index below: 10 gives row 0 and 65 gives row 55, the last one.
    // An infinite average fails the test and leaves the flags 0.
    if (ncb >= 10 && ncb <= 65) {
        const double* row = ncbFine[int(ncb) - 10];
        for (int k = 0; k <= 4; ++k)
            if (L[k] > row[k] + 5) {
                f = kRatingRumble;
                break;
            }
        // Hiss against the lowest row that reaches the 125–500 Hz mean at
        // 250 Hz; a mean above every row is judged against the top row, the
        // one nearest to it.
        const double mean = (L[2] + L[3] + L[4]) / 3.0;
        const double* ref = ncbFine[kNcbFineRows - 1];
        // Rows rise with r, so the first match is the lowest. A mean of 33 dB stops at row 13
        // (NCB23), which is exactly 33 dB at 250 Hz.
        for (int r = 0; r < kNcbFineRows; ++r)
            if (ncbFine[r][3] >= mean) {
                ref = ncbFine[r];
                break;
            }
        // Unlike RC there is no tolerance here: any level over the reference row counts.
        for (int k = 5; k <= 8; ++k)
            if (L[k] > ref[k]) {
                f |= kRatingHiss;
                break;
            }
        if (Vibration(L)) f |= kRatingVibration;
    }
    if (flags) *flags = f;
    return ncb;
}

// NR needs no lower mark because RateNR does not go below 0. The 200 that NC and PNC return above
// their tables lies past both upper marks, so it shows as "NC > 75" or "PNC > 65".
RatingMarks NoiseRatingMarks(int scheme) {
    switch (scheme) {
    case kRatingNR: return {130, 0, false};
    case kRatingNC: return {75, 15, true};
    case kRatingPNC: return {65, 15, true};
    case kRatingRC: return {50, 25, true};
    case kRatingNCB: return {65, 10, true};
    default: return {};
    }
}

// A value equal to a mark is still Within: NC 75 prints as 75, while 75.5 is Above.
RatingRange NoiseRatingRangeOf(int scheme, double value) {
    const RatingMarks m = NoiseRatingMarks(scheme);
    if (!(value <= m.upper)) return RatingRange::Above;  // NaN too: never an integer conversion
    if (m.hasLower && value < m.lower) return RatingRange::Below;
    return RatingRange::Within;
}

int NoiseRatingShownNumber(int scheme, double value) {
    const RatingMarks m = NoiseRatingMarks(scheme);
    switch (NoiseRatingRangeOf(scheme, value)) {
    case RatingRange::Above: return m.upper;
    case RatingRange::Below: return m.lower;
    default: break;
    }
    if (value < -2e9) return -2000000000;  // NR never, but no conversion out of range
    return int(value);  // truncation toward zero
}

std::string NoiseRatingLetters(std::int32_t flags) {
    if (flags == 0) return "";
    std::string s = "(";
    if (flags & kRatingRumble) s += 'R';
    if (flags & kRatingHiss) s += 'H';
    if (flags & kRatingVibration) s += 'V';
    return s + ")";
}

namespace {
const char* SchemeName(int scheme) {
    switch (scheme) {
    case kRatingNR: return "NR";
    case kRatingNC: return "NC";
    case kRatingPNC: return "PNC";
    case kRatingRC: return "RC";
    case kRatingNCB: return "NCB";
    default: return "";
    }
}
}  // namespace

namespace {
// A rating with its range marks: "<name> > <upper>", "<name> < <lower>", else
// the name, `within` and the number, with the quality letters of RC and NCB.
std::string RatingText(int scheme, double value, std::int32_t flags, const char* within) {
    const char* name = SchemeName(scheme);
    const int shown = NoiseRatingShownNumber(scheme, value);
    char text[64];
    switch (NoiseRatingRangeOf(scheme, value)) {
    case RatingRange::Above: std::snprintf(text, sizeof text, "%s > %d", name, shown); return text;
    case RatingRange::Below: std::snprintf(text, sizeof text, "%s < %d", name, shown); return text;
    default: break;
    }
    std::snprintf(text, sizeof text, "%s%s%d", name, within, shown);
    std::string s = text;
    // The range forms have returned by now, so letters follow a plain number and nothing else.
    if (scheme == kRatingRC || scheme == kRatingNCB) s += NoiseRatingLetters(flags);
    return s;
}
}  // namespace

std::string NoiseRatingReadout(int scheme, double value, std::int32_t flags) {
    if (scheme < kRatingNR || scheme > kRatingNCB) return "....";
    return RatingText(scheme, value, flags, " ");
}

// The NR line differs from the readout outside the marks: 140.7 reads "NR > 130" there but "NR =
// 140" here.
std::string NoiseRatingInfoLine(int scheme, double value, std::int32_t flags) {
    if (scheme < kRatingNR || scheme > kRatingNCB) return "";
    if (scheme != kRatingNR) return RatingText(scheme, value, flags, " = ");
    // NR has no marks here: the rating truncated, kept within int.
    const double nr = std::isnan(value) ? 0.0 : std::fmax(-2e9, std::fmin(2e9, value));
    char text[32];
    std::snprintf(text, sizeof text, "NR = %d", int(nr));
    return text;
}

// The counts match the rows of the curve tables and bound their index. RC has no table; its six
// curves run from 25 to 50 in steps of 5.
int NoiseRatingCurveCount(int scheme) {
    switch (scheme) {
    case kRatingNR: return 14;
    case kRatingNC: return 12;
    case kRatingPNC: return 11;
    case kRatingRC: return 6;
    case kRatingNCB: return 12;
    default: return 0;
    }
}

int NoiseRatingCurveNumber(int scheme, int index) {
    if (index < 0 || index >= NoiseRatingCurveCount(scheme)) return 0;
    switch (scheme) {
    case kRatingNR: return 10 * index;
    case kRatingNC:
    case kRatingPNC: return 15 + 5 * index;
    case kRatingRC: return 25 + 5 * index;
    case kRatingNCB: return 10 + 5 * index;
    default: return 0;
    }
}

// Checks the index itself, because the 0 that NoiseRatingCurveNumber returns for a bad index is
// also the real number of NR0.
std::string NoiseRatingCurveLabel(int scheme, int index) {
    if (index < 0 || index >= NoiseRatingCurveCount(scheme)) return "";
    return SchemeName(scheme) + std::to_string(NoiseRatingCurveNumber(scheme, index));
}
