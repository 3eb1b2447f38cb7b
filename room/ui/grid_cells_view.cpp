/*
 * Shows a table of strings in a wxGrid, sizes it to its window, and does the copy and save steps
 * with a message on failure. GridShowCells has to come before GridSizeCells, which reads the row
 * and column counts from the grid and does nothing while either is zero. Copying and saving do not
 * touch the grid: they take finished text or a function that writes the file.
 */
#include "room/ui/grid_cells_view.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/grid.h>

#include "platform/message_box.h"
#include "shell/ui/file_chooser.h"

void GridShowCells(wxGrid* grid, const GridCells& cells) {
    // The first row sets the column count; shorter rows are allowed, as the loop below also checks
    // the row's own length.
    const int rows = int(cells.size()), cols = cells.empty() ? 0 : int(cells[0].size());
    // wxGrid allows CreateGrid just once, so later calls refill the cells and the grid keeps its
    // first size.
    if (grid->GetNumberRows() == 0 && grid->GetNumberCols() == 0) {
        // The first row and column are the table's own headings, not the grid's labels.
        grid->CreateGrid(rows, cols, wxGrid::wxGridSelectCells);
        grid->SetRowLabelSize(0);
        grid->SetColLabelSize(0);
        grid->EnableEditing(false);
        grid->EnableDragGridSize(false);
    }
    const wxColour silver(192, 192, 192);
    for (int r = 0; r < rows && r < grid->GetNumberRows(); ++r)
        for (int c = 0; c < cols && c < grid->GetNumberCols() && c < int(cells[std::size_t(r)].size()); ++c) {
            grid->SetCellValue(r, c, wxString::FromUTF8(cells[std::size_t(r)][std::size_t(c)]));
            if (r == 0 || c == 0) {
                grid->SetCellBackgroundColour(r, c, silver);
                grid->SetCellTextColour(r, c, *wxBLACK);
            }
            if (c >= 1) grid->SetCellAlignment(r, c, wxALIGN_RIGHT, wxALIGN_CENTRE);
        }
    grid->ForceRefresh();
}

void GridSizeCells(wxGrid* grid) {
    const int rows = grid->GetNumberRows(), cols = grid->GetNumberCols();
    if (rows == 0 || cols == 0) return;
    const wxSize client = grid->GetClientSize();
    const int fontHeight = grid->GetCellFont(0, 0).GetPixelSize().y;
    const int textHeight = fontHeight > 0 ? fontHeight : grid->GetCharHeight();
    // 340 pixels over 10 rows give 34 each. Over 40 rows the share is 8, so a 13-pixel font sets
    // the height to 17 and the grid scrolls.
    const int rowHeight = std::max(client.y / rows, textHeight + 4);
    for (int r = 0; r < rows; ++r) grid->SetRowSize(r, rowHeight);
    if (cols > 10) {
        grid->AutoSizeColumns(false);
    } else {
        // An equal share of the width, or the width a column's text needs.
        for (int c = 0; c < cols; ++c) {
            // The text width is measured first, and false keeps it from becoming the column's
            // minimum width.
            grid->AutoSizeColumn(c, false);
            grid->SetColSize(c, std::max(grid->GetColSize(c), client.x / cols));
        }
    }
    grid->ForceRefresh();
}

void GridCopyText(const std::string& text, wxWindow* parent) {
    // Nothing was opened here, so this return needs no Close.
    if (!wxTheClipboard->Open()) {
        plat::MessageBox("Cannot open the Clipboard", wxOK | wxICON_EXCLAMATION, parent);
        return;
    }
    wxTheClipboard->Clear();
    // The clipboard owns the object.
    if (!wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text))))
        plat::MessageBox("Unable to set Clipboard data, error: 0", wxOK | wxICON_EXCLAMATION, parent);
    // Also reached when SetData fails, because an open clipboard stays blocked for other programs.
    wxTheClipboard->Close();
}

void GridSaveChosen(bool csv, const std::string& proposedName, wxWindow* parent,
                    const std::function<bool(const std::filesystem::path&)>& write) {
    FileChoice choice;
    choice.save = true;
    choice.mustExist = false;
    choice.defaultExt = csv ? "csv" : "txt";
    choice.filterName = csv ? "CSV Files (*.csv)" : "Txt Files (*.txt)";
    choice.filterPattern = csv ? "*.csv" : "*.txt";
    choice.proposedName = proposedName;
    const auto path = ChooseFile(choice, parent);
    // Without a chosen path write is not called and no message appears.
    if (path && !write(*path)) plat::MessageBox("Can't create the file", wxOK | wxICON_EXCLAMATION, parent);
}
