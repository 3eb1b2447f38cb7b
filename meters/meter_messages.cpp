/*
 * Keeps one process-wide message hook and passes each message to it, or to stderr while it is
 * empty.
 */
#include "meters/meter_messages.h"

#include <cstdio>

namespace {
MeterMessageHook& Hook() {
    static MeterMessageHook hook;
    return hook;
}
}  // namespace

void SetMeterMessageHook(MeterMessageHook hook) { Hook() = std::move(hook); }

void MeterMessage(const std::string& text) {
    if (Hook())
        Hook()(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}
