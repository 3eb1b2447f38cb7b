#include "shell/ui/print_setup.h"

#include <wx/cmndata.h>
#include <wx/printdlg.h>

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
