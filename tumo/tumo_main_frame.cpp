#include "tumo/tumo_main_frame.h"

#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "platform/numbers.h"
#include "res/tumo/tumo_ids.h"
#include "res/tumo/tumo_resources.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/csv_format_dlg.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/print_setup.h"
#include "tumo/tumo_app.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_doc.h"
#include "tumo/tumo_info_dlg.h"
#include "tumo/tumo_records.h"

using namespace tumo_id;

namespace {

const std::vector<int> kPending = {
    kRecordStart,      kRecordStop,     kCalibrate,     kAudioDevices, kMeasurementSetup,
    kGeneratorSetup,   kTspAddedMass,   kTspClosedBox,
};

// A status pane's level: "L:%.1f" of the peak in dB (-99.9 below 0.00001).
std::string LevelText(char channel, float peak) {
    const double db = peak < 0.00001f ? -99.9 : 20.0 * std::log10(double(peak));
    return std::string(1, channel) + ":" + plat::FormatFixed(db, 1);
}

}  // namespace

std::vector<int> TumoPendingCommands() { return kPending; }

namespace tumo {

CMainFrame::CMainFrame(wxDocManager* manager, plat::Profile* profile)
    : SingleDocFrame(manager, Setup{"Tumo", wxSize(820, 600), wxSize(470, 350), profile,
                                    [] {
                                        TumoPlayStop();
                                        TumoRecStop();
                                    },
                                    TumoColorsRefreshSystem}) {
    SetIcon(TumoProgramIcon());
    InstallMenus(TumoMakeMenuBar(), TumoAcceleratorTable());

    // The toolkit takes window ids only below 0x7FFF: toolbar and status bar get their own.
    CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    LoadToolbarButtons(GetToolBar(), {TumoToolbarButtons(), TumoToolTip, TumoToolBitmap, TumoToolIsCheck});
    wxStatusBar* status = CreateStatusBar(4);
    const int widths[4] = {-1, 60, 60, 170};
    status->SetStatusWidths(4, widths);
    SetStatusText(" L:0dB", 1);
    SetStatusText(" R:0dB", 2);
    SetStatusText(" Impedance Measurement", 3);

    CreateBars();
    InitTopBar();

    for (int c : TumoPendingCommands()) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnNotBuilt, this, CommandId(c));
    Bind(wxEVT_MENU, &CMainFrame::OnFileInfo, this, CommandId(kFileInfo));
    Bind(wxEVT_MENU, &CMainFrame::OnCsvFormat, this, CommandId(kCsvFormat));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { TumoCopyWindowBitmap(this); }, CommandId(kCopyWindow));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunPrintSetup(this); }, CommandId(kPrintSetup));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    // F1 does nothing: the manual is on the Help menu.
    Bind(wxEVT_HELP, [](wxHelpEvent&) {});
    Bind(wxEVT_CHOICE, &CMainFrame::OnGenerator, this, kGenCombo);
    Bind(wxEVT_CHOICE, &CMainFrame::OnAveraging, this, kAvgCombo);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { averageResetRequested = true; }, kResetButton);
    for (int id : {kStartSpin, kStopSpin}) {
        Bind(wxEVT_SPIN_UP, &CMainFrame::OnFrequencySpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnFrequencySpin, this, id);
    }
    for (int id : {kMaxSpin, kMinSpin, kFrHighSpin, kFrLowSpin}) {
        Bind(wxEVT_SPIN_UP, &CMainFrame::OnRangeSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnRangeSpin, this, id);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(bool(onRangeSpin)); }, id);
    }
    // Fit and Set of the right-hand bar are the view's menu commands.
    ForwardButtonsAsMenu({CommandId(kFitGraph), CommandId(kGraphSetup)});
    RestorePlacement();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateBars() {
    auto* root = new wxPanel(this);
    auto* vertical = new wxBoxSizer(wxVERTICAL);

    topBar_ = new wxPanel(root, wxID_ANY);
    topBar_->SetName("bar137");
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto label = [&](const char* text) {
        top->Add(new wxStaticText(topBar_, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    };
    label("Gen");
    gen_ = new wxChoice(topBar_, kGenCombo);
    for (const char* n : kTumoGenNames) gen_->Append(n);
    top->Add(gen_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    start_ = AddBarFrequency(topBar_, top, "Fstart(Hz)", kStartEdit, kStartSpin);
    stop_ = AddBarFrequency(topBar_, top, "Fstop(Hz)", kStopEdit, kStopSpin);
    label("Avg");
    avg_ = new wxChoice(topBar_, kAvgCombo);
    for (const char* n : kTumoAvgNames) avg_->Append(n);
    top->Add(avg_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    top->Add(new wxButton(topBar_, kResetButton, "Reset", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 2);
    topBar_->SetSizer(top);

    rightBar_ = new wxPanel(root, wxID_ANY);
    rightBar_->SetName("bar159");
    auto* right = new wxBoxSizer(wxVERTICAL);
    AddBarSpin(rightBar_, right, kMaxSpin, "Max");
    AddBarSpin(rightBar_, right, kMinSpin, "Min");
    AddBarSpin(rightBar_, right, kFrHighSpin, "FrHigh");
    AddBarSpin(rightBar_, right, kFrLowSpin, "FrLow");
    for (auto [id, text] : {std::pair{kFitGraph, "Fit"}, std::pair{kGraphSetup, "Set"}})
        right->Add(new wxButton(rightBar_, CommandId(id), text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                   wxEXPAND | wxALL, 2);
    rightBar_->SetSizer(right);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(MakeViewArea(root), 1, wxEXPAND);
    middle->Add(rightBar_, 0, wxEXPAND);
    vertical->Add(topBar_, 0, wxEXPAND);
    vertical->Add(middle, 1, wxEXPAND);
    root->SetSizer(vertical);
}

wxPanel* CMainFrame::Bar(int id) const { return id == kBarTop ? topBar_ : id == kBarRight ? rightBar_ : nullptr; }

CTumoDoc* CMainFrame::Doc() const { return dynamic_cast<CTumoDoc*>(Document()); }

void CMainFrame::InitTopBar() {
    const TumoTopBar bar = TumoTopBarInit(*TumoMeasureSetupGet(), *TumoGenSetupGet());
    gen_->SetSelection(bar.generator);
    start_->ChangeValue(bar.low);
    stop_->ChangeValue(bar.high);
    avg_->SetSelection(bar.averaging);
    avg_->Enable(bar.averagingEnabled);
    if (wxWindow* reset = topBar_->FindWindow(kResetButton)) reset->Enable(bar.averagingEnabled);
}

void CMainFrame::ShowInputLevels(float peakLeft, float peakRight) {
    SetStatusText(LevelText('L', peakLeft), 1);
    SetStatusText(LevelText('R', peakRight), 2);
}

// ---- Commands -----------------------------------------------------------------------

void CMainFrame::OnNotBuilt(wxUpdateUIEvent& e) { e.Enable(false); }

void CMainFrame::OnFileInfo(wxCommandEvent&) {
    if (CTumoDoc* doc = Doc()) {
        CTumInfo dlg(this, *doc);
        dlg.ShowModal();
    }
}

void CMainFrame::OnCsvFormat(wxCommandEvent&) {
    CsvFormatLayout layout;
    layout.templateId = 163;
    layout.title = "CSV decimal format";
    layout.comboId = 1055;
    layout.comboLabel = "Decimal separator";
    layout.getSeparator = [] { return TumoDecimalSep(); };
    layout.setSeparator = [](int c) { TumoSetDecimalSep(c); };
    CCSVformat dlg(this, std::move(layout));
    dlg.ShowModal();
}

// ---- Bar notifications ---------------------------------------------------------------

void CMainFrame::OnGenerator(wxCommandEvent& e) {
    TumoPlayStop();
    TumoRecStop();
    TumoTopBarChooseGenerator(e.GetSelection(), *TumoMeasureSetupGet(), *TumoGenSetupGet());
    const bool fftMode = TumoMeasureSetupGet()->SteppedSineMode == 0;
    avg_->Enable(fftMode);
    if (wxWindow* reset = topBar_->FindWindow(kResetButton)) reset->Enable(fftMode);
}

void CMainFrame::OnAveraging(wxCommandEvent& e) {
    TumoMeasureSetup& setup = *TumoMeasureSetupGet();
    if (setup.SteppedSineMode != 0) return;
    TumoPlayStop();
    TumoRecStop();
    setup.AvgType = e.GetSelection();
    if (setup.AvgType != 0) averageResetRequested = true;
}

void CMainFrame::OnFrequencySpin(wxSpinEvent& e) {
    // Up is a larger frequency (a negative delta), down a smaller one.
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    TumoMeasureSetup& setup = *TumoMeasureSetupGet();
    if (e.GetId() == kStartSpin) {
        if (TumoSpinStart(setup, delta)) start_->ChangeValue(TumoBarFrequency(setup.LowCutOffHz));
    } else if (TumoSpinStop(setup, delta)) {
        stop_->ChangeValue(TumoBarFrequency(setup.HighCutOffHz));
    }
    e.Veto();  // the spin's own value means nothing
}

void CMainFrame::OnRangeSpin(wxSpinEvent& e) {
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    if (onRangeSpin) onRangeSpin(e.GetId(), delta);
    e.Veto();
}

}  // namespace tumo
