// The values of "Frequency Response Graph Setup" (dialog 134 of both real-time
// frequency-response views), without a window: what the dialog loads, what
// Default, View all and OK or Update do. The dialog shows these values and
// reads its controls into them.
#pragma once

#include "shell/core/sorv_records.h"

struct FrViewParValues {          // dialog 134 of both FR views
    float high = 20000, low = 20, range = 100, top = 20;
    int axisType = 1;
    int fractionIndex = 1;        // OctaveFractionToIndex: 0..4; 5 (1/2, 1/9): no entry selected
    int fraction = 3;             // the fraction in force when the dialog opened
    int units = 0;                // pressure units 0..2
};
// From the view's settings.
FrViewParValues FrViewParLoad(const FrViewParams& view);
// Default: every value from the record's defaults copy; the fraction in force stays.
void FrViewParDefault(FrViewParValues& v, const FrViewParams& defaults);
// View all: low = one bin (at least 0.1 Hz), high = half the rate less one bin (at most 100,000 Hz).
void FrViewParViewAll(FrViewParValues& v, float binWidth, float sampleRate);
// The selected entry's fraction, else the one in force.
int FrViewParFraction(const FrViewParValues& v);
// OK and Update: into a settings record (the record, or the view's copy);
// the limits only when low < high.
void FrViewParStore(const FrViewParValues& v, FrViewParams& p);
