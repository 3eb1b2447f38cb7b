// The values of Korvo's Graph Setup dialog (135) without the dialog: opening
// from the view and the record, Default from the record's default copy, and
// OK's and Update's store into the record.
#pragma once

#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_view_model.h"

struct KorvoViewParValues {
    float top = 0, range = 50;
    int high = 20000, low = 20;  // Hz
    int units = 0, plotType = 0;
    int showThd = 0, showD2 = 0, showD3 = 0, showD4 = 0, showD5 = 0, showD6 = 0;
};

// Field ranges.
inline constexpr float kKorvoParTopMin = -300, kKorvoParTopMax = 300;
inline constexpr float kKorvoParRangeMin = 0.1f, kKorvoParRangeMax = 200;
inline constexpr int kKorvoParHighMin = 10, kKorvoParHighMax = 100000;
inline constexpr int kKorvoParLowMin = 1, kKorvoParLowMax = 50000;

// Top, range, the limits (truncated to whole hertz), units and plot type from
// the view; the six flags from the record.
KorvoViewParValues KorvoViewParOpen(const KorvoViewModel& view, const KorvoViewSetup& record);
// Every field from the record's default copy.
KorvoViewParValues KorvoViewParDefault(const KorvoViewSetup& defaults);
// OK's and Update's store: the frequency limits only when low < high, the
// range at least 0.1 dB, the rest as they are.
void KorvoViewParStore(const KorvoViewParValues& v, KorvoViewSetup& record);
