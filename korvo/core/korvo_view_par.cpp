/*
 * Moves the Graph Setup values between the view model, the settings record and a plain struct that
 * the dialog can show and edit. The default copy fills every field, opening lays the view's live
 * values over that, and storing checks them on the way back.
 */
#include "korvo/core/korvo_view_par.h"

#include <algorithm>

KorvoViewParValues KorvoViewParDefault(const KorvoViewSetup& d) {
    KorvoViewParValues v;
    v.top = d.magTop;
    v.range = d.magRange;
    v.high = static_cast<int>(d.frHigh);
    v.low = static_cast<int>(d.frLow);
    v.units = d.plotSPLunits;
    v.plotType = d.plotViewType;
    v.showThd = d.showThd;
    v.showD2 = d.showD2;
    v.showD3 = d.showD3;
    v.showD4 = d.showD4;
    v.showD5 = d.showD5;
    v.showD6 = d.showD6;
    return v;
}

KorvoViewParValues KorvoViewParOpen(const KorvoViewModel& view, const KorvoViewSetup& record) {
    // The flags from the record, the rest as the view has it.
    KorvoViewParValues v = KorvoViewParDefault(record);
    v.top = view.top;
    v.range = view.range;
    v.high = static_cast<int>(view.fMax);
    v.low = static_cast<int>(view.fMin);
    v.units = view.splUnits;
    v.plotType = view.plotType;
    return v;
}

void KorvoViewParStore(const KorvoViewParValues& v, KorvoViewSetup& s) {
    // The limits go in as a pair or not at all: low 500 with high 200 leaves both old limits in
    // the record.
    if (v.low < v.high) {
        s.frLow = static_cast<float>(v.low);
        s.frHigh = static_cast<float>(v.high);
    }
    s.magTop = v.top;
    s.magRange = std::max(v.range, kKorvoParRangeMin);
    // Both are list indexes, so they are held to the three units and four plot types.
    s.plotSPLunits = std::clamp(v.units, 0, 2);
    s.plotViewType = std::clamp(v.plotType, 0, 3);
    s.showThd = v.showThd;
    s.showD2 = v.showD2;
    s.showD3 = v.showD3;
    s.showD4 = v.showD4;
    s.showD5 = v.showD5;
    s.showD6 = v.showD6;
}
