// Each program started against a JACK server of the test's own (dummy back
// end), the server killed while the program runs, then the program closed as
// a desktop session does: it ends with exit code 0 and its settings written.
// The same for Korvo and Tumo with a measurement started from the menus (keys
// typed into the program's window) on the server's devices when it dies: the program says so
// in a message box, and File > Exit ends it with exit code 0 and its
// settings written. In CI a missing jackd is a failure; elsewhere the test is
// skipped.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/uuid.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/profile.h"
#include "tests/support/private_jack.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

using testjack::FindJackd;
using testjack::InCi;
using testjack::PrivateJack;

TEST(ProgramsJackExit, EachEndsWithExitCodeZeroAndItsSettingsAfterItsServerDied) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const std::string jackd = FindJackd();
    if (jackd.empty()) {
        if (InCi()) FAIL() << "jackd is not installed";
        GTEST_SKIP() << "jackd is not installed";
    }
    for (const char* program : {"Sorv", "Korvo", "Tumo"}) {
        SCOPED_TRACE(program);
        std::string lower(program);
        for (char& c : lower) c = static_cast<char>(std::tolower(c));
        const std::string server = "sorv_exit_" + lower + "_" + std::to_string(getpid());
        PrivateJack jack(jackd, server);
        jack_client_t* probe = jack.Connect(20000);
        ASSERT_NE(probe, nullptr) << "jackd " << server << " did not start";

        const fs::path root = fs::temp_directory_path() / ("jack-exit-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        bool sawClient = false;
        const int status = testprog::StartAndClose(
            fs::path(SORV_BIN_DIR) / lower, root, {"JACK_DEFAULT_SERVER=" + server, "JACK_NO_START_SERVER=1"},
            [&](pid_t) {
                // The program has joined the server (PortAudio's client), then the server dies.
                sawClient = PrivateJack::WaitForClient(probe, "PortAudio", 120000);
                // PortAudio activates its client right after opening it; the
                // program goes on to its main window. Give both time to finish.
                std::this_thread::sleep_for(std::chrono::seconds(3));
                jack_client_close(probe);
                probe = nullptr;
                jack.Kill();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            });
        if (probe) jack_client_close(probe);
        EXPECT_TRUE(sawClient) << "the program never joined the server";
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << (WIFSIGNALED(status) ? " (signal)" : "");
        EXPECT_EQ(WEXITSTATUS(status), 0);
        plat::Profile saved(plat::kCompanyKey, program, root);
        EXPECT_TRUE(saved.Load()) << saved.FilePath();
        EXPECT_TRUE(fs::exists(saved.FilePath()));
        fs::remove_all(root);
    }
}

// PortAudio's client has ports on the server: a stream is open.
bool PortAudioHasPorts(jack_client_t* probe) {
    const char** ports = jack_get_ports(probe, "^PortAudio", nullptr, 0);
    const bool any = ports && ports[0];
    if (ports) jack_free(ports);
    return any;
}

// Wires the program's outputs to its second input, as a cable from the card's
// outputs would: the dummy back end records silence, which a measurement
// that checks its reference input ends at once.
void LoopOutputsToSecondInput(jack_client_t* probe) {
    const char** outs = jack_get_ports(probe, "^PortAudio", nullptr, JackPortIsOutput);
    const char** ins = jack_get_ports(probe, "^PortAudio", nullptr, JackPortIsInput);
    if (outs && ins && ins[0] && ins[1])
        for (int o = 0; outs[o]; ++o) jack_connect(probe, outs[o], ins[1]);
    if (outs) jack_free(outs);
    if (ins) jack_free(ins);
}

TEST(ProgramsJackExit, EachEndsWithExitCodeZeroAndItsSettingsWhenItsServerDiesMidMeasurement) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const std::string jackd = FindJackd();
    if (jackd.empty()) {
        if (InCi()) FAIL() << "jackd is not installed";
        GTEST_SKIP() << "jackd is not installed";
    }
    struct Case {
        const char* program;
        const char* devicesSection;
        const char* rateSection;
        const char* rateKey;
        std::vector<std::string> start;  // the keys that start a measurement
    };
    // Sorv's measurements from its menus are in meters_jack_server_death_gui_test.
    const Case cases[] = {
        {"Korvo", "Devices", "Settings", "SampleRate", {"alt+r", "r"}},  // Record > Run
        {"Tumo", "Settings", "Settings", "SampleRate", {"alt+r", "s"}},  // Record > Start
    };
    const std::string device = "JACK Audio Connection Kit: system";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        std::string lower(c.program);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
        const std::string server = "sorv_mid_" + lower + "_" + std::to_string(getpid());
        PrivateJack jack(jackd, server);
        jack_client_t* probe = jack.Connect(20000);
        ASSERT_NE(probe, nullptr) << "jackd " << server << " did not start";
        const fs::path root = fs::temp_directory_path() / ("jack-mid-test-" + std::to_string(std::random_device{}()));
        {
            plat::Profile before(plat::kCompanyKey, c.program, root);
            before.SetString(c.devicesSection, "InpDeviceName", device);
            before.SetString(c.devicesSection, "OutDeviceName", device);
            before.SetInt(c.rateSection, c.rateKey, 48000);
            ASSERT_TRUE(before.Save());
        }
        const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / lower, root,
                                                 {"JACK_DEFAULT_SERVER=" + server, "JACK_NO_START_SERVER=1"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(testprog::WaitUntilTerminateIsCaught(pid, testprog::kReadyWaitMs));
        const std::string window = testprog::FindWindow(pid, " - " + std::string(c.program) + "$", 120000);
        ASSERT_FALSE(window.empty()) << "no main window";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The measurement runs: PortAudio's ports are on the server.
        const auto ports = [&] { return PortAudioHasPorts(probe); };
        const bool measuring = testprog::TypeKeysUntil(window, c.start, ports, 60000, 20000);
        EXPECT_TRUE(measuring) << "no measurement started";
        if (measuring) LoopOutputsToSecondInput(probe);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        jack_client_close(probe);
        jack.Kill();
        // The message box (captioned with the program's name alone); its OK.
        const std::string caption = "^" + std::string(c.program) + "$";
        const bool answered = testprog::AnswerWindow(pid, caption, {"Return"}, 30000);
        EXPECT_TRUE(!measuring || answered) << "no message, or it did not close";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        testprog::TypeKeys(window, {"alt+f", "x"});  // File > Exit
        // The measurement changed the document: No to saving it.
        int status = testprog::WaitForEnd(pid, 3000);
        if (status == -1) {
            testprog::AnswerWindow(pid, caption, {"alt+n"}, 20000);
            status = testprog::WaitForEnd(pid, testprog::kExitWaitMs);
        }
        if (status == -1) status = testprog::TerminateAndWait(pid);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << (WIFSIGNALED(status) ? " (signal)" : "");
        EXPECT_EQ(WEXITSTATUS(status), 0);
        plat::Profile saved(plat::kCompanyKey, c.program, root);
        EXPECT_TRUE(saved.Load()) << saved.FilePath();
        EXPECT_EQ(saved.GetString(c.devicesSection, "InpDeviceName"), device) << "the settings were not written";
        fs::remove_all(root);
    }
}

}  // namespace
