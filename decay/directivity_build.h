// What the directivity data definition dialog does without its window: the
// series of .pir files a picked file belongs to, the dialog's values from and
// into DirectivityParams, and the build of the data set from the listed files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/core/sorv_records.h"

class CDirectivityData;

// One row of the file list: its four columns as shown.
struct DirectivitySeriesRow {
    std::string angle, name, size, folder;
};

// The series of the picked file: the regular files of its folder whose name
// begins with the picked name's prefix (up to and including "_deg", compared
// literally), with the extension "pir" in any letter case and a title that
// carries an angle; rows in file-name order. False and no rows when the
// picked file's title carries no angle.
bool DirectivityListSeries(const std::filesystem::path& picked, std::vector<DirectivitySeriesRow>& rows);

// The size column: "<n> KB" when the size holds more than 9 KB, else "<n> B".
std::string DirectivitySizeText(std::uint64_t bytes);

struct DirectivityDefinition {
    int smoothingChoice = 1;  // 0 … 4: 1/1, 1/3, 1/6, 1/9, 1/12 octave
    float low = 50, high = 20000, gateLength = 50, gateStart = 0;
    int normalise = 0, symmetric = 1, mode = 0;
    std::string userInfo;
};

// The dialog's values as it opens and after Default.
DirectivityDefinition DirectivityDefinitionFromSettings(const DirectivityParams& p);

// What OK does: the row checks, low = high / 2 when high is not above low, the
// settings written into DirectivityParams (the symmetric flag excepted), then
// the data set built from the rows in order. "" when built, else the message;
// the set changes only when built. A file that cannot be loaded shows its
// message and the build goes on with the next.
std::string DirectivityBuild(const DirectivityDefinition& values, const std::vector<DirectivitySeriesRow>& rows,
                             CDirectivityData& data);
