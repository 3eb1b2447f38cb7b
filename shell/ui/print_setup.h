// The printer settings a program's printouts share, and Print Setup, the
// standard page and printer setup that changes them. The dialog sits behind
// one replaceable function, so tests can answer it. The one-page printout of
// a graph, printing it and its preview.
#pragma once

#include <functional>

#include <wx/print.h>

class wxPrintData;
class wxWindow;

// One page: the graph's window-sized picture scaled to fit the page, keeping
// its aspect. size gives the picture's size (at least 100 × 100 is used);
// draw paints the picture into a DC at that size.
class GraphPrintout : public wxPrintout {
public:
    GraphPrintout(const wxString& title, std::function<wxSize()> size,
                  std::function<void(wxDC&, const wxSize&)> draw);
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;
    bool OnPrintPage(int page) override;
    // Another printout of the same graph (the caller's).
    GraphPrintout* Copy() const;

private:
    std::function<wxSize()> size_;
    std::function<void(wxDC&, const wxSize&)> draw_;
};

// Prints (takes the printout): with the print dialog when prompt, whose
// choices are then kept in ProgramPrintData() (and in DirectPrintData() when
// it printed to a printer), else directly, with DirectPrintData() on the
// program's page. While the pages
// are drawn a small window says which page, and its Cancel (Escape there, or
// an end request) cancels the print: nothing is printed, and nothing is said.
// File > Exit's key there cancels it too, and then ends the program. A
// preview's Print goes the same way, with the same settings.
void PrintGraph(wxWindow* parent, wxPrintout* printout, bool prompt);
// Takes the place of the printer and its dialog (tests); an empty function
// restores them. The printout is deleted after it returns.
using PrintRunner = std::function<void(wxWindow* parent, wxPrintout& printout, bool prompt)>;
void SetPrintRunner(PrintRunner runner);
// Opens the print preview of two printouts of the same graph (taken); false,
// after a message, when it cannot be made.
bool PreviewGraph(wxWindow* parent, wxPrintout* preview, wxPrintout* print);

// The settings the print dialog and the preview start from, and the page
// (paper, orientation) every print is made on; printing with the print
// dialog stores what the user chose there.
wxPrintData& ProgramPrintData();
// The settings a print without the dialog (File > Print Direct) starts from,
// the page aside: those of the last print through the dialog to a printer
// (its printer and copies among them), never a print to a file's, and never
// the hold or start time of that print's job (it prints at once); at first
// the print server's default printer and one copy. Its toolkit settings are
// its own, not shared with ProgramPrintData()'s.
wxPrintData& DirectPrintData();

// Edits the settings in place; false when the user cancelled (nothing changed).
using PrintSetupRunner = std::function<bool(wxPrintData& data, wxWindow* parent)>;

// File > Print Setup: the page and printer setup dialog over ProgramPrintData().
bool RunPrintSetup(wxWindow* parent);
// Replaces the dialog (tests); an empty function restores it.
void SetPrintSetupRunner(PrintSetupRunner runner);
