#include "analyzer/vam_model.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/fft.h"
#include "dsp/window.h"
#include "audio/fr_comp.h"
#include "shell/core/mic_comp_table.h"
#include "shell/core/sorv_records.h"

namespace {

constexpr int kN = 8192;
constexpr int kRate = 32000;
constexpr int kBin = 256;  // 1 kHz at 32 kHz

class VamModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        theFrComp.Clear();
        theFrComp.useComp = 0;
        setup.fftLength = kN;
        setup.averagingType = 0;
        acq.sampleRate = kRate;
        acq.inFullScaleV = 1.0f;
        acq.in2FullScaleV = 1.0f;
        gen.spectrumGenType = kGenSine;
    }
    void TearDown() override {
        theFrComp.Clear();
        theFrComp.useComp = 0;
    }

    // Packed spectrum of a sine of amplitude 1 centred on bin k, windowed.
    static std::vector<float> Sine(int window, int k = kBin) {
        std::vector<float> x(kN), w(kN, 1.0f);
        WinMake(window, w.data(), kN);
        for (int i = 0; i < kN; ++i) x[i] = float(std::sin(2 * std::numbers::pi * k * i / kN)) * w[i];
        FftRealForward(x.data(), kN);
        return x;
    }

    AnalyzerSetup setup;
    AcqInfo acq;
    GenParams gen;
};

// Level calibration against closed forms: a full-scale sine on a bin has
// power 1/4 in that bin (1/N-scaled FFT).
TEST_F(VamModelTest, CalibrationTable) {
    struct Case {
        const char* name;
        int scaling, voltageUnit, pressureUnit;
        float fullScale, gain;
        int micUsed, micChannel;
        float sens;
        double want;
    };
    const Case cases[] = {
        {"dB FS", 0, 0, 0, 1, 1, 0, 0, 1, -0.02},
        {"dBV", 1, 0, 0, 1, 1, 0, 0, 1, -3.02},
        {"dBu", 1, 1, 0, 1, 1, 0, 0, 1, -0.81},
        {"4 V over gain 2", 1, 0, 0, 4, 2, 0, 0, 1, 3.00},
        {"mic re 20 uPa", 1, 0, 0, 1, 1, 1, 0, 0.05f, 116.98},
        {"mic re 1 Pa", 1, 1, 1, 1, 1, 1, 0, 0.05f, 23.00},
        {"mic of the other channel", 1, 0, 0, 1, 1, 1, 1, 0.05f, -3.02},
        {"PSD", 2, 0, 0, 1, 1, 0, 0, 1, -8.94},
        // A full scale, gain or sensitivity of 0 keeps the usable value (1).
        {"zero full scale", 1, 0, 0, 0, 1, 0, 0, 1, -3.02},
        {"zero gain", 1, 0, 0, 1, 0, 0, 0, 1, -3.02},
        {"zero sensitivity", 1, 0, 0, 1, 1, 1, 0, 0, 116.98 - 20 * std::log10(20.0)},
    };
    const auto x = Sine(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VamViewParams p;
        p.spectrumMode = c.scaling;
        p.levelUnits = c.voltageUnit;
        p.splUnits = c.pressureUnit;
        p.freqAxisType = 1;
        VamModel m(p, nullptr);
        acq.inFullScaleV = c.fullScale;
        acq.extLeftGain = c.gain;
        acq.micUsed = c.micUsed;
        acq.micChannel = c.micChannel;
        acq.micSensVPa = c.sens;
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, x.data(), x.data(), true));
        EXPECT_NEAR(m.levels[kBin], c.want, 0.005);
        EXPECT_TRUE(std::isfinite(m.minLevel) && std::isfinite(m.maxLevel));
        EXPECT_FLOAT_EQ(m.maxLevel, m.levels[kBin]);
    }
}

// Hann: the amplitude correction puts the bin at the sine's level, its
// neighbours carry a quarter of the power; a third-octave band takes the RMS
// correction and holds the whole tone.
TEST_F(VamModelTest, HannWindowBinsAndBands) {
    VamViewParams p;
    p.spectrumMode = 1;
    p.freqAxisType = 1;
    setup.windowType = 1;
    const auto x = Sine(1);
    VamModel m(p, nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, x.data(), x.data(), true));
    EXPECT_NEAR(m.levels[kBin], -3.02, 0.005);
    EXPECT_NEAR(m.levels[kBin - 1], -9.04, 0.005);
    EXPECT_NEAR(m.levels[kBin + 1], -9.04, 0.005);

    m.params.freqAxisType = 3;
    m.params.frSmoothing = 3;
    m.ComputeLevels();
    const int band = m.bands.FindBand(999.0f);
    ASSERT_GE(band, 0);
    EXPECT_FLOAT_EQ(m.bands.centres[band], 1000.0f);
    EXPECT_NEAR(m.bands.levels[band], -3.02, 0.005);
    EXPECT_FLOAT_EQ(m.maxLevel, m.bands.levels[band]);
    // Half and ninth octaves draw too.
    for (int fraction : {2, 9}) {
        m.params.frSmoothing = fraction;
        m.ComputeLevels();
        EXPECT_GT(m.bands.count, 0) << fraction;
        EXPECT_NEAR(m.maxLevel, -3.02, 0.01) << fraction;
    }
}

// The compensation comes off every bin (table) and every band (curve).
TEST_F(VamModelTest, CompensationIsSubtracted) {
    for (float f : {20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f}) {
        theFrComp.x.push_back(f);
        theFrComp.y.push_back(2.5f);
    }
    theFrComp.useComp = 1;
    FrCompFillMicCompTable(kN, float(kRate));
    VamViewParams p;
    p.spectrumMode = 1;
    VamModel m(p, nullptr);
    const auto x = Sine(0);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, x.data(), x.data(), true));
    EXPECT_NEAR(m.levels[kBin], -3.02 - 2.5, 0.005);
    m.params.freqAxisType = 3;
    m.ComputeLevels();
    EXPECT_NEAR(m.maxLevel, -3.02 - 2.5, 0.01);
}

// The four averagings against their closed forms on random spectra, with
// the channel captions and the restarts of the count.
TEST_F(VamModelTest, AveragingAndCaptions) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<std::vector<float>> blocks(5, std::vector<float>(kN));
    for (auto& b : blocks)
        for (float& v : b) v = u(rng);
    auto bin = [&](int b, int k) {
        const double re = blocks[b][2 * k], im = blocks[b][2 * k + 1];
        return re * re + im * im;
    };
    const int probe[] = {1, 2, 77, 1000, kN / 2 - 1};
    struct Kind {
        int type;
        const char* caption;
    };
    for (const Kind& kind : {Kind{0, "Left  Avg:0"}, Kind{1, "Left  Avg:5"}, Kind{2, "Left  Avg:Exp"},
                             Kind{3, "Left  Avg:5"}}) {
        SCOPED_TRACE(kind.type);
        setup.averagingType = kind.type;
        VamModel m(VamViewParams{}, nullptr);
        std::vector<double> want(kN / 2, 0.0);
        for (int b = 0; b < 5; ++b) {
            ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, blocks[b].data(), nullptr, true));
            for (int k : probe) {
                const double v = bin(b, k);
                switch (kind.type) {
                    case 1: want[k] += (v - want[k]) / (b + 1); break;
                    case 2: want[k] = b == 0 ? v : want[k] + (v - want[k]) / 8; break;
                    case 3: want[k] = b == 0 ? v : std::max(want[k], v); break;
                    default: want[k] = v;
                }
                EXPECT_NEAR(m.power[k], want[k], 1e-5 * want[k] + 1e-12) << b << " " << k;
            }
        }
        EXPECT_EQ(m.power[0], 0.0f);
        EXPECT_EQ(m.ChannelText(), kind.caption);
    }
    // Another FFT size, another rate and Reset each restart the count.
    setup.averagingType = 1;
    VamModel m(VamViewParams{}, nullptr);
    for (int b = 0; b < 3; ++b) m.ProcessBlock(setup, acq, gen, blocks[b].data(), nullptr, true);
    EXPECT_EQ(m.ChannelText(), "Left  Avg:3");
    setup.fftLength = kN / 2;
    m.ProcessBlock(setup, acq, gen, blocks[3].data(), nullptr, true);
    EXPECT_EQ(m.ChannelText(), "Left  Avg:1");
    acq.sampleRate = 48000;
    m.ProcessBlock(setup, acq, gen, blocks[3].data(), nullptr, true);
    m.ProcessBlock(setup, acq, gen, blocks[4].data(), nullptr, true);
    EXPECT_EQ(m.ChannelText(), "Left  Avg:2");
    acq.sampleRate = kRate;
    m.ProcessBlock(setup, acq, gen, blocks[4].data(), nullptr, true);
    EXPECT_EQ(m.ChannelText(), "Left  Avg:1");
    m.OnReset();
    EXPECT_EQ(m.ChannelText(), "Left  Avg:0");
    m.ProcessBlock(setup, acq, gen, blocks[1].data(), nullptr, true);
    EXPECT_EQ(m.ChannelText(), "Left  Avg:1");
    // A block without new data restarts but does not count; the right channel.
    acq.inputChannel = 1;
    setup.averagingType = 0;
    EXPECT_FALSE(m.ProcessBlock(setup, acq, gen, nullptr, blocks[2].data(), false));
    EXPECT_EQ(m.processedBlocks, 8);
    EXPECT_TRUE(m.ProcessBlock(setup, acq, gen, nullptr, blocks[2].data(), true));
    EXPECT_EQ(m.ChannelText(), "Right  Avg:0");
    setup.averagingType = 2;
    m.ProcessBlock(setup, acq, gen, nullptr, blocks[2].data(), true);
    EXPECT_EQ(m.ChannelText(), "Right Avg:Exp");
    // Sizes the arrays cannot hold, or no rate, are not processed.
    for (int n : {0, 2, 3, 12288, 262144, -8192}) {
        setup.fftLength = n;
        EXPECT_FALSE(m.ProcessBlock(setup, acq, gen, blocks[0].data(), blocks[0].data(), true)) << n;
    }
    setup.fftLength = kN;
    acq.sampleRate = 0;
    EXPECT_FALSE(m.ProcessBlock(setup, acq, gen, blocks[0].data(), blocks[0].data(), true));
}

// Distortion read-outs on power arrays built bin by bin.
class ReadoutTest : public VamModelTest {
protected:
    void SetUp() override {
        VamModelTest::SetUp();
        m.fftSize = kN;
        m.sampleRate = float(kRate);
        m.binWidth = float(kRate) / kN;
        Flat();
    }
    void Flat() { std::fill(m.power.begin(), m.power.end(), 0.0f); }
    void At(double hz, float p) { m.power[std::size_t(std::lround(hz / m.binWidth))] = p; }
    VamModel m{VamViewParams{}, nullptr};
};

// IEC 61672-1 A weighting, as a power ratio.
double AWeight(double f) {
    const double f2 = f * f;
    const double r = 12194.0 * 12194.0 * f2 * f2 /
                     ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + 12194.0 * 12194.0));
    const double a = r * std::pow(10.0, 2.0 / 20.0);
    return a * a;
}

TEST_F(ReadoutTest, HarmonicDistortion) {
    m.params.showThd = 1;
    m.params.showThdA = 1;
    At(1000, 1);
    At(2000, 1e-4f);
    At(3000, 2.5e-5f);
    m.ComputeReadouts(gen);
    EXPECT_NEAR(m.thd, 100 * std::sqrt(1.25e-4), 1e-4);
    EXPECT_EQ(m.thdText, "THD =1.12%");
    EXPECT_EQ(m.thdnText, "THD+N =1.12%");
    EXPECT_TRUE(m.imdText.empty());

    // Weighting A: without weight distortion the value stays unweighted but
    // carries the suffix; with it the residual follows the A curve.
    m.params.stdWeighting = 1;
    const double plain = m.thdN;
    m.ComputeReadouts(gen);
    EXPECT_DOUBLE_EQ(m.thdN, plain);
    EXPECT_EQ(m.thdnText, "THD+N =1.12%(A)");
    m.params.distFrWeighted = 1;
    m.ComputeReadouts(gen);
    const double r = 1e-4 * AWeight(2000) + 2.5e-5 * AWeight(3000);
    EXPECT_NEAR(m.thdN, 100 * std::sqrt(r / (r + 1)), 2e-3 * m.thdN);
    EXPECT_GT(m.thdN, plain);  // A lifts 2 and 3 kHz

    Flat();
    At(1000, 1);
    At(2000, 2.5e-7f);
    m.params.stdWeighting = 0;
    m.ComputeReadouts(gen);
    EXPECT_EQ(m.thdText, "THD =0.050%");
    // The adaptive format down to seven decimals.
    Flat();
    At(1000, 1);
    At(2000, 1e-15f);
    m.ComputeReadouts(gen);
    EXPECT_EQ(m.thdText, "THD =0.0000032%");

    std::fill(m.power.begin(), m.power.end(), 0.0f);
    m.ComputeReadouts(gen);
    EXPECT_EQ(m.rmsLevel, -200.0);
}

TEST_F(ReadoutTest, TwoToneAndMultitone) {
    gen.spectrumGenType = kGenTwoSine;
    m.params.showImd = 1;
    m.params.showLowOrderImd = 1;
    // SMPTE: 62.5 Hz and 7 kHz with sidebands of 1 % each; no MD3.
    gen.twoSineType = 2;
    gen.twoSineFreq1 = 7000;
    gen.twoSineFreq2 = 62.5f;
    At(62.5, 1);
    At(7000, 1);
    At(7062.5, 1e-4f);
    At(6937.5, 1e-4f);
    m.ComputeReadouts(gen);
    EXPECT_EQ(m.imdText, "SMPTE IMD =2.00%  MD2 =2.00%");
    At(7125, 1e-4f);
    m.ComputeReadouts(gen);
    EXPECT_EQ(m.imdText, "SMPTE IMD =2.24%  MD2 =2.00%  MD3 =1.00%");

    // DFD of the default pair 13 / 14 kHz.
    Flat();
    gen.twoSineType = 0;
    At(13000, 1);
    At(14000, 1);
    At(1000, 4e-4f);
    At(12000, 1e-4f);
    At(15000, 1e-4f);
    m.ComputeReadouts(gen);
    EXPECT_EQ(m.imdText, "IMD =1.73%  DFD2 =1.00%  DFD3 =1.00%");

    // Sidebands (1 and 3 kHz): no components.
    Flat();
    gen.twoSineType = 2;
    gen.twoSineFreq1 = 1000;
    gen.twoSineFreq2 = 3000;
    At(1000, 1);
    At(3000, 1);
    At(2000, 1e-4f);
    m.ComputeReadouts(gen);
    EXPECT_EQ(m.imdText, "IMD =0.71%");
    m.params.showImd = 0;
    m.ComputeReadouts(gen);
    EXPECT_TRUE(m.imdText.empty());

    // Multitone TD+N, with the A suffix of the view's weighting.
    Flat();
    gen.spectrumGenType = kGenMultitone;
    gen.multitoneCount = 3;
    gen.multitoneFreqs[0] = 500;
    gen.multitoneFreqs[1] = 1500;
    gen.multitoneFreqs[2] = 4500;
    for (float f : {500.0f, 1500.0f, 4500.0f}) At(f, 1);
    At(1000, 3e-4f);
    m.params.showMultitoneDist = 1;
    m.params.stdWeighting = 1;
    m.ComputeReadouts(gen);
    EXPECT_NEAR(m.tdN, 1.0, 1e-3);
    EXPECT_EQ(m.thdnText, "TD+N =1.00% (A)");
    gen.multitoneCount = 1000;  // a damaged count reads no further than the list
    m.ComputeReadouts(gen);
    EXPECT_FALSE(m.thdnText.empty());
}

TEST_F(VamModelTest, RmsTexts) {
    const auto x = Sine(0);
    VamViewParams p;
    p.spectrumMode = 1;
    VamModel m(p, nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, x.data(), x.data(), true));
    EXPECT_EQ(m.FormatRmsText(m.rmsLevel), "RMS =   -3.0 dBV");
    m.params.spectrumMode = 0;
    EXPECT_EQ(m.FormatRmsText(m.rmsLevel), "RMS =   -0.0 dBFS");
    m.params.spectrumMode = 1;
    m.params.levelUnits = 1;
    m.params.stdWeighting = 2;
    EXPECT_EQ(m.FormatRmsText(m.rmsLevel), "RMS =   -0.8 dBu(B)");
    acq.micUsed = 1;
    acq.micSensVPa = 0.05f;
    m.params.stdWeighting = 0;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, x.data(), x.data(), true));
    EXPECT_EQ(m.FormatRmsText(m.rmsLevel), "RMS = +117.0 dB re 20uPa");
    m.params.splUnits = 1;
    EXPECT_EQ(m.FormatRmsText(m.rmsLevel), "RMS =  +23.0 dB re 1Pa");
}

// A stored overlay redraws at the live curve's levels in every unit: its
// references and window correction travel with it.
TEST_F(VamModelTest, OverlayCurveFollowsItsOwnReferences) {
    CSpectrumOverlay overlay;
    VamViewParams p;
    p.spectrumMode = 1;
    setup.windowType = 1;
    acq.inFullScaleV = 2.0f;
    acq.micSensVPa = 0.05f;
    VamModel m(p, &overlay);
    const auto x = Sine(1);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, x.data(), x.data(), true));
    overlay.SetFromPower(m.power.data(), kN, float(kRate), WinCorrection(1, 2));
    overlay.levelFactor = m.fullScaleVolts;
    overlay.micSensitivity = m.micSensitivity;
    overlay.micUsed = 0;
    for (int scaling : {0, 1, 2}) {
        m.params.spectrumMode = scaling;
        m.params.freqAxisType = 1;
        m.ComputeLevels();
        // The stored power holds the amplitude correction: PSD and bands
        // (RMS correction in the live curve) differ by the two corrections.
        const double kinds = scaling == 2 ? 20 * std::log10(WinCorrection(1, 1) / WinCorrection(1, 2)) : 0.0;
        EXPECT_NEAR(overlay.buffer[kBin], m.levels[kBin] - kinds, 1e-3) << scaling;
        m.params.freqAxisType = 3;
        m.ComputeLevels();
        ASSERT_EQ(m.overlayBands.count, m.bands.count);
        const int band = m.bands.FindBand(999.0f);
        EXPECT_NEAR(m.overlayBands.levels[band], m.bands.levels[band] + 20 * std::log10(WinCorrection(1, 2) / WinCorrection(1, 1)), 1e-3);
    }
}

// The model's arrays are its own: the record buffers from 131,072 on (the
// meters' block buffers) are never written.
TEST_F(VamModelTest, RecordBuffersStayUntouched) {
    float* left = SorvRecordLeftGet();
    float* right = SorvRecordRightGet();
    for (std::size_t i = 131072; i < kBigBufferFloats; ++i) left[i] = right[i] = float(i);
    for (int axis : {1, 3}) {
        VamViewParams p;
        p.freqAxisType = axis;
        VamModel m(p, &theVamViewOverlay);
        setup.fftLength = kVamMaxFftSize;
        std::vector<float> x(kVamMaxFftSize, 0.25f);
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, x.data(), x.data(), true));
    }
    for (std::size_t i = 131072; i < kBigBufferFloats; ++i) {
        ASSERT_EQ(left[i], float(i)) << i;
        ASSERT_EQ(right[i], float(i)) << i;
    }
}

}  // namespace
