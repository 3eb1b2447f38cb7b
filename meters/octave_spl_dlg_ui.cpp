#include "meters/octave_spl_dlg_ui.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "shell/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/peak_meter.h"

namespace {

FileChoice Oc1Choice(bool save, const std::string& proposed) {
    FileChoice c;
    c.save = save;
    c.defaultExt = "oc1";
    c.filterName = save ? "Octave SPL giles(*.oc1)" : "Octave SPL files(*.oc1)";
    c.filterPattern = "*.oc1";
    c.proposedName = proposed;
    return c;
}

}  // namespace

const std::vector<int>& COctaveSplDlg::PendingCommands() {
    static const std::vector<int> pending = {kFileInfo, kManageOverlays};
    return pending;
}

COctaveSplDlg::COctaveSplDlg(wxWindow* parent)
    : CBandMeterDlg(kTemplateId, parent, "Octave SPL and Noise Rating ", wxSize(760, 520), wxSize(640, 460)),
      graph(*SorvOctSplParamsGet()) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    const OctSplParams& p = *SorvOctSplParamsGet();

    const MenuSet menus = AddBandMeterMenus();
    menus.overlay->Insert(1, CommandId(kManageOverlays), "&Manage overlays\tCtrl+M");
    menus.edit->Append(CommandId(kAverage), "&Average with overlays");

    // The meter's controls; the peak meter and the read-outs to their right.
    AddRunControls();
    const wxString ratings[] = {"None", "NR", "NC", "PNC", "RC", "NCB"};
    new wxStaticText(this, wxID_ANY, "Noise rating type", wxPoint(4, 136));
    rating_ = new wxComboBox(this, kRatingType, "", wxPoint(130, 130), wxSize(80, -1), 6, ratings, wxCB_READONLY);
    AddPeakMeter(wxPoint(410, 30), wxSize(24, 110));
    new wxStaticText(this, wxID_ANY, "dBFS", wxPoint(406, 142));
    AddReadout(kLevelReadout, "SPL", wxPoint(450, 40), true, kRightAligned);
    AddReadout(kRatingReadout, "NR", wxPoint(450, 90), true, kRightAligned);

    const int row = AddGraphColumn(&graph, kGraph);
    AddColumnButton(kOverlayButton, "Overlay", row);
    AddColumnButton(kCopyButton, "Copy", row + 30);
    AddColumnButton(kBlackWhiteButton, "B/W", row + 60);
    FindWindow(kOverlayButton)->Disable();  // the overlay manager comes with its own window

    // The meter's state from the settings.
    TakeChoices(p);
    ratingType = std::clamp(p.nrType, 0, 5);
    graph.model.ratingType = ratingType;

    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnRatingType(); }, kRatingType);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpen(); }, CommandId(kOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSave(); }, CommandId(kSave));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(false); }, CommandId(kExportText));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExport(true); }, CommandId(kExportCsv));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        OverlayAddCurrent(record);
        OnOverlaysChanged();
    }, CommandId(kSetAsOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        OverlayDeleteAll();
        OnOverlaysChanged();
    }, CommandId(kDeleteAll));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        OverlayDeleteLast();
        OnOverlaysChanged();
    }, CommandId(kDeleteLast));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnLoadOverlay(); }, CommandId(kLoadOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAverage(); }, CommandId(kAverage));
    for (int c : PendingCommands()) Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, CommandId(c));
}

bool COctaveSplDlg::OnInitDialog() {
    CMeterDlg::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetData(&record);
        graph.SetSourceFileName("Untitled.oc1");
    }
    ShowCaption("Untitled.oc1");
    ShowChoices();
    rating_->SetSelection(ratingType);
    return true;
}

void COctaveSplDlg::ShowCaption(const std::string& fileName) {
    SetTitle(wxString::Format("Octave SPL (%s)", wxString::FromUTF8(fileName)));
}

void COctaveSplDlg::ReadOwnControls() {
    const int s = rating_->GetSelection();
    if (s >= 0) ratingType = s;
}

bool COctaveSplDlg::StartRun() {
    OctSplParams& p = *SorvOctSplParamsGet();
    p.avgMode = timeIndex;
    p.nrType = ratingType;
    p.usrIntgTime = userTime;
    GiveChoices(engine);
    return engine.Start(stream, post_.Handle(), input, record);
}

void COctaveSplDlg::StoreTimeChoice() { SorvOctSplParamsGet()->avgMode = timeIndex; }

void COctaveSplDlg::OnInputBlock() {
    bool repaint = false;
    if (engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), record, &repaint)) {
        ShowLevel();
        ShowRating();
    }
    if (stream.Running()) peak_->SetLevels(engine.peakLeft, engine.peakRight);
    if (repaint) graph.Refresh(false);
}

void COctaveSplDlg::OnInputOverrun() {
    if (!stream.Running()) return;
    StopMeter();
    plat::MessageBox("This computer is slow for realtime octave filtering", 0, this);
}

void COctaveSplDlg::ShowLevel() { SetReadout(kLevelReadout, wxString::FromUTF8(OctSplLevelReadout(record))); }

void COctaveSplDlg::ShowRating() {
    SetReadout(kRatingReadout, wxString::FromUTF8(OctSplRatingReadout(record, ratingType)));
}

void COctaveSplDlg::OnRatingType() {
    ReadControls();
    SorvOctSplParamsGet()->nrType = ratingType;
    ShowLevel();
    ShowRating();
    graph.model.ratingType = ratingType;
    graph.Refresh(false);
}

void COctaveSplDlg::OnSetup() {
    COctSplViewParams dlg(this, *SorvOctSplParamsGet(), [this] {
        graph.model.ApplyAxisSettings();
        graph.Refresh(false);
    });
    dlg.ShowModal();
}

void COctaveSplDlg::OnOverlaysChanged() { graph.Refresh(false); }

void COctaveSplDlg::OnOpen() {
    const auto path = ChooseFile(Oc1Choice(false, "*.oc1"), this);
    if (!path || !record.ReadFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(name);
    ShowLevel();
    ShowRating();
    graph.SetSourceFileName(name);
    graph.Refresh(false);
}

void COctaveSplDlg::OnSave() {
    const auto path = ChooseFile(Oc1Choice(true, record.filePath.filename().string()), this);
    if (!path || !record.WriteFile(*path)) return;
    const std::string name = path->filename().string();
    ShowCaption(name);
    graph.SetSourceFileName(name);
}

void COctaveSplDlg::OnExport(bool csv) {
    FileChoice c;
    c.save = true;
    c.defaultExt = csv ? "csv" : "txt";
    c.filterName = csv ? "Octave SPL data (*.csv)" : "Octave SPL data (*.txt)";
    c.filterPattern = csv ? "*.csv" : "*.txt";
    c.proposedName = csv ? "oct-spl.csv" : "oct-spl.txt";
    const auto path = ChooseFile(c, this);
    if (!path) return;
    // The writers say "Can't create the file" themselves.
    if (csv) graph.ExportCsv(*path);
    else graph.ExportText(*path);
}

void COctaveSplDlg::OnLoadOverlay() {
    const auto path = ChooseFile(Oc1Choice(false, "*.oc1"), this);
    if (!path) return;
    OverlayLoadFile(*path);
    OnOverlaysChanged();
}

void COctaveSplDlg::OnAverage() {
    if (OverlayCountVisible() == 0) return;
    StopMeter();
    record.AverageWithOverlays(SorvOctSplOverlaysGet());
    graph.Refresh(false);
    ShowLevel();
    ShowRating();
}

void COctaveSplDlg::StoreSettings() {
    OctSplParams& p = *SorvOctSplParamsGet();
    StoreChoices(p);
    p.nrType = ratingType;
}

void RunOctaveSplMeter(wxWindow* frame) {
    COctaveSplDlg dlg(frame);
    dlg.ShowModal();
}
