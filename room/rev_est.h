// Room-acoustical parameters after ISO 3382 per octave or third-octave band:
// the one band pipeline (decay curve, onset, noise tail, decay times, energy
// ratios) and the result set CRevEstData that runs it over a band table.
#pragma once

#include <string>

#include "room/decay.h"

// What one band evaluation is asked for.
struct DecayBandRequest {
    float centre = 0.0f;         // band centre in Hz; 0 = wideband (no filtering)
    int bandType = 1;            // bands per octave of the band filter
    int method = kDecayTruncation;
    int tail = 0;                // noise tail in samples; 0 = estimate it per pass
    // T user: fitted from the -5 dB point over this many dB, or, when
    // userFromCursor is set, between marker and cursor (0 without a marker).
    double userRangeDb = 10.0;
    bool userFromCursor = false;
    int cursor = 0, marker = -1;
    bool decayTimes = true;      // false: stop once the decay curve is made
    float* envelope = nullptr;   // when set (n floats): the band's energy envelope in dB
};

// What it yields. The eleven values are 0 for a record without energy.
struct DecayBandResult {
    bool hasEnergy = false;
    bool reversed = false;       // the time-reversed pass gave the decay times
    int wideOnset = 0;           // G: onset of the wideband energy
    int onset = 0;               // L: onset of the band energy, at least G
    int end = 0;                 // E: end of the level searches and of Ts
    int tail = 0;                // noise tail used by the (last) pass
    double tUser = 0, rUser = 0, t30 = 0, rT30 = 0, t20 = 0, rT20 = 0;
    double edt = 0, c80 = 0, c50 = 0, d50 = 0, ts = 0;
    // Whether C80, C50 and D50 are measured values (decay.h's Energy…Valid);
    // when not, the value above is only the function's stand-in.
    bool c80Valid = false, c50Valid = false, d50Valid = false;
    // Whether the decay values were evaluated (each with its r): T user, T20
    // and T30 need the curve to reach the -5 dB point and the range's lower
    // end below it before E, and a fit of three values or more that is not
    // flat (user range from the cursor: a marker, three values from the
    // earlier of the two); EDT and Ts as
    // decay.h's DecayEdt and EnergyCentreTime say. When not, the value and its
    // r are 0 and mean nothing.
    bool tUserValid = false, t30Valid = false, t20Valid = false, edtValid = false, tsValid = false;
    // Whether the record decays: of its wideband energy from the onset G to
    // its signal end (SignalEnd), the mean over the first stretch (5 ms, at
    // least 256 samples, at most a quarter of that span) lies more than
    // twice (3 dB) above the mean over all that follows. A steady record
    // (DC, noise only, a flat run) holds as much in either: white noise's
    // mean over 256 samples swings by well under a dB. A decay holds its
    // start above what follows it, also where noise as loud as its end or
    // louder fills the rest of the record (a decay of 4 dB over 20 ms before
    // a second of such noise does), so one too short for any decay range
    // still decays. A span of one sample (an impulse at the record's
    // very end, or one with nothing after it) does not decay. Judged on the
    // wideband energy, which every band shares: a narrow band's energy over
    // a short decay swings by several dB.
    bool decays = false;
    // Which decay values of a record that decays were withheld because its
    // range, above its noise or before its end, is too short for them: their
    // range is not held (DecayRangeHeld) or their level points lie beyond the
    // curve's end. Such a value is also not valid. A value not evaluated in a
    // record that does not decay is not withheld: there is no decay to
    // evaluate.
    bool tUserWithheld = false, t30Withheld = false, t20Withheld = false, edtWithheld = false;

    // Whether the record held signal and every decay value (T user, T20, T30,
    // EDT, Ts) was evaluated.
    bool DecayEvaluated() const;
    // Whether a decay value was withheld (…Withheld).
    bool DecayWithheld() const;
};

// Evaluates one band of samples (header.sampleCount of them) in work, which
// holds n floats and ends as the band's decay curve in dB (work and envelope
// stay untouched for a record without energy, whose energy values are all
// ≤ 1e-20). Decays whose
// times all come out below 0.15 s in a band below 1 kHz are evaluated again
// with time-reversed filtering; the energy ratios keep the forward values.
// A header that is not usable gives the empty result.
DecayBandResult DecayBandEvaluate(const DecayBandRequest& request, const PirParams& header,
                                  const float* samples, float* work);

// Whether a band centre can be filtered at sample rate fs (below 0.707·fs/2).
bool DecayBandUsable(double centre, double fs);

// What the energy decay command says before its window opens:
// kRoomNoSignalText for a record without signal (RoomSignalProblem); when
// the wideband evaluation of the record (estimated tail, truncation) leaves
// one of the values the window shows for it (T30, T20, EDT, Ts; its T user
// lies between marker and cursor, none set yet) not evaluated,
// kRoomShortDecayText when it withheld one (DecayWithheld), else
// kRoomNoDecayText; else nullptr.
const char* RoomDecayProblem(const PirParams& header, const float* samples);

class CRevEstData;
// kRoomNoSignalText when a computed band of the set held no signal (for a
// single response all its bands or none), else kRoomShortDecayText when a
// computed band the windows show (from FirstShownBand on) had a decay value
// withheld, else kRoomNoDecayText when one has a decay value not evaluated
// (the record does not decay), else nullptr: said once by the windows that
// show the set, and only of values they show.
const char* RevEstSignalProblem(const CRevEstData& set);

class CRevEstData {
public:
    static constexpr int kMaxBands = 23;
    // Centre frequencies, wideband (0 Hz) first.
    static const double kOctaveBands[7];
    static const double kOctaveBandsExtended[9];
    static const double kThirdOctaveBands[19];
    static const double kThirdOctaveBandsExtended[23];

    // Third-octave bands with the extended range, noise method of the
    // settings, user range 10 dB, wideband column off, visible; results 0.
    CRevEstData();

    // Type 1: the octave table, anything else the third-octave table (extended
    // 0/1); results and computed flags stay.
    void SetBands(int type, int extended);
    // Computed flags cleared, name emptied, colour index 0.
    void ClearResults();
    // Every band of the table, then BR and TR. Shows "Memory allocation
    // failed!" and changes nothing when the work buffer cannot be had;
    // changes nothing for an unusable header. Returns whether it ran.
    bool Estimate(const float* samples, const PirParams& header);
    // One band into the arrays at that index (work holds n floats). A band
    // outside the table is left alone; one whose centre lies at or above
    // 0.707·fs/2 is marked not computed and its values are 0.
    void EstimateBand(int band, float* work, const PirParams& header, const float* samples);
    // (T20(125) + T20(250)) / (T20(500) + T20(1000)); 0 unless the four bands
    // are computed and the denominator is nonzero.
    void ComputeBassRatio();
    // (T20(2000) + T20(4000)) / (T20(500) + T20(1000)), with the same rules.
    void ComputeTrebleRatio();

    int bandCount = 23;
    int bandType = 3;
    int noiseMethod = kDecayTruncation;
    int extendedRange = 1;
    int widebandColumn = 0;
    int computed[kMaxBands] = {};
    double centre[kMaxBands] = {};
    double tUser[kMaxBands] = {};
    double rUser[kMaxBands] = {};
    double t30[kMaxBands] = {};
    double rT30[kMaxBands] = {};
    double t20[kMaxBands] = {};
    double rT20[kMaxBands] = {};
    double edt[kMaxBands] = {};
    double c80[kMaxBands] = {};
    double c50[kMaxBands] = {};
    double d50[kMaxBands] = {};
    double ts[kMaxBands] = {};
    // Whether the band's C80, C50 and D50 are measured (see DecayBandResult).
    int c80Valid[kMaxBands] = {};
    int c50Valid[kMaxBands] = {};
    int d50Valid[kMaxBands] = {};
    // 1 when the band's T user, T30, T20 (each with its r), EDT or Ts could
    // not be evaluated (DecayBandResult's flags): its value is 0 and means
    // nothing, and the table, the graph and the log show none. 0 for a value
    // evaluated, and in a set filled by hand.
    int noTUser[kMaxBands] = {};
    int noT30[kMaxBands] = {};
    int noT20[kMaxBands] = {};
    int noEdt[kMaxBands] = {};
    int noTs[kMaxBands] = {};
    // 1 when one of the band's decay values was withheld because the
    // record's range above its noise or before its end is too short for it
    // (DecayBandResult::DecayWithheld); 0 in a set filled by hand.
    int withheld[kMaxBands] = {};
    // 1 when the band's record held no energy above 1e-20: its results are
    // the computation's zeros (BR and TR read them), no measured values, and
    // the table, the graph and the log show none of them.
    int noSignal[kMaxBands] = {};
    double userRange = 10.0;
    double br = 0.0;
    double tr = 0.0;
    int visible = 1;
    int colorIndex = 0;
    std::string name;

    // The band's values and availability from a band result (computed flag untouched).
    void SetBandResult(int band, const DecayBandResult& res);
    // Computed, from a record that held signal: its values are measured.
    bool HasValues(int band) const;
    // The first band the table shows: the wideband (band 0) with the
    // wideband column, else band 1, where the parameter graph starts too.
    int FirstShownBand() const { return widebandColumn ? 0 : 1; }
    // HasValues, with a decay value (T user, T30, T20, EDT or Ts) not evaluated.
    bool MissesDecayValues(int band) const;
    // Whether BR is a measured ratio: the four bands it reads (125 … 1000 Hz)
    // are all computed from a record with signal and their T20 evaluated.
    // Otherwise BR is 0 (a band not computed yet, as in the energy decay
    // window's log) or the ratio of the computation's zeros.
    bool BassRatioMeasured() const;

private:
    // The band's T20 sum of two centres, false when one is not computed.
    bool T20Pair(double f1, double f2, double& sum) const;
};
