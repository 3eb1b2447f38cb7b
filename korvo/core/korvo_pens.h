// The pen set of every Korvo graph, made from the normal or black-and-white
// scheme by the rules of KorvoPenRecipes (korvo_records.h).
#pragma once

#include <array>

#include <wx/pen.h>

#include "korvo/core/korvo_records.h"

class wxDC;

struct KorvoPenSet {
    std::array<wxPen, kKorvoPenCount> pens;  // empty until made
    std::array<PenRecipe, kKorvoPenCount> recipes{};  // what they were made from
    int least = 1;                                    // the width they were fitted to
    const wxPen& Pen(int index) const { return pens.at(static_cast<std::size_t>(index)); }
};

// From the black-and-white scheme when useBW is set, else the normal one; 1
// when all pens were made, 0 at the first that fails.
int KorvoPensCreate(KorvoPenSet& set, int useBW, int thickPen, int gridStyle);
// Remake every pen from the named scheme.
void KorvoPensUseNormal(KorvoPenSet& set, int thickPen, int gridStyle);
void KorvoPensUseBW(KorvoPenSet& set, int thickPen, int gridStyle);
// The pens as drawn on dc (FitGraphPens): no thinner than a pixel of its device.
void KorvoPensFitTo(KorvoPenSet& set, const wxDC& dc);

// The desktop's button colours, which the normal scheme's window colours follow.
KorvoDesktopColors KorvoReadDesktopColors();
