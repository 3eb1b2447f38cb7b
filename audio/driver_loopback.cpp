#include "audio/driver_loopback.h"

#include "audio/wave_samples.h"
#include "audio/wavfile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include "platform/numbers.h"
#include "platform/profile.h"

namespace audio {

namespace {

constexpr const char* kSection = "Loopback";
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;
constexpr std::int64_t kChunk = 512;  // frames per step of the clock
// The paced clock sleeps until the next header is due, at most this long (a
// sleep of a second or more would count as the process being held up).
constexpr int kPacerMaxWaitMs = 50;

double Decode(int code, const std::uint8_t* p) { return WaveDecodeSample(code, p); }
void Encode(int code, double x, std::uint8_t* p) { WaveEncodeSample(code, x, p); }

std::string Key(const char* side, const char* name) { return std::string(side) + name; }

void ReadChannel(const plat::Profile& p, const char* side, LoopbackChannel& ch,
                 std::vector<std::string>* problems) {
    auto bad = [&](const std::string& key, const std::string& why) {
        if (problems) problems->push_back(key + ": " + why);
    };
    auto readReal = [&](const char* name, double& v, double lo, double hi) {
        const std::string key = Key(side, name);
        if (!p.Has(kSection, key)) return;
        double x = 0;
        if (!plat::ParseDouble(p.GetString(kSection, key), x) || !(x >= lo && x <= hi))
            bad(key, "not a number from " + plat::FormatGeneral(lo) + " to " + plat::FormatGeneral(hi));
        else v = x;
    };
    readReal("GainDb", ch.gainDb, -200.0, 60.0);
    readReal("NoiseDb", ch.noiseDb, -400.0, 0.0);
    ch.invert = p.GetInt(kSection, Key(side, "Invert"), ch.invert ? 1 : 0) != 0;
    const int delay = p.GetInt(kSection, Key(side, "Delay"), ch.delay);
    if (delay < 0 || delay > kLoopbackMaxLatency) bad(Key(side, "Delay"), "out of range");
    else ch.delay = delay;
    const std::string poly = p.GetString(kSection, Key(side, "Polynomial"));
    if (!poly.empty()) {
        std::istringstream in(poly);
        std::vector<double> coeffs;
        std::string word;
        bool ok = true;
        while (in >> word) {
            double a = 0;
            if (!plat::ParseDouble(word, a)) ok = false;
            coeffs.push_back(a);
        }
        if (!ok || coeffs.size() > 16) bad(Key(side, "Polynomial"), "expected up to 16 numbers");
        else ch.polynomial = coeffs;
    }
    const std::string file = p.GetString(kSection, Key(side, "ImpulseFile"));
    if (!file.empty()) {
        std::string error;
        std::vector<double> fir;
        if (LoopbackReadImpulse(file, fir, error)) {
            ch.impulseFile = file;
            ch.fir = std::move(fir);
        } else {
            bad(Key(side, "ImpulseFile"), error);
        }
    }
}

void WriteChannel(plat::Profile& p, const char* side, const LoopbackChannel& ch) {
    p.SetString(kSection, Key(side, "GainDb"), plat::FormatShortest(ch.gainDb));
    p.SetInt(kSection, Key(side, "Invert"), ch.invert ? 1 : 0);
    p.SetInt(kSection, Key(side, "Delay"), ch.delay);
    p.SetString(kSection, Key(side, "ImpulseFile"), ch.impulseFile.string());
    p.SetString(kSection, Key(side, "NoiseDb"), plat::FormatShortest(ch.noiseDb));
    std::string poly;
    for (double a : ch.polynomial) poly += (poly.empty() ? "" : " ") + plat::FormatShortest(a);
    p.SetString(kSection, Key(side, "Polynomial"), poly);
}

}  // namespace

LoopbackSettings LoopbackSettings::FromProfile(const plat::Profile& p,
                                               std::vector<std::string>* problems) {
    LoopbackSettings s;
    const int latency = p.GetInt(kSection, "Latency", s.latency);
    if (latency < 0 || latency > kLoopbackMaxLatency) {
        if (problems) problems->push_back("Latency: out of range");
    } else {
        s.latency = latency;
    }
    ReadChannel(p, "Left", s.left, problems);
    ReadChannel(p, "Right", s.right, problems);
    if (p.Has(kSection, "NetworkRref")) {
        double r = 0;
        if (!plat::ParseDouble(p.GetString(kSection, "NetworkRref"), r) || !(r >= 0.001 && r <= 1e6)) {
            if (problems) problems->push_back("NetworkRref: not a number from 0.001 to 1e+06");
        } else {
            s.networkRref = r;
        }
    }
    const std::string network = p.GetString(kSection, "LeftNetwork");
    if (!network.empty()) {
        std::string error;
        if (LoopbackParseNetwork(network, s.left.network, error)) s.left.hasNetwork = true;
        else if (problems) problems->push_back("LeftNetwork: " + error);
    }
    return s;
}

void LoopbackSettings::ToProfile(plat::Profile& p) const {
    p.SetInt(kSection, "Latency", latency);
    WriteChannel(p, "Left", left);
    WriteChannel(p, "Right", right);
    p.SetString(kSection, "NetworkRref", plat::FormatShortest(networkRref));
    p.SetString(kSection, "LeftNetwork", left.hasNetwork ? LoopbackFormatNetwork(left.network) : std::string());
}

bool LoopbackReadImpulse(const std::filesystem::path& path, std::vector<double>& out,
                         std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        error = "cannot open " + path.string();
        return false;
    }
    WavChunks chunks;
    const WavFind found = WavFindChunks(f.get(), chunks);
    if (found == WavFind::kNotWave) {
        error = "not a RIFF WAVE file";
        return false;
    }
    if (found != WavFind::kOk) {
        error = "the WAV file has no format or no data chunk";
        return false;
    }
    const WavFormatChunk& fmt = chunks.format;
    // An extensible header names its sample kind by the sub-format's first word.
    const int tag = chunks.extensible ? chunks.subFormat[0] | (chunks.subFormat[1] << 8) : fmt.formatTag;
    const int channels = fmt.channels;
    int code = 0;
    if (tag == kWavTagPcm && fmt.bitsPerSample == 16) code = 2;
    else if (tag == kWavTagPcm && fmt.bitsPerSample == 24) code = 3;
    else if (tag == kWavTagPcm && fmt.bitsPerSample == 32) code = 4;
    else if (tag == kWavTagFloat && fmt.bitsPerSample == 32) code = 5;
    if (code == 0 || channels < 1) {
        error = "unsupported WAV sample format (16/24/32-bit PCM or 32-bit float expected)";
        return false;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * WaveBytesPerSample(code);
    const std::int64_t frames = chunks.dataBytes / static_cast<std::int64_t>(frameBytes);
    if (frames == 0) {
        error = "the WAV file holds no samples";
        return false;
    }
    if (frames > kLoopbackMaxFirTaps) {
        error = "the impulse response is longer than " + std::to_string(kLoopbackMaxFirTaps) + " samples";
        return false;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(frames) * frameBytes);
    if (std::fseek(f.get(), static_cast<long>(chunks.dataOffset), SEEK_SET) != 0 ||
        std::fread(data.data(), 1, data.size(), f.get()) != data.size()) {
        error = "cannot read " + path.string();
        return false;
    }
    out.resize(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double v = Decode(code, data.data() + i * frameBytes);
        if (!std::isfinite(v)) v = 0.0;
        out[i] = v;
    }
    return true;
}

// ---------------------------------------------------------------------------

class LoopbackDriver::Stream : public WaveStream {
public:
    Stream(LoopbackDriver& d, WaveDir dir) : d_(d), dir_(dir) {}
    ~Stream() override { Close(); }
    int Queue(WaveHeader* h) override { return d_.QueueHeader(dir_, h); }
    int Pause() override { return d_.SetPaused(dir_, true); }
    int Restart() override { return d_.SetPaused(dir_, false); }
    int Start() override { return d_.SetStarted(dir_, true); }
    int Stop() override { return d_.SetStarted(dir_, false); }
    int Reset() override { return closed_ ? kWaveErrInvalHandle : d_.ResetSide(dir_); }
    std::uint32_t StatusCount() const override { return d_.StatusCount(dir_); }
    int Close() override {
        if (closed_) return kWaveOk;
        closed_ = true;
        return d_.CloseSide(dir_);
    }

private:
    LoopbackDriver& d_;
    const WaveDir dir_;
    bool closed_ = false;
};

LoopbackDriver::LoopbackDriver(Clock clock) : clock_(clock) {
    noiseRng_[0].seed(0x5eed0001);
    noiseRng_[1].seed(0x5eed0002);
    ResizeHistoryLocked();
}

LoopbackDriver::~LoopbackDriver() { StopPacer(); }

LoopbackDriver& LoopbackDriver::Instance() {
    static LoopbackDriver* instance = [] {
        auto* d = new LoopbackDriver(Clock::Paced);  // lives for the whole process
        d->SetSettings(LoopbackSettings::FromProfile(plat::AppProfile()));
        return d;
    }();
    return *instance;
}

int LoopbackDriver::DeviceCount(WaveDir) { return 1; }

std::string LoopbackDriver::DeviceName(WaveDir, int index) {
    return index == 0 ? kDeviceName : std::string();
}

int LoopbackDriver::DefaultDevice(WaveDir) { return 0; }

int LoopbackDriver::QueryFormat(WaveDir dir, int index, int channels, int rate, int sampleCode) {
    std::lock_guard lock(state_);
    if (index != 0) return kWaveErrBadDevice;
    const Side& s = SideOf(dir);
    if (s.failQuery) return s.failQuery;
    if (channels < 1 || channels > 2 || WaveBytesPerSample(sampleCode) == 0 || rate < kMinRate ||
        rate > kMaxRate)
        return kWaveErrBadFormat;
    // One clock: the other direction, when open, fixes the rate.
    const Side& other = SideOf(dir == WaveDir::Out ? WaveDir::In : WaveDir::Out);
    if (other.open && rate != rate_) return kWaveErrBadFormat;
    return kWaveOk;
}

int LoopbackDriver::Open(WaveDir dir, int index, int channels, int rate, int sampleCode,
                         WaveDoneProc done, void* context, std::unique_ptr<WaveStream>& out) {
    if (const int q = QueryFormat(dir, index, channels, rate, sampleCode)) return q;
    if (!done) return kWaveErrInvalParam;
    std::lock_guard dlock(delivery_);
    std::lock_guard lock(state_);
    Side& s = SideOf(dir);
    if (s.failOpen) return s.failOpen;
    if (s.open) return kWaveErrAllocated;
    const Side& other = SideOf(dir == WaveDir::Out ? WaveDir::In : WaveDir::Out);
    if (other.open && rate != rate_) return kWaveErrBadFormat;
    // With both sides closed the clock stood still for a time the wire knows
    // nothing of: what was in flight then has long arrived, so a side opened
    // alone starts on a silent wire and never hears a signal of an earlier run.
    if (!other.open)
        for (std::vector<double>& h : history_) std::fill(h.begin(), h.end(), 0.0);
    s.open = true;
    s.channels = channels;
    s.code = sampleCode;
    s.frameBytes = channels * WaveBytesPerSample(sampleCode);
    s.paused = false;
    s.started = false;
    s.queue.clear();
    s.offset = 0;
    s.done = done;
    s.context = context;
    rate_ = rate;
    UpdateNetworksLocked();
    out = std::make_unique<Stream>(*this, dir);
    if (clock_ == Clock::Paced) StartPacerLocked();
    return kWaveOk;
}

void LoopbackDriver::SetSettings(LoopbackSettings settings) {
    std::lock_guard dlock(delivery_);
    std::lock_guard lock(state_);
    settings.latency = std::clamp(settings.latency, 0, kLoopbackMaxLatency);
    for (LoopbackChannel* ch : {&settings.left, &settings.right}) {
        ch->delay = std::clamp(ch->delay, 0, kLoopbackMaxLatency);
        if (ch->fir.size() > static_cast<std::size_t>(kLoopbackMaxFirTaps))
            ch->fir.resize(kLoopbackMaxFirTaps);
    }
    settings_ = std::move(settings);
    networkRate_ = 0;
    if (rate_ > 0) UpdateNetworksLocked();
    ResizeHistoryLocked();
}

void LoopbackDriver::UpdateNetworksLocked() {
    if (rate_ == networkRate_) return;
    networkRate_ = rate_;
    const LoopbackChannel* chans[2] = {&settings_.left, &settings_.right};
    for (int c = 0; c < 2; ++c)
        networkFir_[c] = chans[c]->hasNetwork ? LoopbackDividerFir(chans[c]->network, settings_.networkRref, rate_,
                                                                    kLoopbackMaxFirTaps)
                                              : std::vector<double>();
    ResizeHistoryLocked();
}

const std::vector<double>& LoopbackDriver::FirOf(int channel) const {
    const LoopbackChannel& ch = channel == 0 ? settings_.left : settings_.right;
    return ch.hasNetwork ? networkFir_[channel] : ch.fir;
}

LoopbackSettings LoopbackDriver::Settings() const {
    std::lock_guard lock(state_);
    return settings_;
}

void LoopbackDriver::SetClock(Clock clock) {
    std::lock_guard lock(state_);
    if (!out_.open && !in_.open) clock_ = clock;
}

void LoopbackDriver::ResizeHistoryLocked() {
    std::size_t need = 1;
    const LoopbackChannel* chans[2] = {&settings_.left, &settings_.right};
    for (int c = 0; c < 2; ++c) {
        // A network's FIR has its length only once a rate is known: room for the longest.
        const std::size_t taps = chans[c]->hasNetwork ? std::size_t(kLoopbackMaxFirTaps)
                                                      : std::max<std::size_t>(FirOf(c).size(), 1);
        need = std::max(need, static_cast<std::size_t>(settings_.latency) + chans[c]->delay + taps + 1);
    }
    std::size_t size = 1;
    while (size < need) size <<= 1;
    history_.assign(2, std::vector<double>(size, 0.0));
    historyMask_ = size - 1;
}

void LoopbackDriver::Pump(std::int64_t frames) {
    if (frames <= 0) return;
    std::lock_guard dlock(delivery_);
    Advance(frames);
}

void LoopbackDriver::Advance(std::int64_t frames) {
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kChunk);
        std::vector<Pending> pending;
        {
            std::lock_guard lock(state_);
            pending.swap(scratch_);
            pending.clear();
            ProcessLocked(n, pending);
        }
        for (const Pending& p : pending) p.done(p.context, p.header);
        {
            std::lock_guard lock(state_);
            scratch_.swap(pending);
        }
        frames -= n;
    }
}

std::int64_t LoopbackDriver::Now() const {
    std::lock_guard lock(state_);
    return now_;
}

int LoopbackDriver::QueuedHeaders(WaveDir dir) const {
    std::lock_guard lock(state_);
    return static_cast<int>(SideOf(dir).queue.size());
}

void LoopbackDriver::ProcessLocked(std::int64_t frames, std::vector<Pending>& pending) {
    auto finish = [&](Side& s, std::uint32_t recorded) {
        WaveHeader* h = s.queue.front();
        s.queue.pop_front();
        s.offset = 0;
        h->bytesRecorded.store(recorded);
        h->flags.fetch_and(~kWhdrInQueue);
        h->flags.fetch_or(kWhdrDone);
        pending.push_back({s.done, s.context, h});
    };
    const double twoPi = 2.0 * std::numbers::pi;
    const LoopbackChannel* chans[2] = {&settings_.left, &settings_.right};
    double gains[2], sigma[2];
    for (int c = 0; c < 2; ++c) {
        gains[c] = std::pow(10.0, chans[c]->gainDb / 20.0) * (chans[c]->invert ? -1.0 : 1.0);
        sigma[c] = chans[c]->noiseDb > -200.0 ? std::pow(10.0, chans[c]->noiseDb / 20.0) : 0.0;
    }
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int64_t t = now_ + f;
        double xo[2] = {0.0, 0.0};
        if (out_.open && !out_.paused) {
            while (!out_.queue.empty() &&
                   out_.queue.front()->bufferLength - out_.offset < static_cast<std::uint32_t>(out_.frameBytes))
                finish(out_, 0);
            if (!out_.queue.empty()) {
                WaveHeader* h = out_.queue.front();
                const std::uint8_t* p = h->data + out_.offset;
                const int bps = WaveBytesPerSample(out_.code);
                for (int c = 0; c < out_.channels && c < 2; ++c) xo[c] = Decode(out_.code, p + c * bps);
                if (out_.channels == 1) xo[1] = xo[0];
                out_.offset += out_.frameBytes;
                if (h->bufferLength - out_.offset < static_cast<std::uint32_t>(out_.frameBytes))
                    finish(out_, 0);
            }
        }
        history_[0][t & historyMask_] = xo[0];
        history_[1][t & historyMask_] = xo[1];
        if (!(in_.open && in_.started)) continue;
        while (!in_.queue.empty() &&
               in_.queue.front()->bufferLength - in_.offset < static_cast<std::uint32_t>(in_.frameBytes))
            finish(in_, in_.offset);
        if (in_.queue.empty()) continue;  // nothing queued: the frame is lost
        WaveHeader* h = in_.queue.front();
        std::uint8_t* p = h->data + in_.offset;
        const int bps = WaveBytesPerSample(in_.code);
        for (int c = 0; c < in_.channels && c < 2; ++c) {
            const LoopbackChannel& ch = *chans[c];
            const std::int64_t base = t - settings_.latency - ch.delay;
            const std::vector<double>& hist = history_[c];
            const std::vector<double>& fir = FirOf(c);
            double u;
            if (fir.empty()) {
                u = base >= 0 ? hist[base & historyMask_] : 0.0;
            } else {
                u = 0.0;
                const std::int64_t taps = std::min<std::int64_t>(static_cast<std::int64_t>(fir.size()), base + 1);
                for (std::int64_t k = 0; k < taps; ++k) u += fir[k] * hist[(base - k) & historyMask_];
            }
            if (!ch.polynomial.empty()) {
                double y = 0.0, power = u;
                for (double a : ch.polynomial) {
                    y += a * power;
                    power *= u;
                }
                u = y;
            }
            double y = gains[c] * u;
            if (sigma[c] > 0.0) y += sigma[c] * normal_(noiseRng_[c]);
            for (const Injection& inj : injections_) {
                if (inj.channel != c && inj.channel != -1) continue;
                if (inj.clap) {
                    if (inj.frame == t) y += inj.amplitude;
                } else {
                    y += inj.amplitude * std::sin(twoPi * inj.frequency * static_cast<double>(t) / rate_);
                }
            }
            Encode(in_.code, y, p + c * bps);
        }
        in_.offset += in_.frameBytes;
        if (h->bufferLength - in_.offset < static_cast<std::uint32_t>(in_.frameBytes)) finish(in_, in_.offset);
    }
    now_ += frames;
}

int LoopbackDriver::QueueHeader(WaveDir dir, WaveHeader* h) {
    if (!h || !h->data) return kWaveErrInvalParam;
    std::lock_guard lock(state_);
    Side& s = SideOf(dir);
    if (!s.open) return kWaveErrInvalHandle;
    if (!(h->flags.load() & kWhdrPrepared)) return kWaveErrUnprepared;
    if (h->flags.load() & kWhdrInQueue) return kWaveErrStillPlaying;
    h->flags.fetch_and(~kWhdrDone);
    h->flags.fetch_or(kWhdrInQueue);
    h->bytesRecorded.store(0);
    const bool wasEmpty = s.queue.empty();
    s.queue.push_back(h);
    // The paced clock may be sleeping for longer than this header takes.
    if (wasEmpty && clock_ == Clock::Paced) pacerWake_.Set();
    return kWaveOk;
}

int LoopbackDriver::SetPaused(WaveDir dir, bool paused) {
    std::lock_guard lock(state_);
    Side& s = SideOf(dir);
    if (!s.open) return kWaveErrInvalHandle;
    s.paused = paused;
    return kWaveOk;
}

int LoopbackDriver::SetStarted(WaveDir dir, bool started) {
    std::vector<Pending> pending;
    std::lock_guard dlock(delivery_);
    {
        std::lock_guard lock(state_);
        Side& s = SideOf(dir);
        if (!s.open) return kWaveErrInvalHandle;
        s.started = started;
        if (!started && dir == WaveDir::In && !s.queue.empty() && s.offset > 0) {
            // A partly filled head header comes back with what it holds.
            WaveHeader* h = s.queue.front();
            s.queue.pop_front();
            h->bytesRecorded.store(s.offset);
            s.offset = 0;
            h->flags.fetch_and(~kWhdrInQueue);
            h->flags.fetch_or(kWhdrDone);
            pending.push_back({s.done, s.context, h});
        }
    }
    for (const Pending& p : pending) p.done(p.context, p.header);
    return kWaveOk;
}

void LoopbackDriver::ResetSideLocked(Side& s, std::vector<Pending>& pending) {
    s.started = false;
    s.paused = false;
    bool head = true;
    for (WaveHeader* h : s.queue) {
        h->bytesRecorded.store(head ? s.offset : 0);
        if (&s == &out_) h->bytesRecorded.store(0);
        h->flags.fetch_and(~kWhdrInQueue);
        h->flags.fetch_or(kWhdrDone);
        pending.push_back({s.done, s.context, h});
        head = false;
    }
    s.queue.clear();
    s.offset = 0;
}

int LoopbackDriver::ResetSide(WaveDir dir) {
    std::vector<Pending> pending;
    std::lock_guard dlock(delivery_);
    {
        std::lock_guard lock(state_);
        Side& s = SideOf(dir);
        if (!s.open) return kWaveErrInvalHandle;
        ResetSideLocked(s, pending);
    }
    for (const Pending& p : pending) p.done(p.context, p.header);
    return kWaveOk;
}

int LoopbackDriver::CloseSide(WaveDir dir) {
    if (const int rc = ResetSide(dir)) return rc;
    bool stopPacer = false;
    {
        std::lock_guard dlock(delivery_);  // no notification is under way after this
        std::lock_guard lock(state_);
        Side& s = SideOf(dir);
        s.open = false;
        s.done = nullptr;
        s.context = nullptr;
        stopPacer = !out_.open && !in_.open;
    }
    if (stopPacer) StopPacer();
    return kWaveOk;
}

void LoopbackDriver::InjectClap(int channel, std::int64_t frame, double amplitude) {
    std::lock_guard lock(state_);
    injections_.push_back({channel, true, frame, 0.0, amplitude});
}

void LoopbackDriver::InjectSine(int channel, double frequency, double amplitude) {
    std::lock_guard lock(state_);
    injections_.push_back({channel, false, 0, frequency, amplitude});
}

void LoopbackDriver::ClearInjections() {
    std::lock_guard lock(state_);
    injections_.clear();
}

void LoopbackDriver::FailQuery(WaveDir dir, int code) {
    std::lock_guard lock(state_);
    SideOf(dir).failQuery = code;
}

void LoopbackDriver::FailOpen(WaveDir dir, int code) {
    std::lock_guard lock(state_);
    SideOf(dir).failOpen = code;
}

void LoopbackDriver::InjectStatus(WaveDir dir) { status_[dir == WaveDir::Out ? 0 : 1].fetch_add(1); }

// --- real-time pacing -------------------------------------------------------

void LoopbackDriver::StartPacerLocked() {
    if (pacerRun_.load()) return;
    pacer_.Join();  // a pacer that ended before
    pacerRun_.store(true);
    if (!pacer_.Start([this] { PacerLoop(); }, false)) pacerRun_.store(false);
}

std::int64_t LoopbackDriver::FramesToNextDoneLocked() const {
    std::int64_t next = -1;
    auto consider = [&next](const Side& s, bool running) {
        if (!s.open || !running || s.queue.empty() || s.frameBytes <= 0) return;
        const WaveHeader* h = s.queue.front();
        const std::int64_t left = h->bufferLength > s.offset ? (h->bufferLength - s.offset) / s.frameBytes : 0;
        if (next < 0 || left < next) next = left;
    };
    consider(out_, !out_.paused);
    consider(in_, in_.started);
    return next;
}

void LoopbackDriver::StopPacer() {
    pacerRun_.store(false);
    pacerWake_.Set();
    if (!pacer_.IsCurrent()) pacer_.Join();
}

void LoopbackDriver::PacerLoop() {
    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    std::int64_t done = 0;
    int waitMs = 1;
    while (pacerRun_.load()) {
        // Asleep until the next header is due, not at a fixed short period:
        // each wake-up costs the process more than the frames it advances.
        pacerWake_.Wait(waitMs);
        if (!pacerRun_.load()) break;
        int rate;
        {
            std::lock_guard lock(state_);
            rate = rate_;
        }
        waitMs = kPacerMaxWaitMs;
        if (rate <= 0) continue;
        const double elapsed = std::chrono::duration<double>(clock::now() - t0).count();
        std::int64_t due = static_cast<std::int64_t>(elapsed * rate) - done;
        if (due > rate) {  // the process was held up: do not race to catch up
            t0 = clock::now();
            done = 0;
            due = 0;
        }
        if (due > 0) {
            std::lock_guard dlock(delivery_);
            Advance(due);
            done += due;
        }
        std::int64_t next;
        {
            std::lock_guard lock(state_);
            next = FramesToNextDoneLocked();
        }
        // Frames already due but not yet advanced (the rounding down above) come first.
        const double elapsedNow = std::chrono::duration<double>(clock::now() - t0).count();
        const std::int64_t behind = std::max<std::int64_t>(0, static_cast<std::int64_t>(elapsedNow * rate) - done);
        if (next >= 0)
            waitMs = static_cast<int>(std::clamp<std::int64_t>((std::max<std::int64_t>(next - behind, 0) * 1000 + rate - 1) / rate,
                                                               1, kPacerMaxWaitMs));
    }
}

}  // namespace audio
