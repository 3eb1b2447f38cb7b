// The five text exports of a measured curve ("magn-ph.txt", "mgph.frd",
// "swp-dist.txt", "magn-phase.csv", "magn-dist.csv"): numbers in the C locale,
// CR LF line ends, CSV lines through KorvoCsvLocalize, each file written whole
// or not at all (false, the path untouched). Also the magnitude offset of the
// chosen sound-pressure unit, which the view's read-out uses too, and the
// File Info summary.
#pragma once

#include <filesystem>
#include <string>

#include "korvo/core/korvo_data.h"

// dB added to a curve's stored magnitude for sound-pressure unit splUnits
// (0 dB re 20uPa/V, 1 dB re 20uPa/2.83V, 2 dB re 1Pa/V): 0 unless the
// microphone measures the system output (micMode 2). A one-channel curve has
// no voltage reference, so units 0 and 1 give the same level re 20 uPa. 0 for
// a sensitivity that is not a positive finite number.
float KorvoSplOffset(const KorvoData& curve, int splUnits);
// The unit text of a curve's magnitude ("dB re 20uPa/V", "dB re 20uPa", ...;
// empty when the microphone is not on the output).
std::string KorvoSplUnitText(const KorvoData& curve, int splUnits);

bool KorvoExportMagnPhaseTxt(const KorvoData& curve, int splUnits, const std::filesystem::path& path);
bool KorvoExportFrd(const KorvoData& curve, int splUnits, const std::filesystem::path& path);
// The distortion exports compute the curve's percentages first.
bool KorvoExportDistTxt(KorvoData& curve, int splUnits, const std::filesystem::path& path);
bool KorvoExportMagnPhaseCsv(const KorvoData& curve, int splUnits, const std::filesystem::path& path);
bool KorvoExportDistCsv(KorvoData& curve, int splUnits, const std::filesystem::path& path);

// File Info's summary of the curve and the document's path (LF line ends).
std::string KorvoFileInfoText(const KorvoData& curve, const std::string& pathName);
