// The curve's text exports (commented text, ZMA, CSV; CR LF line ends, C
// locale), the atomic write of an export, and the texts of RLC at the cursor
// and of File Info.
#pragma once

#include <filesystem>
#include <string>

#include "tumo/tumo_curve.h"

std::string TumoExportTxt(const TumoCurve& c);
std::string TumoExportZma(const TumoCurve& c);
// decimalSep '.' or ','; with ',' each line's ',' become ';' and '.' become ','.
std::string TumoExportCsv(const TumoCurve& c, int decimalSep);
// The whole text or nothing: false (the file untouched) when it cannot be written.
bool TumoWriteExport(const std::filesystem::path& path, const std::string& text);
// The RLC equivalent of the cursor point, as the message box shows it.
std::string TumoRlcText(const TumoCurve& c);
// The name an export proposes for the document's path name (or title):
// every ".tum" of the file name replaced by `dottedExt`, the folder kept.
std::string TumoExportProposedName(const std::string& docPathName, const std::string& dottedExt);
// File Info's text: the path, the point count and the frequency range.
std::string TumoFileInfoText(const TumoCurve& c, const std::string& pathName);
