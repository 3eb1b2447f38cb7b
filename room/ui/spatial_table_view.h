// What the two spatial-parameter dialogs share of their window: the IACC and
// LF radios, the table's grid and the button row with Copy and the two
// exports, which name and head the table by what it holds, whichever radio
// is chosen.
#pragma once

#include "room/grid_text.h"

class wxButton;
class wxDialog;
class wxGrid;
class wxRadioButton;
class wxSizer;

struct SpatialTableLayout {
    const char* iaccLabel = "";
    const char* lfLabel = "";
    int gridHeight = 160;
    int extraId = 0;  // a button between Copy and OK (0: none)
    const char* extraLabel = "";
};

struct SpatialTableControls {
    wxRadioButton* iacc = nullptr;  // 1505, checked
    wxRadioButton* lf = nullptr;    // 1506
    wxGrid* grid = nullptr;         // 1472, showing cells
    wxButton* extra = nullptr;
};

// Adds the controls under the dialog's own ones in top and binds Copy (1148),
// Save (.csv) (1232) and Save (ASCII) (1388) over cells and holdsIacc (the
// table holds IACC rows, else LF rows), which must live as long as the dialog.
SpatialTableControls AddSpatialTable(wxDialog* dialog, wxSizer* top, const SpatialTableLayout& layout,
                                     const GridCells& cells, const bool& holdsIacc);
