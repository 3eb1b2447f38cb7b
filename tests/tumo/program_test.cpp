// The tumo program itself: started on the display with an empty profile and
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

// Each test picks a fresh profile root, runs the tumo binary from SORV_BIN_DIR against it, and
// then loads a new Profile on the same root to see what the run left on disk. The exit status is
// looked at before the values, because values from a crashed run would prove little. The test and
// the program meet only in the files under that root, so the second test has to save its prepared
// profile before the start.
int StartAndClose(const fs::path& root) { return testprog::StartAndClose(fs::path(SORV_BIN_DIR) / "tumo", root); }

fs::path NewRoot() { return fs::temp_directory_path() / ("tumo-program-" + std::to_string(std::random_device{}())); }

TEST(TumoProgram, StartsWithAnEmptyProfileAndWritesAllItsValues) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the program needs a display (run under xvfb-run)";
    const fs::path root = NewRoot();
    const int status = StartAndClose(root);
    // This is a raw wait status: WEXITSTATUS has a meaning only once WIFEXITED holds, so a run
    // ended by a signal stops the test here.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    plat::Profile after(plat::kCompanyKey, "Tumo", root);
    ASSERT_TRUE(after.Load());
    // Nine colours for each of two schemes, plus GridStyle and useThickPen: 9 * 2 + 2 = 20.
    EXPECT_EQ(after.Keys("Options").size(), 20u);
    EXPECT_EQ(after.Keys("Settings").size(), 27u + 2u);  // and the frame's placement
    EXPECT_EQ(after.GetInt("Settings", "FFTLength", 0), 32768);
    EXPECT_EQ(after.GetInt("Settings", "GeneratorType", 0), 4);
    float v = 0;
    EXPECT_TRUE(after.GetFloat("Settings", "PinkCutOff", v));
    EXPECT_EQ(v, 100.0f);
    fs::remove_all(root);
}

TEST(TumoProgram, KeepsSavedValuesAcrossARestartAndMendsHostileOnes) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the program needs a display (run under xvfb-run)";
    const fs::path root = NewRoot();
    {
        plat::Profile saved(plat::kCompanyKey, "Tumo", root);
        saved.SetInt("Settings", "FFTLength", 131072);
        saved.SetFloat("Settings", "ReferenceResistor", 47.0f);
        saved.SetInt("Settings", "SampleRate", 12345);  // kept: shown as absent in the dialog
        saved.SetInt("Settings", "NumAverages", -3);     // would never stop
        saved.SetInt("Settings", "SwResolution", 0);     // would divide by zero
        // Two bytes where a stored float takes four, so the entry is ignored and IntgTime comes
        // back as 0.2.
        const std::uint16_t two = 1;
        saved.SetBinary("Settings", "IntgTime", &two, 2);
        saved.SetInt("Settings", "InpDeviceNum", 99);
        saved.SetString("Settings", "GeneratorType", std::string(5000, 'x'));
        ASSERT_TRUE(saved.Save());
    }
    const int status = StartAndClose(root);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    plat::Profile after(plat::kCompanyKey, "Tumo", root);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetInt("Settings", "FFTLength", 0), 131072);
    float v = 0;
    EXPECT_TRUE(after.GetFloat("Settings", "ReferenceResistor", v));
    EXPECT_EQ(v, 47.0f);
    EXPECT_EQ(after.GetInt("Settings", "SampleRate", 0), 12345);
    EXPECT_EQ(after.GetInt("Settings", "NumAverages", 0), 100);
    EXPECT_EQ(after.GetInt("Settings", "SwResolution", 0), 24);
    EXPECT_TRUE(after.GetFloat("Settings", "IntgTime", v));
    EXPECT_EQ(v, 0.2f);
    // The result hangs on the machine's inputs: 99 falls back to 1 with two or more of them and to
    // 0 otherwise. A missing key would read 99 and fail.
    EXPECT_LT(after.GetInt("Settings", "InpDeviceNum", 99), 2);
    EXPECT_EQ(after.GetInt("Settings", "GeneratorType", -1), 4);
    fs::remove_all(root);
}

}  // namespace
