/*
 * Builds the report's controls, fills the table once during construction and passes Copy and the
 * exports to the shared grid helpers. Those actions read the estimate set again rather than the
 * grid's cells, so the set must still exist when a button is pressed. With a null set the grid
 * stays empty and the three actions do nothing.
 */
#include "room/ui/grid_report_dlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "room/ui/grid_cells_view.h"
#include "room/room_param_table.h"

CDlgGridReport::CDlgGridReport(const CRevEstData* set, wxWindow* parent)
    : wxDialog(parent, kTemplateId, wxS("Grid Report"), wxDefaultPosition, wxSize(680, 410)),
      set_(set) {
    SetIcon(SorvProgramIcon());
    auto* top = new wxBoxSizer(wxVERTICAL);
    grid_ = new wxGrid(this, kGrid, wxDefaultPosition, wxSize(660, 340));
    top->Add(grid_, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kCopy, wxS("Copy")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kSaveCsv, wxS("Save (.csv)")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kSaveText, wxS("Save (ASCII)")), 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    SetSizer(top);
    // The sizes must be settled before Fill, which divides the grid's client area among rows and
    // columns.
    Layout();
    // There is no Cancel button, so Escape is tied to OK.
    SetEscapeId(wxID_OK);
    Fill();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Copy(); }, kCopy);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveCsv(); }, kSaveCsv);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveText(); }, kSaveText);
}

void CDlgGridReport::Fill() {
    if (!set_) return;
    GridShowCells(grid_, RoomParamCells(*set_));
    SetTitle(wxString::FromUTF8(RoomParamCaption(*set_)));
    GridSizeCells(grid_);
    // Wide enough for every column, up to the width of the screen.
    int width = grid_->GetRowLabelSize() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 16;
    // The column widths are final only after GridSizeCells, so the sum has to follow it.
    for (int c = 0; c < grid_->GetNumberCols(); ++c) width += grid_->GetColSize(c);
    const int display = wxDisplay::GetFromWindow(this);
    // A window that lies on no display is measured against display 0.
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const int frame = GetSize().x - GetClientSize().x;
    // The limit applies to the whole window, so the frame is taken off the screen width. With a
    // client width of 664, columns needing 1200, a screen of 1100 and a frame of 16, the result is
    // 1084. Narrow tables leave the window as it is.
    const int client = std::min(std::max(GetClientSize().x, width), screen.width - frame);
    if (client != GetClientSize().x) SetClientSize(client, GetClientSize().y);
}

void CDlgGridReport::Copy() {
    if (set_) GridCopyText(RoomParamClipboardText(*set_), this);
}

void CDlgGridReport::SaveCsv() { Save(true); }
void CDlgGridReport::SaveText() { Save(false); }

void CDlgGridReport::Save(bool csv) {
    if (!set_) return;
    // The lambda may capture by reference because GridSaveChosen calls it before returning.
    GridSaveChosen(csv, csv ? "roomparm.csv" : "roomparm.txt", this, [&](const std::filesystem::path& path) {
        return csv ? RoomParamExportCsv(*set_, path) : RoomParamExportText(*set_, path);
    });
}
