// Posting numbered messages to windows, as computation code sees it: a window
// is a handle, and a message posted to it is delivered later on the GUI thread
// by the delivery service the toolkit side installs at start-up
// (platform/messages.h). Without one, or for a handle that names no window
// any more, a post is dropped.
#pragma once

#include <cstdint>

namespace plat {

using WindowHandle = std::uint64_t;  // 0 names no window
inline constexpr WindowHandle kNoWindow = 0;

class MessagePoster {
public:
    virtual ~MessagePoster() = default;
    // Queues the message; false when it is dropped. Callable from any thread.
    virtual bool Post(WindowHandle target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// Installs the delivery service (not owned; it must live until the program
// ends); nullptr removes it.
void SetMessagePoster(MessagePoster* poster);

// Queues a message for the target. Never blocks for long; callable from any
// thread. False when the message is dropped (no service, or no such target).
bool PostMessage(WindowHandle target, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

}  // namespace plat
