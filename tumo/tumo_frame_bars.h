// The rules of the main frame's top dialog bar without a window: what it
// shows after the setup changed (and the stepped-sine flag that follows the
// generator type), the generator choice, and the start and stop frequency
// spins over the frequency spin table.
#pragma once

#include <string>

#include "tumo/tumo_records.h"

inline constexpr const char* kTumoGenNames[] = {"Pink PN", "Stepped Sine"};
inline constexpr const char* kTumoAvgNames[] = {"None", "Linear", "Exp"};

struct TumoTopBar {
    int generator = 0;       // 0 "Pink PN", 1 "Stepped Sine"
    std::string low, high;   // "%8.0f"
    int averaging = 0;       // 0 None, 1 Linear, 2 Exp (-1 for a type outside them)
    bool averagingEnabled = true;  // the Avg combo and Reset
};

// The bar's face after creation or a setup dialog; sets the stepped-sine flag
// from the generator type (type 5 gives 1, any other 0).
TumoTopBar TumoTopBarInit(TumoMeasureSetup& measure, const TumoGenSetup& gen);
// The Gen combo's choice: type 5 and flag 1 for "Stepped Sine", type 4 and flag 0 for "Pink PN".
void TumoTopBarChooseGenerator(int selection, TumoMeasureSetup& measure, TumoGenSetup& gen);
// Fstart spin: delta ≤ 0 up to the next table value (refused above the stop
// frequency), delta > 0 down to the next smaller one. True when taken.
bool TumoSpinStart(TumoMeasureSetup& measure, int delta);
// Fstop spin: delta ≤ 0 up (refused above rate / 2.2), delta > 0 down
// (refused below the start frequency). True when taken.
bool TumoSpinStop(TumoMeasureSetup& measure, int delta);
// A bar frequency as the edits show it ("%8.0f").
std::string TumoBarFrequency(float hz);
