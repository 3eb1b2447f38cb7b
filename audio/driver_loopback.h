// Virtual loopback device: one output and one input device, "Virtual
// loopback", that always exist. What is played comes back on the input after
// a fixed latency, through a simulated device under test per channel. Input and
// output share one sample clock, paced in real time (programs) or advanced by
// the caller (tests).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "audio/loopback_network.h"
#include "audio/wave_driver.h"
#include "dsp/partitioned_convolver.h"
#include "platform/sync.h"

namespace plat {
class Profile;
}

namespace audio {

// The profile section of the loopback's settings.
inline constexpr const char* kLoopbackSection = "Loopback";

// The transfer of one channel, output to input:
//   y = polarity * gain * P(FIR(x delayed by latency + delay)) + noise
// where P(u) = a1 u + a2 u^2 + ... when polynomial coefficients are given.
struct LoopbackChannel {
    double gainDb = 0.0;
    bool invert = false;
    int delay = 0;                    // frames on top of the latency
    std::filesystem::path impulseFile;  // mono WAV; empty = a plain wire
    std::vector<double> fir;          // loaded from impulseFile (or set directly)
    std::uint32_t impulseRate = 0;    // impulseFile's sample rate; 0 = fir set directly
    double noiseDb = -200.0;          // RMS of the added noise, dB re full scale; <= -200 = none
    std::vector<double> polynomial;   // a1, a2, ...; empty = linear
    // A reference resistor and load in place of the FIR: the divider's
    // impulse response at the open stream's rate (LoopbackDividerFir).
    bool hasNetwork = false;
    LoopbackNetwork network;
    bool operator==(const LoopbackChannel&) const = default;
};

struct LoopbackSettings {
    int latency = 1000;  // frames from output to input
    double networkRref = 100.0;  // ohms, the reference resistor of a channel's network
    LoopbackChannel left;   // the device under test
    LoopbackChannel right;  // the reference loop
    // Reads the "Loopback" section; missing or bad keys keep their defaults,
    // and each problem is described in *problems when given. A key taken
    // with something to say (an impulse file whose data chunk is truncated:
    // the samples it holds are the taps) is described in *notices when given.
    static LoopbackSettings FromProfile(const plat::Profile& profile,
                                        std::vector<std::string>* problems = nullptr,
                                        std::vector<std::string>* notices = nullptr);
    void ToProfile(plat::Profile& profile) const;
    // Each channel's impulse file at another sample rate than the stream's,
    // as "<key>: <why>" naming both rates: its taps would be applied at the
    // stream's rate (the loopback does not resample).
    void RateProblems(int rate, std::vector<std::string>& problems) const;
    bool operator==(const LoopbackSettings&) const = default;
};

inline constexpr int kLoopbackMaxLatency = 10 * 192000;
// Longest impulse file the loopback takes as a channel's FIR.
inline constexpr int kLoopbackMaxFirTaps = 8192;

// Reads the first channel of a WAV file (16/24/32-bit PCM or 32-bit float) as
// doubles in [-1, 1]. False with a reason (out untouched) on any malformed or
// unsupported file, a sample rate of 0 and a sample of that channel that is
// not a finite number.
// A file whose data chunk announces more than it holds is read as far as it
// goes (whole frames only), with kWavTruncatedText in *warning; one that
// holds no whole frame is refused. *rate, when given, is set to the file's
// sample rate.
bool LoopbackReadImpulse(const std::filesystem::path& path, std::vector<double>& out, std::string& error,
                         std::string* warning = nullptr, std::uint32_t* rate = nullptr);

class LoopbackDriver : public WaveDriver {
public:
    enum class Clock { Paced, Manual };
    explicit LoopbackDriver(Clock clock = Clock::Manual);
    ~LoopbackDriver() override;

    // The program-wide device, paced, with the settings of the running
    // program's profile ("Loopback" section) read at first use.
    static LoopbackDriver& Instance();

    static constexpr const char* kDeviceName = "Virtual loopback";

    int DeviceCount(WaveDir dir) override;
    std::string DeviceName(WaveDir dir, int index) override;
    int DefaultDevice(WaveDir dir) override;
    int QueryFormat(WaveDir dir, int index, int channels, int rate, int sampleCode) override;
    int Open(WaveDir dir, int index, int channels, int rate, int sampleCode, WaveDoneProc done,
             void* context, std::unique_ptr<WaveStream>& out) override;

    // Takes effect at once (the delay line starts silent again).
    void SetSettings(LoopbackSettings settings);
    // From now on every open while no side is open re-reads the "Loopback"
    // section from the profile's file (plat::Profile::ReloadSection) and
    // takes its settings; a key it cannot read is said on stderr and in
    // ErrorDetail(), and the open fails with kWaveErrSettings. The notices
    // of settings that are taken (FromProfile) are said on stderr once, when
    // they are taken.
    void ReadSettingsOnOpen(std::function<plat::Profile&()> profile);
    std::string ErrorDetail() const override;
    LoopbackSettings Settings() const;
    // Only while no stream is open.
    void SetClock(Clock clock);

    // Manual clock: advances the shared clock by `frames`, handing finished
    // headers back on the calling thread.
    void Pump(std::int64_t frames);
    // Frames the clock has advanced since the driver was made.
    std::int64_t Now() const;
    // Headers the driver holds for a direction.
    int QueuedHeaders(WaveDir dir) const;

    // Test hooks. Injected signals are added to the input only.
    void InjectClap(int channel, std::int64_t frame, double amplitude);
    void InjectSine(int channel, double frequency, double amplitude);
    void ClearInjections();
    // Make the next queries or opens of a direction fail with `code` (0 = no failure).
    void FailQuery(WaveDir dir, int code);
    void FailOpen(WaveDir dir, int code);
    // Counts one input overflow (In) or output underflow (Out) on the
    // direction's streams, as a sound card would report it.
    void InjectStatus(WaveDir dir);
    std::uint32_t StatusCount(WaveDir dir) const { return status_[dir == WaveDir::Out ? 0 : 1].load(); }

private:
    class Stream;
    struct Side {
        bool open = false;
        int channels = 0;
        int code = 0;
        int frameBytes = 0;
        bool paused = false;   // output
        bool started = false;  // input
        std::deque<WaveHeader*> queue;
        std::uint32_t offset = 0;  // bytes done in the head header
        WaveDoneProc done = nullptr;
        void* context = nullptr;
        int failQuery = 0;
        int failOpen = 0;
    };
    struct Injection {
        int channel;
        bool clap;
        std::int64_t frame;
        double frequency;
        double amplitude;
    };
    struct Pending {
        WaveDoneProc done;
        void* context;
        WaveHeader* header;
    };

    Side& SideOf(WaveDir dir) { return dir == WaveDir::Out ? out_ : in_; }
    const Side& SideOf(WaveDir dir) const { return dir == WaveDir::Out ? out_ : in_; }
    void Advance(std::int64_t frames);  // delivery lock held
    void ProcessLocked(std::int64_t frames, std::vector<Pending>& pending);
    void ResetSideLocked(Side& s, std::vector<Pending>& pending);
    void ResizeHistoryLocked();
    void ApplySettingsLocked(LoopbackSettings settings);
    // Reads the section for a stream at `rate`; a key it cannot read, or an
    // impulse file at another rate, refuses the open and keeps the settings.
    int ReadProfileLocked(int rate);
    // The channels' filters for the current rate (the delay line restarts when they change).
    void UpdateNetworksLocked();
    // Frames added to every channel's latency so that a network's lead fits in it.
    int ExtraLatencyLocked() const;
    // Frames until the head header of a running side is done; -1 when none is.
    std::int64_t FramesToNextDoneLocked() const;
    void StartPacerLocked();
    void StopPacer();
    void PacerLoop();

    // Stream entry points.
    int QueueHeader(WaveDir dir, WaveHeader* h);
    int SetPaused(WaveDir dir, bool paused);
    int SetStarted(WaveDir dir, bool started);
    int ResetSide(WaveDir dir);
    int CloseSide(WaveDir dir);

    mutable std::mutex state_;     // everything below
    std::mutex delivery_;          // held while the clock advances and callbacks run
    Clock clock_;
    LoopbackSettings settings_;
    std::function<plat::Profile&()> profile_;  // ReadSettingsOnOpen
    std::string settingsError_;                // the last read's problems
    Side out_, in_;
    int rate_ = 0;  // shared by both directions while one is open
    std::int64_t now_ = 0;
    // Per output channel (2), a ring of the played samples through the
    // channel's FIR (a network's at networkRate_, else the impulse file's).
    std::vector<std::vector<double>> history_;
    PartitionedConvolver filter_[2];
    int lead_[2] = {0, 0};  // the filter's taps ahead of its time zero
    int networkRate_ = 0;
    std::size_t historyMask_ = 0;
    std::vector<Injection> injections_;
    std::mt19937_64 noiseRng_[2];
    std::normal_distribution<double> normal_{0.0, 1.0};
    std::vector<Pending> scratch_;

    std::atomic<std::uint32_t> status_[2] = {};

    plat::Thread pacer_;
    std::atomic<bool> pacerRun_{false};
    plat::Event pacerWake_;
};

}  // namespace audio
