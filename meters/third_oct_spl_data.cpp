/*
 * Computes loudness for a single-channel third-octave result, averages it with overlays and
 * handles its file. The record stores its loudness values beside the band levels they came from,
 * so code that changes bandLevels has to call ComputeLoudness afterwards, as PowerAverageOverlays
 * does. FileBytes and the ReadFile callback must keep the same field order.
 */
#include "meters/third_oct_spl_data.h"

#include <algorithm>
#include <cmath>

#include "meters/band_meter_file.h"
#include "meters/loudness.h"

void CThirdOctSplData::CopyFrom(const CThirdOctSplData& other) { *this = other; }

void CThirdOctSplData::ComputeLoudness(int fieldFlag) {
    // Index 1 is the 25 Hz band, so the 20 Hz band is left out.
    loudness = LoudnessFromThirdOctaves(bandLevels + 1, fieldFlag);
    diffuseField = fieldFlag;
    // LoudnessSpecificGet takes no record, so its values must be copied right after the call
    // above, before another loudness is computed.
    std::copy_n(LoudnessSpecificGet(), kSpecificCount, specificLoudness);
}

std::string CThirdOctSplData::FileBytes() const {
    bandfile::Writer w;
    const int n = std::clamp<int>(bandCount, 0, kMaxBands);
    w.Head({'O', 'C', '3', 0}, n, note);
    w.F64s(bandFreqs, n);
    w.F64s(bandLevels, n);
    w.F64(timeConstant);
    w.F64(spl);
    w.I32(weighting);
    w.F64(loudness);
    w.I32(diffuseField);
    w.F64s(specificLoudness, kSpecificCount);
    w.Text(note);
    return w.bytes;
}

int CThirdOctSplData::WriteFile(const std::filesystem::path& path) { return bandfile::WriteRecord(*this, path); }

int CThirdOctSplData::ReadFile(const std::filesystem::path& path) {
    // 16 is two doubles for a band; the rest adds up to 32 + 1920 = 1952 bytes, so 30 bands make
    // 2432.
    return bandfile::ReadRecord(*this, path, {'O', 'C', '3', 0}, "oc3", 16, 8 + 8 + 4 + 8 + 4 + 8 * kSpecificCount,
                                [](CThirdOctSplData& r, bandfile::Reader& in, int n) {
                                    if (!in.F64s(r.bandFreqs, n) || !in.F64s(r.bandLevels, n)) return false;
                                    for (int k = 0; k < n; ++k)
                                        if (!(r.bandFreqs[k] > 0)) return false;
                                    r.timeConstant = in.F64();
                                    r.spl = in.F64();
                                    r.weighting = in.I32();
                                    r.loudness = in.F64();
                                    r.diffuseField = in.I32();
                                    // The specific values come last in the expression because they
                                    // come last in the file.
                                    return std::isfinite(r.timeConstant) && std::isfinite(r.spl) &&
                                           std::isfinite(r.loudness) && in.F64s(r.specificLoudness, kSpecificCount);
                                });
}

int CThirdOctSplData::PowerAverageOverlays(const MeterOverlays<CThirdOctSplData>& overlays, int fieldFlag) {
    if (overlays.CountVisible() == 0) return 0;
    const int n = std::clamp<int>(bandCount, 0, kMaxBands);
    double bands[kMaxBands];
    for (int k = 0; k < n; ++k)
        bands[k] = EnergyMeanWithOverlays(*this, overlays, [k](const CThirdOctSplData& r) { return r.bandLevels[k]; });
    const double wideband = EnergyMeanWithOverlays(*this, overlays, [](const CThirdOctSplData& r) { return r.spl; });
    // The record is changed only once all the means are known. Loudness is then computed from the
    // averaged bands, not averaged itself.
    std::copy_n(bands, n, bandLevels);
    spl = wideband;
    ComputeLoudness(fieldFlag);
    return 1;
}
