#include "audio/driver_portaudio.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>
#include <semaphore.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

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

class PaWaveStream : public WaveStream {
public:
    PaWaveStream(WaveDir dir, int channels, int code, bool convert, WaveDoneProc done, void* context)
        : dir_(dir), channels_(channels), code_(code), bps_(WaveBytesPerSample(code)),
          frameBytes_(channels * WaveBytesPerSample(code)), convert_(convert), done_(done),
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

    int Queue(WaveHeader* h) override {
        if (!h || !h->data) return kWaveErrInvalParam;
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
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
        paused_.store(false);
        return dir_ == WaveDir::Out ? EnsureActiveLocked() : kWaveOk;
    }
    int Start() override {
        std::lock_guard lock(control_);
        if (!pa_) return kWaveErrInvalHandle;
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
        const PaError e = Pa_CloseStream(pa_);
        pa_ = nullptr;
        if (rc == kWaveOk) rc = MapError(e);
        notifierRun_.store(false);
        sem_post(&wake_);
        notifier_.Join();
        return rc;
    }

private:
    int EnsureActiveLocked() {
        if (active_) return kWaveOk;
        const PaError e = Pa_StartStream(pa_);
        if (e != paNoError) return MapError(e);
        active_ = true;
        return kWaveOk;
    }
    int HaltLocked() {
        if (!active_) return kWaveOk;
        active_ = false;
        return MapError(Pa_AbortStream(pa_));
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
        // The sound card lost input or played silence the program did not give.
        const PaStreamCallbackFlags lost = s->dir_ == WaveDir::In ? paInputOverflow : paOutputUnderflow;
        if (flags & lost) s->status_.fetch_add(1, std::memory_order_relaxed);
        if (s->dir_ == WaveDir::Out) s->Play(static_cast<std::uint8_t*>(output), frames);
        else s->Record(static_cast<const std::uint8_t*>(input), frames);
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

    sem_t wake_;
    plat::Thread notifier_;
    std::atomic<bool> notifierRun_{false};
};

}  // namespace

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
        const bool floatHost = host && host->type == paJACK;
        Device d{i, hostName + ": " + (info->name ? info->name : "device"), floatHost};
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
    return e == paFormatIsSupported ? kWaveOk : MapError(e);
}

int PortAudioDriver::Open(WaveDir dir, int index, int channels, int rate, int sampleCode,
                          WaveDoneProc done, void* context, std::unique_ptr<WaveStream>& out) {
    const Device* d = Find(dir, index);
    if (!d) return kWaveErrBadDevice;
    if (!done) return kWaveErrInvalParam;
    if (channels < 1 || WaveBytesPerSample(sampleCode) == 0 || rate <= 0) return kWaveErrBadFormat;
    auto stream = std::make_unique<PaWaveStream>(dir, channels, sampleCode, d->floatHost, done, context);
    const int rc = stream->OpenPa(d->paIndex, rate);
    if (rc) return rc;
    out = std::move(stream);
    return kWaveOk;
}

}  // namespace audio
