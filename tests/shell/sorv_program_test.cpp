// The sorv program itself: started on the display with a saved profile holding
// a kept value and a hostile one, asked to end as a desktop session does, and
// its profile read back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/profile.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Starts sorv with its own configuration folder, lets it run for upMs and
// sends SIGTERM; returns the wait status.
int RunSorv(const fs::path& configRoot, int upMs) {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + configRoot.string(), "ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        if (s.rfind("XDG_CONFIG_HOME=", 0) && s.rfind("ASAN_OPTIONS=", 0)) env.push_back(s);
    }
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = (fs::path(SORV_BIN_DIR) / "sorv").string();
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(upMs));
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) != pid; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return status;
}

TEST(SorvProgram, KeepsItsSettingsAcrossARestartAndMendsHostileOnes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const fs::path root = fs::temp_directory_path() / ("sorv-program-" + std::to_string(std::random_device{}()));
    {
        plat::Profile saved(plat::kCompanyKey, "Sorv", root);
        saved.SetInt("Settings", "PirLength", 16384);
        saved.SetInt("Settings", "VamFFTlen", 262144);  // more than the real-time buffers hold
        saved.SetInt("Settings", "TfGenType", 2);
        saved.SetFloat("Devices", "MicSens", 11.5f);
        ASSERT_TRUE(saved.Save());
    }
    int status = -1;
    // A SIGTERM before the program is up kills it; start again and wait longer.
    for (int upMs = 2000; upMs <= 16000; upMs *= 2) {
        status = RunSorv(root, upMs);
        if (status == -1 || !WIFSIGNALED(status)) break;
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    plat::Profile after(plat::kCompanyKey, "Sorv", root);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetInt("Settings", "PirLength", 0), 16384);
    EXPECT_EQ(after.GetInt("Settings", "VamFFTlen", 0), 8192);
    EXPECT_EQ(after.GetInt("Settings", "TfGenType", 0), 4);  // the FR setup's kind, written last
    float sens = 0;
    EXPECT_TRUE(after.GetFloat("Devices", "MicSens", sens));
    EXPECT_EQ(sens, 11.5f);
    EXPECT_EQ(after.Keys("Options").size(), 52u);
    EXPECT_EQ(after.Keys("Devices").size(), 14u);
    EXPECT_TRUE(after.Has("Settings", "MainFrmPos"));
    EXPECT_TRUE(after.Has("Settings", "AcParMinDB"));
    fs::remove_all(root);
}

}  // namespace
