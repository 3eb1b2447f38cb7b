#include "analyzer/corr_model.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/fr_comp.h"
#include "shell/core/sorv_records.h"
#include "tests/analyzer/fr_test_signals.h"

namespace {

namespace fs = std::filesystem;

constexpr int kN = 4096;
constexpr int kRate = 48000;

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

class CorrModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        theFrComp.Clear();
        theFrComp.useComp = 0;
        SorvDecimalSeparatorSet('.');
        setup.fftLength = kN;
        setup.averagingType = 0;
        acq.sampleRate = kRate;
        acq.inFullScaleV = acq.in2FullScaleV = acq.outFullScaleV = 1.0f;
        reference = frsig::Packed(frsig::Noise(kN, 7));
    }
    void TearDown() override { SorvDecimalSeparatorSet('.'); }

    // The input of a device with response gain·DFT(h) to the reference period.
    std::vector<float> Through(const std::vector<float>& h, int n = kN, unsigned seed = 7) {
        return frsig::Packed(frsig::Convolve(frsig::Noise(n, seed), h));
    }

    AnalyzerSetup setup;
    AcqInfo acq;
    std::vector<float> reference;
};

// A short FIR measured against its own periodic noise: the transfer function
// is FFTW's DFT of the FIR and the levels are 20·log10 of its magnitude.
TEST_F(CorrModelTest, TransferFunctionOfAFirIsItsDft) {
    const std::vector<float> h = {0.5f, -0.3f, 0.2f, 0.1f, -0.05f, 0.02f};
    const auto x = Through(h);
    const auto dft = frsig::Dft(h, kN);
    CorrModel m(Settings(1), nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, x.data(), reference.data(), true));
    EXPECT_EQ(m.processedBlocks, 1);
    EXPECT_EQ(m.transfer[0], 0.0f);
    for (int k = 1; k < kN / 2; ++k) {
        ASSERT_NEAR(m.transfer[2 * k], dft[k].real(), 2e-5) << k;
        ASSERT_NEAR(m.transfer[2 * k + 1], dft[k].imag(), 2e-5) << k;
        ASSERT_NEAR(m.levels[k], 20 * std::log10(std::abs(dft[k])), 1e-3) << k;
    }
    EXPECT_FLOAT_EQ(m.levels[0], 0.0f);  // bin 0 carries no level
    // A block without new data changes nothing.
    EXPECT_FALSE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), false));
    EXPECT_EQ(m.processedBlocks, 1);
    EXPECT_NEAR(m.transfer[2], dft[1].real(), 2e-5);
}

// The calibration factor and the three pressure units against closed forms;
// the response itself is 0 dB (input = reference).
TEST_F(CorrModelTest, CalibrationAndPressureUnits) {
    struct Case {
        const char* name;
        int channel;
        float in, in2, out, amp, extL, extR;
        int mic;
        float sens;
        int units;
        double want;
    };
    const Case cases[] = {
        {"2 V in, 0.5 V out, amplifier 4, external 2", 0, 2, 1, 0.5f, 4, 2, 1, 0, 1, 0, -6.0206},
        {"right input", 1, 1, 2, 0.5f, 4, 1, 2, 0, 1, 0, -6.0206},
        {"microphone re 20 uPa/V", 0, 2, 1, 0.5f, 4, 2, 1, 1, 0.05f, 0, 113.9794},
        {"microphone re 20 uPa/2.83V", 0, 2, 1, 0.5f, 4, 2, 1, 1, 0.05f, 1, 113.9794 + 20 * std::log10(2.83)},
        {"microphone re 1 Pa/V", 0, 2, 1, 0.5f, 4, 2, 1, 1, 0.05f, 2, 20.0},
        // A full scale or gain of 0 keeps the last usable factor (1 at first).
        {"zero output full scale", 0, 1, 1, 0, 1, 1, 1, 0, 1, 0, 0.0},
        {"zero amplifier gain", 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0.0},
        {"zero input full scale", 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0.0},
        {"microphone of sensitivity 0 keeps 1 V/Pa", 0, 1, 1, 1, 1, 1, 1, 1, 0, 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrViewParams p = Settings(1);
        p.apLevelUnits = c.units;
        CorrModel m(p, nullptr);
        setup.inputChannel = c.channel;
        acq.inFullScaleV = c.in;
        acq.in2FullScaleV = c.in2;
        acq.outFullScaleV = c.out;
        acq.powerAmpGain = c.amp;
        acq.extLeftGain = c.extL;
        acq.extRightGain = c.extR;
        acq.micUsed = c.mic;
        acq.micSensVPa = c.sens;
        ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
        EXPECT_NEAR(m.LevelOffset(), c.want, 2e-3);
        EXPECT_NEAR(m.levels[100], c.want, 2e-3);
        EXPECT_NEAR(m.maxLevel, c.want, 2e-3);
        EXPECT_TRUE(std::isfinite(m.minLevel));
    }
    // Units 1 lies 9.04 dB above units 0 for the same curve.
    FrViewParams p = Settings(1);
    CorrModel m(p, nullptr);
    acq.micUsed = 1;
    acq.micSensVPa = 0.05f;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
    const float re20uPa = m.levels[50];
    m.params.apLevelUnits = 1;
    m.ComputeLevels();
    EXPECT_NEAR(m.levels[50] - re20uPa, 9.04, 0.005);
    EXPECT_EQ(m.AxisTitle(), "FR Magnitude dB re 20uPa/2.83V");
    m.params.apLevelUnits = 2;
    m.params.axisType = 2;
    EXPECT_EQ(m.AxisTitle(), "FR Magnitude dB re 1Pa/V (1/3 oct)");
    m.micUsed = 0;
    EXPECT_EQ(m.AxisTitle(), "FR Magnitude dB V/V (1/3 oct)");
}

// Linear running mean, exponential 0.1·new + 0.9·old from the second block,
// and no averaging, with the averaging texts.
TEST_F(CorrModelTest, AveragingOfTheCrossSpectrum) {
    auto scaled = [&](float g) {
        std::vector<float> x = reference;
        for (float& v : x) v *= g;
        return x;
    };
    auto h200 = [&](const CorrModel& m) { return std::abs(std::complex<double>(m.transfer[400], m.transfer[401])); };
    struct Case {
        int type;
        std::vector<float> gains;
        double want;
        int count;
        const char* text;
    };
    const Case cases[] = {
        {1, {1, 3}, 2.0, 3, "Left  Avg:2"},
        {1, {1, 2, 6}, 3.0, 4, "Left  Avg:3"},
        {2, {1, 2}, 1.1, 10, "Left  Avg:Exp"},
        {2, {1, 2, 2}, 1.19, 10, "Left  Avg:Exp"},
        {2, {4}, 4.0, 10, "Left  Avg:Exp"},
        {0, {1, 5}, 5.0, 1, "Left  Avg:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setup.averagingType = c.type;
        CorrModel m(Settings(1), nullptr);
        for (float g : c.gains) ASSERT_TRUE(m.ProcessBlock(setup, acq, scaled(g).data(), reference.data(), true));
        EXPECT_NEAR(h200(m), c.want, 1e-5);
        EXPECT_EQ(m.averageCount, c.count);
        EXPECT_EQ(m.ChannelText(), c.text);
    }
    // The right input's texts; a reset, a new FFT size or rate restart the average.
    setup.averagingType = 1;
    setup.inputChannel = 1;
    CorrModel m(Settings(1), nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, scaled(1).data(), reference.data(), true));
    EXPECT_EQ(m.ChannelText(), "Right  Avg:1");
    m.OnReset();
    ASSERT_TRUE(m.ProcessBlock(setup, acq, scaled(3).data(), reference.data(), true));
    EXPECT_NEAR(h200(m), 3.0, 1e-5);
    acq.sampleRate = 44100;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, scaled(5).data(), reference.data(), true));
    EXPECT_NEAR(h200(m), 5.0, 1e-5);
    EXPECT_EQ(m.ChannelText(), "Right  Avg:1");
    setup.averagingType = 2;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, scaled(5).data(), reference.data(), true));
    EXPECT_EQ(m.ChannelText(), "Right Avg:Exp");
    // Sizes that are no FFT size of these modes are not processed.
    for (int n : {0, 2, 3, 4095, 262144}) {
        setup.fftLength = n;
        EXPECT_FALSE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true)) << n;
    }
    setup.fftLength = kN;
    acq.sampleRate = 0;
    EXPECT_FALSE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
}

// A reference bin without power divides as 1e-20, never as 0.
TEST_F(CorrModelTest, SilentReferenceBinsStayFinite) {
    std::vector<float> silent(kN, 0.0f);
    CorrModel m(Settings(1), nullptr);
    ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), silent.data(), true));
    for (int k = 1; k < kN / 2; ++k) {
        ASSERT_TRUE(std::isfinite(m.transfer[2 * k]) && std::isfinite(m.levels[k])) << k;
    }
    EXPECT_TRUE(std::isfinite(m.minLevel) && std::isfinite(m.maxLevel));
}

// A constant |H| gives that level in every band of both octave axes.
TEST_F(CorrModelTest, ConstantResponseInEveryBand) {
    std::vector<float> x = reference;
    for (float& v : x) v *= 0.5f;
    for (int axis : {2, 3}) {
        for (int fraction : {1, 2, 3, 6, 9, 12, 24}) {
            SCOPED_TRACE(testing::Message() << "axis " << axis << " 1/" << fraction);
            CorrModel m(Settings(axis, fraction), nullptr);
            ASSERT_TRUE(m.ProcessBlock(setup, acq, x.data(), reference.data(), true));
            ASSERT_GT(m.bands.count, 0);
            for (int i = 0; i < m.bands.count; ++i) ASSERT_NEAR(m.bands.levels[i], -6.0206, 1e-3) << i;
            EXPECT_NEAR(m.maxLevel, -6.0206, 1e-3);
            // The level array keeps |H|² on these axes.
            EXPECT_NEAR(m.levels[77], 0.25, 1e-6);
        }
    }
}

// The divisions of the level axis by range.
TEST(CorrGraphRules, DivisionsByRange) {
    const std::pair<float, int> cases[] = {{1.2f, 8}, {0.35f, 7}, {0.9f, 9}, {1.3f, 10}, {140, 7}, {100, 10},
                                           {120, 8}, {45, 9}, {3.5f, 7}};
    for (auto [range, want] : cases) {
        FrViewParams p = Settings();
        p.magnRange = range;
        CorrModel m(p, nullptr);
        m.UpdateDivisions();
        EXPECT_EQ(m.divisions, want) << range;
        EXPECT_FLOAT_EQ(m.dbPerDivision, range / float(want));
    }
}

// The top is fitted at the first paint, while the block counter is 2, and
// when asked for; the top step keeps the analyser's rule (199 → 210).
TEST(CorrGraphRules, FitTopAndSteps) {
    FrViewParams p = Settings();
    FrViewParams record = p;
    CorrModel m(p, nullptr);
    m.record = &record;
    m.maxLevel = -13.0f;
    m.UpdateDivisions();
    m.AutoFitTop();  // the first paint
    EXPECT_FLOAT_EQ(m.params.magnTop, -10.0f);
    EXPECT_FLOAT_EQ(record.magnTop, -10.0f);
    EXPECT_FLOAT_EQ(m.levelBottom, -110.0f);
    EXPECT_EQ(m.autoFit, 0);
    m.maxLevel = 25.0f;
    m.AutoFitTop();  // not fitted again
    EXPECT_FLOAT_EQ(m.params.magnTop, -10.0f);
    m.processedBlocks = 2;
    m.AutoFitTop();
    EXPECT_FLOAT_EQ(m.params.magnTop, 30.0f);
    m.AutoFitTop();  // every paint while the counter is 2
    EXPECT_FLOAT_EQ(m.params.magnTop, 30.0f);

    m.params.magnTop = 199.0f;
    m.StepLevelTop(-1);
    EXPECT_FLOAT_EQ(m.params.magnTop, 210.0f);
    m.StepLevelTop(-1);
    EXPECT_FLOAT_EQ(m.params.magnTop, 210.0f);
    EXPECT_FLOAT_EQ(record.magnTop, 30.0f);  // the top step stays in the view
    m.StepLevelRange(-1);
    EXPECT_FLOAT_EQ(record.magnRange, m.params.magnRange);
    EXPECT_GT(m.params.magnRange, 100.0f);
    m.params.axisType = 1;
    m.StepFreqLow(-1);
    EXPECT_FLOAT_EQ(record.freqLow, 30.0f);
    m.params.axisType = 0;
    m.StepFreqHigh(-1);
    EXPECT_FLOAT_EQ(record.freqHigh, 20000.0f);  // linear limits stay in the view
    EXPECT_GT(m.params.freqHigh, 20000.0f);
}

// The difference applies with an overlay of kind 0 or 1 of the response's
// size and rate, and the switch on.
TEST_F(CorrModelTest, DifferenceRule) {
    CSpectrumOverlay o;
    CorrModel m(Settings(1), &o);
    setup.showDifferenceFr1 = 1;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
    EXPECT_FALSE(m.DifferenceShown());
    m.SetAsOverlay();
    EXPECT_TRUE(m.DifferenceShown());
    EXPECT_EQ(o.levelFactor, 1.0f);
    o.kind = 2;
    EXPECT_FALSE(m.DifferenceShown());
    m.SetAsOverlay();  // the kind stays
    EXPECT_EQ(o.kind, 2);
    o.kind = 1;
    o.sampleRate = 44100;
    EXPECT_FALSE(m.DifferenceShown());
    o.sampleRate = float(kRate);
    setup.showDifferenceFr1 = 0;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
    EXPECT_FALSE(m.DifferenceShown());
}

// The cursor line after the drawing's clamp, with and without the difference.
TEST_F(CorrModelTest, CursorTextAfterTheClamp) {
    CSpectrumOverlay o;
    CorrModel m(Settings(1), &o);
    setup.showDifferenceFr1 = 1;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
    m.SetAsOverlay();  // 0 dB
    std::vector<float> half = reference;
    for (float& v : half) v *= 0.5f;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, half.data(), reference.data(), true));
    struct Case {
        int axis, cursor;
        const char* text;
    };
    // Bins of 11.71875 Hz; the log axis from 20 Hz starts at bin 2.
    const Case cases[] = {
        {1, 100, "Cursor:  1171.9 Hz, -6.02 dB      Diff: -6.02 dB"},
        {1, 0, "Cursor:    23.4 Hz, -6.02 dB      Diff: -6.02 dB"},
        {0, 5000, "Cursor: 19980.5 Hz, -6.02 dB      Diff: -6.02 dB"},
        {0, 0, "Cursor:    11.7 Hz, -6.02 dB      Diff: -6.02 dB"},
    };
    for (const Case& c : cases) {
        m.params.axisType = c.axis;
        (c.axis == 0 ? m.cursorLin : m.cursorLog) = c.cursor;
        m.ClampCursor();
        EXPECT_EQ(m.CursorText(), c.text);
    }
    m.showDifference = 0;
    EXPECT_EQ(m.CursorText(), "Cursor:    11.7 Hz, -6.02 dB");
    // Octave bands: the selected band, moved inside the limits.
    m.params.axisType = 3;
    m.ComputeLevels();
    m.bands.FindBand(1000);
    m.ClampCursor();
    EXPECT_EQ(m.CursorText(), "Cursor:  1000.0 Hz, -6.02 dB");
    m.params.freqLow = 2000;
    m.ClampCursor();
    m.showDifference = 1;
    EXPECT_EQ(m.CursorText(), "Cursor:  2000.0 Hz, -6.02 dB      Diff: -6.02 dB");
}

class CorrExportTest : public CorrModelTest {
protected:
    void SetUp() override {
        CorrModelTest::SetUp();
        dir_ = fs::path(testing::TempDir()) / ("corr_export_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        CorrModelTest::TearDown();
    }
    // N = 16 at 16 kHz (bins of 1 kHz), |H| = 0.5 everywhere.
    CorrModel& Small(int axis, int fraction = 1) {
        model_ = std::make_unique<CorrModel>(Settings(axis, fraction), nullptr);
        setup.fftLength = 16;
        acq.sampleRate = 16000;
        ref16_ = frsig::Packed(frsig::Noise(16, 3));
        std::vector<float> x = ref16_;
        for (float& v : x) v *= 0.5f;
        EXPECT_TRUE(model_->ProcessBlock(setup, acq, x.data(), ref16_.data(), true));
        return *model_;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
    std::unique_ptr<CorrModel> model_;
    std::vector<float> ref16_;
};

TEST_F(CorrExportTest, GoldenFiles) {
    std::string rows;
    for (int k = 1; k < 8; ++k) rows += (k < 10 ? "  " : " ") + std::to_string(k) + "000.00\t -6.020600\r\n";
    const std::string perBinText =
        "DFT Frequency Response Magnitude\r\nNumpoints = 8\r\nSamplingRate = 16000 Hz\r\n"
        "Frequency(Hz)   Magnitude(dB)\r\n" + rows;
    std::string csvRows = "0.000, 0.0000\r\n";
    for (int k = 1; k < 8; ++k) csvRows += std::to_string(k) + "000.000, -6.0206\r\n";
    const std::string perBinCsv =
        "DFT, Frequency Response Magnitude\r\nNumpoints, 8\r\nSamplingRate(Hz), 16000.000000\r\n"
        "Frequency(Hz), Magnitude(dB)\r\n" + csvRows;
    const std::string bandsText =
        "Octave Band Response\r\nResolution = 1/1 octave\r\nNumpoints = 2\r\nFrequency(Hz)   Magnitude(dB)\r\n"
        "  2000.00\t -6.020600\r\n  4000.00\t -6.020600\r\n";
    const std::string bandsCsv =
        "Octave Band, Magnitude\r\nResolution, 1/1 octave\r\nNumpoints, 2\r\nFrequency(Hz), Magnitude(dB)\r\n"
        "2000.000, -6.0206\r\n4000.000, -6.0206\r\n";
    struct Case {
        int axis;
        const std::string& text;
        const std::string& csv;
    };
    for (const Case& c : {Case{0, perBinText, perBinCsv}, Case{1, perBinText, perBinCsv},
                          Case{3, bandsText, bandsCsv}}) {
        SCOPED_TRACE(c.axis);
        CorrModel& m = Small(c.axis);
        ASSERT_TRUE(m.ExportText(dir_ / "tf1.txt"));
        ASSERT_TRUE(m.ExportCsv(dir_ / "tf1.csv"));
        EXPECT_EQ(Read(dir_ / "tf1.txt"), c.text);
        EXPECT_EQ(Read(dir_ / "tf1.csv"), c.csv);
    }
    // The smoothed response: its header, "Numpoints" on a line of its own.
    CorrModel& m = Small(2, 3);
    const std::string text = m.ExportContent(false);
    const std::string head = "Smoothed Frequency Response Magnitude\r\nResolution = 1/3 octave\r\nNumpoints = " +
                             std::to_string(m.bands.count) + "\r\nFrequency(Hz)   Magnitude(dB)\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + m.bands.count);
    EXPECT_EQ(m.ExportContent(true).substr(0, 60),
              std::string("Smoothed Frequency Response, Magnitude\r\nResolution, 1/3 octave\r\n").substr(0, 60));

    // The comma as decimal separator: fields by ';', decimals by ','.
    SorvDecimalSeparatorSet(',');
    CorrModel& b = Small(3);
    EXPECT_EQ(b.ExportContent(true),
              "Octave Band; Magnitude\r\nResolution; 1/1 octave\r\nNumpoints; 2\r\nFrequency(Hz); Magnitude(dB)\r\n"
              "2000,000; -6,0206\r\n4000,000; -6,0206\r\n");
    // A path that cannot be written leaves nothing.
    EXPECT_FALSE(b.ExportText(dir_ / "no" / "such" / "tf1.txt"));
    EXPECT_FALSE(b.ExportCsv(dir_));
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

// The conversion: H = DFT of 0.5·δ[n − d] becomes 0.5 at sample 300.
TEST_F(CorrModelTest, ImpulseResponseOnsetAt300) {
    struct Case {
        int delay;
        float fullScale;
        double want;
    };
    for (const Case& c : {Case{5, 1, 0.5}, Case{300, 1, 0.5}, Case{0, 1, 0.5}, Case{1000, 1, 0.5}, Case{5, 0.5f, 0.25}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " full scale " << c.fullScale);
        std::vector<float> h(std::size_t(c.delay + 1), 0.0f);
        h.back() = 0.5f;
        const auto x = Through(h);
        CorrModel m(Settings(1), nullptr);
        setup.averagingType = 1;
        acq.inFullScaleV = c.fullScale;
        acq.micUsed = 1;
        acq.micSensVPa = 0.02f;
        acq.generatorType = kGenPnPink;
        ASSERT_TRUE(m.ProcessBlock(setup, acq, x.data(), reference.data(), true));
        ASSERT_TRUE(m.ProcessBlock(setup, acq, x.data(), reference.data(), true));
        std::vector<float> ir(kN + 1, 7.0f);
        PirParams p;
        p.w10 = 0.00001f;
        p.measured = 1;
        ASSERT_TRUE(m.MakeImpulseResponse(ir.data(), p));
        EXPECT_EQ(ir[kN], 7.0f);  // N samples, no more
        // The Nyquist bin takes the real part of the bin below it: an error
        // of at most |H|/N on every sample.
        for (int i = 0; i < kN; ++i) ASSERT_NEAR(ir[i], i == 300 ? c.want : 0.0, 2.0 * c.want / kN) << i;
        EXPECT_EQ(p.sampleRateKhz, 48.0f);
        EXPECT_EQ(p.sampleRate, 48000);
        EXPECT_EQ(p.sampleCount, kN);
        EXPECT_EQ(p.micUsed, 1);
        EXPECT_EQ(p.micSensVPa, 0.02f);
        EXPECT_EQ(p.contentKind, 1);
        EXPECT_EQ(p.measured, 0);
        EXPECT_EQ(p.averages, 3);  // the next average's number
        EXPECT_EQ(p.filterDualIr, 0);
        EXPECT_EQ(p.excitation, kGenPnPink);
        EXPECT_EQ(p.w10, 0.00001f);  // the other words stay
    }
    // Without a response nothing is written.
    CorrModel fresh(Settings(1), nullptr);
    EXPECT_FALSE(fresh.HasResponse());
    std::vector<float> ir(kN, 7.0f);
    PirParams p;
    EXPECT_FALSE(fresh.MakeImpulseResponse(ir.data(), p));
    EXPECT_EQ(ir, std::vector<float>(kN, 7.0f));
    EXPECT_EQ(p, PirParams{});
}

// The overlay's curve comes from its own references in the view's units.
TEST_F(CorrModelTest, OverlayLevelsFromItsOwnReferences) {
    CSpectrumOverlay o;
    CorrModel m(Settings(1), &o);
    acq.inFullScaleV = 2.0f;  // +6.02 dB
    ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
    m.SetAsOverlay();
    EXPECT_FLOAT_EQ(o.levelFactor, 2.0f);
    acq.inFullScaleV = 1.0f;
    ASSERT_TRUE(m.ProcessBlock(setup, acq, reference.data(), reference.data(), true));
    EXPECT_NEAR(m.levels[10], 0.0, 1e-3);
    EXPECT_NEAR(o.buffer[10], 6.0206, 1e-3);
    m.params.axisType = 3;
    m.ComputeLevels();
    ASSERT_GT(m.overlayBands.count, 0);
    EXPECT_NEAR(m.overlayBands.levels[3], 6.0206, 1e-3);
}

}  // namespace
