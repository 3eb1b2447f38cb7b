/*
 * Simulates a sound card whose output is wired to its own input, so that a program can measure a
 * known load. Each output frame is decoded, filtered and put into a history ring; each input frame
 * is read from that ring some frames back, then distorted, scaled, given noise and encoded. Frames
 * advance either by Pump or by a pacing thread that follows the steady clock. State is guarded by
 * state_, while delivery_ is held around the done callbacks, which run with state_ released.
 * Settings come from SetSettings or are read from the profile when the first side opens.
 */
#include "audio/driver_loopback.h"

#include "audio/wave_samples.h"
#include "audio/wavfile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <memory>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/profile.h"

namespace audio {

namespace {

constexpr const char* kSection = kLoopbackSection;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;
constexpr std::int64_t kChunk = 512;  // frames per step of the clock
// The paced clock sleeps until the next header is due, at most this long (a
// sleep of a second or more would count as the process being held up).
constexpr int kPacerMaxWaitMs = 50;

double Decode(int code, const std::uint8_t* p) { return WaveDecodeSample(code, p); }
void Encode(int code, double x, std::uint8_t* p) { WaveEncodeSample(code, x, p); }

// "Left" and "GainDb" make the key "LeftGainDb".
std::string Key(const char* side, const char* name) { return std::string(side) + name; }

// Reads the section's keys, each problem as "<key>: <why>"; a key taken as
// it stands but with something to say about it is a notice, in the same form.
struct SectionReader {
    // Either list may be null; its messages are then dropped. A reader method that finds a key
    // absent or bad leaves the caller's value alone, so the default stands.
    const plat::Profile& p;
    std::vector<std::string>* problems;
    std::vector<std::string>* notices;

    void Bad(const std::string& key, const std::string& why) const {
        if (problems) problems->push_back(key + ": " + why);
    }
    void Note(const std::string& key, const std::string& what) const {
        if (notices) notices->push_back(key + ": " + what);
    }
    // The text of a key stored as text; nullopt when absent or of another kind (said).
    std::optional<std::string> Text(const std::string& key) const {
        if (!p.Has(kSection, key)) return std::nullopt;
        // Passed as the fallback: the key is known to exist, so getting this back means that it is
        // not stored as text.
        static const std::string kNone("\x01\x02");
        std::string v = p.GetString(kSection, key, kNone);
        if (v == kNone) {
            Bad(key, "not a text (s:...)");
            return std::nullopt;
        }
        return v;
    }
    void Int(const std::string& key, int& v, int lo, int hi) const {
        if (!p.Has(kSection, key)) return;
        // INT_MIN serves as the mark for a value that is no integer; it lies below the ranges
        // asked for here, which start at 0.
        const int x = p.GetInt(kSection, key, INT_MIN);
        if (x == INT_MIN) Bad(key, "not an integer (i:...)");
        else if (x < lo || x > hi) Bad(key, "not from " + std::to_string(lo) + " to " + std::to_string(hi));
        else v = x;
    }
    void Real(const std::string& key, double& v, double lo, double hi) const {
        const std::optional<std::string> text = Text(key);
        if (!text) return;
        double x = 0;
        // The negated range test also refuses a NaN, which would pass a test for x < lo or x > hi.
        if (!plat::ParseDouble(*text, x) || !(x >= lo && x <= hi))
            Bad(key, "not a number from " + plat::FormatGeneral(lo) + " to " + plat::FormatGeneral(hi));
        else v = x;
    }
};

// Keys are checked one by one, so one bad key does not keep the others from being read and all
// problems are gathered in a single pass.
void ReadChannel(const SectionReader& r, const char* side, LoopbackChannel& ch) {
    r.Real(Key(side, "GainDb"), ch.gainDb, -200.0, 60.0);
    r.Real(Key(side, "NoiseDb"), ch.noiseDb, -400.0, 0.0);
    int invert = ch.invert ? 1 : 0;
    r.Int(Key(side, "Invert"), invert, 0, 1);
    ch.invert = invert != 0;
    r.Int(Key(side, "Delay"), ch.delay, 0, kLoopbackMaxLatency);
    if (const auto poly = r.Text(Key(side, "Polynomial")); poly && !poly->empty()) {
        std::istringstream in(*poly);
        std::vector<double> coeffs;
        std::string word;
        bool ok = true;
        // The first number is the factor of the sample itself, the second that of its square, and
        // so on. A word that is no number spoils the whole list, as dropping it would shift the
        // later ones to another power.
        while (in >> word) {
            double a = 0;
            if (!plat::ParseDouble(word, a)) ok = false;
            coeffs.push_back(a);
        }
        if (!ok || coeffs.size() > 16) r.Bad(Key(side, "Polynomial"), "expected up to 16 numbers");
        else ch.polynomial = coeffs;
    }
    if (const auto file = r.Text(Key(side, "ImpulseFile")); file && !file->empty()) {
        std::string error, warning;
        // Read into locals, so that a file that is refused leaves the channel without an impulse
        // response or a rate.
        std::vector<double> fir;
        std::uint32_t rate = 0;
        if (LoopbackReadImpulse(*file, fir, error, &warning, &rate)) {
            ch.impulseFile = *file;
            ch.fir = std::move(fir);
            ch.impulseRate = rate;
            // A truncated file is taken with the samples it holds; that is said, and refuses nothing.
            if (!warning.empty())
                r.Note(Key(side, "ImpulseFile"),
                       warning + "; its " + std::to_string(ch.fir.size()) + " samples are used");
        } else {
            r.Bad(Key(side, "ImpulseFile"), error);
        }
    }
}

// The counterpart of ReadChannel: a key added here must be read there and be listed in
// FromProfile, or the next reading reports it as unknown. An unset file or polynomial is written
// as an empty text, which reads back as none.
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

// Collects problems instead of stopping at the first; the settings returned then hold defaults for
// the refused keys, so the caller has to look at the list before using them.
LoopbackSettings LoopbackSettings::FromProfile(const plat::Profile& p, std::vector<std::string>* problems,
                                               std::vector<std::string>* notices) {
    LoopbackSettings s;
    const SectionReader r{p, problems, notices};
    r.Int("Latency", s.latency, 0, kLoopbackMaxLatency);
    ReadChannel(r, "Left", s.left);
    ReadChannel(r, "Right", s.right);
    r.Real("NetworkRref", s.networkRref, 0.001, 1e6);
    if (const auto network = r.Text("LeftNetwork"); network && !network->empty()) {
        std::string error;
        // The flag is set only after the text has parsed, so a bad network is not used.
        if (LoopbackParseNetwork(*network, s.left.network, error)) s.left.hasNetwork = true;
        else r.Bad("LeftNetwork", error);
    }
    // A misspelt key would otherwise be a setting silently not made.
    static const char* const kKnown[] = {"Latency", "NetworkRref", "LeftNetwork"};
    // These names are joined with each side. They and the list above must grow with the keys read,
    // or a valid key is refused.
    static const char* const kPerSide[] = {"GainDb", "NoiseDb", "Invert", "Delay", "Polynomial", "ImpulseFile"};
    for (const std::string& key : p.Keys(kSection)) {
        bool known = std::find(std::begin(kKnown), std::end(kKnown), key) != std::end(kKnown);
        for (const char* side : {"Left", "Right"})
            for (const char* name : kPerSide) known = known || key == Key(side, name);
        if (!known) r.Bad(key, "not a setting of the virtual loopback");
    }
    return s;
}

// Separate from FromProfile because it needs the rate of the stream. A rate of 0 means no impulse
// file; a network needs no such check, since its filter is computed for the stream's rate.
void LoopbackSettings::RateProblems(int rate, std::vector<std::string>& problems) const {
    for (const auto& [side, ch] : {std::pair<const char*, const LoopbackChannel*>{"Left", &left}, {"Right", &right}})
        if (ch->impulseRate != 0 && static_cast<std::int64_t>(ch->impulseRate) != rate)
            problems.push_back(Key(side, "ImpulseFile") + ": the WAV file's sample rate is " +
                               std::to_string(ch->impulseRate) + " Hz, the stream's " + std::to_string(rate) +
                               " Hz (the loopback does not resample)");
}

void LoopbackSettings::ToProfile(plat::Profile& p) const {
    p.SetInt(kSection, "Latency", latency);
    WriteChannel(p, "Left", left);
    WriteChannel(p, "Right", right);
    p.SetString(kSection, "NetworkRref", plat::FormatShortest(networkRref));
    // No network is written as an empty text, which FromProfile skips.
    p.SetString(kSection, "LeftNetwork", left.hasNetwork ? LoopbackFormatNetwork(left.network) : std::string());
}

// On failure only the error text is set; out, warning and rate are written after the last check.
// Both warning and rate may be null.
bool LoopbackReadImpulse(const std::filesystem::path& path, std::vector<double>& out, std::string& error,
                         std::string* warning, std::uint32_t* rate) {
    // The pointer closes the file on each of the returns below; fclose is not called when nothing
    // was opened.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
        plat::IsRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr, &std::fclose);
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
    // Stays 0 for a sample format with no code here, and is refused below.
    int code = 0;
    if (tag == kWavTagPcm && fmt.bitsPerSample == 16) code = 2;
    else if (tag == kWavTagPcm && fmt.bitsPerSample == 24) code = 3;
    else if (tag == kWavTagPcm && fmt.bitsPerSample == 32) code = 4;
    else if (tag == kWavTagFloat && fmt.bitsPerSample == 32) code = 5;
    if (code == 0 || channels < 1) {
        error = "unsupported WAV sample format (16/24/32-bit PCM or 32-bit float expected)";
        return false;
    }
    if (fmt.sampleRate == 0) {
        error = "the WAV file's sample rate is 0";
        return false;
    }
    // 24-bit stereo has 6 bytes a frame, so 1000 data bytes make 166 frames and the last 4 bytes
    // are left out.
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * WaveBytesPerSample(code);
    const std::int64_t frames = chunks.dataBytes / static_cast<std::int64_t>(frameBytes);
    // A truncated file may end inside a frame: only whole frames count.
    if (frames == 0) {
        error = chunks.dataTruncated ? "the WAV file is truncated and holds no whole sample"
                                     : "the WAV file holds no samples";
        return false;
    }
    // Checked before the buffer is allocated, so a very long file costs no memory.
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
    // The first channel is the FIR; a sample of it that is no number is refused, not made 0.
    std::vector<double> taps(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < taps.size(); ++i) {
        // The step is a whole frame, so the other channels are passed over.
        taps[i] = Decode(code, data.data() + i * frameBytes);
        if (!std::isfinite(taps[i])) {
            error = "sample " + std::to_string(i) + " of the WAV file is not a finite number";
            return false;
        }
    }
    if (warning && chunks.dataTruncated) *warning = kWavTruncatedText;
    if (rate) *rate = fmt.sampleRate;
    out = std::move(taps);
    return true;
}

// ---------------------------------------------------------------------------

class LoopbackDriver::Stream : public WaveStream {
public:
    // A handle on one direction of the driver. It holds no audio state of its own, only a
    // reference, so the driver must outlive it.
    Stream(LoopbackDriver& d, WaveDir dir) : d_(d), dir_(dir) {}
    ~Stream() override { Close(); }
    int Queue(WaveHeader* h) override { return d_.QueueHeader(dir_, h); }
    int Pause() override { return d_.SetPaused(dir_, true); }
    int Restart() override { return d_.SetPaused(dir_, false); }
    int Start() override { return d_.SetStarted(dir_, true); }
    int Stop() override { return d_.SetStarted(dir_, false); }
    // Looks at closed_ because the side may meanwhile belong to a newer stream, whose headers must
    // not be handed back.
    int Reset() override { return closed_ ? kWaveErrInvalHandle : d_.ResetSide(dir_); }
    std::uint32_t StatusCount() const override { return d_.StatusCount(dir_); }
    // The clock changes only while no stream is open.
    bool SelfClocked() const override { return d_.clock_ == Clock::Paced; }
    int Close() override {
        // The destructor closes again after an explicit Close. Without this flag it would shut a
        // side that another stream has opened since.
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
    // Fixed seeds give a new driver the same noise each time, and a separate generator for each
    // channel keeps the two sequences apart.
    noiseRng_[0].seed(0x5eed0001);
    noiseRng_[1].seed(0x5eed0002);
    ResizeHistoryLocked();
}

// The pacing thread uses the members, so it has to end before they are destroyed.
LoopbackDriver::~LoopbackDriver() { StopPacer(); }

LoopbackDriver& LoopbackDriver::Instance() {
    static LoopbackDriver* instance = [] {
        auto* d = new LoopbackDriver(Clock::Paced);  // lives for the whole process
        d->ReadSettingsOnOpen([]() -> plat::Profile& { return plat::AppProfile(); });
        return d;
    }();
    return *instance;
}

// Only stores the callback; it is called when a side opens while the other is closed. With an
// empty function, Open keeps the settings made by SetSettings.
void LoopbackDriver::ReadSettingsOnOpen(std::function<plat::Profile&()> profile) {
    std::lock_guard lock(state_);
    profile_ = std::move(profile);
}

std::string LoopbackDriver::ErrorDetail() const {
    std::lock_guard lock(state_);
    return settingsError_;
}

// Called with state_ held. Any problem refuses the settings as a whole: settings_ stays as it was,
// and the problems are joined with "; " for ErrorDetail.
int LoopbackDriver::ReadProfileLocked(int rate) {
    plat::Profile& profile = profile_();
    profile.ReloadSection(kSection);
    std::vector<std::string> problems, notices;
    LoopbackSettings s = LoopbackSettings::FromProfile(profile, &problems, &notices);
    s.RateProblems(rate, problems);
    settingsError_.clear();
    auto say = [](const std::string& line) {
        std::fprintf(stderr, "%s: [%s] %s\n", kDeviceName, kSection, line.c_str());
    };
    if (!problems.empty()) {
        for (const std::string& p : problems) {
            say(p);
            settingsError_ += (settingsError_.empty() ? "" : "; ") + p;
        }
        settingsError_ = "[" + std::string(kSection) + "] " + settingsError_;
        return kWaveErrSettings;
    }
    // Unchanged settings keep their filters (a stepped run opens at every
    // step), and their notices were said when they were taken.
    if (s == settings_) return kWaveOk;
    for (const std::string& n : notices) say(n);
    ApplySettingsLocked(std::move(s));
    return kWaveOk;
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
    // A code set by FailQuery comes before the format checks and, as Open asks here first, makes
    // opening fail too.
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
    // QueryFormat takes and releases state_ itself, so what may change in between is checked again
    // below under the lock.
    if (const int q = QueryFormat(dir, index, channels, rate, sampleCode)) return q;
    if (!done) return kWaveErrInvalParam;
    // Taken before state_, the order used wherever this code holds both; the reverse order in one
    // place could deadlock.
    std::lock_guard dlock(delivery_);
    std::lock_guard lock(state_);
    settingsError_.clear();
    Side& s = SideOf(dir);
    if (s.failOpen) return s.failOpen;
    if (s.open) return kWaveErrAllocated;
    const Side& other = SideOf(dir == WaveDir::Out ? WaveDir::In : WaveDir::Out);
    // The other side may have been opened at another rate since QueryFormat looked.
    if (other.open && rate != rate_) return kWaveErrBadFormat;
    // The settings as the file now has them, so a load edited while the
    // program runs is the one measured; a file it cannot read opens nothing.
    if (!other.open && profile_)
        if (const int rc = ReadProfileLocked(rate)) return rc;
    // With both sides closed the clock stood still for a time the wire knows
    // nothing of: what was in flight then has long arrived, so a side opened
    // alone starts on a silent wire and never hears a signal of an earlier run.
    if (!other.open) {
        for (std::vector<double>& h : history_) std::fill(h.begin(), h.end(), 0.0);
        for (PartitionedConvolver& f : filter_) f.Reset();
    }
    s.open = true;
    s.channels = channels;
    s.code = sampleCode;
    s.frameBytes = channels * WaveBytesPerSample(sampleCode);
    s.paused = false;
    // An output plays as soon as it has a header, being neither paused nor in need of Start. An
    // input takes nothing until Start sets this flag.
    s.started = false;
    s.queue.clear();
    s.offset = 0;
    s.done = done;
    s.context = context;
    // Has to be set before the next call, which builds the filters for rate_.
    rate_ = rate;
    UpdateNetworksLocked();
    out = std::make_unique<Stream>(*this, dir);
    // With the other clock no thread runs, and frames advance only through Pump.
    if (clock_ == Clock::Paced) StartPacerLocked();
    return kWaveOk;
}

// Holding delivery_ as well keeps the settings from changing between two chunks of an advance that
// is under way.
void LoopbackDriver::SetSettings(LoopbackSettings settings) {
    std::lock_guard dlock(delivery_);
    std::lock_guard lock(state_);
    ApplySettingsLocked(std::move(settings));
}

// Called with state_ held. Settings from a profile were range checked when read, but those given
// to SetSettings were not; the limits here bound the size of the history ring and of the filters.
void LoopbackDriver::ApplySettingsLocked(LoopbackSettings settings) {
    settings.latency = std::clamp(settings.latency, 0, kLoopbackMaxLatency);
    for (LoopbackChannel* ch : {&settings.left, &settings.right}) {
        ch->delay = std::clamp(ch->delay, 0, kLoopbackMaxLatency);
        if (ch->fir.size() > static_cast<std::size_t>(kLoopbackMaxFirTaps))
            ch->fir.resize(kLoopbackMaxFirTaps);
    }
    settings_ = std::move(settings);
    // No stream can have this rate, so the call below does not return early and the filters are
    // rebuilt even at the same rate.
    networkRate_ = -1;
    UpdateNetworksLocked();
}

// Rebuilds both filters when the rate has changed, and does nothing otherwise. A network takes the
// place of the channel's impulse response; the two are not combined.
void LoopbackDriver::UpdateNetworksLocked() {
    if (rate_ == networkRate_) return;
    networkRate_ = rate_;
    const LoopbackChannel* chans[2] = {&settings_.left, &settings_.right};
    for (int c = 0; c < 2; ++c) {
        if (chans[c]->hasNetwork) {
            LoopbackFir fir = LoopbackDividerFir(chans[c]->network, settings_.networkRref, rate_);
            filter_[c].SetTaps(fir.taps);
            lead_[c] = fir.lead;
        } else {
            filter_[c].SetTaps(chans[c]->fir);
            lead_[c] = 0;
        }
    }
    // The leads decide how far back the input reads, so the ring is sized after them.
    ResizeHistoryLocked();
}

// With latency 0, a left delay of 10 and a left lead of 64, the result is 54. The left input then
// reads the newest frame, 0 + 54 + 10 - 64 = 0 back, and a right channel without lead or delay
// reads 54 back, so the two stay 10 frames apart.
int LoopbackDriver::ExtraLatencyLocked() const {
    // A network's lead is taken from the latency; what the latency and the
    // channel's delay do not cover delays both channels alike.
    int extra = 0;
    const LoopbackChannel* chans[2] = {&settings_.left, &settings_.right};
    for (int c = 0; c < 2; ++c) extra = std::max(extra, lead_[c] - chans[c]->delay - settings_.latency);
    return extra;
}

LoopbackSettings LoopbackDriver::Settings() const {
    std::lock_guard lock(state_);
    return settings_;
}

void LoopbackDriver::SetClock(Clock clock) {
    std::lock_guard lock(state_);
    // Ignored while a side is open, since the pacing thread is started and stopped along with the
    // streams.
    if (!out_.open && !in_.open) clock_ = clock;
}

// Sizes the ring to a power of two so that a mask can replace the modulo: latency 100 with delays
// 0 and 20 and nothing extra needs 122 frames, giving 128 and mask 127. The old contents are lost
// and the filters restart with them.
void LoopbackDriver::ResizeHistoryLocked() {
    const std::size_t need = static_cast<std::size_t>(settings_.latency) + ExtraLatencyLocked() +
                             std::max(settings_.left.delay, settings_.right.delay) + 2;
    std::size_t size = 1;
    while (size < need) size <<= 1;
    history_.assign(2, std::vector<double>(size, 0.0));
    historyMask_ = size - 1;
    for (PartitionedConvolver& f : filter_) f.Reset();
}

void LoopbackDriver::Pump(std::int64_t frames) {
    if (frames <= 0) return;
    std::lock_guard dlock(delivery_);
    Advance(frames);
}

// Needs delivery_ held by the caller. Pump(1200) runs chunks of 512, 512 and 176 frames with the
// callbacks after each. A header queued by a callback is first used in the next chunk, so a queue
// that runs dry inside a chunk gives silence, or lost input, for the rest of it.
void LoopbackDriver::Advance(std::int64_t frames) {
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kChunk);
        std::vector<Pending> pending;
        {
            std::lock_guard lock(state_);
            // Swapped out rather than used in place, because the list is walked below without
            // state_; swapping it back keeps its memory for the next chunk.
            pending.swap(scratch_);
            pending.clear();
            ProcessLocked(n, pending);
        }
        // Called without state_, so a callback can queue its next header, which takes that lock.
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

// Runs the wire frame by frame, with t as the absolute frame number. The output frame goes into
// the ring before the input frame is read, so with no latency an input hears the same frame.
// Finished headers are only listed in pending, for the caller to report once state_ is released.
void LoopbackDriver::ProcessLocked(std::int64_t frames, std::vector<Pending>& pending) {
    auto finish = [&](Side& s, std::uint32_t recorded) {
        WaveHeader* h = s.queue.front();
        s.queue.pop_front();
        s.offset = 0;
        // The byte count is stored before the done flag, so whoever sees the flag also finds the
        // count.
        h->bytesRecorded.store(recorded);
        h->flags.fetch_and(~kWhdrInQueue);
        h->flags.fetch_or(kWhdrDone);
        pending.push_back({s.done, s.context, h});
    };
    const double twoPi = 2.0 * std::numbers::pi;
    const LoopbackChannel* chans[2] = {&settings_.left, &settings_.right};
    const int extra = ExtraLatencyLocked();
    double gains[2], sigma[2];
    for (int c = 0; c < 2; ++c) {
        gains[c] = std::pow(10.0, chans[c]->gainDb / 20.0) * (chans[c]->invert ? -1.0 : 1.0);
        // -60 dB gives 0.001; at -200 dB or below there is no noise and no random number is drawn.
        sigma[c] = chans[c]->noiseDb > -200.0 ? std::pow(10.0, chans[c]->noiseDb / 20.0) : 0.0;
    }
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int64_t t = now_ + f;
        // Stays silent when the output is closed, paused or out of headers; the clock runs on
        // regardless.
        double xo[2] = {0.0, 0.0};
        if (out_.open && !out_.paused) {
            // Hands back headers that cannot hold one whole frame, such as empty ones. The
            // unsigned difference cannot wrap, since the offset grows only by frames that fit.
            while (!out_.queue.empty() &&
                   out_.queue.front()->bufferLength - out_.offset < static_cast<std::uint32_t>(out_.frameBytes))
                finish(out_, 0);
            if (!out_.queue.empty()) {
                WaveHeader* h = out_.queue.front();
                const std::uint8_t* p = h->data + out_.offset;
                const int bps = WaveBytesPerSample(out_.code);
                for (int c = 0; c < out_.channels && c < 2; ++c) xo[c] = Decode(out_.code, p + c * bps);
                // A mono output feeds both channels of the wire.
                if (out_.channels == 1) xo[1] = xo[0];
                out_.offset += out_.frameBytes;
                // Finished with its last whole frame rather than at the next one. A 10-byte buffer
                // with 4-byte frames is done after two frames, and its last 2 bytes are not
                // played.
                if (h->bufferLength - out_.offset < static_cast<std::uint32_t>(out_.frameBytes))
                    finish(out_, 0);
            }
        }
        // Runs on silence too, so the tail of a filter still rings out after the output has
        // stopped.
        for (int c = 0; c < 2; ++c)
            history_[c][t & historyMask_] = filter_[c].Taps() > 0 ? filter_[c].Process(xo[c]) : xo[c];
        // Left only after the ring is written, so an input started later still finds what was
        // played before.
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
            // Never later than t, because the extra latency covers whatever part of the lead the
            // latency and delay do not, and never further back than the ring holds.
            const std::int64_t at = t - settings_.latency - extra - ch.delay + lead_[c];
            // Negative positions lie before the first frame of the clock and read as silence.
            double u = at >= 0 ? history_[c][at & historyMask_] : 0.0;
            if (!ch.polynomial.empty()) {
                // With coefficients 1 and 0.1, a sample of 0.5 becomes 0.5 + 0.1 * 0.25 = 0.525.
                // There is no constant term, so silence stays silent.
                double y = 0.0, power = u;
                for (double a : ch.polynomial) {
                    y += a * power;
                    power *= u;
                }
                u = y;
            }
            // The gain comes after the polynomial, so the distortion depends on the played level
            // alone. Noise and injected signals are added after the gain and are not changed by
            // it.
            double y = gains[c] * u;
            if (sigma[c] > 0.0) y += sigma[c] * normal_(noiseRng_[c]);
            for (const Injection& inj : injections_) {
                // Channel -1 means both.
                if (inj.channel != c && inj.channel != -1) continue;
                if (inj.clap) {
                    if (inj.frame == t) y += inj.amplitude;
                } else {
                    // The phase follows the absolute frame number, so the sine runs on without a
                    // jump from one header to the next.
                    y += inj.amplitude * std::sin(twoPi * inj.frequency * static_cast<double>(t) / rate_);
                }
            }
            Encode(in_.code, y, p + c * bps);
        }
        in_.offset += in_.frameBytes;
        if (h->bufferLength - in_.offset < static_cast<std::uint32_t>(in_.frameBytes)) finish(in_, in_.offset);
    }
    // Moved on only after the loop, which counts t from the old value.
    now_ += frames;
}

// Takes state_ alone, so it can be called from a done callback. The header is linked in, not
// copied: it and its data must live until the done flag is set.
int LoopbackDriver::QueueHeader(WaveDir dir, WaveHeader* h) {
    if (!h || !h->data) return kWaveErrInvalParam;
    std::lock_guard lock(state_);
    Side& s = SideOf(dir);
    if (!s.open) return kWaveErrInvalHandle;
    if (!(h->flags.load() & kWhdrPrepared)) return kWaveErrUnprepared;
    // Without this check the same header could stand in the queue twice and be reported twice.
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

// Frames are held back by this flag on the output side only; an input is governed by started. The
// offset is kept, so a resumed output goes on with the next frame of the same header.
int LoopbackDriver::SetPaused(WaveDir dir, bool paused) {
    std::lock_guard lock(state_);
    Side& s = SideOf(dir);
    if (!s.open) return kWaveErrInvalHandle;
    s.paused = paused;
    return kWaveOk;
}

// Stopping an input returns only a partly filled head header; the untouched ones stay queued for
// the next start. On the output side the flag does not affect playing.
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
    // Still under delivery_ but no longer under state_, as in Advance.
    for (const Pending& p : pending) p.done(p.context, p.header);
    return kWaveOk;
}

// Hands back the whole queue in order, filled or not. Called with state_ held; the caller reports
// the pending headers after releasing it.
void LoopbackDriver::ResetSideLocked(Side& s, std::vector<Pending>& pending) {
    s.started = false;
    s.paused = false;
    bool head = true;
    for (WaveHeader* h : s.queue) {
        // Only the head can be partly filled, as the offset belongs to it.
        h->bytesRecorded.store(head ? s.offset : 0);
        // An output records nothing, so its count is 0 even for a header that was half played.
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

// Returns the queued headers first, while the side still has its callback, and only then clears
// it. The pacing thread is kept for as long as the other side is open.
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
    // Called with both locks released: the thread may need them to finish its round, and joining
    // it while holding them would deadlock.
    if (stopPacer) StopPacer();
    return kWaveOk;
}

// The frame counts on the driver's clock, as Now gives it. A frame already past is not heard,
// since the clock does not go back, and the entry stays until ClearInjections.
void LoopbackDriver::InjectClap(int channel, std::int64_t frame, double amplitude) {
    std::lock_guard lock(state_);
    injections_.push_back({channel, true, frame, 0.0, amplitude});
}

// Sounds in each recorded frame from now on, until ClearInjections.
void LoopbackDriver::InjectSine(int channel, double frequency, double amplitude) {
    std::lock_guard lock(state_);
    injections_.push_back({channel, false, 0, frequency, amplitude});
}

void LoopbackDriver::ClearInjections() {
    std::lock_guard lock(state_);
    injections_.clear();
}

// The code stays in force for later calls until it is set to 0.
void LoopbackDriver::FailQuery(WaveDir dir, int code) {
    std::lock_guard lock(state_);
    SideOf(dir).failQuery = code;
}

void LoopbackDriver::FailOpen(WaveDir dir, int code) {
    std::lock_guard lock(state_);
    SideOf(dir).failOpen = code;
}

// An atomic counter, so it needs no lock; index 0 is the output.
void LoopbackDriver::InjectStatus(WaveDir dir) { status_[dir == WaveDir::Out ? 0 : 1].fetch_add(1); }

// --- real-time pacing -------------------------------------------------------

void LoopbackDriver::StartPacerLocked() {
    // One thread serves both directions, so opening the second side finds it running.
    if (pacerRun_.load()) return;
    pacer_.Join();  // a pacer that ended before
    pacerRun_.store(true);
    // The flag is set before the thread starts, as its loop ends when it reads false. After a
    // failed start it is cleared, so that the next Open tries again.
    if (!pacer_.Start([this] { PacerLoop(); }, false)) pacerRun_.store(false);
}

// Whole frames until the first head header of either side is finished, or -1 when no running side
// has one. A 4096-byte header at offset 1024 with 4-byte frames gives 768.
std::int64_t LoopbackDriver::FramesToNextDoneLocked() const {
    std::int64_t next = -1;
    auto consider = [&next](const Side& s, bool running) {
        if (!s.open || !running || s.queue.empty() || s.frameBytes <= 0) return;
        const WaveHeader* h = s.queue.front();
        const std::int64_t left = h->bufferLength > s.offset ? (h->bufferLength - s.offset) / s.frameBytes : 0;
        if (next < 0 || left < next) next = left;
    };
    // A paused output or a stopped input makes no progress, so its headers set no deadline.
    consider(out_, !out_.paused);
    consider(in_, in_.started);
    return next;
}

void LoopbackDriver::StopPacer() {
    // Cleared before the wake-up, so that the woken loop sees it and ends.
    pacerRun_.store(false);
    pacerWake_.Set();
    // A thread cannot join itself. When a callback on the pacing thread closes the last stream,
    // the join is left to the next StartPacerLocked.
    if (!pacer_.IsCurrent()) pacer_.Join();
}

// Frames due are counted from a fixed start time, not from the length of each sleep, so late
// wake-ups and rounding do not add up to a drift.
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
        // Rounded down: 10.01 ms at 48000 Hz are 480.48 frames, of which 480 are due. The
        // remainder is not lost, as the next round counts from t0 again.
        std::int64_t due = static_cast<std::int64_t>(elapsed * rate) - done;
        // More than one second behind: the count starts afresh and the missed frames are dropped.
        if (due > rate) {  // the process was held up: do not race to catch up
            t0 = clock::now();
            done = 0;
            due = 0;
        }
        if (due > 0) {
            // Held over the whole Advance, so that closing a side waits until its callbacks have
            // returned.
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
        // Rounded up, so that the header is complete on waking: at 48000 Hz 480 frames wait 10 ms
        // and 481 wait 11 ms. The lower limit of 1 ms keeps the loop from spinning; with nothing
        // queued the longest wait stands, and QueueHeader cuts it short.
        if (next >= 0)
            waitMs = static_cast<int>(std::clamp<std::int64_t>((std::max<std::int64_t>(next - behind, 0) * 1000 + rate - 1) / rate,
                                                               1, kPacerMaxWaitMs));
    }
}

}  // namespace audio
