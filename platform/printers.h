// The desktop's printers, as the toolkit's print system lists them.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

class wxPrintData;
class wxWindow;

namespace plat {

// What a lookup of the printer gave.
struct PrinterLookup {
    std::optional<std::string> printer;  // nothing: not listed in time
    bool cancelled = false;              // the wait was cancelled (no printer then)
    // Whether the printer takes jobs (a queue can refuse them, as cupsreject
    // makes it: the print server then drops what is sent, and the toolkit's
    // print says it went well), and the print system's word on its state
    // (the reason it refuses, "Rejecting Jobs"; may be empty).
    bool accepting = true;
    std::string state;
    // No printer: whether the print server answers (the server as the print
    // system names it: a socket or a host), and, with no name wanted, whether
    // it lists printers but none is its default.
    bool serverAnswers = true;
    std::string server;
    bool noDefault = false;
};

// The printer a print without a dialog goes to: `wanted` when the print
// system lists it; with no name (or the name of the print-to-file entry,
// which prints nothing without a dialog) its default printer, none when it
// has none. No printer when the system lists no such printer within `limit`
// (a print server that answers slowly is waited for that long), nor when its
// server does not answer. Meanwhile a small modal window over `parent` says
// what is awaited, and its Cancel ends the wait.
PrinterLookup FindPrinter(const std::string& wanted, std::chrono::milliseconds limit, wxWindow* parent);
// Whether the print server the print system reaches (CUPS_SERVER, its client
// settings, else its local socket or this machine) answers a request within
// `limit`; `server` receives its name. True when there is no such print
// system to ask.
bool PrintServerAnswers(std::chrono::milliseconds limit, std::string* server = nullptr);

// The toolkit's print dialog, for the print run while this lives (one at a
// time). Its Preview previews nothing itself (the toolkit would write the
// pages to a file in the temporary folder for a viewer the desktop may not
// have): the print ends without drawing or sending anything, and
// PreviewAsked() says so, for the program to show its own preview. "Pages:"
// with no page given prints nothing either: the print ends as cancelled, and
// NoPages() says so. Began(): the print (or preview) began, the dialog
// answered with it; a print that began and drew no page printed nothing.
// PrintedOn(): the printer the dialog's Print was answered with, empty when
// it was the print-to-file entry (or another of the toolkit's own entries
// that are no printer of the print system), or not answered with Print.
class PrintDialogAnswers {
public:
    PrintDialogAnswers();
    ~PrintDialogAnswers();
    PrintDialogAnswers(const PrintDialogAnswers&) = delete;
    PrintDialogAnswers& operator=(const PrintDialogAnswers&) = delete;
    bool PreviewAsked() const { return preview_; }
    bool NoPages() const { return noPages_; }
    bool Began() const { return began_; }
    const std::string& PrintedOn() const { return printer_; }

private:
    friend struct DialogHooks;
    bool preview_ = false;
    bool noPages_ = false;
    bool began_ = false;
    std::string printer_;
    unsigned signals_[3] = {0, 0, 0};
    unsigned long hooks_[3] = {0, 0, 0};
};

// Makes `into` a copy of `from` whose toolkit settings are its own. Copies of
// a wxPrintData share the toolkit's settings (a print or a dialog on one
// changes what the others print with): this one is apart from them.
void CopyApart(wxPrintData& into, const wxPrintData& from);

// The page set-up dialog leaves its "Format for" printer in the settings,
// and the toolkit's print dialog then takes that for the default printer
// (with "Any Printer", none: no printer chosen). Removes it.
void ForgetPageSetupPrinter(wxPrintData& data);

// The print dialog's Job tab holds a job ("On hold") or starts it at a time
// ("At"), and the settings keep that for every print made on them, a print
// without the dialog included (its job held, printed never and said
// nowhere). Removes it: a job printed on them starts at once.
void ForgetJobStart(wxPrintData& data);

// The file the print dialog's print-to-file entry proposes, as the settings
// hold it; nothing while they hold none (the toolkit then proposes
// "output.pdf" in the documents or the working folder).
std::optional<std::filesystem::path> PrintFileOf(const wxPrintData& data);
// Makes that entry propose its file in `folder`: the name it held, at first
// "output.pdf".
void ProposePrintFileIn(wxPrintData& data, const std::filesystem::path& folder);

// The print running on `data`'s settings (any copy of them: they share the
// toolkit's print operation), from its print dialog until the print returns.
// The pages GTK draws for a document of `pages` pages: each copy counted, as
// GTK draws every copy when the printer cannot make copies itself (a print
// to a file); a printer that makes them gets fewer, and the print ends sooner.
int PagesToDraw(const wxPrintData& data, int pages);
// Cancels that print: the pages not drawn yet are dropped and nothing goes to
// the printer or the file; the print returns as cancelled once the page being
// drawn is done. False when no print runs on these settings.
bool CancelPrint(const wxPrintData& data);

}  // namespace plat
