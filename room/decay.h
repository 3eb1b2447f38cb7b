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

#include <limits>
#include <optional>
#include <string>
#include <vector>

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
// One past the last of the n samples that is not an exact zero (a value
// that is no number counts): where the record's signal ends. A record cut
// while it decays and padded with digital silence ends its signal there, not
// at its last sample. 0 for a record without signal (EnergyHasSignal).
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

// The energy of samples[0, n) filtered by the prediction-error filter of
// kDecayWhitenOrder poles fitted (autocorrelation method) to samples[from,
// to): noise like that stretch's comes out white, so the energy weighs each
// part of the spectrum by the noise there. False (energy untouched) where the
// stretch holds fewer than kDecayWhitenLeast samples per pole, or no energy,
// or where its noise is white already: the filter takes less than
// kDecayWhitenGainDb off its energy.
bool DecayWhitenedEnergy(const float* samples, int n, int from, int to, std::vector<float>& energy);
// Eight poles follow a noise's tilt across the audio band (a log sweep's
// deconvolved noise rising to the highs, a pink or brown floor).
inline constexpr int kDecayWhitenOrder = 8;
// Each lag's autocorrelation from 64 samples or more.
inline constexpr int kDecayWhitenLeast = 64;
// A white noise's filter, fitted over thousands of samples, takes well under
// this from it; a noise rising 6 dB per octave loses 2.5 dB to 8 poles.
inline constexpr double kDecayWhitenGainDb = 1.0;

// energy[] becomes the decay curve in dB: with truncation the last `tail`
// samples are set to 0, with subtraction their mean is subtracted from every
// sample; then backward integration, negative sums set to 0, and
// 10·lg(value / total), -100 below 1e-10. A total ≤ 0 gives -100 throughout.
// Returns the total, the energy the curve's 0 dB stands for (≤ 0 or not
// finite for the flat -100 dB).
double SchroederIntegrate(float* energy, int n, int tail, int method);

// Where a band's decay ends, and how its smoothed energy lies above that
// end: what every decay time (T user, T20, T30, EDT) is judged against. Made
// by DecayEndFind from the band's energy before integration, so the curve and
// the fitted times take no part in it.
//
// The energy from the onset to the record's signal end (SignalEnd: silence
// padded after a cut is no decay) is averaged over intervals of
// kDecayEndSwings / bandwidth (one swing of the band's energy; at least
// kDecayEndMinSeconds), shortened so that a short record still holds
// kDecayEndMinIntervals. An interval without energy (digital silence between
// sparse reflections, or a band filter's ring into it: kDecaySilenceDb or
// more below the band's loudest interval) has no level and enters no line;
// nor does a gap: an interval kDecayGapDb or more below the mean energy of
// the intervals within kDecayEndSpan of it, when a later one of them comes
// back within kDecayCliffDb of that mean (the near-silence between sparse
// early reflections: energy that falls below the decay and comes back).
// The decay's lines start at its loudest interval, or later where the
// band's decay curve (its energy integrated back from the signal's end)
// lies kDecayLineFromDb below its onset: an early sound standing above the
// decay (a direct sound, an early cluster of reflections) draws no line. A
// run's level is the
// dB of its intervals' mean energy. The smoothed level at a time is the
// least-squares line through the interval levels (in dB) within
// kDecayEndSpan intervals of it, raised by the mean energy of their scatter
// about it and less the excess of an interval's mean over its middle on that
// line, so a clean exponential decay reads its own level.
// The decay ends at the first place where the band's energy leaves its decay:
//  - a cut: the first cliff, from kDecayCliffLeast intervals past the loudest
//    of the first ones, on a falling line, where the two intervals after
//    interval j lie kDecayCliffDb below the decay's line through the
//    intervals before j (less twice its doubt from the scatter about it),
//    nothing later rises back within kDecayCliffDb of that line at j (no run
//    of 2·kDecayEndSpan + 1 intervals, or of all that follow when fewer, or,
//    before the noise the tail search found, the run up to it lies at that
//    noise), and what lies past the filter's ring falls at most half as fast
//    as the decay did. The cut lies at the end of the last eighth of an
//    interval within 3 dB of the line;
//  - a fade: the next 2·kDecayEndSpan + 1 intervals (or, fewer, all up to
//    the decay's end, at least kDecayFadeLeast: a short fade at the
//    record's end) fall kDecayFadeSteeper times as fast as the decay from
//    the lines' start on (beyond twice either slope's doubt) and stay down
//    (every later run kDecayCliffDb below the line there, or, wideband, each
//    run's level kDecayKneeDb or more below that line continued at the
//    decay's slope: a window fading slowly into a floor not far below). The
//    line there is the lower of that through the last 2·kDecayEndSpan
//    intervals and that through the decay before them, continued: a burst
//    that falls back onto the decay is no fade. The end is where the fade
//    starts (a fade found within kDecayFadeLeast intervals of the decay's
//    end is none, and one wideband more than kDecayCliffLeast intervals
//    before a cliff found takes its place):
//    the k0 of the best fit of a line less c·(k − k0) or c·(k − k0)² past k0
//    (an exponential fade, or a window's smooth start), within 2·kDecayEndSpan
//    intervals before the steeper run;
//  - its noise: where the tail search (DecayNoiseTailLength) starts the tail,
//    when the tail lies within the signal and spans two intervals, its level
//    the tail's mean energy; but where the best fit of a line and the noise's
//    level meets kDecayKneeIntervals or more (and kDecayKneeSwings of the
//    band's swings) before the tail by a step of kDecayKneeDb or more (less
//    twice the line's doubt and one interval's fall, and beyond twice the
//    noise's slow wander from run to run of kDecaySumBlock intervals that
//    its intervals' scatter does not explain, as a brown floor's), with what
//    follows the knee no more than kDecayKneeAfterDb above the noise (a cut
//    with noise a few dB below it; a decay that sinks slowly into its noise
//    still lies above it there), there. And noise that begins at a time: a
//    decay sinking into a floor reads the sum of the two where they meet,
//    about 2 dB above the louder over the kDecaySumWindowDb either side of
//    the meeting; a cut followed by noise near or above the decay there
//    reads the louder. Where the levels there lie less than
//    kDecaySumExcessDb above the louder of the decay's line and the noise's
//    level (their doubt, from the means of runs of kDecaySumBlock intervals,
//    at most kDecaySumDoubtDb), and the noise is flat, the decay ends at the
//    knee of its line and the noise;
//  - without noise, the signal's end: its level the line's at the middle of
//    the last interval. A band filtered backwards (filteredBackwards) starts
//    its filter there, and at a cut in time: its energy at a distance u
//    before holds the filter's response up to u only, which for the band's
//    decay lacks more than kDecayFilterStartDb of the whole over the last
//    FilterStartSamples (about one swing for steady noise, less for a fast
//    decay, which the filter takes in sooner): its decay ends that much
//    before the signal's end or the cut, its level the line's there (a lower
//    end past it is not held). Wideband, a tail that falls at least half as
//    fast as the decay is the decay's own last stretch, not noise, and so
//    is one of fewer than kDecayEndSpan intervals (too short to show its
//    slope) that lies no higher than the decay's line continued over it. A
//    tail that falls kDecayCliffDb or more over its length (beyond twice
//    its doubt; in a band, over 2·kDecayEndSpan + 1 intervals or more) is
//    no noise either: the tail search took a sparse response's quiet start
//    (early reflections standing apart, then silence up to the diffuse
//    decay) for the decay's end;
//  - where the tail search found no tail, or a tail that falls: a stretch
//    of kDecayEndSpan + 1 intervals or more up to the signal's end, flat
//    within its swing, onto which the decay's line falls kDecayCliffDb or
//    more (the best fit of a line, then a level) is its noise, from the knee.
// A band's end follows the record's wideband end (`wide`, found first with
// its many swings): a cut or a fade there is a cut in time, which ends every
// band's decay (its filter's ring after it is none of the record's); where
// the wideband decays to the signal's end, a band's tail of fewer than
// kDecayTailLeast intervals there that lies kDecayKneeDb below the decay's
// line is its filter's start or ring, and the band's decay ends where that
// tail begins (filtered backwards, at the filter's start where later);
// where the wideband found no cut or fade it decays smoothly up
// to its own end, so a band's own cut, fade or knee more than two of its
// intervals before that is a chance of its swings, no end.
// The end's level is the higher of the smoothed level there and the noise's.
struct DecayEnd {
    bool evaluable = false;      // false: no range is held
    int start = 0, width = 1;    // interval k covers start + k·width … + width
    int decayIntervals = 0;      // intervals of decay before the end
    int endSample = 0;           // where the decay ends (a cut, or the noise's start)
    double endDb = 0;            // the level (dB of the energy per sample) where it ends
    std::vector<double> levels;  // dB of each decay interval's mean energy
    double swingsPerInterval = 0;  // the band's swings (bandwidth × time) in an interval
    int peak = 0;                  // the decay's loudest interval (a band filter's output rises first)
    bool cutInTime = false;        // the decay ends at a cut or a fade (not at its noise or the signal's end)
    bool faded = false;            // that end is a fade's start
    bool noiseFound = false;       // the decay ends at the noise the tail search found
    int stepSample = -1;           // where a cut steps up onto louder noise (-1: none)
    int clearIntervals = 0;        // at its noise: the decay's intervals before it comes within kDecayClearDb of it to stay
    bool weighBend = false;        // up to a cut in time (no fade), once placed, its lines weigh a bend in (kDecayBendErrorsAtCut)
    // The band's smoothed energy in dB at sample i (i before endSample).
    // Over the decay's first `within` intervals only (all where -1).
    double SmoothedDb(int i, int within = -1) const;
    // The decay's level at its start: the line through it from its loudest
    // interval to where it nears its noise, read back from that interval to
    // the start no steeper than its slope plus twice its standard error.
    double OnsetDb() const;
    // The decay's mean slope from its loudest interval to sample i, in dB per
    // interval (from the decay's line at that interval where the smoothed
    // level there lies lower).
    double SlopeDbPerInterval(int i) const;
};
inline constexpr double kDecayEndSwings = 1.0;
// Where ISO 3382-1's ranges start (T20 and T30 from 5 dB down).
inline constexpr double kDecayLineFromDb = 5.0;
// Beyond a 24-bit record's 144 dB range: only arithmetic lies lower.
inline constexpr double kDecaySilenceDb = 150.0;
// Below the swings of a band's energy over an interval (an exponential
// distribution's lowest percent lies 20 dB under its mean): a level that far
// under its neighbourhood's mean, which comes back, is a gap in the energy.
inline constexpr double kDecayGapDb = 20.0;
inline constexpr double kDecayEndMinSeconds = 0.001;
inline constexpr int kDecayEndMinIntervals = 6;
inline constexpr int kDecayEndSpan = 24;
inline constexpr double kDecayClearDb = 6.0;
inline constexpr int kDecayClearLeast = 8;
inline constexpr double kDecayCliffDb = 10.0;
inline constexpr int kDecayCliffLeast = 3;
inline constexpr double kDecayKneeDb = 3.0;
inline constexpr int kDecayKneeIntervals = 4;
inline constexpr double kDecayKneeAfterDb = 2.0;
inline constexpr double kDecayKneeSwings = 8.0;
inline constexpr int kDecayTailLeast = 4;
inline constexpr double kDecayFilterStartSwings = 1.0;
inline constexpr double kDecayFilterStartDb = 0.5;
inline constexpr double kDecayFadeSteeper = 1.5;
// The tail search reads where noise starts from levels of its own grid,
// which place that start up to two of a band's intervals early.
inline constexpr int kDecayNoiseBeforeCut = 2;
// Where no noise ends it, a decay bent to a slower fall (a double slope) is
// read along the bend: its knee needs 12 levels on either side, over which
// a fall is known within half a dB per interval (at about 5 dB of scatter
// each), and the bend must stand 5 standard errors clear: the best of the
// knees tried over a straight decay's scatter stands that far in under one
// span of 2,000 (about one in 20,000 over 35–49 levels of one swing each).
inline constexpr int kDecayBendLeast = 12;
inline constexpr double kDecayBendErrors = 5.0;
// Up to a cut in time, the last levels set the decay's level there: a bend
// shortly before the cut (a double slope cut 6 dB past its bend) is read
// with 8 levels on either side of its knee and 4 standard errors clear,
// which the best knee over a straight decay's scatter (levels of one swing
// each) stands in about one span of 2,000 (1,700–5,000 over 17–49 levels).
// Once the cut's place is found (on the line as above), its level and the
// ranges' levels weigh in a bend short of that (its later slope still
// falling) as the Schwarz criterion weighs two fits over m levels: its F
// ratio for its gain, ln m for its change of slope (one more term) and
// 2·ln m for its knee (the best of some m places tried).
inline constexpr int kDecayBendLeastAtCut = 8;
inline constexpr double kDecayBendErrorsAtCut = 4.0;
// Up to a cut in time, where no bend is found but the decay's last 18 dB (8
// levels at least) fall slower than the straight line through the end's
// span, beyond twice their slope's standard error (a bend too near the cut
// to be placed; over a straight decay's scatter of one swing per level, one
// span in 23–40 where it falls 1–2.25 dB per level), the level is read from
// a line over no more of the decay than it falls 18 dB in, and over 8 levels
// at least: a straight line through a double slope's two falls (the second
// 2.5–4 times slower) reads the level at its end low by up to 0.11–0.15 dB
// for each dB of fall it spans (under 3 dB over 18 dB; 49 intervals of a
// band that falls steeply for its bandwidth span 50 dB or more), and a line
// through 8 levels of one swing each reads its end within about 4 dB (one
// standard error). Not up to a fade, whose knee is placed from the fall
// that follows it.
inline constexpr double kDecayLevelSpanDb = 18.0;
inline constexpr int kDecayLevelSpanLeast = 8;
// The fewest swings whose slope, at about 5 dB of scatter each, is known
// to within a dB per interval.
inline constexpr int kDecayFadeLeast = 8;
inline constexpr double kDecaySumWindowDb = 5.0;
inline constexpr double kDecaySumExcessDb = 0.5;
inline constexpr double kDecaySumDoubtDb = 0.2;
inline constexpr int kDecaySumBlock = 8;
// energy: the band's n energy values; signalEnd: SignalEnd of its samples;
// tail: the noise tail in samples (DecayNoiseTailLength, 0 for none);
// onset: where the decay starts; bandwidth: the band's width in Hz (fs / 2
// wideband); wide: the record's wideband end, found first, when this is a
// band of it (see above); filteredBackwards: the band was filtered
// time-reversed.
DecayEnd DecayEndFind(const float* energy, int n, int signalEnd, int tail, int onset, double fs, double bandwidth,
                      const DecayEnd* wide = nullptr, bool filteredBackwards = false,
                      const std::vector<double>* filterEnergy = nullptr);

// The margin a decay range keeps above where the band's decay ends (ISO 3382-1).
inline constexpr double kDecayFloorMarginDb = 10.0;
// Whether the band holds a decay range whose lower end the curve reaches at
// sample lowerEnd: the band's decay is evaluable, the lower end comes before
// the decay ends and the band's smoothed energy there still lies at least
// kDecayFloorMarginDb above the level where the decay ends, and the band
// holds kDecayRangeMinSwings over its decay down to the lower end and the
// margin after it (the swing rule below), or isoMeasurable (the band,
// filtered time-reversed, meets ISO 3382-1's bandwidth × T). Near a noise's
// level the band's energy holds the noise too: where the decay comes within
// kDecayClearDb of it to stay, the decay's level is read from the line
// through the decay before that (when kDecayClearLeast intervals hold it).
// Where the decay ends at its noise or at a fade's start, dropDb (the curve's
// fall from the onset to the lower end) and the margin must also fit below
// the decay's level at its onset: a lower end reached only as the curve
// falls past the decay's reach is not held.
// Judged in time, from the energy alone: the one rule of every decay time
// (T user, T20, T30, EDT). A range reached only through the curve's plunge
// at a cut or at the noise is not held; a range held with margin keeps its
// value.
bool DecayRangeHeld(const DecayEnd& end, int lowerEnd, double dropDb = std::numeric_limits<double>::quiet_NaN(),
                    bool isoMeasurable = false);

// The swing rule: the swings (bandwidth × time) a band needs over its decay
// from the onset down to a range's lower end plus kDecayFloorMarginDb for
// that range to be judged at all; a band with fewer has no value in that
// range. ISO 3382-1 takes a band's decay time as measurable when bandwidth ×
// T exceeds 16 for a band filtered forwards and 4 for one filtered
// time-reversed. The shortest reach of a range (EDT, or a 10 dB range: 10
// dB below its start, then the margin: 20 dB, a third of T) holds a third
// of B·T swings, so a third of the smaller limit withholds no value that
// either direction allows, where the band's early decay is as steep as its
// T. Where it is steeper (a band filtered time-reversed over a short decay
// falls faster over its first swing than its T20 says), the caller says
// whether the band's T20 (or T30) meets ISO's limit, and a band that does
// keeps every range its margin holds.
inline constexpr double kDecayIsoBandwidthTReversed = 4.0;
inline constexpr double kDecayRangeMinSwings = kDecayIsoBandwidthTReversed * 20.0 / 60.0;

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
