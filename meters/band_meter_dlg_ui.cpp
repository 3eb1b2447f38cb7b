/*
 * Builds the controls the band meters share and carries a run from start through stop to close.
 * The choices live in plain index members: TakeChoices fills them from the settings, ShowChoices
 * puts them into the controls, ReadControls brings them back and StoreSettings saves them. A start
 * passes through ReadControls to the derived meter's StartRun, which works from those members.
 * AddRunControls has to come before ShowChoices and ReadControls, because both use the control
 * pointers it sets.
 */
#include "meters/band_meter_dlg_ui.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/meter_text.h"
#include "shell/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/peak_meter.h"

// Stops the stream directly instead of through StopMeter, which would also switch controls while
// the window is going away.
CBandMeterDlg::~CBandMeterDlg() {
    if (stream.Running()) stream.Stop();
}

CBandMeterDlg::MenuSet CBandMeterDlg::AddBandMeterMenus() {
    using namespace graphcmd;
    MenuSet m{new wxMenu, new wxMenu, new wxMenu};
    m.file->Append(CommandId(kOpen), "&Open");
    m.file->Append(CommandId(kSave), "&Save");
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportText), "Export &ASCII");
    exportMenu->Append(CommandId(kExportCsv), "Export &CSV");
    m.file->AppendSubMenu(exportMenu, "Export...");
    m.file->Append(CommandId(kFileInfo), "&File and user info");
    m.overlay->Append(CommandId(kSetAsOverlay), "&Set as overlay\tCtrl+A");
    m.overlay->Append(CommandId(kDeleteAll), "Delete &all overlays");
    m.overlay->Append(CommandId(kDeleteLast), "Delete last &overlay");
    m.overlay->Append(CommandId(kLoadOverlay), "&Load as overlay");
    m.edit->Append(kCopy, "&Copy\tCtrl+C");
    m.edit->Append(kBlackWhite, "&B/W background color\tCtrl+B ");
    AddMenuButton("File", m.file, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton("Overlay", m.overlay, wxPoint(52, 0), wxSize(64, 24));
    AddMenuButton("Edit", m.edit, wxPoint(118, 0), wxSize(50, 24));
    AddSetupMenu(wxPoint(170, 0), wxSize(56, 24));
    return m;
}

void CBandMeterDlg::AddRunControls() {
    new wxButton(this, kStart, "Start/Reset", wxPoint(4, 30), wxSize(100, 28));
    new wxButton(this, kStop, "Stop", wxPoint(110, 30), wxSize(80, 28));
    // The order is the meaning of the stored indexes: letters must match the "ACZ" string in
    // TakeChoices and StoreChoices, and rates the indexes of MeterRateOfIndex.
    const wxString letters[] = {"A", "C", "Z (Lin)"}, times[] = {"Slow", "Fast", "Impulse", "User def"},
                   rates[] = {"44100", "48000"};
    new wxStaticText(this, wxID_ANY, "Weighting", wxPoint(200, 36));
    weighting_ = new wxComboBox(this, kWeighting, "", wxPoint(300, 30), wxSize(100, -1), 3, letters, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "Time weighting", wxPoint(200, 70));
    time_ = new wxComboBox(this, kTimeWeighting, "", wxPoint(300, 64), wxSize(100, -1), 4, times, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "Sampling rate (Hz)", wxPoint(4, 70));
    rate_ = new wxComboBox(this, kRate, "", wxPoint(110, 64), wxSize(80, -1), 2, rates, wxCB_READONLY);
    new wxStaticText(this, wxID_ANY, "User defined integration time (s)", wxPoint(4, 104));
    userTime_ = new wxTextCtrl(this, kUserTime, "", wxPoint(230, 98), wxSize(60, 26), wxTE_PROCESS_ENTER);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartMeter(); }, kStart);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopMeter(); }, kStop);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ReadControls(); }, kWeighting);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        ReadControls();
        StoreTimeChoice();
    }, kTimeWeighting);
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {}, kUserTime);  // Enter in the edit does not close
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseMeter(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseMeter(); });
}

void CBandMeterDlg::ShowChoices() {
    weighting_->SetSelection(weightingIndex);
    time_->SetSelection(timeIndex);
    // A rate the list lacks (96000) shows no selection and is kept.
    rate_->SetSelection(rateIndex < 2 ? rateIndex : wxNOT_FOUND);
    // ChangeValue sets the text without sending a text event.
    userTime_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", userTime)));
}

void CBandMeterDlg::ReadControls() {
    const auto keep = [](wxComboBox* c, int& index) {
        // GetSelection gives -1 without a selection, so a rateIndex of 2, which ShowChoices shows
        // as no selection, survives the reading.
        const int s = c->GetSelection();
        if (s >= 0) index = s;
    };
    keep(weighting_, weightingIndex);
    keep(time_, timeIndex);
    keep(rate_, rateIndex);
    double t = 0;
    // Text that is not wholly a number, or a value such as 0.5, leaves the previous userTime in
    // place without a message; the message belongs to StartMeter.
    if (userTime_->GetValue().ToCDouble(&t) && t >= 1 && t <= 10000) userTime = t;
    ReadOwnControls();
}

void CBandMeterDlg::StartMeter() {
    // The user time is checked before a run starts: a bad one gets the range
    // message and the meter stays as it is.
    double t = 0;
    if (!DlgReadDouble(userTime_, 1, 10000, t)) return;
    // The choices and the input must both be in place before StartRun, which hands them to the
    // engine.
    ReadControls();
    input = MeterInputFrom(*SorvDeviceSetupGet());
    if (!StartRun()) {
        // A failed start leaves the controls unlocked and the held peaks as they were.
        EnableForRun(false);
        return;
    }
    peak_->ResetPeaks();
    EnableForRun(true);
}

void CBandMeterDlg::StopMeter() {
    if (stream.Running()) stream.Stop();
    EnableForRun(false);
}

void CBandMeterDlg::EnableForRun(bool running) {
    // Start/Reset is not in these lists, so it stays usable during a run and can begin a new one.
    EnableCommands({kAudioDevices, kCalibrate}, !running);
    EnableControls({kWeighting, kRate, kUserTime, kTimeWeighting}, !running);
}

void CBandMeterDlg::CloseMeter() {
    StopMeter();
    // Enter in the user time does nothing, so a time typed after the last reading is picked up
    // here, before StoreSettings writes it.
    ReadControls();
    StoreSettings();
    // A modal dialog may live on its caller's stack, so it only ends its loop here; a modeless one
    // has to destroy itself.
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}
