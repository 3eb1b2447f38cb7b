/*
 * Builds the main window and turns menu commands, bar controls and posted messages into calls on
 * the document's measurement. A run begins in StartMeasurement, which gets its object from
 * Measurement(); the hooks set there bring frames, points, levels and pauses back to the window
 * and its views. The setup and generator records are shared with the measurement through global
 * getters. OnAveraging and OnGeneratorSetup interrupt a run the same way: they note which devices
 * are open, stop them, change the records, then start the same devices again.
 */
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

#include "audio/wave_device.h"
#include "korvo/core/korvo_messages.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "res/tumo/tumo_ids.h"
#include "res/tumo/tumo_resources.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/csv_format_dlg.h"
#include "shell/ui/device_setup_dlg.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/print_setup.h"
#include "tumo/tumo_app.h"
#include "tumo/tumo_calibrate_dlg.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_doc.h"
#include "tumo/tumo_generator.h"
#include "tumo/tumo_info_dlg.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_setup_dlg.h"

using namespace tumo_id;

namespace {

// Empty, so the constructor's loop over the pending commands binds nothing; a command number added
// here is greyed through OnNotBuilt.
const std::vector<int> kPending = {};

// True only with both directions closed: an excitation that plays without a record also keeps the
// setup commands greyed.
bool DevicesClosed() { return !audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen(); }

// A status pane's level: "L:%.1f" of the peak in dB (-99.9 below 0.00001).
std::string LevelText(char channel, float peak) {
    // A peak of 0.5 gives 20 log10(0.5) = -6.0, shown as "L:-6.0"; the floor keeps a peak of 0
    // from reaching the logarithm, which would give minus infinity.
    const double db = peak < 0.00001f ? -99.9 : 20.0 * std::log10(double(peak));
    return std::string(1, channel) + ":" + plat::FormatFixed(db, 1);
}

}  // namespace

std::vector<int> TumoPendingCommands() { return kPending; }

namespace tumo {

CMainFrame::CMainFrame(wxDocManager* manager, plat::Profile* profile)
    : SingleDocFrame(manager, Setup{"Tumo", wxSize(820, 600), wxSize(470, 350), profile,
                                    [this] { StopMeasurement(); },
                                    TumoColorsRefreshSystem}) {
    SetIcon(TumoProgramIcon());
    InstallMenus(TumoMakeMenuBar(), TumoAcceleratorTable());

    // The toolkit takes window ids only below 0x7FFF: toolbar and status bar get their own.
    CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    LoadToolbarButtons(GetToolBar(), {TumoToolbarButtons(), TumoToolTip, TumoToolBitmap, TumoToolIsCheck});
    wxStatusBar* status = CreateStatusBar(4);
    // The first pane takes whatever width the three fixed ones leave. Panes 1 and 2 start with a
    // placeholder that ShowInputLevels overwrites at the first levels.
    const int widths[4] = {-1, 60, 60, 170};
    status->SetStatusWidths(4, widths);
    SetStatusText(wxS(" L:0dB"), 1);
    SetStatusText(wxS(" R:0dB"), 2);
    SetStatusText(wxS(" Impedance Measurement"), 3);

    // CreateBars must come first: InitTopBar writes into the choices and text fields, which are
    // null until then.
    CreateBars();
    InitTopBar();

    for (int c : TumoPendingCommands()) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnNotBuilt, this, CommandId(c));
    Bind(wxEVT_MENU, &CMainFrame::OnFileInfo, this, CommandId(kFileInfo));
    Bind(wxEVT_MENU, &CMainFrame::OnCsvFormat, this, CommandId(kCsvFormat));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { TumoCopyWindowBitmap(this); }, CommandId(kCopyWindow));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunPrintSetup(this); }, CommandId(kPrintSetup));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    // F1 does nothing: the manual is on the Help menu, whose item has no key.
    Bind(wxEVT_HELP, [](wxHelpEvent&) {});
    Bind(wxEVT_CHOICE, &CMainFrame::OnGenerator, this, kGenCombo);
    Bind(wxEVT_CHOICE, &CMainFrame::OnAveraging, this, kAvgCombo);
    // Reset restarts the view's average, not the frame's count.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { averageResetRequested = true; }, kResetButton);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { StartMeasurement(); }, CommandId(kRecordStart));
    // The input is also closed during the pause between two steps, so Start can be chosen in
    // mid-run; StartMeasurement then stops the timer, and the measurement ends the old run before
    // it begins a new one.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(!audio::WaveIsInputOpen()); }, CommandId(kRecordStart));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { StopMeasurement(); }, CommandId(kRecordStop));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        // An open input alone would grey Stop during the pause between steps, when both devices
        // are closed but the run goes on.
        e.Enable(audio::WaveIsInputOpen() || (measurement_ && measurement_->SteppedRunning()));
    }, CommandId(kRecordStop));
    // StartMeasurement hands the handle of target_ down to the recorder, and the message for a
    // finished record comes back here.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnRecordComplete(); }, int(UM_RECORD_COMPLETE));
    // The device went away: the measurement ends as Record > Stop ends it.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) {
        // A notice that arrives when nothing is open or stepping any more is dropped, so no error
        // box follows a run that has already ended.
        if (!audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen() && !(measurement_ && measurement_->SteppedRunning()))
            return;
        StopMeasurement();
        plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
    }, int(audio::UM_DEVICE_STOPPED));
    Bind(wxEVT_MENU, &CMainFrame::OnMeasurementSetup, this, CommandId(kMeasurementSetup));
    Bind(wxEVT_MENU, &CMainFrame::OnGeneratorSetup, this, CommandId(kGeneratorSetup));
    Bind(wxEVT_MENU, &CMainFrame::OnAudioDevices, this, CommandId(kAudioDevices));
    Bind(wxEVT_MENU, &CMainFrame::OnCalibrate, this, CommandId(kCalibrate));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
        e.Enable(DevicesClosed());
        // The tick shows that the stored calibration has the FFT length now chosen, so it goes
        // when another length is set.
        e.Check(TumoCalibrationGet()->fftLength == TumoMeasureSetupGet()->FFTLength);
    }, CommandId(kCalibrate));
    // The measurement reads the FFT length from the setup again at each frame; a length changed
    // while a record is under way would no longer match the captured data.
    for (int command : {kMeasurementSetup, kAudioDevices})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(DevicesClosed()); }, CommandId(command));
    // The measurement's pause hook starts this timer for one shot, and its tick takes the next
    // step.
    stepTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (measurement_) measurement_->NextStep();
    }, stepTimer_.GetId());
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

CMainFrame::~CMainFrame() {
    // The timer stops before the measurement, so a late tick cannot ask for another step while the
    // window is going away.
    stepTimer_.Stop();
    if (measurement_) measurement_->Stop();
}

// One panel is the frame's content: the top bar over a row made of the view area and the
// right-hand bar. The view has the only stretch in both directions, so it takes all the space
// gained when the window grows.
void CMainFrame::CreateBars() {
    auto* root = new wxPanel(this);
    auto* vertical = new wxBoxSizer(wxVERTICAL);

    topBar_ = new wxPanel(root, wxID_ANY);
    topBar_->SetName(wxS("bar137"));
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto label = [&](const char* text) {
        top->Add(new wxStaticText(topBar_, wxID_ANY, wxString::FromUTF8(text)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    };
    label("Gen");
    gen_ = new wxChoice(topBar_, kGenCombo);
    // OnGenerator passes on an entry's position, not its text, so the order of these names must
    // agree with the numbers TumoTopBarChooseGenerator expects.
    for (const char* n : kTumoGenNames) gen_->Append(wxString::FromUTF8(n));
    top->Add(gen_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    start_ = AddBarFrequency(topBar_, top, "Fstart(Hz)", kStartEdit, kStartSpin);
    stop_ = AddBarFrequency(topBar_, top, "Fstop(Hz)", kStopEdit, kStopSpin);
    label("Avg");
    avg_ = new wxChoice(topBar_, kAvgCombo);
    // The position is stored as AvgType unchanged. The measurement takes 0 as no averaging and
    // counts frames for 1 and 2, so these names cannot be reordered freely.
    for (const char* n : kTumoAvgNames) avg_->Append(wxString::FromUTF8(n));
    top->Add(avg_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    top->Add(new wxButton(topBar_, kResetButton, wxS("Reset"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 2);
    topBar_->SetSizer(top);

    rightBar_ = new wxPanel(root, wxID_ANY);
    rightBar_->SetName(wxS("bar159"));
    auto* right = new wxBoxSizer(wxVERTICAL);
    AddBarSpin(rightBar_, right, kMaxSpin, "Max");
    AddBarSpin(rightBar_, right, kMinSpin, "Min");
    AddBarSpin(rightBar_, right, kFrHighSpin, "FrHigh");
    AddBarSpin(rightBar_, right, kFrLowSpin, "FrLow");
    // The buttons carry the window ids of the menu commands, the same ids that the constructor
    // gives to ForwardButtonsAsMenu.
    for (auto [id, text] : {std::pair{kFitGraph, "Fit"}, std::pair{kGraphSetup, "Set"}})
        right->Add(new wxButton(rightBar_, CommandId(id), wxString::FromUTF8(text), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                   wxEXPAND | wxALL, 2);
    rightBar_->SetSizer(right);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(MakeViewArea(root), 1, wxEXPAND);
    middle->Add(rightBar_, 0, wxEXPAND);
    vertical->Add(topBar_, 0, wxEXPAND);
    vertical->Add(middle, 1, wxEXPAND);
    root->SetSizer(vertical);
}

// Null for an id that is neither bar.
wxPanel* CMainFrame::Bar(int id) const { return id == kBarTop ? topBar_ : id == kBarRight ? rightBar_ : nullptr; }

// Null without a document, or with one of another type, so callers test the result before use.
CTumoDoc* CMainFrame::Doc() const { return dynamic_cast<CTumoDoc*>(Document()); }

void CMainFrame::InitTopBar() {
    const TumoTopBar bar = TumoTopBarInit(*TumoMeasureSetupGet(), *TumoGenSetupGet());
    gen_->SetSelection(bar.generator);
    // ChangeValue, unlike SetValue, sends no text event, so filling the fields does not look like
    // typing.
    start_->ChangeValue(wxString::FromUTF8(bar.low));
    stop_->ChangeValue(wxString::FromUTF8(bar.high));
    avg_->SetSelection(bar.averaging);
    avg_->Enable(bar.averagingEnabled);
    // Reset is not kept as a member and is looked up by id; it is enabled together with the
    // averaging choice.
    if (wxWindow* reset = topBar_->FindWindow(kResetButton)) reset->Enable(bar.averagingEnabled);
}

void CMainFrame::ShowInputLevels(float peakLeft, float peakRight) {
    SetStatusText(wxString::FromUTF8(LevelText('L', peakLeft)), 1);
    SetStatusText(wxString::FromUTF8(LevelText('R', peakRight)), 2);
}

// ---- Commands -----------------------------------------------------------------------

void CMainFrame::OnNotBuilt(wxUpdateUIEvent& e) { e.Enable(false); }

void CMainFrame::OnFileInfo(wxCommandEvent&) {
    // Without a document the command does nothing. The dialog edits the document itself, so
    // nothing is left to copy back here.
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
    // The dialog is shared; these two functions connect it to Tumo's own separator setting.
    layout.getSeparator = [] { return TumoDecimalSep(); };
    layout.setSeparator = [](int c) { TumoSetDecimalSep(c); };
    CCSVformat dlg(this, std::move(layout));
    dlg.ShowModal();
}

// ---- Bar notifications ---------------------------------------------------------------

void CMainFrame::OnGenerator(wxCommandEvent& e) {
    // The run ends before the records change, because the choice can switch between FFT and
    // stepped mode. Nothing restarts here: the user starts the next run.
    StopMeasurement();
    TumoTopBarChooseGenerator(e.GetSelection(), *TumoMeasureSetupGet(), *TumoGenSetupGet());
    // Read after the choice, which may have changed the flag. Averaging belongs to FFT mode; in
    // stepped mode ResetAverages would do nothing.
    const bool fftMode = TumoMeasureSetupGet()->SteppedSineMode == 0;
    avg_->Enable(fftMode);
    if (wxWindow* reset = topBar_->FindWindow(kResetButton)) reset->Enable(fftMode);
}

void CMainFrame::OnAveraging(wxCommandEvent& e) {
    TumoMeasureSetup& setup = *TumoMeasureSetupGet();
    if (setup.SteppedSineMode != 0) return;
    // Noted before the two stops, after which both would read as closed; they decide what is
    // started again below.
    const bool outputOpen = audio::WaveIsOutputOpen(), inputOpen = audio::WaveIsInputOpen();
    TumoPlayStop();
    TumoRecStop();
    setup.AvgType = e.GetSelection();
    // ResetAverages tests AvgType, so the new choice has to be stored first. With 0, no averaging,
    // it leaves the count alone.
    ResetAverages();
    if (outputOpen) RestartExcitation();
    // This is a new run, not a continuation: when it starts, the document is cleared and the
    // frames count from the beginning.
    if (inputOpen) StartMeasurement();
}

void CMainFrame::OnFrequencySpin(wxSpinEvent& e) {
    // Up is a larger frequency (a negative delta), down a smaller one.
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    TumoMeasureSetup& setup = *TumoMeasureSetupGet();
    // A field is rewritten only when the spin function returns true, and from the value then in
    // the setup, so text and record stay in step.
    if (e.GetId() == kStartSpin) {
        if (TumoSpinStart(setup, delta)) start_->ChangeValue(wxString::FromUTF8(TumoBarFrequency(setup.LowCutOffHz)));
    } else if (TumoSpinStop(setup, delta)) {
        stop_->ChangeValue(wxString::FromUTF8(TumoBarFrequency(setup.HighCutOffHz)));
    }
    e.Veto();  // the spin's own value means nothing
}

void CMainFrame::OnRangeSpin(wxSpinEvent& e) {
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    if (onRangeSpin) onRangeSpin(e.GetId(), delta);
    // A vetoed click leaves the button's own position where it was, so it never reaches an end of
    // its range and can go on sending clicks in both directions.
    e.Veto();
}

}  // namespace tumo

namespace tumo {

// ---- Measurement ---------------------------------------------------------------------

TumoMeasurement* CMainFrame::Measurement() {
    CTumoDoc* doc = Doc();
    if (!doc) return nullptr;
    // A measurement works on the model it was made with, so the object is kept while that model
    // stays current. For another one, the old run is stopped before its object is replaced.
    if (measurement_ && measuredModel_ == &doc->model) return measurement_.get();
    if (measurement_) measurement_->Stop();
    TumoMeasurement::Hooks hooks;
    // The hooks capture this frame, which owns the measurement. They ask for Doc() at each call
    // instead of keeping a document pointer.
    hooks.newDocument = [this] {
        if (CTumoDoc* d = Doc()) d->NewForMeasurement();
        UpdateTitle();
    };
    hooks.frameReady = [this] { UpdateViews(); };
    hooks.pointAdded = [this] { UpdateViews(); };
    hooks.showLevels = [this](float l, float r) { ShowInputLevels(l, r); };
    // Returns at once; the run continues from the timer's tick. The window stays responsive during
    // the pause, and StopMeasurement can cancel the step by stopping the timer.
    hooks.pause = [this](int ms) { stepTimer_.StartOnce(ms); };
    hooks.warn = [](const std::string& text) { plat::MessageBox(text, plat::kBoxOk | plat::kBoxIconWarning); };
    hooks.resetAverages = [this] { averageResetRequested = true; };
    measurement_ = std::make_unique<TumoMeasurement>(doc->model, std::move(hooks));
    measuredModel_ = &doc->model;
    return measurement_.get();
}

void CMainFrame::UpdateViews() {
    if (CTumoDoc* doc = Doc()) {
        // Both a new frame and a new curve point change the document's data, so it is marked
        // before the views redraw.
        doc->Modify(true);
        doc->UpdateAllViews();
    }
}

bool CMainFrame::StartMeasurement() {
    // A tick left over from an earlier stepped run would call NextStep on the new one, moving it
    // to the next frequency while the first is still being recorded.
    stepTimer_.Stop();
    TumoMeasurement* m = Measurement();
    // False without a document as well as when the run cannot start.
    return m && m->Start(target_.Handle());
}

void CMainFrame::StopMeasurement() {
    stepTimer_.Stop();
    if (measurement_) measurement_->Stop();
    // The measurement's Stop closes the devices too; these calls cover the case where no
    // measurement has been made yet.
    TumoRecStop();
    TumoPlayStop();
}

void CMainFrame::OnRecordComplete() {
    // The message can arrive after a stop; the measurement checks its own run flags and then
    // stores nothing.
    if (measurement_) measurement_->OnRecordComplete();
}

void CMainFrame::ResetAverages() {
    if (TumoMeasurement* m = Measurement()) m->ResetAverages();
}

void CMainFrame::RestartExcitation() {
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    TumoGenSetup& gen = *TumoGenSetupGet();
    // The sequence is as long as the FFT record, so one record holds one whole period of the
    // excitation: 65536 samples at 48000 Hz last about 1.37 s. StartFft sets the same fields when
    // it starts the generator itself.
    gen.channels = 2;
    gen.sampleRate = s.SampleRate;
    gen.bits = s.genBits;
    gen.format = s.genFormat;
    gen.sequenceLength = s.FFTLength;
    TumoGenStart(gen);
}

}  // namespace tumo

namespace tumo {

// ---- Setup dialogs ---------------------------------------------------------------------

void CMainFrame::OnMeasurementSetup(wxCommandEvent&) {
    // The dialog works on a copy of the settings and hands back its result; Cancel leaves the
    // setup untouched.
    CAnalysisSetup dlg(this, TumoAnalysisSetupFrom(*TumoMeasureSetupGet()));
    if (dlg.ShowModal() != wxID_OK) return;
    TumoAnalysisSetupApply(dlg.result, *TumoMeasureSetupGet());
    InitTopBar();
}

void CMainFrame::OnGeneratorSetup(wxCommandEvent&) {
    // The dialog plays its own test output: the run's devices are closed first
    // and stay closed when it is cancelled.
    const bool outputOpen = audio::WaveIsOutputOpen(), inputOpen = audio::WaveIsInputOpen();
    StopMeasurement();
    TumoMeasureSetup& measure = *TumoMeasureSetupGet();
    TumoGenSetup& gen = *TumoGenSetupGet();
    CGenDlg dlg(this, TumoGenDlgFrom(gen), measure.SampleRate, measure.FFTLength);
    if (dlg.ShowModal() != wxID_OK) return;
    gen.sineFrequency = dlg.result.sineFrequency;
    TumoGenDlgApply(dlg.result, gen, measure);
    // The dialog's result may change the setup as well as the generator, so the whole bar is read
    // again.
    InitTopBar();
    if (outputOpen) {
        RestartExcitation();
        ResetAverages();
    }
    // Comes last: an FFT run that finds the output open keeps this excitation instead of starting
    // its own. A stepped run stops it and plays its own tone.
    if (inputOpen) StartMeasurement();
}

void CMainFrame::OnCalibrate(wxCommandEvent&) {
    // Needed although the menu item is greyed while a device is open: between two steps both are
    // closed and the run would otherwise go on behind the dialog.
    StopMeasurement();
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    CCalibrateDlg dlg(this, s.SampleRate, s.FFTLength);
    dlg.ShowModal();
}

void CMainFrame::OnAudioDevices(wxCommandEvent&) {
    DeviceSetupLayout layout;
    layout.templateId = 130;
    layout.title = "Soundcard Setup";
    layout.inDevice = 1020;
    layout.outDevice = 1021;
    layout.devicesOnly = true;
    layout.inLabel = "Wave Input Device";
    layout.outLabel = "Wave Output Device";
    TumoDeviceSetup& d = *TumoDeviceSetupGet();
    DeviceSetupValues values;
    values.inDevice = d.InpDeviceNum;
    values.outDevice = d.OutDeviceNum;
    values.pcmFormat = d.format;
    values.extensible = 0;  // plain formats, as at start-up
    // Only the two device numbers are written back; the sample format given to the dialog stays as
    // the setup has it.
    mmdevice dlg(this, layout, values, [](const DeviceSetupValues& v) {
        TumoDeviceSetup& setup = *TumoDeviceSetupGet();
        setup.InpDeviceNum = v.inDevice;
        setup.OutDeviceNum = v.outDevice;
    });
    dlg.ShowModal();
}

}  // namespace tumo
