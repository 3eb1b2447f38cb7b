/*
 * Checks the dual-channel response model, and in places its single-channel counterpart, against
 * results computed independently or written out as literal text. A test builds noise periods,
 * turns them into packed spectra, scales or filters one channel against the other, and feeds both
 * to ProcessBlock with the left channel first. It then reads the model's public arrays, level
 * offset, cursor line and export text. Averages build up inside a model, so most cases construct a
 * fresh one, while a change of axis or units on a finished model needs only ComputeLevels. The
 * fixture resets the shared compensation, buffers and decimal separator before each of its tests,
 * because the models and their text output depend on process-wide state.
 */
#include "analyzer/ctf_model.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/fr_comp.h"
#include "shell/core/sorv_records.h"
#include "tests/analyzer/fr_test_signals.h"

namespace {

using cd = std::complex<double>;

// Bins are 48000 / 4096 = 11.71875 Hz apart, so bin 100 lies at 1171.875 Hz, which the cursor test
// expects as 1171.9.
constexpr int kN = 4096;
constexpr int kRate = 48000;

// Axis 0 and 1 show single bins, 2 shows fractional-octave smoothing and 3 shows octave bands. The
// fraction is the denominator of the resolution, so 3 means 1/3 octave; it matters only on axes 2
// and 3.
FrViewParams Settings(int axis = 1, int fraction = 3) {
    FrViewParams p;
    p.freqLow = 20;
    p.freqHigh = 20000;
    p.magnRange = 100;
    p.magnTop = 20;
    p.axisType = axis;
    p.smoothing = fraction;
    return p;
}

// A packed spectrum with every bin k = 1 … n/2 − 1 set by f(k); DC and Nyquist 0.
template <class F>
std::vector<float> Spectrum(int n, F f) {
    std::vector<float> s(std::size_t(n), 0.0f);
    // Starting at bin 1 leaves elements 0 and 1 at zero, because bin k occupies elements 2k and 2k
    // + 1. With n = 16, bins 1 to 7 fill elements 2 to 15.
    for (int k = 1; k < n / 2; ++k) {
        const cd v = f(k);
        s[std::size_t(2 * k)] = float(v.real());
        s[std::size_t(2 * k + 1)] = float(v.imag());
    }
    return s;
}

class CtfModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        // The compensation object is global, so a curve left by another test could shift the
        // levels expected here.
        theFrComp.Clear();
        theFrComp.useComp = 0;
        // The export and cursor tests compare whole strings written with a decimal point, and one
        // counts commas as column separators.
        SorvDecimalSeparatorSet('.');
        setup.fftLength = kN;
        setup.averagingType = 1;
        // The mode is a pair of bits: bit 0 shows the phase and bit 1 the coherence, so 3 shows
        // both. Bit 1 also decides how periodic noise is averaged.
        setup.channelMode = 3;
        acq.sampleRate = kRate;
        // Equal full scales make the channel ratio 1 and the level offset 0 dB, so levels can be
        // compared directly with 20·log10|H|.
        acq.inFullScaleV = acq.in2FullScaleV = acq.outFullScaleV = 1.0f;
        acq.inputChannel = 0;  // measured left, reference right
        gen.tfGenType = kGenPinkNoise;
    }

    AnalyzerSetup setup;
    AcqInfo acq;
    GenParams gen;
};

// Y = h∗X + independent noise over 8 blocks: H1 = Sxy/Sxx and
// γ² = |Sxy|²/(Sxx·Syy), computed here in double from the same spectra.
TEST_F(CtfModelTest, H1AndCoherenceAgainstTheEstimatorInDouble) {
    const std::vector<float> h = {0.6f, -0.25f, 0.1f, 0.05f};
    const int half = kN / 2;
    std::vector<cd> sxy(half), sxx(half), syy(half);
    CtfModel m(Settings(1), nullptr);
    for (int b = 0; b < 8; ++b) {
        // Each block needs new seeds. If the same x and e came back every time, the noise would
        // look like part of the response and the coherence would be 1 however strong it was.
        const auto x = frsig::Noise(kN, 100 + b), e = frsig::Noise(kN, 200 + b);
        auto y = frsig::Convolve(x, h);
        // The noise is added after the convolution, so it reaches only the measured channel. That
        // is the case H1 handles without bias, since the noise averages out of Sxy and never
        // enters Sxx.
        for (int i = 0; i < kN; ++i) y[std::size_t(i)] += 0.3f * e[std::size_t(i)];
        const auto X = frsig::Packed(x), Y = frsig::Packed(y);
        for (int k = 1; k < half; ++k) {
            const cd xk = frsig::Bin(X, k), yk = frsig::Bin(Y, k);
            // The conjugate belongs on the reference; on the measured channel it would flip the
            // sign of the phase. Plain sums are enough, because the block count cancels in both
            // Sxy/Sxx and γ².
            sxy[k] += std::conj(xk) * yk;
            sxx[k] += std::norm(xk);
            syy[k] += std::norm(yk);
        }
        // Input channel 0 measures left over right, so the response Y goes in first and the
        // excitation X second.
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, Y.data(), X.data(), true));
    }
    EXPECT_EQ(m.ChannelText(), "Left/Right  Avg:8");
    double meanCoherence = 0;
    for (int k = 1; k < half; ++k) {
        const cd H = sxy[k] / sxx[k];
        const double g = std::norm(sxy[k]) / (sxx[k].real() * syy[k].real());
        ASSERT_NEAR(m.transfer[2 * k], H.real(), 1e-4 * (1 + std::abs(H))) << k;
        ASSERT_NEAR(m.transfer[2 * k + 1], H.imag(), 1e-4 * (1 + std::abs(H))) << k;
        ASSERT_NEAR(m.coherence[k], g, 1e-4) << k;
        // In exact arithmetic γ² cannot exceed 1, but float rounding could push it just above, so
        // the upper bound is checked apart from the tolerance.
        ASSERT_LE(m.coherence[k], 1.0f);
        ASSERT_NEAR(m.levels[k], 10 * std::log10(std::norm(H)), 1e-3) << k;
        ASSERT_NEAR(m.phase[k], std::arg(H) * 180 / M_PI, 1e-2) << k;
        meanCoherence += g;
    }
    // The noise is weaker than the signal: coherent, but not fully.
    meanCoherence /= half - 1;
    // The added noise has 0.09 of the power of x. At DC H = 0.6 − 0.25 + 0.1 + 0.05 = 0.5, giving
    // a coherence near 0.25 / 0.34 ≈ 0.74; at Nyquist |H| = 0.9, giving about 0.81 / 0.90 = 0.9.
    // Both limits leave room for the scatter of eight blocks.
    EXPECT_GT(meanCoherence, 0.5);
    EXPECT_LT(meanCoherence, 0.95);
}

// Y = X coheres fully; silence on either channel coheres with nothing (never
// 1, never NaN), also after many exponential averages; without averaging γ² = 1.
TEST_F(CtfModelTest, CoherenceOfIdenticalAndSilentChannels) {
    const auto X = frsig::Packed(frsig::Noise(kN, 5));
    const std::vector<float> silent(kN, 0.0f);
    struct Case {
        const char* name;
        int type;
        const std::vector<float>* left;   // measured
        const std::vector<float>* right;  // reference
        int blocks;
        float want;
    };
    // Type 0 is no averaging, 1 linear and 2 exponential. The 800 exponential blocks are there
    // because a factor of 0.9 per block shrinks any starting value to about 2.5e-37, close to the
    // smallest normal float, where a quotient of leftovers could turn into a false coherence.
    const Case cases[] = {
        {"identical, linear", 1, &X, &X, 3, 1.0f},
        {"identical, exponential", 2, &X, &X, 3, 1.0f},
        {"identical, none", 0, &X, &X, 1, 1.0f},
        {"silent measured channel", 1, &silent, &X, 3, 0.0f},
        {"silent reference", 1, &X, &silent, 3, 0.0f},
        {"both silent", 2, &silent, &silent, 800, 0.0f},
        {"silent without averaging", 0, &silent, &X, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup.averagingType = c.type;
        // A model carries its averages from block to block, so reusing one would mix the previous
        // case into this one.
        CtfModel m(Settings(1), nullptr);
        for (int b = 0; b < c.blocks; ++b)
            ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, c.left->data(), c.right->data(), true));
        // The DC bin is expected to be exactly 0 even for identical channels; valid results start
        // at bin 1.
        EXPECT_EQ(m.coherence[0], 0.0f);
        for (int k = 1; k < kN / 2; ++k) {
            ASSERT_NEAR(m.coherence[k], c.want, 1e-5) << k;
            // A silent reference makes the division 0/0 and a silent measured channel asks for the
            // logarithm of 0, so the transfer, level and phase must all stay finite.
            ASSERT_TRUE(std::isfinite(m.transfer[2 * k]) && std::isfinite(m.transfer[2 * k + 1])) << k;
            ASSERT_TRUE(std::isfinite(m.levels[k]) && std::isfinite(m.phase[k])) << k;
        }
    }
}

// Periodic white or pink noise with the coherence hidden: the mean of the
// block ratios Y/X, coherence 1; with the coherence shown, H1.
TEST_F(CtfModelTest, PeriodicNoiseAveragesTheBlockResponses) {
    const auto x1 = frsig::Packed(frsig::Noise(kN, 9));
    std::vector<float> x2 = x1, y1 = x1, y2 = x1;
    // The second block is ten times as strong and has another gain: Y/X is 2 in the first block
    // and 4 in the second. A plain mean of ratios and a power-weighted H1 therefore give clearly
    // different answers.
    for (std::size_t i = 0; i < x1.size(); ++i) {
        x2[i] = 10.0f * x1[i];
        y1[i] = 2.0f * x1[i];
        y2[i] = 4.0f * x2[i];
    }
    struct Case {
        int kind, mode;
        double want;
        bool coherenceOne;
    };
    // The mean of ratios is (2 + 4) / 2 = 3. H1 is (2·1 + 4·100) / (1 + 100) = 402/101 ≈ 3.98, as
    // the louder block dominates. The last row shows that hiding the coherence does not select the
    // mean when the noise is not periodic.
    const Case cases[] = {
        {kGenPnPink, 1, 3.0, true},             // mean of 2 and 4
        {kGenPnWhite, 0, 3.0, true},
        {kGenPnPink, 2, 402.0 / 101.0, false},  // H1 weights by |X|²
        {kGenPinkNoise, 1, 402.0 / 101.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
        gen.tfGenType = c.kind;
        setup.channelMode = c.mode;
        CtfModel m(Settings(1), nullptr);
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, y1.data(), x1.data(), true));
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, y2.data(), x2.data(), true));
        // The flag follows the generator kind alone: it stays 1 in the third case, although
        // showing the coherence makes the model use H1 there.
        EXPECT_EQ(m.periodicExcitation, c.kind == kGenPnPink || c.kind == kGenPnWhite ? 1 : 0);
        for (int k : {1, 50, 1000, kN / 2 - 1}) {
            EXPECT_NEAR(m.transfer[2 * k], c.want, 1e-4) << k;
            EXPECT_NEAR(m.transfer[2 * k + 1], 0.0, 1e-4) << k;
        }
        // The H1 cases are not compared with 1, because two blocks of different gain do not cohere
        // fully: 402² / (101·1604) ≈ 0.9975.
        if (c.coherenceOne) {
            EXPECT_EQ(m.coherence[77], 1.0f);
        }
        // The count runs one ahead of the blocks taken, so it is 3 after two blocks, while the
        // channel text shows the number of blocks already averaged.
        EXPECT_EQ(m.averageCount, 3);
    }
    // Exponential: 0.1·new + 0.9·old from the second block.
    gen.tfGenType = kGenPnPink;
    setup.channelMode = 0;
    setup.averagingType = 2;
    CtfModel m(Settings(1), nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, y1.data(), x1.data(), true));
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, y2.data(), x2.data(), true));
    // The first block must be taken whole, giving 0.4 + 1.8 = 2.2. Had it also been weighted by
    // 0.1 from an empty average, the result would be 0.58.
    EXPECT_NEAR(m.transfer[2 * 10], 0.1 * 4 + 0.9 * 2, 1e-4);
    // With exponential averaging the count stands at 10 after the second block, in step with the
    // weight 0.1 = 1/10.
    EXPECT_EQ(m.averageCount, 10);
    EXPECT_EQ(m.ChannelText(), "Left/Right  Avg:Exp");
}

// The roles and the ratio follow the input channel recorded with the run,
// not the present setup.
TEST_F(CtfModelTest, InputChannelRolesAndRatio) {
    const auto a = frsig::Packed(frsig::Noise(kN, 11));
    std::vector<float> b = a;
    for (float& v : b) v *= 3.0f;
    // Full scales and gains are chosen so that the two directions give reciprocal ratios, 0.5 and
    // 2; swapping the channels or inverting a gain changes the expected offset.
    acq.inFullScaleV = 1.0f;
    acq.in2FullScaleV = 2.0f;
    acq.extLeftGain = 1.0f;
    acq.extRightGain = 4.0f;
    struct Case {
        int recorded, setupChannel;
        double h, offset;
        const char* text;
    };
    const Case cases[] = {
        // 1: right over left, ratio (2/1)·(1/4) = 0.5.
        {1, 0, 3.0, 20 * std::log10(0.5), "Right/Left  Avg:1"},
        // 0: left over right, ratio (1/2)·(4/1) = 2.
        {0, 1, 1.0 / 3.0, 20 * std::log10(2.0), "Left/Right  Avg:1"},
    };
    // The setup always names the opposite channel to the recorded one, so a model that read the
    // setup would fail on the text, the transfer and the offset alike.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        acq.inputChannel = c.recorded;
        setup.inputChannel = c.setupChannel;
        CtfModel m(Settings(1), nullptr);
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, a.data(), b.data(), true));
        EXPECT_EQ(m.ChannelText(), c.text);
        // The transfer stays the bare ratio of the spectra; the channel ratio enters only the
        // levels. For the first case that is 9.54 − 6.02 = 3.52 dB, for the second −9.54 + 6.02 =
        // −3.52 dB.
        EXPECT_NEAR(m.transfer[2 * 300], c.h, 1e-5);
        EXPECT_NEAR(m.LevelOffset(), c.offset, 1e-4);
        EXPECT_NEAR(m.levels[300], c.offset + 20 * std::log10(c.h), 1e-3);
    }
    setup.averagingType = 2;
    acq.inputChannel = 1;
    CtfModel m(Settings(1), nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, a.data(), b.data(), true));
    // The comparison is exact to the space: this combination has one before "Avg", the other
    // channel texts checked in these tests have two.
    EXPECT_EQ(m.ChannelText(), "Right/Left Avg:Exp");
    // A full scale or gain of 0 keeps the last usable ratio.
    for (float* zero : {&acq.inFullScaleV, &acq.in2FullScaleV, &acq.extLeftGain, &acq.extRightGain}) {
        // The value is put back at the end of the pass, so exactly one factor is zero at a time.
        const float kept = *zero;
        *zero = 0.0f;
        // The block goes to the same model on purpose: the ratio it must keep, 0.5, was set by the
        // earlier block, and a new model would have none to fall back on.
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, a.data(), b.data(), true));
        EXPECT_NEAR(m.LevelOffset(), 20 * std::log10(0.5), 1e-4);
        EXPECT_TRUE(std::isfinite(m.maxLevel));
        *zero = kept;
    }
}

// The models keep their spectra in their own arrays: the record buffers'
// scratch areas (the meters' block buffers) and the signal buffer stay as
// they were, at the largest size.
TEST_F(CtfModelTest, BigBuffersStayUntouched) {
    float* left = SorvRecordLeftGet();
    float* right = SorvRecordRightGet();
    float* signal = SorvSignalBufferGet();
    // A ramp gives neighbouring elements different values, so a shifted copy or a constant fill is
    // noticed. The later check repeats the same conversion to float, so it compares equal even
    // where an index is too large to be held exactly.
    for (std::size_t i = 0; i < kBigBufferFloats; ++i) left[i] = right[i] = signal[i] = float(i);
    setup.fftLength = 131072;
    // The constants are read directly as packed spectra, with H = 2 in every bin; their values do
    // not matter, only the amount of data that passes through.
    const std::vector<float> x(131072, 0.25f), y(131072, 0.5f);
    // Axes 2 and 3 also run the smoothing and band calculations, which would be as likely to want
    // scratch space as the per-bin path.
    for (int axis : {1, 2, 3}) {
        CtfModel dual(Settings(axis), &theCtfViewOverlay);
        ASSERT_TRUE(dual.ProcessBlock(setup, acq, gen, y.data(), x.data(), true));
        CorrModel single(Settings(axis), &theCorrViewOverlay);
        ASSERT_TRUE(single.ProcessBlock(setup, acq, y.data(), x.data(), true));
    }
    for (std::size_t i = 0; i < kBigBufferFloats; ++i) {
        ASSERT_EQ(left[i], float(i)) << i;
        ASSERT_EQ(right[i], float(i)) << i;
        ASSERT_EQ(signal[i], float(i)) << i;
    }
}

// Phases of −179° and +179° in neighbouring bins smooth to near ±180°, and a
// constant |H| gives its level in every band; no phase or coherence on bands.
TEST_F(CtfModelTest, SmoothedPhaseAndCoherence) {
    const auto X = frsig::Packed(frsig::Noise(kN, 13));
    const double d = 179.0 * M_PI / 180.0;
    std::vector<float> Y(X.size(), 0.0f);
    for (int k = 1; k < kN / 2; ++k) {
        // Odd bins get +179° and even bins −179°. Averaging the degrees would give about 0°, the
        // opposite direction, so the smoothing has to combine the angles as vectors. The factor
        // 0.5 sets the level to −6.0206 dB.
        const cd y = frsig::Bin(X, k) * 0.5 * std::polar(1.0, k % 2 ? d : -d);
        Y[std::size_t(2 * k)] = float(y.real());
        Y[std::size_t(2 * k + 1)] = float(y.imag());
    }
    setup.averagingType = 0;
    CtfModel m(Settings(2, 3), nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, Y.data(), X.data(), true));
    // Guards against a loop over few or no bands, which would pass without testing anything.
    ASSERT_GT(m.bands.count, 100);
    for (int i = 0; i < m.bands.count; ++i) {
        ASSERT_GT(std::fabs(m.smoothedPhase[i]), 170.0f) << i << " at " << m.bands.centres[i];
        ASSERT_LE(std::fabs(m.smoothedPhase[i]), 180.0f) << i;
        // The level must come from the magnitudes and not from the length of the averaged vector:
        // the ±1° spread shortens that vector by up to a factor of cos 1°, about 0.0013 dB, which
        // is already more than the tolerance.
        ASSERT_NEAR(m.bands.levels[i], -6.0206, 1e-3) << i;
        ASSERT_NEAR(m.smoothedCoherence[i], 1.0, 1e-5) << i;
    }
    // Per bin the phase is in degrees.
    m.params.axisType = 1;
    // Changing the axis needs no new block, because ComputeLevels works from the average the model
    // already holds.
    m.ComputeLevels();
    EXPECT_NEAR(m.phase[101], 179.0, 1e-3);
    EXPECT_NEAR(m.phase[102], -179.0, 1e-3);
    // The bands axis: the magnitude only.
    m.params.axisType = 3;
    // The value 5 is a marker: it must still be there after ComputeLevels, which shows that the
    // bands axis does not write the smoothed phase.
    m.smoothedPhase.assign(m.smoothedPhase.size(), 5.0f);
    m.ComputeLevels();
    for (int i = 0; i < m.bands.count; ++i) ASSERT_NEAR(m.bands.levels[i], -6.0206, 1e-3) << i;
    EXPECT_EQ(m.smoothedPhase[3], 5.0f);
    EXPECT_EQ(m.ExportContent(false).find("Phase"), std::string::npos);
}

// Divisions without the 7 group, and the phase and coherence axes that
// match the level grid.
TEST(CtfGraphRules, DivisionsAndAxes) {
    struct Case {
        float range;
        int divisions;
        float span, coherenceTop;
    };
    // 140 and 0.35 are multiples of 7 but still expect 10 divisions. The phase span is 90° times
    // two less than the divisions, so 9 gives 630. The coherence axis has 0.25 per division for 9
    // and 10 and 0.5 for 8, hence 9 · 0.25 = 2.25 and 8 · 0.5 = 4.
    const Case cases[] = {{140, 10, 720, 2.5f}, {100, 10, 720, 2.5f}, {90, 9, 630, 2.25f},
                          {1.2f, 8, 540, 4.0f},  {0.35f, 10, 720, 2.5f}, {0.9f, 9, 630, 2.25f},
                          {1.3f, 10, 720, 2.5f}};
    for (const Case& c : cases) {
        FrViewParams p = Settings();
        p.magnRange = c.range;
        CtfModel m(p, nullptr);
        // The divisions depend only on the view's range, so no block has to be processed first.
        m.UpdateDivisions();
        EXPECT_EQ(m.divisions, c.divisions) << c.range;
        EXPECT_EQ(m.PhaseAxisSpan(), c.span) << c.range;
        EXPECT_EQ(m.CoherenceAxisTop(), c.coherenceTop) << c.range;
    }
    CtfModel m(Settings(), nullptr);
    m.divisions = 7;  // none of this view's ranges gives 7; the axes still have values
    EXPECT_EQ(m.PhaseAxisSpan(), 450.0f);
    EXPECT_EQ(m.CoherenceAxisTop(), 3.5f);
}

// The tf2 exports as golden text for every channel mode on the per-bin axes,
// and the headers of the octave axes. N = 16 at 16 kHz, H = 0.5·j.
TEST_F(CtfModelTest, GoldenExports) {
    // Sixteen points at 16 kHz put the bins exactly 1000 Hz apart, which leaves eight rows with
    // round frequencies.
    setup.fftLength = 16;
    setup.averagingType = 0;
    acq.sampleRate = 16000;
    const auto X = frsig::Packed(frsig::Noise(16, 3));
    // A gain of 0.5·j is −6.0206 dB at +90° with coherence 1, so every row but the first carries
    // the same values.
    const auto Y = Spectrum(16, [&](int k) { return frsig::Bin(X, k) * cd(0, 0.5); });
    const std::string textHeads[4] = {
        "Frequency(Hz)   Magnitude(dB)", "Frequency(Hz)   Magnitude(dB)    Phase(deg)",
        "Frequency(Hz)   Magnitude(dB)    Coherence", "Frequency(Hz)   Magnitude(dB)    Phase(deg)        Coherence"};
    const std::string csvHeads[4] = {"Frequency(Hz), Magnitude(dB)", "Frequency(Hz), Magnitude(dB), Phase(deg)",
                                     "Frequency(Hz), Magnitude(dB), Coherence",
                                     "Frequency(Hz), Magnitude(dB), Phase(deg), Coherence"};
    for (int mode = 0; mode < 4; ++mode) {
        for (int axis : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " axis " << axis);
            setup.channelMode = mode;
            CtfModel m(Settings(axis), nullptr);
            ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, Y.data(), X.data(), true));
            std::string text = "DFT Frequency Response Magnitude\r\nNumpoints = 8\r\nSamplingRate = 16000 Hz\r\n" +
                               textHeads[mode] + "\r\n";
            std::string csv = "DFT FR, Magnitude\r\nNumpoints, 8\r\nSamplingRate(Hz), 16000.000000\r\n" +
                              csvHeads[mode] + "\r\n";
            // Row 0 is DC, which is listed but not evaluated, so all its values print as zero.
            for (int k = 0; k < 8; ++k) {
                const std::string f = std::to_string(k * 1000) + ".000";
                const std::string level = k == 0 ? "0.0000" : "-6.0206";
                const std::string ph = k == 0 ? "0.0000" : "90.0000", coh = k == 0 ? "0.0000" : "1.0000";
                // The CSV with magnitude and phase prints the frequency with four decimals, the
                // other modes with three. For k = 1 mode 1 gives "1000.0000, -6.0206, 90.0000" and
                // mode 0 gives "1000.000, -6.0206".
                std::string t = f + "\t " + level, c = (mode == 1 ? f + "0" : f) + ", " + level;
                if (mode & 1) {
                    t += "\t " + ph;
                    c += ", " + ph;
                }
                if (mode & 2) {
                    t += "\t " + coh;
                    c += ", " + coh;
                }
                text += t + "\r\n";
                csv += c + "\r\n";
            }
            EXPECT_EQ(m.ExportContent(false), text);
            EXPECT_EQ(m.ExportContent(true), csv);
        }
    }
    // Octave bands: 2 and 4 kHz, magnitude only whatever the mode.
    setup.channelMode = 3;
    CtfModel b(Settings(3, 1), nullptr);
    ASSERT_TRUE(b.ProcessBlock(setup, acq, gen, Y.data(), X.data(), true));
    // On the bands axis the rows use a comma in the text export too, so the two formats differ
    // only in their heading lines.
    EXPECT_EQ(b.ExportContent(false),
              "Octave Band Response\r\nResolution = 1/1 octave\r\nNumpoints = 2\r\nFrequency(Hz)   Magnitude(dB)\r\n"
              "2000.000, -6.0206\r\n4000.000, -6.0206\r\n");
    EXPECT_EQ(b.ExportContent(true),
              "Octave Band, Response\r\nResolution, 1/1 octave\r\nNumpoints, 2\r\nFrequency(Hz), Magnitude(dB)\r\n"
              "2000.000, -6.0206\r\n4000.000, -6.0206\r\n");
    // Smoothing: the columns by mode; in the CSV every column has its separator.
    struct Head {
        int mode;
        const char* text;
        const char* csv;
    };
    for (const Head& h : {Head{0, "Frequency(Hz)   Magnitude(dB)", "Frequency(Hz), Magnitude(dB)"},
                          Head{1, "Frequency(Hz)   Magnitude(dB), Phase(deg)", "Frequency(Hz), Magnitude(dB), Phase(deg)"},
                          Head{2, "Frequency(Hz)   Magnitude(dB)  Coherence", "Frequency(Hz), Magnitude(dB), Coherence"},
                          Head{3, "Frequency(Hz)   Magnitude(dB), Phase(deg)  Coherence",
                               "Frequency(Hz), Magnitude(dB), Phase(deg), Coherence"}}) {
        SCOPED_TRACE(h.mode);
        setup.channelMode = h.mode;
        CtfModel s(Settings(2, 3), nullptr);
        ASSERT_TRUE(s.ProcessBlock(setup, acq, gen, Y.data(), X.data(), true));
        // The number of bands is taken from the model, so this part checks the headings and the
        // row structure but not how many bands there are.
        const std::string n = std::to_string(s.bands.count);
        const std::string text = s.ExportContent(false), csv = s.ExportContent(true);
        const std::string textHead = "Smoothed Frequency Response Magnitude\r\nResolution = 1/3 octave\r\nNumpoints = " +
                                     n + "\r\n" + h.text + "\r\n";
        const std::string csvHead =
            "Smoothed FR, Magnitude\r\nResolution, 1/3 octave\r\nNumpoints, " + n + "\r\n" + h.csv + "\r\n";
        EXPECT_EQ(text.substr(0, textHead.size()), textHead);
        EXPECT_EQ(csv.substr(0, csvHead.size()), csvHead);
        // Four heading lines come before one line per band.
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4 + s.bands.count);
        // Every row has one field per column.
        const std::string row = csv.substr(csvHead.size(), csv.find('\r', csvHead.size()) - csvHead.size());
        // Frequency and level need one comma, and each mode bit adds a column and a comma: mode 3
        // gives 1 + 1 + 1 = 3 commas for four fields.
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 1 + (h.mode & 1) + (h.mode >> 1)) << row;
    }
}

// The conversion puts zero delay between the channels at sample 300.
TEST_F(CtfModelTest, ImpulseResponseZeroDelayAt300) {
    const auto x = frsig::Noise(kN, 17);
    std::vector<float> h(6, 0.0f);
    // A single tap at index 5 delays the measured channel by five samples, so the peak belongs at
    // 300 + 5 = 305.
    h[5] = 0.5f;
    const auto X = frsig::Packed(x), Y = frsig::Packed(frsig::Convolve(x, h));
    for (float ratio : {1.0f, 0.5f}) {
        SCOPED_TRACE(ratio);
        acq.inFullScaleV = ratio;  // measured left over reference right: ratio left/right
        acq.generatorType = kGenPinkNoise;
        CtfModel m(Settings(1), nullptr);
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, Y.data(), X.data(), true));
        // The buffer is filled with 7 so that a sample the conversion fails to write is caught.
        std::vector<float> ir(kN, 7.0f);
        PirParams p;
        // This field is set beforehand to show that the conversion fills in its own parameters and
        // leaves the rest alone.
        p.w11 = 3.0f;
        ASSERT_TRUE(m.MakeImpulseResponse(ir.data(), p));
        // The channel ratio is applied to the impulse response, so the peak is 0.5 or 0.25. The
        // tolerance of 2 · 0.5 / N is what the DC and Nyquist bins can add to a sample at |H| =
        // 0.5, leaving room for both to be missing.
        for (int i = 0; i < kN; ++i) ASSERT_NEAR(ir[i], i == 305 ? 0.5 * ratio : 0.0, 2.0 * 0.5 / kN) << i;
        EXPECT_EQ(p.contentKind, 2);
        EXPECT_EQ(p.sampleCount, kN);
        // One block gives 2, as this is the same count that runs one ahead of the blocks taken.
        EXPECT_EQ(p.averages, 2);
        EXPECT_EQ(p.excitation, kGenPinkNoise);
        EXPECT_EQ(p.w11, 3.0f);
    }
}

// An overlay saved from the single-channel model is drawn in the dual model
// from its own level factor and microphone.
TEST_F(CtfModelTest, SingleChannelOverlayInTheDualModel) {
    CSpectrumOverlay o;
    AnalyzerSetup single = setup;
    single.averagingType = 0;
    // Only the copy gets the calibration and the microphone; the dual model keeps plain settings,
    // so any effect of these values on its own level would show.
    AcqInfo a = acq;
    a.inFullScaleV = 4.0f;  // calibration 4: +12.04 dB
    a.micUsed = 1;
    a.micSensVPa = 0.05f;
    const auto R = frsig::Packed(frsig::Noise(kN, 19));
    CorrModel corr(Settings(1), &o);
    ASSERT_TRUE(corr.ProcessBlock(single, a, R.data(), R.data(), true));
    // The overlay has to be stored before the dual model processes its block, since that step
    // computes the overlay's displayed levels as well.
    corr.SetAsOverlay();
    CtfModel ctf(Settings(1), &o);
    ASSERT_TRUE(ctf.ProcessBlock(setup, acq, gen, R.data(), R.data(), true));
    EXPECT_NEAR(ctf.levels[40], 0.0, 1e-3);  // the dual response: 0 dB V/V
    // The overlay: 20·log10(4) − 20·log10(0.05 · 20 µPa) in the default units.
    EXPECT_NEAR(o.buffer[40], 20 * std::log10(4.0) - 20 * std::log10(0.05 * 0.00002), 1e-3);
    ctf.params.apLevelUnits = 2;
    // Recomputing with other units refreshes the overlay's buffer too. Without the 20 µPa
    // reference the level is 12.04 + 26.02 = 38.06 dB.
    ctf.ComputeLevels();
    EXPECT_NEAR(o.buffer[40], 20 * std::log10(4.0) - 20 * std::log10(0.05), 1e-3);
}

// The cursor line by channel mode and axis, with and without the difference
// from an overlay of the same size and rate; "°" is UTF-8.
TEST_F(CtfModelTest, CursorTextByChannelModeAndAxis) {
    struct Case {
        int axis, mode;
        bool difference;
        const char* text;
    };
    // The strings are exact, including spacing that varies by axis: axis 1 writes "Diff:" without
    // a space after it and, in mode 3, "Coh" directly after the comma, while axis 0 shortens
    // "Cursor" to "Crs" in mode 3. Per-bin phase has one decimal, smoothed phase two.
    const Case cases[] = {
        {0, 0, false, "Cursor:1171.9 Hz, -3.14 dB"},
        {0, 1, false, "Cursor:1171.9 Hz, -3.14 dB, 45.3\xc2\xb0"},
        {0, 2, false, "Cursor:1171.9 Hz, -3.14 dB, Coh:0.99"},
        {0, 3, false, "Crs:1171.9 Hz, -3.14 dB, 45.3\xc2\xb0, Coh:0.99"},
        {0, 3, true, "Crs:1171.9 Hz, -3.14 dB, 45.3\xc2\xb0, Coh:0.99, Diff: 1.36 dB"},
        {0, 0, true, "Cursor:1171.9 Hz, -3.14 dB, Diff: 1.36 dB"},
        {1, 0, false, "Cursor:1171.9 Hz, -3.14 dB"},
        {1, 1, false, "Cursor:1171.9 Hz, -3.14 dB, 45.3\xc2\xb0"},
        {1, 2, true, "Cursor:1171.9 Hz, -3.14 dB, Coh:0.99, Diff:1.36 dB"},
        {1, 3, false, "Cursor:1171.9 Hz, -3.14 dB, 45.3\xc2\xb0,Coh:0.99"},
        {1, 3, true, "Cursor:1171.9 Hz, -3.14 dB, 45.3\xc2\xb0,Coh:0.99, Diff:1.36 dB"},
        {2, 0, false, "Cursor:1000.0 Hz, -3.14 dB"},
        {2, 1, false, "Cursor:1000.0 Hz, -3.14 dB, -179.46\xc2\xb0"},
        {2, 2, false, "Cursor:1000.0 Hz, -3.14 dB, Coh:0.99"},
        {2, 3, true, "Cursor:1000.0 Hz, -3.14 dB, -179.46\xc2\xb0, Coh:0.99, Diff: 1.36 dB"},
        {3, 3, false, "Cursor:1000.0 Hz, -3.14 dB"},
        {3, 3, true, "Cursor:1000.0 Hz, -3.14 dB, Diff: 1.36 dB"},
    };
    const auto X = frsig::Packed(frsig::Noise(kN, 23));
    constexpr int kBin = 100;  // 1171.875 Hz
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " mode " << c.mode << " difference " << c.difference);
        CSpectrumOverlay o;
        // The overlay gets the model's own size and rate, which is the condition for a difference
        // to be shown.
        o.SetFromFft(X.data(), kN, float(kRate));
        setup.channelMode = c.mode;
        setup.showDifferenceFr2 = c.difference ? 1 : 0;
        CtfModel m(Settings(c.axis), &o);
        ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, X.data(), X.data(), true));
        ASSERT_EQ(m.DifferenceShown(), c.difference);
        if (c.axis < 2) {
            // Both cursors are set, so axis 0 and axis 1 read the same bin.
            m.cursorLin = m.cursorLog = kBin;
            // The values are planted after ProcessBlock, because computing the levels again would
            // overwrite them. They are picked to test rounding: the difference is −3.14159 + 4.5 =
            // 1.35841, printed as 1.36.
            m.levels[kBin] = -3.14159f;
            m.phase[kBin] = 45.26f;
            m.coherence[kBin] = 0.98765f;
            o.buffer[kBin] = -4.5f;
        } else {
            ASSERT_GT(m.bands.count, 20);
            // The difference pairs bands by index, so both sets must have the same count.
            ASSERT_EQ(m.overlayBands.count, m.bands.count);
            const int i = 10;
            m.bands.selected = i;
            m.bands.centres[i] = 1000.0f;
            m.bands.levels[i] = -3.14159f;
            m.overlayBands.levels[i] = -4.5f;
            m.smoothedPhase[i] = -179.456f;
            m.smoothedCoherence[i] = 0.98765f;
        }
        EXPECT_EQ(m.CursorText(), c.text);
    }
    // An overlay of another rate is drawn, never differenced: no difference in the line.
    CSpectrumOverlay other;
    // At 44100 Hz bin 100 lies at 1076.7 Hz instead of 1171.9 Hz, so subtracting bin by bin would
    // compare different frequencies.
    other.SetFromFft(X.data(), kN, 44100.0f);
    setup.channelMode = 0;
    setup.showDifferenceFr2 = 1;
    CtfModel m(Settings(1), &other);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, gen, X.data(), X.data(), true));
    EXPECT_EQ(m.CursorText().find("Diff"), std::string::npos);
}

}  // namespace
