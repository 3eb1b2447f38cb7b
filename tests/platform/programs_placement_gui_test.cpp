// Each program started on settings holding the rectangle its main window was
// closed at (written as the programs write it): a window whose title and menu
// bar can be grabbed on the screen opens there, any other opens where the
// first start puts it. The window's place is read from the display server.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>

#include "platform/profile.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << " at (" << g.x << "," << g.y << ")";
}

// The window's place and size on the screen (xdotool); nothing when it cannot be read.
std::optional<Geometry> WindowGeometry(const std::string& window) {
    std::istringstream out(testprog::CommandOutput({"xdotool", "getwindowgeometry", "--shell", window}));
    Geometry g;
    int found = 0;
    for (std::string line; std::getline(out, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        int* field = key == "X" ? &g.x : key == "Y" ? &g.y : key == "WIDTH" ? &g.width : key == "HEIGHT" ? &g.height
                                                                                                        : nullptr;
        if (!field) continue;
        *field = std::stoi(line.substr(eq + 1));
        ++found;
    }
    if (found != 4) return std::nullopt;
    return g;
}

// One start of the program on the settings in `root`: the place its main
// window shows at once it holds still (the same at two looks half a second
// apart; or once it reads `expected`), then the program is ended as at
// logout and must end cleanly.
std::optional<Geometry> ShownPlacement(const std::string& program, const fs::path& root,
                                       const std::optional<Geometry>& expected = {}) {
    std::string lower(program);
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / lower, root);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return std::nullopt;
    std::optional<Geometry> shown;
    if (testprog::WaitUntilTerminateIsCaught(pid, testprog::kReadyWaitMs)) {
        const std::string window = testprog::FindWindow(pid, " - " + program + "$", 120000);
        EXPECT_FALSE(window.empty()) << "no main window";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!window.empty() && std::chrono::steady_clock::now() < end) {
            const std::optional<Geometry> now = WindowGeometry(window);
            if (now && (now == shown || now == expected)) {
                shown = now;
                break;
            }
            shown = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    const int status = testprog::TerminateAndWait(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return shown;
}

fs::path NewRoot() {
    const fs::path root = fs::temp_directory_path() / ("placement-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    return root;
}

class ProgramsPlacement : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramsPlacement, MainWindowOpensWhereItCanBeUsed) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const std::string program = GetParam();
    std::istringstream screen(testprog::CommandOutput({"xdotool", "getdisplaygeometry"}));
    int w = 0, h = 0;
    ASSERT_TRUE(screen >> w >> h) << "the screen's size could not be read";

    // The first start: no settings at all.
    const fs::path fresh = NewRoot();
    const std::optional<Geometry> first = ShownPlacement(program, fresh);
    fs::remove_all(fresh);
    ASSERT_TRUE(first) << "the first start showed no window";

    struct Case {
        const char* what;
        Geometry closedAt;
        bool restored;
    };
    const Case cases[] = {
        {"on the screen", {30, 40, 700, 500}, true},
        {"its title and menu bar just on, along the bottom", {300, h - 50, 800, 600}, true},
        {"a 605x15 strip of its menu bar in the corner", {w - 605, h - 15, 800, 600}, false},
        {"off to the left, 100 px on", {-700, 100, 800, 600}, false},
        {"its title bar above the screen", {100, -10, 800, 600}, false},
        {"on a display at negative coordinates since unplugged", {-1000, 200, 800, 600}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = NewRoot();
        {
            plat::Profile settings(plat::kCompanyKey, program, root);
            const Geometry& g = c.closedAt;
            const std::int32_t r[4] = {g.x, g.y, g.x + g.width, g.y + g.height};
            settings.SetBinary("Settings", "MainFrmPos", r, sizeof r);
            settings.SetInt("Settings", "MainFrmMax", 0);
            ASSERT_TRUE(settings.Save());
        }
        const Geometry expected = c.restored ? c.closedAt : *first;
        EXPECT_EQ(ShownPlacement(program, root, expected), expected);
        fs::remove_all(root);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsPlacement, ::testing::Values("Korvo", "Sorv", "Tumo"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
