// The spatial parameter table: its cells, the pair checks and its three
// text forms.
#include "room/spatial_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/ui/graph_colors.h"
#include "tests/room/room_test_support.h"

namespace {

using roomtest::Header;
using roomtest::Lines;
using roomtest::ReadFile;

// Column 0 holds the row heading, column 1 the wideband value and columns 2 to 8 the bands, so
// band k of an estimate appears in column k + 1.
const std::vector<std::string> kFrequencies = {"F (Hz)", "Wide",   "125.0",  "250.0", "500.0",
                                               "1000.0", "2000.0", "4000.0", "8000.0"};
const std::vector<std::string> kDashes(9, "-");

// Gives each window its own pattern, so a swapped row or shifted column shows up in the text. The
// extra 0.0004 and the 0.12345 also exercise rounding to three decimals: 0.1004 becomes "0.100"
// and 0.12345 becomes "0.123".
CIaccData IaccResults() {
    CIaccData d;
    for (int k = 0; k < CSpatialParameters::kBands; ++k) {
        d.iaccA[k] = 0.1 * k + 0.0004;
        d.iaccE[k] = 0.9 - 0.1 * k;
        d.iaccL[k] = 0.12345;
    }
    // Has to come after the loop, which would otherwise put 0.6 back. Band 3 is the 500 Hz column,
    // where the table shows "-" in place of a number.
    d.iaccE[3] = -1;  // a band without energy
    return d;
}

// The same cells go through both fills, so the LF step also proves that nothing of the earlier
// IACC rows survives.
TEST(SpatialTable, CellsBeforeAndAfterEachEstimate) {
    GridCells cells = SpatialCellsEmpty();
    EXPECT_EQ(cells, (GridCells{kFrequencies, kDashes, kDashes, kDashes}));

    SpatialFillIacc(cells, IaccResults());
    EXPECT_EQ(cells[1], (std::vector<std::string>{"IACC_A", "0.000", "0.100", "0.200", "0.300", "0.400", "0.500",
                                                  "0.600", "0.700"}));
    EXPECT_EQ(cells[2], (std::vector<std::string>{"IACC_E", "0.900", "0.800", "0.700", "-", "0.500", "0.400",
                                                  "0.300", "0.200"}));
    EXPECT_EQ(cells[3][0], "IACC_L");
    EXPECT_EQ(cells[3][8], "0.123");

    CLFData lf;
    for (int k = 0; k < CSpatialParameters::kBands; ++k) lf.lf[k] = lf.lfc[k] = 0.25;
    // Only the wideband LFC is undefined: its cell turns into "-" while LF in the same column
    // keeps "0.250".
    lf.lfc[0] = -1;
    SpatialFillLf(cells, lf);
    EXPECT_EQ(cells[0], kFrequencies);
    EXPECT_EQ(cells[1][0], "LF");
    EXPECT_EQ(cells[1][1], "0.250");
    EXPECT_EQ(cells[2][0], "LFC");
    EXPECT_EQ(cells[2][1], "-");
    EXPECT_EQ(cells[3], kDashes) << "the fourth row is blank after LF, heading included";
}

// Cases that break two rules at once fix the order of the checks: 48000/44100 with unequal counts
// reports the rates, and 22050 twice with unequal counts reports the low rate. 31999 and 32000
// bracket the limit, 40000 shows that a count need not be a power of two, and an empty text means
// the pair is accepted.
TEST(SpatialTable, PairRefusalsInOrder) {
    const struct {
        int rateCurrent, rateOverlay, countCurrent, countOverlay;
        const char* expected;
    } cases[] = {
        {48000, 44100, 65536, 32768, "Sample rate of current OIR and overlay different!"},
        {44100, 48000, 65536, 65536, "Sample rate of current OIR and overlay different!"},
        {22050, 22050, 65536, 32768, "Sample rate smaller than 32000Hz!"},
        {31999, 31999, 65536, 65536, "Sample rate smaller than 32000Hz!"},
        {48000, 48000, 65536, 32768, "Sample length of current PIR and overlay different!"},
        {32000, 32000, 40000, 40000, ""},
        {96000, 96000, 262144, 262144, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpatialPairRefusal(Header(c.rateCurrent, c.countCurrent), Header(c.rateOverlay, c.countOverlay)),
                  c.expected)
            << c.rateCurrent << " " << c.rateOverlay << " " << c.countCurrent << " " << c.countOverlay;
}

TEST(SpatialTable, PaddedTextsKeepLongCellsWhole) {
    GridCells cells = SpatialCellsEmpty();
    SpatialFillIacc(cells, IaccResults());
    cells[1][2] = "0123456789AB";  // longer than a column: written whole
    const std::string clip = SpatialClipboardText(cells, true);
    const auto lines = Lines(clip);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Inter-aural crosscorrelation parameters:");
    EXPECT_EQ(lines[1], "F (Hz)    Wide      125.0     250.0     500.0     1000.0    2000.0    4000.0    8000.0    ");
    // Columns are ten characters wide, so the heading and "0.000" fill 20; the 12-character cell
    // then gets a single space as separator, 33 in all.
    EXPECT_EQ(lines[2].substr(0, 33), "IACC_A    0.000     0123456789AB ");

    roomtest::TempFolder dir("spatial");
    // The cells hold IACC results in both passes: the flag selects just the title line, and the
    // rows are written as they stand.
    for (const bool iacc : {true, false}) {
        const auto path = dir.path / (iacc ? "IACC.txt" : "LF.txt");
        ASSERT_TRUE(SpatialExportText(cells, iacc, path));
        const auto file = Lines(ReadFile(path));
        ASSERT_EQ(file.size(), 6u);
        EXPECT_EQ(file[0], iacc ? "Inter-aural crosscorrelation parameters:" : "Lateral energy fraction parameters:");
        EXPECT_EQ(file[1], "");
        // The file has a blank line after the title that the clipboard text lacks, hence the
        // offsets 2 and 1 before the four table rows are compared.
        EXPECT_EQ(std::vector<std::string>(file.begin() + 2, file.end()),
                  std::vector<std::string>(lines.begin() + 1, lines.end()));
    }
    EXPECT_FALSE(SpatialExportText(cells, true, dir.path / "missing" / "IACC.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
}

// The decimal setting also decides the field separator: a semicolon with the decimal comma, a
// comma with the point. Every field is followed by a separator, the last one included, and there
// is no title line.
TEST(SpatialTable, CsvFollowsTheDecimalSetting) {
    GridCells cells = SpatialCellsEmpty();
    SpatialFillIacc(cells, IaccResults());
    roomtest::TempFolder dir("spatial");
    const auto path = dir.path / "IACC.csv";
    SorvDecimalSeparatorSet(',');
    ASSERT_TRUE(SpatialExportCsv(cells, path));
    auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "F (Hz);Wide;125,0;250,0;500,0;1000,0;2000,0;4000,0;8000,0;");
    EXPECT_EQ(lines[2], "IACC_E;0,900;0,800;0,700;-;0,500;0,400;0,300;0,200;");
    SorvDecimalSeparatorSet('.');
    // Writes to the same path again; the point form in the first line shows that the old content
    // was replaced, not appended to.
    ASSERT_TRUE(SpatialExportCsv(cells, path));
    lines = Lines(ReadFile(path));
    EXPECT_EQ(lines[0], "F (Hz),Wide,125.0,250.0,500.0,1000.0,2000.0,4000.0,8000.0,");
    EXPECT_EQ(lines[3], "IACC_L,0.123,0.123,0.123,0.123,0.123,0.123,0.123,0.123,");
    EXPECT_FALSE(SpatialExportCsv(cells, dir.path / "missing" / "IACC.csv"));
}

}  // namespace
