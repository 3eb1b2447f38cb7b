/*
 * Carries the level graph's options between the settings record and the dialog's plain values,
 * turning a start and span into two clock times and back.
 */
#include "meters/spl_graph_setup.h"

#include <algorithm>

#include "shell/ui/graph_helpers.h"

SplGraphSetupValues SplGraphSetupFrom(const SplMeterParams& s) {
    SplGraphSetupValues v;
    v.top = s.magnTop;
    v.range = s.magnRange;
    SecondsToHms(s.timeStart, v.minHours, v.minMinutes, v.minSeconds);
    // The settings hold a span, the dialog an end: start 30 s and span 60 s give 90 s to split.
    SecondsToHms(s.timeStart + s.timeSpan, v.maxHours, v.maxMinutes, v.maxSeconds);
    v.leq = s.showLeq != 0;
    v.lf = s.showLF != 0;
    v.ls = s.showLS != 0;
    v.li = s.showLI != 0;
    v.lcpk = s.showLCpk != 0;
    v.thickLines = s.showThickLine != 0;
    v.displayMode = s.displayMode;
    v.localTime = s.showLocalTime != 0;
    return v;
}

int SplGraphSetupSpin(int value, int delta, bool hours) {
    const int next = delta > 0 ? value + 1 : delta < 0 ? value - 1 : value;
    // There is no carry into the next field: 59 minutes stepped up stays 59.
    return std::clamp(next, 0, hours ? 24 : 59);
}

std::string SplGraphSetupStore(const SplGraphSetupValues& v, SplMeterParams& s) {
    s.magnTop = v.top;
    s.magnRange = v.range;
    s.showThickLine = v.thickLines;
    s.showLeq = v.leq;
    s.showLF = v.lf;
    s.showLS = v.ls;
    s.showLI = v.li;
    s.showLCpk = v.lcpk;
    s.displayMode = v.displayMode;
    s.showLocalTime = v.localTime;
    const double from = HmsToSeconds(v.minHours, v.minMinutes, v.minSeconds);
    const double to = HmsToSeconds(v.maxHours, v.maxMinutes, v.maxSeconds);
    s.timeStart = from;
    s.timeSpan = to - from;
    // Equal times fail too. The settings are already written by now, so the caller must look at
    // the returned text before applying them, and this message comes ahead of the one about
    // curves.
    if (!(to > from)) {
        s.timeSpan = 60;
        return "Please increase Max Time";
    }
    if (!(v.leq || v.lf || v.ls || v.li || v.lcpk)) return "Please choose at least one SPL curve!";
    return {};
}
