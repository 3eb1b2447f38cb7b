#include "audio/wave_device.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "audio/wave_driver.h"
#include "platform/sync.h"

namespace audio {

namespace {

// Bounds of the waits for a worker thread to start or to end.
constexpr int kThreadStartWaitMs = 2000;
constexpr int kThreadEndWaitMs = 2000;

// A stream is taken for stopped when nothing came back for max(1 s, 8
// buffer lengths) while the driver held a buffer, and the worker has looked
// at least this many times in that stretch: a worker the machine's load held
// off for the whole stretch has not seen a stall, only its own delay.
constexpr int kStallMinMs = 1000;
constexpr int kStallBuffers = 8;
constexpr int kStallLooks = 10;

struct Side {
    explicit Side(WaveDir d) : dir(d) {}
    // A side left open at exit is closed the ordinary way: the stream goes
    // before the buffers it may still hold.
    ~Side();
    const WaveDir dir;

    std::mutex streamMutex;  // guards `stream` against a concurrent close
    std::unique_ptr<WaveStream> stream;

    std::atomic<bool> open{false};
    std::atomic<bool> running{false};
    std::atomic<bool> threadRunning{false};
    std::atomic<bool> refilling{false};
    bool allocated = false;

    std::unique_ptr<WaveHeader[]> headers;
    std::array<std::unique_ptr<std::uint8_t[]>, kWaveBuffers> blocks;
    std::uint32_t bufferBytes = 0;

    WaveFillProc fill = nullptr;
    WaveConsumeProc consume = nullptr;
    int channels = 0;
    int code = 0;
    std::atomic<int> lastResult{0};

    plat::Thread thread;
    plat::Event event{plat::Event::Mode::AutoReset, false};
    plat::CriticalSection cs;  // guards the finished queue
    std::array<WaveHeader*, 2 * kWaveBuffers> finished{};
    int finishedHead = 0, finishedCount = 0;
    std::atomic<int> lastIndex{-1};
    std::atomic<int> refillCursor{-1};

    // Stall watch: `traffic` counts buffers handed to and back from the
    // driver; the worker keeps the rest.
    int rate = 0;
    std::string deviceName;  // set at open, read by the worker while open
    std::atomic<std::uint32_t> traffic{0};
    std::atomic<bool> stalled{false};
    std::uint32_t seenTraffic = 0;
    int quietLooks = 0;
    std::chrono::steady_clock::time_point quietSince{};
};

std::atomic<int> gMode{4};
std::atomic<int> gExtensible{1};
std::atomic<int> gOutDevice{0};
std::atomic<int> gInDevice{0};

std::mutex gErrorMutex;
char gErrorText[kWaveErrorTextSize] = "";
std::string gStoppedText;  // guarded by gErrorMutex
std::atomic<WaveStoppedProc> gStoppedProc{nullptr};

void SetErrorText(const std::string& text) {
    std::lock_guard lock(gErrorMutex);
    const std::size_t n = std::min(text.size(), kWaveErrorTextSize - 1);
    std::memcpy(gErrorText, text.data(), n);
    gErrorText[n] = '\0';
}

int DeviceNumber(const Side& s);

std::string StoppedText(const std::string& device) { return "The sound device stopped: " + device; }

// A device that went away is named, the way a stopped stream is.
void SetError(const Side& s, const char* prefix, int code) {
    std::string system =
        code == kWaveErrGone ? StoppedText(WaveDeviceList::Name(s.dir, DeviceNumber(s))) : WaveResultText(code);
    if (system.size() > 256) system.resize(256);
    SetErrorText(std::string(prefix) + system);
}

const char* Name(const Side& s, const char* out, const char* in) {
    return s.dir == WaveDir::Out ? out : in;
}

// Driver context: only queue the header and wake the worker.
void DoneProc(void* context, WaveHeader* h) {
    Side& s = *static_cast<Side*>(context);
    if (!s.running.load()) return;
    {
        std::lock_guard lock(s.cs);
        if (s.finishedCount < static_cast<int>(s.finished.size())) {
            s.finished[(s.finishedHead + s.finishedCount) % s.finished.size()] = h;
            ++s.finishedCount;
            s.lastIndex.store(static_cast<int>(h->user));
        }
    }
    s.traffic.fetch_add(1);
    s.event.Set();
}

WaveHeader* PopFinished(Side& s) {
    std::lock_guard lock(s.cs);
    if (s.finishedCount == 0) return nullptr;
    WaveHeader* h = s.finished[s.finishedHead];
    s.finishedHead = (s.finishedHead + 1) % static_cast<int>(s.finished.size());
    --s.finishedCount;
    return h;
}

void ClearFinished(Side& s) {
    std::lock_guard lock(s.cs);
    s.finishedHead = s.finishedCount = 0;
}

// One finished buffer back to the user and, when it asks to go on, to the driver.
void Recycle(Side& s, WaveHeader* h) {
    h->flags.fetch_and(~kWhdrDone);
    if (!s.running.load()) return;
    int more;
    if (s.dir == WaveDir::Out) more = s.fill(h->data, h->bufferLength, s.channels, s.code);
    else more = s.consume(h->data, h->bytesRecorded.load(), s.channels, s.code);
    if (!more) {
        s.running.store(false);
        return;
    }
    std::lock_guard lock(s.streamMutex);
    if (!s.running.load() || !s.stream) return;
    int rc = kWaveOk;
    if (!(h->flags.load() & kWhdrPrepared)) rc = s.stream->Prepare(h);
    if (rc == kWaveOk) rc = s.stream->Queue(h);
    if (rc != kWaveOk) s.running.store(false);
    s.traffic.fetch_add(1);
}

void Drain(Side& s) {
    if (s.refilling.exchange(true)) return;
    while (WaveHeader* h = PopFinished(s)) Recycle(s, h);
    s.refilling.store(false);
}

bool DriverHolds(const Side& s) {
    for (int i = 0; i < kWaveBuffers && s.headers; ++i)
        if (s.headers[i].flags.load() & kWhdrInQueue) return true;
    return false;
}

// The side's device stopped: no callback any more, the text, the notice
// (once, whoever finds it first).
void ReportStopped(Side& s) {
    if (s.stalled.exchange(true)) return;
    s.running.store(false);
    const std::string text = StoppedText(s.deviceName);
    SetErrorText(text);
    {
        std::lock_guard lock(gErrorMutex);
        gStoppedText = text;
    }
    if (WaveStoppedProc proc = gStoppedProc.load()) proc(s.dir == WaveDir::Out);
}

// One look of the worker at a running side (worker thread).
void WatchStall(Side& s) {
    const auto now = std::chrono::steady_clock::now();
    const std::uint32_t traffic = s.traffic.load();
    if (!s.running.load() || s.stalled.load()) {
        s.quietLooks = 0;
        return;
    }
    if (traffic != s.seenTraffic || !DriverHolds(s)) {
        s.seenTraffic = traffic;
        s.quietLooks = 0;
        s.quietSince = now;
    } else {
        ++s.quietLooks;
    }
    const int bufferMs = s.rate > 0 ? kStallBuffers * kWaveFramesPerBuffer * 1000 / s.rate : 0;
    const bool longQuiet = s.quietLooks >= kStallLooks &&
                           now - s.quietSince >= std::chrono::milliseconds(std::max(kStallMinMs, bufferMs));
    {
        // A close holds the lock while the driver hands back its buffers; the
        // watch looks again next time rather than wait for it.
        std::unique_lock lock(s.streamMutex, std::try_to_lock);
        if (!lock || !s.stream || !s.stream->SelfClocked()) return;
        if (!longQuiet && !s.stream->Lost()) return;
        s.stream->MarkStalled();
    }
    ReportStopped(s);
}

// Whether the side's device stopped: reported already, or its host says so
// now (reported then, as the watch would).
bool SideStopped(Side& s) {
    if (!s.open.load()) return false;
    if (s.stalled.load()) return true;
    if (!s.running.load()) return false;
    {
        std::unique_lock lock(s.streamMutex, std::try_to_lock);
        if (!lock || !s.stream || !s.stream->SelfClocked() || !s.stream->Lost()) return false;
        s.stream->MarkStalled();
    }
    ReportStopped(s);
    return true;
}

void WorkerLoop(Side& s) {
    s.threadRunning.store(true);
    s.seenTraffic = s.traffic.load();
    s.quietLooks = 0;
    s.quietSince = std::chrono::steady_clock::now();
    while (s.open.load()) {
        if (s.event.Wait(100) && s.lastIndex.load() != -1) Drain(s);
        WatchStall(s);
    }
    s.threadRunning.store(false);
}

bool WaitFlag(const std::atomic<bool>& flag, bool value, int pollMs, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (flag.load() != value) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

void FreeBuffers(Side& s) {
    s.headers.reset();
    for (auto& b : s.blocks) b.reset();
    s.allocated = false;
}

bool AllocBuffers(Side& s) {
    try {
        s.headers = std::make_unique<WaveHeader[]>(kWaveBuffers);
        for (int i = 0; i < kWaveBuffers; ++i) {
            s.blocks[i] = std::make_unique<std::uint8_t[]>(s.bufferBytes);  // zero-filled
            WaveHeader& h = s.headers[i];
            h.data = s.blocks[i].get();
            h.bufferLength = s.bufferBytes;
            h.user = static_cast<std::uintptr_t>(i);
        }
    } catch (const std::bad_alloc&) {
        FreeBuffers(s);
        return false;
    }
    s.allocated = true;
    return true;
}

// A start on a side that already ran: the driver hands back what it still
// holds before any buffer is written again, and no stale finished buffer is
// left for the worker. Running is already clear.
void TakeBackFromDriver(Side& s, WaveStream& st) {
    bool held = false;
    for (int i = 0; i < kWaveBuffers; ++i) held = held || (s.headers[i].flags.load() & kWhdrInQueue);
    if (held) st.Reset();
    ClearFinished(s);
}

int DeviceNumber(const Side& s) { return s.dir == WaveDir::Out ? gOutDevice.load() : gInDevice.load(); }

int Query(WaveDir dir, int number, int channels, int sampleCode, int rate) {
    WaveDriver* driver = nullptr;
    int index = 0;
    if (!WaveDeviceList::Resolve(dir, number, driver, index)) return kWaveErrBadDevice;
    return driver->QueryFormat(dir, index, channels, rate, sampleCode);
}

int QuerySide(Side& s, int channels, int sampleCode, int rate, std::uint32_t mask) {
    const WaveFormat f = WaveMakeFormat(rate, channels, sampleCode, mask);
    if (!WaveCheckFormat(f) || WaveBytesPerSample(sampleCode) == 0) {
        SetErrorText(std::string(Name(s, "waveOutQuerry", "waveInQuerry")) +
                     WaveResultText(kWaveErrBadFormat));
        return kWaveErrBadFormat;
    }
    const int rc = Query(s.dir, DeviceNumber(s), channels, sampleCode, rate);
    if (rc) SetError(s, Name(s, "waveOutQuerry", "waveInQuerry"), rc);
    return rc;
}

// Closes the driver stream and forgets it.
int CloseStream(Side& s) {
    std::lock_guard lock(s.streamMutex);
    int rc = kWaveOk;
    if (s.stream) rc = s.stream->Close();
    s.stream.reset();
    return rc;
}

int CloseSide(Side& s);

int OpenSide(Side& s, int channels, int sampleCode, int rate, WaveFillProc fill,
             WaveConsumeProc consume, std::uint32_t mask) {
    const bool out = s.dir == WaveDir::Out;
    // 0. An open side is closed first, so the driver gives back every buffer
    //    before new ones replace them.
    if (s.open.load()) CloseSide(s);
    // 1. Remember the request.
    const int bps = WaveBytesPerSample(sampleCode);
    s.bufferBytes = static_cast<std::uint32_t>(kWaveFramesPerBuffer) * static_cast<std::uint32_t>(bps) *
                    static_cast<std::uint32_t>(std::max(channels, 0));
    s.fill = fill;
    s.consume = consume;
    s.channels = channels;
    s.code = sampleCode;
    s.open.store(false);
    s.running.store(false);
    s.threadRunning.store(false);
    s.stalled.store(false);
    s.rate = rate;
    s.deviceName = WaveDeviceList::Name(s.dir, DeviceNumber(s));
    // 2. Build and check the format.
    const WaveFormat f = WaveMakeFormat(rate, channels, sampleCode, mask);
    if (!WaveCheckFormat(f) || bps == 0 || (out ? !fill : !consume)) {
        SetErrorText(std::string(out ? "waveOutOpen" : "waveInOpen: ") + "invalid wave format (" +
                     std::to_string(channels) + " channels, sample format " + std::to_string(sampleCode) +
                     ", " + std::to_string(rate) + " Hz)");
        s.lastResult.store(1);
        return 1;
    }
    // 3. Ask the device.
    WaveDriver* driver = nullptr;
    int index = 0;
    int rc = WaveDeviceList::Resolve(s.dir, DeviceNumber(s), driver, index)
                 ? driver->QueryFormat(s.dir, index, channels, rate, sampleCode)
                 : kWaveErrBadDevice;
    if (rc) {
        SetError(s, out ? "waveOutQuerry" : "waveInQuerry", rc);
        s.lastResult.store(rc);
        return rc;
    }
    // 4. Output buffers come before the device, input buffers after it.
    if (out && !AllocBuffers(s)) {
        SetErrorText("Not enough memory for output buffers !");
        s.lastResult.store(1);
        return 1;
    }
    ClearFinished(s);
    s.event.Reset();
    s.lastIndex.store(-1);
    // 6. Open the device.
    std::unique_ptr<WaveStream> stream;
    rc = driver->Open(s.dir, index, channels, rate, sampleCode, DoneProc, &s, stream);
    if (rc) {
        SetError(s, out ? "waveOutOpen" : "waveInOpen: ", rc);
        if (const std::string detail = driver->ErrorDetail(); !detail.empty())
            SetErrorText(std::string(WaveErrorText()) + " " + detail);
        FreeBuffers(s);
        s.lastResult.store(rc);
        return rc;
    }
    {
        std::lock_guard lock(s.streamMutex);
        s.stream = std::move(stream);
    }
    if (!out && !AllocBuffers(s)) {
        CloseStream(s);
        SetErrorText("Not enough memory for recording buffers !");
        s.lastResult.store(1);
        return 1;
    }
    // 7. Open; the worker runs while the side is open.
    s.open.store(true);
    s.thread.Join();
    if (!s.thread.Start([&s] { WorkerLoop(s); }, true)) {
        s.open.store(false);
        CloseStream(s);
        FreeBuffers(s);
        SetErrorText(out ? "Cannot start the output thread" : "Cannot start the recording thread");
        s.lastResult.store(1);
        return 1;
    }
    s.lastResult.store(0);
    return 0;
}

// Stops the side, takes every header back from the driver, closes the
// device, ends the worker and frees the buffers.
int CloseSide(Side& s) {
    if (!s.open.load()) return 0;
    const bool out = s.dir == WaveDir::Out;
    s.running.store(false);
    {
        std::lock_guard lock(s.streamMutex);
        const int rc = s.stream ? s.stream->Reset() : kWaveErrInvalHandle;
        if (rc) SetError(s, out ? "WaveOutReset: " : "Cannot Reset WaveIn: ", rc);
    }
    {
        std::lock_guard slock(s.streamMutex);
        std::lock_guard lock(s.cs);
        for (int i = 0; i < kWaveBuffers && s.headers; ++i) {
            WaveHeader& h = s.headers[i];
            for (int k = 0; k < 5 && (h.flags.load() & kWhdrInQueue); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (s.stream) s.stream->Unprepare(&h);
        }
    }
    // Closing the stream is what proves the driver holds no header any more.
    const int rc = CloseStream(s);
    if (rc) SetError(s, out ? "Cannot Close Out Device:" : "Cannot Close WaveIn: ", rc);
    s.open.store(false);
    s.event.Set();  // the worker sees the cleared flag at once
    WaitFlag(s.threadRunning, false, 5, kThreadEndWaitMs);
    s.thread.Join();
    FreeBuffers(s);
    ClearFinished(s);
    s.lastIndex.store(-1);
    s.refillCursor.store(-1);
    s.lastResult.store(rc);
    return rc;
}

Side::~Side() {
    CloseSide(*this);
    running.store(false);
    open.store(false);
    event.Set();
    thread.Join();
}

// Defined after every other module variable, so they are destroyed first and
// their close at exit still finds the error text and its lock.
Side gOut(WaveDir::Out);
Side gIn(WaveDir::In);

}  // namespace

void WaveSetStoppedProc(WaveStoppedProc proc) { gStoppedProc.store(proc); }

bool WaveDeviceStopped() {
    const bool in = SideStopped(gIn);
    return SideStopped(gOut) || in;
}

std::string WaveStoppedText() {
    std::lock_guard lock(gErrorMutex);
    return gStoppedText;
}

void WaveSetCallbackMode(int modeBits) {
    if (modeBits > 0) gMode.store(modeBits);
}
int WaveGetCallbackMode() { return gMode.load(); }
void WaveSetOutDevice(int number) { gOutDevice.store(number); }
void WaveSetInDevice(int number) { gInDevice.store(number); }
int WaveGetOutDevice() { return gOutDevice.load(); }
int WaveGetInDevice() { return gInDevice.load(); }
void WaveSetExtensible(int on) { gExtensible.store(on ? 1 : 0); }
int WaveGetExtensible() { return gExtensible.load(); }
int WaveIsOutputOpen() { return gOut.open.load() ? 1 : 0; }
int WaveIsInputOpen() { return gIn.open.load() ? 1 : 0; }
int WaveInFramesPerBuffer() { return kWaveFramesPerBuffer; }

namespace {
std::uint32_t StatusCountOf(Side& s) {
    std::lock_guard lock(s.streamMutex);
    return s.stream ? s.stream->StatusCount() : 0;
}
}  // namespace
std::uint32_t WaveInOverflowCount() { return StatusCountOf(gIn); }
std::uint32_t WaveOutUnderflowCount() { return StatusCountOf(gOut); }
const char* WaveErrorText() { return gErrorText; }

int WaveOutGetNumDevs() { return WaveDeviceList::Count(WaveDir::Out); }
int WaveInGetNumDevs() { return WaveDeviceList::Count(WaveDir::In); }
std::string WaveOutDeviceName(int number) { return WaveDeviceList::Name(WaveDir::Out, number); }
std::string WaveInDeviceName(int number) { return WaveDeviceList::Name(WaveDir::In, number); }

WaveFormat WaveMakeFormat(int rate, int channels, int sampleCode, std::uint32_t channelMask) {
    const int b = WaveBytesPerSample(sampleCode) ? WaveBytesPerSample(sampleCode) : sampleCode;
    WaveFormat f;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samplesPerSec = static_cast<std::uint32_t>(rate);
    f.blockAlign = static_cast<std::uint16_t>(channels * b);
    f.avgBytesPerSec = static_cast<std::uint32_t>(rate) * f.blockAlign;
    f.bitsPerSample = static_cast<std::uint16_t>(8 * b);
    if (gExtensible.load()) {
        f.formatTag = kWaveFormatExtensible;
        f.cbSize = 22;
        f.validBitsPerSample = static_cast<std::uint16_t>(8 * b);
        f.channelMask = channels == 2 ? 3u : channelMask;
        f.subFormat = sampleCode == 5 ? WaveSubFormat::Float : WaveSubFormat::Pcm;
    } else {
        f.formatTag = sampleCode == 5 ? kWaveFormatFloat : kWaveFormatPcm;
        f.cbSize = 0;
    }
    return f;
}

int WaveCheckFormat(const WaveFormat& f) {
    if (f.channels == 0 || f.samplesPerSec == 0 || f.avgBytesPerSec == 0 || f.blockAlign == 0 ||
        f.cbSize > 1024)
        return 0;
    const std::uint64_t expected =
        static_cast<std::uint64_t>(f.channels) * f.bitsPerSample * f.samplesPerSec / 8;
    if (f.formatTag == kWaveFormatPcm || f.formatTag == kWaveFormatFloat) {
        return f.cbSize == 0 && f.bitsPerSample % 8 == 0 && f.channels <= 2 &&
                       f.avgBytesPerSec == expected
                   ? 1
                   : 0;
    }
    if (f.formatTag == kWaveFormatExtensible) {
        if (f.cbSize < 22 || f.validBitsPerSample == 0 || f.validBitsPerSample > f.bitsPerSample) return 0;
        if (f.subFormat == WaveSubFormat::Pcm || f.subFormat == WaveSubFormat::Float)
            return f.avgBytesPerSec == expected ? 1 : 0;
        return 1;
    }
    return 1;
}

int WaveOutQuery(int channels, int sampleCode, int rate, std::uint32_t channelMask) {
    return QuerySide(gOut, channels, sampleCode, rate, channelMask);
}

int WaveInQuery(int channels, int sampleCode, int rate, std::uint32_t channelMask) {
    return QuerySide(gIn, channels, sampleCode, rate, channelMask);
}

int WaveOutOpen(int channels, int sampleCode, int rate, WaveFillProc fill, std::uint32_t channelMask) {
    return OpenSide(gOut, channels, sampleCode, rate, fill, nullptr, channelMask);
}

int WaveInOpen(int channels, int sampleCode, int rate, WaveConsumeProc consume,
               std::uint32_t channelMask) {
    return OpenSide(gIn, channels, sampleCode, rate, nullptr, consume, channelMask);
}

int WaveOutStart() {
    Side& s = gOut;
    if (const int last = s.lastResult.load()) return last;  // the stored failure, not 0
    if (!s.open.load()) {
        SetError(s, "waveOutWrite:", kWaveErrInvalHandle);
        return kWaveErrInvalHandle;
    }
    s.refillCursor.store(-1);
    s.lastIndex.store(-1);
    s.running.store(false);
    s.stalled.store(false);
    std::unique_lock lock(s.streamMutex);
    WaveStream& st = *s.stream;
    TakeBackFromDriver(s, st);
    const bool paused = st.Pause() == kWaveOk;
    for (int i = 0; i < kWaveBuffers; ++i) {
        WaveHeader& h = s.headers[i];
        const int rc = st.Prepare(&h);
        if (rc) {
            SetError(s, "waveOutPrepareHeader:", rc);
            for (int k = 0; k < i; ++k) st.Unprepare(&s.headers[k]);
            if (paused) st.Restart();
            return rc;
        }
        s.fill(h.data, h.bufferLength, s.channels, s.code);  // the prefill: result ignored
    }
    for (int i = 0; i < kWaveBuffers; ++i) {
        const int rc = st.Queue(&s.headers[i]);
        if (rc) {
            SetError(s, "waveOutWrite:", rc);
            if (paused) st.Restart();
            return rc;
        }
    }
    lock.unlock();
    if (!WaitFlag(s.threadRunning, true, 2, kThreadStartWaitMs)) {
        SetErrorText("waveOutRestart: the output thread does not run");
        return 1;
    }
    // Running before the restart, so the first completion is not missed.
    s.running.store(true);
    if (paused) {
        lock.lock();
        const int rc = st.Restart();
        if (rc) {
            s.running.store(false);
            SetError(s, "waveOutRestart:", rc);
            return rc;
        }
    }
    return 0;
}

int WaveInStart() {
    Side& s = gIn;
    if (s.lastResult.load() || !s.open.load()) return 0;
    s.refillCursor.store(-1);
    s.lastIndex.store(-1);
    s.running.store(false);
    s.stalled.store(false);
    std::unique_lock lock(s.streamMutex);
    WaveStream& st = *s.stream;
    TakeBackFromDriver(s, st);
    for (int i = 0; i < kWaveBuffers; ++i) {
        WaveHeader& h = s.headers[i];
        int rc = st.Prepare(&h);
        const char* what = "waveInPrepareHeader:";
        if (rc == kWaveOk) {
            rc = st.Queue(&h);
            what = "waveInAddBuffer:";
        }
        if (rc) {
            SetError(s, what, rc);
            st.Reset();  // hands back what was added, so it can be unprepared
            for (int k = 0; k <= i; ++k) st.Unprepare(&s.headers[k]);
            return 0;
        }
    }
    lock.unlock();
    if (!WaitFlag(s.threadRunning, true, 2, kThreadStartWaitMs)) {
        SetErrorText("waveInStart: the recording thread does not run");
        return 0;
    }
    s.running.store(true);
    lock.lock();
    const int rc = st.Start();
    if (rc) {
        s.running.store(false);
        SetError(s, "waveInStart:", rc);
        return 0;
    }
    return 1;
}

int WaveOutClose() { return CloseSide(gOut); }
int WaveInClose() { return CloseSide(gIn); }

}  // namespace audio
