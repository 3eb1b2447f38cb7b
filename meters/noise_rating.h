// Noise rating of an octave-band spectrum: NR, NC, PNC, RC and NCB, with the
// curve tables the graph draws, the range marks and the readout texts.
// Band levels are dB at the octave centres 31.5 Hz … 8 kHz (index 0 … 8).
// A NaN level counts as −200 dB (as does −∞); +∞ rates above the table.
#pragma once

#include <cstdint>
#include <string>

// Rating schemes, in the order of the meter's "Noise rating type" choice.
enum NoiseRatingType { kRatingNone = 0, kRatingNR = 1, kRatingNC = 2, kRatingPNC = 3, kRatingRC = 4, kRatingNCB = 5 };

// Quality bits of the RC and NCB flag words.
constexpr std::int32_t kRatingHiss = 1;       // letter H
constexpr std::int32_t kRatingRumble = 2;     // letter R
constexpr std::int32_t kRatingVibration = 4;  // letter V

// The result of NC and PNC for a spectrum above their tables.
constexpr double kRatingAboveTable = 200.0;

// NR: the level of curve N in band k is kNrA[k] + kNrB[k] · N.
extern const double kNrA[9];
extern const double kNrB[9];
// NR display curves NR0 … NR130 (10 apart), whole dB as drawn.
extern const int kNrDisplayCurves[14][9];
// NC15 … NC70 (5 apart), 63 Hz … 8 kHz.
extern const int kNcCurves[12][8];
// PNC15 … PNC65 (5 apart), 31.5 Hz … 8 kHz.
extern const int kPncCurves[11][9];
// NCB10 … NCB65 (5 apart), 31.5 Hz … 8 kHz.
extern const int kNcbCurves[12][9];
// The vibration limit lines drawn with the RC and NCB curves, over 16, 31.5
// and 63 Hz.
extern const double kVibrationLineFreqs[3];
extern const double kVibrationLines[2][3];

// Level of the RC curve rc in band k (0 = 31.5 Hz): rc + 25 − 5k.
double RcCurveLevel(int rc, int band);

// Fills the NCB fine table (56 rows NCB10 … NCB65, the rows between two
// printed curves interpolated linearly). Idempotent; RateNCB calls it too.
void InitNoiseRatingTables();
// Row r (NCB 10 + r, 0 ≤ r < 56) of the fine table: 9 levels.
const double* NcbFineRow(int row);

// NR of the nine levels 31.5 Hz … 8 kHz: the largest (L − a) / b, never below
// 0, unrounded.
double RateNR(const double* levels9);
// NC of the eight levels 63 Hz … 8 kHz: whole number, 15 at least, 200 above.
double RateNC(const double* levels8);
// PNC of the nine levels 31.5 Hz … 8 kHz: whole number, 15 at least, 200 above.
double RatePNC(const double* levels9);
// RC (the rounded 500 Hz … 2 kHz mean) with its quality flags in *flags.
double RateRC(const double* levels9, std::int32_t* flags);
// NCB (the rounded 500 Hz … 4 kHz mean) with its quality flags in *flags.
double RateNCB(const double* levels9, std::int32_t* flags);

// Range marks: a rating above the upper mark shows the upper mark in an
// above-form, one below the lower mark the lower mark in a below-form.
enum class RatingRange { Within, Above, Below };
struct RatingMarks {
    int upper = 0;
    int lower = 0;
    bool hasLower = false;
};
RatingMarks NoiseRatingMarks(int scheme);
RatingRange NoiseRatingRangeOf(int scheme, double value);
// The number a display prints: the mark in the above- and below-forms, else
// the rating as a whole number (NR truncated).
int NoiseRatingShownNumber(int scheme, double value);
// "(" + R, H, V for the bits set + ")", or "" when no bit is set.
std::string NoiseRatingLetters(std::int32_t flags);
// The meter's readout: "NR 35", "NC > 75", "PNC < 15", "RC 30(RV)", "...." for None.
// flags is the RC or NCB flag word (ignored for the other schemes).
std::string NoiseRatingReadout(int scheme, double value, std::int32_t flags);
// The file information's line: "NR = 35" (NR truncated, no marks), "NC > 75",
// "PNC < 15", "RC = 35", "NCB = 35(RV)"; "" for None.
std::string NoiseRatingInfoLine(int scheme, double value, std::int32_t flags);

// Curves of a scheme for the graph: count, number of curve i and its label
// ("NR0" … "NR130", "NC15" … "NC70", "PNC15" … "PNC65", "RC25" … "RC50",
// "NCB10" … "NCB65"); 0 / "" for None or an index out of range.
int NoiseRatingCurveCount(int scheme);
int NoiseRatingCurveNumber(int scheme, int index);
std::string NoiseRatingCurveLabel(int scheme, int index);
