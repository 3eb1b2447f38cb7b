// The table of spatial parameters (IACC or LF/LFC) as its grid shows it, and
// its text forms: the clipboard text, the padded text file (IACC.txt, LF.txt)
// and the CSV file (IACC.csv, LF.csv). Shared by the analysis of a current
// and an overlay response and by the two-channel measurement.
#pragma once

#include <filesystem>
#include <string>

#include "room/grid_text.h"
#include "room/spatial.h"
#include "shell/core/pir_params.h"

// 4 rows × 9 columns: "F (Hz)", "Wide", "125.0" … "8000.0"; rows 1-3 "-"
// throughout.
GridCells SpatialCellsEmpty();
// Rows 1-3 "IACC_A", "IACC_E", "IACC_L" with the wideband and the seven
// octaves in "%.3f"; a value not available (negative) reads "-".
void SpatialFillIacc(GridCells& cells, const CIaccData& d);
// Rows 1-2 "LF", "LFC", and "-" throughout row 3.
void SpatialFillLf(GridCells& cells, const CLFData& d);
// Why a current and an overlay response cannot be estimated together: the
// rates first, then a rate below 32000 Hz, then the counts; "" to go on.
std::string SpatialPairRefusal(const PirParams& current, const PirParams& overlay);
// The heading line, a blank line and one padded line per row; false (nothing
// written) when the file cannot be made.
bool SpatialExportText(const GridCells& cells, bool iacc, const std::filesystem::path& path);
// One line per row, every cell followed by the separator, with the user's
// decimal separator.
bool SpatialExportCsv(const GridCells& cells, const std::filesystem::path& path);
// The heading line and one padded line per row.
std::string SpatialClipboardText(const GridCells& cells, bool iacc);
