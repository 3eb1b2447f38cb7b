// The held/not-held rule of every decay time, judged against clean twins.
//
// Each record is made twice from one seed: as the user gets it (cut, floor or
// noise, fade, 16-bit quantisation) and as its clean twin, the same decay
// uncut, without floor or fade, and long enough to decay 60 dB or more past
// where the user's record stops holding it. The noise record (floor, noise
// after a cut, quantisation error) is kept on its own too. Twin and noise record
// pass the test's own band filters, not the code's, in the direction the code
// filtered the band (DecayBandResult::reversed). So the decay a band really
// holds is read from the twin itself, and a realisation's scatter about the
// decay it was made with counts as no error.
//
// A band's reach is its twin's Schroeder drop from the band's onset
// (DecayBandResult::onset) to where the user's record stops holding the decay:
// the cut, the fade's start or the record's end (in 16 bits, its last sample
// the quantisation kept; for a band filtered time-reversed one swing, 1/B,
// before it), or where the twin's smoothed
// energy sinks below the noise record's for good, whichever comes first. A value
// needs its range's lower end (dB below the onset on the twin's curve) plus
// 10 dB; margin = reach − needed. Bent decays (double slopes, coupled rooms,
// per-band decay times, rooms, bursts) take the level margin instead: the
// twin's smoothed energy (its mean energy over the long window, which the
// silence between sparse reflections does not pull down, or over as much of
// it as the twin falls 12 dB in where it falls steeply) where its curve
// reaches the range's lower end, less
// its level at the end, less 10 dB. A value shown with a margin of −3 dB or
// less is shown short, one not shown with +3 dB or more is withheld though
// held; values between are not judged.
//
// Each family prints its counts (its measurable errors of 6 dB or more also by
// how many of its swings a band holds up to its end: there a band's own
// levels, one per swing, say least); DECAY_TWIN_VERBOSE=1 lists every error.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "room/rev_est.h"
#include "tests/room/room_test_support.h"

namespace {

using cd = std::complex<double>;
using roomtest::Header;

constexpr int kStart = 200;       // where a noise decay or a room's direct sound starts
constexpr double kSound = 343.0;  // m/s
constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------
// FFT helpers (FFTW, double precision: twins span far more than 140 dB).

int GoodSize(int n) {
    for (int m = n;; ++m) {
        int k = m;
        for (int p : {2, 3, 5})
            while (k % p == 0) k /= p;
        if (k == 1) return m;
    }
}

// The spectrum of x zero-padded to N samples (N/2 + 1 bins).
std::vector<cd> Spectrum(const std::vector<double>& x, int N) {
    std::vector<double> in(std::size_t(N), 0.0);
    std::copy(x.begin(), x.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(x.size()), N), in.begin());
    std::vector<cd> out(static_cast<std::size_t>(N / 2 + 1));
    fftw_plan p = fftw_plan_dft_r2c_1d(N, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    return out;
}

// The signal of a spectrum of N samples (consumed).
std::vector<double> Signal(std::vector<cd>& X, int N) {
    std::vector<double> out(static_cast<std::size_t>(N));
    fftw_plan p = fftw_plan_dft_c2r_1d(N, reinterpret_cast<fftw_complex*>(X.data()), out.data(), FFTW_ESTIMATE);
    fftw_execute(p);
    fftw_destroy_plan(p);
    for (double& v : out) v /= N;
    return out;
}

// ---------------------------------------------------------------------------
// The judge's band filter: the analog third-order Butterworth low-pass taken
// to a band-pass around fc, H(f) = 1 / Π_k (jQ(f/fc − fc/f) − p_k) with p_k
// the prototype's poles e^(jπ(2k+2)/6) (Π_k (s − p_k) = s³ + 2s² + 2s + 1), so
// |H|² = 1 / (1 + (Q(f/fc − fc/f))⁶).
// It is causal (every pole in the left half-plane); multiplied by its
// conjugate it is the same filter run time-reversed. Q sets its noise
// bandwidth, (π/6)/sin(π/6) · fc/Q, to the band's nominal width fc·(2^(1/2n)
// − 2^(−1/2n)). Applied to a spectrum zero-padded by ten swings (1/B) of the
// lowest band, where its ring has long died away (about 130 dB), so nothing
// wraps around.

double NominalWidth(int bandsPerOctave, double fc) {
    return fc * (std::pow(2.0, 0.5 / bandsPerOctave) - std::pow(2.0, -0.5 / bandsPerOctave));
}

cd BandResponse(double f, double fc, int bandsPerOctave) {
    if (f <= 0) return 0.0;
    const double q = (kPi / 6) / std::sin(kPi / 6) * fc / NominalWidth(bandsPerOctave, fc);
    const double x = q * (f / fc - fc / f);
    // Π_k (jx − p_k) = (jx)³ + 2(jx)² + 2jx + 1.
    const double re = 1 - 2 * x * x, im = 2 * x - x * x * x, d = re * re + im * im;
    return {re / d, -im / d};
}

// The energy (squared samples) of the first `length` samples of the band of a
// padded spectrum X of N samples; fc 0: no filter.
std::vector<double> BandEnergy(const std::vector<cd>& X, int N, int fs, int bandsPerOctave, double fc, bool reversed,
                               int length) {
    std::vector<cd> Y(X);
    if (fc > 0)
        for (std::size_t k = 0; k < Y.size(); ++k) {
            const cd h = BandResponse(double(k) * fs / N, fc, bandsPerOctave);
            const double hi = reversed ? -h.imag() : h.imag(), yr = Y[k].real(), yi = Y[k].imag();
            Y[k] = {yr * h.real() - yi * hi, yr * hi + yi * h.real()};
        }
    std::vector<double> y = Signal(Y, N);
    y.resize(static_cast<std::size_t>(length));
    for (double& v : y) v *= v;
    return y;
}

// Weights of band k of a partition of the spectrum into bands at `centres`
// (ascending): raised-cosine crossovers in log frequency between neighbours,
// summing to 1 at every frequency.
double Share(double f, const std::vector<double>& centres, std::size_t k) {
    const std::size_t last = centres.size() - 1;
    if (f <= centres[0]) return k == 0 ? 1.0 : 0.0;
    if (f >= centres[last]) return k == last ? 1.0 : 0.0;
    std::size_t j = 0;
    while (centres[j + 1] <= f) ++j;
    const double u = std::log2(f / centres[j]) / std::log2(centres[j + 1] / centres[j]);
    if (k == j) return std::pow(std::cos(kPi / 2 * u), 2);
    if (k == j + 1) return std::pow(std::sin(kPi / 2 * u), 2);
    return 0.0;
}

// The sum of band signals, each fill(k, buffer of n) passed through its
// Share of the spectrum. Padded to twice the length: a share's response is
// zero-phase and long in the low bands (a few Hz wide), and unpadded it
// would wrap the decay's loud start onto its quiet end.
std::vector<double> BandSum(const std::vector<double>& centres, int n, int fs,
                            const std::function<void(std::size_t, std::vector<double>&)>& fill) {
    const int N = GoodSize(2 * n);
    std::vector<cd> sum(std::size_t(N / 2 + 1), 0.0);
    std::vector<double> buf(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < centres.size(); ++k) {
        std::fill(buf.begin(), buf.end(), 0.0);
        fill(k, buf);
        const std::vector<cd> X = Spectrum(buf, N);
        for (std::size_t b = 0; b < X.size(); ++b) sum[b] += X[b] * Share(double(b) * fs / N, centres, k);
    }
    std::vector<double> x = Signal(sum, N);
    x.resize(static_cast<std::size_t>(n));
    return x;
}

// ---------------------------------------------------------------------------
// Records.

enum class Kind { kNoise, kPerBand, kRoom, kEarly };
enum class Fade { kNone, kHalfHann, kExponential, kLinearDb, kSteeper };
enum class Colour { kWhite, kPink, kBrown };

struct Recipe {
    std::string family, name;
    int fs = 48000;
    double seconds = 2.0;  // the user's record (a cut record ending at its cut: see endAtCut)
    Kind kind = Kind::kNoise;
    // kNoise: Gaussian noise from kStart of power 1, falling 60 dB in t60 s;
    // after a bend bendDb down in t60Bend s; plus (in power) a coupled decay
    // coupledDb below its start falling in t60Coupled s. kPerBand: bands of
    // such noise half an octave apart, T60 log-linear from t60Low at 63 Hz to
    // t60 at 11 kHz.
    // kRoom: a room of volume m³, T60 t60 in the mid octaves (or octaveT60 from
    // 63 Hz up). kEarly: four impulses, then noise in t60 s stepDb below them.
    double t60 = 1.0, t60Low = 0;
    double bendDb = 0, t60Bend = 0;
    double coupledDb = 0, t60Coupled = 0;
    double volume = 0;
    std::vector<double> octaveT60;
    double stepDb = 20;
    // A cut where the decay lies cutDb down (0: none), followed by silence
    // (the record ending there when endAtCut) or noise afterDb re the
    // decay's level at the cut, rising riseDbPerS.
    double cutDb = 0;
    bool endAtCut = false, noiseAfter = false;
    double afterDb = 0, riseDbPerS = 0;
    // A floor throughout, floorDb re the decay's start (a room's: its direct sound's peak).
    double floorDb = 0;
    Colour colour = Colour::kWhite;
    // A fade from fadeFromDb down over fadeSeconds, the record ending with it
    // when fadeEnds.
    Fade fade = Fade::kNone;
    double fadeFromDb = 0, fadeSeconds = 0;
    bool fadeEnds = false;
    // A Hann-shaped noise burst of burstMs, or a click, this far above the
    // decay where it lies 15 dB down.
    double burstDb = 0, burstMs = 0, clickDb = 0;
    bool quantise = false;  // 16 bits, the loudest sample near full scale
    bool bent = false;      // judged by the level margin
    unsigned seed = 1;
};

// The noise decay's level at t s after its start, dB re its start.
double NoiseDb(const Recipe& r, double t) {
    double db = -60.0 * t / r.t60;
    if (r.bendDb > 0 && db < -r.bendDb) db = -r.bendDb - 60.0 * (t - r.bendDb / 60.0 * r.t60) / r.t60Bend;
    if (r.coupledDb < 0)
        db = 10 * std::log10(std::pow(10.0, db / 10) + std::pow(10.0, (r.coupledDb - 60.0 * t / r.t60Coupled) / 10));
    return db;
}

double RoomDirect() { return 4.0 / kSound; }  // the direct sound's travel time, 4 m

// The seconds after the decay's start (a room's direct sound) at which its
// nominal level lies db down (mid-band T60 for rooms and per-band decays).
double SecondsAt(const Recipe& r, double db) {
    if (r.kind != Kind::kNoise) return db / 60.0 * r.t60;
    double lo = 0, hi = 100;
    for (int k = 0; k < 80; ++k) ((NoiseDb(r, (lo + hi) / 2) > -db) ? lo : hi) = (lo + hi) / 2;
    return lo;
}

double PerBandT60(const Recipe& r, double centre) {
    const double u = std::clamp(std::log2(centre / 63.0) / std::log2(11000.0 / 63.0), 0.0, 1.0);
    return r.t60Low * std::pow(r.t60 / r.t60Low, u);
}

std::vector<double> RoomOctaves(int fs) {
    std::vector<double> c;
    for (double f = 63; f < fs / 2.0; f *= 2) c.push_back(f);
    return c;
}

double RoomT60(const Recipe& r, std::size_t octave) {
    if (octave < r.octaveT60.size()) return r.octaveT60[octave];
    static constexpr double kFactor[] = {1.6, 1.4, 1.15, 1.0, 1.0, 0.9, 0.75, 0.55, 0.4, 0.3, 0.25};
    return r.t60 * kFactor[std::min<std::size_t>(octave, std::size(kFactor) - 1)];
}

// The slowest T60 of the decay: how long the twin must run on.
double SlowestT60(const Recipe& r) {
    switch (r.kind) {
        case Kind::kNoise: return std::max({r.t60, r.t60Bend, r.t60Coupled});
        case Kind::kPerBand: return std::max(r.t60, r.t60Low);
        case Kind::kEarly: return r.t60;
        case Kind::kRoom: {
            double t = 0;
            for (std::size_t k = 0; k < RoomOctaves(r.fs).size(); ++k) t = std::max(t, RoomT60(r, k));
            return t;
        }
    }
    return r.t60;
}

// The clean decay, n samples.
std::vector<double> CleanDecay(const Recipe& r, int n, std::mt19937& rng) {
    std::normal_distribution<double> g(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(std::size_t(n), 0.0);
    const int fs = r.fs;
    switch (r.kind) {
        case Kind::kNoise:
            for (int i = kStart; i < n; ++i) x[std::size_t(i)] = g(rng) * std::pow(10.0, NoiseDb(r, double(i - kStart) / fs) / 20);
            break;
        case Kind::kPerBand: {
            std::vector<double> centres;
            for (double f = 20; f < fs / 2.0; f *= std::sqrt(2.0)) centres.push_back(f);
            x = BandSum(centres, n, fs, [&](std::size_t k, std::vector<double>& b) {
                const double t60 = PerBandT60(r, centres[k]);
                for (int i = kStart; i < n; ++i) b[std::size_t(i)] = g(rng) * std::pow(10.0, -3.0 * (i - kStart) / fs / t60);
            });
            break;
        }
        case Kind::kRoom: {
            // Late reflections from the mixing time on at Poisson times of
            // rate 4πc³t²/V (past one a sample, fewer of the energy of all),
            // each octave its own decay; before it a few image-like
            // reflections, with digital silence between them.
            const double td = RoomDirect(), mixing = 0.002 * std::cbrt(r.volume);
            std::vector<std::pair<double, double>> late;  // time after the direct sound, signed amplitude
            for (double t = td + mixing;;) {
                const double rate = 4 * kPi * std::pow(kSound, 3) * t * t / r.volume;
                const double taken = std::min(rate, double(fs));
                t += -std::log(1.0 - u(rng)) / taken;
                if (kStart + (t - td) * fs >= n) break;
                late.push_back({t - td, (u(rng) < 0.5 ? -1 : 1) * td / t * std::sqrt(rate / taken)});
            }
            const std::vector<double> octaves = RoomOctaves(fs);
            x = BandSum(octaves, n, fs, [&](std::size_t k, std::vector<double>& b) {
                const double t60 = RoomT60(r, k);
                for (const auto& [t, a] : late)
                    if (const long i = kStart + std::lround(t * fs); i < n) b[std::size_t(i)] += a * std::exp(-6.9 * t / t60);
            });
            const int mixAt = kStart + int(std::lround(mixing * fs)) - 1;
            std::fill(x.begin(), x.begin() + mixAt, 0.0);
            x[kStart] = 1.0;
            const int early = 4 + int(u(rng) * 5);
            for (int k = 0; k < early; ++k) {
                const double t = (0.1 + 0.9 * u(rng)) * mixing;
                x[std::size_t(kStart + std::lround(t * fs))] +=
                    (u(rng) < 0.5 ? -1 : 1) * (0.4 + 0.5 * u(rng)) * td / (td + t) * std::exp(-6.9 * t / r.t60);
            }
            break;
        }
        case Kind::kEarly: {
            // At 44.1 kHz: impulses at 441 … 661, 10 ms of zeros, then noise
            // whose first millisecond holds stepDb less energy than they.
            const int at[] = {441, 529, 573, 661};
            const double a[] = {1.0, 0.6, -0.7, 0.5};
            for (int k = 0; k < 4; ++k) x[std::size_t(at[k])] = a[k];
            const int from = 661 + fs / 100;
            const double sigma = std::sqrt(2.1 * std::pow(10.0, -r.stepDb / 10) / (fs / 1000.0));
            for (int i = from; i < n; ++i) x[std::size_t(i)] = sigma * g(rng) * std::pow(10.0, -3.0 * (i - from) / fs / r.t60);
            break;
        }
    }
    // A click or burst 15 dB down, above the decay's level there.
    if (r.burstDb > 0 || r.clickDb > 0) {
        const int at = kStart + int(SecondsAt(r, 15) * fs);
        double p = 0;
        for (int i = at - fs / 100; i < at + fs / 100; ++i) p += x[std::size_t(i)] * x[std::size_t(i)];
        const double rms = std::sqrt(p / (2 * (fs / 100)));
        if (r.clickDb > 0) x[std::size_t(at)] += rms * std::pow(10.0, r.clickDb / 20);
        const int len = int(r.burstMs / 1000 * fs);
        for (int i = 0; r.burstDb > 0 && i < len && at + i < n; ++i)
            x[std::size_t(at + i)] += rms * std::pow(10.0, r.burstDb / 20) * std::sqrt(2.0) *
                                      std::pow(std::sin(kPi * (i + 0.5) / len), 2) * g(rng);
    }
    return x;
}

// Unit-power floor noise of n samples: white, or shaped to 1/f (pink) or 1/f² (brown).
std::vector<double> FloorOf(Colour c, int n, int fs, std::mt19937& rng) {
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> w(static_cast<std::size_t>(n));
    for (double& v : w) v = g(rng);
    if (c == Colour::kWhite) return w;
    const int N = GoodSize(n);
    std::vector<cd> X = Spectrum(w, N);
    for (std::size_t k = 0; k < X.size(); ++k) {
        const double f = std::max(double(k) * fs / N, 10.0);
        X[k] *= c == Colour::kPink ? std::pow(f / 1000, -0.5) : 1000 / f;
    }
    std::vector<double> y = Signal(X, N);
    y.resize(static_cast<std::size_t>(n));
    double p = 0;
    for (double v : y) p += v * v;
    for (double& v : y) v /= std::sqrt(p / n);
    return y;
}

struct Record {
    int fs = 0, n = 0;
    std::vector<double> twin;   // the clean decay, uncut, long
    std::vector<double> noise;  // the noise record, n samples
    std::vector<float> user;    // what the user gets, n samples
    int stop = 0;               // where the user's record stops holding the decay: cut, fade's start, end
};

// The mean power of x over the 20 ms before sample i.
double PowerBefore(const std::vector<double>& x, int i, int fs) {
    const int w = fs / 50;
    double p = 0;
    for (int k = std::max(0, i - w); k < i; ++k) p += x[std::size_t(k)] * x[std::size_t(k)];
    return p / w;
}

Record Make(const Recipe& r) {
    const int fs = r.fs;
    Record rec;
    rec.fs = fs;
    const int cut = r.cutDb > 0 ? kStart + int(SecondsAt(r, r.cutDb) * fs) : -1;
    const int fadeAt = r.fade != Fade::kNone ? kStart + int(SecondsAt(r, r.fadeFromDb) * fs) : -1;
    rec.n = cut >= 0 && r.endAtCut ? cut
            : fadeAt >= 0 && r.fadeEnds ? fadeAt + int(r.fadeSeconds * fs)
                                        : int(r.seconds * fs);
    const int n = rec.n;
    rec.stop = n;
    if (cut >= 0) rec.stop = std::min(rec.stop, cut);
    if (fadeAt >= 0) rec.stop = std::min(rec.stop, fadeAt);
    const int twinN = std::max(n, rec.stop + int(SlowestT60(r) * fs * 1.05) + fs / 20);
    std::mt19937 rng(r.seed);
    rec.twin = CleanDecay(r, twinN, rng);
    std::vector<double> masked(rec.twin.begin(), rec.twin.begin() + n);
    if (cut >= 0) std::fill(masked.begin() + std::min(cut, n), masked.end(), 0.0);
    for (int i = std::max(fadeAt, 0); fadeAt >= 0 && i < n; ++i) {
        const double u = double(i - fadeAt) / (r.fadeSeconds * fs);
        double gain = 0;
        if (u < 1) {
            switch (r.fade) {
                case Fade::kHalfHann: gain = std::pow(std::cos(kPi / 2 * u), 2); break;
                case Fade::kExponential: gain = std::exp(-4.6 * u); break;  // 40 dB over the fade
                case Fade::kLinearDb: gain = std::pow(10.0, -3.0 * u); break;  // 60 dB over the fade
                case Fade::kSteeper: gain = std::exp(-3 * 6.9 * u * r.fadeSeconds / r.t60); break;
                case Fade::kNone: break;
            }
        }
        if (u >= 1 && r.fade == Fade::kSteeper)
            gain = std::exp(-3 * 6.9 * u * r.fadeSeconds / r.t60);
        masked[std::size_t(i)] *= gain;
    }
    rec.noise.assign(std::size_t(n), 0.0);
    if (r.floorDb < 0) {
        const std::vector<double> f = FloorOf(r.colour, n, fs, rng);
        for (int i = 0; i < n; ++i) rec.noise[std::size_t(i)] += f[std::size_t(i)] * std::pow(10.0, r.floorDb / 20);
    }
    if (cut >= 0 && r.noiseAfter) {
        std::normal_distribution<double> g(0.0, 1.0);
        const double rms = std::sqrt(PowerBefore(rec.twin, cut, fs)) * std::pow(10.0, r.afterDb / 20);
        for (int i = cut; i < n; ++i)
            rec.noise[std::size_t(i)] += rms * g(rng) * std::pow(10.0, r.riseDbPerS * (i - cut) / fs / 20);
    }
    std::vector<double> x(static_cast<std::size_t>(n));
    double peak = 0;
    for (int i = 0; i < n; ++i) {
        x[std::size_t(i)] = masked[std::size_t(i)] + rec.noise[std::size_t(i)];
        peak = std::max(peak, std::fabs(x[std::size_t(i)]));
    }
    const double scale = r.quantise ? 32767 / (1.05 * peak) : 1.0;
    rec.user.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double v = r.quantise ? std::round(x[std::size_t(i)] * scale) / scale : x[std::size_t(i)];
        rec.user[std::size_t(i)] = float(v);
        // What the user gets beyond the masked decay (quantisation and float
        // rounding included) is the noise record.
        rec.noise[std::size_t(i)] = double(rec.user[std::size_t(i)]) - masked[std::size_t(i)];
    }
    // Digital zeros after the last sample the quantisation kept hold no decay:
    // the record ends there.
    int last = n;
    while (last > 0 && rec.user[std::size_t(last) - 1] == 0.0f) --last;
    rec.stop = std::min(rec.stop, std::max(last, 1));
    return rec;
}

// ---------------------------------------------------------------------------
// The judge.

// A band's twin and noise record: the twin's Schroeder curve, and the smoothed
// level (dB) of either: energy averaged over a short window (a swing, 1/B, or
// 2 ms), then its dB averaged over 16 swings (20 to 300 ms). Averaged in dB a
// straight decay keeps its level at the window's middle however steep it is,
// and the band noise's bias in dB (−2.5 dB) is the same in twin and noise.
struct BandReading {
    std::vector<double> schroeder;        // backward-integrated twin energy
    std::vector<double> twinDb, noiseDb;  // smoothed levels, every hop samples
    std::vector<double> twinEnergyDb;     // the twin's mean energy over the same long window, in dB
    int hop = 1;
    bool noise = false;                   // the noise record holds energy in the band

    // The smoothed levels at sample i (below the user's record's end).
    double TwinAt(int i) const { return twinDb[std::size_t(i / hop)]; }
    double NoiseAt(int i) const { return noiseDb[std::size_t(i / hop)]; }
    // The twin's smoothed energy at sample i: averaged as energy, so the
    // silence between sparse reflections does not pull it down.
    double TwinEnergyAt(int i) const { return twinEnergyDb[std::size_t(i / hop)]; }
    // First sample at or after `from` where the twin's curve lies db below its level at `from`.
    int Below(int from, double db) const {
        const double level = schroeder[std::size_t(from)] * std::pow(10.0, -db / 10);
        return int(std::partition_point(schroeder.begin() + from, schroeder.end(), [&](double s) { return s > level; }) -
                   schroeder.begin());
    }
    double CurveDb(int from, int i) const {
        return 10 * std::log10(std::max(schroeder[std::size_t(i)], 1e-300) / schroeder[std::size_t(from)]);
    }
};

// The mean of sum's values between a and b (prefix sums; clipped to its range).
double MeanOf(const std::vector<double>& sum, long a, long b) {
    a = std::max(0L, a), b = std::min(long(sum.size()) - 1, b);
    return (sum[std::size_t(b)] - sum[std::size_t(a)]) / double(std::max(1L, b - a));
}

std::vector<double> PrefixSum(const std::vector<double>& x, std::size_t count) {
    std::vector<double> sum(count + 1, 0.0);
    for (std::size_t i = 0; i < count; ++i) sum[i + 1] = sum[i] + x[i];
    return sum;
}

// The level (dB) of the first `count` samples of energy, at every hop-th
// sample, its energy averaged over the short window.
std::vector<double> ShortDb(const std::vector<double>& energy, std::size_t count, int hop, int shortHalf, double tiny) {
    const std::vector<double> sum = PrefixSum(energy, std::min(energy.size(), count + std::size_t(shortHalf) + 1));
    const long points = long(count) / hop + 1;
    std::vector<double> db(static_cast<std::size_t>(points));
    for (long k = 0; k < points; ++k)
        db[std::size_t(k)] = 10 * std::log10(MeanOf(sum, k * hop - shortHalf, k * hop + shortHalf + 1) + tiny);
    return db;
}

// The smoothed level of the first `count` samples of energy, at every hop-th sample.
std::vector<double> SmoothedDb(const std::vector<double>& energy, std::size_t count, int hop, int shortHalf,
                               int longHalf, double tiny) {
    const std::vector<double> db = ShortDb(energy, count, hop, shortHalf, tiny);
    const long points = long(db.size());
    const std::vector<double> dbSum = PrefixSum(db, db.size());
    std::vector<double> out(db.size());
    const long half = longHalf / hop;
    for (long k = 0; k < points; ++k) out[std::size_t(k)] = MeanOf(dbSum, k - half, k + half + 1);
    return out;
}

BandReading Read(const std::vector<double>& twinEnergy, const std::vector<double>& noiseEnergy, int fs, double width) {
    BandReading b;
    b.schroeder.assign(twinEnergy.size(), 0.0);
    double acc = 0;
    for (std::size_t i = twinEnergy.size(); i-- > 0;) b.schroeder[i] = acc += twinEnergy[i];
    const int shortHalf = std::max(int(fs / width), fs / 500) / 2;
    const int longHalf = int(std::clamp(16 / width, 0.02, 0.3) * fs) / 2;
    b.hop = std::max(1, fs / 4000);
    const double tiny = 1e-25 * *std::max_element(twinEnergy.begin(), twinEnergy.end());
    // Both are read up to the user's record's end only.
    b.twinDb = SmoothedDb(twinEnergy, noiseEnergy.size(), b.hop, shortHalf, longHalf, tiny);
    b.noiseDb = SmoothedDb(noiseEnergy, noiseEnergy.size(), b.hop, shortHalf, longHalf, tiny);
    // The twin's mean energy over the long window where its decay is slow,
    // but over no more than it falls kEnergyWindowDb in (and no less than
    // the short window): averaged as energy over a steep stretch, the loud
    // end would hold the level. The window stays centred, so it shortens
    // towards the twin's start. The fall: the line through the short
    // window's levels over the long window (those of silence left out).
    constexpr double kEnergyWindowDb = 12.0;
    const std::vector<double> sum = PrefixSum(twinEnergy, twinEnergy.size());
    const std::vector<double> db = ShortDb(twinEnergy, noiseEnergy.size(), b.hop, shortHalf, tiny);
    const double silence = 10 * std::log10(tiny) + 10;
    std::vector<double> used(db.size()), x(db.size()), y(db.size()), xx(db.size()), xy(db.size());
    for (std::size_t k = 0; k < db.size(); ++k) {
        const bool has = db[k] > silence;
        used[k] = has, x[k] = has ? double(k) : 0, y[k] = has ? db[k] : 0;
        xx[k] = x[k] * x[k], xy[k] = x[k] * y[k];
    }
    const auto sn = PrefixSum(used, used.size()), sx = PrefixSum(x, x.size()), sy = PrefixSum(y, y.size()),
               sxx = PrefixSum(xx, xx.size()), sxy = PrefixSum(xy, xy.size());
    const long half = longHalf / b.hop, points = long(db.size());
    for (long k = 0; k < points; ++k) {
        const std::size_t a = std::size_t(std::max(0L, k - half)), z = std::size_t(std::min(points, k + half + 1));
        const double c = sn[z] - sn[a], mx = (sx[z] - sx[a]) / std::max(c, 1.0);
        const double dxx = sxx[z] - sxx[a] - c * mx * mx;
        const double slope = c >= 3 && dxx > 0 ? (sxy[z] - sxy[a] - mx * (sy[z] - sy[a])) / dxx / b.hop : 0.0;  // dB per sample
        const long at = k * b.hop;
        const double fallHalf = slope < 0 ? kEnergyWindowDb / 2 / -slope : double(longHalf);
        const long h = std::min(at, long(std::clamp(fallHalf, double(shortHalf), double(longHalf))));
        b.twinEnergyDb.push_back(10 * std::log10(MeanOf(sum, at - h, at + h + 1) + tiny));
    }
    b.noise = *std::max_element(noiseEnergy.begin(), noiseEnergy.end()) > 0;
    return b;
}

// Where the user's band stops holding its decay: the stop (for a band filtered
// time-reversed one swing before it), or the last point before it from which
// the twin's smoothed level stays below the noise record's.
int EndOf(const BandReading& b, int onset, int stop, int swing) {
    int meet = stop;
    if (b.noise) {
        // Past a 16-bit record's last step the two are one: the twin must lie above.
        meet = stop - 1;
        while (meet >= onset && !(b.TwinAt(meet) > b.NoiseAt(meet) + 0.2)) --meet;
        ++meet;
    }
    return std::max(std::min(stop - swing, meet), onset + 1);
}

// The twin's T20 in the band from its onset (s), fitted over −5 … −25 dB.
double TwinT20(const BandReading& b, int onset, int fs) {
    const int a = b.Below(onset, 5), z = b.Below(onset, 25);
    if (z >= int(b.schroeder.size()) || z - a < 3) return 0.0;
    const int step = std::max(1, (z - a) / 4000);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int m = 0;
    for (int i = a; i < z; i += step, ++m) {
        const double t = double(i) / fs, y = b.CurveDb(onset, i);
        sx += t, sy += y, sxx += t * t, sxy += t * y;
    }
    const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    return slope < 0 ? -60.0 / slope : 0.0;
}

// The error sizes reported: 3–6, 6–10 and 10 dB or more.
int SizeBin(double db) { return db < 6 ? 0 : db < 10 ? 1 : 2; }

// How much of its decay a band holds up to its end, in its swings (its
// width × the time from its onset): fewer than 8, 8 to 32, 32 or more.
int SpanBin(double swings) { return swings < 8 ? 0 : swings < 32 ? 1 : 2; }

struct Tally {
    int judged = 0, judgedMeasurable = 0;
    int shownShort[3] = {}, withheldHeld[3] = {};
    int errorsMeasurable = 0, errorsNot = 0;
    int measurableBySpan[3] = {}, sixOrMoreBySpan[3] = {};  // measurable values, and their errors of 6 dB or more (SpanBin)
    int notEvaluated = 0;
    std::vector<std::string> allLost;  // records holding values by 10 dB or more that show none
    int ShownShort() const { return shownShort[0] + shownShort[1] + shownShort[2]; }
    int WithheldHeld() const { return withheldHeld[0] + withheldHeld[1] + withheldHeld[2]; }
};

bool Verbose() {
    const char* v = std::getenv("DECAY_TWIN_VERBOSE");
    return v && *v && *v != '0';
}

// A record's twin and noise record, padded for the band filters.
struct RecordSpectra {
    explicit RecordSpectra(const Record& rec) {
        // Ten swings of the lowest band (the 63 Hz third octave) of padding.
        const int pad = int(10.0 / NominalWidth(3, 63.0) * rec.fs);
        twinFft = GoodSize(int(rec.twin.size()) + pad), noiseFft = GoodSize(rec.n + pad);
        twinX = Spectrum(rec.twin, twinFft), noiseX = Spectrum(rec.noise, noiseFft);
    }
    int twinFft, noiseFft;
    std::vector<cd> twinX, noiseX;
};

// The band's width in Hz (the nominal one; fs / 2 wideband).
double WidthOf(int fs, int bandsPerOctave, double centre) {
    return centre > 0 ? NominalWidth(bandsPerOctave, centre) : fs / 2.0;
}

BandReading ReadBand(const Record& rec, const RecordSpectra& x, int bandsPerOctave, double centre, bool reversed) {
    return Read(BandEnergy(x.twinX, x.twinFft, rec.fs, bandsPerOctave, centre, reversed, int(rec.twin.size())),
                BandEnergy(x.noiseX, x.noiseFft, rec.fs, bandsPerOctave, centre, reversed, rec.n), rec.fs,
                WidthOf(rec.fs, bandsPerOctave, centre));
}

// Where a band read from `onset` stops holding its decay (EndOf).
int BandEnd(const Record& rec, const BandReading& b, int onset, int bandsPerOctave, double centre, bool reversed) {
    const double width = WidthOf(rec.fs, bandsPerOctave, centre);
    return EndOf(b, onset, rec.stop, reversed ? int(std::lround(rec.fs / width)) : 0);
}

void Judge(const Recipe& r, Tally& tally) {
    const Record rec = Make(r);
    const int fs = r.fs, n = rec.n;
    const PirParams hd = Header(fs, n);
    std::vector<std::pair<int, double>> bands = {{1, 0.0}};
    for (double f : CRevEstData::kOctaveBandsExtended)
        if (f > 0 && DecayBandUsable(f, fs)) bands.push_back({1, f});
    for (double f : CRevEstData::kThirdOctaveBandsExtended)
        if (f > 0 && DecayBandUsable(f, fs)) bands.push_back({3, f});
    const RecordSpectra spectra(rec);
    std::vector<float> work(static_cast<std::size_t>(n));
    int held = 0, shown = 0;
    for (const auto& [bandsPerOctave, centre] : bands) {
        DecayBandRequest rq;
        rq.centre = float(centre);
        rq.bandType = bandsPerOctave;
        const DecayBandResult res = DecayBandEvaluate(rq, hd, rec.user.data(), work.data());
        if (!res.hasEnergy || res.onset + 2 >= rec.stop) continue;
        const double width = WidthOf(fs, bandsPerOctave, centre);
        const bool reversed = res.reversed && centre > 0;
        const BandReading b = ReadBand(rec, spectra, bandsPerOctave, centre, reversed);
        const int onset = res.onset;
        const int end = BandEnd(rec, b, onset, bandsPerOctave, centre, reversed);
        const double reach = -b.CurveDb(onset, end);
        const double t20 = TwinT20(b, onset, fs);
        const bool measurable = centre == 0 || width * t20 >= (reversed ? 4.0 : 16.0);
        const double swings = double(end - onset) / fs * width;
        const struct {
            const char* name;
            double lowerDb;
            bool shown, withheld;
        } ranges[] = {{"EDT", 10, res.edtValid, res.edtWithheld},
                      {"T10", 15, res.tUserValid, res.tUserWithheld},
                      {"T20", 25, res.t20Valid, res.t20Withheld},
                      {"T30", 35, res.t30Valid, res.t30Withheld}};
        for (const auto& range : ranges) {
            const double needed = range.lowerDb + kDecayFloorMarginDb;
            double margin = reach - needed;
            const int lower = b.Below(onset, range.lowerDb);
            if (r.bent && lower < end)
                margin = b.TwinEnergyAt(lower) - b.TwinEnergyAt(end) - kDecayFloorMarginDb;
            shown += range.shown;
            if (std::fabs(margin) < 3.0) continue;
            held += margin >= 10.0;
            // Neither shown nor withheld: not evaluated for another reason
            // (no decay, no fit), which this rule does not judge.
            if (!range.shown && !range.withheld) {
                ++tally.notEvaluated;
                continue;
            }
            ++tally.judged;
            tally.judgedMeasurable += measurable;
            tally.measurableBySpan[SpanBin(swings)] += measurable;
            const bool error = (margin < 0) == range.shown;
            if (!error) continue;
            (margin < 0 ? tally.shownShort : tally.withheldHeld)[SizeBin(std::fabs(margin))]++;
            (measurable ? tally.errorsMeasurable : tally.errorsNot)++;
            tally.sixOrMoreBySpan[SpanBin(swings)] += measurable && std::fabs(margin) >= 6.0;
            if (Verbose())
                std::printf("  %s: %s 1/%d %g Hz %s: margin %+.1f dB (reach %.1f, end %.3f s of stop %.3f), "
                            "B·T20 %.1f %s, %.1f swings to its end\n",
                            range.shown ? "shown short" : "withheld held", r.name.c_str(), bandsPerOctave, centre,
                            range.name, margin, reach, double(end) / fs, double(rec.stop) / fs, width * t20,
                            reversed ? "reversed" : "forwards", swings);
        }
    }
    if (held > 0 && shown == 0) tally.allLost.push_back(r.name);
}

// ---------------------------------------------------------------------------
// The families.

std::string Num(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return s;
}

Recipe Named(const std::string& family, const std::string& name) {
    Recipe r;
    r.family = family, r.name = name;
    return r;
}

std::vector<Recipe> Families() {
    std::vector<Recipe> v;
    unsigned seed = 7000;
    constexpr int kRates[] = {44100, 48000, 96000, 32000};
    int rate = 0;
    const auto add = [&](Recipe s, bool rotateRate = true) {
        s.seed = seed++;
        if (rotateRate) s.fs = kRates[rate++ % 4];
        s.name += " at " + Num(s.fs / 1000.0) + " kHz, seed " + std::to_string(s.seed);
        v.push_back(s);
    };
    // 1. Simulated rooms: clean (float), over white noise 60 to 80 dB down, 16 bits.
    for (const auto& [volume, t60] : {std::pair{100.0, 0.5}, std::pair{2000.0, 1.2}, std::pair{20000.0, 2.2}})
        for (int variant = 0; variant < 3; ++variant)
            for (int k = 0; k < 2; ++k) {
                Recipe s = Named("simulated room", "V " + Num(volume));
                s.kind = Kind::kRoom, s.volume = volume, s.t60 = t60, s.bent = true;
                s.seconds = std::min(1.4 * t60 + 0.2, 3.0);
                if (variant == 1) s.floorDb = -60 - 10 * ((k + int(volume)) % 3), s.name += " floor " + Num(s.floorDb);
                if (variant == 2) s.quantise = true, s.name += " 16 bits";
                add(s);
            }
    // 2. Early reflections standing apart, then noise 10 to 25 dB below them.
    for (double step : {10.0, 15.0, 20.0, 25.0})
        for (int variant = 0; variant < 3; ++variant) {
            Recipe s = Named("early reflections", "step " + Num(step));
            s.kind = Kind::kEarly, s.t60 = 1.4, s.stepDb = step, s.seconds = 1.2, s.fs = 44100, s.bent = true;
            if (variant == 0) s.floorDb = -65, s.name += " floor -65";
            if (variant == 1) s.quantise = true, s.name += " 16 bits";
            if (variant == 2) s.cutDb = 30, s.name += " cut 30";
            add(s, false);
        }
    // 3. Bursts of 5 to 50 ms, 6 to 20 dB above a decay, over floors or cut.
    {
        int k = 0;
        for (double ms : {5.0, 20.0, 50.0})
            for (double db : {6.0, 12.0, 20.0}) {
                Recipe s = Named("bursts", "burst " + Num(ms) + " ms " + Num(db) + " dB");
                s.t60 = 1.0, s.burstMs = ms, s.burstDb = db, s.bent = true, s.seconds = 1.5;
                if (k % 2 == 0) s.floorDb = -35.0 - 10 * (k % 3), s.name += " floor " + Num(s.floorDb);
                else s.cutDb = 30.0 + 5 * (k % 3), s.noiseAfter = true, s.afterDb = -20, s.name += " cut " + Num(s.cutDb);
                ++k;
                add(s);
            }
    }
    // 4. Short fades.
    for (bool quantise : {false, true}) {
        Recipe s = Named("short fades", "exponential 26 ms from 19.5, T60 0.212");
        s.fs = 44100, s.t60 = 0.212, s.fade = Fade::kExponential, s.fadeFromDb = 19.5, s.fadeSeconds = 0.026;
        s.fadeEnds = true, s.quantise = quantise;
        add(s, false);
        Recipe h = Named("short fades", "half-Hann 25 ms from 20, T60 0.25");
        h.fs = 48000, h.t60 = 0.25, h.fade = Fade::kHalfHann, h.fadeFromDb = 20, h.fadeSeconds = 0.025;
        h.fadeEnds = true, h.quantise = quantise;
        add(h, false);
    }
    for (Fade fade : {Fade::kLinearDb, Fade::kHalfHann})
        for (double ms : {16.0, 22.0, 30.0})
            for (double from : {14.0, 28.0, 40.0}) {
                Recipe s = Named("short fades", std::string(fade == Fade::kHalfHann ? "half-Hann " : "linear-dB ") + Num(ms) +
                                            " ms from " + Num(from));
                s.t60 = from < 20 ? 0.3 : 0.5, s.fade = fade, s.fadeFromDb = from, s.fadeSeconds = ms / 1000;
                s.fadeEnds = true;
                add(s);
            }
    // 5. Cuts inside a double slope, noise 23 dB below the cut.
    for (double cut : {35.0, 40.0, 45.0})
        for (int k = 0; k < 2; ++k) {
            Recipe s = Named("double slope cut", "cut " + Num(cut));
            s.t60 = 0.27, s.bendDb = 27, s.t60Bend = 1.1, s.cutDb = cut, s.noiseAfter = true, s.afterDb = -23;
            s.seconds = SecondsAt(s, cut) + 0.6, s.bent = true;
            add(s);
        }
    // 6. Noise starting below a cut and rising slowly past it.
    for (double rise : {62.0, 30.0, 100.0})
        for (int k = 0; k < 2; ++k) {
            Recipe s = Named("rising noise", "rising " + Num(rise) + " dB/s");
            s.t60 = 0.79, s.cutDb = 23, s.noiseAfter = true, s.afterDb = -12.5, s.riseDbPerS = rise;
            s.seconds = 23 / 60.0 * 0.79 + 0.7;
            add(s);
        }
    // 7. Rooms cut, then noise 10 dB below the cut: a 30 m³ one cut 12 or 25
    // dB down, a large one at 96 kHz whose low bands decay slower.
    for (double cut : {12.0, 25.0})
        for (int k = 0; k < 2; ++k) {
            Recipe s = Named("rooms cut", "30 m3 cut " + Num(cut));
            s.kind = Kind::kRoom, s.volume = 30, s.t60 = 0.4, s.cutDb = cut, s.noiseAfter = true, s.afterDb = -10;
            s.seconds = 0.8, s.bent = true, s.fs = k ? 48000 : 44100;
            add(s, false);
        }
    for (double cut : {25.0, 35.0})
        for (int k = 0; k < 2; ++k) {
            Recipe s = Named("rooms cut", "large room cut " + Num(cut));
            s.kind = Kind::kRoom, s.volume = 20000, s.t60 = 2.0, s.cutDb = cut, s.noiseAfter = true, s.afterDb = -10;
            s.octaveT60 = {4.4, 3.8, 3.1, 2.2, 2.0, 1.9, 1.7, 1.4, 1.1, 0.8, 0.6};
            s.seconds = cut / 60 * 2.0 + 0.5, s.bent = true, s.fs = 96000;
            add(s, false);
        }
    // 8. Per-band decay times over a floor 68 dB down.
    for (int k = 0; k < 3; ++k) {
        Recipe s = Named("per-band", "2.3 s to 0.4 s floor -68");
        s.kind = Kind::kPerBand, s.t60Low = 2.3, s.t60 = 0.4, s.floorDb = -68, s.bent = true;
        s.fs = k < 2 ? 96000 : 48000, s.seconds = 262144.0 / s.fs;
        add(s, false);
    }
    // 9. The rule's older kinds: cuts followed by silence or noise, coloured
    // floors, long fades, short records.
    for (double t60 : {0.3, 1.0, 2.5})
        for (double cut : {10.0, 20.0, 30.0, 40.0, 50.0}) {
            if ((int(cut) / 10 + int(t60 * 10)) % 2) continue;  // a spread subset
            Recipe s = Named("cuts", "T60 " + Num(t60) + " cut " + Num(cut));
            s.t60 = t60, s.cutDb = cut, s.seconds = std::min(cut / 60 * t60 + 0.5, 4.0), s.endAtCut = cut == 20;
            add(s);
        }
    for (double t60 : {0.5, 1.0, 2.0})
        for (double after : {-30.0, -12.0, 0.0, 6.0}) {
            const double cut = t60 == 0.5 ? 45 : t60 == 1.0 ? 35 : 25;
            Recipe s = Named("cuts", "T60 " + Num(t60) + " cut " + Num(cut) + " noise " + Num(after));
            s.t60 = t60, s.cutDb = cut, s.noiseAfter = true, s.afterDb = after;
            s.seconds = std::min(cut / 60 * t60 + 0.8, 3.0);
            add(s);
        }
    for (Colour colour : {Colour::kWhite, Colour::kPink, Colour::kBrown})
        for (double t60 : {0.3, 1.0, 3.0})
            for (double floor : {-25.0, -35.0, -45.0}) {
                if ((int(-floor) / 10 + int(t60 * 10)) % 3 == 1) continue;  // a spread subset
                Recipe s = Named("floors", std::string(colour == Colour::kWhite ? "white" : colour == Colour::kPink ? "pink" : "brown") +
                                       " T60 " + Num(t60) + " floor " + Num(floor));
                s.t60 = t60, s.floorDb = floor, s.colour = colour;
                s.seconds = std::min(std::max(1.0, 1.5 * t60 * -floor / 60 + 0.3), 3.0);
                add(s);
            }
    for (Fade fade : {Fade::kHalfHann, Fade::kSteeper})
        for (double from : {20.0, 33.0, 45.0}) {
            Recipe s = Named("long fades", std::string(fade == Fade::kHalfHann ? "half-Hann" : "exponential") + " from " + Num(from));
            s.t60 = 1.0, s.floorDb = -65, s.fade = fade, s.fadeFromDb = from, s.fadeSeconds = 0.24;
            s.seconds = from / 60 + 0.24;
            add(s);
        }
    for (double t60 : {0.05, 0.1, 0.2})
        for (double ms : {20.0, 30.0, 60.0, 120.0}) {
            Recipe s = Named("short records", "T60 " + Num(t60) + " " + Num(ms) + " ms");
            s.t60 = t60;
            add(s);
            v.back().seconds = ms / 1000 + double(kStart) / v.back().fs;
        }
    // 10. Controls: genuine decays, double slopes and coupled rooms, clicks,
    // bursts falling back onto the decay.
    for (double t60 : {0.3, 0.8, 1.5, 3.0})
        for (double floor : {-45.0, -60.0, -75.0}) {
            if ((int(t60 * 10) + int(-floor)) % 2) continue;
            Recipe s = Named("controls", "genuine T60 " + Num(t60) + " floor " + Num(floor));
            s.t60 = t60, s.floorDb = floor, s.seconds = std::min(1.3 * t60 * -floor / 60 + 0.2, 3.0);
            add(s);
        }
    for (int k = 0; k < 2; ++k) {
        Recipe s = Named("controls", k ? "double slope" : "coupled room");
        s.t60 = 0.5, s.floorDb = -80, s.seconds = 2.5, s.bent = true;
        if (k) s.bendDb = 20, s.t60Bend = 2.0;
        else s.coupledDb = -20, s.t60Coupled = 2.5;
        add(s);
    }
    for (double burst : {5.0, 50.0}) {
        Recipe s = Named("controls", "burst " + Num(burst) + " ms 20 dB");
        s.t60 = 1.0, s.floorDb = -70, s.burstMs = burst, s.burstDb = 20, s.seconds = 1.5, s.bent = true;
        add(s);
    }
    {
        Recipe s = Named("controls", "click 30 dB");
        s.t60 = 1.0, s.floorDb = -70, s.clickDb = 30, s.seconds = 1.5, s.bent = true;
        add(s);
    }
    // Double slopes of a wider range: bends 15 to 30 dB down, the fall 0.2 or
    // 0.5 s before it and 2.5 or 4 times as long after it, cut 6, 12 or 20 dB
    // after the bend (noise 23 dB below the cut) or over a floor 30 dB below
    // the bend.
    for (double after : {6.0, 12.0, 20.0, 0.0})
        for (double bend : {15.0, 20.0, 30.0})
            for (double t60 : {0.2, 0.5})
                for (double times : {2.5, 4.0}) {
                    Recipe s = Named("double slopes", "bend " + Num(bend) + ", T60 " + Num(t60) + " then " + Num(t60 * times));
                    s.t60 = t60, s.bendDb = bend, s.t60Bend = t60 * times, s.bent = true;
                    if (after > 0) {
                        s.cutDb = bend + after, s.noiseAfter = true, s.afterDb = -23;
                        s.seconds = SecondsAt(s, s.cutDb) + 0.6, s.name += ", cut " + Num(s.cutDb);
                    } else {
                        s.floorDb = -(bend + 30), s.seconds = SecondsAt(s, bend + 45), s.name += ", floor " + Num(s.floorDb);
                    }
                    add(s);
                }
    return v;
}

// What each family still gets wrong today (the goal is none): values shown
// 3 dB or more short, values not shown though held by 3 dB or more, and of
// either those 10 dB or more beyond. A change that adds to any fails here;
// one that removes some lowers its bound (short records: one value more
// withheld, where its band is too short for ISO 3382-1 to count, for three
// shown short less; double slopes: three more withheld by 3–5 dB, for 13
// shown short less). And no record that holds its decay loses every value.
struct Bound {
    const char* family;
    int shownShort, withheldHeld, tenOrMore;
};
constexpr Bound kBounds[] = {
    {"simulated room", 1, 9, 0},  {"early reflections", 0, 3, 0}, {"bursts", 1, 6, 0},
    {"short fades", 16, 20, 0},   {"double slope cut", 12, 0, 0}, {"rising noise", 1, 9, 0},
    {"rooms cut", 1, 1, 0},       {"per-band", 0, 0, 0},          {"cuts", 5, 13, 2},
    {"floors", 0, 10, 0},         {"long fades", 1, 2, 0},        {"short records", 6, 40, 26},
    {"controls", 0, 1, 0},        {"double slopes", 49, 32, 2},
};

class DecayTwinFamily : public ::testing::TestWithParam<Bound> {};

TEST_P(DecayTwinFamily, ErrsNoMoreThanToday) {
    const Bound& bound = GetParam();
    Tally t;
    int records = 0;
    for (const Recipe& r : Families())
        if (r.family == bound.family) Judge(r, t), ++records;
    std::printf("%s: %d records, %d values judged (%d measurable); shown short %d (3-6 dB %d, 6-10 dB %d, >=10 dB %d); "
                "withheld held %d (3-6 dB %d, 6-10 dB %d, >=10 dB %d); errors measurable %d, not %d; %d not evaluated; "
                "measurable errors of 6 dB or more by the swings a band holds to its end: under 8 %d of %d, "
                "8-32 %d of %d, 32 or more %d of %d\n",
                bound.family, records, t.judged, t.judgedMeasurable, t.ShownShort(), t.shownShort[0], t.shownShort[1],
                t.shownShort[2], t.WithheldHeld(), t.withheldHeld[0], t.withheldHeld[1], t.withheldHeld[2],
                t.errorsMeasurable, t.errorsNot, t.notEvaluated, t.sixOrMoreBySpan[0], t.measurableBySpan[0],
                t.sixOrMoreBySpan[1], t.measurableBySpan[1], t.sixOrMoreBySpan[2], t.measurableBySpan[2]);
    EXPECT_GT(t.judged, 40) << "the family judges values";
    EXPECT_LE(t.ShownShort(), bound.shownShort);
    EXPECT_LE(t.WithheldHeld(), bound.withheldHeld);
    EXPECT_LE(t.shownShort[2] + t.withheldHeld[2], bound.tenOrMore);
    for (const std::string& name : t.allLost) ADD_FAILURE() << name << " holds its decay and shows no value";
}

INSTANTIATE_TEST_SUITE_P(Families, DecayTwinFamily, ::testing::ValuesIn(kBounds), roomtest::FamilyName());

// The judge's band filter as designed: its power response integrates to the
// band's nominal width (the Butterworth noise bandwidth, a closed form), it
// is causal forwards and anti-causal time-reversed.
TEST(DecayTwinJudge, BandFilterHasTheNominalWidthAndTheTimeDirectionAsked) {
    constexpr int fs = 48000, N = 1 << 20;
    for (const auto& [bandsPerOctave, centre] : {std::pair{1, 63.0}, std::pair{1, 1000.0}, std::pair{3, 63.0},
                                                 std::pair{3, 1000.0}, std::pair{3, 8000.0}}) {
        SCOPED_TRACE(testing::Message() << "1/" << bandsPerOctave << " " << centre << " Hz");
        double power = 0;
        for (int k = 1; k <= N / 2; ++k) power += std::norm(BandResponse(double(k) * fs / N, centre, bandsPerOctave));
        EXPECT_NEAR(power * fs / N / NominalWidth(bandsPerOctave, centre), 1.0, 0.01);
        std::vector<cd> impulse(static_cast<std::size_t>(N / 2 + 1), 1.0);  // a unit impulse at sample 0
        for (bool reversed : {false, true}) {
            std::vector<double> e = BandEnergy(impulse, N, fs, bandsPerOctave, centre, reversed, N);
            double later = 0, earlier = 0;  // after sample 0, and before it (wrapped to the end)
            for (int i = 1; i < N / 2; ++i) later += e[std::size_t(i)], earlier += e[std::size_t(N - i)];
            EXPECT_LT((reversed ? later : earlier) / (later + earlier), 1e-6) << (reversed ? "reversed" : "forwards");
        }
    }
}

// The reach of a clean exponential decay (T60 1 s, 48 kHz) read from its
// start, against its closed form 60 dB · (end − start) / T60, averaged over
// four realisations: cut 40 dB down with silence after; read time-reversed,
// one swing (1/B) less; over a white floor 50 dB down, where decay and floor
// meet in every band at 50 dB. In bands of many swings over the decay (B·T
// 70 and more): a narrower band's realisation strays further.
TEST(DecayTwinJudge, ReachOfACleanDecayIsItsNominalDrop) {
    const auto meanReach = [](Recipe r, int bandsPerOctave, double centre, bool reversed) {
        double sum = 0;
        for (unsigned seed = 1; seed <= 4; ++seed) {
            r.seed = seed;
            const Record rec = Make(r);
            const RecordSpectra x(rec);
            const BandReading b = ReadBand(rec, x, bandsPerOctave, centre, reversed);
            sum -= b.CurveDb(kStart, BandEnd(rec, b, kStart, bandsPerOctave, centre, reversed));
        }
        return sum / 4;
    };
    Recipe cut = Named("check", "cut 40");
    cut.t60 = 1.0, cut.cutDb = 40, cut.seconds = 1.2;
    Recipe floor = Named("check", "floor -50");
    floor.t60 = 1.0, floor.floorDb = -50, floor.seconds = 1.5;
    for (const auto& [bandsPerOctave, centre] :
         {std::pair{1, 0.0}, std::pair{1, 125.0}, std::pair{1, 1000.0}, std::pair{3, 500.0}, std::pair{3, 4000.0}}) {
        SCOPED_TRACE(testing::Message() << "1/" << bandsPerOctave << " " << centre << " Hz");
        EXPECT_NEAR(meanReach(cut, bandsPerOctave, centre, false), 40.0, 1.5);
        if (centre > 0) {
            const double swingDb = 60.0 / (NominalWidth(bandsPerOctave, centre) * cut.t60);
            EXPECT_NEAR(meanReach(cut, bandsPerOctave, centre, true), 40.0 - swingDb, 1.5);
        }
        EXPECT_NEAR(meanReach(floor, bandsPerOctave, centre, false), 50.0, 2.0);
    }
}

// A twin whose bands decay each at its own rate (T60 2.3 s at 63 Hz,
// log-linear to 0.4 s at 11 kHz) decays in its 1/1 63 Hz band, made of
// T60s from 2.3 s (at and below 63 Hz) to 2.05 s (88 Hz), as those make it:
// its curve falls 60 dB · t / T60 within them, up to its end (nothing of
// its loud start is wrapped onto its quiet end).
TEST(DecayTwinJudge, APerBandTwinDecaysInALowBandAsMadeUpToItsEnd) {
    Recipe r = Named("check", "per band");
    r.kind = Kind::kPerBand, r.t60Low = 2.3, r.t60 = 0.4, r.seconds = 2.7;
    for (unsigned seed = 1; seed <= 2; ++seed) {
        r.seed = seed;
        const Record rec = Make(r);
        const RecordSpectra x(rec);
        const BandReading b = ReadBand(rec, x, 1, 63.0, false);
        for (const double t : {1.0, 2.5}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << t << " s");
            const double drop = -b.CurveDb(kStart, kStart + int(t * r.fs));
            EXPECT_GT(drop, 60.0 * t / PerBandT60(r, 44.0) - 2.0);
            EXPECT_LT(drop, 60.0 * t / PerBandT60(r, 88.0) + 2.0);
        }
    }
}

// The twin's smoothed energy, by which bent decays are judged, reads the
// level of a double slope (T60 0.2 s to a bend 20 dB down, then 0.8 s)
// where it stands: the fall between two points is the band's expected one
// (the decay's power convolved with the band filter's h², a closed form
// of the filter's response), in a steep band of few swings as in the
// wideband, over 32 realisations: within 2 dB away from the bend, and
// within the 3 dB the judge leaves at the edge where the reading's window
// reaches across it (a 16-swing mean read the 250 Hz third octave's fall
// over the bend as 2 dB where it is 17).
TEST(DecayTwinJudge, SmoothedEnergyOfADoubleSlopeFallsAsMade) {
    Recipe r = Named("check", "double slope");
    r.t60 = 0.2, r.bendDb = 20, r.t60Bend = 0.8, r.seconds = 0.5;
    constexpr unsigned kSeeds = 32;
    constexpr struct {
        double t1, t2, within;
    } kPairs[] = {{0.04, 0.15, 2.0}, {0.04, 0.3, 2.0}, {0.15, 0.3, 2.0}, {0.1, 0.25, 3.0}};
    constexpr int N = 1 << 16;
    for (const auto& [bandsPerOctave, centre] : {std::pair{1, 0.0}, std::pair{3, 250.0}, std::pair{3, 2500.0}}) {
        const std::vector<double> h2 =
            BandEnergy(std::vector<cd>(std::size_t(N / 2 + 1), 1.0), N, r.fs, bandsPerOctave, centre, false, N);
        const auto expectedDb = [&](double t) {
            const int at = int(t * r.fs);
            double e = 0;
            for (int tau = 0; tau <= at && tau < N / 2; ++tau)
                e += h2[std::size_t(tau)] * std::pow(10.0, NoiseDb(r, double(at - tau) / r.fs) / 10);
            return 10 * std::log10(e);
        };
        double sum[std::size(kPairs)] = {};
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            r.seed = seed;
            const Record rec = Make(r);
            const RecordSpectra x(rec);
            const BandReading b = ReadBand(rec, x, bandsPerOctave, centre, false);
            for (std::size_t p = 0; p < std::size(kPairs); ++p)
                sum[p] += b.TwinEnergyAt(kStart + int(kPairs[p].t1 * r.fs)) -
                          b.TwinEnergyAt(kStart + int(kPairs[p].t2 * r.fs));
        }
        for (std::size_t p = 0; p < std::size(kPairs); ++p) {
            const auto& pair = kPairs[p];
            SCOPED_TRACE(testing::Message() << "1/" << bandsPerOctave << " " << centre << " Hz, " << pair.t1
                                            << " s to " << pair.t2 << " s");
            EXPECT_NEAR(sum[p] / kSeeds, expectedDb(pair.t1) - expectedDb(pair.t2), pair.within);
        }
    }
}

}  // namespace
