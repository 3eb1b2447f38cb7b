// The PortAudio driver under the wave device layer, on a running JACK server
// (the test command starts `jackd -d dummy` when none runs). The client's
// output ports are connected to its input ports, so what it plays comes back
// after the server's constant latency. In CI a missing server is a failure.
// A check that lost input or output would spoil is played again (clean_run.h).
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/driver_portaudio.h"
#include "tests/support/clean_run.h"
#include "wave_contract.h"

using namespace audio;

namespace {

constexpr const char* kJackPrefix = "JACK Audio Connection Kit: ";

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

int FindDevice(WaveDir dir) {
    const int n = WaveDeviceList::Count(dir);
    for (int i = 0; i < n; ++i)
        if (WaveDeviceList::Name(dir, i).rfind(kJackPrefix, 0) == 0) return i;
    return -1;
}

struct JackRig : contract::Rig {
    jack_client_t* probe = nullptr;
    std::string client;  // PortAudio's client name on the server
    int Rate() const override { return 48000; }
    int Latency() const override { return -1; }
    // Real time: waits until that much more input has been recorded (the
    // server may run late on a loaded machine), within a generous bound.
    void Run(std::int64_t frames) override {
        contract::Tape& t = contract::TheTape();
        const std::size_t target = t.recFrames.load() + static_cast<std::size_t>(frames);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(frames * 1000 / Rate() + 5000);
        while (t.recFrames.load() < target && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The checks close the streams after their last run: the counts of
        // the open streams are those of the whole run.
        lost = std::max<int>(lost, static_cast<int>(WaveInOverflowCount() + WaveOutUnderflowCount()));
    }
    int lost = 0;  // input overflows and output underflows the last run saw
    // Our output ports into our input ports.
    void Opened() override {
        const std::string pattern = "^" + client + ":";
        const char** outs = jack_get_ports(probe, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        const char** ins = jack_get_ports(probe, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        ASSERT_TRUE(outs && ins) << "no ports of " << client;
        int n = 0;
        for (; outs[n] && ins[n]; ++n) {
            const int rc = jack_connect(probe, outs[n], ins[n]);
            EXPECT_TRUE(rc == 0 || rc == EEXIST) << outs[n] << " -> " << ins[n];
        }
        EXPECT_GE(n, 1);
        jack_free(outs);
        jack_free(ins);
    }
};

class WaveJack : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("JACK_NO_START_SERVER", "1", 1);
        const std::string name = "sorv_contract_" + std::to_string(getpid());
        PaJack_SetClientName(name.c_str());  // before PortAudio starts
        jack_status_t status{};
        rig.probe = jack_client_open((name + "_probe").c_str(), JackNoStartServer, &status);
        if (!rig.probe) {
            if (InCi()) FAIL() << "no JACK server is running (status " << status << ")";
            GTEST_SKIP() << "no JACK server is running";
        }
        WaveDeviceList::SetDrivers({&PortAudioDriver::Instance()});
        out = FindDevice(WaveDir::Out);
        in = FindDevice(WaveDir::In);
        ASSERT_GE(out, 0) << "PortAudio lists no JACK output device";
        ASSERT_GE(in, 0) << "PortAudio lists no JACK input device";
        const char* paName = nullptr;
        ASSERT_EQ(PaJack_GetClientName(&paName), paNoError);
        rig.client = paName;
        WaveSetOutDevice(out);
        WaveSetInDevice(in);
        WaveSetExtensible(1);
        contract::TheTape().Clear();
    }
    void TearDown() override {
        WaveOutClose();
        WaveInClose();
        contract::TheTape().Clear();
        if (rig.probe) jack_client_close(rig.probe);
    }
    // Plays a check (both sides closed after it) until a run in which the
    // sound card lost no input and played no silence of its own.
    template <class Check>
    void UntilClean(Check&& check) {
        testrt::JudgeFirstCleanRun([&] {
            contract::TheTape().Clear();
            rig.lost = 0;
            check();
            WaveOutClose();
            WaveInClose();
            return rig.lost;
        });
    }
    // Mono 16-bit play and record, ports connected, both started.
    void StartMono() {
        ASSERT_EQ(WaveInOpen(1, 2, 48000, contract::Consume, 0), 0) << WaveErrorText();
        ASSERT_EQ(WaveOutOpen(1, 2, 48000, contract::Fill, 0), 0) << WaveErrorText();
        rig.Opened();
        ASSERT_EQ(WaveInStart(), 1);
        ASSERT_EQ(WaveOutStart(), 0);
    }
    JackRig rig;
    int out = -1, in = -1;
};

}  // namespace

TEST_F(WaveJack, RoundTripIsSampleExactAfterAConstantLatencyIn16And24Bit) {
    for (int code : {2, 3}) UntilClean([&] { contract::RoundTrip(rig, code, kWaveFramesPerBuffer); });
}

TEST_F(WaveJack, RoundTripIsSampleExactAfterAConstantLatencyIn32BitIntAndFloat) {
    for (int code : {4, 5}) UntilClean([&] { contract::RoundTrip(rig, code, kWaveFramesPerBuffer); });
}

TEST_F(WaveJack, FillReturningZeroPlaysOutTheQueueAndCallsNoMore) {
    UntilClean([&] { contract::FillReturningZero(rig); });
}

TEST_F(WaveJack, ResetHandsBackEveryHeaderWithItsRecordedCount) {
    contract::ResetReturnsHeaders(PortAudioDriver::Instance(), in, 48000,
                                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
}

TEST_F(WaveJack, CloseEndsTheWorkerAndClosingAgainDoesNothing) { contract::CloseIsPromptAndIdempotent(rig); }

TEST_F(WaveJack, RefusedRateAndMissingDeviceGiveTheirResult) {
    EXPECT_EQ(WaveOutOpen(2, 2, 44100, contract::Fill, 0), kWaveErrBadFormat);  // the server runs at 48 kHz
    EXPECT_EQ(std::string(WaveErrorText()).rfind("waveOutQuerry", 0), 0u) << WaveErrorText();
    WaveSetInDevice(WaveDeviceList::Count(WaveDir::In));
    EXPECT_EQ(WaveInOpen(2, 2, 48000, contract::Consume, 0), kWaveErrBadDevice);
    EXPECT_EQ(std::string(WaveErrorText()).rfind("waveInQuerry", 0), 0u) << WaveErrorText();
}

TEST_F(WaveJack, UnderrunPlaysSilenceUntilTheFillCatchesUp) {
    UntilClean([&] {
        contract::Tape& t = contract::TheTape();
        t.constantFill = 1;
        contract::Gate gate;
        t.onFill = gate.At(9);  // the first refill
        ASSERT_NO_FATAL_FAILURE(StartMono());
        ASSERT_TRUE(gate.WaitBlocked());
        // The seven other queued buffers play out (about 600 ms), then nothing is queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        gate.release.Set();
        rig.Run(3 * kWaveFramesPerBuffer);
        WaveOutClose();
        WaveInClose();
        const std::vector<int> rec = contract::Decode(2, t.rec);
        const auto first = std::find_if(rec.begin(), rec.end(), [](int v) { return v != 0; });
        ASSERT_NE(first, rec.end());
        const std::size_t s = first - rec.begin();
        ASSERT_GT(rec.size(), s + 8 * 4096);
        for (int b = 0; b < 8; ++b) EXPECT_EQ(rec[s + b * 4096 + 100], (b + 1) * 256) << b;
        const auto resumed = std::find_if(rec.begin() + s + 8 * 4096, rec.end(), [](int v) { return v != 0; });
        ASSERT_NE(resumed, rec.end()) << "the late buffer never played";
        EXPECT_GE(resumed - (rec.begin() + s + 8 * 4096), 2048) << "no silence while nothing was queued";
        EXPECT_EQ(*resumed, 9 * 256);
    });
}

TEST_F(WaveJack, OverrunDropsInputWhileNoBufferIsQueued) {
    UntilClean([&] {
        contract::Tape& t = contract::TheTape();
        std::vector<int> ramp(40 * 4096);
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 1 + static_cast<int>(i % 32767);
        t.play = contract::Encode(2, ramp);
        contract::Gate gate;
        t.onConsume = gate.At(1);
        ASSERT_NO_FATAL_FAILURE(StartMono());
        ASSERT_TRUE(gate.WaitBlocked());
        // The seven other queued buffers fill (about 600 ms), then input is dropped.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        gate.release.Set();
        rig.Run(8 * kWaveFramesPerBuffer);  // the eight buffers held
        rig.Run(2 * kWaveFramesPerBuffer);
        WaveOutClose();
        WaveInClose();
        const std::vector<int> rec = contract::Decode(2, t.rec);
        ASSERT_GT(rec.size(), 8u * 4096);
        const auto first = std::find_if(rec.begin(), rec.end(), [](int v) { return v != 0; });
        ASSERT_LT(first - rec.begin(), 4096);
        for (auto it = first + 1; it != rec.begin() + 8 * 4096; ++it)
            ASSERT_EQ(*it, *(it - 1) % 32767 + 1) << "gap inside the recorded buffers at " << (it - rec.begin());
        const int skipped = (rec[8 * 4096] - rec[8 * 4096 - 1] - 1 + 32767) % 32767;
        EXPECT_GE(skipped, 4096) << "the frames without a queued buffer were not dropped";
    });
}
