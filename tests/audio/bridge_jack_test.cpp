// One periodic-averaging run of the bridge on a running JACK server (the test
// command starts `jackd -d dummy`): an MLS played in a loop, its output ports
// connected to the input ports, averaged over three periods and correlated
// back into the impulse response of the wire. A run the load of the machine
// made overrun is played again (see clean_run.h).
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/bridge.h"
#include "audio/driver_portaudio.h"
#include "audio/gen_start.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "tests/support/clean_run.h"

using namespace audio;

namespace {

constexpr plat::WindowHandle kWindow = 5;
std::atomic<int> gBlocks{0}, gDone{0}, gOverruns{0};

void Record(plat::WindowHandle w, unsigned msg) {
    if (w != kWindow) return;
    if (msg == UM_INPUT_BLOCK_READY) ++gBlocks;
    if (msg == UM_MEASUREMENT_DONE) ++gDone;
    if (msg == UM_INPUT_OVERRUN) ++gOverruns;
}

int FindJack(WaveDir dir) {
    for (int i = 0; i < WaveDeviceList::Count(dir); ++i)
        if (WaveDeviceList::Name(dir, i).rfind("JACK Audio Connection Kit: ", 0) == 0) return i;
    return -1;
}

void Connect(jack_client_t* probe, const std::string& client) {
    const std::string pattern = "^" + client + ":";
    const char** outs = jack_get_ports(probe, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    const char** ins = jack_get_ports(probe, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    ASSERT_TRUE(outs && ins) << "no ports of " << client;
    for (int n = 0; outs[n] && ins[n]; ++n) {
        const int rc = jack_connect(probe, outs[n], ins[n]);
        EXPECT_TRUE(rc == 0 || rc == EEXIST) << outs[n] << " -> " << ins[n];
    }
    jack_free(outs);
    jack_free(ins);
}

}  // namespace

TEST(BridgeJack, PeriodicMlsRunGivesTheWireResponse) {
    setenv("JACK_NO_START_SERVER", "1", 1);
    const std::string name = "sorv_bridge_" + std::to_string(getpid());
    PaJack_SetClientName(name.c_str());
    jack_status_t status{};
    jack_client_t* probe = jack_client_open((name + "_probe").c_str(), JackNoStartServer, &status);
    if (!probe) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "no JACK server is running (status " << status << ")";
        GTEST_SKIP() << "no JACK server is running";
    }
    WaveDeviceList::SetDrivers({&PortAudioDriver::Instance()});
    const int out = FindJack(WaveDir::Out), in = FindJack(WaveDir::In);
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0);
    WaveSetOutDevice(out);
    WaveSetInDevice(in);
    const char* paName = nullptr;
    ASSERT_EQ(PaJack_GetClientName(&paName), paNoError);

    std::vector<float> left(524288), right(524288), signal(524288);
    ASSERT_TRUE(AudioBridgeSetBuffers(left.data(), right.data(), signal.data()));
    AudioSetPostProc(&Record);
    const std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> closeProbe(probe, &jack_client_close);

    // The first period is discarded, which leaves time to connect the ports.
    constexpr int L = 32767;
    GenMlsSettings mls;
    mls.mlsLength = L;
    mls.levelScale = 0.5f;
    // One run, checked in full; it counts the overruns the program was told of.
    testrt::JudgeFirstCleanRun([&] {
        gBlocks = gDone = gOverruns = 0;
        EXPECT_EQ(GenStartMls(mls, 2, signal.data()), 1) << WaveErrorText();
        EXPECT_EQ(AudioRecPeriodicStart(2, {48000, L, 3, 10}, kWindow), 1) << WaveErrorText();
        Connect(probe, paName);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!gDone.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        GenStopOutput();
        AudioRecStop();
        const int overruns = gOverruns.load();
        EXPECT_EQ(gDone.load(), 1) << "the run did not finish";
        EXPECT_EQ(gBlocks.load(), 3);
        for (const float* avg : {AudioAverageLeft(), AudioAverageRight()}) {
            std::vector<float> y(avg, avg + L), w(L + 1);
            for (float& v : y) v /= 3.0f;
            GenMlsCorrelate(y.data(), w.data(), L);
            const auto peak =
                std::max_element(y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            EXPECT_NEAR(*peak, 1.0f, 2e-3) << "a wire: one unit impulse at the server's latency";
            float rest = 0.0f;
            for (auto it = y.begin(); it != y.end(); ++it)
                if (it != peak) rest = std::max(rest, std::fabs(*it));
            EXPECT_LT(rest, 2e-3);
        }
        return overruns;
    });
    AudioSetPostProc(nullptr);
}
