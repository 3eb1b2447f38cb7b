// Checks every driver under the wave device layer must pass, run against the
// virtual loopback (pumped) and against PortAudio on a JACK server (real time).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/wave_device.h"
#include "audio/wave_driver.h"
#include "audio/wave_samples.h"
#include "platform/sync.h"

namespace contract {

// How a test lets audio pass.
struct Rig {
    virtual ~Rig() = default;
    virtual int Rate() const = 0;
    // Lets `frames` pass on the device clock with the workers keeping up.
    virtual void Run(std::int64_t frames) = 0;
    // Output-to-input latency in frames when known in advance, else -1.
    virtual int Latency() const = 0;
    // Called when both directions are open, before they start.
    virtual void Opened() {}
};

// What the test callbacks play and record (the callbacks are plain functions).
struct Tape {
    std::mutex m;
    std::vector<std::uint8_t> play;  // bytes to play, then silence
    std::size_t playPos = 0;
    std::vector<std::uint8_t> rec;
    std::atomic<std::size_t> recFrames{0};
    std::vector<std::thread::id> fillThreads;
    std::atomic<int> fills{0}, consumes{0};
    int fillStopAt = 0;     // the fill returning 0 at this call (1-based), 0 = never
    int consumeStopAt = 0;
    int constantFill = 0;   // when set, each fill writes 16-bit (call number) * 256
    std::function<void(int)> onFill;     // called at each fill with its number
    std::function<void(int)> onConsume;

    void Clear() {
        std::lock_guard lock(m);
        play.clear();
        playPos = 0;
        rec.clear();
        fillThreads.clear();
        fills = consumes = 0;
        recFrames = 0;
        fillStopAt = consumeStopAt = constantFill = 0;
        onFill = nullptr;
        onConsume = nullptr;
    }
};

inline Tape& TheTape() {
    static Tape tape;
    return tape;
}

inline int Fill(void* buffer, std::uint32_t bytes, int, int) {
    Tape& t = TheTape();
    const int n = ++t.fills;
    if (t.onFill) t.onFill(n);
    std::lock_guard lock(t.m);
    t.fillThreads.push_back(std::this_thread::get_id());
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (t.constantFill) {
        const std::int16_t v = static_cast<std::int16_t>(n * 256);
        for (std::uint32_t i = 0; i + 1 < bytes; i += 2) std::memcpy(out + i, &v, 2);
    } else {
        const std::size_t have = t.playPos < t.play.size() ? t.play.size() - t.playPos : 0;
        const std::size_t k = std::min<std::size_t>(have, bytes);
        if (k) std::memcpy(out, t.play.data() + t.playPos, k);
        std::memset(out + k, 0, bytes - k);
        t.playPos += bytes;
    }
    return n == t.fillStopAt ? 0 : 1;
}

inline int Consume(void* buffer, std::uint32_t bytes, int channels, int code) {
    Tape& t = TheTape();
    const int n = ++t.consumes;
    if (t.onConsume) t.onConsume(n);
    std::lock_guard lock(t.m);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    t.rec.insert(t.rec.end(), in, in + bytes);
    t.recFrames += bytes / (channels * audio::WaveBytesPerSample(code));
    return n == t.consumeStopAt ? 0 : 1;
}

// Blocks a callback at its n-th call until released. Going out of scope it
// releases the callback and closes both sides, so a failed check cannot leave
// a worker waiting on a gate that no longer exists.
struct Gate {
    plat::Event release{plat::Event::Mode::ManualReset};
    std::atomic<bool> blocked{false};
    ~Gate() {
        release.Set();
        audio::WaveOutClose();
        audio::WaveInClose();
    }
    std::function<void(int)> At(int call) {
        return [this, call](int n) {
            if (n != call) return;
            blocked = true;
            release.Wait(10000);
            blocked = false;
        };
    }
    bool WaitBlocked() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!blocked && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return blocked;
    }
};

// A value on the 16-bit grid (q / 32768) in a sample code; every code holds it exactly.
inline void PutQ(int code, int q, std::uint8_t* p) { audio::WaveEncodeSample(code, q / 32768.0, p); }
inline int GetQ(int code, const std::uint8_t* p) {
    return static_cast<int>(std::lround(audio::WaveDecodeSample(code, p) * 32768.0));
}

// Two channels of pseudo-random values with both full-scale extremes in them.
inline std::vector<int> TestSignal(int frames) {
    std::vector<int> q(static_cast<std::size_t>(frames) * 2);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < q.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        q[i] = static_cast<int>(x >> 16) - 32768;
        if (q[i] == 0) q[i] = 1;  // keeps the start findable
    }
    q[10] = -32768;
    q[11] = 32767;
    q[21] = -32768;
    q[20] = 32767;
    return q;
}

inline std::vector<std::uint8_t> Encode(int code, const std::vector<int>& q) {
    const int bps = audio::WaveBytesPerSample(code);
    std::vector<std::uint8_t> bytes(q.size() * bps);
    for (std::size_t i = 0; i < q.size(); ++i) PutQ(code, q[i], bytes.data() + i * bps);
    return bytes;
}

inline std::vector<int> Decode(int code, const std::vector<std::uint8_t>& bytes) {
    const int bps = audio::WaveBytesPerSample(code);
    std::vector<int> q(bytes.size() / bps);
    for (std::size_t i = 0; i < q.size(); ++i) q[i] = GetQ(code, bytes.data() + i * bps);
    return q;
}

// Frame offset of `pattern`'s first 32 frames in `rec`, or -1.
inline long FindStart(const std::vector<int>& rec, const std::vector<int>& pattern) {
    const std::size_t n = 64;  // 32 frames of two channels
    for (std::size_t i = 0; i + n <= rec.size(); i += 2)
        if (std::equal(pattern.begin(), pattern.begin() + n, rec.begin() + i)) return static_cast<long>(i / 2);
    return -1;
}

// Buffers come back in order with no loss, and what was played comes back
// sample-exact after the latency, full-scale values included.
inline void RoundTrip(Rig& rig, int code, int frames) {
    SCOPED_TRACE("sample code " + std::to_string(code));
    Tape& t = TheTape();
    t.Clear();
    const std::vector<int> q = TestSignal(frames);
    t.play = Encode(code, q);
    ASSERT_EQ(audio::WaveInOpen(2, code, rig.Rate(), Consume, 0), 0) << audio::WaveErrorText();
    ASSERT_EQ(audio::WaveOutOpen(2, code, rig.Rate(), Fill, 0), 0) << audio::WaveErrorText();
    rig.Opened();
    ASSERT_EQ(audio::WaveInStart(), 1) << audio::WaveErrorText();
    const auto caller = std::this_thread::get_id();
    ASSERT_EQ(audio::WaveOutStart(), 0) << audio::WaveErrorText();
    {
        // The eight prefill calls ran here, before the start returned.
        std::lock_guard lock(t.m);
        ASSERT_GE(t.fillThreads.size(), 8u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(t.fillThreads[i], caller);
    }
    const int latency = rig.Latency();
    rig.Run(frames + std::max(latency, 0) + 2 * audio::kWaveFramesPerBuffer);
    EXPECT_EQ(audio::WaveOutClose(), 0);
    EXPECT_EQ(audio::WaveInClose(), 0);
    EXPECT_GE(t.consumes.load(), 1);

    const std::vector<int> rec = Decode(code, t.rec);
    long start = latency;
    if (start < 0) start = FindStart(rec, q);
    ASSERT_GE(start, 0) << "the played signal did not come back";
    ASSERT_GE(rec.size(), (static_cast<std::size_t>(start) + frames) * 2) << "input lost";
    for (long i = 0; i < start * 2; ++i) ASSERT_EQ(rec[i], 0) << "sound before the signal at " << i / 2;
    long bad = 0;
    for (std::size_t i = 0; i < q.size(); ++i)
        if (rec[start * 2 + i] != q[i] && bad++ < 5)
            ADD_FAILURE() << "frame " << i / 2 << " channel " << i % 2 << ": " << rec[start * 2 + i]
                          << " != " << q[i];
    EXPECT_EQ(bad, 0);
}

// A fill returning 0: the buffers already queued still play, the one it
// filled stays with the program, and no further callback follows.
inline void FillReturningZero(Rig& rig) {
    Tape& t = TheTape();
    t.Clear();
    t.constantFill = 1;
    t.fillStopAt = 9;  // the first refill after the eight of the prefill
    ASSERT_EQ(audio::WaveInOpen(1, 2, rig.Rate(), Consume, 0), 0) << audio::WaveErrorText();
    ASSERT_EQ(audio::WaveOutOpen(1, 2, rig.Rate(), Fill, 0), 0) << audio::WaveErrorText();
    rig.Opened();
    ASSERT_EQ(audio::WaveInStart(), 1);
    ASSERT_EQ(audio::WaveOutStart(), 0);
    rig.Run(11 * audio::kWaveFramesPerBuffer + std::max(rig.Latency(), 0));
    EXPECT_EQ(t.fills.load(), 9);
    EXPECT_EQ(audio::WaveIsOutputOpen(), 1);  // stopped, still open
    EXPECT_EQ(audio::WaveOutClose(), 0);
    EXPECT_EQ(audio::WaveInClose(), 0);
    // Played: the buffers of fills 1..8, each 4096 frames of one value.
    std::vector<int> rec = Decode(2, t.rec);
    auto first = std::find_if(rec.begin(), rec.end(), [](int v) { return v != 0; });
    ASSERT_NE(first, rec.end());
    const std::size_t s = first - rec.begin();
    ASSERT_GE(rec.size(), s + 9 * 4096u);
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ(rec[s + b * 4096 + i], (b + 1) * 256) << "buffer " << b << " frame " << i;
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(rec[s + 8 * 4096 + i], 0) << "after the stop, frame " << i;
}

// At the driver interface: Reset hands back every queued header marked done,
// a partly filled input header with its recorded byte count.
inline void ResetReturnsHeaders(audio::WaveDriver& driver, int index, int rate,
                                const std::function<void()>& letSomeInputPass) {
    struct Seen {
        std::mutex m;
        std::vector<audio::WaveHeader*> done;
    } seen;
    auto doneProc = [](void* ctx, audio::WaveHeader* h) {
        auto* s = static_cast<Seen*>(ctx);
        std::lock_guard lock(s->m);
        s->done.push_back(h);
    };
    std::unique_ptr<audio::WaveStream> st;
    ASSERT_EQ(driver.Open(audio::WaveDir::In, index, 2, rate, 2, doneProc, &seen, st), 0);
    // Bigger than any block a driver hands over at once.
    const std::uint32_t bytes = 4 * 65536;
    std::vector<std::uint8_t> mem(3 * bytes);
    audio::WaveHeader h[3];
    for (int i = 0; i < 3; ++i) {
        h[i].data = mem.data() + i * bytes;
        h[i].bufferLength = bytes;
        h[i].user = i;
        EXPECT_EQ(st->Queue(&h[i]), audio::kWaveErrUnprepared);
        ASSERT_EQ(st->Prepare(&h[i]), 0);
        ASSERT_EQ(st->Queue(&h[i]), 0);
        EXPECT_TRUE(h[i].flags.load() & audio::kWhdrInQueue);
    }
    ASSERT_EQ(st->Start(), 0);
    letSomeInputPass();
    EXPECT_EQ(st->Reset(), 0);
    for (auto& x : h) {
        EXPECT_TRUE(x.flags.load() & audio::kWhdrDone);
        EXPECT_FALSE(x.flags.load() & audio::kWhdrInQueue);
    }
    {
        std::lock_guard lock(seen.m);
        ASSERT_EQ(seen.done.size(), 3u);
        EXPECT_EQ(seen.done[0], &h[0]);
        EXPECT_EQ(seen.done[2], &h[2]);
    }
    const std::uint32_t got = h[0].bytesRecorded.load();
    EXPECT_GT(got, 0u);
    EXPECT_LT(got, bytes);
    EXPECT_EQ(got % 4, 0u);
    EXPECT_EQ(h[1].bytesRecorded.load(), 0u);
    EXPECT_EQ(st->Close(), 0);
}

// Closing ends the worker promptly and frees everything; closing again is a no-op.
inline void CloseIsPromptAndIdempotent(Rig& rig) {
    Tape& t = TheTape();
    t.Clear();
    ASSERT_EQ(audio::WaveInOpen(2, 2, rig.Rate(), Consume, 0), 0) << audio::WaveErrorText();
    ASSERT_EQ(audio::WaveInStart(), 1);
    rig.Run(audio::kWaveFramesPerBuffer);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(audio::WaveInClose(), 0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_LT(ms.count(), 500);  // the worker notices the close at once, at worst after one 100 ms wait
    EXPECT_EQ(audio::WaveIsInputOpen(), 0);
    EXPECT_EQ(audio::WaveInClose(), 0);
    EXPECT_EQ(audio::WaveOutClose(), 0);
    EXPECT_EQ(audio::WaveInStart(), 0);  // nothing open
}

}  // namespace contract
