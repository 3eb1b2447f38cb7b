// The wave device layer over the virtual loopback device, with the loopback's
// own transfer, test hooks and settings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "audio/driver_loopback.h"
#include "audio/wavfile.h"
#include "platform/profile.h"
#include "platform/sync.h"
#include "wave_contract.h"

using namespace audio;
using contract::TheTape;

namespace {

// Pumps the loopback's clock in small steps and lets the workers catch up
// after each one, so a one-minute run takes milliseconds.
struct LoopbackRig : contract::Rig {
    // Held by reference, so the driver must outlive the rig.
    LoopbackDriver& lb;
    // A test that parks a worker in a gate replaces these two, so that Run stops waiting for a
    // refill that cannot come until the gate opens.
    std::function<bool()> outBlocked = [] { return false; };
    std::function<bool()> inBlocked = [] { return false; };
    explicit LoopbackRig(LoopbackDriver& d) : lb(d) {}
    int Rate() const override { return 48000; }
    // Read from the settings at the call, so a check that asks after SetSettings gets the new
    // value, and RoundTrip can demand the exact start frame instead of searching for it.
    int Latency() const override { return lb.Settings().latency; }
    // Steps are at most 1024 frames, a quarter of a buffer, so at most one buffer per direction
    // completes before the workers get their turn; Run(2500) pumps 1024, 1024 and 452. An open
    // side must already be started: an open one with nothing queued counts as a worker that has
    // fallen behind.
    void Run(std::int64_t frames) override {
        contract::Tape& t = TheTape();
        while (frames > 0) {
            const std::int64_t n = std::min<std::int64_t>(frames, 1024);
            lb.Pump(n);
            frames -= n;
            // A side is waited for only while it is expected to refill: open, not ended by its
            // callback returning 0, and not parked in a gate. fillStopAt 0 means no stop was asked
            // for, so the count is compared only when it is set.
            auto outLive = [&] {
                return WaveIsOutputOpen() && !(t.fillStopAt && t.fills >= t.fillStopAt) && !outBlocked();
            };
            auto inLive = [&] {
                return WaveIsInputOpen() && !(t.consumeStopAt && t.consumes >= t.consumeStopAt) && !inBlocked();
            };
            // The two seconds are real time and start afresh at each step, so a long run is not
            // cut short, only a worker that is stuck.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            // A full queue means the worker has come back from its callback and queued the buffer
            // again. That is what lets the tests compare callback counts exactly after Run.
            while ((outLive() && lb.QueuedHeaders(WaveDir::Out) < kWaveBuffers) ||
                   (inLive() && lb.QueuedHeaders(WaveDir::In) < kWaveBuffers)) {
                // The failed assertion leaves Run only; the calling test goes on and its own
                // checks then fail too.
                ASSERT_LT(std::chrono::steady_clock::now(), end) << "the worker did not keep up";
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
    }
};

// Gives each test a loopback whose clock moves only when pumped, installed as device 0 of both
// directions. The driver list, device choice, extensible switch and tape are shared by the whole
// process, so SetUp puts each of them in a known state.
class WaveLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        WaveDeviceList::SetDrivers({&lb});
        WaveSetOutDevice(0);
        WaveSetInDevice(0);
        WaveSetExtensible(1);
        // The tape is one static object: a stop count or hook left by an earlier test would act in
        // this one.
        TheTape().Clear();
    }
    void TearDown() override {
        // Also closes what a failed assertion left running. Both sides go before the tape is
        // cleared and before lb is destroyed, so no callback meets a cleared hook and no stream
        // outlives its driver.
        WaveOutClose();
        WaveInClose();
        TheTape().Clear();  // drops callbacks that refer to this test's locals
        // A test may have installed a driver of its own that was local to its body; this takes
        // that pointer out of the list.
        WaveDeviceList::SetDrivers({&lb});
    }
    // One-shot run: plays `play` (bytes in outCode), records `frames` frames.
    std::vector<std::uint8_t> PlayRecord(int outCh, int outCode, std::vector<std::uint8_t> play, int inCh,
                                         int inCode, int frames) {
        contract::Tape& t = TheTape();
        // Clears stop counts and hooks as well, so anything set on the tape before the call is
        // lost.
        t.Clear();
        t.play = std::move(play);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. The input is opened and started before the output, and no frame is pumped
        // between the two starts, so record frame 0 matches play frame 0 plus the latency.
        EXPECT_EQ(WaveInOpen(inCh, inCode, 48000, contract::Consume, 0), 0) << WaveErrorText();
        EXPECT_EQ(WaveOutOpen(outCh, outCode, 48000, contract::Fill, 0), 0) << WaveErrorText();
        EXPECT_EQ(WaveInStart(), 1);
        EXPECT_EQ(WaveOutStart(), 0);
        rig.Run(frames);
        WaveOutClose();
        WaveInClose();
        // A copy, taken without the tape's lock: both sides are closed, so no worker appends to it
        // any more.
        return t.rec;
    }
    // Must stay declared before rig, which is built with a reference to it.
    LoopbackDriver lb{LoopbackDriver::Clock::Manual};
    LoopbackRig rig{lb};
};

// Copies the floats' memory as it is, which is the layout the tests play and record as sample code
// 5.
std::vector<std::uint8_t> Floats(const std::vector<float>& v) {
    std::vector<std::uint8_t> b(v.size() * 4);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

// Bytes short of a whole float at the end are left out: 10 bytes give 2 floats, and only 8 bytes
// are copied.
std::vector<float> AsFloats(const std::vector<std::uint8_t>& b) {
    std::vector<float> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
}

}  // namespace

TEST_F(WaveLoopback, RoundTripIsSampleExactAfterTheLatencyInAllFourCodes) {
    // The 123 extra frames end the signal inside a buffer, so the last one played is part signal
    // and part the silence Fill pads with. The signal is 12411 frames long.
    for (int code : {2, 3, 4, 5}) contract::RoundTrip(rig, code, 3 * kWaveFramesPerBuffer + 123);
}

TEST_F(WaveLoopback, FullScaleIsScaledAlikeAcrossCodes) {
    LoopbackSettings s;
    // Without latency the played block sits at the very start of the recording, where the check
    // looks for it.
    s.latency = 0;
    lb.SetSettings(s);
    // One value played in one sample code and read back in another. The comparison is exact, which
    // works because each expected value is a binary fraction that a double holds without rounding.
    struct Case {
        int outCode;
        double out;
        int inCode;
        double expect;  // as the input code reads it, in [-1, 1)
    };
    // In 16-bit steps 8388607/8388608 is about 32767.996, which rounds to 32768 and is held at
    // 32767. Likewise 1.0 would be 2147483648 in 32 bits and is held one below. The bottom, -1.0,
    // exists in every integer code and needs no limiting.
    const Case cases[] = {
        {5, 1.0, 4, 2147483647.0 / 2147483648.0},  // saturates at the top
        {5, -1.0, 4, -1.0},
        {5, -1.0, 2, -1.0},
        {2, 32767.0 / 32768.0, 5, 32767.0 / 32768.0},
        {3, 8388607.0 / 8388608.0, 2, 32767.0 / 32768.0},  // rounds up, then saturates
        {4, -1.0, 3, -1.0},
        {5, 2.0, 5, 2.0},  // floats pass unclipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outCode) + " -> " + std::to_string(c.inCode) + " value " + std::to_string(c.out));
        std::vector<std::uint8_t> play(WaveBytesPerSample(c.outCode) * 16);
        for (int i = 0; i < 16; ++i) WaveEncodeSample(c.outCode, c.out, play.data() + i * WaveBytesPerSample(c.outCode));
        const auto rec = PlayRecord(1, c.outCode, play, 1, c.inCode, kWaveFramesPerBuffer);
        ASSERT_GE(rec.size(), 16u * WaveBytesPerSample(c.inCode));
        // All 16 played samples carry the same value, so the fourth one stands for the block;
        // after them Fill pads with silence.
        EXPECT_EQ(WaveDecodeSample(c.inCode, rec.data() + 3 * WaveBytesPerSample(c.inCode)), c.expect);
    }
}

// The shared check stops at fill 9. From then on Run no longer waits for the output, so the clock
// can pass the end of the queue without a failure.
TEST_F(WaveLoopback, FillReturningZeroPlaysOutTheQueueAndCallsNoMore) { contract::FillReturningZero(rig); }

TEST_F(WaveLoopback, ConsumeReturningZeroStopsRecording) {
    contract::Tape& t = TheTape();
    // The third call to Consume returns 0. Run reads the same field and stops expecting the input
    // to be queued again.
    t.consumeStopAt = 3;
    ASSERT_EQ(WaveInOpen(2, 2, 48000, contract::Consume, 0), 0);
    ASSERT_EQ(WaveInStart(), 1);
    // Three delivered buffers and all eight headers make 11 at the most, so after 12 buffers the
    // input queue must have run empty.
    rig.Run(12 * kWaveFramesPerBuffer);
    EXPECT_EQ(t.consumes.load(), 3);
    // The five headers still queued are filled, then input is dropped.
    EXPECT_EQ(lb.QueuedHeaders(WaveDir::In), 0);
    // A callback that returns 0 ends the recording but does not close the side; that remains the
    // caller's task.
    EXPECT_EQ(WaveIsInputOpen(), 1);
}

TEST_F(WaveLoopback, StartingAgainWithoutClosingTakesTheBuffersBackFirst) {
    contract::Tape& t = TheTape();
    t.constantFill = 1;
    ASSERT_EQ(WaveInOpen(1, 2, 48000, contract::Consume, 0), 0);
    ASSERT_EQ(WaveOutOpen(1, 2, 48000, contract::Fill, 0), 0);
    ASSERT_EQ(WaveInStart(), 1);
    ASSERT_EQ(WaveOutStart(), 0);
    rig.Run(2 * kWaveFramesPerBuffer);
    // Eight prefills and one refill for each of the two buffers played. The count is exact because
    // Run returns only when the queue is full again.
    ASSERT_EQ(t.fills.load(), 10);
    ASSERT_EQ(WaveOutStart(), 0);  // eight new prefills into buffers the driver gave back
    // The ten earlier calls plus eight new prefills. Three more buffers then bring it to 21, which
    // shows that the worker serves the restarted output too.
    EXPECT_EQ(t.fills.load(), 18);
    rig.Run(3 * kWaveFramesPerBuffer);  // and the refills go on
    EXPECT_EQ(t.fills.load(), 21);
    EXPECT_EQ(WaveOutClose(), 0);
}

// Opening a side that is open (and running, its buffers held by the driver)
// closes it first; the sanitizer build catches a buffer freed under the driver.
TEST_F(WaveLoopback, OpeningAnOpenSideClosesItFirst) {
    // Two passes, so the second one also opens over sides that have already been reopened and
    // closed once.
    for (int code : {2, 5}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(WaveInOpen(2, 2, 48000, contract::Consume, 0), 0);
        ASSERT_EQ(WaveOutOpen(1, 2, 48000, contract::Fill, 0), 0);
        ASSERT_EQ(WaveInStart(), 1);
        ASSERT_EQ(WaveOutStart(), 0);
        rig.Run(kWaveFramesPerBuffer);
        // Full queues show that the driver really holds every buffer at the moment of reopening,
        // which is the situation under test.
        ASSERT_EQ(lb.QueuedHeaders(WaveDir::Out), kWaveBuffers);
        ASSERT_EQ(lb.QueuedHeaders(WaveDir::In), kWaveBuffers);
        // Reopened without a close, in another format (other buffer sizes).
        ASSERT_EQ(WaveOutOpen(2, code, 48000, contract::Fill, 0), 0) << WaveErrorText();
        ASSERT_EQ(WaveInOpen(1, code, 48000, contract::Consume, 0), 0) << WaveErrorText();
        // Opening queues nothing; headers reach the driver only at the start. Any left here would
        // belong to the old streams.
        EXPECT_EQ(lb.QueuedHeaders(WaveDir::Out), 0);
        EXPECT_EQ(lb.QueuedHeaders(WaveDir::In), 0);
        EXPECT_EQ(WaveIsOutputOpen(), 1);
        EXPECT_EQ(WaveIsInputOpen(), 1);
        // The new buffers play and record.
        TheTape().Clear();
        // The sides are open but not started, so no worker is in a callback while the tape is
        // cleared just before this.
        ASSERT_EQ(WaveInStart(), 1);
        ASSERT_EQ(WaveOutStart(), 0);
        rig.Run(3 * kWaveFramesPerBuffer);
        // Three buffers pass, so three consumes and eleven fills are possible; the bounds ask for
        // one less of each.
        EXPECT_GE(TheTape().consumes.load(), 2);
        EXPECT_GE(TheTape().fills.load(), kWaveBuffers + 2);
        EXPECT_EQ(WaveOutClose(), 0);
        EXPECT_EQ(WaveInClose(), 0);
    }
}

// A program that ends with both sides running: the layer closes them at exit,
// the stream before the buffers it holds. Run in a child process, which must
// end normally (the sanitizers end it otherwise).
TEST(WaveExit, EndingTheProgramWithBothSidesRunningClosesThemCleanly) {
    // In this style the child runs the test binary again from its start instead of going on from a
    // bare fork, so it does not inherit a copy of a process whose worker threads are gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the child runs the block. Codes 3 and 4 separate a failed arrangement from a failed
    // exit, and _Exit skips the exit handlers so that the closing under test cannot blur them. The
    // good path uses std::exit, which does run them.
    EXPECT_EXIT(
        {
            // Never destroyed, as the programs' own device: it outlives the layer.
            static LoopbackDriver* lb = new LoopbackDriver(LoopbackDriver::Clock::Manual);
            WaveDeviceList::SetDrivers({lb});
            WaveSetOutDevice(0);
            WaveSetInDevice(0);
            if (WaveInOpen(2, 5, 48000, contract::Consume, 0) || WaveOutOpen(2, 5, 48000, contract::Fill, 0) ||
                WaveInStart() != 1 || WaveOutStart() != 0)
                std::_Exit(3);
            lb->Pump(kWaveFramesPerBuffer / 2);  // both sides mid-buffer, every buffer held by the driver
            if (lb->QueuedHeaders(WaveDir::Out) != kWaveBuffers || lb->QueuedHeaders(WaveDir::In) != kWaveBuffers)
                std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WaveLoopback, ResetHandsBackEveryHeaderWithItsRecordedCount) {
    // 1000 stereo 16-bit frames are 4000 bytes of the first 262144-byte header, so that one comes
    // back partly filled and the other two with 0. The driver is pumped directly, because no wave
    // layer worker stands behind this stream and Run has nothing to wait for.
    contract::ResetReturnsHeaders(lb, 0, 48000, [&] { lb.Pump(1000); });
}

// On a manual clock no further buffer completes during the close, so the worker has to be ended
// without one.
TEST_F(WaveLoopback, CloseEndsTheWorkerAndClosingAgainDoesNothing) { contract::CloseIsPromptAndIdempotent(rig); }

// A driver that runs a probe just before the output is restarted.
struct ProbeDriver : WaveDriver {
    LoopbackDriver& lb;
    // Runs inside the call to Restart, before it is passed on, so the hook sees the output with
    // its buffers queued and still paused.
    std::function<void()> beforeRestart;
    explicit ProbeDriver(LoopbackDriver& d) : lb(d) {}
    // Passes each call to the loopback's stream. The test can therefore go on asking lb for its
    // queue length and pumping it, although the layer talks to this wrapper.
    struct Stream : WaveStream {
        std::unique_ptr<WaveStream> inner;
        // Only Restart reads the owner; the other calls need just inner and do not depend on the
        // ProbeDriver.
        ProbeDriver* owner;
        int Queue(WaveHeader* h) override { return inner->Queue(h); }
        int Pause() override { return inner->Pause(); }
        int Restart() override {
            if (owner->beforeRestart) owner->beforeRestart();
            return inner->Restart();
        }
        int Start() override { return inner->Start(); }
        int Stop() override { return inner->Stop(); }
        int Reset() override { return inner->Reset(); }
        int Close() override { return inner->Close(); }
    };
    int DeviceCount(WaveDir d) override { return lb.DeviceCount(d); }
    std::string DeviceName(WaveDir d, int i) override { return lb.DeviceName(d, i); }
    int DefaultDevice(WaveDir d) override { return lb.DefaultDevice(d); }
    int QueryFormat(WaveDir d, int i, int c, int r, int s) override { return lb.QueryFormat(d, i, c, r, s); }
    int Open(WaveDir d, int i, int c, int r, int s, WaveDoneProc done, void* ctx,
             std::unique_ptr<WaveStream>& out) override {
        auto st = std::make_unique<Stream>();
        st->owner = this;
        // The layer's done procedure and context go to the loopback unchanged, so finished buffers
        // are reported straight to the layer and not through the wrapper.
        const int rc = lb.Open(d, i, c, r, s, done, ctx, st->inner);
        // On failure the caller's pointer is left as it was, the wrapper is dropped, and the
        // loopback's own result is returned.
        if (rc == 0) out = std::move(st);
        return rc;
    }
};

TEST_F(WaveLoopback, NothingCompletesBeforeTheOutputIsRestarted) {
    ProbeDriver probe(lb);
    WaveDeviceList::SetDrivers({&probe});
    contract::Tape& t = TheTape();
    int fillsAtRestart = -1, queuedAtRestart = -1;
    probe.beforeRestart = [&] {
        lb.Pump(3 * kWaveFramesPerBuffer);  // the clock runs, but the output is paused
        // Time for a worker that was woken too early to make its extra call to Fill; without the
        // pause such a call could come after the count is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fillsAtRestart = t.fills.load();
        queuedAtRestart = lb.QueuedHeaders(WaveDir::Out);
    };
    ASSERT_EQ(WaveOutOpen(2, 2, 48000, contract::Fill, 0), 0);
    ASSERT_EQ(WaveOutStart(), 0);
    // Only the eight prefills have run, and all eight buffers are still queued, although three
    // buffers' worth of clock has passed.
    EXPECT_EQ(fillsAtRestart, 8);
    EXPECT_EQ(queuedAtRestart, 8);
    lb.Pump(kWaveFramesPerBuffer);
    // The pump above finishes the first buffer; this single frame is there for the wait in Run,
    // which lasts until the worker has refilled and queued it.
    rig.Run(1);
    EXPECT_EQ(t.fills.load(), 9);
    // The counterpart of the check in RoundTrip, where the prefills run on the thread that calls
    // the start.
    EXPECT_NE(t.fillThreads.back(), std::this_thread::get_id());  // refills run on the worker
}

TEST_F(WaveLoopback, UnderrunPlaysSilenceUntilTheFillCatchesUp) {
    contract::Tape& t = TheTape();
    // Each buffer holds its own fill number times 256, so the recording tells which fill every
    // stretch came from.
    t.constantFill = 1;
    contract::Gate gate;
    // Call 9 is the first refill. The worker blocks inside it and returns no buffer, so the eight
    // prefilled ones are all that can play.
    t.onFill = gate.At(9);
    // Until the worker has reached the gate, Run goes on waiting for it; after that it lets the
    // clock run on with the queue draining.
    rig.outBlocked = [&] { return gate.blocked.load(); };
    ASSERT_EQ(WaveInOpen(1, 2, 48000, contract::Consume, 0), 0);
    ASSERT_EQ(WaveOutOpen(1, 2, 48000, contract::Fill, 0), 0);
    ASSERT_EQ(WaveInStart(), 1);
    ASSERT_EQ(WaveOutStart(), 0);
    rig.Run(1000 + 11 * kWaveFramesPerBuffer);  // 8 buffers play, then 3 buffers of nothing
    // The worker finishes fill 9 and then refills the other buffers that came back meanwhile. The
    // loop after this waits for all of them, so the clock stands still until the queue is full.
    gate.release.Set();
    while (lb.QueuedHeaders(WaveDir::Out) < kWaveBuffers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rig.Run(3 * kWaveFramesPerBuffer);
    WaveOutClose();
    WaveInClose();
    // Recorded 1000 frames (the latency) after it was played.
    const std::vector<int> rec = contract::Decode(2, t.rec);
    // The clock stood at 1000 + 11 x 4096 when the late buffer was queued, and the latency adds
    // another 1000 frames before it is recorded: index 47056.
    const int late = 2000 + 11 * 4096;
    ASSERT_GT(rec.size(), static_cast<std::size_t>(late));
    // One sample inside each buffer is enough, as the whole buffer has one value: 256 for the
    // first, 2048 for the eighth.
    for (int b = 0; b < 8; ++b) EXPECT_EQ(rec[1000 + b * 4096 + 17], (b + 1) * 256) << b;
    for (int i = 1000 + 8 * 4096; i < late; ++i) ASSERT_EQ(rec[i], 0) << "underrun at " << i;
    // 2304, the value of fill 9: the blocked buffer is played late, not skipped.
    EXPECT_EQ(rec[late], 9 * 256);  // the late buffer plays when it comes
}

TEST_F(WaveLoopback, OverrunDropsInputWhileNoBufferIsQueued) {
    LoopbackSettings s;
    // With no latency a sample's index in the recording equals its index in the ramp until
    // something is dropped.
    s.latency = 0;
    lb.SetSettings(s);
    contract::Tape& t = TheTape();
    // 20 buffers, more than the 14 that are pumped, so the ramp does not run out. It wraps at
    // 32768 to stay within 16 bits.
    std::vector<int> ramp(20 * 4096);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int>(i % 32768);
    t.play = contract::Encode(2, ramp);
    contract::Gate gate;
    // The worker is held with the first recorded buffer in its hands while the driver fills the
    // seven others; then no header is queued.
    t.onConsume = gate.At(1);
    rig.inBlocked = [&] { return gate.blocked.load(); };
    ASSERT_EQ(WaveInOpen(1, 2, 48000, contract::Consume, 0), 0);
    ASSERT_EQ(WaveOutOpen(1, 2, 48000, contract::Fill, 0), 0);
    ASSERT_EQ(WaveInStart(), 1);
    ASSERT_EQ(WaveOutStart(), 0);
    rig.Run(12 * kWaveFramesPerBuffer);  // 8 buffers recorded, 4 dropped
    // The worker hands over all eight recorded buffers and queues them again. The loop after this
    // waits for that before the clock moves on.
    gate.release.Set();
    while (lb.QueuedHeaders(WaveDir::In) < kWaveBuffers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rig.Run(2 * kWaveFramesPerBuffer);
    WaveOutClose();
    WaveInClose();
    const std::vector<int> rec = contract::Decode(2, t.rec);
    ASSERT_GE(rec.size(), 9u * 4096);
    for (int i = 0; i < 8 * 4096; ++i) ASSERT_EQ(rec[i], i % 32768) << i;
    // Sample 32768 of the recording is ramp index 12 x 4096 = 49152, so its value is 16384. Had
    // the input been kept and delayed, it would be 0, the value at ramp index 32768.
    EXPECT_EQ(rec[8 * 4096], (12 * 4096) % 32768);  // the dropped frames are gone, not delayed
}

TEST_F(WaveLoopback, OpenFailuresGiveTheirResultAndText) {
    // Each case arranges one failure and names the side to open, the result expected and how the
    // error text begins.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool output;
        int result;
        const char* prefix;
    };
    const Case cases[] = {
        {"missing output device", [] { WaveSetOutDevice(3); }, true, kWaveErrBadDevice, "waveOutQuerry"},
        {"missing input device", [] { WaveSetInDevice(1); }, false, kWaveErrBadDevice, "waveInQuerry"},
        {"refused output format", [&] { lb.FailQuery(WaveDir::Out, kWaveErrBadFormat); }, true,
         kWaveErrBadFormat, "waveOutQuerry"},
        {"refused input format", [&] { lb.FailQuery(WaveDir::In, kWaveErrBadFormat); }, false,
         kWaveErrBadFormat, "waveInQuerry"},
        {"output open fails", [&] { lb.FailOpen(WaveDir::Out, kWaveErrAllocated); }, true, kWaveErrAllocated,
         "waveOutOpen"},
        {"input open fails", [&] { lb.FailOpen(WaveDir::In, kWaveErrAllocated); }, false, kWaveErrAllocated,
         "waveInOpen: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case arranged, so that the failure seen is the one this case
        // sets up.
        WaveSetOutDevice(0);
        WaveSetInDevice(0);
        lb.FailQuery(WaveDir::Out, 0);
        lb.FailQuery(WaveDir::In, 0);
        lb.FailOpen(WaveDir::Out, 0);
        lb.FailOpen(WaveDir::In, 0);
        c.arrange();
        const int rc = c.output ? WaveOutOpen(2, 2, 48000, contract::Fill, 0)
                                : WaveInOpen(2, 2, 48000, contract::Consume, 0);
        EXPECT_EQ(rc, c.result);
        const std::string text = WaveErrorText();
        // A search backwards from position 0 can only match at the start, so this asks whether the
        // text begins with the prefix.
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        // The result's text follows the prefix directly. Any separator is therefore part of the
        // prefix, as in the one for a failing input open.
        EXPECT_EQ(text.substr(std::string(c.prefix).size()), WaveResultText(c.result));
        EXPECT_EQ(WaveIsOutputOpen() + WaveIsInputOpen(), 0);
        // A start after a failed open touches nothing; the output one reports the failure.
        if (c.output) EXPECT_EQ(WaveOutStart(), c.result);
        else EXPECT_EQ(WaveInStart(), 0);
        // Neither the failed open nor the start after it may reach the prefill, so Fill is not
        // called in any case.
        EXPECT_EQ(TheTape().fills.load(), 0);
    }
    // The query functions say the same.
    lb.FailQuery(WaveDir::Out, kWaveErrBadFormat);
    EXPECT_EQ(WaveOutQuery(2, 2, 48000, 0), kWaveErrBadFormat);
    lb.FailQuery(WaveDir::Out, 0);
    EXPECT_EQ(WaveOutQuery(2, 2, 48000, 0), 0);
    // No query failure is arranged for the input at this point, so the refusal comes from the
    // sample code 7 itself.
    EXPECT_EQ(WaveInQuery(2, 7, 48000, 0), kWaveErrBadFormat);
}

TEST_F(WaveLoopback, PlainFormatWithThreeChannelsIsRejectedWithOne) {
    WaveSetExtensible(0);
    // Three channels do not fit the plain format, so the open ends with 1 and leaves the output
    // closed. CheckAcceptsAndRefuses lists the same shape as invalid.
    EXPECT_EQ(WaveOutOpen(3, 2, 48000, contract::Fill, 0), 1);
    EXPECT_EQ(WaveIsOutputOpen(), 0);
    WaveSetExtensible(1);  // passes the check, but the loopback has two channels
    EXPECT_EQ(WaveOutOpen(3, 2, 48000, contract::Fill, 0x7), kWaveErrBadFormat);
}

TEST_F(WaveLoopback, DefaultDeviceAndDeviceList) {
    EXPECT_EQ(WaveOutGetNumDevs(), 1);
    EXPECT_EQ(WaveInGetNumDevs(), 1);
    EXPECT_EQ(WaveOutDeviceName(0), "Virtual loopback");
    EXPECT_EQ(WaveInDeviceName(1), "");
    // -1 is no index in the list; the open has to turn it into the default device, which is the
    // loopback here.
    WaveSetOutDevice(-1);
    EXPECT_EQ(WaveOutOpen(2, 2, 48000, contract::Fill, 0), 0);
    EXPECT_EQ(WaveOutClose(), 0);
}

TEST(WaveSettings, CallbackModeKeepsItsValueForZeroAndBelow) {
    WaveSetCallbackMode(4);
    // Neither 0 nor -3 may replace the 4 set before them; the 8 further down shows that a positive
    // value still does.
    WaveSetCallbackMode(0);
    WaveSetCallbackMode(-3);
    EXPECT_EQ(WaveGetCallbackMode(), 4);
    WaveSetCallbackMode(8);
    EXPECT_EQ(WaveGetCallbackMode(), 8);
    WaveSetCallbackMode(4);
    EXPECT_EQ(WaveInFramesPerBuffer(), 4096);
}

TEST(WaveFormatBlock, MakeFollowsTheCodeAndTheExtensibleSwitch) {
    WaveSetExtensible(1);
    // Two channels of 3 bytes make a block of 6, and 6 x 48000 = 288000 bytes a second. The mask
    // is given as 0 and comes out as 3 for two channels, while the 4 given further down is kept.
    WaveFormat f = WaveMakeFormat(48000, 2, 3, 0);
    EXPECT_EQ(f.formatTag, kWaveFormatExtensible);
    EXPECT_EQ(f.cbSize, 22);
    EXPECT_EQ(f.blockAlign, 6);
    EXPECT_EQ(f.avgBytesPerSec, 288000u);
    EXPECT_EQ(f.bitsPerSample, 24);
    EXPECT_EQ(f.validBitsPerSample, 24);
    EXPECT_EQ(f.channelMask, 3u);
    EXPECT_EQ(f.subFormat, WaveSubFormat::Pcm);
    EXPECT_EQ(WaveMakeFormat(44100, 1, 5, 4).channelMask, 4u);
    EXPECT_EQ(WaveMakeFormat(44100, 1, 5, 4).subFormat, WaveSubFormat::Float);
    // With the switch off the tag itself tells float from PCM, and cbSize is 0 because no
    // extension follows.
    WaveSetExtensible(0);
    f = WaveMakeFormat(44100, 1, 5, 0);
    EXPECT_EQ(f.formatTag, kWaveFormatFloat);
    EXPECT_EQ(f.cbSize, 0);
    EXPECT_EQ(f.bitsPerSample, 32);
    EXPECT_EQ(WaveMakeFormat(44100, 2, 2, 0).formatTag, kWaveFormatPcm);
    EXPECT_EQ(WaveGetExtensible(), 0);
    // The switch is shared by the whole process, so it is turned on again for the tests that
    // follow.
    WaveSetExtensible(1);
}

TEST(WaveFormatBlock, CheckAcceptsAndRefuses) {
    // WaveMakeFormat looks at the switch, so the plain block is made with it off and the
    // extensible one with it on.
    WaveSetExtensible(0);
    const WaveFormat pcm = WaveMakeFormat(48000, 2, 2, 0);
    WaveSetExtensible(1);
    const WaveFormat ext = WaveMakeFormat(48000, 2, 4, 0);
    struct Case {
        const char* what;
        WaveFormat f;
        int valid;
    };
    // The format is taken by value, so a change never reaches pcm or ext and each case starts from
    // a valid block.
    auto with = [](WaveFormat f, auto change) {
        change(f);
        return f;
    };
    // The byte rate is compared with channels x sample bytes x rate: six channels pass with 6 x 4
    // x 48000 although blockAlign still says 8. The plain three-channel case carries its matching
    // rate, so the channel count alone refuses it. For another tag or sub-format the byte rate is
    // not checked, and 9 or 1 passes.
    const Case cases[] = {
        {"plain PCM", pcm, 1},
        {"extensible", ext, 1},
        {"no channels", with(pcm, [](WaveFormat& f) { f.channels = 0; }), 0},
        {"no rate", with(pcm, [](WaveFormat& f) { f.samplesPerSec = 0; }), 0},
        {"no block align", with(pcm, [](WaveFormat& f) { f.blockAlign = 0; }), 0},
        {"cbSize over 1024", with(ext, [](WaveFormat& f) { f.cbSize = 1025; }), 0},
        {"plain with cbSize", with(pcm, [](WaveFormat& f) { f.cbSize = 2; }), 0},
        {"plain 12 bits", with(pcm, [](WaveFormat& f) { f.bitsPerSample = 12; }), 0},
        {"plain 3 channels", with(pcm, [](WaveFormat& f) { f.channels = 3; f.avgBytesPerSec = 288000; }), 0},
        {"plain wrong rate bytes", with(pcm, [](WaveFormat& f) { f.avgBytesPerSec += 1; }), 0},
        {"ext short cbSize", with(ext, [](WaveFormat& f) { f.cbSize = 21; }), 0},
        {"ext no valid bits", with(ext, [](WaveFormat& f) { f.validBitsPerSample = 0; }), 0},
        {"ext valid above bits", with(ext, [](WaveFormat& f) { f.validBitsPerSample = 40; }), 0},
        {"ext wrong rate bytes", with(ext, [](WaveFormat& f) { f.avgBytesPerSec = 1; }), 0},
        {"ext other sub-format", with(ext, [](WaveFormat& f) { f.subFormat = WaveSubFormat::Other; f.avgBytesPerSec = 1; }), 1},
        {"ext 6 channels", with(ext, [](WaveFormat& f) { f.channels = 6; f.avgBytesPerSec = 6 * 4 * 48000; }), 1},
        {"other tag", with(pcm, [](WaveFormat& f) { f.formatTag = 0x55; f.avgBytesPerSec = 9; }), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(WaveCheckFormat(c.f), c.valid) << c.what;
}

// --- the loopback's own behaviour --------------------------------------------

TEST_F(WaveLoopback, TransferAppliesGainPolarityDelayAndFir) {
    LoopbackSettings s;
    s.latency = 10;
    // About -6.02 dB, a factor of one half. The factor goes through a logarithm and back, so the
    // left channel is compared within 1e-7, while the right one uses powers of two and is compared
    // exactly.
    s.left.gainDb = 20.0 * std::log10(0.5);
    s.left.invert = true;
    s.left.delay = 5;
    s.right.fir = {0.5, 0.25};
    lb.SetSettings(s);
    std::vector<float> play(2 * 64, 0.0f);
    play[0] = 0.5f;  // left impulse
    play[1] = 0.5f;  // right impulse
    const auto rec = AsFloats(PlayRecord(2, 5, Floats(play), 2, 5, kWaveFramesPerBuffer));
    ASSERT_GE(rec.size(), 64u);
    for (int i = 0; i < 32; ++i) {
        // The left impulse arrives at latency 10 plus delay 5 as 0.5 x 0.5 with its sign turned:
        // -0.25 at frame 15.
        const double left = i == 15 ? -0.25 : 0.0;
        // The right one has no delay of its own and is spread by the two taps: 0.5 x 0.5 at frame
        // 10, then 0.5 x 0.25 at frame 11.
        const double right = i == 10 ? 0.25 : i == 11 ? 0.125 : 0.0;
        EXPECT_NEAR(rec[2 * i], left, 1e-7) << i;
        EXPECT_EQ(rec[2 * i + 1], right) << i;
    }
}

TEST_F(WaveLoopback, PolynomialAndNoiseAndMonoOutputFeedsBothInputs) {
    LoopbackSettings s;
    s.latency = 0;
    // The first coefficient belongs to u, not to a constant: 0.5 gives 0.5 + 0.1 x 0.25 = 0.525.
    s.left.polynomial = {1.0, 0.1};  // u + 0.1 u^2
    s.right.noiseDb = -40.0;
    lb.SetSettings(s);
    // Played as mono, this is one steady level for 8192 frames. It reaches both inputs, so the
    // right channel is 0.5 with the noise on top.
    std::vector<float> play(2 * kWaveFramesPerBuffer, 0.5f);
    const auto rec = AsFloats(PlayRecord(1, 5, Floats(play), 2, 5, 2 * kWaveFramesPerBuffer));
    ASSERT_GE(rec.size(), 2u * 8192);
    EXPECT_NEAR(rec[2 * 100], 0.525, 1e-6);
    double sum = 0, sum2 = 0;
    for (int i = 0; i < 8192; ++i) {
        const double n = rec[2 * i + 1] - 0.5;
        sum += n;
        sum2 += n * n;
    }
    // The square of the mean is taken off, so a small offset left over from the 0.5 does not count
    // as noise. -40 dB corresponds to an RMS of 0.01.
    const double rms = std::sqrt(sum2 / 8192 - (sum / 8192) * (sum / 8192));
    EXPECT_NEAR(20 * std::log10(rms), -40.0, 0.3);
}

TEST_F(WaveLoopback, SilenceWithoutOutputAndInjectedSignalsOnInputOnly) {
    contract::Tape& t = TheTape();
    ASSERT_EQ(WaveInOpen(2, 5, 48000, contract::Consume, 0), 0);
    ASSERT_EQ(WaveInStart(), 1);
    rig.Run(kWaveFramesPerBuffer);
    for (float v : AsFloats(t.rec)) ASSERT_EQ(v, 0.0f);
    // The first recording has to end here: the second one opens at a clock position the test
    // knows, which makes its sample indices predictable.
    WaveInClose();
    t.Clear();
    // The clock does not move between here and the start of the input, so record frame 0 is t0 and
    // the clap lands on index 5000. The latency is not added to injected signals.
    const std::int64_t t0 = lb.Now();
    lb.InjectClap(0, t0 + 5000, 0.5);
    lb.InjectSine(1, 1000.0, 0.25);
    ASSERT_EQ(WaveInOpen(2, 5, 48000, contract::Consume, 0), 0);
    ASSERT_EQ(WaveInStart(), 1);
    rig.Run(2 * kWaveFramesPerBuffer);
    WaveInClose();
    const auto rec = AsFloats(t.rec);
    ASSERT_GE(rec.size(), 2u * 8192);
    double sum2 = 0;
    for (int i = 0; i < 8192; ++i) {
        EXPECT_EQ(rec[2 * i], i == 5000 ? 0.5f : 0.0f) << i;
        sum2 += rec[2 * i + 1] * rec[2 * i + 1];
    }
    EXPECT_NEAR(std::sqrt(sum2 / 8160), 0.25 / std::sqrt(2.0), 1e-3);  // 8160: whole periods (48 frames)
    lb.ClearInjections();
}

TEST_F(WaveLoopback, AnInputOpenedAfterTheOutputClosedHearsNothingOfItsSignal) {
    // The generator plays alone and stops; an input opened afterwards must not
    // receive the last latency's worth of it. While the output still plays, an
    // input opened meanwhile does receive what is in flight.
    contract::Tape& t = TheTape();
    for (bool stopFirst : {true, false}) {
        LoopbackSettings s;  // the default latency
        lb.SetSettings(s);
        // With a latency of 0 nothing would be in flight at the close, and both halves of the test
        // would lose their meaning.
        ASSERT_GT(s.latency, 0);
        t.Clear();
        // Four buffers of signal, of which two are played before the close, so the output is
        // stopped in mid-signal and not after it has faded into silence.
        t.play = Floats(std::vector<float>(2 * 4 * kWaveFramesPerBuffer, 0.5f));
        ASSERT_EQ(WaveOutOpen(2, 5, 48000, contract::Fill, 0), 0) << WaveErrorText();
        ASSERT_EQ(WaveOutStart(), 0);
        rig.Run(2 * kWaveFramesPerBuffer);
        if (stopFirst) WaveOutClose();
        ASSERT_EQ(WaveInOpen(2, 5, 48000, contract::Consume, 0), 0) << WaveErrorText();
        ASSERT_EQ(WaveInStart(), 1);
        // The input is already running and no frame has passed since its start, so what it hears
        // is only what was still under way inside the device.
        if (!stopFirst) WaveOutClose();
        rig.Run(2 * kWaveFramesPerBuffer);
        WaveInClose();
        const auto rec = AsFloats(t.rec);
        ASSERT_GE(rec.size(), 2u * kWaveFramesPerBuffer);
        int heard = 0;
        for (float v : rec) heard += v != 0.0f;
        if (stopFirst) EXPECT_EQ(heard, 0) << "samples of the stopped signal reached the new input";
        else EXPECT_GT(heard, 0) << "the signal in flight is lost";
    }
}

// Nothing pumps here: the driver has to advance by itself. A buffer of 4096 frames at 48000 Hz
// takes about 85 ms.
TEST(LoopbackPaced, RunsInRealTime) {
    LoopbackDriver paced(LoopbackDriver::Clock::Paced);
    WaveDeviceList::SetDrivers({&paced});
    WaveSetInDevice(0);
    contract::Tape& t = TheTape();
    // This test does not use the fixture, so it has to clear the shared tape itself.
    t.Clear();
    ASSERT_EQ(WaveInOpen(2, 2, 48000, contract::Consume, 0), 0);
    ASSERT_EQ(WaveInStart(), 1);
    // Waits as long as a loaded machine may need; ends at the first buffer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (t.consumes.load() < 1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(t.consumes.load(), 1);
    EXPECT_EQ(WaveInClose(), 0);
    // The paced driver is local to the test; the list must not keep its address once it is gone.
    WaveDeviceList::SetDrivers({});
}

// --- settings -----------------------------------------------------------------

namespace {

// A directory that lasts as long as the object. Profiles and WAV files of a test are both kept in
// it, so its destructor removes everything the test wrote.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // The object's address keeps two directories apart that exist at the same time in one
        // process.
        path = std::filesystem::temp_directory_path() /
               ("loopback_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Lowest byte first, and bytes above the count are dropped. That is how negative samples are
// written: -8192 in two bytes is 0xE000, stored as 00 E0.
void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Builds a WAV file with a 44-byte header. The announced length of the data chunk is a parameter
// of its own, not taken from the samples, so a test can announce more than the file holds; the
// RIFF size follows the real content.
std::string Wav(int tag, int channels, int bits, const std::string& samples, std::uint32_t dataLen,
                std::uint32_t rate = 48000) {
    std::string fmt;
    PutLe(fmt, tag, 2);
    PutLe(fmt, channels, 2);
    PutLe(fmt, rate, 4);
    PutLe(fmt, rate * channels * bits / 8, 4);
    PutLe(fmt, channels * bits / 8, 2);
    PutLe(fmt, bits, 2);
    std::string body = "WAVEfmt ";
    PutLe(body, static_cast<std::uint32_t>(fmt.size()), 4);
    body += fmt + "data";
    PutLe(body, dataLen, 4);
    body += samples;
    std::string file = "RIFF";
    PutLe(file, static_cast<std::uint32_t>(body.size()), 4);
    return file + body;
}

void Write(const std::filesystem::path& p, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything reads it. An existing file is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

TEST(LoopbackSettingsFile, ReadsTheLoopbackSectionWithAnImpulseFile) {
    TempDir dir;
    std::string samples;
    // 16-bit samples are read as fractions of 32768: 16384 becomes the tap 0.5 and -8192 the tap
    // -0.25.
    PutLe(samples, 16384, 2);
    PutLe(samples, static_cast<std::uint16_t>(-8192), 2);
    Write(dir.path / "ir.wav", Wav(1, 1, 16, samples, 4));
    plat::Profile p("SorvSoftware", "Test", dir.path);
    p.SetInt("Loopback", "Latency", 480);
    p.SetString("Loopback", "LeftGainDb", "-6.5");
    p.SetInt("Loopback", "LeftInvert", 1);
    p.SetInt("Loopback", "LeftDelay", 12);
    p.SetString("Loopback", "LeftImpulseFile", (dir.path / "ir.wav").string());
    p.SetString("Loopback", "LeftPolynomial", "1 0.05 -0.01");
    p.SetString("Loopback", "RightNoiseDb", "-90");
    std::vector<std::string> problems;
    const LoopbackSettings s = LoopbackSettings::FromProfile(p, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.latency, 480);
    EXPECT_EQ(s.left.gainDb, -6.5);
    EXPECT_TRUE(s.left.invert);
    EXPECT_EQ(s.left.delay, 12);
    EXPECT_EQ(s.left.fir, (std::vector<double>{0.5, -0.25}));
    EXPECT_EQ(s.left.polynomial, (std::vector<double>{1.0, 0.05, -0.01}));
    EXPECT_EQ(s.right.noiseDb, -90.0);
    // Only left keys name an impulse file, so the right channel must stay without taps.
    EXPECT_TRUE(s.right.fir.empty());

    plat::Profile q("SorvSoftware", "Test2", dir.path);
    // Saved under another name and read back, to show that the settings, the taps included,
    // survive being written.
    s.ToProfile(q);
    const LoopbackSettings back = LoopbackSettings::FromProfile(q);
    EXPECT_EQ(back.latency, 480);
    EXPECT_EQ(back.left.fir, s.left.fir);
    EXPECT_EQ(back.left.polynomial, s.left.polynomial);
    EXPECT_EQ(back.right.noiseDb, -90.0);

    const LoopbackSettings defaults = LoopbackSettings::FromProfile(plat::Profile("SorvSoftware", "Empty", dir.path));
    // The tests that leave the settings alone count on this default, for example when they look
    // for the first played frame at index 1000.
    EXPECT_EQ(defaults.latency, 1000);
    EXPECT_EQ(defaults.left.gainDb, 0.0);
    EXPECT_TRUE(defaults.left.fir.empty() && defaults.right.fir.empty());
}

TEST(LoopbackSettingsFile, BadValuesAndBadImpulseFilesKeepTheDefaults) {
    TempDir dir;
    std::string four;
    PutLe(four, 1000, 2);
    PutLe(four, 1000, 2);
    // One way to be unreadable per file, with one exception marked below. The truncated one is cut
    // at byte 30, inside the fmt chunk, whose 16 bytes start at byte 20, so not even the format is
    // complete.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty.wav", ""},
        {"notriff.wav", "RIFX" + std::string(40, '\0')},
        {"8bit.wav", Wav(1, 1, 8, "ab", 2)},
        {"adpcm.wav", Wav(2, 1, 16, four, 4)},
        {"nodata.wav", Wav(1, 1, 16, "", 0)},
        {"huge-count.wav", Wav(1, 1, 16, four, 0x7FFFFFF0)},  // keeps the two samples it holds
        {"truncated.wav", Wav(1, 1, 16, four, 4).substr(0, 30)},
    };
    for (const auto& f : files) Write(dir.path / f.name, f.bytes);
    for (const auto& f : files) {
        std::vector<double> ir;
        std::string error, warning;
        const bool ok = LoopbackReadImpulse(dir.path / f.name, ir, error, &warning);
        // The one file here that is accepted: the samples present are used and the wrong length is
        // reported as a warning, not as an error.
        if (std::string(f.name) == "huge-count.wav") {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(ir.size(), 2u);
            EXPECT_EQ(warning, kWavTruncatedText);
        } else {
            EXPECT_FALSE(ok) << f.name;
            EXPECT_FALSE(error.empty()) << f.name;
        }
    }
    std::vector<double> ir;
    std::string error;
    EXPECT_FALSE(LoopbackReadImpulse(dir.path / "missing.wav", ir, error));

    plat::Profile p("SorvSoftware", "Bad", dir.path);
    p.SetInt("Loopback", "Latency", -5);
    p.SetString("Loopback", "LeftGainDb", "loud");
    p.SetInt("Loopback", "RightDelay", -1);
    p.SetString("Loopback", "RightPolynomial", "1 x 2");
    p.SetString("Loopback", "RightImpulseFile", (dir.path / "adpcm.wav").string());
    std::vector<std::string> problems;
    const LoopbackSettings s = LoopbackSettings::FromProfile(p, &problems);
    // One problem for each of the five keys. Read this way a bad key only falls back to its
    // default, and a polynomial with one bad term is dropped whole; opening a device that rereads
    // its section is stricter and refuses.
    EXPECT_EQ(problems.size(), 5u);
    EXPECT_EQ(s.latency, 1000);
    EXPECT_EQ(s.left.gainDb, 0.0);
    EXPECT_EQ(s.right.delay, 0);
    EXPECT_TRUE(s.right.polynomial.empty());
    EXPECT_TRUE(s.right.fir.empty());
}

// The loopback reads its section from the file at each open while no side is
// open, so a load edited by hand while a program runs is the one measured;
// keys it cannot read are each said, with the key and why, on stderr and in
// the device's error text, and the device does not open.
TEST_F(WaveLoopback, EachOpenRereadsTheSectionFromTheFileAndRefusesKeysItCannotRead) {
    TempDir dir;
    plat::Profile p("SorvSoftware", "Reread", dir.path);
    lb.ReadSettingsOnOpen([&p]() -> plat::Profile& { return p; });
    const std::filesystem::path file = p.FilePath();
    std::filesystem::create_directories(file.parent_path());
    // Writes the file behind the back of the Profile object, as an editor would, so values the
    // object still held from before would show up as a failure. The prefix s: marks a text and i:
    // an integer.
    auto write = [&](const std::string& section) { Write(file, "[Loopback]\n" + section); };
    auto open = [] { return WaveOutOpen(2, 2, 48000, contract::Fill, 0); };

    write("LeftNetwork=s:R 8\nLatency=i:500\n");
    ASSERT_EQ(open(), 0) << WaveErrorText();
    EXPECT_TRUE(lb.Settings().left.hasNetwork);
    EXPECT_EQ(lb.Settings().left.network.r, 8.0);
    EXPECT_EQ(lb.Settings().latency, 500);
    // The input opening beside the open output reads nothing.
    write("LeftNetwork=s:R 4\n");
    ASSERT_EQ(WaveInOpen(2, 2, 48000, contract::Consume, 0), 0) << WaveErrorText();
    // Still 8 although the file says 4 by now: with one side open the settings in use must not
    // change under it.
    EXPECT_EQ(lb.Settings().left.network.r, 8.0);
    WaveInClose();
    // Both sides have to be closed here, or the opens that follow would not read the file at all.
    WaveOutClose();

    struct Bad {
        const char* line;
        const char* said;
    };
    const Bad bad[] = {{"LeftNetwork=s:TS 6 50 4", "LeftNetwork: TS needs Re, fs, Qms and Qes"},
                       {"LeftNetwork=s:RL 6", "LeftNetwork: RL needs a resistance and an inductance"},
                       {"LeftNetwork=i:8", "LeftNetwork: not a text"},
                       {"NetworkRref=s:100 ohm", "NetworkRref: not a number"},
                       {"Latency=s:500", "Latency: not an integer"},
                       {"LeftNetwrok=s:R 8", "LeftNetwrok: not a setting of the virtual loopback"}};
    // Each key alone, then four different keys at once (each said).
    const std::vector<std::vector<int>> files = {{0}, {1}, {2}, {3}, {4}, {5}, {0, 3, 4, 5}};
    // Each list holds indices into the table above. The first three entries share the key
    // LeftNetwork, so the combined file takes just one of them along with the three other keys.
    for (const std::vector<int>& lines : files) {
        std::string section;
        for (int i : lines) section += std::string(bad[i].line) + "\n";
        SCOPED_TRACE(section);
        write(section);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(open(), kWaveErrSettings);
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string text = WaveErrorText();
        for (int i : lines) {
            EXPECT_NE(text.find(bad[i].said), std::string::npos) << text;
            EXPECT_NE(err.find(bad[i].said), std::string::npos) << err;
        }
        // The text has to start with the call's name and the general result; the messages about
        // single keys come after it.
        EXPECT_EQ(text.rfind("waveOutOpen" + WaveResultText(kWaveErrSettings), 0), 0u) << text;
        EXPECT_FALSE(WaveIsOutputOpen());
        // The value of the last accepted open. The R 4 written in between was never read, and no
        // refused file may leave a part of itself behind.
        EXPECT_EQ(lb.Settings().left.network.r, 8.0);  // nothing taken from the file
    }

    // Mended, and the section gone: each open takes the file as it now is.
    write("LeftNetwork=s:RL 6 0.001\n");
    ASSERT_EQ(open(), 0) << WaveErrorText();
    EXPECT_EQ(lb.Settings().left.network.kind, LoopbackNetwork::SeriesRL);
    WaveOutClose();
    Write(file, "[Other]\nKey=i:1\n");
    ASSERT_EQ(open(), 0) << WaveErrorText();
    // A missing section means the defaults, not the values of the open before it: the network is
    // gone and the latency is back at 1000.
    EXPECT_FALSE(lb.Settings().left.hasNetwork);
    EXPECT_EQ(lb.Settings().latency, 1000);
}

// An impulse file whose first channel holds a sample that is no number, or
// whose rate is 0, is refused: the reader says why, and a device whose
// section names it does not open and says it with the key, as for any key it
// cannot read. The second channel of a many-channel file is not read.
TEST_F(WaveLoopback, ImpulseFilesWithNoNumbersOrARateOfZeroAreRefusedWithTheDevicesMessage) {
    TempDir dir;
    plat::Profile p("SorvSoftware", "Impulse", dir.path);
    lb.ReadSettingsOnOpen([&p]() -> plat::Profile& { return p; });
    std::filesystem::create_directories(p.FilePath().parent_path());
    // Writes the bit patterns of the floats, so NaN and the infinities reach the file unchanged.
    auto floats = [](std::initializer_list<float> values) {
        std::string b;
        for (float v : values) PutLe(b, std::bit_cast<std::uint32_t>(v), 4);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Samples are counted from 0 in the messages: the NaN in third place is sample 2. In the
    // two-channel file the frames are (0.5, NaN) and (-0.25, infinity), so the first channel alone
    // gives two usable taps.
    const struct {
        const char* name;
        std::string bytes;
        const char* said;  // nullptr: taken
    } files[] = {
        {"nan.wav", Wav(3, 1, 32, floats({0.5f, 0.25f, nan}), 12), "sample 2 of the WAV file is not a finite number"},
        {"inf.wav", Wav(3, 1, 32, floats({inf, 0.25f}), 8), "sample 0 of the WAV file is not a finite number"},
        {"minus-inf.wav", Wav(3, 1, 32, floats({0.5f, -inf}), 8), "sample 1 of the WAV file is not a finite number"},
        {"rate0.wav", Wav(3, 1, 32, floats({0.5f, 0.25f}), 8, 0), "the WAV file's sample rate is 0"},
        {"second-channel-nan.wav", Wav(3, 2, 32, floats({0.5f, nan, -0.25f, inf}), 16), nullptr},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        Write(dir.path / f.name, f.bytes);
        // Filled beforehand, so that the check further down can tell that a refused file leaves
        // the caller's taps alone.
        std::vector<double> ir = {0.125};
        std::string error;
        const bool ok = LoopbackReadImpulse(dir.path / f.name, ir, error);
        // The same file is tried a second time by way of the settings, so the reader and the
        // device are shown to agree on it.
        Write(p.FilePath(), "[Loopback]\nLeftImpulseFile=s:" + (dir.path / f.name).string() + "\n");
        ::testing::internal::CaptureStderr();
        const int opened = WaveOutOpen(2, 2, 48000, contract::Fill, 0);
        ::testing::internal::GetCapturedStderr();
        WaveOutClose();
        if (!f.said) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(ir, (std::vector<double>{0.5, -0.25}));
            EXPECT_EQ(opened, 0) << WaveErrorText();
            EXPECT_EQ(lb.Settings().left.fir, ir);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, f.said);
        EXPECT_EQ(ir, (std::vector<double>{0.125}));
        EXPECT_EQ(opened, kWaveErrSettings);
        EXPECT_NE(std::string(WaveErrorText()).find(std::string("LeftImpulseFile: ") + f.said), std::string::npos) << WaveErrorText();
    }
}

// The loopback applies an impulse file tap for tap at the stream's rate and
// does not resample: a file at another rate than the stream's refuses the
// open of either side, naming the key and both rates on stderr and in the
// device's message, and the settings stay as they were. A file at the
// stream's rate is taken, at 48 kHz as at 44.1 kHz.
TEST_F(WaveLoopback, AnImpulseFileAtAnotherRateThanTheStreamsIsRefusedNamingBothRates) {
    TempDir dir;
    plat::Profile p("SorvSoftware", "ImpulseRate", dir.path);
    lb.ReadSettingsOnOpen([&p]() -> plat::Profile& { return p; });
    std::filesystem::create_directories(p.FilePath().parent_path());
    std::string two;
    PutLe(two, 16384, 2);
    PutLe(two, static_cast<std::uint16_t>(-8192), 2);
    const std::vector<double> taps = {0.5, -0.25};
    // Covers both sides and both channels, with rates far apart in either direction. 1 Hz against
    // 1000 and 10 MHz against 768000 show that no large or small ratio slips through.
    const struct {
        std::uint32_t fileRate;
        int streamRate;
        const char* side;
        bool input;  // the side opened: the input, else the output
        bool taken;
    } cases[] = {
        {48000, 48000, "Left", false, true},      {44100, 48000, "Left", false, false},
        {1, 48000, "Left", true, false},          {10000000, 48000, "Right", false, false},
        {48000, 44100, "Right", true, false},     {44100, 44100, "Right", true, true},
        {10000000, 768000, "Left", false, false}, {1, 1000, "Left", true, false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.side) + "-" + std::to_string(c.fileRate) + ".wav";
        SCOPED_TRACE(name + " in a stream of " + std::to_string(c.streamRate) + " Hz");
        Write(dir.path / name, Wav(1, 1, 16, two, 4, c.fileRate));
        Write(p.FilePath(), "[Loopback]\n" + std::string(c.side) + "ImpulseFile=s:" + (dir.path / name).string() + "\n");
        // Holds what the last accepted case left behind, so a refusal is compared with real
        // settings and not just with the defaults.
        const LoopbackSettings before = lb.Settings();
        ::testing::internal::CaptureStderr();
        const int opened = c.input ? WaveInOpen(2, 2, c.streamRate, contract::Consume, 0)
                                   : WaveOutOpen(2, 2, c.streamRate, contract::Fill, 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string text = WaveErrorText();
        // Has to be read before the two closes, which would make it false in every case.
        const bool wasOpen = c.input ? WaveIsInputOpen() : WaveIsOutputOpen();
        WaveInClose();
        WaveOutClose();
        // Only the channel named in the file is looked at; the file is written anew for each case
        // with a single key.
        const LoopbackChannel& ch = std::string(c.side) == "Left" ? lb.Settings().left : lb.Settings().right;
        if (c.taken) {
            EXPECT_EQ(opened, 0) << text;
            EXPECT_EQ(ch.fir, taps);
            EXPECT_EQ(ch.impulseRate, c.fileRate);
            continue;
        }
        const std::string said = std::string(c.side) + "ImpulseFile: the WAV file's sample rate is " +
                                 std::to_string(c.fileRate) + " Hz, the stream's " + std::to_string(c.streamRate) +
                                 " Hz (the loopback does not resample)";
        EXPECT_EQ(opened, kWaveErrSettings);
        EXPECT_FALSE(wasOpen);
        EXPECT_NE(text.find("[Loopback] " + said), std::string::npos) << text;
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_TRUE(lb.Settings() == before) << "the refused file's settings were taken";
    }
}

// An impulse file whose data chunk announces more bytes than the file holds
// (128 announced, 82 held) is taken with the whole frames it holds: the
// device opens, an impulse played through the channel comes back as exactly
// those samples of the first channel (a partial last frame is no tap), and
// the truncation is said once on stderr, with the samples used. A file that
// holds no whole frame is refused with the device's message.
TEST_F(WaveLoopback, ATruncatedImpulseFileIsTakenWithTheSamplesItHoldsAndSaidSo) {
    TempDir dir;
    plat::Profile p("SorvSoftware", "ImpulseTruncated", dir.path);
    lb.ReadSettingsOnOpen([&p]() -> plat::Profile& { return p; });
    std::filesystem::create_directories(p.FilePath().parent_path());
    // 82 bytes hold 41 frames of 2 bytes, 20 of 4 with 2 left over, 27 of 3 with 1 left over, and
    // 13 of 6 with 4 left over. In the last two cases not even one frame is complete.
    const struct {
        const char* name;
        int tag, channels, bits;
        std::size_t held;      // bytes of the data chunk the file holds
        std::size_t taps;      // whole frames among them; 0 = refused
    } cases[] = {
        {"pcm16-mono.wav", 1, 1, 16, 82, 41},   {"pcm16-stereo.wav", 1, 2, 16, 82, 20},
        {"pcm24-mono.wav", 1, 1, 24, 82, 27},   {"pcm24-stereo.wav", 1, 2, 24, 82, 13},
        {"float-mono.wav", 3, 1, 32, 82, 20},   {"pcm24-two-bytes.wav", 1, 1, 24, 2, 0},
        {"pcm16-stereo-three-bytes.wav", 1, 2, 16, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame i of the first channel holds a value of its own (sign
        // alternating, every byte used); the second channel its negative. The
        // chunk announces 128 bytes; the file ends after `held` of them.
        std::string data;
        std::vector<double> held;
        for (int i = 0; data.size() < 128; ++i) {
            // 1000, -1337, 1674 and so on. At most 64 frames are made, so the largest size is
            // 22231 and fits 16 bits.
            const std::int32_t v = (i % 2 ? -1 : 1) * (1000 + 337 * i);
            double x = 0;
            for (int ch = 0; ch < c.channels; ++ch) {
                const std::int32_t s = ch == 0 ? v : -v;
                if (c.tag == 3) {
                    PutLe(data, std::bit_cast<std::uint32_t>(static_cast<float>(s) / 32768.0f), 4);
                    if (ch == 0) x = s / 32768.0;
                } else if (c.bits == 16) {
                    PutLe(data, static_cast<std::uint32_t>(s), 2);
                    if (ch == 0) x = s / 32768.0;
                } else {
                    // For frame 0 this is 1000 x 256 + 1 = 256001. A reader that used only the
                    // upper two bytes would lose the 1 and fail the comparison.
                    const std::int32_t s24 = s * 256 + (i + 1);  // the low byte carries the frame number
                    PutLe(data, static_cast<std::uint32_t>(s24), 3);
                    if (ch == 0) x = s24 / 8388608.0;
                }
            }
            // The size is taken after the frame is written, so a frame counts only if its last
            // byte is inside the file: with 6-byte frames the 13th ends at 78, the 14th at 84,
            // beyond 82.
            if (data.size() <= c.held) held.push_back(x);
        }
        // Compares the frames counted here with the number worked out in the table, before either
        // is used to judge the device.
        ASSERT_EQ(held.size(), c.taps);
        Write(dir.path / c.name, Wav(c.tag, c.channels, c.bits, data.substr(0, c.held), 128));
        // Latency 0 puts the first tap at frame 0 of the recording.
        Write(p.FilePath(), "[Loopback]\nLatency=i:0\nLeftImpulseFile=s:" + (dir.path / c.name).string() + "\n");

        if (c.taps == 0) {
            const LoopbackSettings before = lb.Settings();
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(WaveInOpen(2, 5, 48000, contract::Consume, 0), kWaveErrSettings);
            const std::string err = ::testing::internal::GetCapturedStderr();
            const std::string said = "LeftImpulseFile: the WAV file is truncated and holds no whole sample";
            EXPECT_FALSE(WaveIsInputOpen());
            EXPECT_NE(std::string(WaveErrorText()).find("[Loopback] " + said), std::string::npos) << WaveErrorText();
            EXPECT_NE(err.find(said), std::string::npos) << err;
            EXPECT_TRUE(lb.Settings() == before) << "the refused file's settings were taken";
            continue;
        }

        // Twice through the device's opens, as two measurements: the notice
        // is said when the file is taken, not again for the same settings.
        const std::string notice = std::string("Virtual loopback: [Loopback] LeftImpulseFile: ") + kWavTruncatedText +
                                   "; its " + std::to_string(c.taps) + " samples are used\n";
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            std::vector<float> play(2 * 64, 0.0f);
            // An impulse of 1.0 returns the taps themselves, unscaled.
            play[0] = 1.0f;  // an impulse on the left
            ::testing::internal::CaptureStderr();
            // Opens and closes both sides, so the next pass reads the section again and finds the
            // same settings. The input is opened first and reads the file; the output opens beside
            // it and does not.
            const auto rec = AsFloats(PlayRecord(2, 5, Floats(play), 2, 5, kWaveFramesPerBuffer));
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(err, run == 0 ? notice : std::string());
            EXPECT_EQ(lb.Settings().left.fir, held);
            // 128 frames reach well past the longest response of 41 taps, so the loop also shows
            // that silence follows and that no leftover bytes were turned into a tap.
            ASSERT_GE(rec.size(), 2u * 128);
            for (std::size_t i = 0; i < 128; ++i)
                EXPECT_EQ(rec[2 * i], i < held.size() ? static_cast<float>(held[i]) : 0.0f) << i;
        }
    }
}
