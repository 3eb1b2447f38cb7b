// The real-time loop: runs on the virtual loopback with its pumped clock, and
// the block handler against closed forms and FFTW.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

#include "audio/bridge.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "dsp/window.h"
#include "shell/acq_loop.h"
#include "shell/core/sorv_records.h"
#include "tests/support/loopback_fixture.h"

namespace {

// Receives the bridge's block messages like the main frame.
struct LoopHost : wxEvtHandler {
    // The handler reads mode when a message arrives, not when it is bound, so a test can choose
    // the mode after construction. It captures this, so the host must stay where it was built.
    LoopHost() : target(this) {
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { loop.OnInputBlockReady(mode); },
             UM_INPUT_BLOCK_READY);
    }
    AcqLoop loop;
    // Has to equal the mode given to RecorderRun, since the handler passes this one on for the
    // blocks of the run.
    AcqMode mode = AcqMode::kSpectrum;
    plat::PostTarget target;
};

// Runs the whole chain: the pumped loopback fills the record buffers, the bridge posts a message,
// and LoopHost hands the block to the loop. The document's fields and the two callbacks are
// replaced by members that the tests can read.
class AcqLoopRun : public testaudio::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvRecordsReset();  // after the buffers: the generator record takes the signal buffer
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        host.loop.SetWindow(host.target.Handle());
        AcqLoopTarget t;
        // The results go to the second halves of the records, while the bridge writes its input to
        // the first halves, so a block survives its own processing.
        t.left = SorvRecordLeftHalf2Get();
        t.right = SorvRecordRightHalf2Get();
        t.acquisition = &docAcq;
        t.generator = &docGen;
        t.newData = &newData;
        t.updateViews = [this] { ++updates; };
        t.resetView = [this] { ++resets; };
        host.loop.SetTarget(t);
        // Both setups get the same values, so a test need not care which one its mode reads.
        for (AnalyzerSetup* s : {SorvSpectrumSetupGet(), SorvTfSetupGet()}) {
            s->sampleRate = 48000;
            s->fftLength = 4096;
            s->maxAverages = 100;
            s->averagingType = 1;
        }
    }
    void TearDown() override {
        // A test that ended early on a failed ASSERT may leave the run going, so it is stopped
        // before the base fixture is torn down.
        host.loop.RecorderStop();
        LoopbackTest::TearDown();
    }
    // Pumps until `blocks` blocks are processed or the input closes (at most `limit` blocks' time).
    void RunBlocks(int blocks, int limit) {
        // A step of 1024 samples is a quarter of a 4096-sample block, hence four steps per block,
        // plus 16 steps, or four blocks, of slack. The bound on i keeps a stalled input from
        // hanging the test.
        for (int i = 0; i < limit * 4 + 16 && host.loop.blocksProcessed < blocks && audio::WaveIsInputOpen(); ++i)
            Run(1024);
    }

    LoopHost host;
    AcqInfo docAcq;
    GenParams docGen;
    int newData = 0, updates = 0, resets = 0;
};

// Linear averaging (type 1) closes input and output by itself once maxAverages blocks are in.
TEST_F(AcqLoopRun, LinearAveragingStopsAfterExactlyTheLimit) {
    ASSERT_TRUE(host.loop.RecorderRun(AcqMode::kSpectrum)) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_TRUE(audio::WaveIsOutputOpen());
    // Linear averaging begins to count at 1, in contrast to the run without averaging further
    // below, which stays at 0.
    EXPECT_EQ(host.loop.averageCount, 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(host.loop.unconvertedFr, 1);
    EXPECT_EQ(docAcq.blockLength, 4096);
    // Asking for 1000 blocks leaves the end to the loop itself; the time allowed, 130 blocks, is
    // enough for the 100 averages.
    RunBlocks(1000, 130);
    EXPECT_EQ(host.loop.blocksProcessed, 100);
    // The views are updated once per block, the last one included.
    EXPECT_EQ(updates, 100);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_EQ(newData, 1);
    // The sine of the generator reaches the levels.
    EXPECT_NEAR(host.loop.lastPeakLeft, SorvGenParamsGet()->sineMagnitude, 0.01);
    EXPECT_FLOAT_EQ(docAcq.peakLeft, host.loop.lastPeakLeft);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AcqLoopRun, ExpAveragingKeepsGoing) {
    SorvSpectrumSetupGet()->averagingType = 2;
    // With type 2 the limit does not end the run: ten blocks pass although maxAverages is 3, and
    // only RecorderStop closes the devices.
    SorvSpectrumSetupGet()->maxAverages = 3;
    ASSERT_TRUE(host.loop.RecorderRun(AcqMode::kSpectrum));
    RunBlocks(10, 20);
    EXPECT_EQ(host.loop.blocksProcessed, 10);
    EXPECT_TRUE(audio::WaveIsInputOpen());
    host.loop.RecorderStop();
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
}

TEST_F(AcqLoopRun, ABlockWhileBusyReArmsWithoutBeingProcessed) {
    int inner = 0;
    // The document's pointers and resetView stay at their defaults, so the loop has to run with
    // nothing but the two buffers and updateViews.
    AcqLoopTarget t;
    t.left = SorvRecordLeftHalf2Get();
    t.right = SorvRecordRightHalf2Get();
    t.updateViews = [&] {
        // updateViews is called while the loop is still inside its block handler, so this call
        // re-enters it. The counter limits that to the first update; otherwise the nested calls
        // could repeat without end.
        if (inner++ == 0) host.loop.OnInputBlockReady(AcqMode::kSpectrum);  // arrives during the update
    };
    host.loop.SetTarget(t);
    // Type 0 does no averaging, so no limit ends the run and averageCount stays 0.
    SorvSpectrumSetupGet()->averagingType = 0;
    ASSERT_TRUE(host.loop.RecorderRun(AcqMode::kSpectrum));
    // Three blocks are reached only if the input keeps delivering after the refused call.
    RunBlocks(3, 10);
    EXPECT_EQ(host.loop.blocksProcessed, 3) << "the input went on after the refused block";
    EXPECT_EQ(host.loop.averageCount, 0);
}

// The generator is checked before a device is opened. A refusal shows exactly one message, leaves
// both devices closed and does not mark a measurement as unconverted.
TEST_F(AcqLoopRun, WrongGeneratorsForTheFrModesStartNothing) {
    struct Case {
        AcqMode mode;
        int kind;
        const char* text;
    } cases[] = {
        {AcqMode::kFr1, kGenSine, kAcqFr1GeneratorText},
        {AcqMode::kFr1, kGenWhiteNoise, kAcqFr1GeneratorText},
        {AcqMode::kFr2, kGenTwoSine, kAcqFr2GeneratorText},
        {AcqMode::kFr2, kGenMultitone, kAcqFr2GeneratorText},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the comparison below also catches a second message.
        boxes.clear();
        SorvGenParamsGet()->tfGenType = c.kind;
        EXPECT_FALSE(host.loop.RecorderRun(c.mode));
        EXPECT_EQ(boxes, std::vector<std::string>{c.text});
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        EXPECT_FALSE(audio::WaveIsInputOpen());
        EXPECT_EQ(host.loop.unconvertedFr, 0);
    }
}

TEST_F(AcqLoopRun, FftLengthsTheBlocksCannotHoldAreRefused) {
    // The values cover zero, a power of two below the range, a length that is no power of two, one
    // above the range, and a negative one.
    for (int n : {0, 2048, 6000, 262144, -4096}) {
        boxes.clear();
        SorvSpectrumSetupGet()->fftLength = n;
        EXPECT_FALSE(host.loop.RecorderRun(AcqMode::kSpectrum)) << n;
        EXPECT_EQ(boxes, std::vector<std::string>{kAcqBadFftLengthText});
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        EXPECT_FALSE(audio::WaveIsInputOpen());
    }
    // The two ends of the accepted range, 2^12 and 2^17, are tested on the rule alone, without
    // starting a run.
    for (int n : {4096, 131072}) EXPECT_TRUE(AcqFftLengthUsable(n));
}

TEST_F(AcqLoopRun, FrequencyDomainAveragingRestartsGeneratorAndInputForEveryBlock) {
    AnalyzerSetup& s = *SorvTfSetupGet();
    s.freqDomainAveraging = 1;
    s.averagingType = 1;
    s.maxAverages = 3;
    SorvGenParamsGet()->tfGenType = kGenPnWhite;
    std::vector<std::vector<float>> tables;
    AcqLoopTarget t;
    t.left = SorvRecordLeftHalf2Get();
    t.right = SorvRecordRightHalf2Get();
    t.updateViews = [&] {
        // The signal table is rewritten during the run, so a copy of its first 64 samples is kept
        // for each update. By the time of the update the noise for the next block is already in
        // place.
        const float* sig = SorvGenParamsGet()->signal;
        tables.emplace_back(sig, sig + 64);
    };
    host.loop.SetTarget(t);
    // Set before the start, so that the posted blocks are handled in the mode of the run.
    host.mode = AcqMode::kFr2;
    ASSERT_TRUE(host.loop.RecorderRun(AcqMode::kFr2));
    // Taken before the first block is pumped, so it holds the noise which that block will measure.
    const std::vector<float> first(SorvGenParamsGet()->signal, SorvGenParamsGet()->signal + 64);
    // Ten blocks are asked for, so stopping at three is the work of the averaging limit.
    RunBlocks(10, 20);
    ASSERT_EQ(host.loop.blocksProcessed, 3);
    EXPECT_FALSE(audio::WaveIsInputOpen()) << "the third average ends the run";
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_NE(tables[0], first) << "a fresh noise after the first block";
    EXPECT_NE(tables[1], tables[0]);
    EXPECT_EQ(tables[2], tables[1]) << "the last block closes without a new noise";
}

// ---- The block handler against closed forms, fed directly.

class AcqBlock : public ::testing::Test {
protected:
    static constexpr int kN = 4096;
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvRecordsReset();  // after the buffers: the generator record takes the signal buffer
        for (AnalyzerSetup* s : {SorvSpectrumSetupGet(), SorvTfSetupGet()}) {
            s->fftLength = kN;
            s->sampleRate = 48000;
        }
        // No RecorderRun takes place here, so the block length has to be entered by hand.
        SorvAcqInfoGet()->blockLength = kN;
        AcqLoopTarget t;
        t.left = SorvRecordLeftHalf2Get();
        t.right = SorvRecordRightHalf2Get();
        loop.SetTarget(t);
    }
    // Whole numbers of periods fit into the block, so without a window the energy stays in one
    // bin. Cosine on the left and sine on the right give a real and an imaginary line, which lets
    // the tests tell sign and phase.
    void Fill(double ampLeft, int binLeft, double ampRight, int binRight) {
        for (int i = 0; i < kN; ++i) {
            SorvRecordLeftGet()[i] = static_cast<float>(ampLeft * std::cos(2 * std::numbers::pi * binLeft * i / kN));
            SorvRecordRightGet()[i] = static_cast<float>(ampRight * std::sin(2 * std::numbers::pi * binRight * i / kN));
        }
    }
    // |X[k]| of a packed real spectrum.
    static double Mag(const float* x, int k) { return std::hypot(x[2 * k], x[2 * k + 1]); }
    AcqLoop loop;
};

TEST_F(AcqBlock, ExactBinSineGivesHalfItsAmplitudeTimesTheWindowMean) {
    const double a = 0.8;
    Fill(a, 100, a, 37);
    loop.OnInputBlockReady(AcqMode::kSpectrum);  // uniform window
    // A cosine of amplitude a splits into two lines of a/2, and the transform is scaled by 1/n, so
    // 0.8 gives 0.4.
    EXPECT_NEAR(Mag(SorvRecordLeftHalf2Get(), 100), a / 2, 1e-5);
    EXPECT_NEAR(Mag(SorvRecordRightHalf2Get(), 37), a / 2, 1e-5);
    EXPECT_NEAR(Mag(SorvRecordLeftHalf2Get(), 99), 0.0, 1e-5);

    SorvSpectrumSetupGet()->windowType = 1;  // Hann
    // The setup's window type and the table are set together and must agree.
    WinMake(1, SorvWindowTableGet(), kN);
    // The expected level uses the mean of the table itself, so it holds whichever end-point
    // convention the window follows. With the Hann window 0.4 becomes about 0.2.
    double mean = 0;
    for (int i = 0; i < kN; ++i) mean += SorvWindowTableGet()[i];
    mean /= kN;
    EXPECT_NEAR(mean, 0.5, 1e-3);
    // The records are not refilled, so this also shows that the first call left its input intact.
    loop.OnInputBlockReady(AcqMode::kSpectrum);
    EXPECT_NEAR(Mag(SorvRecordLeftHalf2Get(), 100), a / 2 * mean, 1e-5);
    EXPECT_NEAR(Mag(SorvRecordRightHalf2Get(), 37), a / 2 * mean, 1e-5);
}

TEST_F(AcqBlock, BothChannelsMatchFftwOfWindowTimesBlock) {
    // Neither signal sits on an exact bin: the left one sweeps, and the right one leaks around its
    // frequency and has a constant part. Many bins are therefore tested with values other than
    // zero.
    for (int i = 0; i < kN; ++i) {
        SorvRecordLeftGet()[i] = static_cast<float>(std::sin(0.013 * i * i) * 0.7);
        SorvRecordRightGet()[i] = static_cast<float>(std::cos(0.37 * i) * 0.3 + 0.1);
    }
    SorvSpectrumSetupGet()->windowType = 2;
    WinMake(2, SorvWindowTableGet(), kN);
    std::vector<double> in(kN);
    std::vector<std::complex<double>> out(kN / 2 + 1);
    // FFTW_ESTIMATE plans without overwriting the arrays. The plan keeps the addresses of in and
    // out, so neither vector may be resized before it is destroyed.
    fftw_plan plan = fftw_plan_dft_r2c_1d(kN, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    const float* records[2] = {SorvRecordLeftGet(), SorvRecordRightGet()};
    std::vector<std::complex<double>> expect[2];
    for (int c = 0; c < 2; ++c) {
        // The product is formed in double, so that rounding in the reference stays far below the
        // tolerance.
        for (int i = 0; i < kN; ++i) in[i] = static_cast<double>(records[c][i]) * SorvWindowTableGet()[i];
        fftw_execute(plan);
        expect[c] = out;
    }
    fftw_destroy_plan(plan);
    loop.OnInputBlockReady(AcqMode::kSpectrum);
    const float* got[2] = {SorvRecordLeftHalf2Get(), SorvRecordRightHalf2Get()};
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(got[c][0], expect[c][0].real() / kN, 1e-6);
        // The value at half the sampling rate is real for real input and takes the place of bin
        // 0's imaginary part, which is zero.
        EXPECT_NEAR(got[c][1], expect[c][kN / 2].real() / kN, 1e-6);
        double worst = 0;
        // Starts at 1 because the first pair was compared above.
        for (int k = 1; k < kN / 2; ++k) {
            // Packed as X[k]/n with exponent −: FFTW's r2c has exponent − too.
            worst = std::max(worst, std::fabs(got[c][2 * k] - expect[c][k].real() / kN));
            worst = std::max(worst, std::fabs(got[c][2 * k + 1] - expect[c][k].imag() / kN));
        }
        EXPECT_LT(worst, 1e-6) << "channel " << c;
    }
}

TEST_F(AcqBlock, SingleChannelTransformsOnlyTheInputChannelUnwindowedAndInversionSkipsTheAnalyser) {
    const double a = 0.5;
    Fill(a, 64, a, 64);
    // The window is set but the single-channel mode does not apply it.
    SorvTfSetupGet()->windowType = 1;
    WinMake(1, SorvWindowTableGet(), kN);
    SorvTfSetupGet()->inputChannel = 1;
    loop.OnInputBlockReady(AcqMode::kFr1);
    // 0.25 shows that no window was applied; a Hann window would have halved it.
    EXPECT_NEAR(Mag(SorvRecordRightHalf2Get(), 64), a / 2, 1e-5);
    // The left output holds the time samples of the block. A spectrum would begin near 0 here,
    // whereas the cosine begins at 0.5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(SorvRecordLeftHalf2Get()[i], SorvRecordLeftGet()[i]) << "left untouched";

    // invertPhase negates the input channel in the FR modes, never in the analyser.
    struct Case {
        AcqMode mode;
        int channel;
        float sign[2];
    } cases[] = {
        {AcqMode::kFr2, 0, {-1, 1}},
        {AcqMode::kFr2, 1, {1, -1}},
        {AcqMode::kSpectrum, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        // The flag is set in both setups, so the analyser's result shows that it ignores its own
        // flag and does not merely find it unset.
        for (AnalyzerSetup* s : {SorvSpectrumSetupGet(), SorvTfSetupGet()}) {
            s->windowType = 0;
            s->invertPhase = 1;
            s->inputChannel = c.channel;
        }
        // Filled again so that no case starts from a block negated by the one before.
        Fill(a, 64, a, 64);
        loop.OnInputBlockReady(c.mode);
        // Bin 64 of a cosine is real (+a/2), of a sine imaginary (−a/2 with exponent −).
        EXPECT_NEAR(SorvRecordLeftHalf2Get()[128], c.sign[0] * a / 2, 1e-5);
        // Index 129 is the imaginary part of bin 64. With sign 1 it is −0.25, and a negated right
        // channel turns it to +0.25.
        EXPECT_NEAR(SorvRecordRightHalf2Get()[129], -c.sign[1] * a / 2, 1e-5);
    }
}

}  // namespace
