#include "shell/ui/print_setup.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/cmndata.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include "platform/message_box.h"
#include "platform/printers.h"
#include "shell/ui/file_chooser.h"

namespace {
PrintSetupRunner& Hook() {
    static PrintSetupRunner hook;
    return hook;
}

bool RunPageSetupDialog(wxPrintData& data, wxWindow* parent) {
    wxPageSetupDialogData setup(data);
    wxPageSetupDialog dlg(parent, &setup);
    const bool applied = dlg.ShowModal() == wxID_OK;
    // The copies share the toolkit's settings with the program's: the
    // dialog's "Format for" printer stays there even when it is cancelled.
    plat::ForgetPageSetupPrinter(data);
    if (!applied) return false;
    data = dlg.GetPageSetupDialogData().GetPrintData();
    return true;
}
}  // namespace

wxPrintData& ProgramPrintData() {
    static wxPrintData data;
    return data;
}

void SetPrintSetupRunner(PrintSetupRunner runner) { Hook() = std::move(runner); }

bool RunPrintSetup(wxWindow* parent) {
    wxPrintData edited = ProgramPrintData();
    const bool accepted = Hook() ? Hook()(edited, parent) : RunPageSetupDialog(edited, parent);
    // It sets the page, not the printer: the one last chosen in the print
    // dialog (none: the default) stays, for Print and Print Direct alike.
    edited.SetPrinterName(ProgramPrintData().GetPrinterName());
    if (accepted) ProgramPrintData() = edited;
    return accepted;
}

GraphPrintout::GraphPrintout(const wxString& title, std::function<wxSize()> size,
                             std::function<void(wxDC&, const wxSize&)> draw)
    : wxPrintout(title), size_(std::move(size)), draw_(std::move(draw)) {}

void GraphPrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *maxPage = *from = *to = 1;
}

bool GraphPrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    if (!dc || !draw_) return false;
    const wxSize s = size_ ? size_() : wxSize(800, 530);
    const wxSize size(std::max(s.x, 100), std::max(s.y, 100));
    FitThisSizeToPage(size);
    draw_(*dc, size);
    return true;
}

static PrintRunner& PrintHook() {
    static PrintRunner hook;
    return hook;
}

void SetPrintRunner(PrintRunner runner) { PrintHook() = std::move(runner); }

namespace {

bool gPrinting = false;

// " (reason)" for a message, nothing without one; its closing full stop dropped.
std::string InParentheses(std::string reason) {
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    return reason.empty() ? std::string() : " (" + reason + ")";
}

// A print runs event loops of its own (the printer lookup, the print dialog,
// the toolkit's wait for its printer, the drawing of its pages): meanwhile
// no window of the program takes input, so the view being printed stays as
// it is, no window the print uses (a preview and its printouts) is closed
// under it, and no other print starts inside it. One at a time.
class PrintSession {
public:
    PrintSession() { gPrinting = true; }
    ~PrintSession() { gPrinting = false; }
    PrintSession(const PrintSession&) = delete;
    PrintSession& operator=(const PrintSession&) = delete;

private:
    wxWindowDisabler disabler_;
};

// The preview's Print goes through the same guard as the program's.
class GraphPrintPreview : public wxPrintPreview {
public:
    using wxPrintPreview::wxPrintPreview;
    bool Print(bool interactive) override {
        if (gPrinting) return false;
        PrintSession session;
        return wxPrintPreview::Print(interactive);
    }
};

}  // namespace

void PrintGraph(wxWindow* parent, wxPrintout* printout, bool prompt) {
    std::unique_ptr<wxPrintout> owned(printout);
    if (gPrinting) return;
    // The print dialog's print-to-file entry proposes its file where the
    // program's file dialogs would start.
    if (prompt) plat::ProposePrintFileIn(ProgramPrintData(), FileDialogFolder(FileChoice{}));
    if (PrintHook()) {
        if (owned) PrintHook()(parent, *owned, prompt);
        return;
    }
    if (!owned) return;
    // The toolkit's print window hangs under the top-level window, which
    // outlives the view's windows.
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : wxTheApp->GetTopWindow();
    std::string failure;
    {
        PrintSession session;
        wxPrintDialogData data(ProgramPrintData());
        if (!prompt) {
            // Without the dialog, the toolkit waits for the printer as long as
            // the print system does not list it (forever without a print
            // server), and falls back to another printer when the chosen one
            // is missing: the printer is looked up first, for a bounded time.
            // A cancelled lookup prints nothing and says nothing more.
            const std::string wanted = data.GetPrintData().GetPrinterName().utf8_string();
            const plat::PrinterLookup found = plat::FindPrinter(wanted, std::chrono::seconds(5), top);
            if (found.cancelled) return;
            if (!found.printer) {
                failure = wanted.empty() || wanted == "Print to File"
                              ? std::string("Could not print: no printer was found.")
                              : "Could not print: the printer \"" + wanted + "\" was not found.";
            } else if (!found.accepting) {
                // The print server would drop the job, and the toolkit would
                // say it printed: nothing is drawn or sent.
                failure = "Could not print: the printer \"" + *found.printer + "\" does not accept jobs" +
                          InParentheses(found.state) + ".";
            } else {
                data.GetPrintData().SetPrinterName(wxString::FromUTF8(*found.printer));
            }
        }
        if (failure.empty()) {
            wxPrinter printer(&data);
            bool printed = false;
            {
                wxLogNull quiet;  // the failure is told below, once
                printed = printer.Print(top, owned.get(), prompt);
            }
            if (printed && prompt) {
                ProgramPrintData() = printer.GetPrintDialogData().GetPrintData();
                // A print to a file is a file saved: the next dialogs start beside it.
                if (printer.GetPrintDialogData().GetPrintToFile())
                    if (const auto file = plat::PrintFileOf(ProgramPrintData())) NoteFileDialogChoice(*file);
            }
            // A cancel is the user's only with the dialog; without it, it is the
            // toolkit giving up.
            if (!printed && (wxPrinter::GetLastError() == wxPRINTER_ERROR || !prompt))
                failure = "Could not print: the printer reported an error.";
        }
    }
    if (!failure.empty()) plat::MessageBox(failure, wxOK | wxICON_EXCLAMATION, top);
}

bool PreviewGraph(wxWindow* parent, wxPrintout* preview, wxPrintout* print) {
    auto* p = new GraphPrintPreview(preview, print, &ProgramPrintData());
    if (!p->IsOk()) {
        delete p;
        plat::MessageBox("There was a problem previewing.", wxOK | wxICON_EXCLAMATION, parent);
        return false;
    }
    auto* frame = new wxPreviewFrame(p, wxTheApp->GetTopWindow(), wxS("Print Preview"));
    frame->Initialize();
    frame->Show();
    return true;
}
