#include "shell/ui/print_setup.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include "platform/message_box.h"

namespace {
PrintSetupRunner& Hook() {
    static PrintSetupRunner hook;
    return hook;
}

bool RunPageSetupDialog(wxPrintData& data, wxWindow* parent) {
    wxPageSetupDialogData setup(data);
    wxPageSetupDialog dlg(parent, &setup);
    if (dlg.ShowModal() != wxID_OK) return false;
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

void PrintGraph(wxWindow* parent, wxPrintout* printout, bool prompt) {
    std::unique_ptr<wxPrintout> owned(printout);
    if (PrintHook()) {
        if (owned) PrintHook()(parent, *owned, prompt);
        return;
    }
    wxPrintDialogData data(ProgramPrintData());
    wxPrinter printer(&data);
    if (printer.Print(parent, owned.get(), prompt) && prompt)
        ProgramPrintData() = printer.GetPrintDialogData().GetPrintData();
}

bool PreviewGraph(wxWindow* parent, wxPrintout* preview, wxPrintout* print) {
    auto* p = new wxPrintPreview(preview, print, &ProgramPrintData());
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
