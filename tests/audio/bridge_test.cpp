/*
 * Checks the audio bridge in two ways: sample conversions and input callbacks are called directly
 * on hand-made buffers, and whole play and record runs go through a loopback driver whose clock
 * the test steps. The callbacks report progress as window messages, which Record collects under a
 * lock and the tests compare as exact sequences or counts. The fixture hands the bridge raw
 * pointers to its own sample buffers and gathers message-box texts, so failed starts can be
 * checked by their wording. Bridge, generator and device settings are global, so tests that change
 * them midway set them back.
 */
#include "audio/bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/driver_loopback.h"
#include "audio/gen_start.h"
#include "audio/generator.h"
#include "audio/sample_ring.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "platform/message_box.h"
#include "tests/support/loopback_step.h"

namespace {

using namespace audio;

constexpr plat::WindowHandle kWindow = 77;
constexpr int kFrames = kWaveFramesPerBuffer;

// Guards gMsgs, so that Record can append while a test polls the list from its own thread.
std::mutex gMsgMutex;
std::vector<unsigned> gMsgs;

void Record(plat::WindowHandle w, unsigned msg) {
    if (w != kWindow) return;
    std::lock_guard lock(gMsgMutex);
    gMsgs.push_back(msg);
}

// Returns a copy made under the lock. Peak messages are left out by default, because they come in
// between the others and would break comparisons with an exact sequence.
std::vector<unsigned> Msgs(bool withPeaks = false) {
    std::lock_guard lock(gMsgMutex);
    std::vector<unsigned> out;
    for (unsigned m : gMsgs)
        if (withPeaks || m != UM_PEAK_LEVELS) out.push_back(m);
    return out;
}

// Counts over the unfiltered list, so peak messages can be counted too.
int Count(unsigned msg) {
    const auto m = Msgs(true);
    return static_cast<int>(std::count(m.begin(), m.end(), msg));
}

// One buffer of interleaved frames in a sample code, from per-frame values.
std::vector<std::uint8_t> Buffer(int code, int channels, int frames, const std::function<float(int, int)>& v) {
    // Codes 2 to 4 equal the bytes per sample; code 5 is a 32-bit float and takes 4.
    const int b = code == 5 ? 4 : code;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(frames) * channels * b);
    for (int i = 0; i < frames; ++i) {
        if (channels == 1) {
            AudioWriteFrame(out.data(), code, 1, i, v(i, 0), true);
            continue;
        }
        // AudioWriteFrame puts one value in both channels of a stereo frame, so each side is
        // written as a mono frame into scratch and then interleaved. With code 3, frame 2 has its
        // left sample at byte 12 and its right at byte 15.
        std::uint8_t l[4], r[4];
        AudioWriteFrame(l, code, 1, 0, v(i, 0), true);
        AudioWriteFrame(r, code, 1, 0, v(i, 1), true);
        std::memcpy(&out[static_cast<std::size_t>(i) * 2 * b], l, b);
        std::memcpy(&out[static_cast<std::size_t>(i) * 2 * b + b], r, b);
    }
    return out;
}

std::vector<std::uint8_t> Constant(int code, int channels, float value) {
    return Buffer(code, channels, kFrames, [&](int, int) { return value; });
}

// Takes the buffer by value because the callbacks want a mutable pointer; the caller's data stays
// reusable. The result is the callback's own: 0 once the recording has ended.
int Feed(int (*proc)(void*, std::uint32_t, int, int), std::vector<std::uint8_t> buf, int channels, int code) {
    return proc(buf.data(), static_cast<std::uint32_t>(buf.size()), channels, code);
}

// Gives each test a fresh loopback driver, fresh buffers and an empty message list. The bridge
// keeps the raw pointers set here, so a test must not resize left, right or signal.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver list comes first, since the device numbers chosen next are indexes into it.
        WaveDeviceList::SetDrivers({&lb});
        WaveSetOutDevice(0);
        WaveSetInDevice(0);
        WaveSetExtensible(1);
        ASSERT_TRUE(AudioBridgeSetBuffers(left.data(), right.data(), signal.data()));
        AudioSetPostProc(&Record);
        {
            // gMsgs is global and would otherwise still hold the messages of the test before.
            std::lock_guard lock(gMsgMutex);
            gMsgs.clear();
        }
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            boxes.push_back(text);
            return 0;
        });
    }
    void TearDown() override {
        // Both streams are closed while the hook, the message handler and the buffers still exist.
        // The hook captures this fixture, so it has to be removed before the fixture is destroyed.
        WaveOutClose();
        WaveInClose();
        plat::SetMessageBoxHook({});
        AudioSetPostProc(nullptr);
        WaveDeviceList::SetDrivers({&lb});
    }

    // Lets the loopback clock run in steps of 1024 frames, each time until the
    // layer's workers have handed every live buffer back, and stops when
    // `done` holds or after `limit` frames.
    void Run(std::int64_t limit, const std::function<bool()>& done,
             const std::function<bool()>& outLive = [] { return WaveIsOutputOpen() != 0; }) {
        // A finished recording may still be open, but it counts as no longer live, so a step does
        // not wait for its buffers.
        auto inLive = [] { return WaveIsInputOpen() && !AudioRecFinished(); };
        testloop::StepRules rules;
        rules.outLive = outLive;
        rules.inLive = inLive;
        // The limit is rounded up to whole steps: 200000 frames allow 196 steps, or 200704 frames.
        // Reaching the limit or a step that fails ends the run silently, so callers must assert
        // the outcome themselves.
        for (std::int64_t t = 0; t < limit && !done(); t += 1024)
            if (!testloop::LoopbackStep(lb, 1024, rules)) return;
    }

    // With the manual clock, time passes only when a step advances it, so results do not depend on
    // the speed of the machine.
    LoopbackDriver lb{LoopbackDriver::Clock::Manual};
    std::vector<float> left = std::vector<float>(524288), right = std::vector<float>(524288);
    std::vector<float> signal = std::vector<float>(524288);
    std::vector<std::string> boxes;
};

// ---- Conversions -----------------------------------------------------------------

TEST(BridgeConvert, OutputSamplesRoundTruncateAndSaturate) {
    struct Case {
        int code;
        float x;
        bool round;
        std::vector<std::uint8_t> bytes;
    };
    // Small enough to separate the two modes at 32 bits: 0.75 of a step truncates to 0 and rounds
    // to 1.
    const float belowLsb = 0.75f / 2147483648.0f;  // three quarters of a 32-bit step
    // Bytes are little-endian. A 24-bit sample is the upper three bytes of the 32-bit value: 0.5
    // gives 2^30, or 40 00 00 00 in hexadecimal, and is stored as 00 00 40. The 16-bit rows round
    // even with the flag off.
    const Case cases[] = {
        {2, 0.5f, false, {0x00, 0x40}},            // 16383.5 rounds away from zero
        {2, -0.5f, false, {0x00, 0xC0}},           // -16384
        {2, 1.0f, false, {0xFF, 0x7F}},            // 32767
        {2, -1.5f, false, {0x00, 0x80}},           // saturates at -32768
        {3, 1.0f, false, {0xFF, 0xFF, 0x7F}},      // 2^31 saturates: 7F FF FF
        {3, -1.0f, true, {0x00, 0x00, 0x80}},
        {3, 0.5f, false, {0x00, 0x00, 0x40}},
        {4, 1.0f, true, {0xFF, 0xFF, 0xFF, 0x7F}},
        {4, belowLsb, false, {0, 0, 0, 0}},        // the looped fill truncates
        {4, belowLsb, true, {1, 0, 0, 0}},         // the counted fill rounds
        {4, -belowLsb, true, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        // Room for one stereo frame, split below into its left and right half.
        std::vector<std::uint8_t> out(c.bytes.size() * 2);
        AudioWriteFrame(out.data(), c.code, 2, 0, c.x, c.round);
        const std::vector<std::uint8_t> l(out.begin(), out.begin() + c.bytes.size());
        const std::vector<std::uint8_t> r(out.begin() + c.bytes.size(), out.end());
        EXPECT_EQ(l, c.bytes) << "code " << c.code << " x " << c.x;
        EXPECT_EQ(r, c.bytes) << "both channels carry the value";
    }
    std::uint8_t f[4];
    // A value above full scale is used on purpose: float output must pass it on without
    // saturating.
    AudioWriteFrame(f, 5, 1, 0, 1.75f, false);
    float back;
    std::memcpy(&back, f, 4);
    EXPECT_EQ(back, 1.75f);  // float output as is
}

TEST(BridgeConvert, InputSamplesScale) {
    float l, r;
    // 16-bit input is divided by 32767, not 32768, so -32767 reads as exactly -1. The 24-bit and
    // 32-bit formats scale by powers of two, which is why their results can be compared exactly.
    const std::uint8_t s16[] = {0x00, 0x40, 0x01, 0x80};  // 16384, -32767
    AudioReadFrame(s16, 2, 2, 0, l, r);
    EXPECT_FLOAT_EQ(l, static_cast<float>(16384.0 / 32767.0));
    EXPECT_FLOAT_EQ(r, -1.0f);
    const std::uint8_t s24[] = {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0};
    AudioReadFrame(s24, 3, 2, 0, l, r);
    EXPECT_EQ(l, 0.5f);
    EXPECT_EQ(r, -0.5f);
    const std::uint8_t s32[] = {0x00, 0x00, 0x00, 0x20};  // 2^29, one channel
    AudioReadFrame(s32, 4, 1, 0, l, r);
    EXPECT_EQ(l, 0.25f);
    EXPECT_EQ(r, 0.25f);  // one channel: right = left
    const float fl[2] = {-3.5f, 0.125f};
    AudioReadFrame(reinterpret_cast<const std::uint8_t*>(fl), 5, 2, 0, l, r);
    EXPECT_EQ(l, -3.5f);
    EXPECT_EQ(r, 0.125f);
}

// ---- Callbacks on synthetic buffers --------------------------------------------------

TEST_F(Bridge, PeriodicAveragingMessagesAndSums) {
    constexpr int P = 2 * kFrames;
    // The left value depends on the position in the period. Neither 4096 nor 8192 is a multiple of
    // 100, so summing periods shifted by a buffer would give other values than those expected.
    auto ramp = [](int i, int ch) { return ch == 0 ? (i % 100) / 400.0f : -0.1f; };
    struct Case {
        int averages;
        // In the row {10, 3, 2} the stop is requested before buffer 3, the first one that is
        // summed. Buffers 3 and 4 and then 5 and 6 are still added, so the run ends with two
        // periods after 6 buffers.
        int stopAtBuffer;  // request a stop before feeding this buffer (0 = never)
        int summed;        // periods summed into the record
        int code = 2;
    };
    // 32-bit float input is converted like the integer formats.
    for (const Case c : {Case{1, 0, 1}, Case{3, 0, 3}, Case{10, 3, 2}, Case{3, 0, 3, 5}}) {
        SCOPED_TRACE(c.averages);
        {
            std::lock_guard lock(gMsgMutex);
            gMsgs.clear();
        }
        WaveInClose();
        ASSERT_EQ(AudioRecPeriodicStart(c.code, {48000, P, c.averages, 10}, kWindow), 1);
        int buffers = 0, rc = 1;
        // The callback ends the loop by returning 0. The cap of 100 only keeps a run that never
        // finishes from hanging; three averages need 8 buffers.
        while (rc && buffers < 100) {
            if (++buffers == c.stopAtBuffer) AudioRequestAvgStop();
            // Odd buffers carry the first half of the period and even ones the second.
            const int base = (buffers - 1) % 2 * kFrames;
            rc = Feed(AudioRecPeriodicInput,
                      Buffer(c.code, 2, kFrames, [&](int i, int ch) { return ramp(base + i, ch); }), 2, c.code);
        }
        EXPECT_EQ(buffers, 2 * (c.summed + 1)) << "the first period is discarded";
        std::vector<unsigned> expected(c.summed, UM_INPUT_BLOCK_READY);
        expected.push_back(UM_MEASUREMENT_DONE);
        EXPECT_EQ(Msgs(), expected);
        // What one period reads back: 16-bit steps, or the float itself.
        auto once = [&](float x) { return c.code == 2 ? std::round(x * 32767.0f) / 32767.0f : x; };
        // Indexes 4095 and 4096 lie on either side of the seam between the two buffers of a
        // period. The averages are plain sums, hence the factor c.summed.
        for (int i : {0, 57, 4095, 4096, P - 1}) {
            EXPECT_NEAR(AudioAverageLeft()[i], c.summed * once(ramp(i, 0)), 1e-6) << i;
            EXPECT_NEAR(AudioAverageRight()[i], c.summed * once(-0.1f), 1e-6);
        }
        EXPECT_EQ(AudioRecFinished(), 1);
        EXPECT_EQ(Feed(AudioRecPeriodicInput, Constant(2, 2, 0.5f), 2, 2), 0) << "nothing after the end";
    }
    EXPECT_EQ(left[0], 0.0f) << "the record buffers are not touched";
}

// Unlike the periodic recording, the sweep discards no first period and records 2L frames. With a
// single average no block message is sent, only the final one.
TEST_F(Bridge, SweepWithOneAverageOnlyFinishes) {
    ASSERT_EQ(AudioSweepMeasureStart(2, {48000, 16384, 1, 12}, kWindow, 0), 1);
    int buffers = 0;
    while (buffers < 20 && Feed(AudioRecSweepInput, Constant(2, 2, 0.25f), 2, 2)) ++buffers;
    EXPECT_EQ(buffers, 7) << "2L = 8 buffers; the 8th ends the run";
    EXPECT_EQ(Msgs(), std::vector<unsigned>{UM_MEASUREMENT_DONE});
    EXPECT_NEAR(AudioAverageLeft()[32767], 0.25f, 1e-4);
}

// Blocks are 4 buffers long and follow a fixed grid after the skipped buffer: 2 to 5, 6 to 9, 10
// to 13, 14 to 17. Arming again after buffer 11 falls inside the third group, so recording waits
// for buffer 14.
TEST_F(Bridge, AlignedBlocksReArmedLateStartOnAWholeBlock) {
    ASSERT_EQ(AudioRecBlockStart(16384, 2, 48000, 2, kWindow, 1, 0, 0.0), 1);
    int n = 0;
    auto feed = [&] {
        ++n;
        // Each buffer holds its own number divided by 1000, so a recorded sample tells which
        // buffer it came from.
        const float v = n / 1000.0f;
        Feed(AudioRecBlockInput, Constant(2, 2, v), 2, 2);
    };
    feed();  // skipped (level monitor only)
    for (int i = 0; i < 4; ++i) feed();
    ASSERT_EQ(Msgs(), std::vector<unsigned>{UM_INPUT_BLOCK_READY});
    EXPECT_NEAR(left[0], 2 / 1000.0f, 1e-4);
    const int end = n;
    for (int i = 0; i < 6; ++i) feed();  // the window is busy: nothing is recorded
    EXPECT_NEAR(left[0], 2 / 1000.0f, 1e-4);
    EXPECT_EQ(Msgs().size(), 1u);
    AudioRecSetArmed(1);
    while (Msgs().size() < 2 && n < end + 30) feed();
    EXPECT_EQ(n - end, 12) << "the block ends on the 12th buffer after the last one";
    EXPECT_NEAR(left[0], (end + 9) / 1000.0f, 1e-4) << "it starts on the 9th";
    EXPECT_NEAR(right[16383], (end + 12) / 1000.0f, 1e-4);
}

TEST_F(Bridge, DelayedBlockInputShiftsTheLeftChannel) {
    constexpr int N = 4096;
    // 1 s is far more than the block: the delay becomes N - 1 frames.
    ASSERT_EQ(AudioRecBlockStart(N, 2, 48000, 5, kWindow, 0, 0, -1000.0), 1);
    // Frames are numbered from the first buffer after the skipped one. The skipped buffer holds 9
    // throughout, which would show up if it were recorded.
    int f0 = 0, buffers = 0;
    Feed(AudioRecBlockInputDelayed, Constant(5, 2, 9.0f), 2, 5);  // skipped
    while (Msgs().empty() && buffers < 5) {
        Feed(AudioRecBlockInputDelayed,
             Buffer(5, 2, kFrames, [&](int i, int ch) { return static_cast<float>((f0 + i) * (ch ? -1 : 1)); }), 2,
             5);
        f0 += kFrames;
        ++buffers;
    }
    EXPECT_EQ(buffers, 2) << "complete after N + D = 8191 frames";
    EXPECT_EQ(Msgs(), std::vector<unsigned>{UM_INPUT_BLOCK_READY});
    for (int i : {0, 1, N - 1}) {
        // The left channel is taken 4095 frames later than the right, so left[0] is frame 4095
        // while right[0] is frame 0. Float samples keep these frame numbers exact.
        EXPECT_EQ(left[i], static_cast<float>(i + N - 1));
        EXPECT_EQ(right[i], -static_cast<float>(i));
    }
}

TEST_F(Bridge, StreamingKeepsUnreadBlocks) {
    // Nobody reads the rings while 17 buffers arrive. Fifteen of them, 61440 frames, fit; the last
    // two are dropped with one overrun message each, and the callback still returns 1 so that the
    // stream goes on.
    SampleRing ringL, ringR;
    ASSERT_EQ(AudioStreamStart(2, 48000, 2, kWindow, &ringL, &ringR, 0), 1);
    for (int b = 1; b <= 17; ++b)
        EXPECT_EQ(Feed(AudioStreamInput, Constant(2, 2, b / 100.0f), 2, 2), 1);
    EXPECT_EQ(ringL.Available(), 61440);
    EXPECT_EQ(ringR.Available(), 61440);
    EXPECT_EQ(Count(UM_INPUT_OVERRUN), 2);
    EXPECT_EQ(Count(UM_INPUT_BLOCK_READY), 15);
    std::vector<float> got(61440);
    ASSERT_EQ(ringL.Read(got.data(), 61440), 61440);
    for (int b = 0; b < 15; ++b) EXPECT_NEAR(got[b * kFrames + 7], (b + 1) / 100.0f, 1e-4) << b;
    // The peak is that of buffer 15, as the dropped buffers 16 and 17 never entered the ring.
    EXPECT_NEAR(ringL.Largest(), 0.15f, 1e-4);
}

// Block and periodic recording track the largest signed sample, so a constant -0.5 leaves their
// peak at 0. Streaming takes the absolute value and reports 0.5.
TEST_F(Bridge, NegativeSamplesRaiseOnlyStreamingPeaks) {
    const auto negative = Constant(2, 2, -0.5f);
    ASSERT_EQ(AudioRecBlockStart(8192, 2, 48000, 2, kWindow, 0, 0, 0.0), 1);
    Feed(AudioRecBlockInput, negative, 2, 2);  // skip: level monitor
    EXPECT_EQ(AudioPeakLeft(), 0.0f);
    Feed(AudioRecBlockInput, negative, 2, 2);
    EXPECT_EQ(AudioPeakLeft(), 0.0f);
    EXPECT_EQ(AudioPeakRight(), 0.0f);
    WaveInClose();
    ASSERT_EQ(AudioRecPeriodicStart(2, {48000, 4096, 2, 10}, kWindow), 1);
    // One discarded and two summed periods of one buffer each, so the peak is checked over the
    // complete run.
    for (int i = 0; i < 3; ++i) Feed(AudioRecPeriodicInput, negative, 2, 2);
    EXPECT_EQ(AudioPeakLeft(), 0.0f);
    SampleRing ringL, ringR;
    ASSERT_EQ(AudioStreamStart(1, 48000, 2, kWindow, &ringL, &ringR, 0), 1);
    Feed(AudioStreamInput, Constant(2, 1, -0.5f), 1, 2);
    EXPECT_NEAR(AudioPeakLeft(), 0.5f, 1e-4);
    EXPECT_NEAR(AudioPeakRight(), 0.5f, 1e-4) << "one channel: right = left";
    Feed(AudioStreamInputInverted, Constant(2, 1, -0.5f), 1, 2);
    EXPECT_NEAR(ringL.Largest(), 0.5f, 1e-4) << "the inverting input negates";
}

TEST_F(Bridge, SoundCardOverflowIsReportedLikeAFullRing) {
    ASSERT_EQ(AudioRecBlockStart(8192, 2, 48000, 2, kWindow, 0, 0, 0.0), 1);
    Feed(AudioRecBlockInput, Constant(2, 2, 0.1f), 2, 2);
    EXPECT_EQ(Count(UM_INPUT_OVERRUN), 0);
    // The driver flags an overflow once; the next callback must turn it into one message, and the
    // one after must not repeat it.
    lb.InjectStatus(WaveDir::In);
    Feed(AudioRecBlockInput, Constant(2, 2, 0.1f), 2, 2);
    EXPECT_EQ(Count(UM_INPUT_OVERRUN), 1);
    Feed(AudioRecBlockInput, Constant(2, 2, 0.1f), 2, 2);
    EXPECT_EQ(Count(UM_INPUT_OVERRUN), 1) << "once per overflow";
    EXPECT_EQ(WaveInOverflowCount(), lb.StatusCount(WaveDir::In));
}

TEST_F(Bridge, NoiseAndLoopFillsSaturate) {
    // 20 dB is ten times the amplitude, so most samples lie beyond the 16-bit range. Saturation
    // piles them up at the two limits, whereas wrapping would scatter them.
    GenSetLevelDb(20.0f);  // far beyond full scale
    std::vector<std::uint8_t> buf(kFrames * 4);
    AudioPlayWhiteFill(buf.data(), static_cast<std::uint32_t>(buf.size()), 2, 2);
    int extremes = 0;
    for (int i = 0; i < kFrames * 2; ++i) {
        const auto v = static_cast<std::int16_t>(buf[2 * i] | (buf[2 * i + 1] << 8));
        extremes += v == 32767 || v == -32768;
    }
    EXPECT_GT(extremes, kFrames) << "clipped, not wrapped";
    GenSetLevelDb(0.0f);
    const float table[3] = {2.0f, -2.0f, 0.0f};
    ASSERT_EQ(AudioPlayLoop(1, 4, table, 3, 48000), 1);
    std::vector<std::uint8_t> out(4 * 4);
    AudioPlayLoopFill(out.data(), 16, 1, 4);
    std::int32_t s[4];
    std::memcpy(s, out.data(), 16);
    // The prefill played 8 buffers: this fill goes on from frame 32768 of the loop.
    const std::int32_t want[3] = {2147483647, -2147483647 - 1, 0};
    // 32768 modulo 3 is 2, so the fill starts at the third table entry: 0, then the maximum, the
    // minimum and 0 again. Starting over at the first entry would give the maximum first.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s[k], want[(8 * kFrames + k) % 3]) << k;
}

// ---- Runs through the virtual loopback, pumped --------------------------------------

TEST_F(Bridge, GeneratorSineRecordedAtItsLevelInEveryFormat) {
    // Dither would add noise to the measured level. The setting is global and is switched on again
    // after the loop.
    GenSetDither(0);
    for (int code = 2; code <= 5; ++code) {
        SCOPED_TRACE(code);
        GenParams p;
        p.signal = signal.data();
        p.sampleFormat = code;
        p.sineFreq = 1000.0f;
        ASSERT_EQ(GenStart(p, kGenSine), 1) << (boxes.empty() ? "" : boxes.back());
        EXPECT_EQ(p.sineFreq, 1000.0f);
        {
            // The block message of the previous format would otherwise satisfy the wait below at
            // once.
            std::lock_guard lock(gMsgMutex);
            gMsgs.clear();
        }
        ASSERT_EQ(AudioRecBlockStart(8192, 2, 48000, code, kWindow, 0, 0, 0.0), 1);
        Run(200000, [] { return Count(UM_INPUT_BLOCK_READY) > 0; });
        ASSERT_EQ(Count(UM_INPUT_BLOCK_READY), 1);
        double sum = 0.0;
        float peak = 0.0f;
        // A 1000 Hz cycle is 48 frames at 48000 Hz. The 32 frames left over in the block are a
        // partial cycle that would bias the RMS value.
        for (int i = 0; i < 8160; ++i) {  // 170 whole cycles
            sum += static_cast<double>(left[i]) * left[i];
            peak = std::max(peak, right[i]);
        }
        // The expected level is -3 dB: an amplitude of about 0.708 and an RMS value of about
        // 0.501.
        const double a = std::pow(10.0, -0.15);
        EXPECT_NEAR(std::sqrt(sum / 8160), a / std::sqrt(2.0), 2e-4);
        EXPECT_NEAR(peak, a, 2e-4);
        EXPECT_NEAR(AudioPeakLeft(), a, 2e-4);
        AudioRecStop();
        GenStopOutput();
    }
    GenSetDither(1);
}

TEST_F(Bridge, MlsAveragedThroughALoopbackFirGivesTheFir) {
    LoopbackSettings s;
    s.latency = 100;
    s.left.fir = {0.5, -0.25, 0.125, 0.0, 0.0625};
    lb.SetSettings(s);
    constexpr int L = 16383;
    GenMlsSettings mls;
    mls.mlsLength = L;
    mls.levelDb = 0.0f;
    mls.levelScale = 0.5f;
    ASSERT_EQ(GenStartMls(mls, 4, signal.data()), 1);
    ASSERT_EQ(AudioRecPeriodicStart(4, {48000, L, 3, 10}, kWindow), 1);
    // Needs four periods, one discarded and three summed; ten leave room for latency.
    Run(10 * L, [] { return AudioRecFinished() != 0; });
    ASSERT_EQ(Msgs(), (std::vector<unsigned>{UM_INPUT_BLOCK_READY, UM_INPUT_BLOCK_READY, UM_INPUT_BLOCK_READY,
                                             UM_MEASUREMENT_DONE}));
    std::vector<float> y(AudioAverageLeft(), AudioAverageLeft() + L), w(L + 1);
    // The averages are sums over three periods, so they are divided before correlation. The result
    // is compared with the bare filter taps, without the level scale of 0.5.
    for (float& v : y) v /= 3.0f;
    GenMlsCorrelate(y.data(), w.data(), L);
    // The period starts where the input started, so the response sits at the
    // latency (the output and input start on the same clock frame).
    for (int j = 0; j < 8; ++j) {
        const double want = j < static_cast<int>(s.left.fir.size()) ? s.left.fir[j] : 0.0;
        EXPECT_NEAR(y[(100 + j) % L], want, 2e-3) << j;
    }
    AudioRecStop();
    GenStopOutput();
}

TEST_F(Bridge, SweepWithTwoAveragesRecordsTwiceTheDelayedSweep) {
    constexpr int L = 16384, latency = 1000;
    ASSERT_EQ(AudioSweepMeasureStart(2, {48000, L, 2, 12}, kWindow, 0), 1);
    // The output counts as live only while it has periods left to play. The recording goes on
    // after that, because it lags behind by the latency.
    Run(20 * L, [] { return AudioRecFinished() != 0; },
        [] { return WaveIsOutputOpen() && AudioPlayPeriodsLeft(); });
    ASSERT_EQ(Msgs(), (std::vector<unsigned>{UM_INPUT_BLOCK_READY, UM_MEASUREMENT_DONE}));
    double maxErr = 0.0, level = 0.0;
    for (int i = 0; i + latency < 2 * L; ++i) {
        // The signal goes out as 16-bit samples, so the reference is quantized the same way. Two
        // averages are summed, hence the factor 2.
        const float sent = std::round(signal[i] * 32767.0f) / 32767.0f;
        maxErr = std::max(maxErr, std::fabs(AudioAverageLeft()[i + latency] - 2.0 * sent));
        maxErr = std::max(maxErr, std::fabs(AudioAverageRight()[i + latency] - 2.0 * sent));
        level = std::max(level, std::fabs(2.0 * sent));
    }
    EXPECT_GT(level, 0.5);
    EXPECT_LT(maxErr, 1e-4);
    EXPECT_EQ(left[L], 0.0f) << "the record buffers are not touched";
}

TEST_F(Bridge, FailedStartsShowTheErrorAndCloseEverything) {
    // The injected error stays until it is set to 0, so the starts that follow all meet it. Each
    // must show exactly one box, which is why the count goes 1, 3, 4.
    lb.FailOpen(WaveDir::Out, kWaveErrAllocated);
    ASSERT_EQ(AudioSweepMeasureStart(2, {48000, 16384, 1, 12}, kWindow, 0), 0);
    // The sweep uses both directions, so a failed output must not leave the input open.
    EXPECT_FALSE(WaveIsInputOpen());
    EXPECT_FALSE(WaveIsOutputOpen());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("waveOutOpen", 0), 0u) << boxes[0];
    const float table[4] = {};
    EXPECT_EQ(AudioPlayLoop(2, 2, table, 4, 48000), 0);
    EXPECT_EQ(AudioPlayNoise(1, 2, 2, 48000), 0);
    EXPECT_EQ(boxes.size(), 3u);
    GenParams sine;
    sine.signal = signal.data();
    EXPECT_EQ(GenStart(sine, kGenSine), 0) << "a failed play is not reported as started";
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_FALSE(WaveIsOutputOpen());
    lb.FailOpen(WaveDir::Out, 0);

    // Now the format query fails instead of the open. The misspelled prefix is the program's own
    // text and has to match as it stands.
    lb.FailQuery(WaveDir::In, kWaveErrBadFormat);
    EXPECT_EQ(AudioRecBlockStart(8192, 2, 48000, 2, kWindow, 0, 0, 0.0), 0);
    EXPECT_EQ(boxes.back().rfind("waveInQuerry", 0), 0u) << boxes.back();
    SampleRing a, b;
    EXPECT_EQ(AudioStreamStart(2, 48000, 2, kWindow, &a, &b, 0), 0);
    EXPECT_FALSE(WaveIsInputOpen());
    lb.FailQuery(WaveDir::In, 0);

    lb.FailQuery(WaveDir::Out, kWaveErrBadFormat);
    GenParams p;
    p.signal = signal.data();
    EXPECT_EQ(GenStart(p, kGenSine), 0);
    EXPECT_EQ(boxes.back(), "Output device absent or unsuported format: 48000Hz, 16 bits");
    EXPECT_EQ(GenStartMls(GenMlsSettings{}, 3, signal.data()), 0);
    // Format 3 is reported as 24 bits; GenStart above reports 16 for the default format.
    EXPECT_EQ(boxes.back(), "MM device absent or unsuported format: 48000Hz, 24 bits");
    EXPECT_FALSE(WaveIsOutputOpen());
}

TEST_F(Bridge, GenStartKindsAndRefusals) {
    GenParams p;
    p.signal = signal.data();
    EXPECT_EQ(GenStart(p, kGenExternal), 0);
    EXPECT_TRUE(boxes.empty());
    // Exactly half the sample rate is already refused.
    p.sineFreq = 24000.0f;
    EXPECT_EQ(GenStart(p, kGenSine), 0);
    EXPECT_EQ(boxes.back(), "Generator setup error: sine frequency < samplerate/2");
    // An unknown type returns 1 although nothing plays, so a result of 1 alone does not prove that
    // the output is open.
    EXPECT_EQ(GenStart(p, 12), 1);
    EXPECT_EQ(boxes.back(), "Choose proper generator type");
    EXPECT_FALSE(WaveIsOutputOpen());
    p.channels = 1;
    p.sineFreq = 1000.0f;
    EXPECT_EQ(GenStart(p, kGenSine), 1);
    EXPECT_EQ(boxes.back(), "Chanels != 2");
    p.channels = 2;

    // A periodic noise leaves the FFT of its period in the second half.
    p.noiseLength = 8192;
    ASSERT_EQ(GenStart(p, kGenPnPink), 1);
    // The comparison is exact, so the transform is redone with the same FFT on a copy, leaving
    // signal as the generator filled it.
    std::vector<float> period(signal.begin(), signal.begin() + 8192);
    FftRealForward(period.data(), 8192);
    for (int k : {0, 1, 2, 3, 500, 8191}) EXPECT_EQ(signal[kGenSpectrumOffset + k], period[k]) << k;

    // GenStart writes the values it really uses back into p: a two-tone frequency moved to one it
    // can play, and the number of tones in a multitone.
    p.twoSineType = 2;
    p.twoSineFreq1 = 1000.5f;
    p.twoSineFreq2 = 3000.0f;
    ASSERT_EQ(GenStart(p, kGenTwoSine), 1);
    EXPECT_NE(p.twoSineFreq1, 1000.5f) << "the snapped frequency is stored";
    p.multitoneType = 1;
    ASSERT_EQ(GenStart(p, kGenMultitone), 1);
    EXPECT_EQ(p.multitoneCount, 17);
    GenStopOutput();
}

}  // namespace
