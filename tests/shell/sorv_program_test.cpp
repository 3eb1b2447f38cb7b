// The sorv program itself: started on the display with a saved profile holding
// a kept value and a hostile one, asked to end as a desktop session does, and
// its profile read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <random>
#include <string>

#include "platform/profile.h"
#include "shell/pir_file.h"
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
    EXPECT_EQ(after.Keys("Devices").size(), 14u);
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

TEST(SorvProgram, OpensTheFileOnItsCommandLine) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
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

    std::string windows;
    const int status = testprog::StartAndClose(fs::path(SORV_BIN_DIR) / "sorv", root, 3000, 24000, {file.string()},
                                               [&] { windows = Output("xwininfo -root -tree 2>/dev/null"); });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(windows.find("\"room response.pir - Sorv\""), std::string::npos) << windows.substr(0, 2000);

    plat::Profile after(plat::kCompanyKey, "Sorv", root);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetString("Recent File List", "File1", ""), file.string());
    fs::remove_all(root);
}

}  // namespace
