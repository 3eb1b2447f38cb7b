/*
 * Keeps the parameter table as text cells and derives the clipboard, text and CSV forms from them.
 * SpatialCellsEmpty must come first, since the fill functions overwrite rows of an existing table
 * and leave the frequency row alone.
 */
#include "room/spatial_table.h"

#include "platform/files.h"
#include "platform/numbers.h"

namespace {

constexpr int kRows = 4, kColumns = CSpatialParameters::kBands + 1;

void FillRow(GridCells& cells, int row, const char* heading, const double* values) {
    auto& r = cells[std::size_t(row)];
    r[0] = heading;
    // Column c shows band c − 1, because column 0 holds the heading. A null array, a negative
    // value or a NaN gives "-", while a true 0 reads "0.000".
    for (int c = 1; c < kColumns; ++c)
        r[std::size_t(c)] = values && values[c - 1] >= 0 ? plat::FormatFixed(values[c - 1], 3) : "-";
}

std::string Heading(bool iacc) {
    return iacc ? "Inter-aural crosscorrelation parameters:" : "Lateral energy fraction parameters:";
}

}  // namespace

GridCells SpatialCellsEmpty() {
    GridCells cells(kRows, std::vector<std::string>(kColumns, "-"));
    // A default estimator is created only to read its band centres.
    const CIaccData bands;
    cells[0][0] = "F (Hz)";
    cells[0][1] = "Wide";
    for (int c = 2; c < kColumns; ++c) cells[0][std::size_t(c)] = plat::FormatFixed(bands.centre[c - 1], 1);
    return cells;
}

void SpatialFillIacc(GridCells& cells, const CIaccData& d) {
    FillRow(cells, 1, "IACC_A", d.iaccA);
    FillRow(cells, 2, "IACC_E", d.iaccE);
    FillRow(cells, 3, "IACC_L", d.iaccL);
}

void SpatialFillLf(GridCells& cells, const CLFData& d) {
    FillRow(cells, 1, "LF", d.lf);
    FillRow(cells, 2, "LFC", d.lfc);
    // Row 3 is cleared because an earlier IACC fill would otherwise leave its late values there.
    FillRow(cells, 3, "-", nullptr);
}

std::string SpatialPairRefusal(const PirParams& current, const PirParams& overlay) {
    if (current.sampleRate != overlay.sampleRate) return "Sample rate of current OIR and overlay different!";
    // The rates are known to be equal here, so testing one covers both.
    if (current.sampleRate < 32000) return "Sample rate smaller than 32000Hz!";
    if (current.sampleCount != overlay.sampleCount) return "Sample length of current PIR and overlay different!";
    return {};
}

std::string SpatialClipboardText(const GridCells& cells, bool iacc) {
    return Heading(iacc) + "\r\n" + GridPaddedText(cells, false);
}

bool SpatialExportText(const GridCells& cells, bool iacc, const std::filesystem::path& path) {
    return plat::WriteFileAtomically(path, Heading(iacc) + "\r\n\r\n" + GridPaddedText(cells, false));
}

bool SpatialExportCsv(const GridCells& cells, const std::filesystem::path& path) {
    return plat::WriteFileAtomically(path, GridCsvText(cells, false));
}
