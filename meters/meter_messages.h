// Messages of the meters' file and export code ("Can't open the file", …).
// The computation links no toolkit: the program routes them to its message
// box with SetMeterMessageHook; without a hook they go to stderr.
#pragma once

#include <functional>
#include <string>

using MeterMessageHook = std::function<void(const std::string& text)>;
// An empty hook restores the default (stderr).
void SetMeterMessageHook(MeterMessageHook hook);
void MeterMessage(const std::string& text);
