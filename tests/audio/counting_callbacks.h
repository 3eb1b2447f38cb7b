// Callbacks of the wave device layer that count the buffers they see (the
// consumer optionally slow), and a bounded wait. Header-only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

namespace counting {

inline std::atomic<int> consumed{0};
inline std::atomic<int> consumeSleepMs{0};  // each consumed buffer takes this long

inline int Consume(void*, std::uint32_t, int, int) {
    consumed.fetch_add(1);
    if (const int ms = consumeSleepMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 1;
}

inline int Fill(void* buffer, std::uint32_t bytes, int, int) {
    std::memset(buffer, 0, bytes);
    return 1;
}

// Polls until pred() holds; false when limitMs passed first.
inline bool WaitFor(const std::function<bool()>& pred, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace counting
