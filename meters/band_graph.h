// What the band meters' graphs share of their level and frequency axes: the
// sub-grid parts of a division, the range table that Fit and the Range spin
// step through, the Top spin's step, the staircase of band levels and the
// band under a frequency. Window-free; the octave, third-octave and
// two-channel graphs call these on their own axis fields.
#pragma once

#include <utility>
#include <vector>

// Level ranges of Fit and the Range spin, dB, ascending.
extern const double kBandGraphRanges[16];

// Sub-grid parts of one of the ten divisions: by the division size in dB
// rounded to a whole number (0 … 20; larger, smaller or not a number gives 2);
// 5 parts under 25 pixels and 4 parts under 20 pixels fall back to 2.
int BandGraphSubGridParts(double divisionDb, int divisionPixels);

// Fit: the range is the table's smallest entry above max − min (its last when
// none is); bottom = max − range and top = max, and beyond 10 dB bottom and
// top go out to whole dB.
void BandGraphFit(double minLevel, double maxLevel, double& bottom, double& top);
// Range spin: d ≤ 0 widens to the table's next entry, d > 0 narrows to the one
// before (staying at the ends), the range taken to the micro-dB; from 10 dB on
// the top rounds up to a whole dB.
void BandGraphZoom(int d, double& bottom, double& top);
// Top spin: s > 0 raises the scale by a tenth of its range, s ≤ 0 lowers it;
// the top stays within lowestTop … 200 dB and, from a range of 10 dB on, rounds
// up to a whole dB.
void BandGraphShift(int s, double lowestTop, double& bottom, double& top);

// The band levels as a staircase in (log10 f, dB): band k runs from the upper
// edge of band k − 1 (the first from its own lower edge f / edgeRatio) to its
// upper edge f · edgeRatio, and a riser at that edge joins the next band.
std::vector<std::pair<double, double>> BandStaircase(const double* freqs, const double* levels, int count,
                                                     double edgeRatio);
// The band under frequency f: f held within the first and last band and 16 …
// 20000 Hz, then the first band whose centre is at least f (0 when none is).
int BandUnderFrequency(double f, const double* freqs, int count);
