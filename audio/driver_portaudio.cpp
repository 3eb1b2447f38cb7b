#include "audio/driver_portaudio.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <jack/jack.h>
#include <portaudio.h>
#include <semaphore.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/wave_samples.h"
#include "platform/sync.h"

namespace audio {

namespace {

extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
extern "C" void DropJackMessage(const char*) {}

int MapError(PaError e) {
    switch (e) {
    case paNoError: return kWaveOk;
    case paInvalidDevice: return kWaveErrBadDevice;
    case paInvalidChannelCount:
    case paInvalidSampleRate:
    case paSampleFormatNotSupported:
    case paBadIODeviceCombination: return kWaveErrBadFormat;
    case paDeviceUnavailable: return kWaveErrAllocated;
    case paInsufficientMemory: return kWaveErrNoMem;
    case paNotInitialized: return kWaveErrNoDriver;
    case paBadStreamPtr: return kWaveErrInvalHandle;
    default: return kWaveErrHost;
    }
}

PaSampleFormat PaFormat(int code) {
    switch (code) {
    case 2: return paInt16;
    case 3: return paInt24;
    case 4: return paInt32;
    default: return paFloat32;
    }
}

// Fixed-capacity single-producer single-consumer queue of header pointers.
class HeaderQueue {
public:
    bool Push(WaveHeader* h) {
        const std::uint32_t t = tail_.load(std::memory_order_relaxed);
        if (t - head_.load(std::memory_order_acquire) >= kSize) return false;
        slots_[t % kSize] = h;
        tail_.store(t + 1, std::memory_order_release);
        return true;
    }
    WaveHeader* Pop() {
        const std::uint32_t h = head_.load(std::memory_order_relaxed);
        if (h == tail_.load(std::memory_order_acquire)) return nullptr;
        WaveHeader* p = slots_[h % kSize];
        head_.store(h + 1, std::memory_order_release);
        return p;
    }

private:
    static constexpr std::uint32_t kSize = 64;
    std::array<WaveHeader*, kSize> slots_{};
    std::atomic<std::uint32_t> head_{0}, tail_{0};
};

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A started stream whose callback has not run for this long is taken for
// stopped when it is to be halted (a JACK stream's stop waits for a callback).
constexpr std::int64_t kSilentCallbackMs = 1000;

bool JackServerAnswers();

// One PortAudio stream. A stream whose device stopped (the layer's stall
// watch, the host's notice that its JACK server went away, a JACK callback
// silent when it is to be halted, or a JACK server that no longer answers
// when the stream is to be halted or closed: it may have died since the last
// callback, before any notice) is abandoned instead of stopped and closed:
// PortAudio's JACK host waits minutes for a dead server's
// callback in its stop and aborts the process in its close. Its headers come
// back as on a reset, PortAudio is not called for it again and the object
// is never freed (PaStreamHandle), so a callback that still came finds it.
class PaWaveStream : public WaveStream {
public:
    PaWaveStream(WaveDir dir, int channels, int code, bool convert, bool jack, WaveDoneProc done, void* context)
        : dir_(dir), channels_(channels), code_(code), bps_(WaveBytesPerSample(code)),
          frameBytes_(channels * WaveBytesPerSample(code)), convert_(convert), jack_(jack), done_(done),
          context_(context) {
        sem_init(&wake_, 0, 0);
    }
    ~PaWaveStream() override {
        Close();
        sem_destroy(&wake_);
    }

    int OpenPa(int paIndex, double rate) {
        PaStreamParameters p{};
        p.device = paIndex;
        p.channelCount = channels_;
        p.sampleFormat = convert_ ? paFloat32 : PaFormat(code_);
        const PaDeviceInfo* info = Pa_GetDeviceInfo(paIndex);
        p.suggestedLatency = info ? (dir_ == WaveDir::Out ? info->defaultHighOutputLatency
                                                          : info->defaultHighInputLatency)
                                  : 0.1;
        const PaError e = Pa_OpenStream(&pa_, dir_ == WaveDir::In ? &p : nullptr,
                                        dir_ == WaveDir::Out ? &p : nullptr, rate,
                                        paFramesPerBufferUnspecified, paDitherOff, &PaWaveStream::Callback,
                                        this);
        if (e != paNoError) {
            pa_ = nullptr;
            return MapError(e);
        }
        notifierRun_.store(true);
        if (!notifier_.Start([this] { NotifierLoop(); }, true)) {
            Pa_CloseStream(pa_);
            pa_ = nullptr;
            return kWaveErrNoMem;
        }
        return kWaveOk;
    }

    std::uint32_t StatusCount() const override { return status_.load(std::memory_order_relaxed); }

    // The host stopped a stream this side started (its callback never asks to stop).
    bool Lost() override {
        std::unique_lock lock(control_, std::try_to_lock);
        return lock && LostLocked();
    }
    void MarkStalled() override { stalled_.store(true); }
    bool Abandoned() const { return abandoned_.load(); }

    int Queue(WaveHeader* h) override {
        if (!h || !h->data) return kWaveErrInvalParam;
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
        if (abandoned_.load()) return kWaveErrGone;
        if (!(h->flags.load() & kWhdrPrepared)) return kWaveErrUnprepared;
        if (h->flags.load() & kWhdrInQueue) return kWaveErrStillPlaying;
        h->flags.fetch_and(~kWhdrDone);
        h->flags.fetch_or(kWhdrInQueue);
        h->bytesRecorded.store(0);
        if (!incoming_.Push(h)) {
            h->flags.fetch_and(~kWhdrInQueue);
            return kWaveErrNoMem;
        }
        if (dir_ == WaveDir::Out && !paused_.load()) return EnsureActiveLocked();
        return kWaveOk;
    }
    int Pause() override {
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
        paused_.store(true);
        return kWaveOk;
    }
    int Restart() override {
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
        if (abandoned_.load()) return kWaveErrGone;
        paused_.store(false);
        return dir_ == WaveDir::Out ? EnsureActiveLocked() : kWaveOk;
    }
    int Start() override {
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
        if (abandoned_.load()) return kWaveErrGone;
        return dir_ == WaveDir::In ? EnsureActiveLocked() : kWaveOk;
    }
    int Stop() override {
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
        const int rc = HaltLocked();
        if (dir_ == WaveDir::In && current_ && offset_ > 0) {
            FinishHead();
            WaitDeliveredLocked();
        }
        return rc;
    }
    int Reset() override {
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
        const int rc = HaltLocked();
        // The callback no longer runs: this thread is the only producer now.
        if (current_) FinishHead();
        while (WaveHeader* h = incoming_.Pop()) Finish(h, 0);
        WaitDeliveredLocked();
        paused_.store(false);
        return rc;
    }
    int Close() override {
        {
            std::lock_guard lock(control_);
            if (!pa_) return kWaveOk;
        }
        int rc = Reset();
        std::lock_guard lock(control_);
        // A JACK stream that never ran, or stopped cleanly, is still taken
        // down through the server: not once the server is gone.
        if (jack_ && !abandoned_.load() && !JackServerAnswers()) AbandonLocked();
        if (!abandoned_.load()) {
            const PaError e = Pa_CloseStream(pa_);
            if (rc == kWaveOk) rc = MapError(e);
        }
        pa_ = nullptr;
        notifierRun_.store(false);
        sem_post(&wake_);
        notifier_.Join();
        return rc;
    }

private:
    int EnsureActiveLocked() {
        if (active_) return kWaveOk;
        lastCallbackMs_.store(NowMs());
        const PaError e = Pa_StartStream(pa_);
        if (e != paNoError) return MapError(e);
        active_ = true;
        return kWaveOk;
    }
    bool LostLocked() { return pa_ && active_ && !abandoned_.load() && Pa_IsStreamActive(pa_) == 0; }
    int HaltLocked() {
        if (abandoned_.load()) return kWaveOk;
        const bool silent = active_ && NowMs() - lastCallbackMs_.load() > kSilentCallbackMs;
        if (stalled_.load() || LostLocked() || (jack_ && (silent || (active_ && !JackServerAnswers())))) {
            AbandonLocked();
            return kWaveOk;
        }
        if (!active_) return kWaveOk;
        active_ = false;
        return MapError(Pa_AbortStream(pa_));
    }
    // From here on the callback touches no header: it is not inside one now,
    // and every later one sees the flag (both sides sequentially consistent).
    void AbandonLocked() {
        abandoned_.store(true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (inCallback_.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        active_ = false;
    }
    // Every finished header has gone through the done callback.
    void WaitDeliveredLocked() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (delivered_.load() != finished_.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // Stream callback context: no locks, no allocation, no user code.
    void Finish(WaveHeader* h, std::uint32_t recorded) {
        h->bytesRecorded.store(recorded);
        h->flags.fetch_and(~kWhdrInQueue);
        h->flags.fetch_or(kWhdrDone);
        finished_.fetch_add(1);
        while (!doneQueue_.Push(h)) {
        }  // cannot fill: at most 64 headers are ever held
        sem_post(&wake_);
    }

    static int Callback(const void* input, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags flags, void* user) {
        auto* s = static_cast<PaWaveStream*>(user);
        s->inCallback_.store(true);
        if (s->abandoned_.load()) {
            if (output) std::memset(output, 0, frames * s->HostFrameBytes());
            s->inCallback_.store(false);
            return paContinue;
        }
        s->lastCallbackMs_.store(NowMs(), std::memory_order_relaxed);
        // The sound card lost input or played silence the program did not give.
        const PaStreamCallbackFlags lost = s->dir_ == WaveDir::In ? paInputOverflow : paOutputUnderflow;
        if (flags & lost) s->status_.fetch_add(1, std::memory_order_relaxed);
        if (s->dir_ == WaveDir::Out) s->Play(static_cast<std::uint8_t*>(output), frames);
        else s->Record(static_cast<const std::uint8_t*>(input), frames);
        s->inCallback_.store(false);
        return paContinue;
    }

    std::size_t HostFrameBytes() const {
        return static_cast<std::size_t>(channels_) * (convert_ ? sizeof(float) : static_cast<std::size_t>(bps_));
    }

    bool HeadIsFull() const {
        return current_->bufferLength - offset_ < static_cast<std::uint32_t>(frameBytes_);
    }
    void FinishHead() {
        Finish(current_, dir_ == WaveDir::In ? offset_ : 0);
        current_ = nullptr;
        offset_ = 0;
    }
    // The header being played or filled, taking the next one when needed.
    WaveHeader* Head() {
        while (!current_) {
            current_ = incoming_.Pop();
            offset_ = 0;
            if (!current_) return nullptr;
            if (HeadIsFull()) FinishHead();  // shorter than one frame
        }
        return current_;
    }
    void Advanced(unsigned long frames) {
        offset_ += static_cast<std::uint32_t>(frames * frameBytes_);
        if (HeadIsFull()) FinishHead();
    }

    void Play(std::uint8_t* out, unsigned long frames) {
        const std::size_t hostFrame = HostFrameBytes();
        if (paused_.load()) {
            std::memset(out, 0, frames * hostFrame);
            return;
        }
        while (frames > 0) {
            if (!Head()) {
                std::memset(out, 0, frames * hostFrame);  // nothing queued: silence
                return;
            }
            const std::uint32_t leftFrames = (current_->bufferLength - offset_) / frameBytes_;
            const unsigned long n = std::min<unsigned long>(frames, leftFrames);
            const std::uint8_t* src = current_->data + offset_;
            if (convert_) {
                float* dst = reinterpret_cast<float*>(out);
                for (unsigned long i = 0; i < n * channels_; ++i)
                    dst[i] = static_cast<float>(WaveDecodeSample(code_, src + i * bps_));
            } else {
                std::memcpy(out, src, n * frameBytes_);
            }
            out += n * hostFrame;
            frames -= n;
            Advanced(n);
        }
    }

    void Record(const std::uint8_t* in, unsigned long frames) {
        const std::size_t hostFrame = HostFrameBytes();
        while (frames > 0) {
            if (!Head()) return;  // nothing queued: the input is dropped
            const std::uint32_t leftFrames = (current_->bufferLength - offset_) / frameBytes_;
            const unsigned long n = std::min<unsigned long>(frames, leftFrames);
            std::uint8_t* dst = current_->data + offset_;
            if (!in) {
                std::memset(dst, 0, n * frameBytes_);
            } else if (convert_) {
                const float* src = reinterpret_cast<const float*>(in);
                for (unsigned long i = 0; i < n * channels_; ++i) WaveEncodeSample(code_, src[i], dst + i * bps_);
                in += n * hostFrame;
            } else {
                std::memcpy(dst, in, n * frameBytes_);
                in += n * hostFrame;
            }
            frames -= n;
            Advanced(n);
        }
    }

    // Hands finished headers to the layer outside the stream callback.
    void NotifierLoop() {
        for (;;) {
            while (sem_wait(&wake_) != 0) {
            }
            while (WaveHeader* h = doneQueue_.Pop()) {
                done_(context_, h);
                delivered_.fetch_add(1);
            }
            if (!notifierRun_.load()) break;
        }
    }

    const WaveDir dir_;
    const int channels_, code_, bps_, frameBytes_;
    const bool convert_;
    const bool jack_;  // PortAudio's JACK host
    const WaveDoneProc done_;
    void* const context_;

    std::mutex control_;  // non-real-time side: queue, start, stop, close
    PaStream* pa_ = nullptr;
    bool active_ = false;
    std::atomic<bool> paused_{false};

    HeaderQueue incoming_;   // layer -> stream callback
    HeaderQueue doneQueue_;  // stream callback -> notifier
    WaveHeader* current_ = nullptr;  // owned by the stream callback while active
    std::uint32_t offset_ = 0;
    std::atomic<std::uint64_t> finished_{0}, delivered_{0};
    std::atomic<std::uint32_t> status_{0};  // input overflows or output underflows
    std::atomic<bool> stalled_{false};      // the layer found it stopped
    std::atomic<bool> abandoned_{false};    // PortAudio is not called for it again
    std::atomic<bool> inCallback_{false};
    std::atomic<std::int64_t> lastCallbackMs_{0};

    sem_t wake_;
    plat::Thread notifier_;
    std::atomic<bool> notifierRun_{false};
};

// Abandoned streams, kept for the rest of the process.
std::mutex gAbandonedMutex;
std::vector<PaWaveStream*>* gAbandoned = new std::vector<PaWaveStream*>;

// What the layer holds of a PortAudio stream. An abandoned stream outlives
// it: PortAudio may still hold its callback's pointer.
class PaStreamHandle : public WaveStream {
public:
    explicit PaStreamHandle(PaWaveStream* s) : s_(s) {}
    ~PaStreamHandle() override {
        s_->Close();
        if (!s_->Abandoned()) {
            delete s_;
            return;
        }
        std::lock_guard lock(gAbandonedMutex);
        gAbandoned->push_back(s_);
    }
    int Prepare(WaveHeader* h) override { return s_->Prepare(h); }
    int Unprepare(WaveHeader* h) override { return s_->Unprepare(h); }
    int Queue(WaveHeader* h) override { return s_->Queue(h); }
    int Pause() override { return s_->Pause(); }
    int Restart() override { return s_->Restart(); }
    int Start() override { return s_->Start(); }
    int Stop() override { return s_->Stop(); }
    int Reset() override { return s_->Reset(); }
    int Close() override { return s_->Close(); }
    std::uint32_t StatusCount() const override { return s_->StatusCount(); }
    bool Lost() override { return s_->Lost(); }
    void MarkStalled() override { s_->MarkStalled(); }

private:
    PaWaveStream* const s_;
};

// Set once the server PortAudio's JACK host connected to at start-up is
// gone. The host never reconnects (the library is not initialised again),
// and a stream opened through it afterwards aborts the process in the
// host's clean-up, so from then on no JACK stream is opened.
std::atomic<bool> gJackServerLost{false};

// Whether a JACK server answers a client of ours (the default server, as
// PortAudio's JACK host uses it). Asked before a JACK stream is opened and
// before a running one is stopped, and after a JACK open failed.
bool JackServerAnswers() {
    if (gJackServerLost.load()) return false;
    jack_status_t status{};
    jack_client_t* c = jack_client_open("sorv_probe", JackNoStartServer, &status);
    if (!c) {
        gJackServerLost.store(true);
        return false;
    }
    jack_client_close(c);
    return true;
}

}  // namespace

}  // namespace audio

// PortAudio's JACK host asserts that unregistering a port succeeds when it
// takes a stream down, and unregistering fails once the server is gone: a
// stream whose open met the server's death (a stepped measurement opens its
// streams at every step) would abort the process there. This definition
// stands in for libjack's (the programs link it, so the library's calls come
// here): with the server gone nothing is left to unregister, and the port
// counts as unregistered.
extern "C" int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    using Unregister = int (*)(jack_client_t*, jack_port_t*);
    static const auto real = reinterpret_cast<Unregister>(dlsym(RTLD_NEXT, "jack_port_unregister"));
    if (audio::gJackServerLost.load()) return 0;
    const int rc = real ? real(client, port) : -1;
    return rc != 0 && !audio::JackServerAnswers() ? 0 : rc;
}

namespace audio {

bool QuietSoundLibraries() {
    static const bool quiet = [] {
        const char* debug = std::getenv("SORV_AUDIO_DEBUG");
        if (debug && *debug && std::strcmp(debug, "0") != 0) return false;
        snd_lib_error_set_handler(DropAlsaMessage);
        jack_set_error_function(DropJackMessage);
        jack_set_info_function(DropJackMessage);
        return true;
    }();
    return quiet;
}

PortAudioDriver& PortAudioDriver::Instance() {
    static PortAudioDriver instance;
    return instance;
}

// PortAudio is left initialised when the process ends. Its JACK host closes
// its client at termination and aborts the process when that fails, which it
// does whenever the server has gone away meanwhile (or was replaced by a new
// one); every stream is closed before the program ends, and the end of the
// process releases the rest.
PortAudioDriver::~PortAudioDriver() = default;

void PortAudioDriver::InitLocked() {
    if (tried_) return;
    tried_ = true;
    QuietSoundLibraries();
    if (Pa_Initialize() != paNoError) return;
    ok_ = true;
    const PaDeviceIndex n = Pa_GetDeviceCount();
    const PaDeviceIndex defOut = Pa_GetDefaultOutputDevice();
    const PaDeviceIndex defIn = Pa_GetDefaultInputDevice();
    for (PaDeviceIndex i = 0; i < n; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) continue;
        const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
        const std::string hostName = host && host->name ? host->name : "Audio";
        const bool jack = host && host->type == paJACK;
        Device d{i, hostName + ": " + (info->name ? info->name : "device"), jack, jack};
        if (info->maxOutputChannels > 0) {
            if (i == defOut) defaultOut_ = static_cast<int>(outs_.size());
            outs_.push_back(d);
        }
        if (info->maxInputChannels > 0) {
            if (i == defIn) defaultIn_ = static_cast<int>(ins_.size());
            ins_.push_back(d);
        }
    }
}

bool PortAudioDriver::Available() {
    std::lock_guard lock(mutex_);
    InitLocked();
    return ok_;
}

const PortAudioDriver::Device* PortAudioDriver::Find(WaveDir dir, int index) {
    std::lock_guard lock(mutex_);
    InitLocked();
    const auto& list = dir == WaveDir::Out ? outs_ : ins_;
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return &list[index];
}

int PortAudioDriver::DeviceCount(WaveDir dir) {
    std::lock_guard lock(mutex_);
    InitLocked();
    return static_cast<int>(dir == WaveDir::Out ? outs_.size() : ins_.size());
}

std::string PortAudioDriver::DeviceName(WaveDir dir, int index) {
    const Device* d = Find(dir, index);
    return d ? d->name : std::string();
}

int PortAudioDriver::DefaultDevice(WaveDir dir) {
    std::lock_guard lock(mutex_);
    InitLocked();
    return dir == WaveDir::Out ? defaultOut_ : defaultIn_;
}

int PortAudioDriver::QueryFormat(WaveDir dir, int index, int channels, int rate, int sampleCode) {
    const Device* d = Find(dir, index);
    if (!d) return kWaveErrBadDevice;
    if (channels < 1 || WaveBytesPerSample(sampleCode) == 0 || rate <= 0) return kWaveErrBadFormat;
    PaStreamParameters p{};
    p.device = d->paIndex;
    p.channelCount = channels;
    p.sampleFormat = d->floatHost ? paFloat32 : PaFormat(sampleCode);
    p.suggestedLatency = 0.1;
    const PaError e = Pa_IsFormatSupported(dir == WaveDir::In ? &p : nullptr,
                                           dir == WaveDir::Out ? &p : nullptr, rate);
    return e == paFormatIsSupported ? kWaveOk : HostError(*d, e);
}

int PortAudioDriver::Open(WaveDir dir, int index, int channels, int rate, int sampleCode,
                          WaveDoneProc done, void* context, std::unique_ptr<WaveStream>& out) {
    const Device* d = Find(dir, index);
    if (!d) return kWaveErrBadDevice;
    if (!done) return kWaveErrInvalParam;
    if (channels < 1 || WaveBytesPerSample(sampleCode) == 0 || rate <= 0) return kWaveErrBadFormat;
    if (d->jack && !JackServerAnswers()) return kWaveErrGone;
    auto stream = std::make_unique<PaWaveStream>(dir, channels, sampleCode, d->floatHost, d->jack, done, context);
    const int rc = stream->OpenPa(d->paIndex, rate);
    if (rc) return d->jack && !JackServerAnswers() ? kWaveErrGone : rc;
    out = std::make_unique<PaStreamHandle>(stream.release());
    return kWaveOk;
}

// PortAudio's JACK host names a server that went away a lack of memory (its
// ports cannot be registered) or an internal error.
int PortAudioDriver::HostError(const Device& d, PaError e) {
    const int rc = MapError(e);
    return d.jack && !JackServerAnswers() ? kWaveErrGone : rc;
}

}  // namespace audio
