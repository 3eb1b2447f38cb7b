// A GUI test's own JACK server as the program's sound device, to be killed in
// the middle of a measurement, and what such a test waits for: the message
// that the device stopped. Header-only; the test links libjack.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "audio/driver_portaudio.h"
#include "audio/wave_device.h"
#include "audio/wave_driver.h"
#include "tests/support/gui_harness.h"
#include "tests/support/private_jack.h"

namespace testjack {

inline constexpr const char* kJackDevicePrefix = "JACK Audio Connection Kit: ";
inline constexpr const char* kStoppedText = "The sound device stopped: ";

class DeviceServer {
public:
    // Starts a server of this process's own name, points PortAudio at it
    // (before PortAudio starts) with the default device list, and makes its
    // first input and output the layer's devices. "" when that is done, else
    // why not.
    std::string Start() {
        const std::string jackd = FindJackd();
        if (jackd.empty()) return kNoJackd;
        jack_ = std::make_unique<PrivateJack>(jackd, "sorv_gui_stop_" + std::to_string(getpid()));
        jack_client_t* probe = jack_->Connect(20000);
        if (!probe) return "jackd " + jack_->Name() + " did not start";
        jack_client_close(probe);
        setenv("JACK_DEFAULT_SERVER", jack_->Name().c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        audio::WaveDeviceList::SetDrivers({});
        for (auto dir : {audio::WaveDir::In, audio::WaveDir::Out}) {
            const int n = audio::WaveDeviceList::Count(dir);
            int found = -1;
            for (int i = 0; i < n && found < 0; ++i)
                if (audio::WaveDeviceList::Name(dir, i).rfind(kJackDevicePrefix, 0) == 0) found = i;
            if (found < 0) return "PortAudio lists no JACK device";
            (dir == audio::WaveDir::In ? in : out) = found;
        }
        audio::WaveSetInDevice(in);
        audio::WaveSetOutDevice(out);
        return {};
    }
    void Kill() {
        if (jack_) jack_->Kill();
        DiedInThisProcess() = true;
    }
    // PortAudio's JACK host keeps the client it opened at its start for the
    // whole process: once that server died, no later server is reached from
    // this process (a program is started again to use a new one).
    static bool& DiedInThisProcess() {
        static bool died = false;
        return died;
    }
    // Wires every output of the program's client to its input port number
    // `input` (0-based), as a cable from the card's outputs to that input
    // would: the dummy back end itself records silence. False when the ports
    // are not there.
    bool LoopOutputsTo(int input) {
        if (!jack_) return false;
        jack_client_t* c = jack_->Connect(2000, "loop_wiring");
        if (!c) return false;
        bool wired = false;
        if (const char** outs = jack_get_ports(c, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput)) {
            if (const char** ins = jack_get_ports(c, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput)) {
                std::vector<std::string> programIns;
                for (int i = 0; ins[i]; ++i)
                    if (std::string(ins[i]).rfind("system:", 0) != 0) programIns.push_back(ins[i]);
                if (input >= 0 && input < int(programIns.size()))
                    for (int o = 0; outs[o]; ++o)
                        if (std::string(outs[o]).rfind("system:", 0) != 0)
                            wired = jack_connect(c, outs[o], programIns[std::size_t(input)].c_str()) == 0 || wired;
                jack_free(ins);
            }
            jack_free(outs);
        }
        jack_client_close(c);
        return wired;
    }
    static constexpr const char* kNoJackd = "jackd is not installed";
    int in = -1, out = -1;

private:
    std::unique_ptr<PrivateJack> jack_;
};

// The text of the recorded message box that says the sound device stopped,
// pumping events until one is there or `limitMs` passed ("" then).
inline std::string WaitForStoppedBox(int limitMs) {
    std::string text;
    testgui::PumpUntil([&] {
        for (const testgui::RecordedBox& b : testgui::RecordedBoxes())
            if (b.text.find(kStoppedText) != std::string::npos) text = b.text;
        return !text.empty();
    }, limitMs);
    return text;
}

// Milliseconds an action takes.
inline long long MsOf(const std::function<void()>& action);

// Kills the server and expects, within limitMs, the message that names the
// stopped JACK device (and no lack of memory).
inline void KillAndExpectStoppedBox(DeviceServer& server, int limitMs) {
    std::string text;
    const long long ms = MsOf([&] {
        server.Kill();
        text = WaitForStoppedBox(limitMs + 1000);
    });
    EXPECT_NE(text.find(kStoppedText), std::string::npos) << text;
    EXPECT_NE(text.find(kJackDevicePrefix), std::string::npos) << text;
    EXPECT_EQ(text.find("memory"), std::string::npos) << text;
    EXPECT_LE(ms, limitMs);
}

// Runs the current test case alone in a new process of this test program
// and expects it to pass there: a case that needs a server of its own after
// another case's server died in this process.
inline void ExpectPassesInAProcessOfItsOwn() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("GTEST_OUTPUT=", 0) != 0) env.push_back(*e);  // the report stays the parent's
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string arg = filter;
    char* argv[] = {exe.data(), arg.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << info->name() << " failed in a process of its own";
}

// Milliseconds an action takes.
inline long long MsOf(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace testjack

// Starts the server in a fixture's SetUp: a missing jackd skips the test
// outside CI, any other failure fails it.
#define SORV_START_JACK_DEVICE(server)                                              \
    do {                                                                            \
        const std::string why_ = (server).Start();                                  \
        if (why_ == testjack::DeviceServer::kNoJackd && !testjack::InCi())          \
            GTEST_SKIP() << why_;                                                   \
        ASSERT_TRUE(why_.empty()) << why_;                                          \
    } while (0)
