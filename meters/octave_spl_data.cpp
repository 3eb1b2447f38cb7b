/*
 * Keeps one octave-band result together with the ratings derived from it, and handles its file and
 * its average with overlays. The ratings follow bandLevels but do not update themselves: code that
 * changes the levels must call ComputeRatings, as ReadFile and AverageWithOverlays do. The file
 * holds no ratings, since they can be worked out again from the levels.
 */
#include "meters/octave_spl_data.h"

#include <algorithm>
#include <cmath>

#include "meters/band_meter_file.h"
#include "meters/noise_rating.h"

COctaveSplData::COctaveSplData() { Reset(); }

// The band count, frequencies, names, note, path, colour and visible flag keep their values.
void COctaveSplData::Reset() {
    for (double& l : bandLevels) l = 0;
    nr = nc = pnc = ncb = rc = 0;
    ncbFlags = rcFlags = 0;
    weighting = 'A';
    level = 0;
    timeConstant = 1.0;
}

void COctaveSplData::ComputeNR() { nr = RateNR(bandLevels); }
// The NC table begins at 63 Hz, so the 31.5 Hz level is skipped.
void COctaveSplData::ComputeNC() { nc = RateNC(bandLevels + 1); }
void COctaveSplData::ComputePNC() { pnc = RatePNC(bandLevels); }
void COctaveSplData::ComputeRC() { rc = RateRC(bandLevels, &rcFlags); }
void COctaveSplData::ComputeNCB() { ncb = RateNCB(bandLevels, &ncbFlags); }

void COctaveSplData::ComputeRatings() {
    ComputeNR();
    ComputeNC();
    ComputePNC();
    ComputeRC();
    ComputeNCB();
}

void COctaveSplData::CopyFrom(const COctaveSplData& other) { *this = other; }

std::string COctaveSplData::FileBytes() const {
    bandfile::Writer w;
    // Keeps a count outside 0 to 10 from reading past the arrays.
    const int n = std::clamp<int>(bandCount, 0, kMaxBands);
    w.Head({'O', 'C', '1', 0}, n, note);
    // The fields from here on go out in the order in which ReadFile takes them back; change both
    // together.
    w.F64s(bandFreqs, n);
    w.F64s(bandLevels, n);
    w.F64(timeConstant);
    w.F64(level);
    w.I32(weighting);
    w.Text(note);
    return w.bytes;
}

int COctaveSplData::WriteFile(const std::filesystem::path& path) { return bandfile::WriteRecord(*this, path); }

int COctaveSplData::ReadFile(const std::filesystem::path& path) {
    const int ok = bandfile::ReadRecord(*this, path, {'O', 'C', '1', 0}, "oc1", 16, 20,
                                        [](COctaveSplData& r, bandfile::Reader& in, int n) {
                                            if (!in.F64s(r.bandFreqs, n) || !in.F64s(r.bandLevels, n)) return false;
                                            // Written as a negated test so that NaN is refused
                                            // along with zero and negative frequencies.
                                            for (int k = 0; k < n; ++k)
                                                if (!(r.bandFreqs[k] > 0)) return false;
                                            r.timeConstant = in.F64();
                                            r.level = in.F64();
                                            r.weighting = in.I32();
                                            // The ratings belong to the levels read.
                                            r.ComputeRatings();
                                            return std::isfinite(r.timeConstant) && std::isfinite(r.level);
                                        });
    return ok;
}

int COctaveSplData::AverageWithOverlays(const MeterOverlays<COctaveSplData>& overlays) {
    if (overlays.CountVisible() == 0) return 0;
    const int n = std::clamp<int>(bandCount, 0, kMaxBands);
    // The means are gathered here first, so the record stays untouched until all of them are
    // known.
    double bands[kMaxBands];
    for (int k = 0; k < n; ++k)
        bands[k] = EnergyMeanWithOverlays(*this, overlays, [k](const COctaveSplData& r) { return r.bandLevels[k]; });
    const double broadband = EnergyMeanWithOverlays(*this, overlays, [](const COctaveSplData& r) { return r.level; });
    for (int k = 0; k < n; ++k) bandLevels[k] = bands[k];
    level = broadband;
    // Must come after the new levels are stored: ratings are worked out from the averaged
    // spectrum, not averaged themselves.
    ComputeRatings();
    return 1;
}
