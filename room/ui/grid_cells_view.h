// A table of text cells in a wxGrid as the room dialogs show it: the first
// row and column are the table's own headings in silver, the values right-
// aligned; and the clipboard step of their Copy buttons.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "room/grid_text.h"

class wxGrid;
class wxWindow;

// Creates the grid on first use (rows × columns of cells, no labels, not
// editable), then writes every cell.
void GridShowCells(wxGrid* grid, const GridCells& cells);
// Rows share the client height; up to 10 columns share its width, more are
// sized to their contents.
void GridSizeCells(wxGrid* grid);
// Puts text on the clipboard, with the clipboard messages on failure.
void GridCopyText(const std::string& text, wxWindow* parent);
// The Save (.csv) and Save (ASCII) step: the save dialog with the proposed
// name, then write(path); "Can't create the file" when that fails.
void GridSaveChosen(bool csv, const std::string& proposedName, wxWindow* parent,
                    const std::function<bool(const std::filesystem::path&)>& write);
