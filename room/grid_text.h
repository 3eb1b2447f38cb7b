// A table of text cells as a grid shows them, and its text forms: padded
// columns for the clipboard and text files, separated cells for CSV files.
#pragma once

#include <string>
#include <vector>

using GridCells = std::vector<std::vector<std::string>>;  // [row][column], as the grid shows them

// byColumns: one line per grid column (the table transposed), else one per
// row. Every cell is filled up with blanks to 10 characters; a cell of 10 or
// more is written whole and followed by one blank, so no two cells run
// together. Lines end in CR LF.
std::string GridPaddedText(const GridCells& cells, bool byColumns);
// Every cell followed by the separator (also the last one of a line): ','
// or, with the comma chosen as decimal separator, ';' with every '.' of the
// line made a ','. Lines end in CR LF.
std::string GridCsvText(const GridCells& cells, bool byColumns);
