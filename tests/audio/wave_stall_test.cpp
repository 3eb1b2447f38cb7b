// The wave device layer's watch over a running stream: a driver that stops
// handing buffers back is reported once, after max(1 s, 8 buffer lengths)
// and not before, and the side then closes at once; a consumer slower than
// the device, the paced virtual loopback and a loopback whose clock nobody
// pumps are never taken for a stopped device. Real time (seconds per case).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "audio/wave_driver.h"
#include "counting_callbacks.h"

using namespace audio;
using Clock = std::chrono::steady_clock;

namespace {

// A sound card of the test's own: a thread plays or fills every queued
// header `periodMs` after the previous one, until it is frozen (a server
// that went away). Its host notice is a flag.
class FreezingDriver : public WaveDriver {
public:
    explicit FreezingDriver(int periodMs) : periodMs_(periodMs) {}
    ~FreezingDriver() override { StopThread(); }

    std::atomic<bool> frozen{false};
    std::atomic<bool> lost{false};
    std::atomic<bool> markedStalled{false};
    std::atomic<Clock::rep> lastDelivery{0};  // when the last header went back

    int DeviceCount(WaveDir) override { return 1; }
    std::string DeviceName(WaveDir, int index) override { return index == 0 ? "Test card" : ""; }
    int DefaultDevice(WaveDir) override { return 0; }
    int QueryFormat(WaveDir, int index, int, int, int) override { return index == 0 ? kWaveOk : kWaveErrBadDevice; }
    int Open(WaveDir dir, int, int, int, int, WaveDoneProc done, void* context,
             std::unique_ptr<WaveStream>& out) override {
        std::lock_guard lock(m_);
        Side& s = dir == WaveDir::Out ? out_ : in_;
        s.done = done;
        s.context = context;
        s.queue.clear();
        out = std::make_unique<Stream>(*this, s);
        if (!thread_.joinable()) {
            run_ = true;
            thread_ = std::thread([this] { Loop(); });
        }
        return kWaveOk;
    }

private:
    struct Side {
        WaveDoneProc done = nullptr;
        void* context = nullptr;
        std::deque<WaveHeader*> queue;
        bool started = false;
    };
    class Stream : public WaveStream {
    public:
        Stream(FreezingDriver& d, Side& s) : d_(d), s_(s) {}
        ~Stream() override { Close(); }
        int Queue(WaveHeader* h) override {
            std::lock_guard lock(d_.m_);
            h->flags.fetch_or(kWhdrInQueue);
            h->flags.fetch_and(~kWhdrDone);
            s_.queue.push_back(h);
            return kWaveOk;
        }
        int Pause() override { return kWaveOk; }
        int Restart() override { return Start(); }
        int Start() override {
            std::lock_guard lock(d_.m_);
            s_.started = true;
            return kWaveOk;
        }
        int Stop() override { return Reset(); }
        int Reset() override {
            std::lock_guard lock(d_.m_);
            s_.started = false;
            while (!s_.queue.empty()) d_.FinishLocked(s_);
            return kWaveOk;
        }
        int Close() override { return Reset(); }
        bool Lost() override { return d_.lost.load(); }
        void MarkStalled() override { d_.markedStalled.store(true); }

    private:
        FreezingDriver& d_;
        Side& s_;
    };

    void FinishLocked(Side& s) {
        WaveHeader* h = s.queue.front();
        s.queue.pop_front();
        h->bytesRecorded.store(h->bufferLength);
        h->flags.fetch_and(~kWhdrInQueue);
        h->flags.fetch_or(kWhdrDone);
        lastDelivery.store(Clock::now().time_since_epoch().count());
        s.done(s.context, h);
    }
    void Loop() {
        while (run_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs_));
            if (frozen.load()) continue;
            std::lock_guard lock(m_);
            for (Side* s : {&out_, &in_})
                if (s->started && !s->queue.empty()) FinishLocked(*s);
        }
    }
    void StopThread() {
        run_ = false;
        if (thread_.joinable()) thread_.join();
    }

    const int periodMs_;
    std::mutex m_;
    Side out_, in_;
    std::atomic<bool> run_{false};
    std::thread thread_;
};

// What the layer reported, and when.
struct Notices {
    std::atomic<int> count{0};
    std::atomic<bool> output{false};
    std::atomic<Clock::rep> at{0};
};
Notices gNotices;
void OnStopped(bool output) {
    gNotices.output.store(output);
    gNotices.at.store(Clock::now().time_since_epoch().count());
    gNotices.count.fetch_add(1);
}

class WaveStall : public ::testing::Test {
protected:
    void SetUp() override {
        gNotices.count = 0;
        counting::consumed = 0;
        counting::consumeSleepMs = 0;
        WaveSetStoppedProc(&OnStopped);
        WaveSetInDevice(0);
        WaveSetOutDevice(0);
    }
    void TearDown() override {
        WaveInClose();
        WaveOutClose();
        WaveSetStoppedProc(nullptr);
        WaveDeviceList::SetDrivers({});
    }
    // Runs input (and output when `both`) for `ms` and returns the notices seen.
    int RunFor(WaveDriver& d, int rate, int ms, bool both) {
        WaveDeviceList::SetDrivers({&d});
        EXPECT_EQ(WaveInOpen(2, 2, rate, &counting::Consume, 0), 0) << WaveErrorText();
        if (both) {
            EXPECT_EQ(WaveOutOpen(2, 2, rate, &counting::Fill, 0), 0) << WaveErrorText();
            EXPECT_EQ(WaveOutStart(), 0) << WaveErrorText();
        }
        EXPECT_EQ(WaveInStart(), 1) << WaveErrorText();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return gNotices.count.load();
    }
};

TEST_F(WaveStall, ADriverThatStopsDeliveringIsReportedOnceAfterItsLimitAndClosesAtOnce) {
    struct Case {
        int rate;
        int limitMs;  // max(1 s, 8 buffers of 4096 frames)
        bool hostNotice;
    };
    for (const Case c : {Case{48000, 1000, false}, Case{8000, 4096, false}, Case{48000, 0, true}}) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.hostNotice ? "host notice" : "silence");
        gNotices.count = 0;
        counting::consumed = 0;
        FreezingDriver d(5);
        WaveDeviceList::SetDrivers({&d});
        ASSERT_EQ(WaveInOpen(2, 2, c.rate, &counting::Consume, 0), 0) << WaveErrorText();
        ASSERT_EQ(WaveInStart(), 1) << WaveErrorText();
        ASSERT_TRUE(counting::WaitFor([] { return counting::consumed.load() >= 20; }, 20000)) << "the driver never delivered";
        d.frozen = true;
        if (c.hostNotice) d.lost = true;
        // Generous: the worker may be held off on a loaded machine.
        ASSERT_TRUE(counting::WaitFor([] { return gNotices.count.load() > 0; }, c.limitMs + 10000)) << "no notice";
        const auto noticedAt = Clock::time_point(Clock::duration(gNotices.at.load()));
        const auto lastAt = Clock::time_point(Clock::duration(d.lastDelivery.load()));
        if (c.limitMs > 0) EXPECT_GE(noticedAt - lastAt, std::chrono::milliseconds(c.limitMs));
        EXPECT_FALSE(gNotices.output.load());
        EXPECT_TRUE(d.markedStalled.load());
        const std::string text = "The sound device stopped: Test card";
        EXPECT_EQ(WaveStoppedText(), text);
        EXPECT_EQ(std::string(WaveErrorText()), text);
        // The user's callback is not called again, even when the device comes back.
        const int consumed = counting::consumed.load();
        d.frozen = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(counting::consumed.load(), consumed);
        EXPECT_EQ(gNotices.count.load(), 1);
        const auto closing = Clock::now();
        EXPECT_EQ(WaveInClose(), 0) << WaveErrorText();
        EXPECT_LT(Clock::now() - closing, std::chrono::seconds(2));
        WaveDeviceList::SetDrivers({});
    }
}

TEST_F(WaveStall, AConsumerSlowerThanTheDeviceIsNoStall) {
    FreezingDriver d(5);
    counting::consumeSleepMs = 1500;  // the driver runs dry, waiting for buffers
    EXPECT_EQ(RunFor(d, 48000, 6000, false), 0) << WaveStoppedText();
    EXPECT_GE(counting::consumed.load(), 3);
    WaveInClose();  // before the driver goes
}

TEST_F(WaveStall, ThePacedLoopbackIsNoStallAndAnUnpumpedManualOneNeither) {
    {
        LoopbackDriver paced(LoopbackDriver::Clock::Paced);
        EXPECT_EQ(RunFor(paced, 48000, 4000, true), 0) << WaveStoppedText();
        EXPECT_GE(counting::consumed.load(), 10) << "the paced loopback did not run";
        WaveInClose();
        WaveOutClose();
    }
    counting::consumed = 0;
    LoopbackDriver manual(LoopbackDriver::Clock::Manual);
    EXPECT_EQ(RunFor(manual, 48000, 2500, true), 0) << WaveStoppedText();
    EXPECT_EQ(counting::consumed.load(), 0);
    WaveInClose();
    WaveOutClose();
}

}  // namespace
