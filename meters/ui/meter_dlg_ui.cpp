/*
 * Turns the audio input's posted messages into calls on the derived meter and supplies the window
 * parts that meters share, from menus and combos to the graph's column. The constructor binds the
 * messages for input blocks, lost input, peaks and a stopped device. Stopping goes through the
 * meter's own StopMeter, so its controls are unlocked as well. The input member holds the device
 * setup and is read again after either Setup dialog.
 */
#include "meters/ui/meter_dlg_ui.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "audio/bridge.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "shell/device_setup_cmd.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/peak_meter.h"
#include "shell/ui/resizing_dialog.h"

CMeterDlg::CMeterDlg(unsigned templateId, wxWindow* parent, const wxString& title, const wxSize& templateSize,
                     const wxSize& minTrack)
    : GraphDialog(templateId, parent, title, templateSize, minTrack),
      bold_(wxFontInfo(16).FaceName(wxS("Arial")).Bold()),
      plain_(wxFontInfo(10).FaceName(wxS("Arial"))) {
    input = MeterInputFrom(*SorvDeviceSetupGet());
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnInputBlock(); }, UM_INPUT_BLOCK_READY);
    // Lost input is the device's stop when the device stopped (a sound server
    // that died makes both, in either order): the message names the stop.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) {
        // If lost input is reported first, OnDeviceStopped ends the run and shows its message, and
        // the device's own message then finds nothing running. In the other order Running is
        // already false and the meter's OnInputOverrun is called, which has to allow for a stopped
        // meter.
        if (Running() && audio::WaveDeviceStopped()) OnDeviceStopped();
        else OnInputOverrun();
    }, UM_INPUT_OVERRUN);
    Bind(plat::EVT_POSTED_MESSAGE, &CMeterDlg::OnPeaks, this, UM_PEAK_LEVELS);
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnDeviceStopped(); }, audio::UM_DEVICE_STOPPED);
    // B/W has no check mark in a meter.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {}, graphcmd::kBlackWhite);
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);  // Enter does nothing
    SetEscapeId(wxID_CANCEL);
    SetAffirmativeId(wxID_OK);
}

// The device went away: the meter stops as its Stop does, keeping what it measured.
void CMeterDlg::OnDeviceStopped() {
    if (!Running()) return;
    // Stopping comes before the box, which keeps handling messages while it is open; a second stop
    // message then returns at the test above.
    StopMeter();
    plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
}

// A meter need not have this control, so OnPeaks tests peak_ first. The dialog, as its parent,
// deletes it.
void CMeterDlg::AddPeakMeter(const wxPoint& pos, const wxSize& size) {
    peak_ = new CPeakMeter(this, kPeakMeter, pos, size);
    peak_->SetRange(0.0, 100.0, 0);
}

wxComboBox* CMeterDlg::AddLabelledCombo(int id, const char* label, int y, const wxString* items, int count,
                                        int labelX, int comboOffset) {
    // The label sits 6 pixels lower than the combo to line up with its text: a combo at y 30 has
    // its label at 36.
    new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label), wxPoint(labelX, y + 6));
    auto* combo = new wxComboBox(this, id, wxS(""), wxPoint(labelX + comboOffset, y), wxDefaultSize, count, items, wxCB_READONLY);
    // The combo is at least 90 pixels wide and grows to fit its items; -1 leaves the height alone.
    combo->SetSize(wxSize(std::max(90, combo->GetBestSize().x), -1));
    return combo;
}

CStaticFontColor* CMeterDlg::AddReadout(int id, const char* text, const wxPoint& pos, bool bold, unsigned flags) {
    auto* t = new CStaticFontColor(this, id, wxString::FromUTF8(text), pos, wxSize(bold ? 190 : 150, bold ? 26 : 18));
    t->SetTextFont(bold ? &bold_ : &plain_, flags);
    t->SetText(wxString::FromUTF8(text));
    return t;
}

// An unknown id, or one that belongs to another kind of control, gives an empty string.
wxString CMeterDlg::ReadoutText(int id) const {
    auto* t = dynamic_cast<CStaticFontColor*>(FindWindow(id));
    return t ? t->GetText() : wxString();
}

void CMeterDlg::SetReadout(int id, const wxString& text) {
    if (auto* t = dynamic_cast<CStaticFontColor*>(FindWindow(id))) t->SetText(text);
}

wxMenu* CMeterDlg::AddSetupMenu(const wxPoint& pos, const wxSize& size) {
    setup_ = new wxMenu;
    setup_->Append(CommandId(kAudioDevices), wxS("&Audio devices"));
    setup_->Append(CommandId(kCalibrate), wxS("&Calibrate audio devices"));
    AddMenuButton(wxS("Setup"), setup_, pos, size);
    // Both Setup commands stop the run before their dialog opens. The setup is read again
    // afterwards, even if the dialog was cancelled.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        StopMeter();
        SorvAudioDevicesDialog(this);
        input = MeterInputFrom(*SorvDeviceSetupGet());
    }, CommandId(kAudioDevices));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        StopMeter();
        SorvCalibrateDialog(this);
        input = MeterInputFrom(*SorvDeviceSetupGet());
    }, CommandId(kCalibrate));
    return setup_;
}

int CMeterDlg::AddGraphColumn(GraphWindow* graph, int placeholderId) {
    using namespace graphcmd;
    const wxSize client = GetClientSize();
    // The placeholder marks the graph's area and needs its anchors for resizing. It ends at x 660,
    // 8 pixels before the column at 668, and leaves 4 pixels below it.
    new wxWindow(this, placeholderId, wxPoint(0, kMeterGraphTop), wxSize(660, client.y - kMeterGraphTop - 4));
    AddControl(placeholderId, kAnchorStretchWidth | kAnchorStretchHeight);
    AddColumnLabel("Top", kMeterGraphTop + 4);
    AddSpin(kTopSpin, wxPoint(668, kMeterGraphTop + 20), wxDefaultSize);
    AddColumnLabel("Range", kMeterGraphTop + 50);
    AddSpin(kRangeSpin, wxPoint(668, kMeterGraphTop + 66), wxDefaultSize);
    AddControl(kTopSpin, kAnchorMoveRight);
    AddControl(kRangeSpin, kAnchorMoveRight);
    AddColumnButton(kFitButton, "Fit", kMeterGraphTop + 96);
    AddColumnButton(kSetButton, "Set", kMeterGraphTop + 126);
    SetGraph(graph, placeholderId);
    // Set starts at offset 126 and is 26 high, so it ends at 152; the next free row at 158 leaves
    // a gap of 6 pixels.
    return kMeterGraphTop + 158;
}

void CMeterDlg::AddColumnLabel(const char* text, int y) {
    auto* label = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text), wxPoint(668, y));
    // wxWidgets picks the id for wxID_ANY, so it is read back from the label to anchor it.
    AddControl(label->GetId(), kAnchorMoveRight);
}

void CMeterDlg::AddColumnButton(int id, const char* text, int y) {
    new wxButton(this, id, wxString::FromUTF8(text), wxPoint(668, y), wxSize(88, 26));
    AddControl(id, kAnchorMoveRight);
}

// The command is looked up first because wxMenu::Enable asserts on an id the menu lacks. The
// search goes on after a match, so a command found in several menus changes in all of them.
void CMeterDlg::EnableCommands(std::initializer_list<int> commands, bool enable) {
    for (int c : commands)
        for (wxMenu* m : Menus())
            if (m->FindItem(CommandId(c))) m->Enable(CommandId(c), enable);
}

void CMeterDlg::EnableControls(std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        if (wxWindow* w = FindWindow(id)) w->Enable(enable);
}

void CMeterDlg::OnPeaks(plat::PostedMessageEvent&) {
    // The levels are read when the message is handled, not taken from it, so a delayed message
    // shows the current peaks.
    if (peak_) peak_->SetLevels(AudioPeakLeft(), AudioPeakRight());
}
