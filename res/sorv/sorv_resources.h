// Sorv's menus (128 impulse response, 144 spectrum analyser, 130 frequency
// response), accelerator table 128 and toolbars 128 and 131, built in code.
#pragma once

#include <vector>

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/menu.h>

struct SorvAccelerator {
    int flags;    // wxACCEL_CTRL, ...
    int key;      // 'P', ...
    int command;  // command number
};

// The menu bar of menu resource 128, 144 or 130 (nullptr for another number).
wxMenuBar* SorvMakeMenuBar(int menuId);
// The entries of accelerator table 128, and the table made of them.
const std::vector<SorvAccelerator>& SorvAcceleratorEntries();
wxAcceleratorTable SorvAcceleratorTable();
// Toolbar 128 or 131: the buttons' command numbers, 0 for a separator.
const std::vector<int>& SorvToolbarButtons(int toolbarId);
// A toolbar button's tooltip and picture.
const char* SorvToolTip(int command);
wxBitmap SorvToolBitmap(int command);
// The program's icon (big and small).
wxIcon SorvProgramIcon();
