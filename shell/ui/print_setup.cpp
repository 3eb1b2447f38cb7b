#include "shell/ui/print_setup.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/cmndata.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include "platform/message_box.h"
#include "platform/printers.h"
#include "platform/skeleton.h"
#include "shell/ui/file_chooser.h"

namespace {
PrintSetupRunner& Hook() {
    static PrintSetupRunner hook;
    return hook;
}

bool RunPageSetupDialog(wxPrintData& data, wxWindow* parent) {
    // The page is set for any printer. Given the program's printer, GTK's
    // page set-up makes it its "Format for" printer as soon as the print
    // system lists it, and refills its paper list with no paper chosen: it
    // would show, and apply, its default paper, not the page in use.
    data.SetPrinterName(wxString());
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

wxPrintData& DirectPrintData() {
    static wxPrintData data;
    return data;
}

namespace {
// What Print Direct prints with: the last print to a printer's settings, on
// the program's page.
wxPrintData DirectPrint() {
    wxPrintData data = DirectPrintData();
    const wxPrintData& page = ProgramPrintData();
    data.SetOrientation(page.GetOrientation());
    data.SetPaperId(page.GetPaperId());
    data.SetPaperSize(page.GetPaperSize());
    return data;
}
}  // namespace

void SetPrintSetupRunner(PrintSetupRunner runner) { Hook() = std::move(runner); }

bool RunPrintSetup(wxWindow* parent) {
    wxPrintData edited = ProgramPrintData();
    const bool accepted = Hook() ? Hook()(edited, parent) : RunPageSetupDialog(edited, parent);
    // It sets the page, not the printer: the one last chosen in the print
    // dialog stays for the next print dialog (Print Direct keeps its own).
    edited.SetPrinterName(ProgramPrintData().GetPrinterName());
    if (accepted) ProgramPrintData() = edited;
    return accepted;
}

GraphPrintout::GraphPrintout(const wxString& title, std::function<wxSize()> size,
                             std::function<void(wxDC&, const wxSize&)> draw)
    : wxPrintout(title), size_(std::move(size)), draw_(std::move(draw)) {}

GraphPrintout* GraphPrintout::Copy() const { return new GraphPrintout(GetTitle(), size_, draw_); }

void GraphPrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *maxPage = *from = *to = 1;
}

namespace {
void NotePageDrawn(wxPrintout& printout);
}  // namespace

bool GraphPrintout::OnPrintPage(int) {
    if (!IsPreview()) NotePageDrawn(*this);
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

class PrintSession;
PrintSession* gSession = nullptr;

// While the pages are drawn: a small window over the print's window says
// which page, and its Cancel (Escape, an end request) cancels the print. GTK draws
// the pages in a loop of its own, outside the program's event loop, so the
// window is no modal one: it is made after the program's windows were
// disabled and takes the input alone.
class PrintProgress {
public:
    PrintProgress(wxWindow* parent, int total, std::function<void()> cancel)
        : total_(total),
          window_(std::make_unique<wxDialog>(parent, wxID_ANY, wxS("Printing"), wxDefaultPosition, wxDefaultSize,
                                             wxCAPTION)),
          endRequest_(cancel) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        text_ = new wxStaticText(window_.get(), wxID_ANY, Text(total_), wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE);
        sizer->Add(text_, 0, wxEXPAND | wxALL, 16);
        auto* button = new wxButton(window_.get(), wxID_CANCEL, wxS("Cancel"));
        button->Bind(wxEVT_BUTTON, [cancel](wxCommandEvent&) { cancel(); });
        sizer->Add(button, 0, wxALIGN_CENTRE | wxLEFT | wxRIGHT | wxBOTTOM, 12);
        window_->SetSizerAndFit(sizer);
        // The top window takes no keys meanwhile: File > Exit's key is taken
        // here, and ends the program once the print is cancelled.
        plat::TakeExitKey(*window_);
        window_->CentreOnParent();
        window_->Show();
        // Shown from inside GTK's loop with the keyboard's focus left on the
        // disabled window it had, the window would take no key: it takes
        // the focus itself, its Cancel (Escape) among them.
        window_->Raise();
        button->SetFocus();
    }
    void Drawing(int page) { text_->SetLabel(Text(page)); }

private:
    wxString Text(int page) const { return wxString::Format(wxS("Printing page %d of %d"), page, total_); }
    int total_;
    std::unique_ptr<wxDialog> window_;
    wxStaticText* text_ = nullptr;
    plat::EndRequestCancel endRequest_;
};

// " (reason)" for a message, nothing without one; its closing full stop dropped.
std::string InParentheses(std::string reason) {
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    return reason.empty() ? std::string() : " (" + reason + ")";
}

std::string ServerSilent(const std::string& server) {
    return "Could not print: the print server" + (server.empty() ? std::string() : " (" + server + ")") +
           " does not answer.";
}

// A print runs event loops of its own (the printer lookup, the print dialog,
// the toolkit's wait for its printer, the drawing of its pages): meanwhile
// no window of the program takes input, so the view being printed stays as
// it is, no window the print uses (a preview and its printouts) is closed
// under it, and no other print starts inside it. One at a time.
class PrintSession {
public:
    explicit PrintSession(wxWindow* top) : top_(top) { gSession = this; }
    ~PrintSession() {
        progress_.reset();
        gSession = nullptr;
    }
    PrintSession(const PrintSession&) = delete;
    PrintSession& operator=(const PrintSession&) = delete;

    // The settings the print runs on, from the moment its printer is made
    // until its print returns (then its window goes).
    void Runs(const wxPrintData& data) { data_ = &data; }
    void Returned() {
        progress_.reset();
        data_ = nullptr;
    }
    // A page of the print (not of a preview) is about to be drawn.
    void PageDrawn(wxPrintout& printout) {
        ++drawn_;
        if (!progress_ && data_ && !cancelled_) {
            int minPage = 1, maxPage = 1, from = 1, to = 1;
            printout.GetPageInfo(&minPage, &maxPage, &from, &to);
            progress_ = std::make_unique<PrintProgress>(top_, plat::PagesToDraw(*data_, maxPage - minPage + 1),
                                                        [this] { Cancel(); });
        }
        if (progress_) progress_->Drawing(drawn_);
    }
    // Drops the pages not drawn yet; the print then returns as cancelled.
    void Cancel() {
        if (data_ && plat::CancelPrint(*data_)) cancelled_ = true;
    }
    bool Cancelled() const { return cancelled_; }
    int Drawn() const { return drawn_; }

private:
    wxWindowDisabler disabler_;
    wxWindow* top_;
    const wxPrintData* data_ = nullptr;
    int drawn_ = 0;
    bool cancelled_ = false;
    std::unique_ptr<PrintProgress> progress_;
};

void NotePageDrawn(wxPrintout& printout) {
    if (gSession) gSession->PageDrawn(printout);
}

// Every print goes this way, from the program's menus as from a preview:
// the print dialog proposes its print-to-file where the program's file
// dialogs would start and the dialog's choices are kept in
// ProgramPrintData() for the next dialog and the page; a print to a printer
// keeps them apart in DirectPrintData() too, for printing without the
// dialog. A failure is told once, a cancel is not. `window` is the window
// the print's windows stand on. The printout stays the caller's.
bool RunPrint(wxWindow* window, wxPrintout& printout, bool prompt) {
    if (gSession) return false;
    // The print dialog's print-to-file entry proposes its file where the
    // program's file dialogs would start.
    if (prompt) plat::ProposePrintFileIn(ProgramPrintData(), FileDialogFolder(FileChoice{}));
    if (PrintHook()) {
        PrintHook()(window, printout, prompt);
        return true;
    }
    // The toolkit's print window hangs under the top-level window, which
    // outlives the view's windows.
    wxWindow* top = window ? wxGetTopLevelParent(window) : wxTheApp->GetTopWindow();
    std::string failure;
    bool printed = false, preview = false;
    {
        PrintSession session(top);
        wxPrintDialogData data(prompt ? ProgramPrintData() : DirectPrint());
        if (!prompt) {
            // Without the dialog, the toolkit waits for the printer as long as
            // the print system does not list it (forever without a print
            // server), and falls back to another printer when the chosen one
            // is missing: the printer is looked up first, for a bounded time.
            // A cancelled lookup prints nothing and says nothing more.
            const std::string wanted = data.GetPrintData().GetPrinterName().utf8_string();
            const plat::PrinterLookup found = plat::FindPrinter(wanted, std::chrono::seconds(5), top);
            if (found.cancelled) return false;
            if (!found.serverAnswers) {
                failure = ServerSilent(found.server);
            } else if (found.noDefault) {
                failure =
                    "Could not print: no printer is chosen and the print server has no default printer. "
                    "Choose one in File > Print....";
            } else if (!found.printer) {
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
            session.Runs(printer.GetPrintDialogData().GetPrintData());
            plat::PrintDialogAnswers answers;
            {
                wxLogNull quiet;  // the failure is told below, once
                printed = printer.Print(top, &printout, prompt);
            }
            session.Returned();
            preview = answers.PreviewAsked();
            // The dialog's page ranges may hold no page of the printout: the
            // print begins and ends without a page, as if cancelled.
            const bool noPage =
                answers.NoPages() || (prompt && answers.Began() && !preview && session.Drawn() == 0 &&
                                      !session.Cancelled() && wxPrinter::GetLastError() != wxPRINTER_ERROR);
            if (preview || noPage) printed = false;
            if ((printed || preview) && prompt) {
                ProgramPrintData() = printer.GetPrintDialogData().GetPrintData();
                // Printing without the dialog never writes a file: it prints
                // as the last print to a printer did (its printer, copies
                // and the rest), in settings of its own that a print to a
                // file leaves as they are. It prints at once: a hold or a
                // start time chosen for that job is not repeated.
                if (printed && !answers.PrintedOn().empty()) {
                    plat::CopyApart(DirectPrintData(), ProgramPrintData());
                    plat::ForgetJobStart(DirectPrintData());
                    DirectPrintData().SetPrinterName(wxString::FromUTF8(answers.PrintedOn()));
                }
                // A print to a file is a file saved: the next dialogs start beside it.
                if (printed && printer.GetPrintDialogData().GetPrintToFile())
                    if (const auto file = plat::PrintFileOf(ProgramPrintData())) NoteFileDialogChoice(*file);
            }
            // A cancel is the user's only with the dialog or the print's own
            // Cancel; otherwise, it is the toolkit giving up (a print server
            // gone meanwhile, for one).
            if (noPage) {
                int minPage = 1, maxPage = 1, from = 1, to = 1;
                printout.GetPageInfo(&minPage, &maxPage, &from, &to);
                const int pages = std::max(maxPage - minPage + 1, 1);
                failure = "Could not print: \"Pages:\" in the print dialog names no page to print (" +
                          std::string(pages == 1 ? "there is 1 page" : "there are " + std::to_string(pages) + " pages") +
                          ").";
            } else if (!printed && !preview && !session.Cancelled() &&
                       (wxPrinter::GetLastError() == wxPRINTER_ERROR || !prompt)) {
                std::string server;
                failure = plat::PrintServerAnswers(std::chrono::seconds(3), &server)
                              ? std::string("Could not print: the printer reported an error.")
                              : ServerSilent(server);
            }
        }
    }
    if (!failure.empty()) plat::MessageBox(failure, wxOK | wxICON_EXCLAMATION, top);
    // The print dialog's Preview shows the program's preview of the same
    // graph (the preview's own Print dialog: the preview already shows).
    if (preview) {
        if (wxWindow* shown = window ? wxGetTopLevelParent(window) : nullptr; dynamic_cast<wxPreviewFrame*>(shown))
            shown->Raise();
        else if (auto* graph = dynamic_cast<GraphPrintout*>(&printout))
            PreviewGraph(window, graph->Copy(), graph->Copy());
    }
    return printed;
}

// The preview's Print is the program's: the preview's own printer would
// start from, and keep its choices in, a copy of the settings of its own.
class GraphPrintPreview : public wxPrintPreview {
public:
    using wxPrintPreview::wxPrintPreview;
    bool Print(bool interactive) override {
        wxPrintout* printout = GetPrintoutForPrinting();
        return printout && RunPrint(GetFrame(), *printout, interactive);
    }
};

}  // namespace

void PrintGraph(wxWindow* parent, wxPrintout* printout, bool prompt) {
    std::unique_ptr<wxPrintout> owned(printout);
    if (owned) RunPrint(parent, *owned, prompt);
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
