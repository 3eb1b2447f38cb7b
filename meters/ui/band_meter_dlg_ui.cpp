/*
 * Supplies band meter dialogs with their menus, controls, file choosers and run handling. The
 * constructor binds events by id, and the Add functions create the matching controls; these must
 * exist before the settings are shown or read, because those methods use the stored control
 * pointers directly. Weighting, time weighting and user time travel through the caller's
 * variables, while the rate index is kept in the dialog. The Stop button, an input overrun and
 * closing go through StopMeter, which stops the stream and unlocks the controls.
 */
#include "meters/ui/band_meter_dlg_ui.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/meter_text.h"
#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"

// The bindings need only ids, so they can be made before any control exists. The ids in runLocked
// are the controls that EnableForRun disables during a run, here the settings that must not change
// under a running measurement.
CBandMeterDlg::CBandMeterDlg(unsigned templateId, wxWindow* parent, const wxString& title,
                             const wxSize& templateSize, const wxSize& minTrack)
    : CMeterDlg(templateId, parent, title, templateSize, minTrack),
      runLocked{kWeighting, kRate, kUserTime, kTimeWeighting} {
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartMeter(); }, kStart);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopMeter(); }, kStop);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSettingsChanged(false); }, kWeighting);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSettingsChanged(true); }, kTimeWeighting);
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {}, kUserTime);  // Enter in the edit does not close
    // The handler is called through a member pointer, which still reaches a derived class's
    // override when the handler is virtual. The menus pass their commands through the same
    // CommandId, so both sides agree on the id.
    const auto route = [this](int command, void (CBandMeterDlg::*handler)()) {
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, CommandId(command));
    };
    route(kOpen, &CBandMeterDlg::OnOpen);
    route(kSave, &CBandMeterDlg::OnSave);
    route(kSetAsOverlay, &CBandMeterDlg::OnSetAsOverlay);
    route(kDeleteAll, &CBandMeterDlg::OnDeleteAllOverlays);
    route(kDeleteLast, &CBandMeterDlg::OnDeleteLastOverlay);
    route(kLoadOverlay, &CBandMeterDlg::OnLoadOverlay);
    route(kAverage, &CBandMeterDlg::OnAverage);
    route(kFileInfo, &CBandMeterDlg::OnFileInfo);
    route(kManageOverlays, &CBandMeterDlg::OnManageOverlays);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnManageOverlays(); }, kOverlayButton);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(false); }, CommandId(kExportText));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(true); }, CommandId(kExportCsv));
    // Cancel and the window's close box both end in CloseMeter. Neither handler calls Skip, so the
    // default handling cannot close the dialog before the settings are stored.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseMeter(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseMeter(); });
}

CBandMeterDlg::~CBandMeterDlg() {
    // Only the stream is stopped here. The derived part is already destroyed at this point, so a
    // virtual call would no longer reach its overrides.
    if (stream.Running()) stream.Stop();
}

void CBandMeterDlg::AddBandMeterMenus(bool mnemonics) {
    using namespace graphcmd;
    auto* file = new wxMenu;
    file->Append(CommandId(kOpen), wxS("&Open"));
    file->Append(CommandId(kSave), wxS("&Save"));
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportText), wxS("Export &ASCII"));
    exportMenu->Append(CommandId(kExportCsv), wxS("Export &CSV"));
    // The parent menu takes ownership of the submenu, so it needs no delete here. The mnemonics
    // flag changes only this caption and those of the menu buttons; the other entries keep their
    // letters.
    file->AppendSubMenu(exportMenu, mnemonics ? wxS("&Export...") : wxS("Export..."));
    file->Append(CommandId(kFileInfo), wxS("&File and user info"));
    auto* overlay = new wxMenu;
    overlay->Append(CommandId(kSetAsOverlay), wxS("&Set as overlay\tCtrl+A"));
    overlay->Append(CommandId(kManageOverlays), wxS("&Manage overlays\tCtrl+M"));
    overlay->Append(CommandId(kDeleteAll), wxS("Delete &all overlays"));
    overlay->Append(CommandId(kDeleteLast), wxS("Delete last &overlay"));
    overlay->Append(CommandId(kLoadOverlay), wxS("&Load as overlay"));
    auto* edit = new wxMenu;
    edit->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit->Append(kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    edit->Append(CommandId(kAverage), wxS("&Average with overlays"));
    // The buttons are placed by hand with 2 pixels between them: 0 + 50 leads to 52, 52 + 64 to
    // 118, and 118 + 50 to 170. A wider button means moving those after it.
    AddMenuButton(mnemonics ? wxS("&File") : wxS("File"), file, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton(mnemonics ? wxS("&Overlay") : wxS("Overlay"), overlay, wxPoint(52, 0), wxSize(64, 24));
    AddMenuButton(mnemonics ? wxS("&Edit") : wxS("Edit"), edit, wxPoint(118, 0), wxSize(50, 24));
    AddSetupMenu(wxPoint(170, 0), wxSize(56, 24));
}

void CBandMeterDlg::AddBandMeterControls() {
    // The controls are created as children of the dialog, which deletes them with itself.
    new wxButton(this, kStart, wxS("Start/Reset"), wxPoint(4, 30), wxSize(100, 28));
    new wxButton(this, kStop, wxS("Stop"), wxPoint(110, 30), wxSize(80, 28));
    // The position in each list is the index that the settings methods exchange, so the order
    // gives it its meaning: 0 is A, 1 is C and 2 is Z, and for the rates 0 is 44100 and 1 is
    // 48000. New entries belong at the end.
    const wxString letters[] = {wxS("A"), wxS("C"), wxS("Z (Lin)")}, times[] = {wxS("Slow"), wxS("Fast"), wxS("Impulse"), wxS("User def")},
                   rates[] = {wxS("44100"), wxS("48000")};
    weighting_ = AddLabelledCombo(kWeighting, "Weighting", 30, letters, 3, 200);
    time_ = AddLabelledCombo(kTimeWeighting, "Time weighting", 64, times, 4, 200);
    rate_ = AddLabelledCombo(kRate, "Sampling rate (Hz)", 98, rates, 2, 4);
    new wxStaticText(this, wxID_ANY, wxS("User defined integration time (s)"), wxPoint(4, 138));
    // Without wxTE_PROCESS_ENTER the edit would not send the Enter event that the constructor
    // binds.
    userTime_ = new wxTextCtrl(this, kUserTime, wxS(""), wxPoint(230, 132), wxSize(60, 26), wxTE_PROCESS_ENTER);
    // The input levels under the read-outs.
    AddPeakMeter(wxPoint(450, 132), wxSize(190, 30));
    new wxStaticText(this, wxID_ANY, wxS("dBFS"), wxPoint(450, 166));
}

void CBandMeterDlg::AddBandGraph(GraphWindow* graph) {
    using namespace graphcmd;
    // AddGraphColumn returns the position where the buttons start; they then follow at steps of
    // 30.
    const int row = AddGraphColumn(graph, kGraph);
    AddColumnButton(kOverlayButton, "Overlay", row);
    AddColumnButton(kCopyButton, "Copy", row + 30);
    AddColumnButton(kBlackWhiteButton, "B/W", row + 60);
}

void CBandMeterDlg::ShowSettingsControls(int weighting, int timeWeighting, double userTime) {
    weighting_->SetSelection(weighting);
    time_->SetSelection(timeWeighting);
    // An index beyond the two listed rates shows an empty selection, and reading the controls back
    // then leaves that index as it is.
    rate_->SetSelection(rateIndex < 2 ? rateIndex : wxNOT_FOUND);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    userTime_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", userTime)));
}

void CBandMeterDlg::ReadSettingsControls(int& weighting, int& timeWeighting, double& userTime) {
    const auto keep = [](wxComboBox* c, int& index) {
        const int s = c->GetSelection();
        // A combo without a selection returns -1, and the old index stays.
        if (s >= 0) index = s;
    };
    keep(weighting_, weighting);
    keep(time_, timeWeighting);
    keep(rate_, rateIndex);
    double t = 0;
    // Input that is not a number or lies outside 1 to 10000 leaves userTime unchanged without a
    // message: 2.5 is taken, 0.5 is not. ToCDouble expects a decimal point whatever the locale.
    if (userTime_->GetValue().ToCDouble(&t) && t >= 1 && t <= 10000) userTime = t;
}

bool CBandMeterDlg::UserTimeAccepted() {
    double t = 0;
    // Only the verdict is returned; the value itself is fetched by ReadSettingsControls, so the
    // limits in the two methods must stay equal.
    return DlgReadDouble(userTime_, 1, 10000, t);
}

void CBandMeterDlg::StopMeter() {
    if (stream.Running()) stream.Stop();
    // Runs even when the stream was already idle, so calling StopMeter twice does no harm and the
    // controls end up enabled.
    EnableForRun(false);
}

void CBandMeterDlg::EnableForRun(bool running) {
    EnableCommands({kAudioDevices, kCalibrate}, !running);
    for (int id : runLocked)
        if (wxWindow* w = FindWindow(id)) w->Enable(!running);
}

std::optional<std::filesystem::path> CBandMeterDlg::ChooseRecordFile(bool save, const char* ext,
                                                                     const char* filterName,
                                                                     const std::string& proposed) {
    FileChoice c;
    c.save = save;
    c.defaultExt = ext;
    c.filterName = filterName;
    // The extension comes without a dot, so "txt" gives the pattern "*.txt".
    c.filterPattern = std::string("*.") + ext;
    c.proposedName = proposed;
    return ChooseFile(c, this);
}

std::optional<std::filesystem::path> CBandMeterDlg::ChooseExport(bool csv, const char* textFilter,
                                                                 const char* csvFilter, const char* textName,
                                                                 const char* csvName) {
    FileChoice c;
    c.save = true;
    // The one flag picks extension, filter and proposed name together, so they cannot disagree.
    c.defaultExt = csv ? "csv" : "txt";
    c.filterName = csv ? csvFilter : textFilter;
    c.filterPattern = csv ? "*.csv" : "*.txt";
    c.proposedName = csv ? csvName : textName;
    return ChooseFile(c, this);
}

void CBandMeterDlg::OnInputOverrun() {
    // An overrun reported after the run has ended is ignored, so the message appears once per run.
    if (!stream.Running()) return;
    // The stream stops before the message box opens, because a modal box goes on handling events
    // and further input could otherwise arrive behind it.
    StopMeter();
    plat::MessageBox("This computer is slow for realtime octave filtering", 0, this);
}

void CBandMeterDlg::CloseMeter() {
    StopMeter();
    StoreSettings();
    // EndModal is valid only for a dialog shown modally, whose caller then deletes it; a modeless
    // one has to destroy itself.
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}
