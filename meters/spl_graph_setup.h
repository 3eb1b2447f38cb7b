// What the level-history graph's setup dialog edits, and its buttons as plain
// functions: opening from the settings, Default, the spins and Update/OK.
#pragma once

#include <string>

#include "shell/core/sorv_records.h"

struct SplGraphSetupValues {
    float top = 120, range = 100;
    int maxHours = 0, maxMinutes = 1, maxSeconds = 0;  // end of the time window
    int minHours = 0, minMinutes = 0, minSeconds = 0;  // its start
    bool leq = true, lf = true, ls = true, li = true, lcpk = true;
    bool thickLines = false;
    int displayMode = 0;  // 0 history graph, 1-5 a level in large figures
    bool localTime = false;
    bool operator==(const SplGraphSetupValues&) const = default;
};

// The fields from a settings record (Default passes the defaults copy): the
// end of the window = start + span, both split into hours, minutes, seconds.
SplGraphSetupValues SplGraphSetupFrom(const SplMeterParams& settings);

// A spin of the time fields: the up arrow (delta > 0) adds 1, the down arrow
// subtracts 1; hours stay within 0…24, minutes and seconds within 0…59.
int SplGraphSetupSpin(int value, int delta, bool hours);

// Update and OK: every value goes into the settings first (start = the "Graph
// min" time, span = max − min); then a window whose end is not after its
// start gets a span of 60 s and "Please increase Max Time", and no curve
// chosen gives "Please choose at least one SPL curve!". Returns that message,
// or an empty text when the values may be applied.
std::string SplGraphSetupStore(const SplGraphSetupValues& v, SplMeterParams& settings);
