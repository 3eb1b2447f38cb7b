// Korvo's graph helpers that need the toolkit: the fonts of a drawing
// rectangle, the picture-size presets of graph copies and the copy of a window
// to the clipboard. They are the shared graph toolkit's, under Korvo's names.
#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

// The preset rectangle from (0, 0) of a copy size (0-6); another index gives
// preset 0.
void KorvoClipSizePreset(int index, wxRect& out);

// The small, medium and large graph fonts for a drawing rectangle: the first
// size when it is narrower than 500 or lower than 350 pixels, the third at
// 800 x 500 and more, else the second.
const wxFont& KorvoFontSmall(const wxRect& r);
const wxFont& KorvoFontMedium(const wxRect& r);
const wxFont& KorvoFontLarge(const wxRect& r);

// The window's own area as a bitmap on the clipboard (the desktop's frame
// around it cannot be captured here); false without a window.
bool KorvoCopyWindowBitmap(wxWindow* window);
