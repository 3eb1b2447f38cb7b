// Whether a saved main window rectangle is restored, and where a saved
// window (a main window or a dialog) opens: tables of places a window is
// left in, on one display and on two.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/placement.h"

namespace plat {
// How a failed check shows a rectangle.
std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
    // Defined in the rectangle's own namespace so that argument-dependent lookup finds it from
    // inside gtest, which prints the operands of a failed check through it.
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
}  // namespace plat

namespace {

using plat::ScreenRect;

// An 800×600 window with its top-left corner at (x, y).
ScreenRect Window(std::int32_t x, std::int32_t y, std::int32_t w = 800, std::int32_t h = 600) {
    // The size becomes the far corner by addition: Window(1400, 100) is (1400,100)-(2200,700). The
    // sum is a 32-bit one and must not overflow, so rectangles at the ends of the range are
    // written as corners in the tables.
    return {x, y, x + w, y + h};
}

// A 1600×1000 screen, and beside it on the left a 1280×1024 one at negative coordinates.
const ScreenRect kMain{0, 0, 1600, 1000};
// Its right edge equals the left edge of kMain, so a window can lie across both with no gap. It is
// 24 rows taller than kMain, which lets a window sit lower here than there.
const ScreenRect kLeft{-1280, 0, 0, 1024};

// The cases pin the strip down by pairs on either side of a limit. It is the top 50 rows of the
// window: at y = 950 it ends on the bottom edge, 1000, and at 951 it is refused. At least 200 px
// of its width must be on a display, or the whole width of a narrower window: a 150 px one passes
// with 150 on and fails with 149.
TEST(FramePlacement, RestoredOnlyWhereItsTopStripCanBeGrabbed) {
    // Corners at both ends span 2^32 - 1, more than a 32-bit width can hold, so a size taken by
    // plain 32-bit subtraction would overflow on that case.
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::string what;
        ScreenRect frame;
        // The displays present when the window is restored, which need not be those it was saved
        // on: an unplugged display is one left out of the list. The list may be empty, and then no
        // frame is usable.
        std::vector<ScreenRect> displays;
        bool usable;
    };
    // The same frame appears with different displays to show that the answer depends on both.
    // Window(-700, 100) ends at x = 100, so kMain alone holds 100 px of its strip and refuses it,
    // while kLeft holds the other 700 and makes it usable.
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
    // EXPECT_EQ does not stop the test, so one run reports every case that fails, each by its
    // description.
    for (const Case& c : cases)
        EXPECT_EQ(plat::FramePlacementUsable(c.frame, c.displays), c.usable) << c.what;
}

// Two displays side by side, 1600x1024 and 1280x1024: a 2880x1024 window
// lies wholly on them.
const ScreenRect kMainTall{0, 0, 1600, 1024};
// Starts where kMainTall ends and has the same height, so the two cover 2880x1024 without a hole.
// With kMain in place of kMainTall, 24 rows at the bottom left are uncovered and the same window
// no longer fits.
const ScreenRect kRight{1600, 0, 2880, 1024};

// Whatever the rule, the window it gives lies wholly on one of the displays
// or is the window as saved; this is checked besides each case's own answer.
bool OnOneDisplay(const ScreenRect& r, const std::vector<ScreenRect>& displays) {
    // The comparisons include equality, so a window filling a display exactly counts as on it. All
    // four edges must fit the same display: a window covered by two displays together gives false.
    for (const ScreenRect& d : displays)
        if (r.left >= d.left && r.top >= d.top && r.right <= d.right && r.bottom <= d.bottom) return true;
    // Also the answer for an empty list, which the caller therefore leaves out.
    return false;
}

// A window covered by the displays together stays as saved. Otherwise the cases expect the display
// holding the largest part of it, or the first in the list when none holds any; the size is cut to
// that display and the window then moved just far enough to fit. Window(2700, 900, 600, 400)
// reaches (3300,1300), so on a display ending at (2880,1024) it opens at (2280,624).
TEST(WindowPlacement, WhollyOnTheDisplaysAsSavedElseNoLargerThanTheDisplayAndOnIt) {
    // Moving a left edge from this value to 0 is a shift of 2^31, one more than a 32-bit integer
    // holds, so the far-off cases also test the arithmetic.
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const ScreenRect kAbove{0, -1000, 1600, 0};  // a display above the main one
    // Both displays hold all 480000 pixels of an 800x600 window. Adding up the area on each would
    // give 960000, so shared pixels must not be mistaken for extra cover.
    const ScreenRect kMirror{0, 0, 1600, 1000};  // the main display shown twice
    struct Case {
        std::string what;
        ScreenRect saved;
        std::vector<ScreenRect> displays;
        ScreenRect opens;
    };
    // The two 16000 square cases differ in which display holds more. From x = -15000 to 1000 the
    // window has 1000x1000 pixels on kMain and 1280x1024 on kLeft, so it opens on kLeft although
    // kMain is listed first. Width and height are cut separately: the 2700x900 dialog becomes 1600
    // wide, which forces its left edge to 0, but keeps its height and its top at 50.
    const Case cases[] = {
        {"wholly on one display", Window(100, 100), {kMain}, Window(100, 100)},
        {"filling the display exactly", {0, 0, 1600, 1000}, {kMain}, {0, 0, 1600, 1000}},
        {"across two displays side by side", {0, 0, 2880, 1024}, {kMainTall, kRight}, {0, 0, 2880, 1024}},
        {"across two, the lower display's corner off", {0, 0, 2880, 1024}, {kMainTall, {1600, 0, 2880, 1000}},
         {0, 0, 1600, 1024}},
        {"across two, the first display's bottom 24 rows off", {0, 0, 2880, 1024}, {kMain, kRight},
         {0, 0, 1600, 1000}},
        {"saved across two, opened on one", {0, 0, 2880, 1024}, {kMain}, {0, 0, 1600, 1000}},
        {"saved across two, most of it now on the left one", Window(-1100, 100, 1200, 500), {kMain, kLeft},
         Window(-1100, 100, 1200, 500)},
        {"saved across two, the left one since unplugged", Window(-1100, 100, 1200, 500), {kMain},
         Window(0, 100, 1200, 500)},
        {"across two stacked displays", {100, -500, 900, 500}, {kMain, kAbove}, {100, -500, 900, 500}},
        {"across two displays showing the same", Window(100, 100), {kMain, kMirror}, Window(100, 100)},
        {"as large as any window can be saved", {0, 0, 32767, 32767}, {kMain}, {0, 0, 1600, 1000}},
        {"16000 square over two displays, most on the first", {-1280, 0, 14720, 16000}, {kMain, kLeft},
         {0, 0, 1600, 1000}},
        {"16000 square from the left display, most on it", {-15000, 0, 1000, 16000}, {kMain, kLeft},
         {-1280, 0, 0, 1024}},
        {"its bottom rows under the display", Window(300, 950), {kMain}, Window(300, 400)},
        {"its right part off", Window(1400, 100), {kMain}, Window(800, 100)},
        {"above and left of the display", Window(-50, -10), {kMain}, Window(0, 0)},
        {"mostly on the second display, pulled inside it", Window(2700, 900, 600, 400),
         {{0, 0, 1600, 1200}, {1600, 0, 2880, 1024}}, Window(2280, 624, 600, 400)},
        {"on no display: onto the first", Window(-5000, 9000, 600, 400), {{0, 0, 1600, 1200}, kRight},
         Window(0, 800, 600, 400)},
        {"a dialog of 2700x900", Window(100, 50, 2700, 900), {kMain}, Window(0, 50, 1600, 900)},
        {"under a panel along the top of the work area", Window(100, 10), {{0, 27, 1600, 1000}}, Window(100, 27)},
        {"corners at the ends of the range", {kMax - 500, kMax - 400, kMax, kMax}, {kMain},
         Window(1100, 600, 500, 400)},
        {"far off to the top left", {kMin, kMin, kMin + 500, kMin + 400}, {kMain}, Window(0, 0, 500, 400)},
        {"no display", Window(-5000, 100), {}, Window(-5000, 100)},
        {"no size", {100, 100, 100, 100}, {kMain}, {100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        const ScreenRect opens = plat::PlaceOnDisplays(c.saved, c.displays);
        EXPECT_EQ(opens, c.opens) << c.what;
        // An unchanged window is exempt because it may rightly lie across two displays, which
        // OnOneDisplay rejects; without displays there is nothing to lie on.
        if (!c.displays.empty() && !(opens == c.saved))
            EXPECT_TRUE(OnOneDisplay(opens, c.displays)) << c.what << ": " << opens;
    }
}

// A window the toolkit keeps at a minimum size and saved narrower or lower
// than it: placed as the window the toolkit makes, grown from its top-left
// corner, so that it is that window that lies wholly on the display.
TEST(WindowPlacement, SavedBelowItsMinimumSizeGrowsToItBeforeItIsPlaced) {
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Width first, then height, each applied on its own: a window 150 wide and 600 high grows to
    // 760x600.
    const plat::MinimumSize kDialog{760, 520};
    struct Case {
        std::string what;
        ScreenRect saved;
        plat::MinimumSize least;
        ScreenRect opens;
    };
    // Growing comes before placing. Window(1450, 100, 150, 400) fits as saved, but at 760x520 its
    // right edge would be at 2210, so it moves left by 610 to 840. The display still limits the
    // size: a minimum of 2000x1200 opens as 1600x1000. At the end of the range the right edge
    // cannot grow, so the width stays 100 while the height becomes 520.
    const Case cases[] = {
        {"narrower and lower, near the right edge", Window(1450, 100, 150, 400), kDialog, Window(840, 100, 760, 520)},
        {"lower, near the bottom", Window(100, 900, 800, 50), kDialog, Window(100, 480, 800, 520)},
        {"narrower, well inside", Window(100, 100, 150, 600), kDialog, Window(100, 100, 760, 600)},
        {"at its minimum size", Window(0, 0, 760, 520), kDialog, Window(0, 0, 760, 520)},
        {"larger than its minimum size", Window(100, 50, 900, 700), kDialog, Window(100, 50, 900, 700)},
        {"no minimum size", Window(1450, 100, 150, 400), {}, Window(1450, 100, 150, 400)},
        {"a minimum size larger than the display", Window(300, 200, 100, 100), {2000, 1200}, {0, 0, 1600, 1000}},
        {"its right edge at the end of the range", {kMax - 100, 0, kMax, 100}, kDialog, Window(1500, 0, 100, 520)},
    };
    for (const Case& c : cases) {
        const ScreenRect opens = plat::PlaceOnDisplays(c.saved, {kMain}, c.least);
        EXPECT_EQ(opens, c.opens) << c.what;
        // With a single display there is no window across two to exempt, so every result is
        // checked, unchanged ones included.
        EXPECT_TRUE(OnOneDisplay(opens, {kMain})) << c.what << ": " << opens;
    }
    // A main window judged usable as saved opens grown and moved onto the display.
    EXPECT_EQ(plat::RestoredFrameRect(Window(1450, 100, 150, 400), {kMain}, {450, 350}), Window(1150, 100, 450, 400));
}

// A main window: restored as the rule above puts it only where its top strip
// can be grabbed; otherwise it keeps the place it was made with (nothing).
TEST(FramePlacement, RestoredWhereUsableAndNoLargerThanItsDisplay) {
    struct Case {
        std::string what;
        ScreenRect saved;
        std::vector<ScreenRect> displays;
        // Empty when the saved place is refused, which differs from a rectangle that was moved or
        // cut.
        std::optional<ScreenRect> opens;
    };
    // Usability is judged on the rectangle as saved, before any move. Window(400, 950) passes
    // because its 50-row strip ends at 1000, and then moves up to 400 so that all 600 rows show;
    // Window(100, -10) would need a smaller move but is refused, its top being off the screen. A
    // side of 32767 is the largest accepted, and 32768 gives nothing.
    const Case cases[] = {
        {"across two displays", {0, 0, 2880, 1024}, {kMainTall, kRight}, ScreenRect{0, 0, 2880, 1024}},
        {"saved across two, opened on one", {0, 0, 2880, 1024}, {kMain}, ScreenRect{0, 0, 1600, 1000}},
        {"32767 square", {0, 0, 32767, 32767}, {kMain}, ScreenRect{0, 0, 1600, 1000}},
        {"16000 square from the left display", {-15000, 0, 1000, 16000}, {kMain, kLeft},
         ScreenRect{-1280, 0, 0, 1024}},
        {"its title and menu bar just on, along the bottom", Window(400, 950), {kMain}, Window(400, 400)},
        {"its title bar above the screen", Window(100, -10), {kMain}, std::nullopt},
        {"larger than the bound of a saved size", {0, 0, 32768, 600}, {kMain}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::RestoredFrameRect(c.saved, c.displays), c.opens) << c.what;
}

}  // namespace
