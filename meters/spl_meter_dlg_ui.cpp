/*
 * Builds the sound level meter's dialog and ties its controls to the measuring engine, the graph
 * and the level history. RecReset checks the fields, copies the controls into the engine and
 * starts the input; from then on posted messages drive the work, with OnPeaks keeping the latest
 * peaks and OnBlock feeding them and the waiting blocks to the engine. StopMeter brings the
 * controls back to their idle state, whether the user, an overrun or the logging time ended the
 * run. The engine, the graph and the file commands share theSplHistory, so opening and saving are
 * disabled during a run.
 */
#include "meters/spl_meter_dlg_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "meters/spl_file_info_ui.h"
#include "meters/spl_history.h"
#include "meters/spl_readouts.h"
#include "meters/spl_view_params_ui.h"
#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "shell/device_setup_cmd.h"
#include "shell/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/peak_meter.h"

namespace {

// The order of these three tables must match the entries of the combo boxes, because ReadControls
// uses the selected index directly: entry 1 of the time box, "Fast", gives 'F', and entry 2 of the
// rate box gives 96000.
constexpr char kLetters[] = "ACZ";
constexpr char kTimeLetters[] = "SFI";
constexpr int kRates[] = {44100, 48000, 96000};

// The font's weight chooses the size, 190 x 26 for bold and 150 x 18 otherwise. The parent window
// deletes its children, so callers may drop the returned pointer. The text given here stays until
// ShowReadouts replaces it.
CStaticFontColor* Readout(wxWindow* parent, int id, const char* text, const wxPoint& pos, const wxFont* font,
                          unsigned flags) {
    const bool bold = font->GetWeight() == wxFONTWEIGHT_BOLD;
    auto* t = new CStaticFontColor(parent, id, text, pos, wxSize(bold ? 190 : 150, bold ? 26 : 18));
    t->SetTextFont(font, flags);
    t->SetText(text);
    return t;
}

}  // namespace

// Creates the menus and controls, loads the stored parameters into the engine and binds the
// events. The controls still hold placeholder values at the end; OnInitDialog fills them from the
// engine, so ReadControls must not run before that.
CDlgSPL::CDlgSPL(wxWindow* parent)
    : GraphDialog(kTemplateId, parent, "Integrating SPL meter", wxSize(760, 520), wxSize(640, 460)),
      graph(*SorvSplMeterParamsGet()) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    const SplMeterParams& p = *SorvSplMeterParamsGet();

    // The menus are kept in members because EnableForRun later enables and disables items in file_
    // and setup_.
    file_ = new wxMenu;
    file_->Append(CommandId(kOpen), "&Open SPL history file");
    file_->Append(CommandId(kSave), "&Save SPL history file");
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportFastText), "&ASCII (100ms logged)");
    exportMenu->Append(CommandId(kExportSecondsText), "A&SCII (1s  logged)");
    exportMenu->Append(CommandId(kExportTenText), "ASC&II (10s logged max)");
    exportMenu->Append(CommandId(kExportFastCsv), "&CSV file (100ms logged)");
    exportMenu->Append(CommandId(kExportSecondsCsv), "C&SV file (1s logged)");
    exportMenu->Append(CommandId(kExportTenCsv), "CS&V file (10s logged max)");
    file_->AppendSubMenu(exportMenu, "Export..");
    file_->Append(CommandId(kStatistics), "&File statistics and user info");
    edit_ = new wxMenu;
    edit_->Append(kCopy, "&Copy\tCtrl+C");
    edit_->Append(kBlackWhite, "&B/W background color\tCtrl+B ");
    setup_ = new wxMenu;
    setup_->Append(CommandId(kAudioDevices), "&Audio devices");
    setup_->Append(CommandId(kCalibrate), "&Calibrate audio devices");
    AddMenuButton("File", file_, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton("Edit", edit_, wxPoint(52, 0), wxSize(50, 24));
    AddMenuButton("Setup", setup_, wxPoint(104, 0), wxSize(56, 24));

    // Left column: the meter's controls; right: the read-outs; below: the graph and its controls.
    new wxButton(this, kRecReset, "Rec/Reset", wxPoint(4, 30), wxSize(90, 28));
    new wxButton(this, kStop, "Stop", wxPoint(100, 30), wxSize(90, 28));
    record_ = new wxCheckBox(this, kRecordHistory, "Record SPL history", wxPoint(4, 64));
    stopOnLogged_ = new wxCheckBox(this, kStopOnLogged, "Stop on reaching logging time", wxPoint(4, 86));
    new wxStaticText(this, wxID_ANY, "Data logging time (H M S)", wxPoint(4, 110));
    hours_ = new wxTextCtrl(this, kHours, "0", wxPoint(4, 128), wxSize(46, 26));
    AddSpin(kHoursSpin, wxPoint(52, 128), wxDefaultSize);
    minutes_ = new wxTextCtrl(this, kMinutes, "10", wxPoint(100, 128), wxSize(40, 26));
    AddSpin(kMinutesSpin, wxPoint(142, 128), wxDefaultSize);
    seconds_ = new wxTextCtrl(this, kSeconds, "30", wxPoint(190, 128), wxSize(40, 26));
    AddSpin(kSecondsSpin, wxPoint(232, 128), wxDefaultSize);
    const wxString letters[] = {"A", "C", "Z (Lin)"}, times[] = {"Slow", "Fast", "Impulse"},
                   rates[] = {"44100", "48000", "96000"};
    level_ = new wxComboBox(this, kLevelWeighting, "", wxPoint(290, 30), wxSize(90, -1), 3, letters, wxCB_READONLY);
    time_ = new wxComboBox(this, kTimeWeighting, "", wxPoint(290, 64), wxSize(90, -1), 3, times, wxCB_READONLY);
    leq_ = new wxComboBox(this, kLeqWeighting, "", wxPoint(290, 98), wxSize(90, -1), 3, letters, wxCB_READONLY);
    rate_ = new wxComboBox(this, kRate, "", wxPoint(290, 132), wxSize(90, -1), 3, rates, wxCB_READONLY);
    peak_ = new CPeakMeter(this, kPeakMeter, wxPoint(388, 30), wxSize(24, 126));
    // "Arial Bold" 16 pt for the three main values, "Arial" 10 pt for the rest; right-aligned
    // but the time, which is left-aligned.
    bold_ = wxFont(wxFontInfo(16).FaceName("Arial").Bold());
    plain_ = wxFont(wxFontInfo(10).FaceName("Arial"));
    constexpr unsigned kRightAligned = 0x680, kLeftAligned = 0x640;
    Readout(this, kLeqReadout, "Leq", wxPoint(420, 28), &bold_, kRightAligned);
    Readout(this, kPeakReadout, "Lpeak,1s", wxPoint(420, 56), &bold_, kRightAligned);
    Readout(this, kLevelReadout, "SPL", wxPoint(420, 84), &bold_, kRightAligned);
    Readout(this, kMaxReadout, "Lmax", wxPoint(610, 30), &plain_, kRightAligned);
    Readout(this, kMinReadout, "Lmin", wxPoint(610, 50), &plain_, kRightAligned);
    Readout(this, kPeakMaxReadout, "Lpeak,max", wxPoint(610, 70), &plain_, kRightAligned);
    Readout(this, kTimeReadout, "Time:00:00:00", wxPoint(610, 94), &plain_, kLeftAligned);

    new wxWindow(this, kGraph, wxPoint(0, 162), wxSize(660, 354));
    new wxStaticText(this, wxID_ANY, "Top", wxPoint(668, 166));
    AddSpin(kTopSpin, wxPoint(668, 182), wxDefaultSize);
    new wxStaticText(this, wxID_ANY, "Range", wxPoint(668, 216));
    AddSpin(kRangeSpin, wxPoint(668, 232), wxDefaultSize);
    new wxButton(this, kFitButton, "Fit", wxPoint(668, 266), wxSize(88, 26));
    new wxButton(this, kSetButton, "Set", wxPoint(668, 296), wxSize(88, 26));
    new wxStaticText(this, wxID_ANY, "Time zoom", wxPoint(668, 330));
    AddSpin(kTimeZoomSpin, wxPoint(668, 346), wxDefaultSize);
    new wxButton(this, kAllButton, "All", wxPoint(668, 380), wxSize(88, 26));
    new wxButton(this, kMaxButton, "Max", wxPoint(668, 410), wxSize(88, 26));
    new wxStaticText(this, wxID_ANY, "Scroll", wxPoint(668, 444));
    AddSpin(kScrollSpin, wxPoint(668, 460), wxDefaultSize);

    // The graph takes up the extra room when the window grows, and the controls listed below move
    // with the right edge to stay beside it.
    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    for (int id : std::initializer_list<int>{kTopSpin, kRangeSpin, kFitButton, kSetButton, kTimeZoomSpin, kAllButton, kMaxButton, kScrollSpin})
        AddControl(id, kAnchorMoveRight);
    SetGraph(&graph, kGraph);

    // The meter's state.
    engine.recordHistory = p.recordHistory != 0;
    engine.stopOnLogged = p.stopOnLogged != 0;
    engine.levelLetter = kLetters[MeterLetterIndex(kLetters, p.weightingChar)];
    engine.leqLetter = kLetters[MeterLetterIndex(kLetters, p.leqWeightingChar)];
    // Any stored character other than 'S' or 'F' becomes 'I', so the engine's time letter is one
    // of the three that OnInitDialog can show.
    engine.timeLetter = p.intgTimeChar == 'S' || p.intgTimeChar == 'F' ? p.intgTimeChar : 'I';
    engine.fs = MeterRateOfIndex(MeterRateIndex(p.sampleRate));
    // Must agree with the texts the fields were created with: 0 h 10 min 30 s is 10 * 60 + 30 =
    // 630.
    engine.loggingTime = 630;
    // The engine's constructor worked with its default rate, and the stored rate set above may be
    // another.
    engine.SetCoefficients(engine.fs);
    engine.DesignWeightingFilters(engine.fs);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecReset(); }, kRecReset);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopMeter(); }, kStop);
    // The record flag goes to the stored parameters at the click, because StoreChoices does not
    // write it.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ReadControls();
        SorvSplMeterParamsGet()->recordHistory = engine.recordHistory ? 1 : 0;
    }, kRecordHistory);
    for (int id : std::initializer_list<int>{kLevelWeighting, kTimeWeighting, kLeqWeighting})
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ReadControls(); }, id);
    // Zoom and scroll share the handler of the time fields; OnLoggingSpin tells them apart by id.
    for (int id : std::initializer_list<int>{kHoursSpin, kMinutesSpin, kSecondsSpin, kTimeZoomSpin, kScrollSpin}) {
        Bind(wxEVT_SPIN_UP, &CDlgSPL::OnLoggingSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CDlgSPL::OnLoggingSpin, this, id);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { graph.model.ShowAll(); graph.Refresh(false); }, kAllButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { graph.model.ZoomCursorMarker(); graph.Refresh(false); }, kMaxButton);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpen(); }, CommandId(kOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSave(); }, CommandId(kSave));
    for (int c : std::initializer_list<int>{kExportFastText, kExportSecondsText, kExportTenText, kExportFastCsv,
                                            kExportSecondsCsv, kExportTenCsv})
        Bind(wxEVT_MENU, [this, c](wxCommandEvent&) { OnExport(c); }, CommandId(c));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStatistics(); }, CommandId(kStatistics));
    // The run ends before the devices can change. The setup is then read again, since input holds
    // the gains and sensitivity that turn samples into levels.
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
    // B/W has no check mark here.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {}, kBlackWhite);
    Bind(wxEVT_BUTTON, &CDlgSPL::OnCancel, this, wxID_CANCEL);
    // Without this handler wxDialog would take the affirmative button as OK and close the dialog.
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);  // Enter does nothing
    Bind(wxEVT_CLOSE_WINDOW, &CDlgSPL::OnClose, this);
    // These messages come to the window handle of post_, which RecReset passes to the engine's
    // Start.
    Bind(plat::EVT_POSTED_MESSAGE, &CDlgSPL::OnBlock, this, UM_INPUT_BLOCK_READY);
    Bind(plat::EVT_POSTED_MESSAGE, &CDlgSPL::OnOverrun, this, UM_INPUT_OVERRUN);
    Bind(plat::EVT_POSTED_MESSAGE, &CDlgSPL::OnPeaks, this, UM_PEAK_LEVELS);
    SetEscapeId(wxID_CANCEL);
    SetAffirmativeId(wxID_OK);
}

CDlgSPL::~CDlgSPL() {
    // StopMeter would also touch menus, controls and the graph; at this point only the input has
    // to be closed and a logged history finished.
    if (stream.Running()) engine.Stop(stream, theSplHistory);
}

// Shows the engine's state in the controls. SetValue and SetSelection send no events, so
// ReadControls does not run while only some of the boxes are filled.
bool CDlgSPL::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetHistory(theSplHistory);
    }
    peak_->SetRange(0.0, 100.0, 0);
    // The history exists outside the dialog, so it can already hold a file when the dialog opens.
    if (theSplHistory && !theSplHistory->filePath.empty())
        SetTitle(wxString::Format("SPL meter (%s)", wxString::FromUTF8(theSplHistory->filePath.filename().string())));
    record_->SetValue(engine.recordHistory);
    stopOnLogged_->SetValue(engine.stopOnLogged);
    level_->SetSelection(MeterLetterIndex(kLetters, engine.levelLetter));
    leq_->SetSelection(MeterLetterIndex(kLetters, engine.leqLetter));
    time_->SetSelection(engine.timeLetter == 'S' ? 0 : engine.timeLetter == 'F' ? 1 : 2);
    rate_->SetSelection(MeterRateIndex(engine.fs));
    ApplyGraphSettings();
    return true;
}

// Copies all the controls into the engine without any message, as it also runs when a box changes
// while a time field is half typed. A bad field counts as 0: hours 5, minutes 75, seconds 30 give
// 5 * 3600 + 0 + 30 = 18030 s. RecReset makes the strict check before a run.
void CDlgSPL::ReadControls() {
    // GetSelection gives -1 when nothing is selected; the clamp turns that into the first entry
    // and keeps the index inside the tables.
    auto index = [](wxComboBox* c) { return std::max(0, std::min(2, c->GetSelection())); };
    engine.levelLetter = kLetters[index(level_)];
    engine.leqLetter = kLetters[index(leq_)];
    engine.timeLetter = kTimeLetters[index(time_)];
    engine.fs = kRates[index(rate_)];
    engine.recordHistory = record_->GetValue();
    engine.stopOnLogged = stopOnLogged_->GetValue();
    long h = 0, m = 0, s = 0;
    if (!hours_->GetValue().ToLong(&h) || h < 0 || h > 1000) h = 0;
    if (!minutes_->GetValue().ToLong(&m) || m < 0 || m > 59) m = 0;
    if (!seconds_->GetValue().ToLong(&s) || s < 0 || s > 59) s = 0;
    engine.loggingTime = double(h * 3600 + m * 60 + s);
}

// One button with two meanings: idle, it starts a run; running, it starts the measurement again
// without closing the input. Only an active history is emptied then, so one read from a file
// survives a reset during a run that does not log.
void CDlgSPL::RecReset() {
    if (stream.Running()) {
        if (theSplHistory && theSplHistory->active) engine.RestartLogging(*theSplHistory);
        else engine.ResetMeasurement();
        graph.Refresh(false);
        return;
    }
    // The logging time's fields are checked before a run starts; a bad one
    // gets the range message and the meter stays idle.
    int h = 0, m = 0, sec = 0;
    // The first bad field ends the check, so the user gets one message at a time. The limits equal
    // those in ReadControls, which therefore reads the accepted values unchanged.
    if (!DlgReadInt(hours_, 0, 1000, h) || !DlgReadInt(minutes_, 0, 59, m) || !DlgReadInt(seconds_, 0, 59, sec))
        return;
    ReadControls();
    input = MeterInputFrom(*SorvDeviceSetupGet());
    graph.logging = true;
    if (!engine.Start(stream, post_.Handle(), input, theSplHistory)) {
        graph.logging = false;
        record_->SetValue(engine.recordHistory);
        return;
    }
    // Start may have cleared recordHistory. The box has to follow, because a change of time
    // weighting during the run calls ReadControls, which copies the box back into the engine.
    record_->SetValue(engine.recordHistory);
    EnableForRun(true);
    graph.Refresh(false);
}

// May be called with the meter idle: it then only sets the controls to their idle state and
// repaints, so callers need no check of their own.
void CDlgSPL::StopMeter() {
    if (stream.Running()) engine.Stop(stream, theSplHistory);
    graph.logging = false;
    EnableForRun(false);
    graph.Refresh(false);
}

void CDlgSPL::EnableForRun(bool running) {
    // The time weighting is not in this list and stays open during a run. ProcessBlock works out
    // Slow, Fast and Impulse for each block anyway, so changing it needs no restart.
    for (int id : {int(kLevelWeighting), int(kLeqWeighting), int(kRate), int(kHours), int(kMinutes), int(kSeconds),
                   int(kHoursSpin), int(kMinutesSpin), int(kSecondsSpin), int(kRecordHistory), int(kStopOnLogged)})
        if (wxWindow* w = FindWindow(id)) w->Enable(!running);
    // The commands are spread over two menus, and FindItem makes sure that each is switched only
    // in the menu that holds it. Opening a file during a run would replace the history being
    // logged.
    for (int c : {int(kOpen), int(kSave), int(kAudioDevices), int(kCalibrate)})
        for (wxMenu* m : {file_, setup_})
            if (m->FindItem(CommandId(c))) m->Enable(CommandId(c), !running);
}

void CDlgSPL::OnBlock(plat::PostedMessageEvent&) {
    bool repaint = false, stopped = false;
    // Every whole block the rings hold; the logging time's end stops the run
    // (its block, when there is one, is still shown).
    for (;;) {
        // Called until it reports no block, since more than one may be waiting when a message
        // arrives. Each block in one pass uses the same peaks, the ones OnPeaks stored last.
        const bool processed = engine.OnBlockMessage(stream, input, peakLeft_, peakRight_, theSplHistory,
                                                     &graph.model, &repaint, &stopped);
        if (processed) ShowReadouts();
        if (stopped) {
            // The engine has already closed the input and finished the history, so this call only
            // resets the dialog's own state.
            StopMeter();
            break;
        }
        if (!processed) break;
    }
    if (repaint || stopped) graph.Refresh(false);
}

void CDlgSPL::OnPeaks(plat::PostedMessageEvent&) {
    // Kept as well as shown: OnBlock hands them to the engine, which sets the overload flag from
    // them.
    peakLeft_ = AudioPeakLeft();
    peakRight_ = AudioPeakRight();
    peak_->SetLevels(peakLeft_, peakRight_);
}

void CDlgSPL::OnOverrun(plat::PostedMessageEvent&) {
    // Overrun messages may still be queued when the run ends. Stopping before the box opens makes
    // any later one return here, so the user sees the warning once.
    if (!stream.Running()) return;
    StopMeter();
    plat::MessageBox("This computer is slow for realtime SPL metering", 0, this);
}

void CDlgSPL::ShowReadouts() {
    const SplReadouts r = SplMeterReadouts(engine);
    // The table holds pointers into r, so r must stay a named local until the loop is done.
    const std::pair<int, const std::string*> texts[] = {
        {kLeqReadout, &r.leq},     {kPeakReadout, &r.peakSecond}, {kLevelReadout, &r.level}, {kMaxReadout, &r.levelMax},
        {kMinReadout, &r.levelMin}, {kPeakMaxReadout, &r.peakMax}, {kTimeReadout, &r.time}};
    for (const auto& [id, text] : texts)
        if (auto* t = dynamic_cast<CStaticFontColor*>(FindWindow(id))) t->SetText(wxString::FromUTF8(*text));
}

wxString CDlgSPL::ReadoutText(int id) const {
    // A missing window, or one of another type, gives a null pointer from the cast and then an
    // empty text.
    auto* t = dynamic_cast<CStaticFontColor*>(FindWindow(id));
    return t ? t->GetText() : wxString();
}

// Takes the stored parameters into the graph and fits the controls to its mode: those listed work
// only in mode 0. The Set button is left out of the list and so stays enabled in the other modes
// too.
void CDlgSPL::ApplyGraphSettings() {
    graph.UpdateFromParams();
    const bool history = graph.model.mode == 0;
    using namespace graphcmd;
    for (int id : {int(kTopSpin), int(kFitButton), int(kRangeSpin), int(kTimeZoomSpin), int(kAllButton),
                   int(kMaxButton), int(kScrollSpin)})
        if (wxWindow* w = FindWindow(id)) w->Enable(history);
    graph.Refresh(false);
}

void CDlgSPL::OnSetup() {
    // The callback lets the settings dialog apply changes while it is still open. It holds this,
    // which is fine because dlg ends before this method returns.
    CSplViewParams dlg(this, *SorvSplMeterParamsGet(), [this] { ApplyGraphSettings(); });
    if (dlg.ShowModal() == wxID_OK) ApplyGraphSettings();
}

void CDlgSPL::OnLoggingSpin(wxSpinEvent& e) {
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? 1 : -1;  // the up arrow adds
    auto step = [&](wxTextCtrl* t, bool hours) {
        // An empty field leaves v at 0, so stepping starts from there. ChangeValue, unlike
        // SetValue, sends no text event.
        long v = 0;
        t->GetValue().ToLong(&v);
        const int n = hours ? SplLoggingHoursStep(int(v), delta) : SplLoggingWrapStep(int(v), delta);
        t->ChangeValue(wxString::Format("%d", n));
    };
    switch (e.GetId()) {
        case kHoursSpin: step(hours_, true); break;
        case kMinutesSpin: step(minutes_, false); break;
        case kSecondsSpin: step(seconds_, false); break;
        // Zoom and scroll take the opposite sign: the up arrow passes -1 to the model.
        case kTimeZoomSpin: graph.model.StepTimeZoom(-delta); graph.Refresh(false); break;
        case kScrollSpin: graph.model.ScrollTime(-delta); graph.Refresh(false); break;
        default: break;
    }
}

void CDlgSPL::OnCancel(wxCommandEvent&) {
    StopMeter();
    EndModal(wxID_CANCEL);
}

void CDlgSPL::StoreChoices() {
    // The rate box has no handler of its own, so its choice may reach the engine only here. The
    // logging time is not stored; a new dialog begins at 630 s again.
    ReadControls();
    SplMeterParams& p = *SorvSplMeterParamsGet();
    p.weightingChar = engine.levelLetter;
    p.leqWeightingChar = engine.leqLetter;
    p.intgTimeChar = engine.timeLetter;
    p.sampleRate = engine.fs;
}

void CDlgSPL::OnClose(wxCloseEvent&) {
    // Comes first because StoreChoices overwrites engine fields, among them recordHistory, which
    // Stop reads to decide whether to finish the history.
    StopMeter();
    StoreChoices();
    // A modal dialog has to leave through EndModal: the one in RunSplMeter is a local variable,
    // which Destroy must not delete. Destroy serves a dialog created with new and shown without a
    // modal loop.
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}

void CDlgSPL::OnOpen() {
    FileChoice c;
    c.defaultExt = "spl";
    c.filterName = "SPL history files(*.spl)";
    c.filterPattern = "*.spl";
    c.proposedName = "*.spl";
    const auto path = ChooseFile(c, this);
    // A cancelled choice or a failed read returns here, leaving the title as it was.
    if (!path || !theSplHistory || !theSplHistory->ReadFile(*path)) return;
    SetTitle(wxString::Format("SPL meter (%s)", wxString::FromUTF8(path->filename().string())));
    graph.Refresh(false);
}

void CDlgSPL::OnExport(int command) {
    CSplHistory* h = theSplHistory;
    const bool tens = command == kExportTenText || command == kExportTenCsv;
    if (!tens && (!h || h->IsEmpty())) {
        plat::MessageBox("Load or record some data, first!", 0, this);
        return;
    }
    // The 100 ms condition holds only where that log is stored.
    if (tens && (!h || !h->valid || h->secondCount < 10 || (h->storeLF && h->fastCount < 100))) {
        plat::MessageBox("File must contain at least 10 second of data!", 0, this);
        return;
    }
    // One row per export command: the proposed file name, the extension, the filter text and the
    // history's method that writes the format. A new format needs a row here, a menu item and an
    // entry in the constructor's binding list.
    struct Kind {
        int command;
        const char* name;
        const char* ext;
        const char* filter;
        int (CSplHistory::*write)(const std::filesystem::path&) const;
    };
    static const Kind kinds[] = {
        {kExportFastText, "spl-100ms-log.txt", "txt", "SPL record data (*.txt)", &CSplHistory::ExportFastText},
        {kExportSecondsText, "spl-1s-log.txt", "txt", "SPL record data (*.txt)", &CSplHistory::ExportSecondsText},
        {kExportTenText, "spl-10sec-log-max.txt", "txt", "SPL record data (*.txt)", &CSplHistory::ExportTenSecondsText},
        {kExportFastCsv, "spl-100ms-log.csv", "csv", "SPL record data (*.csv)", &CSplHistory::ExportFastCsv},
        {kExportSecondsCsv, "spl-1s-log.csv", "csv", "SPL record (*.csv)", &CSplHistory::ExportSecondsCsv},
        {kExportTenCsv, "spl-10sec-log-max.csv", "csv", "SPL record (*.csv)", &CSplHistory::ExportTenSecondsCsv},
    };
    for (const Kind& k : kinds) {
        if (k.command != command) continue;
        FileChoice c;
        c.save = true;
        c.defaultExt = k.ext;
        c.filterName = k.filter;
        c.filterPattern = std::string("*.") + k.ext;
        c.proposedName = k.name;
        // Both checks above return on a null history, so h is valid here. A cancelled file choice
        // writes nothing.
        if (const auto path = ChooseFile(c, this)) (h->*k.write)(*path);
    }
}

void CDlgSPL::OnStatistics() {
    if (!theSplHistory || theSplHistory->IsEmpty()) {
        plat::MessageBox("Load or record some data, first!", 0, this);
        return;
    }
    CSplFileInfo info(this, *theSplHistory);
    info.ShowModal();
}

void CDlgSPL::OnSave() {
    if (!theSplHistory) return;
    FileChoice c;
    c.save = true;
    c.defaultExt = "spl";
    c.filterName = "SPL history files(*.spl)";
    c.filterPattern = "*.spl";
    // Proposes the name of the file the history is tied to, without its folder.
    c.proposedName = theSplHistory->filePath.filename().string();
    const auto path = ChooseFile(c, this);
    if (!path || !theSplHistory->WriteFile(*path)) return;
    SetTitle(wxString::Format("Integrating SPL meter (%s)", wxString::FromUTF8(path->filename().string())));
}

// ShowModal returns only when the dialog has ended; the destructor then closes an input that is
// still running.
void RunSplMeter(wxWindow* frame) {
    CDlgSPL dlg(frame);
    dlg.ShowModal();
}
