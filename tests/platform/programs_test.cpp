// Starts the real program executables on the display, asks them to end as a
// desktop session does (SIGTERM), and checks that each wrote its settings and
// reads them back at the next start.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/profile.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the program, lets it come up for `upMs`, then sends SIGTERM. Returns
// the wait status, or -1 when it could not be started.
int RunAndTerminate(const fs::path& exe, const fs::path& configRoot, int upMs) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0 && std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
            env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + configRoot.string());
    env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the toolkit's own allocations at exit
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(upMs));
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {  // up to 10 s to close
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// Starts and ends the program until it ended by itself (a SIGTERM that came
// before its handler was set up kills it; start again and wait longer).
int StartAndClose(const fs::path& exe, const fs::path& root) {
    int status = -1;
    for (int upMs = 800; upMs <= 12800; upMs *= 2) {
        status = RunAndTerminate(exe, root, upMs);
        if (status == -1 || !WIFSIGNALED(status)) break;
    }
    return status;
}

TEST(Programs, EachStartsWritesItsProfileOnExitAndReadsItBack) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    for (const char* program : {"Sorv", "Korvo", "Tumo"}) {
        SCOPED_TRACE(program);
        std::string lower(program);
        for (char& c : lower) c = static_cast<char>(std::tolower(c));
        const fs::path exe = fs::path(SORV_BIN_DIR) / lower;
        const fs::path root = fs::temp_directory_path() / ("programs-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);

        int status = StartAndClose(exe, root);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        plat::Profile first(plat::kCompanyKey, program, root);
        ASSERT_TRUE(first.Load()) << first.FilePath();
        std::int32_t r1[4] = {};
        ASSERT_TRUE(first.GetBinary("Settings", "MainFrmPos", r1, sizeof r1));

        // Move the saved window; the second run must start there and save it back.
        const std::int32_t moved[4] = {30, 40, 30 + 700, 40 + 500};
        first.SetBinary("Settings", "MainFrmPos", moved, sizeof moved);
        ASSERT_TRUE(first.Save());
        status = StartAndClose(exe, root);
        ASSERT_TRUE(WIFEXITED(status));
        plat::Profile second(plat::kCompanyKey, program, root);
        ASSERT_TRUE(second.Load());
        std::int32_t r2[4] = {};
        ASSERT_TRUE(second.GetBinary("Settings", "MainFrmPos", r2, sizeof r2));
        EXPECT_EQ(r2[2] - r2[0], 700);
        EXPECT_EQ(r2[3] - r2[1], 500);
        fs::remove_all(root);
    }
}

}  // namespace
