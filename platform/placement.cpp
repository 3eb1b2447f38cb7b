/*
 * Works out, by rectangle arithmetic alone, where a saved window reopens. RestoredFrameRect is a
 * gate followed by a placement: FramePlacementUsable refuses hopeless rectangles, and
 * PlaceOnDisplays adjusts the rest. The placement grows the rectangle first, keeps it if the
 * displays together cover it, and otherwise fits it to a single display. No state is kept between
 * calls.
 */
#include "platform/placement.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace plat {

bool FramePlacementUsable(const ScreenRect& frame, const std::vector<ScreenRect>& displays) {
    // In 64 bits: saved corners may be anything.
    const long long width = static_cast<long long>(frame.right) - frame.left;
    const long long height = static_cast<long long>(frame.bottom) - frame.top;
    if (width < kMinSavedFrameSize || height < kMinSavedFrameSize) return false;
    if (width > kMaxSavedFrameSize || height > kMaxSavedFrameSize) return false;
    // A frame that passed the size checks is taller than the strip, so stripBottom needs no
    // clamping to the frame's own bottom.
    static_assert(kMinSavedFrameSize > kGrabStripHeight);
    const long long stripBottom = static_cast<long long>(frame.top) + kGrabStripHeight;
    // On a display starting at 0, a frame 1000 wide at left -800 shows 200 pixels and passes; at
    // -850 it shows 150 and fails. One 150 wide must show its full width.
    const long long needWidth = std::min<long long>(width, kGrabStripWidth);
    return std::any_of(displays.begin(), displays.end(), [&](const ScreenRect& d) {
        // The whole strip's height lies within the display's, and enough of its width.
        if (frame.top < d.top || stripBottom > d.bottom) return false;
        const long long left = std::max<long long>(frame.left, d.left);
        const long long right = std::min<long long>(frame.right, d.right);
        // Without overlap the difference is zero or negative, and needWidth is at least 101, so
        // the test fails.
        return right - left >= needWidth;
    });
}

namespace {

// Whether every pixel of `r` (of positive size) lies on one display or another:
// the window cut along the displays' edges, each piece looked up by its corner.
bool WhollyOnDisplays(const ScreenRect& r, const std::vector<ScreenRect>& displays) {
    // Only edges strictly inside `r` are added, so no display edge runs through a piece and its
    // top-left pixel answers for all of it. With displays meeting at x 1920, a window from 1800 to
    // 2000 gives pieces starting at 1800 and 1920.
    std::vector<std::int32_t> xs{r.left, r.right}, ys{r.top, r.bottom};
    for (const ScreenRect& d : displays) {
        for (const std::int32_t x : {d.left, d.right})
            if (x > r.left && x < r.right) xs.push_back(x);
        for (const std::int32_t y : {d.top, d.bottom})
            if (y > r.top && y < r.bottom) ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            // Displays sharing an edge add the same cut twice; the empty piece between holds no
            // pixel.
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
            const std::int32_t x = xs[i], y = ys[j];
            const bool on = std::any_of(displays.begin(), displays.end(), [&](const ScreenRect& d) {
                return x >= d.left && x < d.right && y >= d.top && y < d.bottom;
            });
            if (!on) return false;
        }
    return true;
}

// The area the two rectangles share, in 64 bits.
long long SharedArea(const ScreenRect& a, const ScreenRect& b) {
    const long long w = std::min<long long>(a.right, b.right) - std::max<long long>(a.left, b.left);
    const long long h = std::min<long long>(a.bottom, b.bottom) - std::max<long long>(a.top, b.top);
    // Both signs are checked because two negative gaps would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

// `r` grown to `least` from its top-left corner, its far edges kept within
// the coordinates' range.
ScreenRect GrownTo(const ScreenRect& r, MinimumSize least) {
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    ScreenRect out = r;
    // With left 100, right 300 and a least width of 400, right becomes 500. Near the top of the
    // range the result may stay narrower than `least`.
    out.right = static_cast<std::int32_t>(
        std::min(kMax, std::max<long long>(r.right, static_cast<long long>(r.left) + least.width)));
    out.bottom = static_cast<std::int32_t>(
        std::min(kMax, std::max<long long>(r.bottom, static_cast<long long>(r.top) + least.height)));
    return out;
}

}  // namespace

ScreenRect PlaceOnDisplays(const ScreenRect& savedRect, const std::vector<ScreenRect>& displays,
                           MinimumSize least) {
    // Must precede the rest: front() needs a display and WhollyOnDisplays a positive size.
    if (displays.empty() || savedRect.right <= savedRect.left || savedRect.bottom <= savedRect.top)
        return savedRect;
    const ScreenRect saved = GrownTo(savedRect, least);
    if (WhollyOnDisplays(saved, displays)) return saved;
    const ScreenRect* on = &displays.front();
    long long most = 0;
    // The strict comparison leaves a tie with the earlier display.
    for (const ScreenRect& d : displays)
        if (const long long area = SharedArea(saved, d); area > most) {
            most = area;
            on = &d;
        }
    const ScreenRect& d = *on;
    // In 64 bits: saved corners may be anything; the result lies on the display.
    const long long width = std::min<long long>(static_cast<long long>(saved.right) - saved.left,
                                                std::max<long long>(static_cast<long long>(d.right) - d.left, 0));
    const long long height = std::min<long long>(static_cast<long long>(saved.bottom) - saved.top,
                                                 std::max<long long>(static_cast<long long>(d.bottom) - d.top, 0));
    // On a display from 0 to 1920, a window 800 wide saved at left 1500 moves to 1120, and one at
    // -100 moves to 0.
    const long long left = std::max<long long>(d.left, std::min<long long>(saved.left, d.right - width));
    const long long top = std::max<long long>(d.top, std::min<long long>(saved.top, d.bottom - height));
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(left + width),
            static_cast<std::int32_t>(top + height)};
}

std::optional<ScreenRect> RestoredFrameRect(const ScreenRect& saved, const std::vector<ScreenRect>& displays,
                                            MinimumSize least) {
    // Judges the rectangle before it grows, so one saved too small is refused whatever `least` is.
    if (!FramePlacementUsable(saved, displays)) return std::nullopt;
    return PlaceOnDisplays(saved, displays, least);
}

}  // namespace plat
