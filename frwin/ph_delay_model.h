// The values of the "Delay for phase estimation" dialog (CDlgPhDelay): the
// delay the frequency-response windows remove from phase and group delay,
// its range, its spin step and its text. Window-free.
#pragma once

#include <string>
#include <string_view>

struct PirAnalysisParams;

inline constexpr float kPhDelayLimitMs = 10000.0f;  // the delay runs over -limit … +limit
inline constexpr float kPhDelayStepMs = 0.01f;      // one spin step

struct PhDelayValues {
    float delayMs = 0.0f;
};

// The values at opening: the stored delay for phase estimation.
PhDelayValues PhDelayFromParams(const PirAnalysisParams& p);
// Stores the delay where the graphs read it.
void PhDelayStore(const PhDelayValues& v, PirAnalysisParams& p);
// Validation of the edit's text: a number within ±limit; false leaves v as it was.
bool PhDelayRead(std::string_view text, PhDelayValues& v);
// One spin step: up raises the delay by one step, down lowers it; clamped to ±limit.
void PhDelaySpin(PhDelayValues& v, bool up);
// The text the edit shows.
std::string PhDelayText(const PhDelayValues& v);
