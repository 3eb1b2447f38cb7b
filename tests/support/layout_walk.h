// What a user sees of a window's controls. At the window's default size, at
// its minimum size and, when it can be resized, at a larger size:
//  - no two sibling controls lie over each other (a static box and the
//    controls inside it excepted);
//  - every control lies inside its parent's client area;
//  - labels, buttons, check boxes, radio buttons, combos, choices and spins are
//    at least their best size (a button: the width of its exact fit and the
//    height of its text; lists, grids, text fields and graphs may have any
//    size);
//  - a table's columns are as wide as their header and their texts, and a
//    table opens with all its columns in view unless they are wider than the
//    screen.
// Panels, static boxes and notebook pages are walked down; other controls are
// taken whole.
#pragma once

#include <string>
#include <vector>

class wxTopLevelWindow;
class wxWindow;

namespace testgui {

// One line per fault of the window's controls at its present size:
// "<where>: <fault>".
std::vector<std::string> LayoutFaults(wxWindow& window, const std::string& where);

// The faults at the window's present (default) size, at its minimum size when
// that is smaller, and, for a window with a resizing border, at a size larger
// by 240 × 160; the window gets its default size back.
std::vector<std::string> LayoutFaultsAtSizes(wxTopLevelWindow& window, const std::string& where);

}  // namespace testgui
