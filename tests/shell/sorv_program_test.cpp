// The sorv program itself: started on the display with a saved profile holding
// a kept value and a hostile one, asked to end as a desktop session does, and
// its profile read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/profile.h"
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

}  // namespace
