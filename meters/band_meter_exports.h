// Text and CSV exports of the octave and third-octave meters: the current
// record with its visible overlays, one column each in array order. Numbers in
// the C locale, lines ending in CR LF, CSV lines through CsvLocalizeNumber;
// written atomically. 1, or 0 after "Can't create the file".
#pragma once

#include <filesystem>

#include "meters/meter_overlays.h"
#include "meters/octave_spl_data.h"
#include "meters/third_oct_spl_data.h"

int OctSplExportText(const std::filesystem::path& path, const COctaveSplData& current,
                     const MeterOverlays<COctaveSplData>& overlays);
int OctSplExportCsv(const std::filesystem::path& path, const COctaveSplData& current,
                    const MeterOverlays<COctaveSplData>& overlays);
// specificLoudness: the 240 values against Bark (0.1 … 24.0) in place of the bands.
int ThirdOctSplExportText(const std::filesystem::path& path, const CThirdOctSplData& current,
                          const MeterOverlays<CThirdOctSplData>& overlays, bool specificLoudness);
int ThirdOctSplExportCsv(const std::filesystem::path& path, const CThirdOctSplData& current,
                         const MeterOverlays<CThirdOctSplData>& overlays, bool specificLoudness);
