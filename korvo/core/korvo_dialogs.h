// Korvo's builds of the shared dialogs: the copy caption dialog (155), the
// colour setup (134) and the overlay-colour choice (158), each the shared
// class over Korvo's ids, texts and records.
#pragma once

#include <memory>

#include <wx/window.h>

#include "korvo/core/korvo_records.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/copy_options.h"

namespace korvoid {
// Copy caption dialog 155.
inline constexpr int kCopyCaption = 1098;
inline constexpr int kCopySize = 1067;
inline constexpr int kCopyAddFile = 1154;
// Overlay colours dialog 158.
inline constexpr int kOverlayColorList = 1087;
}  // namespace korvoid

// The caption dialog's layout; its choices are kept in KorvoClipOptions.
const UserInpStrLayout& KorvoUserInpStrLayout();
std::unique_ptr<CUserInpStr> KorvoMakeUserInpStr(wxWindow* parent);

// The colour setup's layout: twelve single swatches (graph background, border,
// plot pens 1-6, grid, sub-grid, cursor, marker), the fifteen overlays, the two
// check boxes and Default.
const ColorSetupLayout& KorvoColorSetupLayout();
// The words of a Korvo scheme in the layout's order (word 32 is the
// multi-colour flag).
ColorSetupWords KorvoBindColors(KorvoColors& colors);
// The dialog over the black-and-white scheme when bwFlag is set, else the
// normal one; Default takes the matching default copy; the grid style through
// KorvoGridStyle / KorvoSetGridStyle. The caller remakes its pens after OK.
std::unique_ptr<CColorDlg> KorvoMakeColorDlg(int bwFlag, wxWindow* parent);

// "Overlay Colors" over the scheme's fifteen overlay colours (words 17-31).
std::unique_ptr<COvrClrDlg> KorvoMakeOvrClrDlg(int index, const KorvoColors& scheme, wxWindow* parent);
