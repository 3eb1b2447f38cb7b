// The measurement pages' finishing steps over plain arrays: synthetic
// recordings of known systems, placed, scaled and averaged as a page does.
#include "shell/pir_measure_calc.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <thread>
#include <numbers>
#include <utility>
#include <vector>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/gen_start.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "audio/wavfile.h"
#include "dsp/fir.h"
#include "platform/profile.h"
#include "shell/ui/graph_helpers.h"
#include "tests/support/kaiser_taps.h"
#include "tests/support/loopback_step.h"

namespace {

using Fir = std::vector<std::pair<int, float>>;

// periods × one period of the circular convolution of x with the taps.
std::vector<float> Record(const std::vector<float>& x, const Fir& fir, int periods = 1) {
  // The gains are multiplied by `periods`, so the result is the sum of that many identical
  // recordings, not their mean. The finishing steps are given the same count and have to divide it
  // out again.
  const int n = int(x.size());
  std::vector<float> y(n, 0.0f);
  // Adding n before the modulo keeps the index non-negative for lags up to n; the longest lag used
  // here is 5000 against a period of 16383.
  for (int i = 0; i < n; ++i)
    for (auto [lag, g] : fir) y[i] += float(periods) * g * x[(i - lag + n) % n];
  return y;
}

// A device setup whose scales are not 1.
CalRecord Chain() {
  // Each stage has a different value, so a swapped channel or a dropped factor changes the scale.
  // The left input's full scale is 2000 / 2 = 1000 mV, the output behind the power amplifier 500 ·
  // 10 = 5000 mV.
  CalRecord c;
  c.lineInFullScaleMv = 2000.0f;
  c.lineOutFullScaleMv = 500.0f;
  c.extLeftGain = 2.0f;
  c.extRightGain = 8.0f;
  c.powerAmpGain = 10.0f;
  c.micSensMvPa = 12.5f;
  return c;
}
// Full scale of the right input, passed separately from the record. It differs from the left's
// 2000 so that mixing up the channels shows; behind the gain of 8 it is 1500 / 8 = 187.5 mV.
constexpr float kRightFs = 1500.0f;

// Checks the block a page stores with its response, first without and then with the microphone,
// and the factors that calibrate the response. The fifth argument of FillPirParams ends up in
// contentKind and the sixth in filterDualIr.
TEST(PirMeasureCalc, ParameterBlockAndScales) {
  PirMeasParams s;
  s.sampleRate = 44100;
  s.averages = 4;
  CalRecord chain = Chain();
  PirParams block;
  // A value set beforehand shows that FillPirParams leaves w10 as it finds it.
  block.w10 = 7.0f;
  FillPirParams(block, s, chain, 32767, 1, 0, kPirExcitationMls);
  EXPECT_FLOAT_EQ(block.sampleRateKhz, 44.1f);
  EXPECT_EQ(block.sampleRate, 44100);
  EXPECT_EQ(block.sampleCount, 32767);
  EXPECT_EQ(block.micUsed, 0);
  EXPECT_EQ(block.micSensVPa, 1.0f);
  EXPECT_EQ(block.contentKind, 1);
  EXPECT_EQ(block.measured, 1);
  EXPECT_EQ(block.averages, 4);
  // The literal pins the numeric value of kPirExcitationMls, so renumbering the constants fails
  // here.
  EXPECT_EQ(block.excitation, 10);
  EXPECT_EQ(block.w10, 7.0f);
  // With the microphone in use, 12.5 mV/Pa is stored as 0.0125 V/Pa; without it the sensitivity
  // was the neutral 1.
  chain.useMic = 1;
  FillPirParams(block, s, chain, 65536, 2, 1, kPirExcitationLogSweep);
  EXPECT_EQ(block.micUsed, 1);
  EXPECT_FLOAT_EQ(block.micSensVPa, 0.0125f);
  EXPECT_EQ(block.filterDualIr, 1);
  EXPECT_EQ(block.contentKind, 2);

  // Starts again without the microphone. Single channel is input over output: 1000 / 5000 = 4/20
  // on the left, 187.5 / 5000 = 3/80 on the right. Dual channel is the measured input over the
  // other one, so the output drops out: 1000 / 187.5 = 5.33 on the left and the reciprocal,
  // 0.1875, on the right.
  chain = Chain();
  EXPECT_FLOAT_EQ(PirSingleChannelScale(chain, kRightFs, 0), 4.0f / 20.0f);
  EXPECT_FLOAT_EQ(PirSingleChannelScale(chain, kRightFs, 1), 3.0f / 80.0f);
  EXPECT_FLOAT_EQ(PirDualChannelScale(chain, kRightFs, 0), 4.0f * 2000.0f / 1500.0f);
  EXPECT_FLOAT_EQ(PirDualChannelScale(chain, kRightFs, 1), 0.25f * 1500.0f / 2000.0f);
}

// Supplies one MLS period and the work buffers for PirMlsFinish. The generator's settings are
// shared by the whole program, so each test resets them before setting the level and building the
// sequence. The scratch buffer is one longer than the sequence, 16384 for L = 16383.
struct MlsFixture : ::testing::Test {
  void SetUp() override {
    GenResetSettings();
    GenSetPeakLevel(0.25f, 0.0f);
    mls.resize(L);
    GenMls(L, mls.data());
  }
  static constexpr int L = 16383;
  std::vector<float> mls, result = std::vector<float>(L), second = std::vector<float>(L),
                          scratch = std::vector<float>(L + 1);
};

TEST_F(MlsFixture, OnsetToThreeHundredScaledAndAveraged) {
  const float s = PirSingleChannelScale(Chain(), kRightFs, 0);
  // Delay 20 needs a rotation to the right, 5000 one to the left and 300 none. A count of 0 is
  // treated as one period, which is why `taken` is 1 there and the recording below is made with at
  // least one period.
  struct Case {
    int delay, periods, taken;
    bool invert;
  } cases[] = {{100, 1, 1, false}, {100, 4, 4, false}, {20, 2, 2, true}, {300, 0, 1, false}, {5000, 3, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    const auto y = Record(mls, {{c.delay, 0.5f}}, std::max(c.periods, 1));
    const auto other = Record(mls, {{0, 1.0f}}, std::max(c.periods, 1));
    const int taken =
        PirMlsFinish({y.data(), other.data(), L, c.periods, c.invert, false, s}, result.data(), second.data(),
                     scratch.data());
    EXPECT_EQ(taken, c.taken);
    const float sign = c.invert ? -1.0f : 1.0f;
    EXPECT_NEAR(result[300], sign * 0.5f * s, 1e-3f);
    // The circular autocorrelation of an MLS is almost a pure delta, so the samples beside the
    // peak and at both ends must stay near zero.
    for (int i : {0, 299, 301, L - 1}) EXPECT_NEAR(result[i], 0.0f, 1e-3f) << i;
    // The second channel is averaged, not correlated, scaled or rotated.
    EXPECT_NEAR(second[7], mls[7], 1e-6f);
  }
}

// In this mode the rotation comes from the reference, not from the measured channel. The
// reference's peak at 50 moves to 300, a shift of 250, so the measured peak at 120 lands on 370
// and the delay of 70 between the channels survives.
TEST_F(MlsFixture, ReferenceModeLocatesTheInvertedReferenceByItsMinimum) {
  const float s = PirSingleChannelScale(Chain(), kRightFs, 1);
  const auto y = Record(mls, {{120, 0.5f}});
  // An inverted loop-back on the reference, with a smaller positive echo.
  const auto ref = Record(mls, {{50, -0.8f}, {400, 0.3f}});
  // The positive echo at 400 is a decoy: a search for the reference's maximum would pick it and
  // rotate by −100 instead of 250.
  PirMlsFinish({y.data(), ref.data(), L, 1, false, true, s}, result.data(), second.data(), scratch.data());
  EXPECT_NEAR(result[370], 0.5f * s, 1e-3f);
  EXPECT_NEAR(second[50], -0.8f, 1e-3f);  // correlated, not rotated
  // Phase inverted: both negated, the reference's largest is now positive.
  PirMlsFinish({y.data(), ref.data(), L, 1, true, true, s}, result.data(), second.data(), scratch.data());
  EXPECT_NEAR(result[370], -0.5f * s, 1e-3f);
  EXPECT_NEAR(second[50], 0.8f, 1e-3f);
  // A silent reference: d = 0, rotated right by 300.
  const std::vector<float> silent(L, 0.0f);
  // Without a peak to find, the onset counts as 0, so the measured peak goes from 120 to 420.
  PirMlsFinish({y.data(), silent.data(), L, 1, false, true, s}, result.data(), second.data(), scratch.data());
  EXPECT_NEAR(result[420], 0.5f * s, 1e-3f);
}

// The three calls work on the same buffer, so the rotations add up, and each value names its
// original index.
TEST(PirRotateToOnset, WrapsTheTail) {
  std::vector<float> v(1000);
  for (int i = 0; i < 1000; ++i) v[i] = float(i);
  // Onset 20 moves right by 280, so index 0 receives the sample from 1000 − 280 = 720.
  PirRotateToOnset(v.data(), 1000, 20);
  EXPECT_EQ(v[300], 20.0f);
  EXPECT_EQ(v[0], 720.0f);
  // An onset already at 300 leaves the data alone.
  PirRotateToOnset(v.data(), 1000, 300);
  EXPECT_EQ(v[300], 20.0f);
  // This one moves left by 600: index 300 gets what was at 900, which the first call had brought
  // there from 620.
  PirRotateToOnset(v.data(), 1000, 900);
  EXPECT_EQ(v[300], 620.0f);
}

// Magnitude of the response against FFTW's transform of the FIR (placed at
// `onset`), over 100 Hz … 0.4·fs at 48 kHz.
void ExpectMagnitudeMatches(const std::vector<float>& h, int n, const Fir& fir, int onset, float s,
                            double tolDb = 0.1) {
  // Both signals are transformed at full length n. The first tap is put at `onset` and the others
  // keep their distance from it; a circular shift would not alter the magnitudes anyway. Taps are
  // assigned, not added, so the lags must be distinct.
  std::vector<double> a(n, 0.0), b(n, 0.0);
  for (int i = 0; i < n; ++i) a[i] = h[i];
  for (auto [lag, g] : fir) b[(lag - fir[0].first + onset) % n] = g * s;
  std::vector<std::complex<double>> A(n / 2 + 1), B(n / 2 + 1);
  // FFTW_ESTIMATE plans without touching the arrays, so the input can be filled before the plan is
  // made. std::complex<double> has the same layout as fftw_complex, which makes the cast valid.
  fftw_plan p = fftw_plan_dft_r2c_1d(n, a.data(), reinterpret_cast<fftw_complex*>(A.data()), FFTW_ESTIMATE);
  fftw_execute(p);
  fftw_destroy_plan(p);
  p = fftw_plan_dft_r2c_1d(n, b.data(), reinterpret_cast<fftw_complex*>(B.data()), FFTW_ESTIMATE);
  fftw_execute(p);
  fftw_destroy_plan(p);
  // Bin k lies at k · fs / n. For n = 16384 the comparison runs from bin 35, just above 100 Hz, to
  // bin 6553.
  const int k0 = int(std::ceil(100.0 * n / 48000)), k1 = int(0.4 * n);
  for (int k = k0; k <= k1; ++k)
    ASSERT_NEAR(20 * std::log10(std::abs(A[k])), 20 * std::log10(std::abs(B[k])), tolDb) << k;
}

// The first tap is also the largest, so the onset is unambiguous: lag 100 goes to 300, and lags
// 101 and 130 follow at 301 and 330.
const Fir kFir = {{100, 0.6f}, {101, -0.25f}, {103, 0.1f}, {130, -0.05f}};

// Dividing the recording's spectrum by that of the played table must recover the FIR for white and
// for pink noise alike, so the excitation's colour has to cancel. The returned 1 is the content
// kind of a single-channel response, 2 that of a dual-channel one.
TEST(PirNoiseFinish, SingleChannelDeconvolvesPlacesAndScales) {
  const int n = 16384;
  GenSetPeakLevel(0.25f, 0.0f);
  std::vector<float> table(n), result(n), x(n), y(n);
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    if (kind == 0)
      GenPeriodicWhite(n, table.data());
    else
      GenPeriodicPink(n, table.data(), 48000);
    const float s = PirSingleChannelScale(Chain(), kRightFs, 0);
    const auto rec = Record(table, kFir, 2);
    EXPECT_EQ(PirNoiseFinish({rec.data(), table.data(), n, 2, false, false, false, 48000, s}, result.data(),
                             x.data(), y.data()),
              1);
    EXPECT_NEAR(result[300], 0.6f * s, 1e-4f);
    EXPECT_NEAR(result[301], -0.25f * s, 1e-4f);
    EXPECT_NEAR(result[330], -0.05f * s, 1e-4f);
    ExpectMagnitudeMatches(result, n, kFir, 300, s);
  }
}

TEST(PirNoiseFinish, DualChannelWithAndWithoutTheFilter) {
  const int n = 16384;
  GenSetPeakLevel(0.25f, 0.0f);
  std::vector<float> table(n), result(n), x(n), y(n);
  GenPeriodicWhite(n, table.data());
  const float s = PirDualChannelScale(Chain(), kRightFs, 0);
  // Measured = reference: a delta at time zero.
  const auto ref = Record(table, {{0, 1.0f}}, 3);
  PirFftFinishArgs a{ref.data(), ref.data(), n, 3, true, false, false, 48000, s};
  EXPECT_EQ(PirNoiseFinish(a, result.data(), x.data(), y.data()), 2);
  EXPECT_NEAR(result[300], s, 1e-4f * s);
  EXPECT_NEAR(result[299], 0.0f, 1e-4f * s);
  a.filter = true;
  a.invert = true;
  PirNoiseFinish(a, result.data(), x.data(), y.data());
  // Closed form of the 48 kHz taps, centred on 300.
  const std::vector<double> t = testsupport::KaiserSincTaps48k();
  // The 65 taps run from 268 to 332 with the middle one, k = 32, on time zero at 300. The minus
  // sign comes from `invert`.
  for (int k = 0; k < 65; ++k) EXPECT_NEAR(result[268 + k], -s * t[k], 1e-4 * s) << k;
  EXPECT_NEAR(result[267], 0.0f, 1e-4f * s);
  EXPECT_NEAR(result[333], 0.0f, 1e-4f * s);
}

// Feeds five different blocks to the accumulator and compares the finished response with one
// computed from double-precision FFTW sums. Blocks are numbered from 1.
TEST(PirNoiseFinish, FrequencyDomainAveragingIsCrossOverPowerSums) {
  const int n = 4096, blocks = 5;
  std::vector<float> table(n), result(n), x(n), y(n), cross(n), power(n / 2);
  GenSetPeakLevel(0.25f, 0.0f);
  std::vector<std::complex<double>> sxy(n / 2 + 1), sxx(n / 2 + 1);
  std::vector<double> a(n);
  std::vector<std::complex<double>> X(n / 2 + 1), Y(n / 2 + 1);
  for (int b = 1; b <= blocks; ++b) {
    GenPeriodicWhite(n, table.data());  // a new period each block
    // The measured channel: the system plus a different disturbance each block.
    auto rec = Record(table, {{3, 0.7f}, {9, -0.2f}});
    // The disturbance depends on b, so a result that missed a block or used only the last one
    // would not match.
    for (int i = 0; i < n; ++i) rec[i] += 0.05f * float(std::sin(0.37 * i * b));
    PirNoiseAccumulateBlock(b, n, rec.data(), table.data(), x.data(), y.data(), cross.data(), power.data());
    // Pass 0 transforms the reference, pass 1 the measured channel.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < n; ++i) a[i] = pass == 0 ? table[i] : rec[i];
      auto* out = reinterpret_cast<fftw_complex*>(pass == 0 ? X.data() : Y.data());
      fftw_plan p = fftw_plan_dft_r2c_1d(n, a.data(), out, FFTW_ESTIMATE);
      fftw_execute(p);
      fftw_destroy_plan(p);
    }
    for (int k = 0; k <= n / 2; ++k) {
      // The cross spectrum is summed with its phase, the reference power without. The response is
      // the quotient of the sums, so the number of blocks needs no division.
      sxy[k] += std::conj(X[k]) * Y[k];
      sxx[k] += std::norm(X[k]);
    }
  }
  // The recordings are null because this path reads only the accumulated spectra; a scale of 1
  // lets the result be compared directly.
  PirFftFinishArgs args{nullptr, nullptr, n, blocks, true, false, false, 48000, 1.0f};
  EXPECT_EQ(PirNoiseFinishFromSpectra(args, cross.data(), power.data(), result.data(), x.data()), 2);
  // Oracle: DC 0, bins 1 … n/2 − 1 from the sums, the Nyquist bin the real
  // part of bin n/2 − 1; inverse by FFTW, divided by n, rotated by 300.
  std::vector<std::complex<double>> H(n / 2 + 1);
  for (int k = 1; k < n / 2; ++k) H[k] = sxy[k] / sxx[k];
  H[n / 2] = H[n / 2 - 1].real();
  fftw_plan p = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(H.data()), a.data(), FFTW_ESTIMATE);
  fftw_execute(p);
  fftw_destroy_plan(p);
  // FFTW's inverse is unnormalised, hence the division by n. Time zero of the oracle corresponds
  // to index 300 of the result.
  for (int i = 0; i < n; ++i) ASSERT_NEAR(result[(i + 300) % n], a[i] / n, 1e-4) << i;
}

// Without centring, the peak goes to 300. With centring it goes to l / 2 = 32768, but a peak
// already at or beyond that point stays where it is.
TEST(PirSweepPlace, ShiftsAsATable) {
  const int l = 65536;
  struct Case {
    bool center;
    int at, expectAt, zeroBelow;
  } cases[] = {{false, 120, 300, 180}, {false, 1000, 300, 0}, {false, 300, 300, 0},
               {true, 1000, 32768, 0},  {true, 40000, 40000, 0}, {true, 32768, 32768, 0}};
  std::vector<float> v(2 * l);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // A faint non-zero floor makes cleared samples distinguishable from untouched ones. Moving the
    // peak from 120 to 300 shifts the data right by 180, and those first 180 samples must be zero
    // rather than the wrapped tail.
    for (int i = 0; i < 2 * l; ++i) v[i] = 1e-6f * float(i % 7);
    v[c.at] = 1.0f;
    PirSweepPlace(v.data(), l, c.center);
    EXPECT_EQ(v[c.expectAt], 1.0f);
    for (int i = 0; i < c.zeroBelow; ++i) ASSERT_EQ(v[i], 0.0f) << i;
  }
}

// The sweep finish works on a buffer of 2l samples and leaves the response in the first l. Shaped
// noise stands in for the sweep, since any broadband table will do for the division.
TEST(PirSweepFinish, AveragesAndPlacesTheOnset) {
  const int l = 16384, m = 2 * l;
  std::vector<float> table(m, 0.0f), result(m), x(m), y(m);
  GenSetPeakLevel(0.25f, 0.0f);
  std::vector<float> white(l);
  GenPeriodicWhite(l, white.data());
  // The excitation fills 4096 to 20479 and the rest is silent, so the longest lag of 130 decays
  // inside the buffer and the circular convolution equals a linear one.
  for (int i = 0; i < l; ++i) table[4096 + i] = white[i] * 0.5f * (1 + float(i) / l);
  const float s = PirSingleChannelScale(Chain(), kRightFs, 0);
  const auto rec = Record(table, kFir, 3);
  EXPECT_EQ(PirSweepFinish({rec.data(), table.data(), m, 3, false, false, false, 48000, s}, false, result.data(),
                           x.data(), y.data()),
            1);
  EXPECT_NEAR(result[300], 0.6f * s, 1e-3f);
  EXPECT_NEAR(result[330], -0.05f * s, 1e-3f);
  ExpectMagnitudeMatches(std::vector<float>(result.begin(), result.begin() + l), l, kFir, 300, s);
}

// ---- Through the bridge and the virtual loopback (pumped clock) ----------

constexpr plat::WindowHandle kWindow = 91;
// Atomic, so that CountMessages may run on a different thread from the test that reads the counts.
std::atomic<int> gBlocks{0}, gDone{0};
void CountMessages(plat::WindowHandle w, unsigned msg) {
  if (w != kWindow) return;
  if (msg == UM_INPUT_BLOCK_READY) ++gBlocks;
  if (msg == UM_MEASUREMENT_DONE) ++gDone;
}

// Runs the real bridge and generator against the virtual device. A test starts playback and
// recording, Run moves the clock until the recording is finished, and the averages are then read
// from the bridge. gBlocks tells the finishing step how many periods were summed, so it has to be
// zero before each measurement.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::WaveDeviceList::SetDrivers({&lb});
    audio::WaveSetOutDevice(0);
    audio::WaveSetInDevice(0);
    // The bridge works in the fixture's own vectors, so TearDown has to stop recording and
    // playback before they are destroyed.
    ASSERT_TRUE(AudioBridgeSetBuffers(left.data(), right.data(), signal.data()));
    AudioSetPostProc(&CountMessages);
    gBlocks = 0;
    gDone = 0;
    GenResetSettings();
    GenSetDither(0);
  }
  void TearDown() override {
    AudioRecStop();
    GenStopOutput();
    audio::WaveOutClose();
    audio::WaveInClose();
    AudioSetPostProc(nullptr);
  }
  // Advances the clock until the run is done, letting the layer's workers
  // hand every buffer back at each step.
  void Run(std::int64_t limit, bool counted) {
    // With `counted`, the output counts as live only while it still has periods to play; otherwise
    // an open device is enough, as with a loop that plays until it is stopped.
    auto outLive = [counted] { return audio::WaveIsOutputOpen() && (!counted || AudioPlayPeriodsLeft()); };
    auto inLive = [] { return audio::WaveIsInputOpen() && !AudioRecFinished(); };
    testloop::StepRules rules;
    rules.outLive = outLive;
    rules.inLive = inLive;
    // The limit is in samples and bounds a run that would not finish by itself.
    for (std::int64_t t = 0; t < limit && !AudioRecFinished(); t += 1024)
      if (!testloop::LoopbackStep(lb, 1024, rules)) return;
    ASSERT_TRUE(AudioRecFinished());
  }
  audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
  std::vector<float> left = std::vector<float>(524288), right = std::vector<float>(524288),
                     signal = std::vector<float>(524288);
  std::vector<float> result = std::vector<float>(524288), x = std::vector<float>(524288),
                     y = std::vector<float>(524288);
};

// The largest tap comes first, at lag 0, so the onset is the device's pure delay.
const Fir kLoopFir = {{0, 0.5f}, {1, -0.25f}, {2, 0.125f}, {4, 0.0625f}, {40, -0.05f}};

// The device under test comes from a mono WAV the test writes with the
// project's writer, named by "LeftImpulseFile" in the loopback's section.
TEST_F(Loopback, KnownFirMeasuredByEveryExcitation) {
  // A random directory name keeps simultaneous runs apart. The destructor takes an error code so
  // that a failed removal cannot throw, and it also runs when an assertion leaves the test early.
  struct Scratch {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("pir-fir-" + std::to_string(std::random_device{}()));
    Scratch() { std::filesystem::create_directories(dir); }
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } scratch;
  const std::filesystem::path wav = scratch.dir / "device.wav";
  // The file needs a dense response: 41 samples, with zeros at the lags kLoopFir leaves out.
  std::vector<float> taps(kLoopFir.back().first + 1, 0.0f);
  for (auto [lag, g] : kLoopFir) taps[lag] = g;
  {
    // The inner scope ends the writer before the profile is read and the file opened again.
    WavMmioWriter w;
    ASSERT_EQ(w.Open(wav, WavMakeFloatFormat(1, 48000)), WavMmioWriter::kOk);
    ASSERT_EQ(w.Write(taps.data(), taps.size() * sizeof(float)), WavMmioWriter::kOk);
    ASSERT_EQ(w.Close(), WavMmioWriter::kOk);
  }
  plat::Profile profile("SorvSoftware", "PirFir", scratch.dir);
  profile.SetInt("Loopback", "Latency", 1000);
  profile.SetInt("Loopback", "LeftDelay", 100);
  profile.SetString("Loopback", "LeftImpulseFile", wav.string());
  std::vector<std::string> problems;
  const audio::LoopbackSettings ls = audio::LoopbackSettings::FromProfile(profile, &problems);
  ASSERT_TRUE(problems.empty()) << problems.front();
  // Exact comparison is possible because the WAV stores floats, and widening them to double loses
  // nothing.
  ASSERT_EQ(ls.left.fir, std::vector<double>(taps.begin(), taps.end()));
  const float s = PirSingleChannelScale(Chain(), kRightFs, 0);
  for (int excitation : {kPirExcitationMls, kPirExcitationWhite, kPirExcitationPink, kPirExcitationLogSweep,
                         kPirExcitationLinSweep}) {
    SCOPED_TRACE(excitation);
    lb.SetSettings(ls);  // the delay line starts silent
    gBlocks = 0;
    const int averages = 2;
    int n = 0;
    if (excitation == kPirExcitationMls) {
      // The MLS is 2^14 − 1 samples long, one less than the other excitations' period.
      n = 16383;
      GenMlsSettings mls;
      mls.mlsLength = n;
      ASSERT_EQ(GenStartMls(mls, 4, signal.data()), 1);
      ASSERT_EQ(AudioRecPeriodicStart(4, {48000, n, averages, excitation}, kWindow), 1);
      Run(10 * n, false);
      std::vector<float> second(n), scratch(n + 1);
      EXPECT_EQ(PirMlsFinish({AudioAverageLeft(), AudioAverageRight(), n, gBlocks, false, false, s}, result.data(),
                             second.data(), scratch.data()),
                averages);
    } else if (excitation < kPirExcitationMls) {
      // White and pink are told from the sweeps by the order of their constants, below or above
      // kPirExcitationMls, so new codes must respect that order.
      n = 16384;
      GenSetPeakLevel(0.25f, 0.0f);
      if (excitation == kPirExcitationWhite)
        GenPeriodicWhite(n, signal.data());
      else
        GenPeriodicPink(n, signal.data(), 48000);
      // Playback is started before recording here and for the MLS. The finishing steps treat a
      // recorded period as circular, which holds only while the excitation keeps repeating.
      ASSERT_EQ(AudioPlayLoop(2, 4, signal.data(), n, 48000), 1);
      ASSERT_EQ(AudioRecPeriodicStart(4, {48000, n, averages, excitation}, kWindow), 1);
      Run(10 * n, false);
      EXPECT_EQ(gBlocks, averages);
      // The played table itself is the reference in single-channel mode, so `signal` must not
      // change before this call.
      PirNoiseFinish({AudioAverageLeft(), signal.data(), n, gBlocks, false, false, false, 48000, s}, result.data(),
                     x.data(), y.data());
    } else {
      n = 16384;
      GenSetPeakLevel(0.5f, 0.0f);
      // One call starts both playback and recording. No table is built here: `signal`, given to
      // the bridge in SetUp, serves as the sweep's reference below, over 2n samples.
      ASSERT_EQ(AudioSweepMeasureStart(4, {48000, n, averages, excitation}, kWindow, 0), 1);
      Run(20 * n, true);
      // The first sweep is not announced by a block message, so two averages show up as gBlocks =
      // 1.
      const int c = 1 + gBlocks;
      EXPECT_EQ(c, averages);
      PirSweepFinish({AudioAverageLeft(), signal.data(), 2 * n, c, false, false, false, 48000, s}, false,
                     result.data(), x.data(), y.data());
    }
    // The latency of 1000 and the delay of 100 must both be gone, leaving the onset at 300 for
    // each excitation.
    EXPECT_EQ(FindOnset(result.data(), n, 10.0f), 300);
    EXPECT_NEAR(result[300], 0.5f * s, 2e-3f * s);
    ExpectMagnitudeMatches(std::vector<float>(result.begin(), result.begin() + n), n, kLoopFir, 300, s);
    // Both directions stop before the next pass writes a new excitation into `signal`.
    AudioRecStop();
    GenStopOutput();
  }
}

// The latency of 700 is common to both inputs and cancels in their ratio. The left input's extra
// delay of 25 stays visible at 325, because dual channel puts the reference's time zero at 300
// instead of searching for the onset. −6.0206 dB is a factor of 0.5.
TEST_F(Loopback, DualChannelPlacesTheReferenceAtThreeHundred) {
  audio::LoopbackSettings ls;
  ls.latency = 700;
  ls.left.gainDb = -6.0206;
  ls.left.delay = 25;
  lb.SetSettings(ls);
  const int n = 16384;
  GenSetPeakLevel(0.25f, 0.0f);
  GenPeriodicWhite(n, signal.data());
  ASSERT_EQ(AudioPlayLoop(2, 4, signal.data(), n, 48000), 1);
  ASSERT_EQ(AudioRecPeriodicStart(4, {48000, n, 1, kPirExcitationWhite}, kWindow), 1);
  Run(10 * n, false);
  const float s = PirDualChannelScale(Chain(), kRightFs, 0);
  PirNoiseFinish({AudioAverageLeft(), AudioAverageRight(), n, gBlocks, true, false, false, 48000, s}, result.data(),
                 x.data(), y.data());
  EXPECT_NEAR(result[325], 0.5f * s, 1e-3f * s);
  EXPECT_NEAR(result[300], 0.0f, 1e-3f * s);
}

}  // namespace

namespace {

TEST(PirMeasureFields, LabelAveragesAndPinkCutOff) {
  // The label is the period's length in milliseconds with two decimals: 32767 / 48000 s = 682.65
  // ms.
  EXPECT_EQ(PirPeriodLabel(32767, 48000), "682.65 ms");
  EXPECT_EQ(PirPeriodLabel(262144, 44100), "5944.31 ms");
  struct Avg {
    const char* text;
    int value;
    bool rewrite;
  } avgs[] = {{"4", 4, false}, {" 7.9", 7, false}, {"0", 1, true},       {"-3", 1, true},
              {"abc", 1, true}, {"", 1, true},      {"1e30", INT_MAX, false}, {"12x", 12, false}};
  for (const Avg& a : avgs) {
    // Starting from the opposite value proves that the flag is written in both cases. It is set
    // only when the text gives less than 1 or no number and 1 is used instead; a fraction,
    // trailing letters or a value capped at INT_MAX leave it false.
    bool rewrite = !a.rewrite;
    EXPECT_EQ(PirParseAverages(a.text, &rewrite), a.value) << a.text;
    EXPECT_EQ(rewrite, a.rewrite) << a.text;
  }
  // Starts true so that the in-range 50 has to clear it. Values outside 20 to 2000 go to the
  // nearer limit and set it.
  bool corrected = true;
  EXPECT_EQ(PirClampPinkCutOff(50.0f, &corrected), 50.0f);
  EXPECT_FALSE(corrected);
  EXPECT_EQ(PirClampPinkCutOff(5.0f, &corrected), 20.0f);
  EXPECT_TRUE(corrected);
  EXPECT_EQ(PirClampPinkCutOff(5000.0f, &corrected), 2000.0f);
  EXPECT_TRUE(corrected);
}

}  // namespace
