// The printer settings a program's printouts share, and Print Setup, the
// standard page and printer setup that changes them. The dialog sits behind
// one replaceable function, so tests can answer it.
#pragma once

#include <functional>

class wxPrintData;
class wxWindow;

// The settings every print, direct print and preview of the program starts
// from; printing with the print dialog stores what the user chose there.
wxPrintData& ProgramPrintData();

// Edits the settings in place; false when the user cancelled (nothing changed).
using PrintSetupRunner = std::function<bool(wxPrintData& data, wxWindow* parent)>;

// File > Print Setup: the page and printer setup dialog over ProgramPrintData().
bool RunPrintSetup(wxWindow* parent);
// Replaces the dialog (tests); an empty function restores it.
void SetPrintSetupRunner(PrintSetupRunner runner);
