// The integrating meter's read-outs as its window shows them after every block.
#pragma once

#include <string>

#include "meters/spl_meter.h"

struct SplReadouts {
    std::string leq, peakSecond, level, levelMax, levelMin, peakMax, time;
};

// Leq, the C-peak of the current second, the level of the chosen time
// weighting (e.timeLetter: 'S' Slow, 'F' Fast, any other Impulse) with its
// extremes, the largest C-peak and the elapsed logging time.
SplReadouts SplMeterReadouts(const SplMeterEngine& e);

// The logging time's spins: hours stop at 0 and 24, minutes and seconds wrap
// (59 up to 0, 0 down to 59). delta > 0 is the up arrow.
int SplLoggingHoursStep(int hours, int delta);
int SplLoggingWrapStep(int value, int delta);
