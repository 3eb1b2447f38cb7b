/*
 * Runs the main window: bars, menu, toolbar and status panes around one view area, which shows
 * either the impulse response or a real-time view. A mode's layout record says which bars, menu
 * and toolbar it uses, and SwitchMode makes the new view before it gives up the old one. Bar edits
 * go straight into the shared setup records; a new generator, rate or FFT length also closes the
 * audio devices and restarts those that were open. The real-time loop works on the document's
 * buffers, so the frame connects it to the current document before each use and forwards the
 * posted input blocks to it.
 */
#include "shell/main_frame.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "audio/bridge.h"
#include "audio/fr_comp.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "dsp/window.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/skeleton.h"
#include "platform/ui.h"
#include "res/sorv/sorv_ids.h"
#include "res/sorv/sorv_resources.h"
#include "shell/trace/acq_view.h"
#include "shell/analysis_windows.h"
#include "shell/device_setup_cmd.h"
#include "shell/pir_dialogs.h"
#include "shell/setup_cmds.h"
#include "shell/core/sorv_records.h"
#include "shell/rt_view.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/print_setup.h"
#include "shell/vam_app.h"
#include "shell/vam_doc.h"
#include "shell/vam_setup_dlg.h"
#include "shell/vam_view.h"
#include "shell/corr_view.h"
#include "shell/ctf_view.h"

using namespace sorv_id;

namespace {

// The profile section the window placement is read from at the start and written to at closing.
constexpr const char* kSettings = "Settings";
// The pane's borders and text margins on both sides.
constexpr int kStatusPanePadding = 24;

// Candidates for greyed menu entries. SorvPendingCommands drops those for which an analysis or
// frame window exists, so an entry here does not by itself disable a command.
const std::vector<int> kPending = {
    // Setup dialogs, generator and recorder, meters, directivity.
    kSplMeter, kOctaveSpl, kThirdOctaveSpl,
    kChannelLevels, kDirectivity,
    // The impulse-response view's analyses.
    kFreqResponse, kDualGated,
    kDftResponse, kFrDistortion, kStepResponse, kEtc, kEnergyDecay, kOctGraph, kOctTable, kThirdGraph,
    kThirdTable, kIsoSetup, kSpatial, kCsd, kBurstDecay, kMtf, kSti, kRasti,
};

// Commands of the real-time views' menus: enabled while a real-time view is
// active (its own update handlers come first and may disable or check them).
const std::vector<int> kRealTimeViewCommands = {
    kExportRtCsv, kRtOverlaySet, kRtOverlayDelete, kRtOverlayLoad, kRtOverlaySave, kOverlayDifference,
    kFitGraphTop, kAxisLin, kAxisLog, kAxisOctSmoothing, kAxisOctBands, kRes1, kRes2, kRes3, kRes6, kRes9, kRes12,
    kRes24, kScaleDbFs, kScaleDbV, kScalePsd, kDbV, kDbu, kDbRe20uPa, kDbRe1Pa, kWeightNone, kWeightA, kWeightB,
    kWeightC, kRmsLevel, kDistortion, kDistortionNoise, kSpectrumScaling, kGraphSetup, kSplPerV, kSplPer283V, kPaPerV,
    kFilePrint, kFilePrintDirect, kFilePrintPreview,
};

// The position is the stored generator type, in both directions: SetChoice shows it and OnChoice
// writes it back. The frequency-response bar takes only the first six, so inserting an entry
// shifts the meaning of stored values.
const char* const kGeneratorKinds[] = {"External", "White noise", "Pink noise", "PN white", "PN pink",
                                       "PN speech", "Sine",     "Two Sine",   "Multitone", "Jitter test"};
// Positions are converted by SampleRateToIndex and IndexToSampleRate, so this list must keep the
// same order as those two.
const char* const kRates[] = {"8000", "11025", "16000", "22050", "32000", "44100", "48000", "88200", "96000", "192000"};
const char* const kFftSizes[] = {"4096", "8192", "16384", "32768", "65536", "131072"};
// The position is the window type that OnChoice hands to WinMake, with no conversion between.
const char* const kWindows[] = {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop"};
// The frequency-response bar is built with the first three only, leaving out Peak Hold.
const char* const kAveragingNames[] = {"None", "Linear", "Exp", "Peak Hold"};
const char* const kIrFftSizes[] = {"1k", "2k", "4k", "8k", "16k", "32k", "64k", "128k", "256k"};
// The position is stored unconverted as gateWindow, unlike the FFT sizes above, which go through
// index functions.
const char* const kGateWindows[] = {"Uniform", "Hann 12%", "Hann 25%", "Hann 50%"};

// `items` is a bare pointer, so `n` must not exceed the array's length; a smaller `n` offers just
// the first entries. A null label adds no text in front of the choice.
wxChoice* AddChoice(wxPanel* bar, wxSizer* s, int id, const char* label, const char* const* items, int n) {
    if (label) s->Add(new wxStaticText(bar, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    auto* c = new wxChoice(bar, id);
    for (int i = 0; i < n; ++i) c->Append(wxString::FromUTF8(items[i]));
    s->Add(c, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    return c;
}

wxButton* AddButton(wxPanel* bar, wxSizer* s, int id, const char* label) {
    auto* b = new wxButton(bar, id, wxString::FromUTF8(label), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // The sizer's direction picks the flags: in a row the button is centred vertically, in a
    // column it is stretched to the column's width, where vertical centring would have no effect.
    auto* box = dynamic_cast<wxBoxSizer*>(s);
    const bool across = box && box->GetOrientation() == wxHORIZONTAL;
    s->Add(b, 0, (across ? int(wxALIGN_CENTER_VERTICAL) : int(wxEXPAND)) | wxALL, 2);
    return b;
}

// The search starts at the given bar because ids such as kFftSize and kSampleRate occur on two
// bars. A value the list does not hold clears the selection instead of showing a wrong entry:
// averaging type 3 appears blank on the frequency-response bar, which has entries 0 to 2.
// SetSelection sends no event, so OnChoice does not run.
void SetChoice(wxPanel* bar, int id, int selection) {
    if (!bar) return;
    if (auto* c = dynamic_cast<wxChoice*>(bar->FindWindow(id))) {
        if (selection >= 0 && selection < static_cast<int>(c->GetCount())) c->SetSelection(selection);
        else c->SetSelection(wxNOT_FOUND);
    }
}

}  // namespace

// Built from the window lookups at each call; the constructor binds the result to OnNotBuilt.
std::vector<int> SorvPendingCommands() {
    std::vector<int> pending;
    for (int c : kPending)
        if (!SorvAnalysisWindow(c) && !SorvFrameWindow(c)) pending.push_back(c);
    return pending;
}

// `profile` may be null, and the placement is then neither loaded nor saved.
CMainFrame::CMainFrame(wxDocManager* manager, plat::Profile* profile)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, wxS("Sorv"), wxDefaultPosition, wxSize(900, 650)), profile_(profile) {
    SetMinSize(wxSize(450, 350));
    SetIcon(SorvProgramIcon());
    // Makes the view of a mode, or returns null when its OnCreate fails, which lets SwitchMode
    // stay in the old mode. The maker is a member, so it can be replaced.
    makeView = [](int mode, wxDocument* doc) -> wxView* {
        wxView* view = nullptr;
        if (mode == kModeImpulseResponse) view = new CPirView;
        else if (mode == kModeSpectrum) view = new CVamView;
        else if (mode == kModeFr1) view = new CCorrView;
        else if (mode == kModeFr2) view = new CCtfView;
        else view = new CPendingView(ModeLayoutOf(mode) ? ModeLayoutOf(mode)->name : "");
        // This also appends the view to the document's view list, behind the one in use.
        // ActiveView takes the first entry, so it goes on returning the old view until that is
        // deleted.
        view->SetDocument(doc);
        if (!view->OnCreate(doc, 0)) {
            delete view;
            return nullptr;
        }
        return view;
    };

    // The toolkit takes window ids only below 0x7FFF: toolbar and status bar get their own.
    CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    LoadToolbar(kToolbarIr);
    wxStatusBar* status = CreateStatusBar(4);
    // Each text pane holds the widest text it can show, at the status bar's font.
    int widths[4] = {-1, 0, 0, 0};
    // Pane 0 keeps the width -1, which makes it take the space left by the three fixed panes.
    for (int pane = 1; pane <= 3; ++pane) {
        int widest = 0;
        for (const std::string& text : StatusPaneTexts(pane))
            widest = std::max(widest, status->GetTextExtent(wxString::FromUTF8(text)).x);
        // A widest text of 100 pixels gives a pane of 124.
        widths[pane] = widest + kStatusPanePadding;
    }
    status->SetStatusWidths(4, widths);
    SetStatusText(wxString::FromUTF8(InputLevelText('L', 0)), 1);
    SetStatusText(wxString::FromUTF8(InputLevelText('R', 0)), 2);
    SetStatusText(wxString::FromUTF8(ModeLayoutOf(kModeImpulseResponse)->paneText), 3);

    // The bars come before the layout and refresh calls below, which use the bar map, the view
    // area and the delay fields.
    CreateBars();
    SetMenuById(kMenuIr);
    SetAcceleratorTable(SorvAcceleratorTable());
    // Showing and hiding comes first, because RefreshAnalyzerBars fills only bars that are shown.
    ApplyModeLayout(*ModeLayoutOf(kModeImpulseResponse));
    RefreshAnalyzerBars();
    RefreshIrBar();

    // One pair of handlers serves all modes; they recover the mode from the event's id with
    // CommandNumber.
    for (int m : kModes) {
        Bind(wxEVT_MENU, &CMainFrame::OnMode, this, CommandId(m));
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateMode, this, CommandId(m));
    }
    for (int c : SorvPendingCommands()) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnNotBuilt, this, CommandId(c));
    // The init capture copies the opener into the handler, which runs long after the loop variable
    // is gone.
    for (const auto& [command, open] : SorvFrameWindows())
        Bind(wxEVT_MENU, [this, open = open](wxCommandEvent&) { open(this); }, CommandId(command));
    BindRealTimeViewCommands();
    SorvBindAudioDevices(*this);
    SorvBindCalibrate(*this);
    BindSetupCommands();
    BindFileCommands();
    Bind(wxEVT_MENU, &CMainFrame::OnSaveAsPir, this, CommandId(kSaveAsPir));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateSaveAsPir, this, CommandId(kSaveAsPir));
    Bind(wxEVT_MENU, &CMainFrame::OnUse64BitFft, this, CommandId(kUse64BitFft));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUse64BitFft, this, CommandId(kUse64BitFft));
    Bind(wxEVT_MENU, &CMainFrame::OnColorsAndGrid, this, CommandId(kColorsAndGrid));
    Bind(wxEVT_MENU, &CMainFrame::OnRecorderRun, this, CommandId(kRecorderRun));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateRecorderRun, this, CommandId(kRecorderRun));
    Bind(wxEVT_MENU, &CMainFrame::OnGeneratorRun, this, CommandId(kGeneratorRun));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateGeneratorRun, this, CommandId(kGeneratorRun));
    Bind(wxEVT_MENU, &CMainFrame::OnViewTimeRecord, this, CommandId(kViewTimeRecord));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateViewTimeRecord, this, CommandId(kViewTimeRecord));
    Bind(plat::EVT_POSTED_MESSAGE, &CMainFrame::OnInputBlockReady, this, UM_INPUT_BLOCK_READY);
    Bind(plat::EVT_POSTED_MESSAGE, &CMainFrame::OnDeviceStopped, this, audio::UM_DEVICE_STOPPED);
    // The loop is told where to post only now, after the handlers of both posted messages are
    // bound.
    loop.SetWindow(post_.Handle());
    Bind(wxEVT_MENU, &CMainFrame::OnRecorderStop, this, CommandId(kRecorderStop));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateRecorderStop, this, CommandId(kRecorderStop));
    Bind(wxEVT_MENU, &CMainFrame::OnGeneratorStop, this, CommandId(kGeneratorStop));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateGeneratorStop, this, CommandId(kGeneratorStop));
    Bind(wxEVT_MENU, &CMainFrame::OnCopyWindow, this, CommandId(kCopyWindow));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunPrintSetup(this); }, CommandId(kPrintSetup));
    Bind(wxEVT_MENU, &CMainFrame::OnAnalysisParameters, this, CommandId(kAnalysisParameters));
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSysColourChanged, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    // Bound without an id: choice events travel up from the bars, and OnChoice sorts them by id.
    // The buttons and spins below work the same way.
    Bind(wxEVT_CHOICE, &CMainFrame::OnChoice, this);
    Bind(wxEVT_TEXT, &CMainFrame::OnDelayText, this, kPhaseDelay);
    Bind(wxEVT_TEXT, &CMainFrame::OnDelayText, this, kFrDelay);
    Bind(wxEVT_BUTTON, &CMainFrame::OnBarButton, this);
    Bind(wxEVT_SPIN_UP, &CMainFrame::OnSpin, this);
    Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnSpin, this);

    // Last, so that a stored placement replaces the default size of 900 by 650.
    if (profile_) LoadPlacement(kSettings);
}

CMainFrame::~CMainFrame() = default;

// Refills the one toolbar from a list of command numbers, in which 0 stands for a separator.
void CMainFrame::LoadToolbar(int id) {
    wxToolBar* tb = GetToolBar();
    if (!tb) return;
    tb->ClearTools();
    for (int command : SorvToolbarButtons(id)) {
        if (command == 0) {
            tb->AddSeparator();
            continue;
        }
        // Mode buttons and the black-and-white switch show a state, so they must be check tools;
        // OnUpdateMode calls Check on the mode commands.
        const wxItemKind kind = (command == kBwBackground || ModeLayoutOf(command)) ? wxITEM_CHECK : wxITEM_NORMAL;
        tb->AddTool(CommandId(command), wxString::FromUTF8(SorvToolTip(command)), SorvToolBitmap(command), wxString::FromUTF8(SorvToolTip(command)), kind);
    }
    // wxWidgets needs this after tools change, or the new buttons do not appear properly.
    tb->Realize();
}

// Builds the five bars once, for the life of the frame; changing the mode only shows or hides
// them. The root panel holds the top bars above a row made of the view area and the right-hand
// bars.
void CMainFrame::CreateBars() {
    auto* root = new wxPanel(this);
    auto* vertical = new wxBoxSizer(wxVERTICAL);
    topBars_ = new wxBoxSizer(wxVERTICAL);
    rightBars_ = new wxBoxSizer(wxVERTICAL);
    // Enters each bar in bars_ under its id, where Bar and ApplyModeLayout look for it. `top`
    // decides both the place and the direction of the sizer, and AddButton reads its alignment
    // from that direction.
    auto makeBar = [&](int id, bool top) {
        auto* bar = new wxPanel(root, wxID_ANY);
        bar->SetName(wxString::Format(wxS("bar%d"), id));
        bars_[id] = bar;
        auto* s = new wxBoxSizer(top ? wxHORIZONTAL : wxVERTICAL);
        bar->SetSizer(s);
        (top ? topBars_ : rightBars_)->Add(bar, 0, wxEXPAND);
        return std::pair{bar, s};
    };
    {
        auto [bar, s] = makeBar(kBarAnalyzer, true);
        AddChoice(bar, s, kGenerator, "Generator", kGeneratorKinds, 10);
        AddChoice(bar, s, kSampleRate, "Rate", kRates, 10);
        AddChoice(bar, s, kFftSize, "FFT", kFftSizes, 6);
        AddChoice(bar, s, kWindow, "Window", kWindows, 7);
        AddChoice(bar, s, kAveraging, "Averaging", kAveragingNames, 4);
        AddButton(bar, s, kReset, "Reset");
    }
    {
        auto [bar, s] = makeBar(kBarFr, true);
        // Six entries end the list at "PN speech", so the sine, multitone and jitter signals are
        // offered on the analyzer bar alone.
        AddChoice(bar, s, kFrGenerator, "Generator", kGeneratorKinds, 6);
        AddChoice(bar, s, kSampleRate, "Rate", kRates, 10);
        AddChoice(bar, s, kFftSize, "FFT", kFftSizes, 6);
        AddChoice(bar, s, kAveraging, "Averaging", kAveragingNames, 3);
        s->Add(new wxStaticText(bar, wxID_ANY, wxS("Delay(ms)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
        frDelay_ = new wxTextCtrl(bar, kFrDelay, wxS(""), wxDefaultPosition, wxSize(80, -1));
        frDelay_->SetMaxLength(11);
        s->Add(frDelay_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        AddButton(bar, s, kReset, "Reset");
    }
    {
        auto [bar, s] = makeBar(kBarIr, true);
        AddChoice(bar, s, kIrFftSize, "FFT size", kIrFftSizes, 9);
        AddChoice(bar, s, kGateWindow, "Gate window", kGateWindows, 4);
        s->Add(new wxStaticText(bar, wxID_ANY, wxS("Delay for phase estimation (ms)")), 0,
               wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
        phaseDelay_ = new wxTextCtrl(bar, kPhaseDelay, wxS(""), wxDefaultPosition, wxSize(80, -1));
        phaseDelay_->SetMaxLength(11);
        s->Add(phaseDelay_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        AddButton(bar, s, kGetDelay, "Get");
        AddButton(bar, s, kZeroDelay, "Zero");
        AddButton(bar, s, kInvertButton, "Inv");
        AddButton(bar, s, kCursorMax, "Max");
    }
    {
        auto [bar, s] = makeBar(kBarIrView, false);
        s->Add(new wxStaticText(bar, wxID_ANY, wxS("Marker")), 0, wxALL, 2);
        AddButton(bar, s, kSetButton, "Set");
        AddButton(bar, s, kDelButton, "Del");
        AddBarSpin(bar, s, kIdOffsetSpin, "Offset");
        AddButton(bar, s, kIdOffsetNull, "Null");
        AddBarSpin(bar, s, kIdGainSpin, "Gain");
        AddButton(bar, s, kIdGainMax, "Max");
        AddButton(bar, s, kIdGainMin, "Min");
        AddBarSpin(bar, s, kIdZoomSpin, "Zoom");
        AddButton(bar, s, kIdZoomMax, "Max");
        AddButton(bar, s, kIdZoomMin, "Min");
        AddBarSpin(bar, s, kIdScrollSpin, "Scroll");
    }
    {
        // The real-time views take the axis steps and the graph setup when they come.
        auto [bar, s] = makeBar(kBarAxis, false);
        AddBarSpin(bar, s, kSpinTop, "Top");
        AddBarSpin(bar, s, kSpinRange, "Range");
        AddBarSpin(bar, s, kSpinFrHigh, "FrHigh");
        AddBarSpin(bar, s, kSpinFrLow, "FrLow");
        AddButton(bar, s, kFitButton, "Fit");
        // Shares its id with the graph setup menu command, yet a button sends wxEVT_BUTTON and not
        // wxEVT_MENU. OnBarButton therefore has to handle it as well as the menu binding.
        AddButton(bar, s, CommandId(kGraphSetup), "Set");
    }
    viewArea_ = new wxPanel(root, wxID_ANY);
    viewSizer_ = new wxBoxSizer(wxVERTICAL);
    viewArea_->SetSizer(viewSizer_);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 gives the view area the width that the right-hand bars leave over.
    middle->Add(viewArea_, 1, wxEXPAND);
    middle->Add(rightBars_, 0, wxEXPAND);
    vertical->Add(topBars_, 0, wxEXPAND);
    vertical->Add(middle, 1, wxEXPAND);
    root->SetSizer(vertical);
}

// Uses find, as operator[] would enter a null bar for an unknown id, and ApplyModeLayout would
// then call Show on it.
wxPanel* CMainFrame::Bar(int id) const {
    auto it = bars_.find(id);
    return it == bars_.end() ? nullptr : it->second;
}

// The window must be a child of viewArea_, as a sizer requires of the windows it lays out. During
// a mode change the old window can still be in the sizer; SwitchMode hides and detaches it.
void CMainFrame::AttachViewWindow(wxWindow* window) {
    viewSizer_->Add(window, 1, wxEXPAND);
    viewArea_->Layout();
}

void CMainFrame::ApplyModeLayout(const ModeLayout& layout) {
    for (auto& [id, bar] : bars_) bar->Show(layout.IsBarShown(id));
    // The level panes belonged to the last mode's run: a new mode starts without them.
    ShowInputLevels(0, 0);
    SetStatusText(wxString::FromUTF8(layout.paneText), 3);
    // Hidden bars give up their space only at a new layout, and it must start at the root because
    // both bar groups and the view area share it.
    if (wxWindow* root = viewArea_->GetParent()) root->Layout();
}

// Takes the document's first view and not the manager's current one, so it does not depend on
// which view was activated. Null without a document.
wxView* CMainFrame::ActiveView() const {
    CVamDoc* doc = Doc();
    return doc ? doc->GetFirstView() : nullptr;
}

// Null when another kind of view is active, so callers use this, like RtView, as the test of
// whether a command applies.
CPirView* CMainFrame::PirView() const { return dynamic_cast<CPirView*>(ActiveView()); }

RealTimeView* CMainFrame::RtView() const { return dynamic_cast<RealTimeView*>(ActiveView()); }

void CMainFrame::BindRealTimeViewCommands() {
    // RtView is asked at each update, so one binding in the constructor stays right through later
    // mode changes.
    for (int c : kRealTimeViewCommands)
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(RtView() != nullptr); }, CommandId(c));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (RealTimeView* v = RtView()) v->EditGraphSetup();
    }, CommandId(kGraphSetup));
    // Copy and the black-and-white background belong to the views; a view
    // not built yet has neither.
    // The input cross-correlation is the dual-channel view's; elsewhere disabled.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, CommandId(kCrossCorrelation));
    for (int c : {kEditCopy, kBwBackground})
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            // Skip leaves the state to other handlers; only a pending view is decided here.
            if (dynamic_cast<CPendingView*>(ActiveView())) e.Enable(false);
            else e.Skip();
        }, CommandId(c));
}

// Recolours a real-time view only. The callers treat a CPirView separately, through SetBlackWhite
// and SetColor.
void CMainFrame::ApplyViewPalette() {
    if (RealTimeView* v = RtView()) {
        if (SorvIsBWBkgColorGet()) v->ApplyBwPalette();
        else v->ApplyColorPalette();
        if (v->Canvas()) v->Canvas()->Refresh();
    }
}

// The first CVamDoc of the document manager, looked up at each call so that no pointer outlives
// the document. Null without a manager or a document.
CVamDoc* CMainFrame::Doc() const {
    wxDocManager* m = GetDocumentManager();
    if (!m) return nullptr;
    for (wxDocument* d : m->GetDocumentsVector())
        if (auto* doc = dynamic_cast<CVamDoc*>(d)) return doc;
    return nullptr;
}

// Returns the shared record itself, so writing through the reference changes the program's
// settings. Every mode but the spectrum one gets the transfer-function setup, the impulse-response
// mode included.
AnalyzerSetup& CMainFrame::Setup() const {
    return mode_ == kModeSpectrum ? *SorvSpectrumSetupGet() : *SorvTfSetupGet();
}

// Moves the keyboard focus from a bar control back to the view; otherwise the arrow keys would go
// on changing the choice just used.
void CMainFrame::FocusView() {
    if (wxView* v = ActiveView())
        if (wxWindow* w = v->GetFrame()) w->SetFocus();
}

void CMainFrame::UpdateTitle() { UpdateFrameTitle(*this, Doc(), "Sorv", title_); }

void CMainFrame::OnIdle(wxIdleEvent& e) {
    UpdateTitle();
    // Lets the other idle handlers run as well.
    e.Skip();
}

// ---- Members used by the real-time loop and the dialogs --------------------------

void CMainFrame::ResetAveraging() {
    // The loop may still point at a former document's buffers, so it is connected before it acts.
    ConnectLoop();
    loop.ResetAveraging(LoopMode());
}

// Modes other than the spectrum and kModeFr1 give kFr2, even the impulse-response mode, which has
// no loop mode of its own. That is why the run commands, Restart and OnInputBlockReady test
// realTime first.
AcqMode CMainFrame::LoopMode() const {
    if (mode_ == kModeSpectrum) return AcqMode::kSpectrum;
    return mode_ == kModeFr1 ? AcqMode::kFr1 : AcqMode::kFr2;
}

// Points the loop at the buffers of the current document. Callers may call it freely: with the
// same document it returns at once.
void CMainFrame::ConnectLoop() {
    CVamDoc* doc = Doc();
    // The second test matters without a document: null equals null, but the target is still
    // rebuilt, leaving its document fields at their defaults instead of pointing into a document
    // that is gone.
    if (doc == loopDoc_ && doc) return;
    loopDoc_ = doc;
    AcqLoopTarget t;
    if (doc) {
        t.left = doc->leftChannel;
        t.right = doc->rightChannel;
        t.acquisition = &doc->acquisition;
        t.generator = &doc->generator;
        t.newData = &doc->newData;
        t.updateViews = [doc] { doc->UpdateAllViews(); };
    }
    t.showLevels = [this](float l, float r) { ShowInputLevels(l, r); };
    t.resetView = [this] {
        // Queued rather than processed at once, so the view resets after the loop's current step
        // has returned. QueueEvent takes ownership of the event.
        if (wxView* v = ActiveView()) v->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, kReset));
    };
    loop.SetTarget(std::move(t));
}

// Copies the settings into whichever analyzer bar is shown; a hidden one is filled when its mode
// is entered, since SwitchMode calls this after the layout.
void CMainFrame::RefreshAnalyzerBars() {
    const GenParams& gen = *SorvGenParamsGet();
    const AnalyzerSetup& s = Setup();
    if (wxPanel* bar = Bar(kBarAnalyzer); bar && bar->IsShown()) {
        SetChoice(bar, kGenerator, gen.spectrumGenType);
        SetChoice(bar, kFftSize, FftSizeToIndex(s.fftLength));
        SetChoice(bar, kSampleRate, SampleRateToIndex(s.sampleRate));
        SetChoice(bar, kWindow, s.windowType);
        SetChoice(bar, kAveraging, s.averagingType);
    }
    if (wxPanel* bar = Bar(kBarFr); bar && bar->IsShown()) {
        SetChoice(bar, kFrGenerator, gen.tfGenType);
        SetChoice(bar, kFftSize, FftSizeToIndex(s.fftLength));
        SetChoice(bar, kSampleRate, SampleRateToIndex(s.sampleRate));
        SetChoice(bar, kAveraging, s.averagingType);
        // In this mode the delay cannot be edited and its text is left as it was.
        if (mode_ == kModeFr1) {
            frDelay_->Disable();
        } else {
            frDelay_->Enable();
            // ChangeValue sends no text event. SetValue would end in OnDelayText, which closes the
            // devices at each refresh.
            frDelay_->ChangeValue(wxString::FromUTF8(plat::FormatFixed(s.delayMs, 3)));
        }
    }
}

// Unlike the analyzer bars, this one is filled whether it is shown or not.
void CMainFrame::RefreshIrBar() {
    const PirAnalysisParams& p = *SorvPirAnalysisParamsGet();
    SetChoice(Bar(kBarIr), kIrFftSize, AnalysisFftLenToIndex(p.fftLength));
    SetChoice(Bar(kBarIr), kGateWindow, p.gateWindow);
    phaseDelay_->ChangeValue(wxString::FromUTF8(plat::FormatFixed(p.phaseDelayMs, 3)));
}

void CMainFrame::SetDelayMs(double ms) {
    // The setting keeps the full value and only the text is rounded: 1.23456 is stored, 1.235
    // shown. As ChangeValue sends no event, the rounded text is not read back.
    Setup().delayMs = ms;
    frDelay_->ChangeValue(wxString::FromUTF8(plat::FormatFixed(ms, 3)));
}

// Without a menu bar for the id, the present one stays.
void CMainFrame::SetMenuById(int menuId) {
    wxMenuBar* bar = SorvMakeMenuBar(menuId);
    if (!bar) return;
    wxFileHistory* history = GetDocumentManager() ? GetDocumentManager()->GetFileHistory() : nullptr;
    // The recent-files list must let go of the old File menu before SetMenuBar destroys it, or it
    // would keep a pointer to a dead menu. Menu 0 has to be the File menu in each menu bar.
    if (history)
        if (wxMenuBar* old = GetMenuBar()) history->RemoveMenu(old->GetMenu(0));
    SetMenuBar(bar);  // the previous bar is destroyed
    if (history) {
        wxMenu* file = bar->GetMenu(0);
        // UseMenu makes later additions reach this menu; the next call enters the files already
        // known, in this menu only.
        history->UseMenu(file);
        history->AddFilesToMenu(file);
    }
}

void CMainFrame::ShowInputLevels(float peakLeft, float peakRight) {
    SetStatusText(wxString::FromUTF8(InputLevelText('L', peakLeft)), 1);
    SetStatusText(wxString::FromUTF8(InputLevelText('R', peakRight)), 2);
}

void CMainFrame::LoadPlacement(const std::string& section) {
    if (profile_) plat::LoadFramePlacement(*this, *profile_, section);
}

void CMainFrame::SavePlacement(const std::string& section) {
    if (profile_) plat::SaveFramePlacement(*this, *profile_, section);
}

// ---- The mode switch ------------------------------------------------------------

void CMainFrame::SwitchMode(int mode) {
    // An unknown number or the present mode changes nothing. Otherwise the order below is: offer
    // the conversion, make the new view, change the bars, stop the audio, then exchange the views.
    const ModeLayout* layout = ModeLayoutOf(mode);
    if (!layout || mode == mode_) return;
    CVamDoc* doc = Doc();
    wxView* old = ActiveView();
    if (mode == kModeImpulseResponse && unconvertedFr) {
        // Yes: the frequency-response view's response becomes the document's
        // impulse response before the impulse-response view is made.
        const int answer = plat::MessageBox("Convert to impulse response?", wxYES_NO | wxICON_QUESTION, this);
        // Any answer but Yes still changes the mode, only without converting. This has to happen
        // while the old view is active, since RtView finds it through the document.
        if (answer == wxYES)
            if (RealTimeView* v = RtView()) v->MakeImpulseResponse();
    }
    // The new view first: when it cannot be made the frame stays in the old mode.
    wxView* view = doc && makeView ? makeView(mode, doc) : nullptr;
    // Reached without a document too. Up to here neither the mode, the bars nor the audio has been
    // touched.
    if (!view) return;

    // Noted before mode_ is overwritten. The toolbar is reloaded only on crossing between the
    // impulse response and the real-time group: going from the spectrum to kModeFr1 keeps it.
    const bool fromRealTime = mode_ != kModeImpulseResponse;
    mode_ = mode;
    if (fromRealTime != layout->realTime) LoadToolbar(layout->toolbar);
    ApplyModeLayout(*layout);
    // Needs the new mode_, because Setup picks its record by it, and the new layout, because
    // hidden bars are skipped.
    if (layout->realTime) RefreshAnalyzerBars();
    else RefreshIrBar();

    // Both directions stop before the channel buffers are cleared, so that the old mode's run does
    // not carry on into the new view.
    GenStopOutput();
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    doc->ClearChannelBuffers();

    if (old && old->GetFrame()) old->GetFrame()->Hide();
    // Called directly, so it reaches the new view alone, and after the buffers have been cleared.
    view->OnUpdate(nullptr, nullptr);  // its initial update
    if (GetDocumentManager()) GetDocumentManager()->ActivateView(view, true);
    if (old) {
        wxWindow* oldWindow = old->GetFrame();
        // Detach only takes the window out of the layout; it does not destroy it.
        if (oldWindow) viewSizer_->Detach(oldWindow);
        // With the old view gone, the new one is first in the document's list and ActiveView
        // returns it. Deleting before the new view existed would have emptied the list, at which
        // wxWidgets by default closes the document.
        delete old;  // a pending view's window goes with it
    }
    viewArea_->Layout();
    SetMenuById(layout->menu);
    // Entering a real-time mode drops the mark of an unconverted response, so the conversion is
    // not offered until the mark is set again.
    if (layout->realTime) unconvertedFr = 0;
    FocusView();
}

void CMainFrame::OnMode(wxCommandEvent& e) { SwitchMode(CommandNumber(e.GetId())); }

void CMainFrame::OnUpdateMode(wxUpdateUIEvent& e) { e.Check(CommandNumber(e.GetId()) == mode_); }

// ---- Commands ---------------------------------------------------------------------

void CMainFrame::OnAnalysisParameters(wxCommandEvent&) {
    CPirAnalParDlg dlg(this);
    if (dlg.ShowModal() == wxID_OK) RefreshIrBar();
}

void CMainFrame::OnNotBuilt(wxUpdateUIEvent& e) { e.Enable(false); }

void CMainFrame::BindSetupCommands() {
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The hooks let the generator dialog update the bars and restart a run without knowing the
        // frame. The flags are the open states from before the devices were closed, as Restart
        // expects them.
        GenConfigureHooks hooks;
        hooks.refreshBars = [this] { RefreshAnalyzerBars(); };
        hooks.restart = [this](bool inputWasOpen, bool outputWasOpen) { Restart(inputWasOpen, outputWasOpen); };
        SorvGeneratorConfigure(this, hooks);
    }, CommandId(kGeneratorConfigure));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SorvGeneratorSaveWav(this); }, CommandId(kGeneratorSaveWav));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(SorvCanSaveGeneratorFile()); },
         CommandId(kGeneratorSaveWav));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SorvFrCompensationDialog(this); }, CommandId(kFrCompensation));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
        e.Enable(SorvCanEditFrCompensation());
        e.Check(theFrComp.useComp != 0);
    }, CommandId(kFrCompensation));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The spectrum mode has a dialog of its own; the others share one, told by a flag whether
        // this is kModeFr2. Cancelling either one returns before anything is refreshed.
        if (mode_ == kModeSpectrum) {
            CAnalysisSetup dlg(this);
            if (dlg.ShowModal() != wxID_OK) return;
        } else if (SorvTfMeasureSetupDialog(this, mode_ == kModeFr2) != wxID_OK) {
            return;
        }
        RefreshAnalyzerBars();
        if (RealTimeView* v = RtView()) v->SetupChanged();
        Refresh();  // the view redraws, erased
    }, CommandId(kMeasurementSetup));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
        e.Enable(SorvCanEditMeasurementSetup());
    }, CommandId(kMeasurementSetup));
}

void CMainFrame::BindFileCommands() {
    // New and Open reuse the one document (CVamDocManager); each asks first
    // whether the changes are to be saved.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (wxDocManager* m = GetDocumentManager()) m->CreateDocument(wxString(), wxDOC_NEW);
    }, CommandId(kFileNew));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // With an empty path and without wxDOC_NEW, the manager asks the user for the file.
        if (wxDocManager* m = GetDocumentManager()) m->CreateDocument(wxString(), 0);
    }, CommandId(kFileOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (CVamDoc* doc = Doc()) doc->Save();
    }, CommandId(kFileSave));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (CVamDoc* doc = Doc()) doc->SaveAs();
    }, CommandId(kFileSaveAs));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        SorvAboutDlg dlg(this);
        dlg.ShowModal();
    }, wxID_ABOUT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { plat::OpenHelp("Sorv", this); }, wxID_HELP);
}

void CMainFrame::OnUpdateSaveAsPir(wxUpdateUIEvent& e) {
    // A frequency-response mode saves only a response that was measured; the
    // analyser has none to save.
    const RealTimeView* v = RtView();
    e.Enable(mode_ == kModeImpulseResponse || (mode_ != kModeSpectrum && v && v->HasResponse()));
}

void CMainFrame::OnSaveAsPir(wxCommandEvent&) {
    if (mode_ == kModeSpectrum) return;
    CVamDoc* doc = Doc();
    if (!doc) return;
    // Null means that the document already holds the impulse response and needs no conversion. The
    // tests of OnUpdateSaveAsPir are repeated here, so the command does not rely on the menu
    // state.
    RealTimeView* fr = mode_ == kModeImpulseResponse ? nullptr : RtView();
    if (mode_ != kModeImpulseResponse && (!fr || !fr->HasResponse())) return;
    FileChoice choice{true, "Pir", "Pir Files (*.Pir)", "*.Pir;*.pir", "Untitled.pir", false};
    const auto path = ChooseFile(choice, this);
    if (!path) return;
    // Converted only after a file was chosen, so cancelling leaves the document as it was.
    if (fr) fr->MakeImpulseResponse();
    if (!doc->SaveToPath(*path)) return;
    // Reached only after a successful write; a failed one keeps the mark, and SwitchMode can still
    // offer the conversion.
    unconvertedFr = 0;
}

void CMainFrame::OnUse64BitFft(wxCommandEvent&) { FftSetDoublePrecision(FftIsDoublePrecision() ? 0 : 1, 262144); }

void CMainFrame::OnUpdateUse64BitFft(wxUpdateUIEvent& e) {
    // Blocked while input runs, so that the precision does not change in the middle of a
    // measurement.
    e.Enable(!audio::WaveIsInputOpen());
    e.Check(FftIsDoublePrecision() != 0);
}

void CMainFrame::OnColorsAndGrid(wxCommandEvent&) {
    CColorDlg dlg(SorvIsBWBkgColorGet(), this);
    if (dlg.ShowModal() != wxID_OK) return;
    // This block serves the impulse-response view and ApplyViewPalette below the real-time ones;
    // each tests the active view and leaves others alone.
    if (CPirView* v = PirView()) {
        if (SorvIsBWBkgColorGet()) v->SetBlackWhite();
        else v->SetColor();
        if (v->Canvas()) v->Canvas()->Refresh();
    }
    ApplyViewPalette();
}

// Closes what is open, in the order asked for. A change of generator closes the output first;
// stopping, a new rate or a new FFT length closes the input first.
void CMainFrame::CloseDevices(bool inputFirst) {
    if (inputFirst) {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
    } else {
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
    }
}

void CMainFrame::OnRecorderRun(wxCommandEvent&) {
    // ModeLayoutOf may return null for an unknown number, but SwitchMode sets mode_ only after it
    // has found a layout.
    if (!ModeLayoutOf(mode_)->realTime) return;
    ConnectLoop();
    loop.RecorderRun(LoopMode());
}
void CMainFrame::OnUpdateRecorderRun(wxUpdateUIEvent& e) {
    // Available only while the input is closed, so a run cannot be started on top of another.
    e.Enable(ModeLayoutOf(mode_)->realTime && !audio::WaveIsInputOpen());
}

void CMainFrame::OnGeneratorRun(wxCommandEvent&) {
    if (!ModeLayoutOf(mode_)->realTime) return;
    ConnectLoop();
    loop.GeneratorRun(LoopMode());
}
void CMainFrame::OnUpdateGeneratorRun(wxUpdateUIEvent& e) {
    // Looks at the output alone: a recording without generator output does not block it.
    e.Enable(ModeLayoutOf(mode_)->realTime && !audio::WaveIsOutputOpen());
}

void CMainFrame::OnViewTimeRecord(wxCommandEvent&) {
    CVamDoc* doc = Doc();
    // Refused during input, when the loop is working on the same acquisition record.
    if (!doc || !ModeLayoutOf(mode_)->realTime || audio::WaveIsInputOpen()) return;
    ShowTimeRecord(this, doc->acquisition, doc->acquisition.inputChannel);
}
void CMainFrame::OnUpdateViewTimeRecord(wxUpdateUIEvent& e) {
    e.Enable(ModeLayoutOf(mode_)->realTime && !audio::WaveIsInputOpen());
}

void CMainFrame::OnInputBlockReady(plat::PostedMessageEvent&) {
    // A block posted before a mode change can still arrive after it, and is dropped here.
    if (!ModeLayoutOf(mode_)->realTime) return;
    ConnectLoop();
    loop.OnInputBlockReady(LoopMode());
}

void CMainFrame::OnRecorderStop(wxCommandEvent&) { CloseDevices(true); }

// The device of the real-time loop went away: Recorder > Stop, and why.
void CMainFrame::OnDeviceStopped(plat::PostedMessageEvent&) {
    // Closing the devices first makes this a one-time message: a second notice finds both closed
    // and returns silently, as does one that arrives after the user has stopped the run.
    if (!audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen()) return;
    CloseDevices(true);
    plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
}
void CMainFrame::OnUpdateRecorderStop(wxUpdateUIEvent& e) { e.Enable(audio::WaveIsInputOpen() != 0); }

void CMainFrame::OnGeneratorStop(wxCommandEvent&) {
    // Stops the output only. The input may run on, so the average starts again without the blocks
    // recorded while the signal played.
    GenStopOutput();
    ResetAveraging();
}
void CMainFrame::OnUpdateGeneratorStop(wxUpdateUIEvent& e) { e.Enable(audio::WaveIsOutputOpen() != 0); }

void CMainFrame::OnCopyWindow(wxCommandEvent&) { CopyBitmapToClipboard(this); }

void CMainFrame::OnClose(wxCloseEvent& e) {
    // Audio stops and the placement is saved before the question about unsaved changes, so both
    // have happened even if the user then cancels the closing.
    GenStopOutput();
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    SavePlacement(kSettings);
    e.Skip();  // the document manager asks about unsaved changes and ends the program
}

void CMainFrame::OnSysColourChanged(wxSysColourChangedEvent& e) {
    e.Skip();
    // Only the colour scheme in use takes the new system colours; the other one is left as it is.
    GraphColors& scheme = SorvIsBWBkgColorGet() ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet();
    const ColorRef face = WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const ColorRef text = WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    scheme.windowBackground = face;
    scheme.windowText = scheme.windowFrame = text;
    // With black text (0) the second frame colour becomes 0x0000C0, so it still differs from
    // windowFrame; with other text colours the two are equal.
    scheme.windowFrame2 = text == 0 ? 0x0000C0 : text;
    if (CPirView* v = PirView()) {
        if (SorvIsBWBkgColorGet()) v->SetBlackWhite();
        else v->SetColor();
        if (v->Canvas()) v->Canvas()->Refresh();
    }
    ApplyViewPalette();
}

// ---- Bar notifications ---------------------------------------------------------------

void CMainFrame::Restart(bool inputWasOpen, bool outputWasOpen) {
    // The flags must be read before the devices are closed; afterwards both would be false and
    // nothing would start again.
    if (!ModeLayoutOf(mode_)->realTime) return;
    ConnectLoop();
    loop.Restart(LoopMode(), inputWasOpen, outputWasOpen);
}

void CMainFrame::OnChoice(wxCommandEvent& e) {
    const int sel = e.GetSelection();
    // Taken before any case closes the devices, for Restart.
    const bool in = audio::WaveIsInputOpen(), out = audio::WaveIsOutputOpen();
    AnalyzerSetup& s = Setup();
    switch (e.GetId()) {
        case kGenerator:
        case kFrGenerator:
            // The devices are closed before the new type is stored, so the restart begins with it
            // from the first block.
            CloseDevices(false);
            if (e.GetId() == kGenerator) SorvGenParamsGet()->spectrumGenType = sel;
            else SorvGenParamsGet()->tfGenType = sel;
            Restart(in, out);
            break;
        case kFftSize:
            // Closed before the length changes, so that no block of the old length meets the new
            // setting.
            CloseDevices(true);
            s.fftLength = IndexToFftSize(sel);
            Restart(in, out);
            break;
        case kSampleRate:
            CloseDevices(true);
            s.sampleRate = IndexToSampleRate(sel);
            if (CVamDoc* doc = Doc()) {
                // The acquisition record keeps its own copy of the rate in Hz and in kHz: 44100 is
                // stored as 44100 and 44.1.
                doc->acquisition.sampleRate = s.sampleRate;
                doc->acquisition.sampleRateKhz = static_cast<float>(s.sampleRate) / 1000.0f;
            }
            Restart(in, out);
            break;
        case kWindow:
            s.windowType = sel;
            // The window table is recomputed for lengths from 1 to 262144 and otherwise left
            // alone. The devices stay open, since only the weighting changes; the average then
            // starts again.
            if (s.fftLength > 0 && s.fftLength <= 262144) WinMake(s.windowType, SorvWindowTableGet(), s.fftLength);
            ResetAveraging();
            FocusView();
            break;
        case kAveraging:
            s.averagingType = sel;
            FocusView();
            ResetAveraging();
            break;
        case kIrFftSize:
            // Only stored here: the view is not redrawn, it just gets the focus back. The gate
            // window below is handled the same way.
            SorvPirAnalysisParamsGet()->fftLength = IndexToAnalysisFftLen(sel);
            FocusView();
            break;
        case kGateWindow:
            SorvPirAnalysisParamsGet()->gateWindow = sel;
            FocusView();
            break;
        default: e.Skip();
    }
}

// Runs at each change of either delay text, so it meets half-typed numbers as well as finished
// ones.
void CMainFrame::OnDelayText(wxCommandEvent& e) {
    const bool phase = e.GetId() == kPhaseDelay;
    wxTextCtrl* edit = phase ? phaseDelay_ : frDelay_;
    // Happens before the text is checked: the first keystroke in this field ends a run, and
    // nothing here starts it again. The phase delay leaves the devices alone.
    if (!phase) CloseDevices(true);
    double v = 0;
    const DelayText r = phase ? CheckDelayText(edit->GetValue().utf8_string(), kPhaseDelayMinMs, kPhaseDelayMaxMs, &v)
                              : CheckDelayText(edit->GetValue().utf8_string(), kFrDelayMinMs, kFrDelayMaxMs, &v);
    if (r == DelayText::kIncomplete) return;  // the start of a number: wait for the rest
    if (r == DelayText::kInvalid) {
        plat::MessageBox(kInvalidNumberText, wxOK | wxICON_EXCLAMATION, this);
        // The stored delay keeps its last valid value and the text stays for correction; the focus
        // goes back because the message box took it.
        edit->SetFocus();
        return;
    }
    // The field is not rewritten with the accepted value, which would disturb the text while it is
    // being typed.
    if (phase) SorvPirAnalysisParamsGet()->phaseDelayMs = static_cast<float>(v);
    else Setup().delayMs = v;
}

// Handles the delay buttons itself and hands the rest to the active view. An id that finds no
// taker is skipped at the end.
void CMainFrame::OnBarButton(wxCommandEvent& e) {
    const int id = e.GetId();
    if (id == kZeroDelay) {
        SorvPirAnalysisParamsGet()->phaseDelayMs = 0;
        RefreshIrBar();
        FocusView();
        return;
    }
    if (id == kGetDelay) {
        CPirView* v = PirView();
        CVamDoc* doc = Doc();
        // The test of the sample rate also protects the division below.
        if (v && doc && v->HasMarker() && doc->params.sampleRate > 0) {
            // The distance in samples becomes milliseconds: marker 1000 and cursor 1480 at 48000
            // Hz give 480 * 1000 / 48000 = 10 ms. The absolute value makes the order of the two
            // irrelevant.
            SorvPirAnalysisParamsGet()->phaseDelayMs = static_cast<float>(
                std::abs(v->nav.marker - v->nav.cursor) * 1000.0 / doc->params.sampleRate);
            RefreshIrBar();
        } else {
            plat::MessageBox("Set marker at zero delay point!", wxOK | wxICON_EXCLAMATION, this);
        }
        FocusView();
        return;
    }
    if (RealTimeView* v = RtView(); v && (id == kFitButton || id == CommandId(kGraphSetup))) {
        if (id == kFitButton) v->FitGraphTop();
        else v->EditGraphSetup();
        return;
    }
    if (id == kReset) {
        // The active real-time view restarts its average.
        if (wxView* v = ActiveView()) v->ProcessEvent(e);
        return;
    }
    if (CPirView* v = PirView()) {
        if (id == kIdOffsetNull || id == kIdGainMax || id == kIdGainMin || id == kIdZoomMax || id == kIdZoomMin ||
            id == kCursorMax) {
            // These buttons carry their whole meaning in the id, so the step is 0; OnSpin uses the
            // same call with a step of 1 or -1.
            v->OnBarControl(id, 0);
            return;
        }
        if (id == kSetButton || id == kDelButton || id == kInvertButton) {
            // These ids go to the view as the original button event, for its own handlers.
            v->ProcessEvent(e);
            return;
        }
    }
    e.Skip();
}

void CMainFrame::OnSpin(wxSpinEvent& e) {
    // Up is -1 and down is 1. Top gets the sign reversed, so an up click calls StepLevelTop(1),
    // while an up click on Range calls StepLevelRange(-1).
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    const int id = e.GetId();
    if (RealTimeView* v = RtView()) {
        switch (id) {
            case kSpinTop: v->StepLevelTop(-delta); return;
            case kSpinRange: v->StepLevelRange(delta); return;
            case kSpinFrHigh: v->StepFreqHigh(delta); return;
            case kSpinFrLow: v->StepFreqLow(delta); return;
            default: break;
        }
    }
    if (CPirView* v = PirView();
        v && (id == kIdOffsetSpin || id == kIdGainSpin || id == kIdZoomSpin || id == kIdScrollSpin)) {
        // The sign is passed on unchanged: an up click on the zoom spin arrives as -1.
        v->OnBarControl(id, delta);
    }
}
