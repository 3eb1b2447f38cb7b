// Tumo's capture engine through the virtual loopback on a manual clock: the
// skipped blocks of an FFT-mode record, a record ending mid-block, mono input,
// the calibration's period-synchronous summation and its stop request,
// saturation, the continuous noise, and the excitation start with its messages.
#include "tumo/tumo_capture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/event.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/ui.h"
#include "tests/support/loopback_fixture.h"
#include "tumo/tumo_generator.h"
#include "tumo/tumo_records.h"

using namespace audio;

namespace {

// A message target that keeps what arrives, in order; the calibration's end
// closes the input, as the calibration dialog does.
struct Receiver : wxEvtHandler {
    // Binds one handler per message id, with m captured by value because the handlers outlive the
    // loop. Level updates are counted apart, since order is compared exactly and holds completions
    // and ends alone.
    Receiver() : target(this) {
        for (unsigned m : {UM_RECORD_COMPLETE, UM_CAPTURE_END, UM_LEVELS_UPDATE})
            Bind(plat::EVT_POSTED_MESSAGE, [this, m](plat::PostedMessageEvent&) {
                    if (m == UM_LEVELS_UPDATE) {
                        ++levels;
                        return;
                    }
                    order.push_back(m);
                    if (m == UM_CAPTURE_END) TumoRecStop();
                }, static_cast<int>(m));
    }
    int Count(unsigned m) const { return static_cast<int>(std::count(order.begin(), order.end(), m)); }
    std::vector<unsigned> order;  // completions and ends
    int levels = 0;
    plat::PostTarget target;
};

// Every test starts with allocated capture buffers, default record settings and a reset generator.
// The receiver is a fixture member, so it outlives TearDown, which stops the devices that post to
// it.
class TumoCapture : public testaudio::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        ASSERT_EQ(TumoBuffersAlloc(), 1);
        TumoSetRecordDefaults();
        TumoGeneratorReset();
    }
    void TearDown() override {
        TumoPlayStop();
        TumoRecStop();
        TumoRecordsReset();
        LoopbackTest::TearDown();
    }
    // A ramp that tells every sample apart, within full scale.
    static std::vector<float> Ramp(int n) {
        std::vector<float> x(static_cast<std::size_t>(n));
        // Steps of 2^-18 are exact in a float, which lets tests compare with ASSERT_EQ. The first
        // value is 1/262144 and not 0, so silence can't pass for a sample; the longest ramp here,
        // 40000, ends near 0.153.
        for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>((i + 1) / 262144.0);
        return x;
    }
    // The tests pass 7.0, which is beyond full scale, so a sample that still reads 7.0 was not
    // written.
    void FillCaptures(float v) {
        std::fill(TumoCaptureLeft(), TumoCaptureLeft() + kTumoBufferLength, v);
        std::fill(TumoCaptureRight(), TumoCaptureRight() + kTumoBufferLength, v);
    }
    Receiver rx;
};

TEST_F(TumoCapture, TheSkipFlagSkipsTheFirstPeriodsBlocks) {
    const int n = 32768, length = 40000;  // a source longer than the period tells the offsets apart
    const std::vector<float> x = Ramp(length);
    struct Case {
        int skip, skippedBlocks;
    };
    // The flag set drops a whole period, 32768 / 4096 = 8 blocks; cleared, one block is still
    // dropped.
    for (const Case& c : {Case{1, 8}, Case{0, 1}}) {
        SCOPED_TRACE(c.skip);
        rx.order.clear();
        FillCaptures(7.0f);
        ASSERT_EQ(TumoRecBeginAveraged(n, 2, 48000, 5, rx.target.Handle(), c.skip), 1);
        // No silent block: the output starts at x[0] with the clock.
        ASSERT_EQ(TumoPlayLoop(1, 5, x.data(), length, 48000), 1);
        // The skipped blocks, then the 8 blocks of the record and one to spare: 17 blocks with the
        // flag, 10 without.
        Run((c.skippedBlocks + 8 + 1) * 4096);
        ASSERT_EQ(rx.Count(UM_RECORD_COMPLETE), 1);
        // With the flag the record begins at source sample 32768, so the source wraps at i = 7232:
        // (32768 + 7232) % 40000 = 0. Without it start is 4096. The right channel carries the
        // source negated.
        const int start = c.skippedBlocks * 4096;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(TumoCaptureLeft()[i], x[static_cast<std::size_t>((start + i) % length)]) << i;
            ASSERT_EQ(TumoCaptureRight()[i], -x[static_cast<std::size_t>((start + i) % length)]) << i;
        }
        EXPECT_EQ(TumoCaptureLeft()[n], 7.0f);
        EXPECT_EQ(TumoRecIsActive(), 0);
        TumoRecStop();
        TumoPlayStop();
    }
}

TEST_F(TumoCapture, ARecordEndsMidBlockWithOneCompletion) {
    // 10000 samples are two blocks of 4096 and 1808 of a third, so the end falls inside a block.
    const int length = 10000;
    FillCaptures(7.0f);
    const std::vector<float> x = Ramp(3000);
    ASSERT_EQ(TumoRecStart(length, 2, 48000, 5, rx.target.Handle()), 1);
    EXPECT_EQ(TumoRecIsActive(), 1);
    ASSERT_EQ(TumoPlayLoop(2, 5, x.data(), 3000, 48000), 1);
    Run(8 * 4096);
    EXPECT_EQ(rx.order, std::vector<unsigned>{UM_RECORD_COMPLETE});
    EXPECT_EQ(TumoRecIsActive(), 0);
    EXPECT_GE(rx.levels, 2);  // the skipped block and the first full one
    // The skipped block moves the source on by 4096, so left sample 0 is x[4096 % 3000] = x[1096].
    for (int i = 0; i < length; ++i) ASSERT_EQ(TumoCaptureLeft()[i], x[static_cast<std::size_t>((4096 + i) % 3000)]);
    EXPECT_EQ(TumoCaptureLeft()[length], 7.0f);
    EXPECT_EQ(TumoCaptureRight()[length], 7.0f);

    // Re-armed, the record starts again at the next block.
    rx.order.clear();
    TumoRecSetActive(1);
    // Input and output are still open, so just the record is armed. It needs three blocks, and
    // four leave time for one completion but not for two.
    Run(4 * 4096);
    EXPECT_EQ(rx.Count(UM_RECORD_COMPLETE), 1);
}

TEST_F(TumoCapture, MonoFillsOnlyTheLeftBufferAndBothPeaksAreEqual) {
    FillCaptures(7.0f);
    std::vector<float> x(4096, -0.125f);
    x[10] = -0.5f;  // the largest magnitude is negative
    ASSERT_EQ(TumoRecStart(20000, 1, 48000, 2, rx.target.Handle()), 1);
    ASSERT_EQ(TumoPlayLoop(2, 2, x.data(), 4096, 48000), 1);
    Run(3 * 4096);
    EXPECT_EQ(rx.Count(UM_RECORD_COMPLETE), 0);
    EXPECT_NEAR(TumoPeakLeft(), 0.5f, 1e-4);
    EXPECT_EQ(TumoPeakRight(), TumoPeakLeft());
    EXPECT_NEAR(TumoCaptureLeft()[10], -0.5f, 1e-4);
    for (int i = 0; i < kTumoBufferLength; i += 101) ASSERT_EQ(TumoCaptureRight()[i], 7.0f);
}

TEST_F(TumoCapture, CalibrationSumsPeriodsSynchronously) {
    const int period = 8192;  // two blocks
    std::vector<float> x = Ramp(period);
    for (int periods : {1, 3}) {
        SCOPED_TRACE(periods);
        rx.order.clear();
        rx.levels = 0;
        FillCaptures(7.0f);
        ASSERT_EQ(TumoFftCaptureStart(5, 48000, period, periods, rx.target.Handle()), 1);
        ASSERT_EQ(TumoPlayLoop(2, 5, x.data(), period, 48000), 1);
        // One period is discarded and the asked number summed; the remaining two show that nothing
        // is added after the end.
        Run((periods + 3) * period);
        // One completion per summed period, the last one being the end.
        std::vector<unsigned> expected(static_cast<std::size_t>(periods), UM_RECORD_COMPLETE);
        expected.push_back(UM_CAPTURE_END);
        EXPECT_EQ(rx.order, expected);
        EXPECT_EQ(WaveIsInputOpen(), 0);  // closed by the receiver
        for (int i = 0; i < period; ++i) {
            // Sample i holds the sum over the periods, not the mean: for three periods sample 0 is
            // 3/262144. The tolerance is below the ramp's step of about 3.8e-6, so a shift by one
            // sample fails.
            ASSERT_NEAR(TumoCaptureLeft()[i], periods * x[static_cast<std::size_t>(i)], 1e-6) << i;
            ASSERT_NEAR(TumoCaptureRight()[i], -periods * x[static_cast<std::size_t>(i)], 1e-6) << i;
        }
        EXPECT_EQ(TumoCaptureLeft()[period], 7.0f);
        EXPECT_GE(rx.levels, 2);  // the discarded period's blocks, then the summed ones
        TumoPlayStop();
    }
}

TEST_F(TumoCapture, AStopRequestEndsOnlyAfterTwoSummedPeriods) {
    const int period = 4096;
    std::vector<float> x = Ramp(period);
    ASSERT_EQ(TumoFftCaptureStart(5, 48000, period, 1000, rx.target.Handle()), 1);
    // The request is pending before the first block arrives, yet two periods are summed before the
    // end; without it the capture would go on to 1000.
    TumoRequestCaptureStop();
    ASSERT_EQ(TumoPlayLoop(2, 5, x.data(), period, 48000), 1);
    Run(8 * period);
    EXPECT_EQ(rx.order, (std::vector<unsigned>{UM_RECORD_COMPLETE, UM_RECORD_COMPLETE, UM_CAPTURE_END}));
    for (int i = 0; i < period; ++i) ASSERT_NEAR(TumoCaptureLeft()[i], 2 * x[static_cast<std::size_t>(i)], 1e-6);
}

TEST_F(TumoCapture, FullScaleOvershootSaturates) {
    // Four samples divide the block of 4096, so after the skipped block the record starts at x[0]
    // again.
    std::vector<float> x = {1.5f, -1.5f, 1.0f, -1.0f};
    for (int format : {2, 3, 4}) {
        SCOPED_TRACE(format);
        rx.order.clear();
        ASSERT_EQ(TumoRecStart(4, 2, 48000, format, rx.target.Handle()), 1);
        ASSERT_EQ(TumoPlayLoop(2, format, x.data(), 4, 48000), 1);
        Run(3 * 4096);
        ASSERT_EQ(rx.Count(UM_RECORD_COMPLETE), 1);
        // 1e-4 leaves room for an integer format whose largest code is just below 1.0, such as
        // 32767/32768.
        EXPECT_NEAR(TumoCaptureLeft()[0], 1.0f, 1e-4);   // not a wrapped sign
        EXPECT_NEAR(TumoCaptureLeft()[1], -1.0f, 1e-4);
        EXPECT_NEAR(TumoCaptureLeft()[2], 1.0f, 1e-4);
        EXPECT_NEAR(TumoCaptureLeft()[3], -1.0f, 1e-4);
        TumoRecStop();
        TumoPlayStop();
    }
}

TEST_F(TumoCapture, FailuresShowTheMessageAndLeaveNothingOpen) {
    std::vector<float> x = Ramp(100);
    lb.FailOpen(WaveDir::Out, 2);
    EXPECT_EQ(TumoPlayLoop(2, 2, x.data(), 100, 48000), 0);
    EXPECT_EQ(WaveIsOutputOpen(), 0);
    lb.FailOpen(WaveDir::Out, 2);
    EXPECT_EQ(TumoPlayNoise(1, 2, 2, 48000), 0);
    EXPECT_EQ(WaveIsOutputOpen(), 0);
    lb.FailOpen(WaveDir::Out, 0);

    // A record asks the input for the format first.
    lb.FailQuery(WaveDir::In, 2);
    EXPECT_EQ(TumoRecStart(1000, 2, 48000, 2, rx.target.Handle()), 0);
    EXPECT_EQ(WaveIsInputOpen(), 0);
    lb.FailQuery(WaveDir::In, 0);
    lb.FailOpen(WaveDir::In, 2);
    EXPECT_EQ(TumoFftCaptureStart(2, 48000, 8192, 1, rx.target.Handle()), 0);
    EXPECT_EQ(WaveIsInputOpen(), 0);
    lb.FailOpen(WaveDir::In, 0);
    ASSERT_EQ(boxes.size(), 4u);

    // Lengths and periods the capture buffers cannot hold, and no periods.
    for (int bad : {0, -1, kTumoBufferLength + 1}) {
        EXPECT_EQ(TumoRecStart(bad, 2, 48000, 2, rx.target.Handle()), 0) << bad;
        EXPECT_EQ(TumoRecBeginAveraged(bad, 2, 48000, 2, rx.target.Handle(), 1), 0) << bad;
        EXPECT_EQ(TumoFftCaptureStart(2, 48000, bad, 1, rx.target.Handle()), 0) << bad;
        EXPECT_EQ(WaveIsInputOpen(), 0);
    }
    EXPECT_EQ(boxes.back(), "The period length must be 1 to 262144 samples.");
    EXPECT_EQ(TumoFftCaptureStart(2, 48000, 4096, 0, rx.target.Handle()), 0);
    EXPECT_EQ(WaveIsInputOpen(), 0);
    // Four device failures, three lengths times three starts, and the call with no periods: 14
    // messages.
    EXPECT_EQ(boxes.size(), 4u + 9u + 1u);
}

TEST_F(TumoCapture, ContinuousNoiseIsOneValuePerFrame) {
    std::vector<std::int16_t> block(2 * 4096);
    for (int pink : {0, 1}) {
        ASSERT_EQ(TumoPlayNoise(pink, 2, 2, 48000), 1);
        // The start chooses white or pink, as the fill takes no such argument; the output is
        // stopped so that the test alone draws from the generator.
        TumoPlayStop();
        TumoPlayNoiseFill(block.data(), static_cast<std::uint32_t>(block.size() * 2), 2, 2);
        int distinct = 0;
        for (int i = 0; i < 4096; ++i) {
            ASSERT_EQ(block[static_cast<std::size_t>(2 * i)], block[static_cast<std::size_t>(2 * i + 1)]) << i;
            if (i > 0 && block[static_cast<std::size_t>(2 * i)] != block[static_cast<std::size_t>(2 * i - 2)]) ++distinct;
        }
        // Of 4095 neighbouring pairs fewer than 95 may be equal, which rules out a held or
        // constant value.
        EXPECT_GT(distinct, 4000) << pink;
        if (!pink) {  // uniform in [-0.5, 0.5)
            // 0.5 of 32768 is 16384. Pink noise is left out, as this bound is that of the uniform
            // values.
            for (int i = 0; i < 4096; ++i) ASSERT_LE(std::abs(block[static_cast<std::size_t>(2 * i)]), 16384);
        }
    }
}

TEST_F(TumoCapture, TheExcitationStartsAsItsRecordSays) {
    TumoGenSetup gen = *TumoGenSetupGet();
    gen.buffer = TumoGenBuffer();
    gen.GeneratorType = kTumoGenNone;
    EXPECT_EQ(TumoGenStart(gen), 0);
    EXPECT_EQ(WaveIsOutputOpen(), 0);

    gen.GeneratorType = kTumoGenSine;
    // The return value alone doesn't tell whether anything plays: this call gives 1 with a message
    // and a closed output, while the type none gives 0 without a message.
    EXPECT_EQ(TumoGenStart(gen), 1);
    EXPECT_EQ(WaveIsOutputOpen(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Choose proper generator type");

    gen.GeneratorType = kTumoGenPinkPeriodic;
    lb.FailQuery(WaveDir::Out, 2);
    EXPECT_EQ(TumoGenStart(gen), 1);
    lb.FailQuery(WaveDir::Out, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "MM device absent or unsuported format: 48000Hz, 16 bits");
    EXPECT_EQ(WaveIsOutputOpen(), 0);

    // Pink noise at the record's level and corner, played in a loop.
    gen.GenLevel = -6.0f;
    gen.PinkCutOff = 200.0f;
    EXPECT_EQ(TumoGenStart(gen), 1);
    EXPECT_EQ(WaveIsOutputOpen(), 1);
    EXPECT_FLOAT_EQ(TumoPinkCorner(), 200.0f);
    EXPECT_NEAR(TumoNoiseAmplitude(), 0.25 * std::pow(10.0, -6.0 / 20.0), 1e-6);
    double s = 0;
    // The root mean square over the whole sequence must equal the amplitude, so the level is that
    // of the finished noise and not of its peaks.
    for (int i = 0; i < gen.sequenceLength; ++i) s += double(TumoGenBuffer()[i]) * TumoGenBuffer()[i];
    EXPECT_NEAR(std::sqrt(s / gen.sequenceLength), TumoNoiseAmplitude(), 1e-4);

    // Each start follows the previous one without a stop, so a start has to replace the playback
    // that is open.
    for (int type : {kTumoGenUniform, kTumoGenPink, kTumoGenWhitePeriodic}) {
        gen.GeneratorType = type;
        EXPECT_EQ(TumoGenStart(gen), 1) << type;
        EXPECT_EQ(WaveIsOutputOpen(), 1) << type;
    }
    EXPECT_EQ(boxes.size(), 2u);

    // A length the generation refuses starts nothing and says so.
    gen.GeneratorType = kTumoGenPinkPeriodic;
    for (int bad : {1000, 2 * kTumoBufferLength}) {
        gen.sequenceLength = bad;
        EXPECT_EQ(TumoGenStart(gen), 0) << bad;
        // The last valid start left the output open, so a refused one has to close it as well.
        EXPECT_EQ(WaveIsOutputOpen(), 0);
    }
    EXPECT_EQ(boxes.size(), 4u);
}

}  // namespace
