/*
 * Builds the main window and connects its controls, menu commands, step timer and posted messages
 * to the run and the document. Edits in the run bar go straight into the shared record of
 * KorvoRunSetupGet, and FillRunBar copies that record back to the controls. StartRun hands the
 * document's curve to the sweep, which then works through the hooks set in the constructor. A
 * posted record completion or the end of a pause takes it to its next stage. The measuring flag
 * decides which commands are accepted meanwhile.
 */
#include "korvo/core/korvo_main_frame.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/wrapsizer.h>

#include "korvo/core/korvo_doc.h"
#include "korvo/core/korvo_doc_dialogs.h"
#include "korvo/core/korvo_graph_ui.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_run_bar.h"
#include "korvo/core/korvo_setup_cmds.h"
#include "korvo/core/korvo_sweep.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "res/korvo/korvo_ids.h"
#include "res/korvo/korvo_resources.h"
#include "shell/trace/acq_view.h"
#include "shell/core/frame_modes.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/print_setup.h"

using namespace korvo_id;

namespace {

// Commands whose windows are not there yet (disabled): none now.
const std::vector<int> kPending;

// The position in this list is the index that FillRunBar selects and OnStep passes to
// KorvoResolutionOfIndex, so the order must agree with that conversion.
const char* const kStepNames[] = {"1/6 oct", "1/12 oct.", "1/24 oct.", "1/48 oct."};

}  // namespace

// While the list is empty the constructor's loop binds nothing. A command number added to it gets
// its item disabled through OnNotBuilt.
std::vector<int> KorvoPendingCommands() { return kPending; }

namespace korvo {

// The order matters: the bars must exist before FillRunBar writes to them, and the sweep must
// exist before an event can reach the handlers that use it. The close callback given to the base
// class also needs the sweep, so it may run only after construction.
CMainFrame::CMainFrame(wxDocManager* manager, plat::Profile* profile)
    : SingleDocFrame(manager, Setup{"Korvo", wxSize(860, 620), wxSize(450, 350), profile,
                                    [this] { CloseDevices(); }, KorvoColorsRefreshSystem}) {
    SetIcon(KorvoProgramIcon());
    InstallMenus(KorvoMakeMenuBar(), KorvoAcceleratorTable());

    // The toolkit takes window ids only below 0x7FFF: toolbar and status bar get their own.
    CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    LoadToolbarButtons(GetToolBar(), {KorvoToolbarButtons(), KorvoToolTip, KorvoToolBitmap, KorvoToolIsCheck});
    wxStatusBar* status = CreateStatusBar(4);
    const char* const panes[] = {" L:-100.0dB", " R:-100.0dB", " Stepped Sine Response"};
    int widths[4] = {-1, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // Each of the three right-hand panes is as wide as its first text plus 16 pixels of
        // margin; the -1 of pane 0 lets it take the rest of the width.
        widths[i + 1] = status->GetTextExtent(wxString::FromUTF8(panes[i])).x + 16;
        SetStatusText(wxString::FromUTF8(panes[i]), i + 1);
    }
    status->SetStatusWidths(4, widths);

    CreateBars();
    FillRunBar();

    for (int c : KorvoPendingCommands()) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnNotBuilt, this, CommandId(c));
    Bind(wxEVT_MENU, &CMainFrame::OnCsvFormat, this, CommandId(kCsvFormat));
    KorvoBindSetupCommands(*this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { KorvoCopyWindowBitmap(this); }, CommandId(kCopyWindow));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunPrintSetup(this); }, CommandId(kPrintSetup));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    // No context help; F1 is the key of the Help menu's User manual.
    Bind(wxEVT_HELP, [](wxHelpEvent&) {});
    // One handler serves both spins and both directions: it tells the field by the id and the
    // direction by the event type.
    for (int id : {kStartSpin, kStopSpin}) {
        Bind(wxEVT_SPIN_UP, &CMainFrame::OnFrequencySpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnFrequencySpin, this, id);
    }
    Bind(wxEVT_CHOICE, &CMainFrame::OnStep, this, kStepCombo);
    Bind(wxEVT_TEXT, &CMainFrame::OnDelay, this, kDelayEdit);
    Bind(wxEVT_CHECKBOX, &CMainFrame::OnAutoOverlay, this, kAutoOverlayCheck);
    for (int id : {kTopSpin, kRangeSpin, kFrHighSpin, kFrLowSpin}) {
        Bind(wxEVT_SPIN_UP, &CMainFrame::OnGraphSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CMainFrame::OnGraphSpin, this, id);
        // Asked again at each interface update, so the spins become usable as soon as a view sets
        // onGraphSpin and go grey when it is cleared.
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(bool(onGraphSpin)); }, id);
    }
    // Fit and Set of the graph bar are the view's menu commands.
    ForwardButtonsAsMenu({CommandId(kFitGraphTop), CommandId(kGraphSetup)});

    // The stepped-sine run.
    KorvoSweep::Hooks hooks;
    hooks.prepareDocument = [this] {
        CKorvoDoc* doc = Doc();
        if (!doc) return;
        // The automatic overlay keeps the curve the run replaces.
        if (KorvoRunSetupGet()->autoOverlay != 0) doc->SetAsOverlay();
        // This replaces the curve, so the overlay has to be taken before it. The title is
        // refreshed last, from the document's new state.
        doc->NewForRun();
        UpdateTitle();
    };
    hooks.showLevels = [this](float l, float r) { ShowInputLevels(l, r); };
    hooks.pointAdded = [this] {
        if (CKorvoDoc* doc = Doc()) doc->UpdateViews();
    };
    // Only starts the one-shot timer and returns, so the window keeps handling events during the
    // pause; the timer handler below then calls NextStep.
    hooks.pause = [this](int ms) { stepTimer_.StartOnce(ms); };
    sweep_ = std::make_unique<KorvoSweep>(hooks);
    // Giving the timer its owner also gives it an id, so this must come before the Bind that asks
    // for GetId.
    stepTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { sweep_->NextStep(); }, stepTimer_.GetId());
    // Arrives through target_, whose handle StartRun passes to the sweep, so the completed record
    // is handled in the window's event loop.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { sweep_->OnRecordComplete(); },
         int(UM_RECORD_COMPLETE));
    // The device went away: the run ends, keeping the steps measured.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) {
        // Without a run there is nothing to end, and the message is dropped without a box.
        if (!KorvoIsMeasuring()) return;
        // Closed before the box opens: a modal box keeps dispatching events, and a step timer
        // still running could start the next step behind it.
        CloseDevices();
        plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
    }, int(audio::UM_DEVICE_STOPPED));
    // Esc reaches Stop even while the item is disabled: each handler checks.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!KorvoIsMeasuring()) StartRun();
    }, CommandId(kRecordRun));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(!KorvoIsMeasuring()); }, CommandId(kRecordRun));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (KorvoIsMeasuring()) StopRun();
    }, CommandId(kRecordStop));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(KorvoIsMeasuring() != 0); }, CommandId(kRecordStop));
    Bind(wxEVT_MENU, &CMainFrame::OnTimeRecord, this, CommandId(kTimeRecord));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        // Disabled during a run because the capture buffers are then being refilled, and before
        // the first record because there is nothing to show.
        e.Enable(!KorvoIsMeasuring() && GetRecordLength() > 0);
    }, CommandId(kTimeRecord));
    RestorePlacement();
}

// The timer and the sweep are stopped while all members still exist, since the hooks reach back
// into this window. After a normal close CloseDevices has already done the same, so Abort can be
// called a second time here.
CMainFrame::~CMainFrame() {
    stepTimer_.Stop();
    if (sweep_) sweep_->Abort();
}

// Lays out the run bar on top and, below it, the view with the graph bar at its right. The
// controls are children of the panels, but their command events travel up to the frame, which is
// why the constructor can bind them there by id.
void CMainFrame::CreateBars() {
    auto* root = new wxPanel(this);
    auto* vertical = new wxBoxSizer(wxVERTICAL);

    runBar_ = new wxPanel(root, wxID_ANY);
    runBar_->SetName(wxS("bar150"));
    // The fields wrap to a second row in a narrow window; a label stays with
    // its field.
    auto* run = new wxWrapSizer(wxHORIZONTAL);
    // The returned sizer already belongs to the wrap sizer, so callers only fill it. The wrap
    // sizer moves it to the next row as one piece.
    auto group = [&] {
        auto* g = new wxBoxSizer(wxHORIZONTAL);
        run->Add(g, 0, wxALIGN_CENTER_VERTICAL);
        return g;
    };
    auto label = [&](wxSizer* g, const char* text) {
        g->Add(new wxStaticText(runBar_, wxID_ANY, wxString::FromUTF8(text)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    };
    start_ = AddBarFrequency(runBar_, group(), "Start(Hz)", kStartEdit, kStartSpin);
    stop_ = AddBarFrequency(runBar_, group(), "Stop(Hz)", kStopEdit, kStopSpin);
    wxSizer* stepGroup = group();
    label(stepGroup, "Step");
    step_ = new wxChoice(runBar_, kStepCombo);
    for (const char* n : kStepNames) step_->Append(wxString::FromUTF8(n));
    stepGroup->Add(step_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    wxSizer* delayGroup = group();
    label(delayGroup, "Delay(ms)");
    delay_ = new wxTextCtrl(runBar_, kDelayEdit, wxS(""), wxDefaultPosition, wxSize(70, -1));
    delay_->SetMaxLength(kKorvoDelayMaxChars);
    delayGroup->Add(delay_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    autoOverlay_ = new wxCheckBox(runBar_, kAutoOverlayCheck, wxS("AutoOvr"));
    // Shares the delay's group, so the check box wraps together with that field.
    delayGroup->Add(autoOverlay_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
    runBar_->SetSizer(run);

    graphBar_ = new wxPanel(root, wxID_ANY);
    graphBar_->SetName(wxS("bar149"));
    auto* right = new wxBoxSizer(wxVERTICAL);
    AddBarSpin(graphBar_, right, kTopSpin, "Top");
    AddBarSpin(graphBar_, right, kRangeSpin, "Range");
    AddBarSpin(graphBar_, right, kFrHighSpin, "FrHigh");
    AddBarSpin(graphBar_, right, kFrLowSpin, "FrLow");
    // Fit and Set side by side, so that the bar fits the smallest window.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The buttons carry the window ids of the menu commands, which is what lets
    // ForwardButtonsAsMenu route a click to the menu handler.
    for (auto [id, text] : {std::pair{kFitGraphTop, "Fit"}, std::pair{kGraphSetup, "Set"}})
        buttons->Add(new wxButton(graphBar_, CommandId(id), wxString::FromUTF8(text), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 1,
                     wxALL, 2);
    right->Add(buttons, 0, wxEXPAND);
    graphBar_->SetSizer(right);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 gives the view all the spare width; the graph bar, with 0, keeps its natural
    // width.
    middle->Add(MakeViewArea(root), 1, wxEXPAND);
    middle->Add(graphBar_, 0, wxEXPAND);
    vertical->Add(runBar_, 0, wxEXPAND);
    vertical->Add(middle, 1, wxEXPAND);
    root->SetSizer(vertical);
}

// An id other than the two bars gives null.
wxPanel* CMainFrame::Bar(int id) const { return id == kRunBar ? runBar_ : id == kGraphBar ? graphBar_ : nullptr; }

// Null when there is no document or it is of another type, so callers test the result before using
// it.
CKorvoDoc* CMainFrame::Doc() const { return dynamic_cast<CKorvoDoc*>(Document()); }

void CMainFrame::FillRunBar() {
    const KorvoRunBarTexts t = KorvoFillRunBar(*KorvoRunSetupGet());
    // ChangeValue sends no text event. With SetValue, filling the delay field would run OnDelay,
    // which would parse the displayed text and write it back over the stored delay.
    start_->ChangeValue(wxString::FromUTF8(t.start));
    stop_->ChangeValue(wxString::FromUTF8(t.stop));
    // A negative index leaves the list without a selection instead of showing a step that is not
    // the stored one.
    if (t.stepIndex >= 0) step_->SetSelection(t.stepIndex);
    else step_->SetSelection(wxNOT_FOUND);
    delay_->ChangeValue(wxString::FromUTF8(t.delayMs));
    autoOverlay_->SetValue(t.autoOverlay);
}

// ---- The run ------------------------------------------------------------------------

bool CMainFrame::StartRun() {
    CKorvoDoc* doc = Doc();
    if (!doc || KorvoIsMeasuring()) return false;
    // A pause left over from an earlier run must not fire NextStep into the new one.
    stepTimer_.Stop();
    return sweep_->Start(doc->model.current, target_.Handle());
}

// Leaves the devices and the timer alone, unlike CloseDevices, which aborts the sweep at once.
void CMainFrame::StopRun() { KorvoSetMeasuring(0); }

void CMainFrame::CloseDevices() {
    // Stopped first, so that no NextStep follows the abort.
    stepTimer_.Stop();
    sweep_->Abort();
}

// The capture buffers hold the last record of whoever recorded last: the run
// or a measuring window.
int CMainFrame::GetRecordLength() const { return KorvoRecordedLength(); }

// Pane 0 stays free, because the toolkit shows the menu help texts there by default.
void CMainFrame::ShowInputLevels(float left, float right) {
    SetStatusText(wxString::FromUTF8(InputLevelText('L', left)), 1);
    SetStatusText(wxString::FromUTF8(InputLevelText('R', right)), 2);
}

AcqViewLayout KorvoTimeRecordLayout() {
    AcqViewLayout l;
    l.templateId = 139;
    l.title = "Time record";
    l.rules = AcqViewRules{3, "Cant create file", true, "%Y-%m-%d %H:%M:%S", "KORVO"};
    return l;
}

// The trace points into the capture buffers and copies no samples: the next recording overwrites
// what it shows, and KorvoBuffersFree makes its pointers invalid.
AcqTrace KorvoTimeRecordTrace(int recordLength, int sampleRate) {
    AcqTrace t;
    t.left = KorvoCaptureLeft();
    t.right = KorvoCaptureRight();
    // Keeps the count within the buffers: -5 becomes 0, and 300,000 becomes 262,144.
    t.count = std::clamp(recordLength, 0, kKorvoBufferLength);
    t.sampleRate = sampleRate;
    KorvoInputScales(*KorvoDeviceSetupGet(), t.leftVoltsPerUnit, t.rightVoltsPerUnit);
    return t;
}

void CMainFrame::OnTimeRecord(wxCommandEvent&) {
    if (KorvoIsMeasuring() || GetRecordLength() <= 0) return;
    // Takes the rate stored with the record, not the one now in the setup, so a later change of
    // the setup does not alter the time scale.
    ShowTimeRecord(this, KorvoTimeRecordTrace(GetRecordLength(), KorvoRecordedRate()), 0, KorvoTimeRecordLayout());
}

// ---- Commands -----------------------------------------------------------------------

void CMainFrame::OnNotBuilt(wxUpdateUIEvent& e) { e.Enable(false); }

void CMainFrame::OnCsvFormat(wxCommandEvent&) {
    // The result of ShowModal is not used, so whatever the user changes has to be stored by the
    // dialog itself.
    CCSVformat dlg(this, KorvoCsvFormatLayout());
    dlg.ShowModal();
}

// ---- Bar notifications ---------------------------------------------------------------

void CMainFrame::OnFrequencySpin(wxSpinEvent& e) {
    // Up is a larger frequency (a negative delta), down a smaller one.
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    // A reference to the shared record: the spin functions change the setup in place, and the
    // field is rewritten only when they report a change.
    KorvoRunSetup& setup = *KorvoRunSetupGet();
    if (e.GetId() == kStartSpin) {
        if (KorvoSpinStartFrequency(setup, delta)) start_->ChangeValue(wxString::FromUTF8(KorvoRunBarFrequency(setup.KorvoStartFr)));
    } else if (KorvoSpinStopFrequency(setup, delta)) {
        stop_->ChangeValue(wxString::FromUTF8(KorvoRunBarFrequency(setup.KorvoStopFr)));
    }
    e.Veto();  // the spin's own value means nothing
}

void CMainFrame::OnGraphSpin(wxSpinEvent& e) {
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    // The test is needed although the spins are disabled without a handler, since calling an empty
    // std::function throws.
    if (onGraphSpin) onGraphSpin(e.GetId(), delta);
    e.Veto();
}

void CMainFrame::OnStep(wxCommandEvent& e) {
    // A negative selection means that nothing is chosen, and the stored resolution is kept.
    if (e.GetSelection() >= 0) KorvoRunSetupGet()->KorvoResolution = KorvoResolutionOfIndex(e.GetSelection());
}

void CMainFrame::OnDelay(wxCommandEvent&) {
    // Runs at each change of the text, not only when the field is left. The field is in
    // milliseconds and the record in seconds, so 10 is stored as about 0.01. Text that cannot be
    // parsed leaves the last good delay in place and brings the focus back.
    float seconds = 0.0f;
    if (KorvoParseDelayText(delay_->GetValue().utf8_string(), seconds)) {
        KorvoRunSetupGet()->KorvoIOdelay = seconds;
        return;
    }
    plat::MessageBox(kKorvoBadDelayText, 0, this);
    delay_->SetFocus();
}

// Read by the prepareDocument hook, so a change takes effect at the next run's start.
void CMainFrame::OnAutoOverlay(wxCommandEvent& e) { KorvoRunSetupGet()->autoOverlay = e.IsChecked() ? 1 : 0; }

}  // namespace korvo
