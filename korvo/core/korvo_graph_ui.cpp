/*
 * Passes each call on to the shared graph toolkit and returns its answer; the clipboard copy's
 * integer result becomes true when it is not zero.
 */
#include "korvo/core/korvo_graph_ui.h"

#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_style.h"

void KorvoClipSizePreset(int index, wxRect& out) { GetGraphSizeRect(index, &out); }

const wxFont& KorvoFontSmall(const wxRect& r) { return theGraphFonts.SmallFont(r); }
const wxFont& KorvoFontMedium(const wxRect& r) { return theGraphFonts.MediumFont(r); }
const wxFont& KorvoFontLarge(const wxRect& r) { return theGraphFonts.LargeFont(r); }

bool KorvoCopyWindowBitmap(wxWindow* window) { return CopyBitmapToClipboard(window) != 0; }
