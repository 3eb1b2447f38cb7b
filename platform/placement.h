// Where a window saved at its last close opens again: a decision on
// rectangles alone, without a window or a display connection.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

// A rectangle on the desktop in pixels, as the settings keep a window's: its
// left and top edges and, one past its last pixel, its right and bottom.
struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The part of a window that must lie on one display for the user to grab
// and use it: its top strip (the title bar and the menu bar below it),
// kGrabStripHeight pixels high, over at least kGrabStripWidth pixels, or the
// whole width when it is narrower.
inline constexpr int kGrabStripHeight = 50;
inline constexpr int kGrabStripWidth = 200;
// A saved size outside these bounds is no window the user made: a main
// window is never this small (nor lower than its strip), and the display
// server shows nothing larger.
inline constexpr int kMinSavedFrameSize = 101;
inline constexpr int kMaxSavedFrameSize = 32767;

// Whether a main window's saved rectangle can be restored as it is: its size
// within the bounds above and its top strip, as high and as wide as said
// above, inside one of `displays` (their work areas, the desktop's panels
// left out). Corners of any value are taken (the sizes are computed without
// overflow); no display: false.
bool FramePlacementUsable(const ScreenRect& frame, const std::vector<ScreenRect>& displays);

// The smallest size the toolkit lets a window take (0: no bound that way).
struct MinimumSize {
    std::int32_t width = 0, height = 0;
};

// Where a window saved at `saved` opens among `displays` (their work areas),
// main windows and dialogs alike. A rectangle narrower or lower than the
// window's `least` size first grows to it from its top-left corner, as the
// toolkit would make it wherever it stands. Then: as saved when every pixel
// of it lies on the displays, across several too; otherwise on the display
// holding the most of it (the first display when none holds any), no wider
// and no higher than that display's work area and moved the least that
// brings it wholly inside. A rectangle of no size, or no display: as saved.
// Corners of any value are taken.
ScreenRect PlaceOnDisplays(const ScreenRect& saved, const std::vector<ScreenRect>& displays,
                           MinimumSize least = {});

// The rectangle a main window saved at `saved` opens at: nothing when
// FramePlacementUsable says no (the window keeps the place and size it was
// made with), else PlaceOnDisplays.
std::optional<ScreenRect> RestoredFrameRect(const ScreenRect& saved, const std::vector<ScreenRect>& displays,
                                            MinimumSize least = {});

}  // namespace plat
