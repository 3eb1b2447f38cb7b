// Each program ended from outside (SIGTERM, as at logout) while a window its
// menus opened is up — a setup dialog, a meter, a measurement sheet, a
// measuring window, a calibration: the window ends as its Cancel would, and
// the program ends with exit code 0 and its settings written. The windows are
// opened with keys typed into the program's main window, on a display of the
// test's own.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

struct WindowCase {
    const char* program;
    const char* window;
    std::vector<std::string> keys;
    const char* title;  // the window's title (a pattern): a menu's popup is a visible window too
};

class ProgramsTerminateWithWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ProgramsTerminateWithWindow, EndsWithExitCodeZeroAndItsSettings) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const WindowCase& c = GetParam();
    std::string lower(c.program);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
    const fs::path root = fs::temp_directory_path() / ("terminate-window-" + std::to_string(std::random_device{}()));
    const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / lower, root);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(testprog::WaitUntilTerminateIsCaught(pid, testprog::kReadyWaitMs));
    const std::string main = testprog::FindWindow(pid, " - " + std::string(c.program) + "$", 120000);
    ASSERT_FALSE(main.empty()) << "no main window";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto opened = [&] { return !testprog::FindWindow(pid, c.title, 0).empty(); };
    EXPECT_TRUE(testprog::TypeKeysUntil(main, c.keys, opened, 60000, 10000)) << c.window << " did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int status = testprog::TerminateAndWait(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << (WIFSIGNALED(status) ? " (signal)" : "");
    EXPECT_EQ(WEXITSTATUS(status), 0);
    plat::Profile saved(plat::kCompanyKey, c.program, root);
    EXPECT_TRUE(fs::exists(saved.FilePath())) << "the settings were not written";
    EXPECT_TRUE(saved.Load()) << saved.FilePath();
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ProgramsTerminateWithWindow,
    // The Analysis menu holds two items whose mnemonic is R: its first item
    // is taken with Return.
    ::testing::Values(WindowCase{"Sorv", "Setup > Audio devices", {"alt+s", "a"}, "^Audio Devices Setup$"},
                      WindowCase{"Sorv", "Tools > Integrating SPL meter", {"alt+t", "i"}, "^SPL meter "},
                      WindowCase{"Sorv", "Analysis > Impulse response / Signal time record", {"alt+a", "Return"},
                                 "^Impulse response measurement / Signal recording$"},
                      WindowCase{"Korvo", "Record > Linearity function", {"alt+r", "l"}, "^Linearity Function "},
                      WindowCase{"Tumo", "Record > Calibrate", {"alt+r", "c"}, "^Calibrate Input Channels$"}),
    [](const ::testing::TestParamInfo<WindowCase>& i) {
        std::string name = std::string(i.param.program) + "_";
        for (char ch : std::string(i.param.window))
            if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        return name;
    });

}  // namespace
