/*
 * Moves the delay between record, value struct and text, holding parsed and stepped values to the
 * same limits.
 */
#include "frwin/ph_delay_model.h"

#include <algorithm>

#include "shell/core/sorv_records.h"
#include "shell/ui/range_check.h"

PhDelayValues PhDelayFromParams(const PirAnalysisParams& p) { return {p.phaseDelayMs}; }

void PhDelayStore(const PhDelayValues& v, PirAnalysisParams& p) { p.phaseDelayMs = v.delayMs; }

bool PhDelayRead(std::string_view text, PhDelayValues& v) {
    return RangeParseFloat(text, -kPhDelayLimitMs, kPhDelayLimitMs, v.delayMs);
}

void PhDelaySpin(PhDelayValues& v, bool up) {
    // From 9999.995 a step up would reach 10000.005; the clamp makes it 10000.
    v.delayMs = std::clamp(v.delayMs + (up ? kPhDelayStepMs : -kPhDelayStepMs), -kPhDelayLimitMs, kPhDelayLimitMs);
}

std::string PhDelayText(const PhDelayValues& v) { return RangeFormatFloat(v.delayMs); }
