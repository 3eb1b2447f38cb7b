#include "room/rev_est.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "dsp/filters.h"
#include "platform/message_box.h"
#include "shell/core/sorv_records.h"

namespace {

// Work buffer = the band's energy: samples filtered forwards (or time-reversed)
// when the band has a centre, then squared.
void BandEnergy(const DecayBandRequest& rq, const float* samples, float* work, int n, float fs,
                bool reversed) {
    std::copy(samples, samples + n, work);
    if (rq.centre != 0.0f) {
        if (reversed)
            FiltBandBackward(work, n, rq.bandType, rq.centre, fs);
        else
            FiltBandForward(work, n, rq.bandType, rq.centre, fs);
    }
    EnergySquare(work, n);
}

// What a decay curve's ranges are held against (DecayEndFind): where the
// band's decay ends.
struct BandCurve {
    int tail = 0;
    DecayEnd end;
    bool reversed = false;  // the band was filtered time-reversed
};

// Decay curve of the band energy in work, with the tail used; where its decay
// ends found from the energy up to the record's signal end, from the onset on.
BandCurve BandDecayCurve(const DecayBandRequest& rq, float* work, int n, int signalEnd, int onset, float fs,
                         const DecayEnd* wide, bool reversed, bool tailFound) {
    BandCurve c;
    c.reversed = reversed && rq.centre != 0.0f;
    c.tail = rq.tail > 0 ? rq.tail : DecayNoiseTailLength(work, n, rq.method, fs);
    if (rq.envelope) EnergyEnvelopeDb(work, rq.envelope, n);
    const double bandwidth = rq.centre != 0.0f ? rq.centre / FiltBandQ(rq.bandType) : fs / 2.0;
    // Run backwards, the band filter's start at the signal's end (or a cut)
    // is found from its own impulse response, run out over 20 swings.
    std::vector<double> filterEnergy;
    if (reversed && rq.centre != 0.0f) {
        std::vector<float> h(std::size_t(std::clamp(20.0 / bandwidth * fs, 1.0, double(n) + 1.0)), 0.0f);
        h[0] = 1.0f;
        FiltBandForward(h.data(), int(h.size()), rq.bandType, rq.centre, fs);
        filterEnergy.assign(h.begin(), h.end());
        for (double& e : filterEnergy) e *= e;
    }
    c.end = DecayEndFind(work, n, signalEnd, c.tail, onset, fs, bandwidth, wide, reversed,
                         filterEnergy.empty() ? nullptr : &filterEnergy);
    // A cut onto louder noise: the tail the search found began where the
    // decay's line met the noise's level, before the decay's end.
    if (tailFound && c.end.stepSample >= 0) c.tail = std::min(c.tail, std::clamp(n - c.end.stepSample, 0, n));
    SchroederIntegrate(work, n, c.tail, rq.method);
    return c;
}

// A decay value into its field and flag: 0 (and r 0) when it was not evaluated.
void SetDecayValue(const std::optional<double>& v, double& value, bool& valid, double* r = nullptr) {
    valid = v.has_value();
    value = v.value_or(0.0);
    if (r && !valid) *r = 0.0;
}

// Whether an energy record decays (DecayBandResult::decays): the mean energy
// over its first stretch from the onset lies more than twice (3 dB) above the
// mean over all that follows it up to the signal end. The stretch: 5 ms, at
// least 256 samples (white noise's mean energy over that many swings by well
// under a dB), at most a quarter of the span, at least one sample.
bool EnergyDecays(const float* energy, int onset, int signalEnd, double fs) {
    if (onset < 0 || signalEnd - onset < 2) return false;
    const int span = signalEnd - onset;
    const int stretch = std::clamp(std::max(int(0.005 * fs), 256), 1, std::max(span / 4, 1));
    double first = 0.0, rest = 0.0;
    for (int k = onset; k < onset + stretch; ++k) first += energy[k];
    for (int k = onset + stretch; k < signalEnd; ++k) rest += energy[k];
    return first / stretch > 2.0 * rest / (span - stretch);  // false for a sum that is no number
}

// EDT, T user, T20 and T30 on the decay curve from the onset L, the level
// points searched up to the end E. A level point the curve does not reach
// before E leaves the values of its range not evaluated, and so does a range
// the band's decay does not reach with margin (DecayRangeHeld); in a
// record that decays (res.decays) either value is withheld.
void BandDecayTimes(const DecayBandRequest& rq, const PirParams& header, const float* curve,
                    const BandCurve& made, DecayBandResult& res) {
    const int onset = res.onset, end = res.end;
    constexpr int kNone = -1;  // outside every record: DecayTimeFromRange evaluates nothing
    // A time fitted over [min(a, b), max(a, b)), its lower end the fit's end
    // value lower on the curve; withheld set when the record decays but the
    // range is not held or a level point lies beyond the curve's end (kNone).
    const auto below = [&](int from, double level) {
        for (int k = from; from >= 0 && k < end; ++k)
            if (curve[k] < level) return k;
        return kNone;
    };
    const int h = below(onset, curve[onset] - 5.0);
    const auto belowH = [&](double range) { return h == kNone ? kNone : below(h, curve[h] - range); };
    const int g = belowH(rq.userRangeDb), f = belowH(20.0), e = belowH(30.0);
    // Filtered time-reversed, whether ISO 3382-1 counts the band's decay
    // time (T20, or T30 where T20's level points are not reached) measurable:
    // bandwidth × T at least 4. (Forwards, where it asks 16, a third of that
    // is well above the swing rule's least.)
    double unused = 0;
    std::optional<double> bandT = DecayTimeFromRange(header, curve, f, h, unused);
    if (!bandT) bandT = DecayTimeFromRange(header, curve, e, h, unused);
    const double bandwidth = made.end.swingsPerInterval * header.sampleRate / std::max(1, made.end.width);
    const bool isoMeasurable = made.reversed && bandT && bandwidth * *bandT >= kDecayIsoBandwidthTReversed;
    const auto held = [&](std::optional<double> t, int a, int b, bool& withheld) -> std::optional<double> {
        withheld = false;
        if (!t) {
            withheld = res.decays && (a == kNone || b == kNone);
            return t;
        }
        const int first = std::min(a, b), last = std::max(a, b) - 1;
        const int lowerEnd = curve[last] <= curve[first] ? last : first;
        if (!DecayRangeHeld(made.end, lowerEnd, curve[onset] - curve[lowerEnd], isoMeasurable)) {
            withheld = res.decays;
            return std::nullopt;
        }
        return t;
    };
    int edtEnd = kNone;  // set only when EDT is evaluated
    const std::optional<double> edt = DecayEdt(header, curve, onset, &edtEnd);
    SetDecayValue(held(edt, onset, edtEnd, res.edtWithheld), res.edt, res.edtValid);
    res.rUser = 0.0;
    res.tUserWithheld = false;
    std::optional<double> user;
    if (!rq.userFromCursor)
        user = held(DecayTimeFromRange(header, curve, g, h, res.rUser), g, h, res.tUserWithheld);
    else if (rq.marker >= 0)
        user = held(DecayTimeFromRange(header, curve, rq.marker, rq.cursor, res.rUser), rq.marker, rq.cursor,
                    res.tUserWithheld);
    SetDecayValue(user, res.tUser, res.tUserValid, &res.rUser);
    SetDecayValue(held(DecayTimeFromRange(header, curve, f, h, res.rT20), f, h, res.t20Withheld), res.t20,
                  res.t20Valid, &res.rT20);
    SetDecayValue(held(DecayTimeFromRange(header, curve, e, h, res.rT30), e, h, res.t30Withheld), res.t30,
                  res.t30Valid, &res.rT30);
}

}  // namespace

bool DecayBandResult::DecayEvaluated() const {
    return hasEnergy && tUserValid && t30Valid && t20Valid && edtValid && tsValid;
}

bool DecayBandResult::DecayWithheld() const { return tUserWithheld || t30Withheld || t20Withheld || edtWithheld; }

bool DecayBandUsable(double centre, double fs) { return centre < 0.707 * fs / 2.0; }

DecayBandResult DecayBandEvaluate(const DecayBandRequest& rq, const PirParams& header,
                                  const float* samples, float* work) {
    DecayBandResult res;
    if (!PirHeaderUsable(header)) return res;
    const int n = header.sampleCount;
    const float fs = float(header.sampleRate);

    // Tested before anything is written, so a caller's curve survives a silent record.
    if (!EnergyHasSignal(samples, n)) return res;
    res.hasEnergy = true;
    const int signalEnd = SignalEnd(samples, n);
    std::copy(samples, samples + n, work);
    EnergySquare(work, n);
    res.wideOnset = EnergyOnset(n, work);
    res.decays = EnergyDecays(work, res.wideOnset, signalEnd, fs);
    // How the record's wideband decay ends (its many swings show a cut or a
    // fade in time best): a band's decay ends with it (DecayEndFind).
    std::optional<DecayEnd> wide;
    const int wideTail = rq.centre != 0.0f && res.decays ? DecayNoiseTailLength(work, n, rq.method, fs) : 0;
    if (rq.centre != 0.0f && res.decays) wide = DecayEndFind(work, n, signalEnd, wideTail, res.wideOnset, fs, fs / 2.0);
    const DecayEnd* wideEnd = wide ? &*wide : nullptr;
    // Where the wideband meets its noise, a coloured noise (a log sweep's
    // rises to the highs) may hide a cut that the bands where it lies lower
    // still hold. Whitened by that noise's own spectrum, the record weighs
    // each band by its noise: a cut in time it shows before the wideband's
    // end ends every band's decay there.
    std::optional<DecayEnd> whitened;
    if (wide && wide->evaluable && wide->noiseFound && !wide->cutInTime) {
        std::vector<float> energy;
        if (DecayWhitenedEnergy(samples, n, std::max(0, n - wideTail), signalEnd, energy)) {
            whitened = DecayEndFind(energy.data(), n, signalEnd, DecayNoiseTailLength(energy.data(), n, rq.method, fs),
                                    EnergyOnset(n, energy.data()), fs, fs / 2.0);
            if (whitened->evaluable && whitened->cutInTime && whitened->endSample < wide->endSample) wideEnd = &*whitened;
        }
    }

    BandEnergy(rq, samples, work, n, fs, false);
    res.onset = std::max(EnergyOnset(n, work), res.wideOnset);
    const int tail = rq.tail > 0 ? rq.tail : DecayNoiseTailLength(work, n, rq.method, fs);
    res.end = n - tail;
    if (res.onset < res.end) res.end = n;
    res.c80 = EnergyC80(header, work, res.onset);
    res.c50 = EnergyC50(header, work, res.onset);
    res.d50 = EnergyD50(header, work, res.onset);
    res.c80Valid = EnergyC80Valid(header, work, res.onset);
    res.c50Valid = EnergyC50Valid(header, work, res.onset);
    res.d50Valid = EnergyD50Valid(header, work, res.onset);
    SetDecayValue(EnergyCentreTime(header, work, res.wideOnset, res.end), res.ts, res.tsValid);
    DecayBandRequest forward = rq;
    forward.tail = tail;
    const BandCurve made = BandDecayCurve(forward, work, n, signalEnd, res.onset, fs, wideEnd, false, rq.tail <= 0);
    res.tail = made.tail;
    // A record that does not decay has no decay time in any band: what a band
    // filter's ring after a step (DC) or a burst of noise would give is the
    // filter's own decay, not the record's.
    if (!rq.decayTimes || !res.decays) return res;
    BandDecayTimes(rq, header, work, made, res);

    // Judged on the values every window evaluates alike: T user's range is
    // the window's own (10 dB, or between marker and cursor), and the pass
    // that gives a band's decay times must not depend on it.
    const bool shortDecay = res.edt < 0.15 && res.t20 < 0.15 && res.t30 < 0.15;
    if (shortDecay && rq.centre > 0.0f && rq.centre < 1000.0f) {
        BandEnergy(rq, samples, work, n, fs, true);
        const BandCurve reversed = BandDecayCurve(rq, work, n, signalEnd, res.onset, fs, wideEnd, true, rq.tail <= 0);
        res.tail = reversed.tail;
        BandDecayTimes(rq, header, work, reversed, res);
        res.reversed = true;
    }
    return res;
}

const double CRevEstData::kOctaveBands[7] = {0, 125, 250, 500, 1000, 2000, 4000};
const double CRevEstData::kOctaveBandsExtended[9] = {0, 63, 125, 250, 500, 1000, 2000, 4000, 8000};
const double CRevEstData::kThirdOctaveBands[19] = {0,   100, 125,  160,  200,  250,  315,
                                                   400, 500, 630,  800,  1000, 1250, 1600,
                                                   2000, 2500, 3150, 4000, 5000};
const double CRevEstData::kThirdOctaveBandsExtended[23] = {
    0,   63,  80,  100,  125,  160,  200,  250,  315,  400,  500, 630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};

CRevEstData::CRevEstData() {
    SetBands(3, 1);
    noiseMethod = SorvAcEstParamsGet()->method;
    ClearResults();
}

void CRevEstData::SetBands(int type, int extended) {
    bandType = type;
    extendedRange = extended;
    const double* table;
    if (type == 1) {
        table = extended ? kOctaveBandsExtended : kOctaveBands;
        bandCount = extended ? 9 : 7;
    } else {
        table = extended ? kThirdOctaveBandsExtended : kThirdOctaveBands;
        bandCount = extended ? 23 : 19;
    }
    std::copy(table, table + bandCount, centre);
}

void CRevEstData::ClearResults() {
    std::fill(computed, computed + kMaxBands, 0);
    name.clear();
    colorIndex = 0;
}

bool CRevEstData::Estimate(const float* samples, const PirParams& header) {
    if (!PirHeaderUsable(header)) return false;
    std::vector<float> work;
    try {
        work.resize(std::size_t(header.sampleCount));
    } catch (const std::bad_alloc&) {
        plat::MessageBox("Memory allocation failed!");
        return false;
    }
    for (int band = 0; band < bandCount; ++band) EstimateBand(band, work.data(), header, samples);
    ComputeBassRatio();
    ComputeTrebleRatio();
    return true;
}

void CRevEstData::EstimateBand(int band, float* work, const PirParams& header, const float* samples) {
    if (band < 0 || band >= std::min(bandCount, kMaxBands) || !PirHeaderUsable(header)) return;
    if (!DecayBandUsable(centre[band], header.sampleRate)) {
        // A set kept from an earlier record must not show this band's old results.
        SetBandResult(band, DecayBandResult{});
        computed[band] = 0;
        return;
    }
    DecayBandRequest rq;
    rq.centre = float(centre[band]);
    rq.bandType = bandType;
    rq.method = noiseMethod;
    rq.userRangeDb = userRange;
    SetBandResult(band, DecayBandEvaluate(rq, header, samples, work));
    computed[band] = 1;
}

void CRevEstData::SetBandResult(int band, const DecayBandResult& res) {
    tUser[band] = res.tUser;
    rUser[band] = res.rUser;
    t30[band] = res.t30;
    rT30[band] = res.rT30;
    t20[band] = res.t20;
    rT20[band] = res.rT20;
    edt[band] = res.edt;
    c80[band] = res.c80;
    c50[band] = res.c50;
    d50[band] = res.d50;
    ts[band] = res.ts;
    c80Valid[band] = res.c80Valid;
    c50Valid[band] = res.c50Valid;
    d50Valid[band] = res.d50Valid;
    noTUser[band] = !res.tUserValid;
    noT30[band] = !res.t30Valid;
    noT20[band] = !res.t20Valid;
    noEdt[band] = !res.edtValid;
    noTs[band] = !res.tsValid;
    withheld[band] = res.DecayWithheld();
    noSignal[band] = !res.hasEnergy;
}

bool CRevEstData::HasValues(int band) const {
    return band >= 0 && band < kMaxBands && computed[band] && !noSignal[band];
}

bool CRevEstData::MissesDecayValues(int band) const {
    return HasValues(band) && (noTUser[band] || noT30[band] || noT20[band] || noEdt[band] || noTs[band]);
}

bool CRevEstData::BassRatioMeasured() const {
    int bands = 0;
    for (int b = 0; b < std::min(bandCount, kMaxBands); ++b) {
        if (centre[b] != 125 && centre[b] != 250 && centre[b] != 500 && centre[b] != 1000) continue;
        if (!HasValues(b) || noT20[b]) return false;
        ++bands;
    }
    return bands == 4;
}

const char* RevEstSignalProblem(const CRevEstData& set) {
    const int bands = std::min(set.bandCount, CRevEstData::kMaxBands);
    for (int b = 0; b < bands; ++b)
        if (set.computed[b] && set.noSignal[b]) return kRoomNoSignalText;
    // A set is of one record, which decays or not: a value withheld says
    // its decay is too short (also beside a T user between marker and cursor
    // that holds none), any other value missing that it has none. Only the
    // bands the windows show are asked: a value they do not show (the
    // wideband one, without the wideband column) is said by none of them.
    bool missing = false;
    for (int b = set.FirstShownBand(); b < bands; ++b) {
        if (!set.MissesDecayValues(b)) continue;
        if (set.withheld[b]) return kRoomShortDecayText;
        missing = true;
    }
    return missing ? kRoomNoDecayText : nullptr;
}

const char* RoomDecayProblem(const PirParams& header, const float* samples) {
    if (const char* silent = RoomSignalProblem(header, samples)) return silent;
    if (!samples || !PirHeaderUsable(header)) return nullptr;
    std::vector<float> work;
    try {
        work.resize(std::size_t(header.sampleCount));
    } catch (const std::bad_alloc&) {
        return nullptr;  // the window's own computation says it
    }
    // The wideband values the window shows (its log's wideband column): T user
    // is its own, between marker and cursor, which no marker yet holds.
    DecayBandRequest wideband;
    wideband.userFromCursor = true;
    const DecayBandResult res = DecayBandEvaluate(wideband, header, samples, work.data());
    if (res.t30Valid && res.t20Valid && res.edtValid && res.tsValid) return nullptr;
    return res.DecayWithheld() ? kRoomShortDecayText : kRoomNoDecayText;
}

bool CRevEstData::T20Pair(double f1, double f2, double& sum) const {
    bool has1 = false, has2 = false;
    sum = 0.0;
    for (int b = 0; b < std::min(bandCount, kMaxBands); ++b) {
        if (centre[b] != f1 && centre[b] != f2) continue;
        if (!computed[b]) return false;
        (centre[b] == f1 ? has1 : has2) = true;
        sum += t20[b];
    }
    return has1 && has2;
}

namespace {

double Ratio(bool ok, double num, double den) { return ok && den != 0.0 ? num / den : 0.0; }

}  // namespace

void CRevEstData::ComputeBassRatio() {
    double low = 0, mid = 0;
    const bool ok = T20Pair(125, 250, low) && T20Pair(500, 1000, mid);
    br = Ratio(ok, low, mid);
}

void CRevEstData::ComputeTrebleRatio() {
    double high = 0, mid = 0;
    const bool ok = T20Pair(2000, 4000, high) && T20Pair(500, 1000, mid);
    tr = Ratio(ok, high, mid);
}
