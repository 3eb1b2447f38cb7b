// Starts the real program executables on the display, asks them to end as a
// desktop session does (SIGTERM), and checks that each wrote its settings and
// reads them back at the next start, leaving the loopback's section as the
// file had it when the program ended.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>

#include "platform/profile.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

TEST(Programs, EachStartsWritesItsProfileOnExitAndReadsItBack) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    for (const char* program : {"Sorv", "Korvo", "Tumo"}) {
        SCOPED_TRACE(program);
        std::string lower(program);
        for (char& c : lower) c = static_cast<char>(std::tolower(c));
        const fs::path exe = fs::path(SORV_BIN_DIR) / lower;
        const fs::path root = fs::temp_directory_path() / ("programs-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);

        int status = testprog::StartAndClose(exe, root);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        plat::Profile first(plat::kCompanyKey, program, root);
        ASSERT_TRUE(first.Load()) << first.FilePath();
        std::int32_t r1[4] = {};
        ASSERT_TRUE(first.GetBinary("Settings", "MainFrmPos", r1, sizeof r1));

        // Move the saved window; the second run must start there and save it back.
        // While it runs, the loopback's section is edited in the file: the
        // save at exit leaves it as edited.
        const std::int32_t moved[4] = {30, 40, 30 + 700, 40 + 500};
        first.SetBinary("Settings", "MainFrmPos", moved, sizeof moved);
        first.SetString("Loopback", "LeftNetwork", "R 8");
        ASSERT_TRUE(first.Save());
        status = testprog::StartAndClose(exe, root, {}, [&](pid_t) {
            first.SetString("Loopback", "LeftNetwork", "TS 6 50 4 0.5 0.0003");
            first.SetString("Loopback", "NetworkRref", "47");
            ASSERT_TRUE(first.Save());
        });
        ASSERT_TRUE(WIFEXITED(status));
        plat::Profile second(plat::kCompanyKey, program, root);
        ASSERT_TRUE(second.Load());
        std::int32_t r2[4] = {};
        ASSERT_TRUE(second.GetBinary("Settings", "MainFrmPos", r2, sizeof r2));
        EXPECT_EQ(r2[2] - r2[0], 700);
        EXPECT_EQ(r2[3] - r2[1], 500);
        EXPECT_EQ(second.GetString("Loopback", "LeftNetwork"), "TS 6 50 4 0.5 0.0003");
        EXPECT_EQ(second.GetString("Loopback", "NetworkRref"), "47");
        fs::remove_all(root);
    }
}

}  // namespace
