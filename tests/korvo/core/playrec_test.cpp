// The play/record layer: sample conversions both ways with saturation, the
// fill callback's silent first block, and records, delays, levels, peaks and
// failures through the virtual loopback device on a manual clock.
#include "korvo/core/korvo_playrec.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/event.h>

#include "audio/driver_loopback.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_tone.h"
#include "korvo/core/play_record.h"
#include "platform/ui.h"
#include "tests/support/loopback_fixture.h"

using namespace audio;

namespace {

// The buffer starts at four bytes, the widest format, so the conversion cannot write past it, and
// is then cut to the format's own size. AsInt relies on that size to tell 16, 24 and 32 bits
// apart.
std::vector<std::uint8_t> Encode(int format, float x) {
    std::vector<std::uint8_t> b(4, 0xEE);
    playrec::FloatToSample(format, x, b.data());
    b.resize(static_cast<std::size_t>(playrec::BytesPerSample(format)));
    return b;
}

// Joins the bytes lowest first and extends the sign by their number. For three bytes the shift
// left by 8 brings the sign bit to the top and the signed shift right copies it down: 00 00 80
// becomes 0x00800000, then 0x80000000, then -0x800000.
std::int32_t AsInt(const std::vector<std::uint8_t>& b) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < b.size(); ++i) u |= std::uint32_t{b[i]} << (8 * i);
    if (b.size() == 2) return static_cast<std::int16_t>(u);
    if (b.size() == 3) return static_cast<std::int32_t>(u << 8) >> 8;
    return static_cast<std::int32_t>(u);
}

TEST(KorvoConversions, FloatToDeviceSaturatesAtTheFormatsExtremes) {
    struct Case {
        int format;
        float x;
        std::int32_t code;
    };
    // In 16 bits full scale is 32767, so 0.5 gives 16383.5 and rounds to 16384, while -1.00002
    // gives about -32767.66, which rounds to the extreme -32768. The 32-bit full scale 2147483392
    // is 0x7FFFFF00, the 24-bit one moved up a byte, so 1.0 stays below the integer limit and only
    // larger input reaches it.
    const Case cases[] = {
        {2, 1.0f, 32767},         {2, 1.00002f, 32767},       {2, -1.00002f, -32768},
        {2, 1.5f, 32767},         {2, -1.5f, -32768},         {2, 0.5f, 16384},
        {3, 1.0f, 0x7FFFFF},      {3, 1.00002f, 0x7FFFFF},    {3, -1.00002f, -0x800000},
        {3, 1.5f, 0x7FFFFF},      {3, -1.5f, -0x800000},      {3, -1.0f, -0x7FFFFF},
        {4, 1.0f, 2147483392},    {4, 1.00002f, 2147483647},  {4, -1.00002f, -2147483647 - 1},
        {4, 1.5f, 2147483647},    {4, -1.5f, -2147483647 - 1}, {4, -1.0f, -2147483392},
    };
    for (const Case& c : cases) EXPECT_EQ(AsInt(Encode(c.format, c.x)), c.code) << c.format << " " << c.x;
    EXPECT_EQ(Encode(5, 1.5f), Encode(5, 1.5f));
    float back = 0;
    // Format 5 carries the float's own bits, so a value beyond full scale must come back
    // unclipped, unlike in the integer formats.
    const auto f = Encode(5, -1.25f);
    std::memcpy(&back, f.data(), 4);
    EXPECT_EQ(back, -1.25f);
}

TEST(KorvoConversions, DeviceToFloat) {
    // The most negative 24-bit and 32-bit codes must decode to exactly -1. The 16-bit one may go
    // slightly past it, since -32768 / 32767 is about -1.00003.
    const std::uint8_t most24[] = {0x00, 0x00, 0x80};
    EXPECT_EQ(playrec::SampleToFloat(3, most24), -1.0f);
    const std::uint8_t most16[] = {0x00, 0x80};
    EXPECT_NEAR(playrec::SampleToFloat(2, most16), -1.00003f, 1e-5);
    EXPECT_FLOAT_EQ(playrec::SampleToFloat(2, Encode(2, 1.0f).data()), 1.0f);
    const std::uint8_t most32[] = {0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(playrec::SampleToFloat(4, most32), -1.0f);
    EXPECT_FLOAT_EQ(playrec::SampleToFloat(4, Encode(4, 0.25f).data()), 0.25f);
    // An unknown format number decodes to silence, even though the bytes given are not zero.
    EXPECT_EQ(playrec::SampleToFloat(7, most32), 0.0f);
}

// A message target that counts what arrives.
struct Receiver : wxEvtHandler {
    // Each handler is bound to one message number, so a completion never counts as a level update
    // or the other way round. The counts only grow; a test that records twice must clear them
    // itself.
    Receiver() : target(this) {
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { ++complete; }, UM_RECORD_COMPLETE);
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { ++levels; }, UM_LEVELS_UPDATE);
    }
    int complete = 0, levels = 0;
    plat::PostTarget target;
};

// Adds Korvo's own buffers to the virtual loopback. The base fixture is set up first and torn down
// last, because the device must exist for as long as anything here plays or records.
class KorvoPlayRecord : public testaudio::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        ASSERT_EQ(KorvoBuffersAlloc(), 1);
    }
    void TearDown() override {
        // Play and record stop before the buffers are freed, since a running record still writes
        // into the capture buffers.
        KorvoPlayStop();
        KorvoRecStop();
        KorvoBuffersFree();
        LoopbackTest::TearDown();
    }
    // A ramp that tells every sample of the buffer apart.
    std::vector<float> Ramp(int n) {
        std::vector<float> x(static_cast<std::size_t>(n));
        // Counting from 1 keeps the first sample off zero, so it cannot be mistaken for silence.
        // Steps of 1/16384 are exact in a float for the lengths used here, which lets format 5
        // records be compared for equality.
        for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>((i + 1) / 16384.0);
        return x;
    }
    Receiver rx;
};

TEST_F(KorvoPlayRecord, FirstOutputBlockIsSilentAndTheSecondStartsAtTheBuffersStart) {
    std::vector<float> x = Ramp(5000);
    lb.FailOpen(WaveDir::Out, 2);  // the state is set, the device stays closed
    EXPECT_EQ(KorvoPlayLoop(2, 2, x.data(), 5000, 48000), 0);
    // 4096 stereo frames, filled with 123 so that the zeros found afterwards must have been
    // written by the fill. The length passed is in bytes, hence twice the number of 16-bit values.
    std::vector<std::int16_t> block(2 * 4096, 123);
    KorvoPlayFill(block.data(), static_cast<std::uint32_t>(block.size() * 2), 2, 2);
    for (std::int16_t v : block) ASSERT_EQ(v, 0);
    // The silent block did not use up any of the buffer, so this one begins at x[0]. Both channels
    // carry the same sample.
    KorvoPlayFill(block.data(), static_cast<std::uint32_t>(block.size() * 2), 2, 2);
    for (int i = 0; i < 4096; ++i) {
        const auto expected = static_cast<std::int16_t>(std::lround(x[static_cast<std::size_t>(i % 5000)] * 32767.0));
        ASSERT_EQ(block[static_cast<std::size_t>(2 * i)], expected) << i;
        ASSERT_EQ(block[static_cast<std::size_t>(2 * i + 1)], expected) << i;
    }
    // 24-bit frames: three bytes per sample.
    std::vector<std::uint8_t> packed(3 * 100);
    // 300 bytes are 100 mono frames. The play position has moved on by the 4096 frames of the
    // block before, so the first sample here is x[4096].
    KorvoPlayFill(packed.data(), 300, 1, 3);
    // The three bytes go into the upper part of a 32-bit word, which makes them comparable with
    // the 32-bit code once its lowest byte is masked off.
    const std::int32_t first = static_cast<std::int32_t>((std::uint32_t{packed[0]} << 8) | (std::uint32_t{packed[1]} << 16) |
                                                         (std::uint32_t{packed[2]} << 24));
    EXPECT_EQ(first, static_cast<std::int32_t>(std::lround(x[4096 % 5000] * 2147483392.0)) & ~0xFF);
}

TEST_F(KorvoPlayRecord, ARecordGetsExactlyItsLengthAndOneCompletion) {
    const int length = 10000;
    // 7 lies outside the range of the ramp, so an untouched element can be told from a recorded
    // one. The checks after the loop use this to show that nothing was written past the record's
    // end.
    std::fill(KorvoCaptureLeft(), KorvoCaptureLeft() + kKorvoBufferLength, 7.0f);
    std::fill(KorvoCaptureRight(), KorvoCaptureRight() + kKorvoBufferLength, 7.0f);
    std::vector<float> x = Ramp(3000);
    // The record is armed before playback. The manual clock has not moved yet, so input and output
    // blocks start together and the skipped input block meets the silent output block.
    ASSERT_EQ(KorvoRecStart(length, 2, 48000, 5, rx.target.Handle(), 0.0, 0), 1);
    EXPECT_EQ(KorvoRecIsActive(), 1);
    ASSERT_EQ(KorvoPlayLoop(1, 5, x.data(), 3000, 48000), 1);
    // The skipped block and 10000 samples need 14096 frames, which the fourth block completes. The
    // two further blocks would show a second completion if there were one.
    Run(6 * 4096);
    EXPECT_EQ(rx.complete, 1);
    EXPECT_GE(rx.levels, 1);  // the skipped first block shows its level
    EXPECT_EQ(KorvoRecIsActive(), 0);
    // The skipped input block covers the silent output block: the record
    // starts at the buffer's start.
    for (int i = 0; i < length; ++i) {
        ASSERT_EQ(KorvoCaptureLeft()[i], x[static_cast<std::size_t>(i % 3000)]) << i;
        // The right wire of the loopback inverts, so that channel returns with its sign changed.
        ASSERT_EQ(KorvoCaptureRight()[i], -x[static_cast<std::size_t>(i % 3000)]) << i;
    }
    EXPECT_EQ(KorvoCaptureLeft()[length], 7.0f);
    EXPECT_EQ(KorvoCaptureRight()[length], 7.0f);
}

TEST_F(KorvoPlayRecord, DelayedResponseChannel) {
    const int length = 6000;
    std::vector<float> x = Ramp(8192);
    // 10 ms at 48 kHz: D = 480, the response on the left.
    ASSERT_EQ(KorvoRecStart(length, 2, 48000, 5, rx.target.Handle(), 10.0, 0), 1);
    // The buffer is longer than the highest index read, 5999 + 480 = 6479, so the expected values
    // need no wrap.
    ASSERT_EQ(KorvoPlayLoop(1, 5, x.data(), 8192, 48000), 1);
    Run(5 * 4096);
    ASSERT_EQ(rx.complete, 1);
    // With a delay set, the dropped block posts no level, unlike in the record without delay
    // above.
    EXPECT_EQ(rx.levels, 0);
    // After the dropped first block: left[0] is frame 480's left, right[0] frame 0's right.
    for (int i = 0; i < length; ++i) {
        ASSERT_EQ(KorvoCaptureLeft()[i], x[static_cast<std::size_t>(i + 480)]) << i;
        ASSERT_EQ(KorvoCaptureRight()[i], -x[static_cast<std::size_t>(i)]) << i;
    }
    KorvoRecStop();
    KorvoPlayStop();

    // The response on the right: that channel is taken later.
    rx.complete = 0;
    // The last argument picks the response channel. With 1, the right channel is taken 480 frames
    // later and the left one from frame 0, the mirror of the first half.
    ASSERT_EQ(KorvoRecStart(length, 2, 48000, 5, rx.target.Handle(), 10.0, 1), 1);
    ASSERT_EQ(KorvoPlayLoop(1, 5, x.data(), 8192, 48000), 1);
    Run(5 * 4096);
    ASSERT_EQ(rx.complete, 1);
    EXPECT_EQ(KorvoCaptureRight()[0], -x[480]);
    EXPECT_EQ(KorvoCaptureLeft()[0], x[0]);
}

TEST_F(KorvoPlayRecord, AWholePeriodToneReturnsAtItsLevelInEveryFormat) {
    GenSetDither(1);
    // 1/65534 is half of one 16-bit step of 1/32767.
    GenSetDitherAmount(1.0f / 65534.0f);
    const double level = 0.5;
    for (int format : {2, 3, 4, 5}) {
        SCOPED_TRACE(format);
        int length = 0;
        // The generator returns the frequency that fits whole periods into the length it chose,
        // and the analysis below must use that one. Here 1000 Hz has 48 samples a period, and
        // 49152 samples hold 1024 periods, so the loop has no seam.
        const float f = KorvoGenSinePeriodic(1000.0f, static_cast<float>(level), &length, KorvoGenBuffer(), 48000,
                                             kKorvoBufferLength);
        ASSERT_EQ(length, 49152);
        rx.complete = 0;
        ASSERT_EQ(KorvoRecStart(48000, 2, 48000, format, rx.target.Handle(), 0.0, 0), 1);
        ASSERT_EQ(KorvoPlayLoop(1, format, KorvoGenBuffer(), length, 48000), 1);
        // 48000 samples and the skipped block make 52096 frames, which end within the 13th block.
        Run(15 * 4096);
        ASSERT_EQ(rx.complete, 1);
        float rms = 0;
        KorvoToneAmplitude(KorvoCaptureLeft(), f, 48000, 48000, &rms);
        EXPECT_NEAR(rms, level / std::sqrt(2.0), 1e-4);
        KorvoToneAmplitude(KorvoCaptureRight(), f, 48000, 48000, &rms);
        EXPECT_NEAR(rms, level / std::sqrt(2.0), 1e-4);
        KorvoRecStop();
        KorvoPlayStop();
    }
    GenResetSettings();
}

TEST_F(KorvoPlayRecord, PeaksAreTheLargestMagnitude) {
    // Every sample is negative and a single one is larger, so a peak search that ignored the sign
    // or averaged would not give 0.5.
    std::vector<float> x(4096, -0.25f);
    x[100] = -0.5f;
    ASSERT_EQ(KorvoMonitorStart(2, 48000, rx.target.Handle()), 1);
    ASSERT_EQ(KorvoPlayLoop(1, 2, x.data(), 4096, 48000), 1);
    Run(4 * 4096);
    EXPECT_GE(rx.levels, 3);
    EXPECT_NEAR(KorvoPeakLeft(), 0.5f, 1e-4);
    EXPECT_NEAR(KorvoPeakRight(), 0.5f, 1e-4);  // inverted: +0.5
    KorvoRecStop();
    KorvoPlayStop();

    // A negative-going record block keeps its magnitude too.
    ASSERT_EQ(KorvoRecStart(50000, 2, 48000, 2, rx.target.Handle(), 0.0, 0), 1);
    ASSERT_EQ(KorvoPlayLoop(1, 2, x.data(), 4096, 48000), 1);
    Run(4 * 4096);
    EXPECT_EQ(rx.complete, 0);
    EXPECT_NEAR(KorvoPeakLeft(), 0.5f, 1e-4);
}

TEST_F(KorvoPlayRecord, FailuresShowTheMessageAndLeaveNothingOpen) {
    std::vector<float> x = Ramp(100);
    lb.FailOpen(WaveDir::Out, 2);
    EXPECT_EQ(KorvoPlayLoop(1, 2, x.data(), 100, 48000), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // The box must name the call that failed, not just report some failure.
    EXPECT_NE(boxes[0].find("waveOutOpen"), std::string::npos) << boxes[0];
    EXPECT_EQ(WaveIsOutputOpen(), 0);

    lb.FailOpen(WaveDir::In, 2);
    EXPECT_EQ(KorvoRecStart(1000, 2, 48000, 2, rx.target.Handle(), 0.0, 0), 0);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(WaveIsInputOpen(), 0);
    EXPECT_EQ(KorvoRecIsActive(), 0);

    lb.FailOpen(WaveDir::In, 2);
    EXPECT_EQ(KorvoMonitorStart(2, 48000, rx.target.Handle()), 0);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(WaveIsInputOpen(), 0);

    // Lengths the capture buffers cannot hold, and nothing to play.
    for (int bad : {0, -5, kKorvoBufferLength + 1}) {
        // The length is refused before the input is opened, with one box for each bad value: three
        // here bring the count from 3 to 6.
        EXPECT_EQ(KorvoRecStart(bad, 2, 48000, 2, rx.target.Handle(), 0.0, 0), 0) << bad;
        EXPECT_EQ(WaveIsInputOpen(), 0);
    }
    EXPECT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes.back(), "The record length must be 1 to 262144 samples.");
    EXPECT_EQ(KorvoPlayLoop(1, 2, x.data(), 0, 48000), 0);
    EXPECT_EQ(WaveIsOutputOpen(), 0);
    EXPECT_EQ(boxes.size(), 7u);
    lb.FailOpen(WaveDir::In, 0);
    // With the input failure cleared, the longest allowed length is accepted, so the limit is
    // inclusive.
    EXPECT_EQ(KorvoRecStart(kKorvoBufferLength, 2, 48000, 2, rx.target.Handle(), 0.0, 0), 1);
}

// The core with another program's parameters: its own capture buffers, no
// silent output block, two skipped input blocks, and the input format asked first.
TEST_F(KorvoPlayRecord, TheCoreTakesTheProgramsBuffersAndCounts) {
    std::vector<float> left(5000, 7.0f), right(5000, 7.0f);
    // The three values are the silent output blocks, the skipped input blocks and whether the
    // format is asked for before opening.
    playrec::Configure({left.data(), right.data(), 5000}, {0, 2, true});
    std::vector<float> x = Ramp(3000);
    lb.FailQuery(WaveDir::In, 2);
    EXPECT_EQ(playrec::RecStart(1000, 2, 48000, 5, rx.target.Handle(), 0, false), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(WaveIsInputOpen(), 0);
    lb.FailQuery(WaveDir::In, 0);
    // The limit follows the configured capacity of 5000, not Korvo's own buffer length.
    EXPECT_EQ(playrec::RecStart(5001, 2, 48000, 5, rx.target.Handle(), 0, false), 0);
    ASSERT_EQ(playrec::RecStart(5000, 2, 48000, 5, rx.target.Handle(), 0, false), 1);
    ASSERT_EQ(playrec::PlayLoop(1, 5, x.data(), 3000, 48000), 1);
    Run(5 * 4096);
    ASSERT_EQ(rx.complete, 1);
    // No silent block: the output starts at x[0] with the clock; the record
    // starts after two skipped input blocks, at frame 8192.
    for (int i = 0; i < 5000; ++i) {
        // Frame 8192 of a 3000-sample loop is x[2192].
        ASSERT_EQ(left[static_cast<std::size_t>(i)], x[static_cast<std::size_t>((8192 + i) % 3000)]) << i;
        ASSERT_EQ(right[static_cast<std::size_t>(i)], -x[static_cast<std::size_t>((8192 + i) % 3000)]) << i;
    }
    // The configured capture vectors end with this test body, before TearDown runs, so the record
    // is stopped here.
    playrec::RecStop();
    playrec::PlayStop();
}

}  // namespace
