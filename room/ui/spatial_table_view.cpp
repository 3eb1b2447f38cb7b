/*
 * Builds the lower part shared by the spatial dialogs: mode radios, grid and button row. The
 * handlers bound here work on the caller's cells and flag by reference, so they act on what those
 * hold at the moment of the click. The radios themselves are returned unbound, and the caller
 * decides what a mode change does.
 */
#include "room/ui/spatial_table_view.h"

#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "room/ui/grid_cells_view.h"
#include "room/spatial_table.h"

namespace {
// These must equal the ids in the dialogs' own enums, which bind or look up the same controls.
enum Id { kGrid = 1472, kIacc = 1505, kLf = 1506, kSaveText = 1388, kSaveCsv = 1232, kCopy = 1148 };
}

SpatialTableControls AddSpatialTable(wxDialog* d, wxSizer* top, const SpatialTableLayout& layout,
                                     const GridCells& cells, const bool& holdsIacc) {
    SpatialTableControls c;
    // wxRB_GROUP opens the group and the LF radio created next joins it, so the creation order
    // matters.
    c.iacc = new wxRadioButton(d, kIacc, wxString::FromUTF8(layout.iaccLabel), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    c.lf = new wxRadioButton(d, kLf, wxString::FromUTF8(layout.lfLabel));
    top->Add(c.iacc, 0, wxLEFT | wxRIGHT, 6);
    top->Add(c.lf, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    c.grid = new wxGrid(d, kGrid, wxDefaultPosition, wxSize(700, layout.gridHeight));
    top->Add(c.grid, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(d, kSaveText, wxS("Save (ASCII)")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(d, kSaveCsv, wxS("Save (.csv)")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(d, kCopy, wxS("Copy")), 0, wxRIGHT, 6);
    // With extraId 0 no button is made and c.extra stays null.
    if (layout.extraId) {
        c.extra = new wxButton(d, layout.extraId, wxString::FromUTF8(layout.extraLabel));
        buttons->Add(c.extra, 0, wxRIGHT, 6);
    }
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(d, wxID_OK, wxS("OK")));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    c.iacc->SetValue(true);
    GridShowCells(c.grid, cells);
    GridSizeCells(c.grid);

    d->Bind(wxEVT_BUTTON, [d, &cells, &holdsIacc](wxCommandEvent&) {
        GridCopyText(SpatialClipboardText(cells, holdsIacc), d);
    }, kCopy);
    // csv is captured by value, since the loop variable is gone when a button is clicked.
    for (const bool csv : {true, false})
        d->Bind(
            wxEVT_BUTTON,
            [d, csv, &cells, &holdsIacc](wxCommandEvent&) {
                // The proposed name follows the table: IACC rows saved as CSV give "IACC.csv", LF
                // rows saved as text give "LF.txt".
                GridSaveChosen(csv, std::string(holdsIacc ? "IACC" : "LF") + (csv ? ".csv" : ".txt"), d,
                               [&](const std::filesystem::path& path) {
                                   return csv ? SpatialExportCsv(cells, path) : SpatialExportText(cells, holdsIacc, path);
                               });
            },
            csv ? kSaveCsv : kSaveText);
    return c;
}
