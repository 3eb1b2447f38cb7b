#include "platform/placement.h"

#include <algorithm>

namespace plat {

bool FramePlacementUsable(const ScreenRect& frame, const std::vector<ScreenRect>& displays) {
    // In 64 bits: saved corners may be anything.
    const long long width = static_cast<long long>(frame.right) - frame.left;
    const long long height = static_cast<long long>(frame.bottom) - frame.top;
    if (width < kMinSavedFrameSize || height < kMinSavedFrameSize) return false;
    if (width > kMaxSavedFrameSize || height > kMaxSavedFrameSize) return false;
    static_assert(kMinSavedFrameSize > kGrabStripHeight);
    const long long stripBottom = static_cast<long long>(frame.top) + kGrabStripHeight;
    const long long needWidth = std::min<long long>(width, kGrabStripWidth);
    return std::any_of(displays.begin(), displays.end(), [&](const ScreenRect& d) {
        // The whole strip's height lies within the display's, and enough of its width.
        if (frame.top < d.top || stripBottom > d.bottom) return false;
        const long long left = std::max<long long>(frame.left, d.left);
        const long long right = std::min<long long>(frame.right, d.right);
        return right - left >= needWidth;
    });
}

}  // namespace plat
