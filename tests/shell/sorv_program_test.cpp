// The sorv program itself: started on the display with a saved profile holding
// a kept value and a hostile one, asked to end as a desktop session does, and
// its profile read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <filesystem>
#include <random>
#include <string>

#include "platform/profile.h"
#include "shell/core/pir_file.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

TEST(SorvProgram, KeepsItsSettingsAcrossARestartAndMendsHostileOnes) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the program needs a display (run under xvfb-run)";
    const fs::path root = fs::temp_directory_path() / ("sorv-program-" + std::to_string(std::random_device{}()));
    {
        plat::Profile saved(plat::kCompanyKey, "Sorv", root);
        saved.SetInt("Settings", "PirLength", 16384);
        saved.SetInt("Settings", "VamFFTlen", 262144);  // more than the real-time buffers hold
        saved.SetInt("Settings", "TfGenType", 2);
        saved.SetFloat("Devices", "MicSens", 11.5f);
        ASSERT_TRUE(saved.Save());
    }
    const int status = testprog::StartAndClose(fs::path(SORV_BIN_DIR) / "sorv", root);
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
    EXPECT_EQ(after.Keys("Devices").size(), 16u);
    EXPECT_TRUE(after.Has("Settings", "MainFrmPos"));
    EXPECT_TRUE(after.Has("Settings", "AcParMinDB"));
    fs::remove_all(root);
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// Starts exe with one argument and its own configuration folder, waits until a
// window titled `title` is on the display (bounded), then asks it to end with
// SIGTERM. Returns the wait status (-1 when it could not start) and whether
// the title was seen.
int RunUntilTitled(const fs::path& exe, const fs::path& configRoot, const std::string& arg,
                   const std::string& title, bool& seen) {
    std::vector<std::string> env = testprog::ProgramEnvironment(configRoot);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = exe.string(), argument = arg;
    char* argv[] = {path.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    seen = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!seen && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        seen = Output("xwininfo -root -tree 2>/dev/null").find("\"" + title + "\"") != std::string::npos;
    }
    // A moment for the first paint and the idle handlers, then the desktop's close.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

TEST(SorvProgram, OpensTheFileOnItsCommandLine) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the program needs a display (run under xvfb-run)";
    const fs::path root = fs::temp_directory_path() / ("sorv-open-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    const fs::path file = root / "room response.pir";
    PirParams p;
    p.sampleRateKhz = 48.0f;
    p.sampleRate = 48000;
    p.sampleCount = 8192;
    p.micSensVPa = 1.0f;
    p.contentKind = 1;
    std::vector<float> samples(8192);
    for (int i = 300; i < 8192; ++i) samples[std::size_t(i)] = 0.7f * float(std::exp(-(i - 300) / 500.0) * std::sin(0.2 * i));
    const auto bytes = PirEncode(p, samples, "");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    bool titled = false;
    const int status =
        RunUntilTitled(fs::path(SORV_BIN_DIR) / "sorv", root, file.string(), "room response.pir - Sorv", titled);
    EXPECT_TRUE(titled);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    plat::Profile after(plat::kCompanyKey, "Sorv", root);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetString("Recent File List", "File1", ""), file.string());
    fs::remove_all(root);
}

}  // namespace
