/*
 * Passes message texts to one shared hook, a function-local static built on first use, or to
 * stderr while it is empty.
 */
#include "room/room_messages.h"

#include <cstdio>
#include <utility>

namespace {

RoomMessageHook& Hook() {
    static RoomMessageHook hook;
    return hook;
}

}  // namespace

void RoomSetMessageHook(RoomMessageHook hook) { Hook() = std::move(hook); }

void RoomShowMessage(const std::string& text) {
    if (Hook()) {
        Hook()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}
