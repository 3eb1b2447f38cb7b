// The korvo program itself: started on the display with an empty profile and
// with a saved one holding kept and hostile values, asked to end as a desktop
// session does, and its profile read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/profile.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

// Returns the raw wait status, not an exit code, so callers must test it with WIFEXITED before
// taking the code out.
int StartAndClose(const fs::path& root) { return testprog::StartAndClose(fs::path(SORV_BIN_DIR) / "korvo", root); }

TEST(KorvoProgram, StartsWithAnEmptyProfileAndKeepsAllItsValues) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the program needs a display (run under xvfb-run)";
    // The random suffix gives each run its own root, so a profile left by an earlier run cannot be
    // read as this one's.
    const fs::path root = fs::temp_directory_path() / ("korvo-program-" + std::to_string(std::random_device{}()));
    const int status = StartAndClose(root);
    // A program killed by a signal has no exit code, so the way it ended is checked first.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    plat::Profile after(plat::kCompanyKey, "Korvo", root);
    ASSERT_TRUE(after.Load());
    // The counts are exact: a saved value added to or dropped from the program must change them
    // here too.
    EXPECT_EQ(after.Keys("Options").size(), 60u);
    EXPECT_EQ(after.Keys("Devices").size(), 16u);  // 15 values (device numbers and names) and the path
    EXPECT_EQ(after.Keys("Settings").size(), 71u + 2u);  // and the frame's placement
    float t = 0;
    EXPECT_TRUE(after.GetFloat("Settings", "KorvoIntgTime", t));
    EXPECT_EQ(t, 0.2f);
    fs::remove_all(root);
}

TEST(KorvoProgram, KeepsSavedValuesAcrossARestartAndMendsHostileOnes) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the program needs a display (run under xvfb-run)";
    const fs::path root = fs::temp_directory_path() / ("korvo-program-" + std::to_string(std::random_device{}()));
    {
        // The inner scope ends this profile object before the program starts, so only what Save
        // wrote is passed on.
        plat::Profile saved(plat::kCompanyKey, "Korvo", root);
        saved.SetFloat("Settings", "KorvoTransientTime", 0.125f);
        saved.SetFloat("Settings", "KorvoGenLevel", -10.5f);
        saved.SetInt("Settings", "KorvoResolution", 24);
        saved.SetString("Devices", "MicCompPath", "/nowhere/mic.mic");
        saved.SetInt("Devices", "UseMicComp", 1);
        saved.SetInt("Settings", "SampleRate", 1);          // would divide by nothing useful
        saved.SetInt("Settings", "VStepDistNumSteps", -3);  // would size a list
        const std::uint16_t two = 1;
        // Two bytes of binary data under a key that is read as a float. The program must take the
        // default 0.2 in its place.
        saved.SetBinary("Settings", "KorvoIntgTime", &two, 2);
        saved.SetInt("Devices", "InpDeviceNum", 99);
        ASSERT_TRUE(saved.Save());
    }
    const int status = StartAndClose(root);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    plat::Profile after(plat::kCompanyKey, "Korvo", root);
    ASSERT_TRUE(after.Load());
    float v = 0;
    EXPECT_TRUE(after.GetFloat("Settings", "KorvoTransientTime", v));
    EXPECT_EQ(v, 0.125f);
    EXPECT_TRUE(after.GetFloat("Settings", "KorvoGenLevel", v));
    EXPECT_EQ(v, -10.5f);
    EXPECT_TRUE(after.GetFloat("Settings", "KorvoIntgTime", v));
    EXPECT_EQ(v, 0.2f);
    EXPECT_EQ(after.GetInt("Settings", "KorvoResolution", 0), 24);
    // A rate of 1 and a count of -3 come back as their defaults, 48000 and 10. The fallback 0
    // differs from both, so a missing key fails as well.
    EXPECT_EQ(after.GetInt("Settings", "SampleRate", 0), 48000);
    EXPECT_EQ(after.GetInt("Settings", "VStepDistNumSteps", 0), 10);
    EXPECT_EQ(after.GetString("Devices", "MicCompPath"), "/nowhere/mic.mic");
    // The path is kept although nothing exists there, but the compensation is switched off. The
    // fallback -1 tells a stored 0 from a missing key.
    EXPECT_EQ(after.GetInt("Devices", "UseMicComp", -1), 0);
    // The fallback is 99 again, so the test fails both when the bad number survives and when the
    // key is gone.
    EXPECT_LT(after.GetInt("Devices", "InpDeviceNum", 99), 2);
    fs::remove_all(root);
}

}  // namespace
