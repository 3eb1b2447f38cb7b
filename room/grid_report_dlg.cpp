/*
 * Shows a table of room parameters in a read-only grid and offers to copy or save it. The
 * constructor builds the controls, fills the grid once and binds the buttons. Copying and saving
 * do not read the grid but build their text from the same data set. The dialog keeps only a
 * pointer to that set, so the set must stay valid as long as the dialog is in use.
 */
#include "room/grid_report_dlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "room/room_param_table.h"
#include "shell/ui/file_chooser.h"

CDlgGridReport::CDlgGridReport(const CRevEstData* set, wxWindow* parent)
    : wxDialog(parent, kTemplateId, "Grid Report", wxDefaultPosition, wxSize(680, 410)),
      set_(set) {
    SetIcon(SorvProgramIcon());
    auto* top = new wxBoxSizer(wxVERTICAL);
    grid_ = new wxGrid(this, kGrid, wxDefaultPosition, wxSize(660, 340));
    top->Add(grid_, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kCopy, "Copy"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kSaveCsv, "Save (.csv)"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kSaveText, "Save (ASCII)"), 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    SetSizer(top);
    // The layout comes before Fill, because the cell sizes are derived from the grid's client
    // area.
    Layout();
    // There is no Cancel button, so Escape acts as OK.
    SetEscapeId(wxID_OK);
    Fill();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Copy(); }, kCopy);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveCsv(); }, kSaveCsv);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveText(); }, kSaveText);
}

// Runs once, from the constructor, since wxGrid allows CreateGrid only once per grid. Without a
// set the grid stays uncreated and the title unchanged.
void CDlgGridReport::Fill() {
    if (!set_) return;
    const GridCells cells = RoomParamCells(*set_);
    // The first row fixes the column count; a shorter row leaves its remaining cells blank.
    const int rows = int(cells.size()), cols = cells.empty() ? 0 : int(cells[0].size());
    // The first row and column are the table's own headings, not the grid's labels.
    grid_->CreateGrid(rows, cols, wxGrid::wxGridSelectCells);
    grid_->SetRowLabelSize(0);
    grid_->SetColLabelSize(0);
    grid_->EnableEditing(false);
    grid_->EnableDragGridSize(false);
    SetTitle(wxString::FromUTF8(RoomParamCaption(*set_)));
    const wxColour silver(192, 192, 192);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols && c < int(cells[std::size_t(r)].size()); ++c) {
            grid_->SetCellValue(r, c, wxString::FromUTF8(cells[std::size_t(r)][std::size_t(c)]));
            if (r == 0 || c == 0) {
                grid_->SetCellBackgroundColour(r, c, silver);
                grid_->SetCellTextColour(r, c, *wxBLACK);
            }
            if (c >= 1) grid_->SetCellAlignment(r, c, wxALIGN_RIGHT, wxALIGN_CENTRE);
        }
    SizeCells();
}

void CDlgGridReport::SizeCells() {
    const int rows = grid_->GetNumberRows(), cols = grid_->GetNumberCols();
    // An empty grid has no cell (0, 0) to ask for a font, and the divisions below would be by
    // zero.
    if (rows == 0 || cols == 0) return;
    const wxSize client = grid_->GetClientSize();
    const int fontHeight = grid_->GetCellFont(0, 0).GetPixelSize().y;
    const int textHeight = fontHeight > 0 ? fontHeight : grid_->GetCharHeight();
    // Rows share the height but never get lower than the text plus 4 pixels: 340 pixels give 10
    // rows 34 each, while 40 rows with 13-pixel text get 17 instead of 8 and the grid scrolls.
    const int rowHeight = std::max(client.y / rows, textHeight + 4);
    for (int r = 0; r < rows; ++r) grid_->SetRowSize(r, rowHeight);
    // Up to ten columns split the width evenly; more are fitted to their contents, and false keeps
    // those widths from becoming minimum widths.
    if (cols > 10) {
        grid_->AutoSizeColumns(false);
    } else {
        for (int c = 0; c < cols; ++c) grid_->SetColSize(c, client.x / cols);
    }
    grid_->ForceRefresh();
}

void CDlgGridReport::Copy() {
    if (!set_) return;
    if (!wxTheClipboard->Open()) {
        plat::MessageBox("Cannot open the Clipboard", wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    wxTheClipboard->Clear();
    // The clipboard owns the object.
    if (!wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(RoomParamClipboardText(*set_)))))
        plat::MessageBox("Unable to set Clipboard data, error: 0", wxOK | wxICON_EXCLAMATION, this);
    // Reached after a failed SetData as well: an opened clipboard has to be closed, or other
    // programs cannot use it.
    wxTheClipboard->Close();
}

void CDlgGridReport::SaveCsv() { Save(true); }
void CDlgGridReport::SaveText() { Save(false); }

// The flag selects extension, filter, proposed name and exporter together, so a change to one
// format has to touch all of them.
void CDlgGridReport::Save(bool csv) {
    if (!set_) return;
    FileChoice choice;
    choice.save = true;
    choice.mustExist = false;
    choice.defaultExt = csv ? "csv" : "txt";
    choice.filterName = csv ? "CSV Files (*.csv)" : "Txt Files (*.txt)";
    choice.filterPattern = csv ? "*.csv" : "*.txt";
    choice.proposedName = csv ? "roomparm.csv" : "roomparm.txt";
    const auto path = ChooseFile(choice, this);
    // Without a chosen path nothing is written and no message appears.
    if (!path) return;
    const bool written = csv ? RoomParamExportCsv(*set_, *path) : RoomParamExportText(*set_, *path);
    if (!written) plat::MessageBox("Can't create the file", wxOK | wxICON_EXCLAMATION, this);
}
