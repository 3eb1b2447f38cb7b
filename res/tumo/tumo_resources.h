// Tumo's menu 128, accelerator table 128, toolbar 128 and icon, built in code.
#pragma once

#include <vector>

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/menu.h>

// The menu bar of menu 128.
wxMenuBar* TumoMakeMenuBar();
// Accelerator table 128 (Ctrl+N, O, S, C and P).
wxAcceleratorTable TumoAcceleratorTable();
// Toolbar 128: the buttons' toolkit ids, 0 for a separator.
const std::vector<int>& TumoToolbarButtons();
// Whether a toolbar button is a check button (B/W, thick pen, the plot types).
bool TumoToolIsCheck(int id);
// A toolbar button's tooltip and picture (by toolkit id).
const char* TumoToolTip(int id);
wxBitmap TumoToolBitmap(int id);
// The program's icon (big and small).
wxIcon TumoProgramIcon();
