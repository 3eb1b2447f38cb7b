/*
 * Turns a colour scheme into a graph's pens in two stages: recipes first, then the pens made from
 * them. The recipes stay in the set, so the pens can later be fitted to another device without the
 * scheme.
 */
#include "korvo/core/korvo_pens.h"

#include <wx/settings.h>

#include "shell/ui/graph_style.h"

namespace {
int Make(KorvoPenSet& set, const KorvoColors& c, int thickPen, int gridStyle) {
    set.recipes = KorvoPenRecipes(c, thickPen, gridStyle);
    // New pens are not fitted to a device yet, so the width starts again at 1.
    set.least = 1;
    return CreateGraphPens(set.pens.data(), set.recipes.data(), kKorvoPenCount);
}
}  // namespace

void KorvoPensFitTo(KorvoPenSet& set, const wxDC& dc) {
    FitGraphPens(dc, set.pens.data(), set.recipes.data(), kKorvoPenCount, set.least);
}

int KorvoPensCreate(KorvoPenSet& set, int useBW, int thickPen, int gridStyle) {
    return Make(set, useBW ? *KorvoColorsBW() : *KorvoColorsNormal(), thickPen, gridStyle);
}

// Replaces recipes as well as pens.
void KorvoPensUseNormal(KorvoPenSet& set, int thickPen, int gridStyle) {
    Make(set, *KorvoColorsNormal(), thickPen, gridStyle);
}

void KorvoPensUseBW(KorvoPenSet& set, int thickPen, int gridStyle) { Make(set, *KorvoColorsBW(), thickPen, gridStyle); }

KorvoDesktopColors KorvoReadDesktopColors() {
    return {WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
            WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT))};
}
