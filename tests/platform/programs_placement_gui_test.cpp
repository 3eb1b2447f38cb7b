// Each program started on settings holding the rectangle its main window was
// closed at (written as the programs write it): a window whose title and menu
// bar can be grabbed on the screen opens there, no larger than the display
// and wholly on the displays, any other opens where the first start puts it;
// the program ends cleanly with that place written back. The same for one of
// Korvo's resizing windows, opened with keys from its menu. The display is
// the display server's screen, or its left half alone as a RandR monitor
// (xrandr). Every place is read from the display server.
#include <gtest/gtest.h>

#include <algorithm>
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
#include <utility>
#include <vector>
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

// A window opened from the main window with keys, found by its title.
struct OpenedWindow {
    std::vector<std::string> keys;
    std::string title;
};

// One start of the program on the settings in `root`: the place its main
// window (or, with `open`, the window its keys open) shows at once it holds
// still (the same at two looks half a second apart; or once it reads
// `expected`), then the program is ended as at logout and must end cleanly.
std::optional<Geometry> ShownPlacement(const std::string& program, const fs::path& root,
                                       const std::optional<Geometry>& expected = {},
                                       const std::optional<OpenedWindow>& open = {}) {
    std::string lower(program);
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / lower, root);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return std::nullopt;
    std::optional<Geometry> shown;
    if (testprog::WaitUntilTerminateIsCaught(pid, testprog::kReadyWaitMs)) {
        std::string window = testprog::FindWindow(pid, " - " + program + "$", 120000);
        EXPECT_FALSE(window.empty()) << "no main window";
        if (open && !window.empty()) {
            const std::string main = window;
            window.clear();
            EXPECT_TRUE(testprog::TypeKeysUntil(main, open->keys, [&] {
                window = testprog::FindWindow(pid, open->title, 1);
                return !window.empty();
            }, 60000, 10000)) << open->title << " did not open";
        }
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

// The main window's rectangle the program wrote at its end.
std::optional<Geometry> SavedPlacement(const std::string& program, const fs::path& root) {
    plat::Profile saved(plat::kCompanyKey, program, root);
    std::int32_t r[4];
    if (!saved.Load() || !saved.GetBinary("Settings", "MainFrmPos", r, sizeof r)) return std::nullopt;
    return Geometry{r[0], r[1], r[2] - r[0], r[3] - r[1]};
}

// Settings holding the main window's rectangle, not maximised, as the programs write them.
void WriteMainPlacement(const std::string& program, const fs::path& root, const Geometry& g) {
    plat::Profile settings(plat::kCompanyKey, program, root);
    const std::int32_t r[4] = {g.x, g.y, g.x + g.width, g.y + g.height};
    settings.SetBinary("Settings", "MainFrmPos", r, sizeof r);
    settings.SetInt("Settings", "MainFrmMax", 0);
    ASSERT_TRUE(settings.Save());
}

// The screen's size (xdotool).
std::pair<int, int> ScreenSize() {
    std::istringstream screen(testprog::CommandOutput({"xdotool", "getdisplaygeometry"}));
    int w = 0, h = 0;
    screen >> w >> h;
    return {w, h};
}

// The display the programs see narrowed, for the life of the object, to a
// RandR monitor (xrandr --setmonitor) over the columns [x, x + width) of the
// screen, its whole height, holding the screen's output: a desktop whose
// display on the right was unplugged. (The display server has one output,
// and the toolkit lists no monitor without one: a second display cannot be
// made beside it.) Afterwards the screen is one display again.
class NarrowedDisplay {
public:
    NarrowedDisplay(int x, int width, int height) {
        // Sizes in millimetres matter to no one here: a plausible 96 dpi.
        const std::string geometry = std::to_string(width) + "/" + std::to_string(width * 254 / 960) + "x" +
                                     std::to_string(height) + "/" + std::to_string(height * 254 / 960) + "+" +
                                     std::to_string(x) + "+0";
        testprog::CommandOutput({"xrandr", "--setmonitor", kName, geometry, Output()});
    }
    ~NarrowedDisplay() { testprog::CommandOutput({"xrandr", "--delmonitor", kName}); }
    NarrowedDisplay(const NarrowedDisplay&) = delete;
    NarrowedDisplay& operator=(const NarrowedDisplay&) = delete;
    // The monitors the display server lists (xrandr).
    static std::string Listed() { return testprog::CommandOutput({"xrandr", "--listmonitors"}); }

private:
    static constexpr const char* kName = "placement-test";
    // The name of the screen's connected output.
    static std::string Output() {
        std::istringstream out(testprog::CommandOutput({"xrandr", "--query"}));
        for (std::string line; std::getline(out, line);) {
            std::istringstream words(line);
            std::string name, state;
            if (words >> name >> state && state == "connected") return name;
        }
        return "none";
    }
};

fs::path NewRoot() {
    const fs::path root = fs::temp_directory_path() / ("placement-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    return root;
}

class ProgramsPlacement : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramsPlacement, MainWindowOpensWhereItCanBeUsedAndOnTheDisplay) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const std::string program = GetParam();
    const auto [w, h] = ScreenSize();
    ASSERT_GT(w, 0) << "the screen's size could not be read";

    // The first start: no settings at all.
    const fs::path fresh = NewRoot();
    const std::optional<Geometry> first = ShownPlacement(program, fresh);
    fs::remove_all(fresh);
    ASSERT_TRUE(first) << "the first start showed no window";

    struct Case {
        const char* what;
        Geometry closedAt;
        std::optional<Geometry> opens;  // nothing: where the first start puts it
    };
    const Case cases[] = {
        {"on the screen", {30, 40, 700, 500}, Geometry{30, 40, 700, 500}},
        {"its title and menu bar just on, along the bottom", {300, h - 50, 800, 600},
         Geometry{300, h - 600, 800, 600}},
        {"a 605x15 strip of its menu bar in the corner", {w - 605, h - 15, 800, 600}, std::nullopt},
        {"off to the left, 100 px on", {-700, 100, 800, 600}, std::nullopt},
        {"its title bar above the screen", {100, -10, 800, 600}, std::nullopt},
        {"on a display at negative coordinates since unplugged", {-1000, 200, 800, 600}, std::nullopt},
        {"saved across a display since unplugged on the right, and 24 px lower", {0, 0, w + 1280, h + 24},
         Geometry{0, 0, w, h}},
        {"as large as a saved window can be", {0, 0, 32767, 32767}, Geometry{0, 0, w, h}},
        {"16000 square", {0, 0, 16000, 16000}, Geometry{0, 0, w, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = NewRoot();
        ASSERT_NO_FATAL_FAILURE(WriteMainPlacement(program, root, c.closedAt));
        const Geometry expected = c.opens.value_or(*first);
        EXPECT_EQ(ShownPlacement(program, root, expected), expected);
        // The place it opened at is what the next start meets.
        EXPECT_EQ(SavedPlacement(program, root), expected);
        fs::remove_all(root);
    }
}

// A window saved across two displays side by side (the screen's halves),
// started with the left one alone: it opens on that one, no wider than it.
TEST_P(ProgramsPlacement, MainWindowSavedAcrossTwoDisplaysOpensOnTheOneThereNow) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const std::string program = GetParam();
    const auto [w, h] = ScreenSize();
    ASSERT_GT(w, 0) << "the screen's size could not be read";
    const int half = w / 2;
    const Geometry across{100, 100, w - 200, 600};
    const fs::path root = NewRoot();
    ASSERT_NO_FATAL_FAILURE(WriteMainPlacement(program, root, across));
    {
        const NarrowedDisplay left(0, half, h);
        const std::string listed = NarrowedDisplay::Listed();
        ASSERT_NE(listed.find("Monitors: 1"), std::string::npos) << listed;
        ASSERT_NE(listed.find(" " + std::to_string(half) + "/"), std::string::npos) << listed;
        const Geometry expected{0, 100, half, 600};
        EXPECT_EQ(ShownPlacement(program, root, expected), expected);
    }
    fs::remove_all(root);
    const std::string after = NarrowedDisplay::Listed();
    EXPECT_NE(after.find(" " + std::to_string(w) + "/"), std::string::npos)
        << "the screen was left narrowed: " << after;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsPlacement, ::testing::Values("Korvo", "Sorv", "Tumo"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// Record > Linearity function, opened with its keys in Korvo, on settings
// holding a size larger than the screen both in its placement and in its
// size keys ("CX", "CY" of the window's section): it opens no larger than
// the screen and on it.
TEST(ProgramsDialogPlacement, ResizingWindowOpensNoLargerThanTheDisplay) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const auto [w, h] = ScreenSize();
    ASSERT_GT(w, 0) << "the screen's size could not be read";
    const Geometry saved{100, 50, w + 1100, std::min(900, h - 100)};
    const fs::path root = NewRoot();
    {
        plat::Profile settings(plat::kCompanyKey, "Korvo", root);
        // The window's own record: the 44-byte placement (length, flags,
        // shown normally, the minimised and maximised places, the normal
        // rectangle), then its outer size.
        const std::int32_t words[11] = {44, 0, 1, -1, -1, -1, -1, saved.x, saved.y, saved.x + saved.width,
                                        saved.y + saved.height};
        std::uint8_t bytes[44];
        for (int i = 0; i < 11; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[4 * i + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(words[i]) >> (8 * b));
        settings.SetBinary("a7", "WindowPlacement", bytes, sizeof bytes);
        settings.SetInt("a7", "CX", saved.width);
        settings.SetInt("a7", "CY", saved.height);
        ASSERT_TRUE(settings.Save());
    }
    const Geometry expected{0, saved.y, w, saved.height};
    EXPECT_EQ(ShownPlacement("Korvo", root, expected, OpenedWindow{{"alt+r", "l"}, "^Linearity Function"}), expected);
    fs::remove_all(root);
}

}  // namespace
