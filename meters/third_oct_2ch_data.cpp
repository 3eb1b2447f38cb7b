/*
 * Packs one two-channel band record into bytes, reads it back, and prints it as text or CSV.
 * FileBytes and the callback inside ReadFile go through the same fields in the same order, so a
 * change to one needs the same change in the other. FileBytes and both exports clamp bandCount
 * before they index the fixed arrays. The left minus right column is not stored; the exports work
 * it out.
 */
#include "meters/third_oct_2ch_data.h"

#include <algorithm>
#include <cmath>

#include "meters/band_meter_file.h"
#include "meters/meter_text.h"
#include "shell/ui/graph_helpers.h"

void CThirdOct2ChData::CopyFrom(const CThirdOct2ChData& other) { *this = other; }

std::string CThirdOct2ChData::FileBytes() const {
    bandfile::Writer w;
    const int n = std::clamp<int>(bandCount, 0, kMaxBands);
    w.Head({'V', 'L', '3', 0}, n, note);
    w.F64s(bandFreqs, n);
    w.F64s(leftLevels, n);
    w.F64s(rightLevels, n);
    w.F64(leftLevel);
    w.F64(rightLevel);
    w.F64(integrationTime);
    w.I32(weighting);
    w.Text(note);
    return w.bytes;
}

int CThirdOct2ChData::WriteFile(const std::filesystem::path& path) { return bandfile::WriteRecord(*this, path); }

int CThirdOct2ChData::ReadFile(const std::filesystem::path& path) {
    // The sizes must match FileBytes: 24 is three doubles for a band, and the sum is three
    // wideband doubles and the 32-bit weighting. With 30 bands that makes 720 + 28 = 748 bytes.
    return bandfile::ReadRecord(*this, path, {'V', 'L', '3', 0}, "VL3", 24, 8 + 8 + 8 + 4,
                                [](CThirdOct2ChData& r, bandfile::Reader& in, int n) {
                                    if (!in.F64s(r.bandFreqs, n) || !in.F64s(r.leftLevels, n) ||
                                        !in.F64s(r.rightLevels, n))
                                        return false;
                                    // Written as a negated test so that NaN is refused along with
                                    // zero and negative frequencies.
                                    for (int k = 0; k < n; ++k)
                                        if (!(r.bandFreqs[k] > 0)) return false;
                                    double wide[3];
                                    if (!in.F64s(wide, 3)) return false;
                                    r.leftLevel = wide[0];
                                    r.rightLevel = wide[1];
                                    r.integrationTime = wide[2];
                                    r.weighting = in.I32();
                                    return true;
                                });
}

int CThirdOct2ChData::ExportText(const std::filesystem::path& path) const {
    const int n = std::clamp<int>(bandCount, 0, kMaxBands);
    std::string out = "F(Hz)  Left(dBV) Right(dBV) Left/Right(dB)\r\n";
    for (int k = 0; k < n; ++k)
        out += MeterFormat("%7.1f%9.3f%9.3f%9.3f\r\n", bandFreqs[k], leftLevels[k], rightLevels[k],
                           leftLevels[k] - rightLevels[k]);
    // The weighting is held as a character code, so it is narrowed to char for %c.
    const char w = static_cast<char>(weighting);
    out += MeterFormat("Left  dBV(%c): %.3f\r\n", w, leftLevel);
    out += MeterFormat("Right dBV(%c): %.3f\r\n", w, rightLevel);
    return bandfile::Save(path, out);
}

int CThirdOct2ChData::ExportCsv(const std::filesystem::path& path) const {
    const int n = std::clamp<int>(bandCount, 0, kMaxBands);
    std::string out;
    // The whole row goes through CsvLocalizeNumber, separators included, before the line end is
    // added.
    auto line = [&out](std::string l) {
        CsvLocalizeNumber(l);
        out += l + "\r\n";
    };
    line("F(Hz), Left(dBV), Right(dBV), Left/Right(dB)");
    for (int k = 0; k < n; ++k)
        line(MeterFormat("%7.1f, %.3f, %.3f, %.3f", bandFreqs[k], leftLevels[k], rightLevels[k],
                         leftLevels[k] - rightLevels[k]));
    const char w = static_cast<char>(weighting);
    line(MeterFormat("Left,  dBV(%c), %.3f", w, leftLevel));
    line(MeterFormat("Right, dBV(%c), %.3f", w, rightLevel));
    return bandfile::Save(path, out);
}
