// Korvo's menu 128, accelerator table 128, toolbar 128 and icon, built in code.
#pragma once

#include <vector>

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/menu.h>

// The menu bar of menu 128.
wxMenuBar* KorvoMakeMenuBar();
// Accelerator table 128 (Ctrl+N, O, S, Z, C, B, A, M, P and Esc).
wxAcceleratorTable KorvoAcceleratorTable();
// Toolbar 128: the buttons' toolkit ids, 0 for a separator.
const std::vector<int>& KorvoToolbarButtons();
// Whether a toolbar button is a check button (B/W, thick pen, the plot types).
bool KorvoToolIsCheck(int id);
// A toolbar button's tooltip and picture (by toolkit id).
const char* KorvoToolTip(int id);
wxBitmap KorvoToolBitmap(int id);
// The program's icon.
wxIcon KorvoProgramIcon();
