// The desktop's printers, as the toolkit's print system lists them.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

class wxPrintData;

namespace plat {

// The printer a print without a dialog goes to: `wanted` when the print
// system lists it; with no name (or the name of the print-to-file entry,
// which prints nothing without a dialog) its default printer, else the first
// real one. Nothing when the system lists no such printer within `limit`
// (a print server that does not answer is waited for that long; events are
// processed meanwhile, the caller keeps input away from its windows).
std::optional<std::string> FindPrinter(const std::string& wanted, std::chrono::milliseconds limit);

// The file the print dialog's print-to-file entry proposes, as the settings
// hold it; nothing while they hold none (the toolkit then proposes
// "output.pdf" in the documents or the working folder).
std::optional<std::filesystem::path> PrintFileOf(const wxPrintData& data);
// Makes that entry propose its file in `folder`: the name it held, at first
// "output.pdf".
void ProposePrintFileIn(wxPrintData& data, const std::filesystem::path& folder);

}  // namespace plat
