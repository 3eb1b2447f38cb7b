// Whether a saved main window rectangle is restored: a table of places a
// window is left in, on one display and on two.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/placement.h"

namespace {

using plat::ScreenRect;

// An 800×600 window with its top-left corner at (x, y).
ScreenRect Window(std::int32_t x, std::int32_t y, std::int32_t w = 800, std::int32_t h = 600) {
    return {x, y, x + w, y + h};
}

// A 1600×1000 screen, and beside it on the left a 1280×1024 one at negative coordinates.
const ScreenRect kMain{0, 0, 1600, 1000};
const ScreenRect kLeft{-1280, 0, 0, 1024};

TEST(FramePlacement, RestoredOnlyWhereItsTopStripCanBeGrabbed) {
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::string what;
        ScreenRect frame;
        std::vector<ScreenRect> displays;
        bool usable;
    };
    const Case cases[] = {
        {"fully on", Window(100, 100), {kMain}, true},
        {"menu bar just on (the strip's last row on the last row)", Window(400, 950), {kMain}, true},
        {"one row of the strip under the screen", Window(400, 951), {kMain}, false},
        {"a 605x15 strip of the menu bar", Window(995, 985), {kMain}, false},
        {"its right part off, 605 px of the strip on", Window(995, 400), {kMain}, true},
        {"off to the right, 200 px on", Window(1400, 100), {kMain}, true},
        {"off to the right, 199 px on", Window(1401, 100), {kMain}, false},
        {"off to the left, 100 px on", Window(-700, 100), {kMain}, false},
        {"off to the left onto the second display", Window(-700, 100), {kMain, kLeft}, true},
        {"title bar above the screen, body on", Window(100, -10), {kMain}, false},
        {"wholly above", Window(100, -700), {kMain}, false},
        {"below the screen", Window(100, 1000), {kMain}, false},
        {"on the second display at negative coordinates", Window(-1000, 200), {kMain, kLeft}, true},
        {"low on the taller second display", Window(-1000, 974), {kMain, kLeft}, true},
        {"there, one row lower", Window(-1000, 975), {kMain, kLeft}, false},
        {"on the second display since unplugged", Window(-1000, 200), {kMain}, false},
        {"on a right-hand display since unplugged", Window(1700, 100), {kMain}, false},
        {"on a right-hand display plugged in", Window(1700, 100), {kMain, {1600, 0, 3520, 1080}}, true},
        {"larger than the display, its top-left on", Window(0, 0, 2000, 1400), {kMain}, true},
        {"larger than the display, its top-left above", Window(-100, -100, 2000, 1400), {kMain}, false},
        {"across both displays, 250 px of the strip on one", Window(-150, 100, 400), {kMain, kLeft}, true},
        {"narrower than the width asked, all of it on", Window(1450, 100, 150), {kMain}, true},
        {"narrow, 149 of its 150 px on", Window(1451, 100, 150), {kMain}, false},
        {"under a panel along the top of the work area", Window(100, 10), {{0, 27, 1600, 1000}}, false},
        {"just below that panel", Window(100, 27), {{0, 27, 1600, 1000}}, true},
        {"no display", Window(100, 100), {}, false},
        {"too narrow to be a main window", Window(100, 100, 100, 600), {kMain}, false},
        {"too low to be a main window", Window(100, 100, 800, 100), {kMain}, false},
        {"empty", Window(100, 100, 0, 0), {kMain}, false},
        {"corners swapped", {900, 700, 100, 100}, {kMain}, false},
        {"larger than any screen", Window(0, 0, 40000, 600), {kMain}, false},
        {"corners at the ends of the range", {kMin, kMin, kMax, kMax}, {kMain}, false},
        {"left and top at the end of the range", {kMax, kMax, kMax, kMax}, {kMain}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::FramePlacementUsable(c.frame, c.displays), c.usable) << c.what;
}

}  // namespace
