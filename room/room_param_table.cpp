/*
 * Builds the parameter table once as text cells, one row per parameter and one column per band,
 * and derives the clipboard text and both exports from those cells, so they agree on values and on
 * what is missing. RoomParamCells does the selecting and rounding; the other functions add only a
 * heading or a file.
 */
#include "room/room_param_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files.h"
#include "platform/numbers.h"

namespace {

const char kHeading[] = "ROOM ACOUSTICAL PARAMETERS\r\n";
const char kNotAvailable[] = " - ";

}  // namespace

GridCells RoomParamCells(const CRevEstData& set) {
    // Keeps the loops inside the set's arrays when bandCount is negative or above kMaxBands.
    const int bands = std::min(std::max(set.bandCount, 0), CRevEstData::kMaxBands);
    const bool wide = set.widebandColumn != 0;
    const int first = set.FirstShownBand();
    const int columns = 1 + std::max(bands - first, 0);
    const bool octave = set.bandType == 1;
    // A userRange of 30 gives "T30 (s)" and "rT30 "; anything that rounds to 0 gives the T60
    // names.
    const int user = int(std::lround(set.userRange));
    const std::string userName = user == 0 ? "T60user(s)" : "T" + std::to_string(user) + " (s)";
    const std::string userR = user == 0 ? "rT60user" : "rT" + std::to_string(user) + " ";

    // The pointers refer to the set's own arrays, so a row is valid only as long as the set.
    struct Row {
        std::string label;
        const double* values;
        const int* valid;    // null: every computed band's value is measured
        const int* missing;  // null: every computed band's value was evaluated
        int decimals;
    };
    const Row rows[] = {
        {"T30 (s)", set.t30, nullptr, set.noT30, 3},        {"rT30", set.rT30, nullptr, set.noT30, 3},
        {"T20 (s)", set.t20, nullptr, set.noT20, 3},        {"rT20", set.rT20, nullptr, set.noT20, 3},
        {userName, set.tUser, nullptr, set.noTUser, 3},     {userR, set.rUser, nullptr, set.noTUser, 3},
        {"EDT (s)", set.edt, nullptr, set.noEdt, 3},        {"C80 (dB)", set.c80, set.c80Valid, nullptr, 2},
        {"C50 (dB)", set.c50, set.c50Valid, nullptr, 2},    {"D50 (%)", set.d50, set.d50Valid, nullptr, 2},
        {"Ts (ms)", set.ts, nullptr, set.noTs, 3},
    };

    GridCells cells;
    std::vector<std::string> freq{"F (Hz)"};
    // Runs over the same bands as the value rows below, which keeps each frequency above its
    // values.
    for (int b = first; b < bands; ++b)
        freq.push_back(wide && b == 0 && set.centre[0] == 0.0 ? "Wide" : std::to_string(int(set.centre[b])));
    cells.push_back(std::move(freq));
    for (const Row& r : rows) {
        std::vector<std::string> line{r.label};
        for (int b = first; b < bands; ++b) {
            // valid and missing have opposite senses: a zero in valid hides the value, a nonzero
            // entry in missing does.
            const bool shown = set.HasValues(b) && (!r.valid || r.valid[b]) && (!r.missing || !r.missing[b]);
            line.push_back(shown ? plat::FormatFixed(r.values[b], r.decimals) : kNotAvailable);
        }
        cells.push_back(std::move(line));
    }
    if (octave) {
        // Sized like the other rows, with the cells after column 1 left empty, so the grid stays
        // rectangular. With no band shown there is only the label.
        std::vector<std::string> br(static_cast<std::size_t>(columns));
        br[0] = "BR";
        if (columns > 1) br[1] = set.BassRatioMeasured() ? plat::FormatFixed(set.br, 3) : kNotAvailable;
        cells.push_back(std::move(br));
    }
    return cells;
}

std::string RoomParamCaption(const CRevEstData& set) { return "Room Acoustical Parameters (" + set.name + ")"; }

std::string RoomParamClipboardText(const CRevEstData& set) {
    return kHeading + GridPaddedText(RoomParamCells(set), true);
}

bool RoomParamExportText(const CRevEstData& set, const std::filesystem::path& path) {
    // The whole text is built before the write, so the file is replaced in one step.
    return plat::WriteFileAtomically(path, std::string(kHeading) + "\r\n" + GridPaddedText(RoomParamCells(set), true));
}

bool RoomParamExportCsv(const CRevEstData& set, const std::filesystem::path& path) {
    return plat::WriteFileAtomically(path, GridCsvText(RoomParamCells(set), true));
}
