/*
 * Finds the measurement files that belong with a picked one and builds a directivity data set from
 * such a list. The listing turns file names into rows of text, and the build parses the angle back
 * from that text. The build writes the settings record first, then loads, mirrors, sorts,
 * normalises and computes bands in that order, each step relying on the ones before.
 */
#include "decay/directivity_build.h"

#include <algorithm>
#include <system_error>

#include "decay/directivity_data.h"
#include "platform/numbers.h"
#include "shell/ui/path.h"

namespace {

bool HasPirExtension(const std::string& extension) {
    if (extension.size() != 3) return false;
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "pir";
}

}  // namespace

std::string DirectivitySizeText(std::uint64_t bytes) {
    // Whole kilobytes decide the unit: 10239 bytes give 9 and are shown in bytes, while 10240 give
    // "10 KB".
    const std::uint64_t kb = bytes / 1024;
    if (kb > 9) return plat::FormatPrintf("%llu KB", static_cast<unsigned long long>(kb));
    return plat::FormatPrintf("%llu B", static_cast<unsigned long long>(bytes));
}

bool DirectivityListSeries(const std::filesystem::path& picked, std::vector<DirectivitySeriesRow>& rows) {
    rows.clear();
    CDirFilePath first(picked.string());
    if (!first.ParseAngle()) return false;
    const std::string prefix = first.GetNamePrefix();
    std::filesystem::path folder = picked.parent_path();
    // A bare file name has an empty parent path, which the directory iterator could not open.
    if (folder.empty()) folder = ".";

    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        found.push_back(it->path());
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    for (const auto& path : found) {
        CDirFilePath file(path.string());
        if (!HasPirExtension(file.GetExtension()) || !file.ParseAngle()) continue;
        std::uint64_t size = 0;
        file.GetFileSize(size);
        rows.push_back({plat::FormatPrintf("%4.0f", double(file.GetAngle())), file.GetFileName(),
                        DirectivitySizeText(size), file.GetLocation()});
    }
    return true;
}

DirectivityDefinition DirectivityDefinitionFromSettings(const DirectivityParams& p) {
    DirectivityDefinition d;
    d.smoothingChoice = std::clamp(p.smoothing / 3, 0, 4);
    d.low = p.freqLow;
    d.high = p.freqHigh;
    d.normalise = p.normalizeZeroDeg;
    d.symmetric = p.polarSymmetrical;
    d.gateLength = p.gateLength;
    d.gateStart = p.gateStart;
    d.mode = p.gateType;
    return d;
}

std::string DirectivityBuild(const DirectivityDefinition& values, const std::vector<DirectivitySeriesRow>& rows,
                             CDirectivityData& data) {
    if (rows.size() >= std::size_t(CDirectivityData::kMaxResponses))
        return "Number of measured angles must be less than 360!";
    if (rows.empty()) return "You must choose a file to complete operation!";
    float low = values.low;
    const float high = values.high;
    // Written as a negated test so that a limit that is not a number also takes this branch. With
    // high 1000 and low 2000, low becomes 500.
    if (!(high > low)) low = high / 2.0f;
    // Choice 0 would give 0 and is raised to 1; choice 4 gives 12.
    const int n = std::clamp(3 * values.smoothingChoice, 1, 12);

    // ComputeResponse reads the gate from this same record, so it must be filled before the first
    // LoadResponse.
    DirectivityParams& p = *SorvDirectivityParamsGet();
    p.freqLow = low;
    p.freqHigh = high;
    p.normalizeZeroDeg = values.normalise;
    p.smoothing = n;
    p.gateType = values.mode;
    p.gateLength = values.gateLength;
    p.gateStart = values.gateStart;

    data.smoothing = n;
    // The old responses go before the table changes, since their lengths match the old table.
    data.FreeResponses();
    data.BuildFrequencyTable(low, high);
    for (const DirectivitySeriesRow& row : rows) {
        if (!data.LoadResponse(std::filesystem::path(row.folder + row.name))) continue;
        double angle = 0.0;
        plat::ParseDouble(row.angle, angle);
        // LoadResponse has already raised the count, so the new response is the last one. A
        // skipped file leaves no gap in the angles.
        data.angles[data.responseCount - 1] = static_cast<float>(angle);
    }
    if (values.symmetric) data.MirrorAngles();
    // Mirrored responses are appended at the end, and ComputeBands needs ascending angles.
    if (data.responseCount > 1) data.SortByAngle();
    if (values.normalise) {
        data.NormalizeToZeroDegree();
    } else {
        data.NormalizeToMaximum();
    }
    data.note = values.userInfo;
    data.ComputeBands(1);
    return {};
}
