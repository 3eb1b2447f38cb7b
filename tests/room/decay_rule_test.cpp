// The held/not-held rule of every decay time (DecayEndFind, DecayRangeHeld),
// judged over families of records whose decay's end is known in every band:
// decays cut at 10 to 50 dB, followed by silence or by noise from 45 dB below
// to 12 dB above the decay's level at the cut; decays over white, pink and
// brown floors; tails faded by a half-Hann or an exponential window; per-band
// decay times; short records from 20 ms; sparse clean responses of rooms of
// several sizes; and, as controls that keep their values, double slopes, a
// click or a burst inside a decay and genuine decays over floors 45 to 75 dB
// down. At 44.1, 48 and 96 kHz, wideband and in the 1/1 and 1/3 bands, as
// DecayBandEvaluate (what every window uses) gives them.
//
// A range's lower end is found on the band's own curve by the level search;
// its margin is how far the band's decay (known from how the record was made)
// lies there above where the decay ends. No value where the margin falls 3
// dB or more short of kDecayFloorMarginDb; a value wherever it lies 3 dB or
// more beyond, apart from the bands the swing rule (DecayRangeSwings) leaves
// without one: those read " - " too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dsp/filters.h"
#include "room/decay.h"
#include "room/rev_est.h"
#include "tests/room/decay_records.h"
#include "tests/room/room_test_support.h"

namespace {

using roomtest::Header;

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

enum class Colour { kWhite, kPink, kBrown };
enum class Fade { kNone, kHalfHann, kExponential };

// How a record is made. The decay is Gaussian noise from sample 200 falling
// 60 dB in t60 s (per band from t60Low at 63 Hz to t60 at 8 kHz, log-linear
// in frequency, when t60Low is set), or a sparse response of a room of volume
// roomV m³ (direct sound 4 m away, reflections at Poisson times of rate
// 4πc³t²/V, random signs, amplitude e^(−6.9·t/T60)/(c·t)).
struct Recipe {
    std::string family, name;
    int fs = 48000;
    double seconds = 2.0;
    double t60 = 1.0, t60Low = 0;
    double cutDb = 0;                  // the decay cut where it lies this far below its start (0: never)
    bool endAtCut = false;             // the record ends at the cut
    bool noiseAfter = false;           // after the cut: noise (else silence)
    double afterDb = 0;                // that noise's level re the decay's at the cut
    double floorDb = 0;                // a floor throughout, re the decay's start (0: none)
    Colour colour = Colour::kWhite;
    Fade fade = Fade::kNone;
    double fadeFromDb = 0, fadeSeconds = 0;  // where the fade starts (dB below the start), its length
    double secondDb = 0, secondT60 = 0;       // a second, slower decay this far below the first's start
    double clickDb = 0, burstDb = 0;          // a click / 5 ms burst this far above the decay, 15 dB down
    double roomV = 0;                         // sparse response of a room of this volume
    bool genuine = false;                     // a control whose every held value must stay
    unsigned seed = 1;
};

constexpr int kStart = 200;

double T60At(const Recipe& s, double centre) {
    if (s.t60Low <= 0 || centre <= 0) return s.t60;
    const double u = std::clamp(std::log2(centre / 63.0) / 7.0, 0.0, 1.0);
    return s.t60Low * std::pow(s.t60 / s.t60Low, u);
}

// The first decay's level in dB re its start at time t (s from the decay's start).
double DecayDb(const Recipe& s, double centre, double t) {
    const double first = -60.0 * t / T60At(s, centre);
    if (s.secondT60 <= 0) return first;
    return 10 * std::log10(std::pow(10.0, first / 10) + std::pow(10.0, (s.secondDb - 60.0 * t / s.secondT60) / 10));
}

// dB per s the decay falls at t.
double DecaySlope(const Recipe& s, double centre, double t) {
    return (DecayDb(s, centre, t + 0.001) - DecayDb(s, centre, t)) / 0.001;
}

// Unit-power noise: white, pink (the records' FloorNoise, whose white has
// a deviation of 0.3) or brown.
class ColouredNoise {
public:
    ColouredNoise(Colour c, unsigned seed) : colour_(c), floor_(c == Colour::kPink, seed) {}
    double Next() {
        const double v = floor_.Next() / 0.3;
        if (colour_ != Colour::kBrown) return v;
        brown_ = 0.999 * brown_ + v;  // 1/f² above a few Hz
        return brown_ * 0.0447;       // about unit power
    }

private:
    Colour colour_;
    roomtest::FloorNoise floor_;
    double brown_ = 0;
};

// A floor's band power re white noise of the same power per sample, in dB.
double FloorBandDb(const Recipe& s, int bandType, double centre) {
    if (s.colour == Colour::kWhite || centre <= 0) return 0.0;
    static std::map<std::tuple<int, int, int, double>, double> memo;
    const auto key = std::make_tuple(int(s.colour), s.fs, bandType, centre);
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    const int n = s.fs * 2, settle = s.fs / 2;
    std::vector<float> a(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
    ColouredNoise c(s.colour, 5), w(Colour::kWhite, 6);
    for (int i = 0; i < n; ++i) {
        a[std::size_t(i)] = float(c.Next());
        b[std::size_t(i)] = float(w.Next());
    }
    FiltBandForward(a.data(), n, bandType, float(centre), float(s.fs));
    FiltBandForward(b.data(), n, bandType, float(centre), float(s.fs));
    double pa = 0, pb = 0;
    for (int i = settle; i < n; ++i) {
        pa += double(a[std::size_t(i)]) * a[std::size_t(i)];
        pb += double(b[std::size_t(i)]) * b[std::size_t(i)];
    }
    return memo[key] = 10 * std::log10(pa / pb);
}

double CutSeconds(const Recipe& s) { return s.cutDb > 0 ? s.cutDb / 60.0 * s.t60 : kNone; }

std::vector<float> Make(const Recipe& s) {
    const int n = s.endAtCut ? kStart + int(CutSeconds(s) * s.fs) : int(s.seconds * s.fs);
    std::vector<float> x(std::size_t(n), 0.0f);
    std::mt19937 rng(s.seed);
    std::normal_distribution<double> g(0.0, 1.0);
    const double cut = s.cutDb > 0 ? CutSeconds(s) : 1e9;
    if (s.roomV > 0) {
        const double c = 343.0, t0 = 4.0 / c;
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const auto put = [&](double t, double a) {
            const int i = kStart + int(std::lround(t * s.fs));
            if (i < n) x[std::size_t(i)] += float(a);
        };
        put(0, 1.0);
        // Reflections from the direct sound on, their amplitude re the direct sound's.
        for (double t = t0; t - t0 < cut;) {
            const double rate = 4 * std::numbers::pi * c * c * c * t * t / s.roomV;
            // Past one reflection a sample the response is dense: fewer, of
            // the energy of all.
            const double taken = std::min(rate, double(s.fs));
            t += -std::log(1.0 - u(rng)) / taken;
            if (t - t0 >= cut || kStart + (t - t0) * s.fs >= n) break;
            put(t - t0, (u(rng) < 0.5 ? -1 : 1) * std::exp(-6.9 * (t - t0) / s.t60) * t0 / t * std::sqrt(rate / taken));
        }
    } else if (s.t60Low > 0) {
        // A third-octave band of noise per centre, each with its own decay time.
        for (double centre = 50; centre < 0.7 * s.fs / 2; centre *= std::pow(2.0, 1.0 / 3)) {
            std::vector<float> b(static_cast<std::size_t>(n), 0.0f);
            const double t60 = T60At(s, centre);
            for (int i = kStart; i < n && (i - kStart) < cut * s.fs; ++i)
                b[std::size_t(i)] = float(g(rng) * std::pow(10.0, -3.0 * (i - kStart) / s.fs / t60));
            FiltBandForward(b.data(), n, 3, float(centre), float(s.fs));
            for (int i = 0; i < n; ++i) x[std::size_t(i)] += b[std::size_t(i)];
        }
    } else {
        for (int i = kStart; i < n && (i - kStart) < cut * s.fs; ++i) {
            const double t = double(i - kStart) / s.fs;
            x[std::size_t(i)] = float(g(rng) * std::pow(10.0, DecayDb(s, 0, t) / 20));
        }
    }
    // The decay's power per sample at its start: 1 for the noise decays; a
    // sparse response's level 1 ms after its direct sound.
    double startPower = 1.0;
    if (s.roomV > 0) {
        double e = 0;
        const int w = s.fs / 100;
        for (int i = kStart + s.fs / 1000; i < kStart + s.fs / 1000 + w && i < n; ++i)
            e += double(x[std::size_t(i)]) * x[std::size_t(i)];
        startPower = std::max(e / w, 1e-30);
    }
    if (s.clickDb > 0 || s.burstDb > 0) {
        const double t = 15.0 / 60 * s.t60;
        const int at = kStart + int(t * s.fs);
        const double rms = std::pow(10.0, (DecayDb(s, 0, t) + std::max(s.clickDb, s.burstDb)) / 20);
        if (s.clickDb > 0 && at < n) x[std::size_t(at)] += float(rms);
        for (int i = at; s.burstDb > 0 && i < at + s.fs / 200 && i < n; ++i) x[std::size_t(i)] += float(rms * g(rng));
    }
    if (s.fade != Fade::kNone) {
        const double from = s.fadeFromDb / 60 * s.t60;
        for (int i = kStart + int(from * s.fs); i < n; ++i) {
            const double u = (double(i - kStart) / s.fs - from) / s.fadeSeconds;
            const double gain = s.fade == Fade::kHalfHann ? (u >= 1 ? 0.0 : std::pow(std::cos(std::numbers::pi / 2 * u), 2))
                                                          : std::exp(-3 * 6.9 * u * s.fadeSeconds / s.t60);
            x[std::size_t(i)] *= float(gain);
        }
    }
    ColouredNoise floor(s.colour, s.seed + 1000);
    const double floorRms = s.floorDb < 0 ? std::sqrt(startPower) * std::pow(10.0, s.floorDb / 20) : 0.0;
    const double afterRms =
        s.noiseAfter ? std::sqrt(startPower) * std::pow(10.0, (-s.cutDb + s.afterDb) / 20) : 0.0;
    for (int i = 0; i < n; ++i) {
        double v = floorRms * floor.Next();
        if (s.noiseAfter && i >= kStart + cut * s.fs) v += afterRms * g(rng);
        x[std::size_t(i)] += float(v);
    }
    return x;
}

// Where the band's decay ends, in s from its start, and its level there (dB
// re the decay's start): the decay's own, where louder noise follows a cut
// too (the decay goes on below that noise's level up to the cut). A band filtered backwards reads its level at a time
// from the record's next swing (1 / bandwidth) as well: where the record ends
// or is cut, that last swing is no level of the decay (backSwing, in s; 0
// for a band filtered forwards or wideband).
struct End {
    double seconds, db;
};
End DecayEndOf(const Recipe& s, int n, int bandType, double centre, double backSwing = 0.0) {
    End e{double(n - kStart) / s.fs, 0};
    if (s.cutDb > 0) e.seconds = std::min(e.seconds, CutSeconds(s));
    const bool faded = s.fade != Fade::kNone && s.fadeFromDb / 60 * s.t60 < e.seconds;
    if (faded) e.seconds = s.fadeFromDb / 60 * s.t60;
    if (!faded) e.seconds = std::max(0.0, e.seconds - backSwing);
    e.db = DecayDb(s, centre, e.seconds);
    if (s.floorDb < 0) {
        const double floor = s.floorDb + FloorBandDb(s, bandType, centre);
        if (floor >= e.db) {
            // Where the decay sinks to the floor.
            double lo = 0, hi = e.seconds;
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                (DecayDb(s, centre, mid) > floor ? lo : hi) = mid;
            }
            e.seconds = lo;
        }
        e.db = std::max(e.db, floor);
    }
    return e;
}

struct Counts {
    int shown = 0, withheld = 0;          // judged: a value expected and shown, none expected and none shown
    int shownShort = 0, withheldHeld = 0;  // errors: shown 3 dB or more short, withheld 3 dB or more beyond
    int swingExcluded = 0, swingShown = 0;  // bands the swing rule leaves without a value; errors: shown
    int genuineWithheld = 0;               // values of the genuine controls withheld (by any rule)
    int measurableErrors = 0;              // of the errors, those in bands ISO 3382-1 counts measurable
};


void Judge(const Recipe& s, Counts& c, std::vector<std::string>& errors) {
    const std::vector<float> x = Make(s);
    const int n = int(x.size()), fs = s.fs;
    const PirParams hd = Header(fs, n);
    std::vector<std::pair<int, double>> bands = {{1, 0.0}};
    for (double f : CRevEstData::kOctaveBandsExtended)
        if (f > 0) bands.push_back({1, f});
    for (double f : CRevEstData::kThirdOctaveBandsExtended)
        if (f > 0) bands.push_back({3, f});
    std::vector<float> curve(x.size());
    for (const auto& [bandType, centre] : bands) {
        if (centre > 0 && !DecayBandUsable(centre, fs)) continue;
        if (s.t60Low > 0 && centre == 0) continue;  // no one decay time wideband
        DecayBandRequest rq;
        rq.centre = float(centre);
        rq.bandType = bandType;
        const DecayBandResult res = DecayBandEvaluate(rq, hd, x.data(), curve.data());
        if (!res.hasEnergy) continue;
        const double bandwidth = centre > 0 ? centre / FiltBandQ(bandType) : fs / 2.0;
        const End end = DecayEndOf(s, n, bandType, centre, res.reversed ? 1.0 / bandwidth : 0.0);
        const roomtest::RangeEnds ends = roomtest::LowerEnds(curve, res.onset, res.end);
        const struct {
            const char* name;
            int lowerEnd;
            bool valid;
            double value;
        } ranges[] = {{"T30", ends.t30, res.t30Valid, res.t30},
                      {"T20", ends.t20, res.t20Valid, res.t20},
                      {"T10", ends.t10, res.tUserValid, res.tUser},
                      {"EDT", ends.edt, res.edtValid, res.edt}};
        for (const auto& r : ranges) {
            if (r.lowerEnd < 0) continue;  // the level search never reaches it: not evaluated
            const double t = double(r.lowerEnd - 1 - kStart) / fs;
            // How far the decay lies there above its end, and how far the
            // decay's reach from its onset exceeds the range's lower level
            // on the curve (a lower end reached only through the curve's
            // plunge at the end is not held): the smaller.
            const double onsetAt = std::max(0.0, double(res.onset - kStart) / fs);
            const double reach = DecayDb(s, centre, onsetAt) - end.db;
            const double drop = curve[std::size_t(res.onset)] - curve[std::size_t(r.lowerEnd) - 1];
            const double margin = t < end.seconds ? std::min(DecayDb(s, centre, t) - end.db, reach - drop) : -100.0;
            // The swings of the band over its decay down to the range's lower end plus the margin.
            const double slope = DecaySlope(s, centre, std::max(t, 0.0));
            const double swings = bandwidth * (double(r.lowerEnd - res.onset) / fs + kDecayFloorMarginDb / -slope);
            const double needed = kDecayRangeMinSwings;
            char what[256];
            // Whether ISO 3382-1 counts the band's decay time measurable in
            // the direction it was filtered: bandwidth × T above 16
            // forwards, 4 time-reversed.
            const double bandwidthT = bandwidth * 60.0 / -slope;
            const bool measurable = bandwidthT > (res.reversed ? 4.0 : 16.0);
            std::snprintf(what, sizeof what, "%s %s 1/%d %g Hz %s: margin %.1f dB, %.1f swings, B·T %.1f %s, %s",
                          s.family.c_str(), s.name.c_str(), bandType, centre, r.name, margin, swings, bandwidthT,
                          res.reversed ? "reversed" : "forwards", r.valid ? std::to_string(r.value).c_str() : " - ");
            if (s.genuine && margin >= 13.0 && !r.valid) ++c.genuineWithheld;
            // The swing rule excludes bands short of ISO's limit only: filtered
            // time-reversed at B·T 4 or more, a band's early decay may fall
            // faster than its T says, and the rule keeps what the margin holds.
            if (swings < needed * 0.9 && !(res.reversed && measurable)) {
                ++c.swingExcluded;
                if (r.valid) {
                    ++c.swingShown;
                    errors.push_back(std::string("shown below the swing rule: ") + what);
                }
                continue;
            }
            if (swings < needed * 1.1 && !(res.reversed && measurable)) continue;  // left to the estimate
            if (margin <= kDecayFloorMarginDb - 3.0) {
                if (r.valid) {
                    ++c.shownShort;
                    c.measurableErrors += measurable;
                    errors.push_back(std::string("shown short: ") + what);
                } else {
                    ++c.withheld;
                }
            } else if (margin >= kDecayFloorMarginDb + 3.0) {
                if (!r.valid) {
                    ++c.withheldHeld;
                    c.measurableErrors += measurable;
                    errors.push_back(std::string("withheld held: ") + what);
                } else {
                    ++c.shown;
                }
            }
        }
    }
}

// The families' records, their seeds counted from seedBase.
std::vector<Recipe> Families(unsigned seedBase = 100) {
    std::vector<Recipe> v;
    unsigned seed = seedBase;
    const auto add = [&](Recipe s) {
        s.seed = seed++;
        v.push_back(s);
    };
    // Cuts 10 to 50 dB down, then silence (the record ending at the cut or padded).
    for (double t60 : {0.3, 1.0, 2.5})
        for (double cut : {10.0, 20.0, 30.0, 40.0, 50.0}) {
            Recipe s{"cut, then silence", "T60 " + std::to_string(t60) + " cut " + std::to_string(int(cut))};
            s.t60 = t60, s.cutDb = cut, s.seconds = std::min(5.0, cut / 60 * t60 + 0.5);
            s.fs = cut == 30 ? 44100 : cut == 40 ? 96000 : 48000;
            s.seconds = std::min(s.seconds, 262144.0 / s.fs);
            s.endAtCut = cut == 20;
            add(s);
        }
    // Cuts followed by noise from 45 dB below to 12 dB above the decay there.
    for (double t60 : {0.5, 1.0, 2.0})
        for (double cut : {15.0, 25.0, 35.0, 45.0})
            for (double after : {-45.0, -30.0, -20.0, -12.0, -6.0, -2.0, 0.0, 6.0, 12.0}) {
                Recipe s{"cut, then noise",
                       "T60 " + std::to_string(t60) + " cut " + std::to_string(int(cut)) + " noise " + std::to_string(int(after))};
                s.t60 = t60, s.cutDb = cut, s.noiseAfter = true, s.afterDb = after;
                s.fs = after == -12 ? 96000 : after == 6 ? 44100 : 48000;
                s.seconds = std::min(cut / 60 * t60 + 1.0, 262144.0 / s.fs);
                if (cut - after > 60 || (int(cut) + int(after) + int(t60 * 10)) % 3 != 0) continue;  // a spread subset
                add(s);
            }
    // Decays over floors of three colours, 25 to 75 dB down; the deep ones are genuine.
    for (Colour colour : {Colour::kWhite, Colour::kPink, Colour::kBrown})
        for (double t60 : {0.3, 1.0, 3.0})
            for (double floor : {-25.0, -35.0, -45.0, -60.0, -75.0}) {
                Recipe s{colour == Colour::kWhite  ? "white floor"
                       : colour == Colour::kPink ? "pink floor"
                                                 : "brown floor",
                       "T60 " + std::to_string(t60) + " floor " + std::to_string(int(floor))};
                s.t60 = t60, s.floorDb = floor, s.colour = colour;
                s.fs = t60 == 0.3 ? 96000 : 48000;
                s.seconds = std::min(std::max(2.0, 1.5 * t60 * -floor / 60 + 0.5), 262144.0 / s.fs);
                s.genuine = colour == Colour::kWhite && floor <= -45;
                add(s);
            }
    // Tails faded by a window.
    for (Fade fade : {Fade::kHalfHann, Fade::kExponential})
        for (double from : {20.0, 33.0, 45.0}) {
            Recipe s{"faded", std::string(fade == Fade::kHalfHann ? "half-Hann" : "exponential") + " from " +
                                std::to_string(int(from))};
            s.t60 = 1.0, s.floorDb = -65, s.fade = fade, s.fadeFromDb = from, s.fadeSeconds = 0.24;
            s.seconds = from / 60 + 0.24;
            add(s);
        }
    // Per-band decay times, cut or over a floor.
    for (double cut : {0.0, 21.0, 40.0}) {
        Recipe s{"per-band", "2.4 s to 0.4 s cut " + std::to_string(int(cut))};
        s.t60 = 0.4, s.t60Low = 2.4, s.cutDb = cut, s.noiseAfter = cut > 0, s.afterDb = -25, s.floorDb = cut > 0 ? 0 : -55;
        s.seconds = 2.5;
        add(s);
    }
    // Short records from 20 ms, their signal ending while they decay.
    for (double t60 : {0.05, 0.1, 0.2})
        for (double ms : {20.0, 30.0, 60.0, 120.0}) {
            Recipe s{"short", "T60 " + std::to_string(t60) + " " + std::to_string(int(ms)) + " ms"};
            s.t60 = t60, s.seconds = ms / 1000 + kStart / 48000.0;
            add(s);
        }
    // Noise throughout with a cut in it (the file ends while it decays; measurement noise after).
    for (int fs : {44100, 96000}) {
        Recipe s{"noise throughout", "cut 30 then noise at " + std::to_string(fs)};
        s.fs = fs, s.t60 = 0.8, s.cutDb = 30, s.noiseAfter = true, s.afterDb = -20, s.floorDb = -70, s.seconds = 1.5;
        add(s);
    }
    // Sparse clean responses of rooms of several sizes, whole and cut with nothing after.
    for (int fs : {44100, 48000, 96000})
        for (const auto& [volume, t60] : {std::pair{540.0, 3.2}, std::pair{283.5, 2.1}, std::pair{1000.0, 2.6}}) {
            Recipe s{"sparse room", "V " + std::to_string(int(volume)) + " at " + std::to_string(fs)};
            s.fs = fs, s.roomV = volume, s.t60 = t60, s.seconds = std::min(5.0, 262144.0 / fs - 0.01);
            add(s);
            s.family = "sparse room cut", s.cutDb = 27, s.endAtCut = true;
            add(s);
        }
    // Controls: double slopes, a click and a burst inside a decay.
    for (const auto& [second, t2] : {std::pair{-15.0, 2.5}, std::pair{-25.0, 3.0}}) {
        Recipe s{"double slope", "second " + std::to_string(int(second))};
        s.t60 = 0.5, s.secondDb = second, s.secondT60 = t2, s.floorDb = -80, s.seconds = 4.5;
        add(s);
    }
    for (bool click : {true, false}) {
        Recipe s{"click or burst", click ? "click" : "burst"};
        s.t60 = 1.0, s.floorDb = -70, s.seconds = 2.0;
        (click ? s.clickDb : s.burstDb) = click ? 30 : 10;
        add(s);
    }
    return v;
}

// What each family still gets wrong where the band's swing hides its end
// (the goal is none): values shown 3 dB or more short, values withheld 3 dB
// or more beyond, values shown in bands the swing rule excludes (the test
// counts swings from the decay time the record was made with, the rule from
// the decay's mean slope), values of the genuine controls withheld. A change
// that adds to any of them fails here.
struct Bound {
    const char* family;
    int shownShort, withheldHeld, swingShown, genuineWithheld;
};
// In the short records the swing rule, counted from the band's measured
// slope, lets through the lowest third octaves of 0.05 and 0.1 s decays,
// whose curve there is their band filter's own ring (about 0.2 s).
// Where the decay ends at its noise or a fade, its reach from the onset is
// read back from its loudest interval along its line no steeper than that
// line's doubt allows: decays of few intervals (a low band's, or one cut
// early) no longer reach, along a line fitted too steeply, several dB
// further than they fall (white, pink and brown floors and cuts followed by
// noise).
// A cut onto noise louder than the decay there is held against the decay's
// own level at the cut (once against the noise's): 19 values held by 3 to 4
// dB stay withheld where the noise lies within 13 dB of the decay's start
// (its line then starts in that noise), against 103 before.
// A band filtered backwards is judged up to one swing before the record's
// end or a cut, where its level takes in what is no longer there (DecayEndOf):
// most of the values withheld there held no range, and some shown there
// count short (a realisation that decays faster than the record was made).
// Filtered time-reversed, a short record's band whose bandwidth × T reaches
// ISO's 4 keeps every range its margin holds (its early decay falls faster
// than its T says): five of the short records' values shown short lie
// there, counted against the decay the record was made with, which the
// band's filter ring holds up (the short records judged against clean
// twins filtered as the band was lose five values withheld though held by
// 10 dB or more, and gain one shown 6 to 10 dB short).
constexpr Bound kBounds[] = {
    {"cut, then silence", 3, 0, 0, 0}, {"cut, then noise", 5, 19, 0, 0},  {"white floor", 9, 0, 0, 0},
    {"pink floor", 7, 0, 0, 0},        {"brown floor", 6, 0, 0, 0},     {"faded", 7, 3, 0, 0},
    {"per-band", 0, 0, 0, 0},          {"short", 11, 9, 5, 0},          {"noise throughout", 2, 0, 0, 0},
    {"sparse room", 0, 0, 0, 0},        {"sparse room cut", 0, 1, 0, 0},  {"double slope", 0, 0, 0, 0},
    {"click or burst", 0, 0, 0, 0},
};

class DecayRuleFamily : public ::testing::TestWithParam<Bound> {};

TEST_P(DecayRuleFamily, ValuesShownWhereTheDecayReachesTheRangeWithheldWhereItFallsShort) {
    const Bound& bound = GetParam();
    Counts c;
    std::vector<std::string> errors;
    for (const Recipe& s : Families())
        if (s.family == bound.family) Judge(s, c, errors);
    std::printf("%s: %d shown and %d withheld as they should; %d shown short, %d withheld held (%d of them where "
                "ISO 3382-1 counts the band measurable); %d left to the swing rule (%d shown); %d genuine values "
                "withheld\n",
                bound.family, c.shown, c.withheld, c.shownShort, c.withheldHeld, c.measurableErrors, c.swingExcluded,
                c.swingShown, c.genuineWithheld);
    for (const std::string& e : errors) std::printf("  %s\n", e.c_str());
    EXPECT_LE(c.swingShown, bound.swingShown) << "the swing rule withholds the bands it excludes";
    EXPECT_LE(c.shownShort, bound.shownShort);
    EXPECT_LE(c.withheldHeld, bound.withheldHeld);
    EXPECT_LE(c.genuineWithheld, bound.genuineWithheld);
    EXPECT_GT(c.shown + c.withheld, 50) << "the family judges values both ways";
}

INSTANTIATE_TEST_SUITE_P(Families, DecayRuleFamily, ::testing::ValuesIn(kBounds), roomtest::FamilyName());

// A window fading slowly into a floor not far below: the half-Hann of the
// faded family from 45 dB down, over 0.24 s onto a floor 20 dB below its
// start, falls only about 8 dB over the run after it first falls faster, so
// it never lies 10 dB down there; it lies below the decay's line continued,
// and its start is the decay's end, wideband (before, the decay ran on to
// the record's end in most realisations).
TEST(DecayRuleFade, AWindowFadingSlowlyIntoAFloorNotFarBelowEndsTheDecay) {
    Recipe s;
    for (const Recipe& r : Families())
        if (r.family == "faded" && r.name == "half-Hann from 45") s = r;
    ASSERT_EQ(s.fade, Fade::kHalfHann);
    const double windowStart = s.fadeFromDb / 60 * s.t60;
    for (unsigned seed = 60000; seed < 60012; ++seed) {
        SCOPED_TRACE(seed);
        s.seed = seed;
        const std::vector<float> x = Make(s);
        const int n = int(x.size());
        std::vector<float> e(x);
        EnergySquare(e.data(), n);
        const DecayEnd wide = DecayEndFind(e.data(), n, SignalEnd(x.data(), n),
                                           DecayNoiseTailLength(e.data(), n, kDecayTruncation, float(s.fs)),
                                           EnergyOnset(n, e.data()), s.fs, s.fs / 2.0);
        EXPECT_TRUE(wide.cutInTime && wide.faded);
        const double found = double(wide.endSample - kStart) / s.fs;
        EXPECT_GT(found, windowStart - 0.01);
        EXPECT_LT(found, windowStart + 0.06);
    }
}

// And the kind it must not take for a fade: simulated rooms (a direct sound,
// silence, then reflections) with noise throughout, 60 dB below the direct
// sound. A band's slope from its loudest interval, the direct sound, through
// that silence misses its decay's, and the decay sinking into the noise lies
// below a line so continued: no octave band's decay ends at a fade, and
// every one keeps its EDT (a band's own slow "fade" once withheld the 2 kHz
// octave's T10 and EDT of the 2,000 m³ room).
TEST(DecayRuleFade, SparseRoomsWithNoiseThroughoutHaveNoFade) {
    const int fs = 44100;
    // Of 1.5 s and 3 s (the reflections' count grows as t³ / V).
    for (const auto& [volume, t60, seconds] : {std::tuple{200.0, 0.8, 1.5}, std::tuple{2000.0, 2.0, 3.0}})
        for (unsigned seed : {11u, 12u}) {
            SCOPED_TRACE(testing::Message() << volume << " m3, seed " << seed);
            std::vector<float> x = roomtest::SimulatedRoom(seed, fs, t60, volume, 3.0, seconds);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> u(-1, 1);
            float peak = 0;
            for (float v : x) peak = std::max(peak, std::fabs(v));
            for (float& v : x) v += float(peak * 1e-3 * u(rng));
            const int n = int(x.size());
            const PirParams hd = Header(fs, n);
            std::vector<float> e(x);
            EnergySquare(e.data(), n);
            const int signalEnd = SignalEnd(x.data(), n), wideOnset = EnergyOnset(n, e.data());
            const DecayEnd wide = DecayEndFind(e.data(), n, signalEnd,
                                               DecayNoiseTailLength(e.data(), n, kDecayTruncation, float(fs)),
                                               wideOnset, fs, fs / 2.0);
            EXPECT_FALSE(wide.faded);
            std::vector<float> curve(x.size());
            for (double centre : CRevEstData::kOctaveBandsExtended) {
                if (centre <= 0) continue;
                SCOPED_TRACE(centre);
                DecayBandRequest rq;
                rq.centre = float(centre);
                rq.bandType = 1;
                const DecayBandResult res = DecayBandEvaluate(rq, hd, x.data(), curve.data());
                EXPECT_TRUE(res.edtValid);
                std::vector<float> b(x);
                FiltBandForward(b.data(), n, 1, float(centre), float(fs));
                EnergySquare(b.data(), n);
                const DecayEnd end = DecayEndFind(b.data(), n, signalEnd,
                                                  DecayNoiseTailLength(b.data(), n, kDecayTruncation, float(fs)),
                                                  std::max(EnergyOnset(n, b.data()), wideOnset), fs,
                                                  centre / FiltBandQ(1), &wide);
                EXPECT_FALSE(end.faded);
            }
        }
}

// Records of the families made with other seeds, whose realisation showed a
// fault the families' own seeds do not: each record's errors both ways, and
// how many it may keep (those of a band whose noise tail, as the tail search
// finds it, is the decay itself, and values within a few dB of the
// tolerance's edge).
struct Realisation {
    unsigned seedBase;
    const char* family;
    const char* name;
    int errors;
};
constexpr Realisation kRealisations[] = {
    // The wideband sinks slowly into its floor (its low bands decay in
    // 2.4 s): no cut there, so no band's decay ends at it.
    {13000, "per-band", "2.4 s to 0.4 s cut 0", 0},
    // A brown floor's wideband level wanders: no cut where it dips. One
    // value 2 dB beyond the tolerance's edge (a 315 Hz third octave's EDT,
    // time-reversed) is withheld by its onset level's doubt.
    {17000, "brown floor", "T60 0.300000 floor -25", 0},
    {17000, "brown floor", "T60 0.300000 floor -35", 1},
    // The 80 Hz third octave falls 25 dB onto the floor in 0.8 s, then
    // wanders about it for 40 intervals (swings), too far for the tail
    // search: that flat stretch is its noise (its T10 read 6.55 s, its
    // lower end past the decay's end).
    {4000, "brown floor", "T60 3.000000 floor -35", 0},
    // The first reflection comes late, so each band filter's ring after the
    // direct sound falls into digital silence before the decay. In the 2 kHz
    // third octave the tail search takes all of the decay for noise.
    {21000, "sparse room", "V 1000 at 44100", 4},
    {5000, "sparse room", "V 283 at 44100", 0},
    // The per-band record's noise passes each band's own filter after the
    // cut: the wideband falls faster at once, and by a cliff's 10 dB only
    // 0.1 s later. Four values near the tolerance's edge stay.
    {9000, "per-band", "2.4 s to 0.4 s cut 40", 4},
    // Run backwards, a band filter starts at a cut as at the record's end.
    // One value near the tolerance's edge stays.
    {9000, "cut, then noise", "T60 0.500000 cut 15 noise -20", 1},
    // The tail search finds no tail in the 160 Hz third octave, which falls
    // 20 dB onto the floor and stays there for 1.5 s: that flat stretch is
    // its noise (its EDT read 2.42 s, its lower end in the floor).
    {100, "pink floor", "T60 1.000000 floor -35", 0},
    // The wideband tail search takes the last 6 ms of a clean 60 ms decay
    // for noise; lying on the decay's line, it is the decay's own. So the
    // 8 kHz third octave's last intervals, which swing low, are that band's
    // tail below the decay's line, not its noise (T10 and EDT were shown
    // 3–7 dB short).
    {100, "short", "T60 0.200000 60 ms", 0},
    // Run backwards, where the tail search took the band's last swings for
    // noise, the decay holds up to its filter's start (1/1 250 Hz EDT, 15 dB
    // beyond, was withheld). Three left lie in third octaves filtered
    // forwards with bandwidth × T of 11–14; the fourth, 1/3 400 Hz T10, is
    // shown 4.2 dB within the margin, and 1/1 125 Hz T10 and EDT 2.9 and
    // 6.9 dB, their bands filtered time-reversed at a bandwidth × T of 4.2
    // to 4.4, where ISO counts them measurable.
    {100, "short", "T60 0.050000 30 ms", 6},
    // The 63–160 Hz third octaves decay over 5 to 10 intervals onto the
    // floor: read back to the onset along a line fitted too steeply, their
    // reach exceeded their fall by several dB, and six of their EDT and T10
    // were shown 3–13 dB short. One stays, 3.6 dB short.
    {100, "white floor", "T60 0.300000 floor -25", 1},
};

TEST(DecayRuleRealisations, RecordsWhoseRealisationShowedAFaultKeepTheirValues) {
    for (const Realisation& r : kRealisations) {
        SCOPED_TRACE(std::string(r.family) + " " + r.name + ", seeds from " + std::to_string(r.seedBase));
        Counts c;
        std::vector<std::string> errors;
        int found = 0;
        for (const Recipe& s : Families(r.seedBase))
            if (s.family == r.family && s.name == r.name) Judge(s, c, errors), ++found;
        ASSERT_EQ(found, 1);
        for (const std::string& e : errors) std::printf("  %s\n", e.c_str());
        EXPECT_LE(c.shownShort + c.withheldHeld, r.errors);
        EXPECT_GT(c.shown + c.withheld, 20) << "the record judges its values";
    }
}

}  // namespace

namespace {

// A clean exponential decay of 120 dB/s at 48 kHz that the record's end cuts
// 0.5 s after its start (60 dB down), in a band 100 Hz wide (intervals of
// one swing, 480 samples): where its decay ends and what it holds, when the
// band was filtered forwards (or not at all) and when time-reversed, whose
// filter starts at the record's end.
TEST(DecayEndAtTheSignalsEnd, ForwardsTheDecayReachesTheEndBackwardsItLeavesItsFiltersStart) {
    constexpr int fs = 48000, n = fs / 2;
    constexpr double dbPerSample = -120.0 / fs, bandwidth = 100.0;
    std::vector<float> energy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) energy[std::size_t(i)] = float(std::pow(10.0, dbPerSample * (i + 0.5) / 10.0));
    const auto levelAt = [&](int i) { return dbPerSample * i; };
    // A lower end whose level lies `above` dB above the end's.
    const auto lowerEndAbove = [&](const DecayEnd& e, double above) {
        return int(std::lround((e.endDb + above) / dbPerSample));
    };
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "filtered backwards" : "filtered forwards");
        const DecayEnd e = DecayEndFind(energy.data(), n, n, 0, 0, fs, bandwidth, nullptr, backwards);
        ASSERT_TRUE(e.evaluable);
        ASSERT_EQ(e.width, 480);
        // Forwards: the last interval's middle. Backwards: one swing (1 /
        // bandwidth, 480 samples) before the signal's end.
        const int expected = backwards ? n - 480 : n - 240;
        EXPECT_EQ(e.endSample, expected);
        EXPECT_NEAR(e.endDb, levelAt(expected), 0.05);
        EXPECT_TRUE(DecayRangeHeld(e, lowerEndAbove(e, kDecayFloorMarginDb + 0.5)));
        EXPECT_FALSE(DecayRangeHeld(e, lowerEndAbove(e, kDecayFloorMarginDb - 0.5)));
        EXPECT_FALSE(DecayRangeHeld(e, e.endSample));
    }
    // A record of 30 ms (the intervals shortened to 5 ms, half a swing):
    // backwards the decay still ends one swing (10 ms) before the end.
    const int m = fs * 3 / 100;
    const DecayEnd shortRecord = DecayEndFind(energy.data(), m, m, 0, 0, fs, bandwidth, nullptr, true);
    ASSERT_TRUE(shortRecord.evaluable);
    EXPECT_EQ(shortRecord.endSample, m - 480);
    EXPECT_NEAR(shortRecord.endDb, levelAt(m - 480), 0.05);

    // Given the filter's response, its start follows from it and the decay:
    // for h²(τ) = e^(−τ/τh), the energy at u before the end holds 1 − q^u of
    // the whole, q = e^(−1/τh)·10^(dB per sample / 10); the decay ends where
    // q^u first falls to 1 − 10^(−0.05) (0.5 dB short). Steady noise
    // through this response starts 480 samples (one swing) before the end;
    // the decay of 120 dB/s, which the filter takes in sooner, 426 before.
    for (double rate : {0.0, dbPerSample}) {
        SCOPED_TRACE(rate == 0.0 ? "steady noise" : "the decay");
        const double tauH = 480.0 / -std::log(1.0 - std::pow(10.0, -kDecayFilterStartDb / 10.0));
        std::vector<double> response(static_cast<std::size_t>(20 * 480));
        for (std::size_t t = 0; t < response.size(); ++t) response[t] = std::exp(-double(t) / tauH);
        const double q = std::exp(-1.0 / tauH) * std::pow(10.0, rate / 10.0);
        const int u = int(std::ceil(std::log(1.0 - std::pow(10.0, -kDecayFilterStartDb / 10.0)) / std::log(q)));
        EXPECT_NEAR(u, rate == 0.0 ? 480 : 426, 1);
        if (rate == 0.0) {
            std::vector<float> steady(static_cast<std::size_t>(n), 1.0f);
            // Steady noise has no decay to end: its filter start alone is
            // judged, through a decay of a slope too small to matter.
            for (int i = 0; i < n; ++i) steady[std::size_t(i)] = float(std::pow(10.0, -1e-6 * i));
            const DecayEnd e = DecayEndFind(steady.data(), n, n, 0, 0, fs, bandwidth, nullptr, true, &response);
            EXPECT_NEAR(e.endSample, n - u, 1);
        } else {
            const DecayEnd e = DecayEndFind(energy.data(), n, n, 0, 0, fs, bandwidth, nullptr, true, &response);
            ASSERT_TRUE(e.evaluable);
            EXPECT_NEAR(e.endSample, n - u, 1);
            EXPECT_NEAR(e.endDb, levelAt(e.endSample), 0.05);
        }
    }
}

// A short decay run backwards (60 ms, six intervals of one swing) falls 1 dB
// an interval, but its band's swings leave the three levels the filter's
// start is read from (the loudest, the third, up to a swing before the end)
// falling 6 dB an interval. The filter starts no sooner than the decay's
// own rate allows (445 samples before the end, 0.5 dB short): a slope from
// so few levels is taken no steeper than its doubt, here none at all
// (steady noise, 480). Read at face value it would start 277 samples before
// the end, where the band already lacks 1.5 dB, and the decay's end level
// would be read off the steep line through the filter's start.
TEST(DecayEndAtTheSignalsEnd, BackwardsTheFiltersStartIsNotReadFromAFewSwingingLevels) {
    constexpr int fs = 48000, width = 480, n = 6 * width;
    constexpr double bandwidth = 100.0;
    const double tauH = 480.0 / -std::log(1.0 - std::pow(10.0, -kDecayFilterStartDb / 10.0));
    std::vector<double> response(static_cast<std::size_t>(20 * 480));
    for (std::size_t t = 0; t < response.size(); ++t) response[t] = std::exp(-double(t) / tauH);
    // The band's swings: each interval's level about the decay (the first
    // two below it, as a band filter's rise), then the filter's start.
    constexpr double swing[] = {-6.0, -4.0, 0.0, -2.0, -12.0, 0.0};
    std::vector<float> energy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double db = -1.0 * i / width + swing[i / width];
        energy[std::size_t(i)] = float(std::pow(10.0, db / 10.0) * (1.0 - std::exp(-double(n - i) / tauH)));
    }
    const DecayEnd e = DecayEndFind(energy.data(), n, n, 0, 0, fs, bandwidth, nullptr, true, &response);
    ASSERT_EQ(e.width, width);
    EXPECT_LE(e.endSample, n - 445) << "the decay's end lies in its filter's start";
    EXPECT_GE(e.endSample, n - 481);
}

}  // namespace

namespace {

// The values of a record, wideband and in the 1/1 and 1/3 bands (1/1 only
// when `thirds` is false), as "1/<bands> <centre> Hz <name>": those withheld,
// or those shown (with their value) of the names given.
std::vector<std::string> Values(const std::vector<float>& x, int fs, bool shown, const std::vector<std::string>& names,
                                bool thirds = true) {
    const int n = int(x.size());
    const PirParams hd = Header(fs, n);
    std::vector<float> curve(x.size());
    std::vector<std::pair<int, double>> bands = {{1, 0.0}};
    for (double f : CRevEstData::kOctaveBandsExtended)
        if (f > 0 && DecayBandUsable(f, fs)) bands.push_back({1, f});
    for (double f : CRevEstData::kThirdOctaveBandsExtended)
        if (thirds && f > 0 && DecayBandUsable(f, fs)) bands.push_back({3, f});
    std::vector<std::string> found;
    for (const auto& [bandType, centre] : bands) {
        DecayBandRequest rq;
        rq.centre = float(centre);
        rq.bandType = bandType;
        const DecayBandResult res = DecayBandEvaluate(rq, hd, x.data(), curve.data());
        const std::string band = "1/" + std::to_string(bandType) + " " + std::to_string(int(centre)) + " Hz ";
        for (const auto& [name, valid, value] :
             {std::tuple{"T30", res.t30Valid, res.t30}, {"T20", res.t20Valid, res.t20}, {"T10", res.tUserValid, res.tUser},
              {"EDT", res.edtValid, res.edt}})
            if (valid == shown && std::find(names.begin(), names.end(), name) != names.end())
                found.push_back(band + name + (shown ? " " + std::to_string(value) : ""));
    }
    return found;
}
const std::vector<std::string> kAllValues = {"T30", "T20", "T10", "EDT"};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += e + "; ";
    return s;
}

// Four early reflections standing apart from the diffuse decay: impulses of
// 1.0, 0.6, −0.7 and 0.5 at samples 441, 529, 573 and 661 (44.1 kHz), 10 ms
// of digital silence, then noise decaying 60 dB in 1.4 s whose first
// millisecond holds stepDb less energy than the impulses, for 1.5 s (64 dB
// of straight decay).
std::vector<float> EarlyReflectionsThenDecay(double stepDb, unsigned seed) {
    const int fs = 44100, n = fs * 3 / 2;
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    const std::pair<int, double> impulses[] = {{441, 1.0}, {529, 0.6}, {573, -0.7}, {661, 0.5}};
    double impulseEnergy = 0;
    for (const auto& [at, a] : impulses) x[std::size_t(at)] = float(a), impulseEnergy += a * a;
    const int from = 662 + fs / 100;
    const double sigma = std::sqrt(impulseEnergy * std::pow(10.0, -stepDb / 10.0) / (fs / 1000.0));
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, sigma);
    for (int i = from; i < n; ++i) x[std::size_t(i)] = float(g(rng) * std::pow(10.0, -3.0 * (i - from) / fs / 1.4));
    return x;
}

// The decay's lines start where its curve lies 5 dB down: the reflections
// above it end nothing, and every wideband and octave value is shown (the
// line through them once made the step down to the decay a cut).
TEST(DecayRuleEarlySound, ReflectionsStandingApartFromTheDecayEndNothing) {
    for (double stepDb : {10.0, 15.0, 20.0, 25.0})
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "step " << stepDb << " dB, seed " << seed);
            const std::vector<std::string> withheld = Values(EarlyReflectionsThenDecay(stepDb, seed), 44100, false, kAllValues, false);
            EXPECT_TRUE(withheld.empty()) << Joined(withheld);
        }
}

// The near-silence between a large room's sparse early reflections (a
// measurement's noise 110 dB below the direct sound) is no level of its
// decay. A 20,000 m³ response at 96 kHz: the direct sound, five image-like
// reflections, then from the mixing time (0.002·V^(1/3) s) reflections at
// Poisson times of rate 4πc³t²/V (amplitude 1/(c·t), random signs) decaying
// with T60 2 s, cut where they lie 35 dB below their level at 100 ms, then
// noise 10 dB below the decay there. Every octave keeps its EDT and T10. The
// gaps' levels once drew the wideband's line so flat that the decay ended
// 90 ms before the cut, at a "fade"; and where the silence after the early
// reflections lasts 45 ms, the tail search takes all from 60 ms on for
// noise, which once made the last early reflection a cut.
TEST(DecayRuleEarlySound, NearSilenceBetweenSparseReflectionsEndsNothing) {
    const int fs = 96000, n = 2 * fs;
    constexpr double kVolume = 20000, kSound = 343, kT60 = 2.0, kDirect = 4.0 / kSound;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::normal_distribution<double> g(0.0, 1.0);
        std::vector<double> x(static_cast<std::size_t>(n), 0.0);
        x[kStart] = 1.0;
        for (double t = kDirect + 0.002 * std::cbrt(kVolume);;) {
            const double rate = 4 * std::numbers::pi * std::pow(kSound, 3) * t * t / kVolume, taken = std::min(rate, double(fs));
            t += -std::log(1.0 - u(rng)) / taken;
            const long i = kStart + std::lround((t - kDirect) * fs);
            if (i >= n) break;
            x[std::size_t(i)] += (u(rng) < 0.5 ? -1 : 1) * kDirect / t * std::sqrt(rate / taken) * std::exp(-6.9 * t / kT60);
        }
        // Before the mixing time, five image-like reflections.
        const double mixing = 0.002 * std::cbrt(kVolume);
        for (int k = 0; k < 5; ++k) {
            const double t = (0.1 + 0.9 * u(rng)) * mixing;
            x[std::size_t(kStart + std::lround(t * fs))] += (u(rng) < 0.5 ? -1 : 1) * (0.4 + 0.5 * u(rng)) * kDirect / (kDirect + t);
        }
        const int cut = kStart + int((0.1 + 35.0 / 60 * kT60) * fs);
        double before = 0;
        for (int i = cut - fs / 50; i < cut; ++i) before += x[std::size_t(i)] * x[std::size_t(i)];
        const double after = std::sqrt(before / (fs / 50)) * std::pow(10.0, -10.0 / 20);
        std::vector<float> record(x.size());
        for (int i = 0; i < n; ++i)
            record[std::size_t(i)] = float((i < cut ? x[std::size_t(i)] : after * g(rng)) + std::pow(10.0, -110.0 / 20) * g(rng));
        const std::vector<std::string> withheld = Values(record, fs, false, {"EDT", "T10"}, false);
        EXPECT_TRUE(withheld.empty()) << Joined(withheld);
    }
}

// A burst of noise inside a decay that falls back onto it ends nothing: a
// Hann-shaped burst of 5 to 50 ms, 6 to 20 dB above a decay of T60 1.0 s
// (2 s at 48 kHz, 120 dB of decay, no floor) where it lies 15 dB down. Its
// fall once read as a fade that ended every band.
TEST(DecayRuleEarlySound, ABurstThatFallsBackOntoTheDecayWithholdsNothing) {
    const int fs = 48000, n = 2 * fs;
    for (double ms : {5.0, 13.0, 20.0, 27.5, 40.0, 50.0})
        for (double aboveDb : {6.0, 10.0, 20.0}) {
            SCOPED_TRACE(testing::Message() << ms << " ms, " << aboveDb << " dB above");
            std::mt19937 rng(unsigned(ms * 10 + aboveDb));
            std::normal_distribution<double> g(0.0, 1.0);
            std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
            for (int i = kStart; i < n; ++i) x[std::size_t(i)] = float(g(rng) * std::pow(10.0, -3.0 * (i - kStart) / fs));
            const int at = kStart + fs / 4, length = int(ms / 1000 * fs);
            const double rms = std::pow(10.0, (-15.0 + aboveDb) / 20);
            for (int i = 0; i < length && at + i < n; ++i)
                x[std::size_t(at + i)] += float(rms * g(rng) * std::pow(std::sin(std::numbers::pi * i / length), 2) * std::sqrt(8.0 / 3));
            const std::vector<std::string> withheld = Values(x, fs, false, kAllValues);
            EXPECT_TRUE(withheld.empty()) << Joined(withheld);
        }
}

// A short fade is found however short it is: a decay of T60 0.212 or 0.25 s
// (44.1 kHz) faded out from 19.5 or 20 dB down over 16 to 30 ms, by a gain
// falling exponentially to -60 dB, linearly, or as a half-Hann, then
// silence. The decay ends at the fade's start, 20 dB down: no T20 or T30
// is held in any band, nor T10 (25 dB with its margin) wideband and from
// 1 kHz up (a lower band's realised decay over these 80 ms may lie several
// dB off the decay the record was made with). Wideband T30 once read 0.14 s.
TEST(DecayRuleFade, AShortFadeEndsTheDecayWhereItStarts) {
    const int fs = 44100, n = fs;
    enum Shape { kExponential, kLinear, kHann };
    for (const auto& [t60, fromDb] : {std::pair{0.212, 19.5}, {0.25, 20.0}})
        for (double ms : {16.0, 20.0, 26.0, 30.0})
            for (Shape shape : {kExponential, kLinear, kHann})
                for (unsigned seed : {1u, 2u}) {
                    SCOPED_TRACE(testing::Message() << "T60 " << t60 << ", " << ms << " ms, shape " << shape << ", seed " << seed);
                    std::mt19937 rng(seed);
                    std::normal_distribution<double> g(0.0, 1.0);
                    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
                    const int from = kStart + int(fromDb / 60 * t60 * fs), length = int(ms / 1000 * fs);
                    for (int i = kStart; i < std::min(n, from + length); ++i) {
                        const double u = std::max(0.0, double(i - from) / length);
                        const double gain = shape == kExponential ? std::exp(-6.9 * u)
                                            : shape == kLinear    ? 1.0 - u
                                                                  : std::pow(std::cos(std::numbers::pi / 2 * u), 2);
                        x[std::size_t(i)] = float(gain * g(rng) * std::pow(10.0, -3.0 * (i - kStart) / fs / t60));
                    }
                    std::vector<std::string> shown;
                    for (const std::string& v : Values(x, fs, true, {"T30", "T20", "T10"}))
                        if (v.find("T10") == std::string::npos || v.find(" 0 Hz") != std::string::npos ||
                            std::atoi(v.c_str() + 4) >= 1000)
                            shown.push_back(v);
                    EXPECT_TRUE(shown.empty()) << Joined(shown);
                }
}

// The swing rule withholds nothing ISO 3382-1 counts measurable: a band
// filtered time-reversed whose T20 gives a bandwidth × T of 4 or more keeps
// every range its decay holds, though its early decay falls faster over
// its first swing than that T. Clean decays of T60 0.05 to 0.1 s (44.1 kHz,
// 120 ms, no noise: every range is held by far more than its margin), the
// third octaves below 1 kHz (filtered time-reversed for such short decays):
// EDT and T10 were withheld there by the swing rule counted on the early
// slope (1/3 315 Hz: B·T20 6, its EDT's swings 0.8).
TEST(DecayRuleSwings, ABandIsoCountsMeasurableKeepsItsShortRanges) {
    const int fs = 44100, n = kStart + fs * 120 / 1000;
    int judged = 0;
    for (double t60 : {0.05, 0.1})
        for (unsigned seed : {1u, 2u, 3u}) {
            std::mt19937 rng(seed);
            std::normal_distribution<double> g(0.0, 1.0);
            std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
            for (int i = kStart; i < n; ++i) x[std::size_t(i)] = float(g(rng) * std::pow(10.0, -3.0 * (i - kStart) / fs / t60));
            std::vector<float> curve(x.size());
            for (double centre : CRevEstData::kThirdOctaveBandsExtended) {
                if (centre <= 0 || centre >= 1000) continue;
                SCOPED_TRACE(testing::Message() << "T60 " << t60 << ", seed " << seed << ", 1/3 " << centre << " Hz");
                DecayBandRequest rq;
                rq.centre = float(centre);
                rq.bandType = 3;
                const DecayBandResult res = DecayBandEvaluate(rq, Header(fs, n), x.data(), curve.data());
                if (!res.reversed || !res.t20Valid || centre / FiltBandQ(3) * res.t20 < 4.0) continue;
                ++judged;
                EXPECT_FALSE(res.edtWithheld);
                EXPECT_FALSE(res.tUserWithheld);
            }
        }
    EXPECT_GT(judged, 10) << "bands filtered time-reversed at B·T20 of 4 or more";
}

// Only relative levels decide: a clean simulated room (2,000 m³, float)
// scaled by 1/1000 or by 1000 shows and withholds what it shows and
// withholds at its own scale, with the same values to float rounding (a
// band's energy below 1e-20 once counted as silence, so a band decaying far
// down lost values at one scale and kept them at another).
TEST(DecayRuleLevels, AScaledRecordKeepsItsValues) {
    const int fs = 44100;
    for (unsigned seed : {2u, 3u})
        for (double t60 : {0.5, 1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", T60 " << t60);
            const std::vector<float> x = roomtest::SimulatedRoom(seed, fs, t60, 2000.0, 4.0, 3.0);
            const std::vector<std::string> shown = Values(x, fs, true, kAllValues);
            for (float scale : {1e-3f, 1e3f}) {
                SCOPED_TRACE(scale);
                std::vector<float> y(x);
                for (float& v : y) v *= scale;
                const std::vector<std::string> scaled = Values(y, fs, true, kAllValues);
                ASSERT_EQ(scaled.size(), shown.size()) << Joined(shown) << "\n" << Joined(scaled);
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    const std::size_t at = shown[k].rfind(' ');
                    EXPECT_EQ(scaled[k].substr(0, at), shown[k].substr(0, at));
                    EXPECT_NEAR(std::atof(scaled[k].c_str() + at), std::atof(shown[k].c_str() + at),
                                1e-2 * std::atof(shown[k].c_str() + at)) << shown[k];
                }
            }
        }
}

}  // namespace

namespace {

// A decay of T60 0.3 s at 48 kHz cut 25 dB down, then noise 15 dB below the
// cut up to the end of an impulse file of 8192 samples, under a log sweep's
// measurement noise, which rises to the highs (white noise differenced, 6 dB
// per octave), noiseDb below the decay's start throughout: the wideband
// meets that noise before the cut, while the octaves up to 2 kHz, whose
// noise lies far lower, hold the cut. No band shows a T20 or T30 (their
// ranges reach 35 and 45 dB down, past the cut), and the octaves from 500 Hz
// to 2 kHz keep their EDT (held by 5 dB).
TEST(DecayRuleTiltedNoise, ACutHiddenInTheWidebandByNoiseRisingToTheHighsEndsTheBandsThatHoldIt) {
    constexpr int fs = 48000, n = 32768, start = 300;
    for (const double noiseDb : {-25.0, -23.0})
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("noise " + std::to_string(int(noiseDb)) + " dB, seed " + std::to_string(seed));
            std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
            std::mt19937 rng(seed);
            std::normal_distribution<double> g(0.0, 0.1);
            double previous = 0;
            for (int i = 0; i < n; ++i) {
                double v = 0;
                if (i >= start && i < start + 8192) {
                    const double db = -60.0 * (i - start) / fs / 0.3;
                    v = g(rng) * std::pow(10.0, (db > -25.0 ? db : -40.0) / 20);
                }
                const double w = g(rng);
                v += (w - previous) / std::sqrt(2.0) * std::pow(10.0, noiseDb / 20);
                previous = w;
                x[std::size_t(i)] = float(v);
            }
            const PirParams hd = Header(fs, n);
            std::vector<float> curve(x.size());
            for (const auto& [bandType, centres] :
                 {std::pair{1, std::vector<double>{63, 125, 250, 500, 1000, 2000, 4000, 8000}},
                  std::pair{3, std::vector<double>{100, 160, 250, 400, 630, 1000, 1600, 2500}}})
                for (double centre : centres) {
                    SCOPED_TRACE("1/" + std::to_string(bandType) + " " + std::to_string(int(centre)) + " Hz");
                    DecayBandRequest rq;
                    rq.centre = float(centre);
                    rq.bandType = bandType;
                    const DecayBandResult r = DecayBandEvaluate(rq, hd, x.data(), curve.data());
                    EXPECT_FALSE(r.t20Valid) << r.t20;
                    EXPECT_FALSE(r.t30Valid) << r.t30;
                    if (bandType == 1 && centre >= 500 && centre <= 2000) EXPECT_TRUE(r.edtValid);
                }
        }
}

// A double slope: T60 t1 to bendDb down, then T60 t2; its energy sample by
// sample (Gaussian noise squared) from kStart, cut cutDb down, after the cut
// digital silence or steady noise afterDb re the start.
struct DoubleSlope {
    double bendDb, cutDb, t1, t2;
    double BendAt() const { return bendDb / 60 * t1; }
    double CutAt() const { return BendAt() + (cutDb - bendDb) / 60 * t2; }
    double LevelDb(double t) const { return t < BendAt() ? -60 * t / t1 : -bendDb - 60 * (t - BendAt()) / t2; }
    double TimeOf(double db) const { return -db < bendDb ? -db / 60 * t1 : BendAt() + (-bendDb - db) / 60 * t2; }
    std::vector<float> Energy(int fs, int n, std::optional<double> afterDb, unsigned seed) const {
        const int cut = kStart + int(CutAt() * fs);
        std::mt19937 rng(seed);
        std::normal_distribution<double> g(0.0, 1.0);
        std::vector<float> energy(static_cast<std::size_t>(n), 0.0f);
        for (int i = kStart; i < (afterDb ? n : cut); ++i) {
            const double v = g(rng) * std::pow(10.0, (i < cut ? LevelDb(double(i - kStart) / fs) : *afterDb) / 20);
            energy[std::size_t(i)] = float(v * v);
        }
        return energy;
    }
};

// A double slope cut soon after its bend: T60 0.27 s to 27 dB down, then
// T60 1.1 s, cut 40 dB down (13 dB after the bend), digital silence after,
// read as a band 100 Hz wide (intervals of one swing, 10 ms). Where the cut
// ends it, the decay's level is the slow fall's, as made; a line through
// both falls read it 3 dB lower (and so held ranges whose lower end lies
// that much nearer the cut than the margin allows).
TEST(DecayRuleDoubleSlope, ACutAfterTheBendIsHeldAgainstTheSlowFallsLevel) {
    constexpr int fs = 48000;
    const DoubleSlope d{27, 40, 0.27, 1.1};
    const int cut = kStart + int(d.CutAt() * fs), n = cut + fs / 2;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<float> energy = d.Energy(fs, n, std::nullopt, seed);
        const DecayEnd e = DecayEndFind(energy.data(), n, cut, 0, kStart, fs, 100.0);
        ASSERT_TRUE(e.evaluable);
        EXPECT_LE(cut - e.endSample, 2 * e.width);
        const double endDb = d.LevelDb(double(e.endSample - kStart) / fs);
        EXPECT_NEAR(e.endDb, endDb, 1.0);
        // A lower end on the slow fall, its level as made 1.5 dB beyond the
        // margin either way (the bend lies 13 dB above the cut).
        const auto lowerEndAbove = [&](double db) { return kStart + int(d.TimeOf(endDb + db) * fs); };
        EXPECT_TRUE(DecayRangeHeld(e, lowerEndAbove(kDecayFloorMarginDb + 1.5)));
        EXPECT_FALSE(DecayRangeHeld(e, lowerEndAbove(kDecayFloorMarginDb - 1.5)));
    }
}

// The double slope d at 48 kHz, cut in time where the wideband found its
// cut, noise 23 dB below the cut after it, read as a band `bandwidth` wide
// over four seeds: the decay ends at the cut within `within` dB of the level
// as made there, and a range ending 1.5 dB beyond the margin above it is held
// (and, where `shortNotHeld`, one ending 1.5 dB short of it is not).
void ExpectACutReadAtItsLevel(const DoubleSlope& d, double bandwidth, double within, bool shortNotHeld) {
    constexpr int fs = 48000;
    const int cut = kStart + int(d.CutAt() * fs), n = cut + fs * 3 / 10;
    DecayEnd wide;
    wide.evaluable = wide.cutInTime = true;
    wide.endSample = cut;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<float> energy = d.Energy(fs, n, -d.cutDb - 23, seed);
        const DecayEnd e = DecayEndFind(energy.data(), n, n, 0, kStart, fs, bandwidth, &wide);
        ASSERT_TRUE(e.evaluable);
        ASSERT_TRUE(e.cutInTime);
        const double endDb = d.LevelDb(double(e.endSample - kStart) / fs);
        EXPECT_NEAR(e.endDb, endDb, within);
        const auto lowerEndAbove = [&](double db) { return kStart + int(d.TimeOf(endDb + db) * fs); };
        EXPECT_TRUE(DecayRangeHeld(e, lowerEndAbove(kDecayFloorMarginDb + 1.5)));
        if (shortNotHeld) EXPECT_FALSE(DecayRangeHeld(e, lowerEndAbove(kDecayFloorMarginDb - 1.5)));
    }
}

// A double slope (0.2 s to a bend 15 dB down, then 0.8 s) cut in time 6 dB
// past its bend, in intervals of 6.7 ms (7 on the fast fall, 12 on the
// slow): the decay's level at the cut is the slow fall's, read along the
// bend, not the straight line's through both falls (which lies 2.5 dB lower
// there, and held a range ending 1.5 dB short of the margin above the cut).
TEST(DecayRuleDoubleSlope, ACutShortAfterTheBendIsHeldAgainstTheSlowFallsLevel) {
    ExpectACutReadAtItsLevel(DoubleSlope{15, 21, 0.2, 0.8}, 150.0, 1.0, true);
}

// A double slope (0.2 s to a bend 30 dB down, then 0.8 s) cut 6 dB past
// its bend, read as a band 88 Hz wide (an octave at 125 Hz: intervals of
// 11 ms, 9 on the fast fall and 7 on the slow, too few for a knee to be
// placed, though the last levels clearly fall slower). The decay's level at
// the cut is read from a line over its last 18 dB, within 1.5 dB as made
// (that line takes in the fast fall's last levels), not from the whole
// decay's line through both falls (which lies 6 dB lower there), and a range
// ending 1.5 dB beyond the margin above the cut is held. (One ending 1.5 dB
// short of it lies 2.5 dB above the unplaced knee, where no straight line
// reads the level low enough.)
TEST(DecayRuleDoubleSlope, ACutSoonAfterAnUnplacedBendIsReadFromTheDecaysLastStretch) {
    ExpectACutReadAtItsLevel(DoubleSlope{30, 36, 0.2, 0.8}, 88.0, 1.5, false);
}

// A double slope (0.27 s to a bend 27 dB down, then 1.1 s) cut 8 dB past its
// bend, in a band 88 Hz wide whose every swing (one interval, 11 ms) scatters
// as band noise does (its energy drawn from an exponential law): 8 levels
// after the knee, a bend that stands 4 standard errors clear in some
// realisations and not in others. Weighed in by the fits' Schwarz criteria,
// the level at the cut lies 3.1 dB from the slow fall's as made, averaged
// over 12 realisations (the test allows 4); taken or left whole at 4
// standard errors, it lay 5.1 dB off, the straight line's 6–9 dB low where
// the bend fell short.
TEST(DecayRuleDoubleSlope, ACutPastAnUncertainBendWeighsTheBendIn) {
    constexpr int fs = 48000;
    constexpr double bandwidth = 88.0;
    const DoubleSlope d{27, 35, 0.27, 1.1};
    const int cut = kStart + int(d.CutAt() * fs), n = cut + fs * 3 / 10, swing = int(fs / bandwidth);
    DecayEnd wide;
    wide.evaluable = wide.cutInTime = true;
    wide.endSample = cut;
    double off = 0;
    constexpr int realisations = 12;
    for (unsigned seed = 1; seed <= realisations; ++seed) {
        std::vector<float> energy = d.Energy(fs, n, -d.cutDb - 23, seed);
        std::mt19937 rng(seed + 100);
        std::exponential_distribution<double> swingEnergy(1.0);
        for (int b = kStart; b < n; b += swing) {
            const double f = swingEnergy(rng);
            for (int i = b; i < std::min(n, b + swing); ++i) energy[std::size_t(i)] = float(energy[std::size_t(i)] * f);
        }
        const DecayEnd e = DecayEndFind(energy.data(), n, n, 0, kStart, fs, bandwidth, &wide);
        ASSERT_TRUE(e.evaluable && e.cutInTime) << "seed " << seed;
        off += std::fabs(e.endDb - d.LevelDb(double(e.endSample - kStart) / fs));
    }
    EXPECT_LT(off / realisations, 4.0);
}

// A cut onto louder noise: T60 1 s cut 35 dB down, then white noise 6 dB
// above the decay's level there (wideband, 48 kHz). The tail search starts
// that noise where the decay's line meets its level, 0.1 s early; the decay
// ends at the cut, at its own level, and the ranges it holds to 10 dB above
// that keep their values. A floor present throughout (45 dB down) is no
// step: there the decay ends at its noise.
TEST(DecayRuleLouderNoise, ACutOntoLouderNoiseEndsAtTheCutAtTheDecaysOwnLevel) {
    constexpr int fs = 48000, n = fs * 2;
    const int cut = kStart + int(35.0 / 60 * fs);
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        std::normal_distribution<double> g(0.0, 1.0);
        std::vector<float> x(static_cast<std::size_t>(n), 0.0f), floored(x);
        for (int i = kStart; i < n; ++i) {
            const double decay = std::pow(10.0, -3.0 * (i - kStart) / fs);
            const double after = std::pow(10.0, (-35.0 + 6.0) / 20);
            x[std::size_t(i)] = float(g(rng) * (i < cut ? decay : after));
            floored[std::size_t(i)] = float(g(rng) * decay + std::pow(10.0, -45.0 / 20) * g(rng));
        }
        std::vector<float> e(x), f(floored);
        EnergySquare(e.data(), n);
        EnergySquare(f.data(), n);
        const DecayEnd end = DecayEndFind(e.data(), n, n, DecayNoiseTailLength(e.data(), n, kDecayTruncation, fs),
                                          EnergyOnset(n, e.data()), fs, fs / 2.0);
        ASSERT_TRUE(end.evaluable);
        EXPECT_TRUE(end.cutInTime);
        EXPECT_NEAR(end.stepSample, cut, fs / 500);
        EXPECT_NEAR(end.endSample, cut, fs / 500);
        EXPECT_NEAR(end.endDb, -35.0, 1.0);
        const DecayEnd floor = DecayEndFind(f.data(), n, n, DecayNoiseTailLength(f.data(), n, kDecayTruncation, fs),
                                            EnergyOnset(n, f.data()), fs, fs / 2.0);
        EXPECT_EQ(floor.stepSample, -1);
        EXPECT_TRUE(floor.noiseFound);
        // Through DecayBandEvaluate: EDT and T10 (lower ends 10 and 15 dB
        // down, 20 and 25 with the margin) are held; T30 (45) is not.
        std::vector<float> work(static_cast<std::size_t>(n));
        DecayBandRequest rq;
        const DecayBandResult res = DecayBandEvaluate(rq, Header(fs, n), x.data(), work.data());
        EXPECT_TRUE(res.edtValid);
        EXPECT_NEAR(res.edt, 1.0, 0.05);
        EXPECT_TRUE(res.tUserValid);
        EXPECT_NEAR(res.tUser, 1.0, 0.05);
        EXPECT_FALSE(res.t30Valid);
        EXPECT_TRUE(res.t30Withheld);
    }
}

// A band's decay (T60 0.3 s, energy of one swing per 4 ms interval, as a
// 250 Hz wide band's) faded 25 dB down, 60 dB over 22 ms, where the
// wideband found that fade; the tail search took the faded tail for noise
// starting 1.4 of the band's intervals before it. That "noise" lies 10 dB
// and more below the decay there: the band's decay ends at the fade, at its
// own level there (held up to the tail's start at the latest); it had ended
// at the faded tail's level, some 20 dB low. Real noise as loud as the
// decay there still ends it as noise.
TEST(DecayRuleFade, ATailFoundJustBeforeTheWidebandsFadeIsTheFadeNotNoise) {
    constexpr int fs = 48000;
    constexpr double bandwidth = 250.0, t60 = 0.3, fadeDb = 25.0;
    const int fade = kStart + int(fadeDb / 60 * t60 * fs), n = fade + fs / 10;
    const int width = int(kDecayEndSwings / bandwidth * fs);
    const int tail = n - (fade - int(1.4 * width));
    DecayEnd wide;
    wide.evaluable = true, wide.cutInTime = true, wide.faded = true, wide.endSample = fade;
    for (const bool noiseAfter : {false, true}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << (noiseAfter ? "noise at the decay's level" : "faded") << ", seed "
                                            << seed);
            std::mt19937 rng(seed);
            std::exponential_distribution<double> swing(1.0);
            std::vector<float> energy(static_cast<std::size_t>(n), 0.0f);
            for (int i = kStart; i < n; ++i) {
                double db = -60.0 * (i - kStart) / fs / t60;
                if (i >= fade) db = noiseAfter ? -fadeDb : db - 60.0 * (i - fade) / (0.022 * fs);
                energy[std::size_t(i)] = float(swing(rng) * std::pow(10.0, db / 10));
            }
            const DecayEnd end = DecayEndFind(energy.data(), n, n, tail, kStart, fs, bandwidth, &wide);
            ASSERT_TRUE(end.evaluable);
            if (noiseAfter) {
                EXPECT_TRUE(end.noiseFound);
                EXPECT_EQ(end.endSample, n - tail);
            } else {
                EXPECT_TRUE(end.cutInTime);
                EXPECT_GE(end.endSample, n - tail);
                EXPECT_LE(end.endSample, fade);
                EXPECT_NEAR(end.endDb, -fadeDb, 2.0);
            }
        }
    }
}

}  // namespace
