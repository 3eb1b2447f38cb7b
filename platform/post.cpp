/*
 * Forwards posts to one process-wide poster, held in an atomic pointer.
 */
#include "platform/post.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<MessagePoster*> gPoster{nullptr};
}  // namespace

void SetMessagePoster(MessagePoster* poster) { gPoster.store(poster); }

bool PostMessage(WindowHandle target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // Loaded once, so the null check and the call use the same pointer.
    MessagePoster* poster = gPoster.load();
    return poster && target != kNoWindow && poster->Post(target, msg, wParam, lParam);
}

}  // namespace plat
