/*
 * Writes a table of text cells as lines of text, row by row or transposed. One loop walks the
 * cells, and a small function object decides how a cell is written and how a line is finished, so
 * both output forms treat short rows alike.
 */
#include "room/grid_text.h"

#include <algorithm>
#include <cstddef>

#include "shell/ui/graph_helpers.h"

namespace {

constexpr std::size_t kCellWidth = 10;

std::size_t ColumnCount(const GridCells& cells) {
    std::size_t n = 0;
    for (const auto& row : cells) n = std::max(n, row.size());
    return n;
}

// The cells of line `line`: row `line`, or column `line` when byColumns.
template <class Cell>
void ForEachLine(const GridCells& cells, bool byColumns, Cell cell, std::string& out) {
    const std::size_t rows = cells.size(), cols = ColumnCount(cells);
    // A table of 3 rows and 5 columns gives 5 lines of 3 cells when byColumns is set.
    const std::size_t lines = byColumns ? cols : rows, perLine = byColumns ? rows : cols;
    static const std::string empty;
    for (std::size_t l = 0; l < lines; ++l) {
        std::string text;
        for (std::size_t k = 0; k < perLine; ++k) {
            const std::size_t r = byColumns ? k : l, c = byColumns ? l : k;
            // A cell missing from a short row is written as empty, which keeps later cells in
            // their columns.
            cell(c < cells[r].size() ? cells[r][c] : empty, text);
        }
        cell.EndLine(text);
        out += text;
        out += "\r\n";
    }
}

struct Padded {
    void operator()(const std::string& s, std::string& text) const {
        text += s;
        // A 5-character cell gets 5 blanks, a 12-character one gets 1.
        text.append(s.size() < kCellWidth ? kCellWidth - s.size() : 1, ' ');
    }
    void EndLine(std::string&) const {}
};

struct Separated {
    void operator()(const std::string& s, std::string& text) const {
        text += s;
        text += ',';
    }
    // Works on the whole line, since separators and decimal points have to change together.
    void EndLine(std::string& text) const { CsvLocalizeNumber(text); }
};

}  // namespace

std::string GridPaddedText(const GridCells& cells, bool byColumns) {
    std::string out;
    ForEachLine(cells, byColumns, Padded{}, out);
    return out;
}

std::string GridCsvText(const GridCells& cells, bool byColumns) {
    std::string out;
    ForEachLine(cells, byColumns, Separated{}, out);
    return out;
}
