// The transient spectrum's model: the power spectrum of a recorded stretch as
// the impulse-response view prepares it, with the analyser's levels, RMS
// read-out, overlay, exports and axis steps, and the values of its setup.
#include "analyzer/transient_fft_model.h"

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/fr_comp.h"
#include "shell/core/pir_analysis.h"
#include "shell/core/sorv_records.h"
#include "tests/support/fftw_packed.h"

namespace {

constexpr int kUniform = 0, kHann = 1;

PirParams Block(int rate, int micUsed = 0, float sensitivity = 1.0f) {
    PirParams b;
    b.sampleRate = rate;
    b.sampleRateKhz = float(rate) / 1000.0f;
    b.micUsed = micUsed;
    b.micSensVPa = sensitivity;
    return b;
}

// Zero-mean Gaussian noise scaled to an RMS of exactly `rms`.
std::vector<float> Noise(int count, double rms) {
    std::mt19937 rng(12345);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(count));
    double mean = 0;
    for (double& v : x) mean += (v = g(rng));
    mean /= count;
    double sq = 0;
    for (double& v : x) {
        v -= mean;
        sq += v * v;
    }
    const double k = rms / std::sqrt(sq / count);
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = float(x[i] * k);
    return out;
}

std::vector<float> Sine(int count, double amplitude, double f, double rate) {
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) x[std::size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * f * i / rate));
    return x;
}

struct Prepared {
    PirAnalysisParams analysis;
    std::vector<float> power;
};

// The view's preparation of the gate [start, start + length) with window `window`.
Prepared Gate(const std::vector<float>& samples, int n, int start, int length, int window) {
    Prepared p;
    p.analysis.fftLength = n;
    p.analysis.spectrumWindow = window;
    std::vector<float> frame(static_cast<std::size_t>(n));
    p.power.assign(std::size_t(n / 2), 0.0f);
    // The marker lies on a sample of the record, so the record goes one further.
    std::vector<float> record = samples;
    record.push_back(0.0f);
    std::string message;
    EXPECT_TRUE(PirGateTransient(record.data(), int(record.size()), start, start + length, p.analysis, frame.data(),
                                 p.power.data(), message))
        << message;
    return p;
}

class TranSpectrumModelTest : public testing::Test {
protected:
    void SetUp() override {
        theFrComp.Clear();
        theFrComp.useComp = 0;
        settings.spectrumMode = 1;
        settings.freqAxisType = 0;
    }
    TranSpectrumViewParams settings;
    CSpectrumOverlay overlay;
};

// Parseval: the RMS level is the power of bins 1 … N/2 − 1 (FFTW as the
// reference), and noise of 0.1 V RMS reads -20.0 dBV; each level is the dB V
// offset (3 dB for the RMS of a 1 V peak, uniform window) plus 10·log10 of its bin's power.
TEST_F(TranSpectrumModelTest, WhiteNoiseRmsAndLevels) {
    constexpr int n = 8192;
    const std::vector<float> x = Noise(n, 0.1);
    const Prepared p = Gate(x, n, 0, n, kUniform);
    TranSpectrumModel m(settings, &overlay);
    ASSERT_TRUE(m.SetData(Block(48000), p.power.data(), p.analysis));

    const auto bins = testsupport::FftwBins(x);
    double sum = 0;
    for (int k = 1; k < n / 2; ++k) sum += std::norm(bins[std::size_t(k)]) / (double(n) * n);
    EXPECT_NEAR(m.rmsLevel, 10 * std::log10(sum), 1e-3);
    EXPECT_EQ(m.RmsText(), "RMS =  -20.0 dBV");
    EXPECT_EQ(m.fftSize, n);
    EXPECT_FLOAT_EQ(m.binWidth, 48000.0f / n);
    for (int k : {1, 17, 1000, n / 2 - 1}) {
        const double expected = 3.0 + 10 * std::log10(std::norm(bins[std::size_t(k)]) / (double(n) * n));
        EXPECT_NEAR(m.levels[std::size_t(k)], expected, 2e-3) << k;
    }
    // Show RMS off: no read-out.
    m.params.showRms = 0;
    EXPECT_EQ(m.RmsText(), "");
}

// A sine of 0.5 V on bin 128 (1500 Hz, N = 4096, 48 kHz) through the Hann
// window peaks at 20·log10(0.25) + 3 dBV, and at the matching level in the
// other units.
TEST_F(TranSpectrumModelTest, HannSinePeakInEachUnit) {
    constexpr int n = 4096;
    const std::vector<float> x = Sine(3 * n, 0.5, 1500.0, 48000.0);
    struct Case {
        const char* name;
        int scaling, levelUnits, splUnits, mic;
        float sensitivity;
        double expected;
    } cases[] = {
        {"dBV", 1, 0, 0, 0, 1.0f, 20 * std::log10(0.25) + 3.0},
        {"dBu", 1, 1, 0, 0, 1.0f, 20 * std::log10(0.25 / 0.775) + 3.0},
        {"dB re 20uPa", 1, 0, 0, 1, 0.01f, 20 * std::log10(0.25 / 0.01 / 2e-5) + 3.0},
        {"dB re 1Pa", 1, 0, 1, 1, 0.01f, 20 * std::log10(0.25 / 0.01) + 3.0},
        // A block without a sensitivity would give infinite levels: 1 V/Pa stands.
        {"dB re 20uPa, sensitivity 0", 1, 0, 0, 1, 0.0f, 20 * std::log10(0.25 / 2e-5) + 3.0},
        {"dBFS (1 V full scale, 6 dB to the peak)", 0, 0, 0, 0, 1.0f, 20 * std::log10(0.25) + 6.0},
    };
    // The gate is longer than N: half-overlapping frames, averaged.
    const Prepared p = Gate(x, n, 100, 2 * n, kHann);
    for (const Case& c : cases) {
        settings.spectrumMode = c.scaling;
        settings.levelUnits = c.levelUnits;
        settings.splUnits = c.splUnits;
        TranSpectrumModel m(settings, &overlay);
        ASSERT_TRUE(m.SetData(Block(48000, c.mic, c.sensitivity), p.power.data(), p.analysis));
        EXPECT_NEAR(m.levels[128], c.expected, 0.01) << c.name;
        EXPECT_NEAR(m.maxLevel, c.expected, 0.01) << c.name;
    }
}

// 1000 samples zero-padded to N: still N/2 − 1 bins at fs/N in the export.
TEST_F(TranSpectrumModelTest, ShortStretchIsZeroPadded) {
    constexpr int n = 8192;
    const std::vector<float> x = Noise(5000, 0.1);
    const Prepared p = Gate(x, n, 2000, 1000, kHann);
    EXPECT_EQ(p.analysis.gatedLength, 1000);
    TranSpectrumModel m(settings, &overlay);
    ASSERT_TRUE(m.SetData(Block(48000), p.power.data(), p.analysis));
    EXPECT_FLOAT_EQ(m.binWidth, 48000.0f / n);
    const std::string text = m.ExportContent(false);
    int lines = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 5 + n / 2 - 1);
    EXPECT_NE(text.find("Numpoints = 4096\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n    5.859\t"), std::string::npos) << "first bin at fs/N";
    EXPECT_EQ(text.find("\r\n    0.000\t"), std::string::npos) << "no DC line";
}

// Update with weighting A: the RMS text gets "(A)" and drops by the A curve's
// -19.1 dB at 100 Hz (IEC 61672 table) for a sine on that frequency.
TEST_F(TranSpectrumModelTest, WeightingChangesTheRmsText) {
    constexpr int n = 8192, rate = 51200;  // bin 16 is 100 Hz
    const Prepared p = Gate(Sine(n, 1.0, 100.0, rate), n, 0, n, kUniform);
    TranSpectrumViewParams record = settings;
    TranSpectrumModel m(settings, &overlay);
    m.tranRecord = &record;
    ASSERT_TRUE(m.SetData(Block(rate), p.power.data(), p.analysis));
    const double before = m.rmsLevel;
    EXPECT_EQ(m.RmsText(), "RMS =   -3.0 dBV");

    TranSpectrumParValues v = TranSpectrumParLoad(m.params, record);
    v.weighting = 1;
    TranSpectrumParStore(v, record);
    TranSpectrumParApply(v, m);
    EXPECT_EQ(record.stdWeighting, 1);
    EXPECT_NEAR(m.rmsLevel - before, -19.1, 0.1);
    EXPECT_EQ(m.RmsText(), "RMS =  -22.1 dBV(A)");
    // The curve is not weighted.
    EXPECT_NEAR(m.levels[16], 20 * std::log10(0.5) + 3.0, 0.01);
}

// The analysis sizes: 262,144 is taken (beyond the analyser's 131,072), sizes
// that are not a power of two from 1024 up, or a missing rate, change nothing.
TEST_F(TranSpectrumModelTest, AnalysisSizes) {
    std::vector<float> power(262144 / 2, 1e-6f);
    power[0] = 0.0f;
    PirAnalysisParams a;
    a.spectrumWindow = kUniform;
    TranSpectrumModel m(settings, &overlay);
    a.fftLength = 262144;
    ASSERT_TRUE(m.SetData(Block(48000), power.data(), a));
    EXPECT_EQ(m.power.size(), 131072u);
    EXPECT_NEAR(m.levels[131071], 3.0 - 60.0, 1e-3);
    EXPECT_NEAR(m.rmsLevel, 10 * std::log10(131071 * 1e-6), 1e-3);

    for (int bad : {3000, 512, 524288, 0}) {
        a.fftLength = bad;
        EXPECT_FALSE(m.SetData(Block(44100), power.data(), a)) << bad;
        EXPECT_EQ(m.fftSize, 262144) << bad;
        EXPECT_FLOAT_EQ(m.sampleRate, 48000.0f) << bad;
    }
    a.fftLength = 1024;
    EXPECT_FALSE(m.SetData(Block(0), power.data(), a));
    EXPECT_EQ(m.fftSize, 262144);
    // A smaller size: the cursors beyond its bins go back to 0.
    m.cursorLin = 600;
    m.cursorLog = 100;
    ASSERT_TRUE(m.SetData(Block(48000), power.data(), a));
    EXPECT_EQ(m.cursorLin, 0);
    EXPECT_EQ(m.cursorLog, 100);
}

// Set as overlay stores the spectrum with its references, so the overlay's
// curve lies on the spectrum's in the present units; set on a smoothed axis
// (RMS window correction) it lies on the smoothed curve.
TEST_F(TranSpectrumModelTest, OverlayFollowsTheSpectrum) {
    constexpr int n = 4096;
    const Prepared p = Gate(Sine(n, 0.5, 1500.0, 48000.0), n, 0, n, kHann);
    settings.levelUnits = 1;
    TranSpectrumModel m(settings, &overlay);
    ASSERT_TRUE(m.SetData(Block(48000, 1, 0.02f), p.power.data(), p.analysis));
    EXPECT_FALSE(overlay.Exists());
    ASSERT_TRUE(m.SetAsOverlay());
    ASSERT_TRUE(overlay.Exists());
    EXPECT_EQ(overlay.pointCount, n);
    for (int k : {10, 128, 1000}) EXPECT_NEAR(overlay.buffer[std::size_t(k)], m.levels[std::size_t(k)], 1e-3) << k;
    m.SetAxisType(2);
    ASSERT_TRUE(m.SetAsOverlay());
    ASSERT_GT(m.bands.count, 0);
    ASSERT_EQ(m.overlayBands.count, m.bands.count);
    for (int i = 0; i < m.bands.count; i += 7) EXPECT_NEAR(m.overlayBands.levels[i], m.bands.levels[i], 1e-3) << i;
}

// The axis controls and steps persist in the record; the fitted top too.
TEST_F(TranSpectrumModelTest, StepsAndControlsWriteTheRecord) {
    constexpr int n = 4096;
    const Prepared p = Gate(Sine(n, 0.5, 1500.0, 48000.0), n, 0, n, kHann);
    TranSpectrumViewParams record = settings;
    TranSpectrumModel m(settings, &overlay);
    m.tranRecord = &record;
    ASSERT_TRUE(m.SetData(Block(48000), p.power.data(), p.analysis));

    m.StepLevelRange(1);
    EXPECT_NE(m.params.levelRange, settings.levelRange);
    EXPECT_EQ(record.levelRange, m.params.levelRange);
    // On the linear axis the limits stay with the view, on the log axis they persist.
    m.StepFreqHigh(-1);
    EXPECT_NE(m.params.freqHigh, settings.freqHigh);
    EXPECT_EQ(record.freqHigh, settings.freqHigh);
    m.SetAxisType(1);
    EXPECT_EQ(record.freqAxisType, 1);
    m.params.freqHigh = 20000;
    m.StepFreqHigh(-1);
    EXPECT_NE(record.freqHigh, 20000.0f);
    EXPECT_EQ(record.freqHigh, m.params.freqHigh);
    m.StepFreqLow(-1);
    EXPECT_NE(record.freqLow, settings.freqLow);
    EXPECT_EQ(record.freqLow, m.params.freqLow);
    m.params.levelTop = 100;
    m.FitGraphTop();
    EXPECT_LT(m.params.levelTop, 100.0f);
    EXPECT_GE(m.params.levelTop, m.maxLevel);
    EXPECT_EQ(record.levelTop, m.params.levelTop);

    m.SetScaling(2);
    EXPECT_EQ(record.spectrumMode, 2);
    // PSD: the windowed bin (amplitude 0.25 · 0.5) with the Hann window's RMS
    // correction 1/√0.375, 10·log10 of the bin width below.
    EXPECT_NEAR(m.levels[128], 20 * std::log10(0.25 * 0.5) + 3.0 + 10 * std::log10(1 / 0.375) -
                                   10 * std::log10(48000.0 / n),
                0.01);
    m.SetLevelUnits(1);
    m.SetSplUnits(1);
    m.SetAxisType(3);
    m.SetFraction(24);
    EXPECT_EQ(record.levelUnits, 1);
    EXPECT_EQ(record.splUnits, 1);
    EXPECT_EQ(record.freqAxisType, 3);
    EXPECT_EQ(record.frSmoothing, 24);
    EXPECT_EQ(m.bands.bandsPerOctave, 24);
}

// The setup's values: loaded from view and record, Default, View all, and
// limits kept when low is not below high.
TEST_F(TranSpectrumModelTest, SetupValues) {
    TranSpectrumViewParams record = settings, defaults;
    record.stdWeighting = 2;
    record.showRms = 0;
    VamViewParams view = VamViewParamsOf(settings);
    view.levelTop = -10;
    view.freqHigh = 15000;
    TranSpectrumParValues v = TranSpectrumParLoad(view, record);
    EXPECT_EQ(v.top, -10.0f);
    EXPECT_EQ(v.high, 15000.0f);
    EXPECT_EQ(v.weighting, 2);
    EXPECT_EQ(v.showRms, 0);

    defaults.freqHigh = 18000;
    defaults.levelTop = 20;
    defaults.filteredSmoothing = 1;
    TranSpectrumParDefault(v, defaults);
    EXPECT_EQ(v.high, 18000.0f);
    EXPECT_EQ(v.top, 20.0f);
    EXPECT_EQ(v.filteredSmoothing, 1);
    EXPECT_EQ(v.weighting, 0);
    EXPECT_EQ(v.showRms, 1);

    struct {
        float rate, bin, low, high;
    } all[] = {{48000, 48000.0f / 4096, 48000.0f / 4096, 24000 - 48000.0f / 4096},
               {48000, 48000.0f / 524288, 0.1f, 24000 - 48000.0f / 524288},
               {384000, 384000.0f / 4096, 384000.0f / 4096, 100000}};
    for (const auto& c : all) {
        TranSpectrumParViewAll(v, c.bin, c.rate);
        EXPECT_FLOAT_EQ(v.low, c.low);
        EXPECT_FLOAT_EQ(v.high, c.high);
    }

    v.low = 5000;
    v.high = 5000;
    v.top = -5;
    TranSpectrumParStore(v, record);
    EXPECT_EQ(record.freqLow, settings.freqLow);
    EXPECT_EQ(record.freqHigh, settings.freqHigh);
    EXPECT_EQ(record.levelTop, -5.0f);
    TranSpectrumModel m(settings, &overlay);
    TranSpectrumParApply(v, m);
    EXPECT_EQ(m.params.freqLow, settings.freqLow);
    EXPECT_EQ(m.params.levelTop, -5.0f);
    EXPECT_EQ(m.levelBottom, -5.0f - m.params.levelRange);
    // OK also takes scaling and units from the record.
    record.spectrumMode = 2;
    record.splUnits = 1;
    TranSpectrumParApplyOk(v, record, m);
    EXPECT_EQ(m.params.spectrumMode, 2);
    EXPECT_EQ(m.params.splUnits, 1);
}

}  // namespace
