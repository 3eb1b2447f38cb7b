// Each program started on settings holding the rectangle its main window was
// closed at (written as the programs write it): a window whose title and menu
// bar can be grabbed on the screen opens there, no larger than the display
// and wholly on the displays, any other opens where the first start puts it;
// the program ends cleanly with that place written back. The same for the
// resizing windows, opened with keys from their menus, saved at the screen's
// corner, larger than the screen, below their minimum size and well inside;
// and one moved to the corner and sized to the screen as the user does it.
// The display is the display server's screen, or its left half alone as a
// RandR monitor (xrandr). Every place is read from the display server.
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

// A program started on the settings in `root` and ready (it catches the end
// request), with its main window found; its pid is -1 when it could not be
// started, its main window "" when none showed.
struct Started {
    pid_t pid = -1;
    std::string main;
};

Started StartReady(const std::string& program, const fs::path& root) {
    std::string lower(program);
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    Started run;
    run.pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / lower, root);
    EXPECT_GT(run.pid, 0);
    if (run.pid > 0 && testprog::WaitUntilTerminateIsCaught(run.pid, testprog::kReadyWaitMs)) {
        run.main = testprog::FindWindow(run.pid, " - " + program + "$", 120000);
        EXPECT_FALSE(run.main.empty()) << "no main window";
    }
    return run;
}

// The program ended as at logout; it must end cleanly.
void EndCleanly(const Started& run) {
    if (run.pid <= 0) return;
    const int status = testprog::TerminateAndWait(run.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The window `open` names, opened with its keys from the main window; "" when it did not open.
std::string OpenWithKeys(const Started& run, const OpenedWindow& open) {
    std::string window;
    EXPECT_TRUE(testprog::TypeKeysUntil(run.main, open.keys, [&] {
        window = testprog::FindWindow(run.pid, open.title, 1);
        return !window.empty();
    }, 60000, 10000)) << open.title << " did not open";
    return window;
}

// The window's place once it holds still: the same at two looks half a
// second apart, or once it reads `expected`.
std::optional<Geometry> SettledGeometry(const std::string& window, const std::optional<Geometry>& expected) {
    std::optional<Geometry> shown;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!window.empty() && std::chrono::steady_clock::now() < end) {
        const std::optional<Geometry> now = WindowGeometry(window);
        if (now && (now == shown || now == expected)) return now;
        shown = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return shown;
}

// Whether the program has laid the window out at `width` x `height`: the
// toolkit tells the display server the window's opaque region at each new
// size it lays the window out at (xprop), in the same step in which the
// program hears of the size. Looked at until it holds, for 30 s at most.
bool LaidOutAt(const std::string& window, int width, int height) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        // "_NET_WM_OPAQUE_REGION(CARDINAL) = 0, 0, 1600, 1200"
        std::istringstream region(testprog::CommandOutput({"xprop", "-id", window, "_NET_WM_OPAQUE_REGION"}));
        std::string head;
        int x = 0, y = 0, w = 0, h = 0;
        char comma = 0;
        if (std::getline(region, head, '=') && region >> x >> comma >> y >> comma >> w >> comma >> h &&
            w == width && h == height)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// One start of the program on the settings in `root`: the place its main
// window (or, with `open`, the window its keys open) shows at once it holds
// still, then the program is ended as at logout and must end cleanly.
std::optional<Geometry> ShownPlacement(const std::string& program, const fs::path& root,
                                       const std::optional<Geometry>& expected = {},
                                       const std::optional<OpenedWindow>& open = {}) {
    const Started run = StartReady(program, root);
    std::optional<Geometry> shown;
    if (!run.main.empty()) shown = SettledGeometry(open ? OpenWithKeys(run, *open) : run.main, expected);
    EndCleanly(run);
    return shown;
}

// The main window's rectangle the program wrote at its end.
std::optional<Geometry> SavedPlacement(const std::string& program, const fs::path& root) {
    plat::Profile saved(plat::kCompanyKey, program, root);
    std::int32_t r[4];
    if (!saved.Load() || !saved.GetBinary("Settings", "MainFrmPos", r, sizeof r)) return std::nullopt;
    return Geometry{r[0], r[1], r[2] - r[0], r[3] - r[1]};
}

// The main window's rectangle, not maximised, put in the settings as the programs write it.
void PutMainPlacement(plat::Profile& settings, const Geometry& g) {
    const std::int32_t r[4] = {g.x, g.y, g.x + g.width, g.y + g.height};
    settings.SetBinary("Settings", "MainFrmPos", r, sizeof r);
    settings.SetInt("Settings", "MainFrmMax", 0);
}

// Settings holding the main window's rectangle alone.
void WriteMainPlacement(const std::string& program, const fs::path& root, const Geometry& g) {
    plat::Profile settings(plat::kCompanyKey, program, root);
    PutMainPlacement(settings, g);
    ASSERT_TRUE(settings.Save());
}

// A resizing window's own record put in its section of the settings: the
// 44-byte placement (length, flags, shown normally, the minimised and
// maximised places, the normal rectangle), then its outer size ("CX", "CY").
void PutDialogPlacement(plat::Profile& settings, const std::string& section, const Geometry& g) {
    const std::int32_t words[11] = {44, 0, 1, -1, -1, -1, -1, g.x, g.y, g.x + g.width, g.y + g.height};
    std::uint8_t bytes[44];
    for (int i = 0; i < 11; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(words[i]) >> (8 * b));
    settings.SetBinary(section, "WindowPlacement", bytes, sizeof bytes);
    settings.SetInt(section, "CX", g.width);
    settings.SetInt(section, "CY", g.height);
}

// The normal rectangle of the resizing window's record the program wrote at its end.
std::optional<Geometry> SavedDialogPlacement(const std::string& program, const fs::path& root,
                                             const std::string& section) {
    plat::Profile saved(plat::kCompanyKey, program, root);
    std::uint8_t bytes[44];
    if (!saved.Load() || !saved.GetBinary(section, "WindowPlacement", bytes, sizeof bytes)) return std::nullopt;
    std::int32_t r[4];
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) word |= static_cast<std::uint32_t>(bytes[4 * (7 + i) + b]) << (8 * b);
        r[i] = static_cast<std::int32_t>(word);
    }
    return Geometry{r[0], r[1], r[2] - r[0], r[3] - r[1]};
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

// A program and the smallest size its main window can take.
struct ProgramCase {
    const char* name;
    Geometry least;
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class ProgramsPlacement : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramsPlacement, MainWindowOpensWhereItCanBeUsedAndOnTheDisplay) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const std::string program = GetParam().name;
    const Geometry least = GetParam().least;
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
        {"at the screen's top-left corner", {0, 0, 700, 500}, Geometry{0, 0, 700, 500}},
        {"narrower and lower than its minimum size, at the right edge", {w - 150, 100, 150, 200},
         Geometry{w - least.width, 100, least.width, least.height}},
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
    const std::string program = GetParam().name;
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

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsPlacement,
                         ::testing::Values(ProgramCase{"Korvo", {0, 0, 450, 350}},
                                           ProgramCase{"Sorv", {0, 0, 450, 350}},
                                           ProgramCase{"Tumo", {0, 0, 470, 350}}),
                         [](const ::testing::TestParamInfo<ProgramCase>& i) { return std::string(i.param.name); });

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
        PutDialogPlacement(settings, "a7", saved);
        ASSERT_TRUE(settings.Save());
    }
    const Geometry expected{0, saved.y, w, saved.height};
    EXPECT_EQ(ShownPlacement("Korvo", root, expected, OpenedWindow{{"alt+r", "l"}, "^Linearity Function"}), expected);
    fs::remove_all(root);
}

// Korvo's Record > Linearity function moved to the screen's top-left corner
// and sized to the whole screen as the user does it (the display server moves
// and sizes it), with the main window elsewhere, closed with Escape: it opens
// there again, and again after a restart.
TEST(ProgramsDialogPlacement, ResizingWindowMovedToTheCornerAndSizedToTheDisplayOpensThere) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const auto [w, h] = ScreenSize();
    ASSERT_GT(w, 0) << "the screen's size could not be read";
    const fs::path root = NewRoot();
    ASSERT_NO_FATAL_FAILURE(WriteMainPlacement("Korvo", root, {740, 380, 700, 500}));
    const OpenedWindow linearity{{"alt+r", "l"}, "^Linearity Function"};
    const Geometry whole{0, 0, w, h};
    const Started run = StartReady("Korvo", root);
    if (const std::string dialog = run.main.empty() ? "" : OpenWithKeys(run, linearity); !dialog.empty()) {
        testprog::CommandOutput({"xdotool", "windowmove", dialog, "0", "0"});
        testprog::CommandOutput({"xdotool", "windowsize", dialog, std::to_string(w), std::to_string(h)});
        EXPECT_EQ(SettledGeometry(dialog, whole), whole) << "the display server did not move and size it";
        // A user lets go of the window before closing it: the program has taken its new size.
        EXPECT_TRUE(LaidOutAt(dialog, w, h)) << "the program never laid it out at the display's size";
        EXPECT_TRUE(testprog::TypeKeysUntil(dialog, {"Escape"}, [&] {
            return testprog::FindWindow(run.pid, linearity.title, 1).empty();
        }, 60000, 10000)) << "Escape did not close it";
        EXPECT_EQ(SettledGeometry(OpenWithKeys(run, linearity), whole), whole) << "opened again";
    }
    EndCleanly(run);
    EXPECT_EQ(SavedDialogPlacement("Korvo", root, "a7"), whole);
    EXPECT_EQ(ShownPlacement("Korvo", root, whole, linearity), whole) << "after a restart";
    fs::remove_all(root);
}

// A resizing window, its section in the settings, the keys that open it from
// the main window and its minimum size.
struct DialogCase {
    const char* name;
    const char* program;
    const char* section;
    OpenedWindow open;
    Geometry least;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class ResizingWindowPlacement : public ::testing::TestWithParam<DialogCase> {};

// Each resizing window started on settings holding its record (and the main
// window's, away from the corner): it opens wholly on the screen, exactly as
// saved where it lay wholly on it, and that place is written back.
TEST_P(ResizingWindowPlacement, OpensWhollyOnTheDisplayAndAsSavedWhereItLayOnIt) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const DialogCase& dialog = GetParam();
    const auto [w, h] = ScreenSize();
    ASSERT_GE(w, 1200) << "the cases need a screen of 1200x900 at least";
    ASSERT_GE(h, 900) << "the cases need a screen of 1200x900 at least";
    const Geometry least = dialog.least;
    struct Case {
        const char* what;
        Geometry saved;
        Geometry opens;
    };
    const Case cases[] = {
        {"at the corner, as large as the screen", {0, 0, w, h}, {0, 0, w, h}},
        {"at the corner, wider than the screen", {0, 0, w + 1100, 900}, {0, 0, w, 900}},
        {"at the corner, larger than the screen both ways", {0, 0, w + 1100, h + 500}, {0, 0, w, h}},
        {"narrower and lower than its minimum size, at the right edge", {w - 150, 100, 150, 400},
         {w - least.width, 100, least.width, least.height}},
        {"well inside the screen", {100, 50, 900, 700}, {100, 50, 900, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = NewRoot();
        {
            plat::Profile settings(plat::kCompanyKey, dialog.program, root);
            PutMainPlacement(settings, {740, 380, 700, 500});
            PutDialogPlacement(settings, dialog.section, c.saved);
            ASSERT_TRUE(settings.Save());
        }
        EXPECT_EQ(ShownPlacement(dialog.program, root, c.opens, dialog.open), c.opens);
        EXPECT_EQ(SavedDialogPlacement(dialog.program, root, dialog.section), c.opens);
        fs::remove_all(root);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ResizingWindowPlacement,
    ::testing::Values(
        DialogCase{"KorvoLinearity", "Korvo", "a7", {{"alt+r", "l"}, "^Linearity Function"}, {0, 0, 760, 520}},
        DialogCase{"KorvoDistortionVsAmplitude", "Korvo", "aa", {{"alt+r", "d"}, "^Distortion vs\\. amplitude \\("},
                   {0, 0, 760, 560}},
        DialogCase{"SorvSplMeter", "Sorv", "f9", {{"alt+t", "i"}, "^SPL meter \\("}, {0, 0, 640, 510}}),
    [](const ::testing::TestParamInfo<DialogCase>& i) { return std::string(i.param.name); });

}  // namespace
