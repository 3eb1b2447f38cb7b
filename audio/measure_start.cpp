/*
 * Calls open first, then close on failure or replace on success; only open must be non-empty.
 */
#include "audio/measure_start.h"

namespace audio {

bool StartMeasurement(const std::function<bool()>& open, const std::function<void()>& replace,
                      const std::function<void()>& close) {
    if (!open()) {
        if (close) close();
        return false;
    }
    if (replace) replace();
    return true;
}

}  // namespace audio
