// Each program started against a JACK server of the test's own (dummy back
// end), the server killed while the program runs, then the program closed as
// a desktop session does: it ends with exit code 0 and its settings written.
// In CI a missing jackd is a failure; elsewhere the test is skipped.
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

#include "platform/profile.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string FindJackd() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const fs::path p = fs::path(dir) / "jackd";
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// A jackd of its own name on the dummy back end, killed with SIGKILL (as a
// crash would end it) by Kill or at destruction.
class PrivateJack {
public:
    PrivateJack(const std::string& jackd, const std::string& name) : name_(name) {
        std::vector<std::string> args = {jackd, "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "1024"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string reservation = "JACK_NO_AUDIO_RESERVATION=1";
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(reservation.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&quiet);
    }
    ~PrivateJack() { Kill(); }
    // A client on this server (null when it does not answer within the bound).
    jack_client_t* Connect(int limitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (pid_ && std::chrono::steady_clock::now() < end) {
            jack_status_t status{};
            jack_client_t* c = jack_client_open("exit_probe", jack_options_t(JackNoStartServer | JackServerName),
                                                &status, name_.c_str());
            if (c) return c;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return nullptr;
    }
    void Kill() {
        if (!pid_) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    std::string name_;
    pid_t pid_ = 0;
};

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
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                while (!sawClient && std::chrono::steady_clock::now() < end) {
                    if (char* uuid = jack_get_uuid_for_client_name(probe, "PortAudio")) {
                        jack_free(uuid);
                        sawClient = true;
                    } else {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                }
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

}  // namespace
