// Energy decay computations on float arrays: energy, the noise tail at the
// end of a record, the Schroeder backward-integrated decay curve in dB, least-
// squares decay fits, decay times (T over a level range, EDT), clarity C80 and
// C50, definition D50, centre time Ts, a smoothed energy envelope and the
// onset of a response. Nothing here keeps state between calls.
//
// An energy record is the squared impulse response (linear power per sample);
// a decay curve is a record in dB, 0 dB at index 0, falling to a floor of
// -100 dB. Functions that take the response's parameter block read its rate
// (sampleRate) and count (sampleCount) and give 0 for a block that is not
// usable (PirHeaderUsable).
#pragma once

#include <optional>
#include <string>

#include "shell/core/pir_params.h"

// What an analysis of a response without signal says in place of its
// values (the STI and RASTI reports, the ISO 3382 table, graph and log, and
// the energy decay, ETC, MTF and spatial windows).
inline constexpr const char* kRoomNoSignalText = "Error: No signal in the impulse response!";
// What they say when a response with signal holds no decay at all (DC,
// noise only, an impulse at its very end, a record of a few samples): its
// decay values could not be evaluated and read " - ".
inline constexpr const char* kRoomNoDecayText =
    "Error: No decay to evaluate in the impulse response!\nValues that could not be evaluated read \" - \".";
// What they say when the response decays but holds too short a range of it,
// above its noise or before its end, for some decay times (DecayRangeHeld):
// those values were withheld and read " - ".
inline constexpr const char* kRoomShortDecayText =
    "Error: The decay above the record's noise or before its end is too short for some decay times!\n"
    "Each needs its range and 10 dB more (EDT 20 dB, T20 35 dB, T30 45 dB); those read \" - \".";

// A level in dB of a read-out, "%W.3f" right-aligned in width; for a record
// without signal, whose curve is not drawn, "-   " in its place (the ETC and
// energy decay windows' cursor).
std::string RoomLevelText(bool hasSignal, double db, int width);

// Noise-removal methods of the decay analyses.
enum DecayNoiseMethod { kDecayTruncation = 0, kDecaySubtraction = 1 };

// Rate > 0 and 1 ≤ sample count ≤ kPirMaxSamples.
bool PirHeaderUsable(const PirParams& header);

// values[i] = values[i]² in place.
void EnergySquare(float* values, int n);

// Whether one sample holds energy above 1e-20 (v² > 1e-20; an infinity does,
// a value that is no number does not): the one threshold of signal of every
// room analysis (one sample of 1e-30, or denormals only, are silence).
inline bool SampleHasEnergy(float v) { return v * v > 1e-20f; }
// Whether a sample of the n holds energy (SampleHasEnergy) or is no number:
// a record without such a sample has no decay to evaluate.
bool EnergyHasSignal(const float* samples, int n);
// One past the last of the n samples that holds energy (SampleHasEnergy) or
// is no number: where the record's signal ends. A record cut while it decays
// and padded with silence ends its signal there, not at its last sample. 0
// for a record without signal.
int SignalEnd(const float* samples, int n);
// kRoomNoSignalText when the record of a usable header holds no energy above
// 1e-20 (EnergyHasSignal: its curves are flat and it has no value), else
// nullptr: what a window's command says before the window opens.
const char* RoomSignalProblem(const PirParams& header, const float* samples);

// Least-squares line through (step·i, y_i), i = 0 … count − 1, with
// y_i = 10·lg(values[i]) (-400 below 1e-40) for DecayFitDb and y_i = values[i]
// for DecayFit. intercept, slope and r are set to 0 first; r keeps the sign of
// the slope and is 1 for a flat run of values. Returns 1 when a line was
// fitted, 0 when count ≤ 1 or all x coincide.
int DecayFitDb(double step, int count, double& intercept, double& slope, double& r,
               const double* values);
int DecayFit(double step, int count, double& intercept, double& slope, double& r,
             const float* values);

// Length in samples of the noise tail at the end of an energy record, found
// on sums over time intervals of about 40 ms (16 to 256 intervals): the
// decay's line is fitted down to the crossing with the noise mean and the
// interval grid refined until the crossing settles. method: DecayNoiseMethod;
// for subtraction the tail starts where the fitted decay lies 10 dB below the
// noise. A record shorter than 16 samples, a rate ≤ 0, a decay that does not
// fall, or any non-finite intermediate value gives 0.
int DecayNoiseTailLength(const float* energy, int n, int method, float fs);

// energy[] becomes the decay curve in dB: with truncation the last `tail`
// samples are set to 0, with subtraction their mean is subtracted from every
// sample; then backward integration, negative sums set to 0, and
// 10·lg(value / total), -100 below 1e-10. A total ≤ 0 gives -100 throughout.
// Returns the total, the energy the curve's 0 dB stands for (≤ 0 or not
// finite for the flat -100 dB).
double SchroederIntegrate(float* energy, int n, int tail, int method);

// The noise floor of the decay times: the mean energy of one sample of the
// last tenth of the record's first n samples (n its SignalEnd: silence padded
// after a cut is no floor), read before integration, over at least their last
// kDecayFloorMinSeconds (all n of a shorter record), so that a band's
// energy, which swings at twice its frequency, is averaged over more than a
// swing even at 63 Hz. Where the decay has sunk into noise this is the
// noise's level; where the record is cut while it still decays, the level
// where it ends (a little above it, the part's mean): either way the lowest
// level at which the record holds a decay. 0 for n ≤ 0.
inline constexpr double kDecayFloorMinSeconds = 0.05;
double DecayFloorEnergy(const float* energy, int n, double fs);

// The margin a decay range keeps above the noise floor (ISO 3382-1).
inline constexpr double kDecayFloorMarginDb = 10.0;
// Whether the record holds the range of a decay time t (in s, fitted at
// sample rate fs) whose lower end lies at lowerEndDb on a curve made with
// SchroederIntegrate's total: the range lies at least kDecayFloorMarginDb
// above the noise floor floorEnergy (DecayFloorEnergy) as it lies on that
// curve. Noise of mean energy ν per sample lies on the curve where the
// decay's own energy sinks to ν: at 10·lg(ν·τ·fs / total) for a decay of
// time constant τ = t / (6·ln 10) (the backward integral of e^(-t/τ) is τ
// times its energy). A range that reaches below it, or into the margin, or
// into the plunge of the integral at the record's end, is not held: its
// decay time is not evaluated. The one rule of every decay time (T user,
// T20, T30, EDT). Not held for a total ≤ 0 or any value not a number.
bool DecayRangeHeld(double t, double fs, double lowerEndDb, double floorEnergy, double total);

// Decay time in s (-60 / slope) of the curve fitted over |b − a| values from
// min(a, b), with the fit's r in `r`. Not evaluated (nullopt) when a or b
// lies outside 0 … n (r 0), when fewer than three values lie between them
// (r 0: a line through two fits them whatever they are) or when the slope is
// (nearly) 0 (r the fit's).
std::optional<double> DecayTimeFromRange(const PirParams& header, const float* curve, int a, int b, double& r);

// Early decay time in s: the fit from the last point within 1 dB of
// curve[start] down to the first point 10 dB below it. Not evaluated when
// start lies outside the record, when the curve never falls by 1 dB or never
// reaches 10 dB below that point, or when the fit has fewer than three
// values or a (nearly) flat slope. fitEnd, when given, receives one past the
// fit's last point when the value is evaluated.
std::optional<double> DecayEdt(const PirParams& header, const float* curve, int start, int* fitEnd = nullptr);

// Clarity over the first 80 ms (C80) or 50 ms (C50) after start, in dB: 1.0
// when the window does not fit into the record, 0 when it ends at the last
// sample or either part has no energy.
double EnergyC80(const PirParams& header, const float* energy, int start);
double EnergyC50(const PirParams& header, const float* energy, int start);
// Definition: the percentage of the energy from start on that lies in the
// first 50 ms; 1.0 when the window does not fit, 100 when there is no energy.
double EnergyD50(const PirParams& header, const float* energy, int start);
// Whether those values are measured: the window fits with samples after it
// (start + w < n) and, for C80 and C50, both parts hold energy; for D50 the
// whole from start on does.
bool EnergyC80Valid(const PirParams& header, const float* energy, int start);
bool EnergyC50Valid(const PirParams& header, const float* energy, int start);
bool EnergyD50Valid(const PirParams& header, const float* energy, int start);
// Centre time in ms of the energy in [start, end), measured from start. Not
// evaluated for an empty range, for a range without energy after its first
// sample (all of it at start: no time to take the centre of) or for a value
// that is not finite.
std::optional<double> EnergyCentreTime(const PirParams& header, const float* energy, int start, int end);

// out[i] = sum of the 64 energy values from i (the last 64 positions copy
// their own value), in dB re the largest sum, -100 below 1e-10.
void EnergyEnvelopeDb(const float* energy, float* out, int n);

// First index k in 1 … peak with |values[k]| above a tenth of the largest
// magnitude (10 dB below the peak on an energy record); the peak's index when
// none qualifies.
int EnergyOnset(int n, const float* values);
