/*
 * Runs the integrating meter's window around one engine, one input stream and the process-wide
 * level history. RecReset takes the controls into the engine and starts the stream; block messages
 * then drive OnInputBlock, which updates read-outs, peak meter and graph until StopMeter ends the
 * run. The graph, the files, the exports and the statistics work on the same history the engine
 * records into, so opening and saving are locked during a run. The engine holds the current
 * choices, and the stored parameters receive most of them on closing.
 */
#include "meters/ui/spl_meter_dlg_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "meters/ui/spl_file_info_ui.h"
#include "meters/spl_history.h"
#include "meters/spl_readouts.h"
#include "meters/ui/spl_view_params_ui.h"
#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "shell/device_setup_cmd.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/peak_meter.h"

namespace {

// The order is that of the weighting combos' entries, so a selection is directly an index here: 2
// is "Z (Lin)" and 'Z'.
constexpr char kLetters[] = "ACZ";
// Same order as the time combo: Slow, Fast, Impulse.
constexpr char kTimeLetters[] = "SFI";
// Same order as the rate combo's texts; a new rate needs an entry in both.
constexpr int kRates[] = {44100, 48000, 96000};

}  // namespace

// The controls are created first, then the engine gets its state from the parameters, and the
// handlers are bound last. The engine's values reach the controls only in OnInitDialog.
CDlgSPL::CDlgSPL(wxWindow* parent)
    : CMeterDlg(kTemplateId, parent, wxS("Integrating SPL meter"), wxSize(760, 560), wxSize(640, 510)),
      graph(*SorvSplMeterParamsGet()) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    const SplMeterParams& p = *SorvSplMeterParamsGet();

    file_ = new wxMenu;
    file_->Append(CommandId(kOpen), wxS("&Open SPL history file"));
    file_->Append(CommandId(kSave), wxS("&Save SPL history file"));
    auto* exportMenu = new wxMenu;
    exportMenu->Append(CommandId(kExportFastText), wxS("&ASCII (100ms logged)"));
    exportMenu->Append(CommandId(kExportSecondsText), wxS("A&SCII (1s  logged)"));
    exportMenu->Append(CommandId(kExportTenText), wxS("ASC&II (10s logged max)"));
    exportMenu->Append(CommandId(kExportFastCsv), wxS("&CSV file (100ms logged)"));
    exportMenu->Append(CommandId(kExportSecondsCsv), wxS("C&SV file (1s logged)"));
    exportMenu->Append(CommandId(kExportTenCsv), wxS("CS&V file (10s logged max)"));
    file_->AppendSubMenu(exportMenu, wxS("Export.."));
    file_->Append(CommandId(kStatistics), wxS("&File statistics and user info"));
    edit_ = new wxMenu;
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->Append(kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    AddMenuButton(wxS("File"), file_, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(52, 0), wxSize(50, 24));
    AddSetupMenu(wxPoint(104, 0), wxSize(56, 24));

    // Left column: the meter's controls; right: the read-outs; below: the graph and its controls.
    new wxButton(this, kRecReset, wxS("Rec/Reset"), wxPoint(4, 30), wxSize(90, 28));
    new wxButton(this, kStop, wxS("Stop"), wxPoint(100, 30), wxSize(90, 28));
    record_ = new wxCheckBox(this, kRecordHistory, wxS("Record SPL history"), wxPoint(4, 64));
    stopOnLogged_ = new wxCheckBox(this, kStopOnLogged, wxS("Stop on reaching logging time"), wxPoint(4, 86));
    new wxStaticText(this, wxID_ANY, wxS("Data logging time (H M S)"), wxPoint(4, 110));
    // Hours, minutes and seconds, each with its arrows beside it.
    hours_ = new wxTextCtrl(this, kHours, wxS("0"), wxPoint(4, 128), wxSize(46, 26));
    AddSpin(kHoursSpin, wxPoint(52, 128), wxDefaultSize);
    minutes_ = new wxTextCtrl(this, kMinutes, wxS("10"), wxPoint(76, 128), wxSize(40, 26));
    AddSpin(kMinutesSpin, wxPoint(118, 128), wxDefaultSize);
    seconds_ = new wxTextCtrl(this, kSeconds, wxS("30"), wxPoint(142, 128), wxSize(40, 26));
    AddSpin(kSecondsSpin, wxPoint(184, 128), wxDefaultSize);
    // The four choices, each with its label, in a column of their own.
    const wxString letters[] = {wxS("A"), wxS("C"), wxS("Z (Lin)")}, times[] = {wxS("Slow"), wxS("Fast"), wxS("Impulse")},
                   rates[] = {wxS("44100"), wxS("48000"), wxS("96000")};
    level_ = AddLabelledCombo(kLevelWeighting, "Weighting", 28, letters, 3, 232, 106);
    time_ = AddLabelledCombo(kTimeWeighting, "Time weighting", 62, times, 3, 232, 106);
    leq_ = AddLabelledCombo(kLeqWeighting, "Leq weighting", 96, letters, 3, 232, 106);
    rate_ = AddLabelledCombo(kRate, "Rate (Hz)", 130, rates, 3, 232, 106);
    AddPeakMeter(wxPoint(4, 162), wxSize(330, 30));
    // Bold for the three main values, plain for the rest; right-aligned but the
    // time, which is left-aligned.
    AddReadout(kLeqReadout, "Leq", wxPoint(450, 28), true, kRightAligned);
    AddReadout(kPeakReadout, "Lpeak,1s", wxPoint(450, 56), true, kRightAligned);
    AddReadout(kLevelReadout, "SPL", wxPoint(450, 84), true, kRightAligned);
    AddReadout(kMaxReadout, "Lmax", wxPoint(450, 114), false, kRightAligned)->SetSize(wxSize(190, 18));
    AddReadout(kMinReadout, "Lmin", wxPoint(450, 133), false, kRightAligned)->SetSize(wxSize(190, 18));
    AddReadout(kPeakMaxReadout, "Lpeak,max", wxPoint(450, 152), false, kRightAligned)->SetSize(wxSize(190, 18));
    AddReadout(kTimeReadout, "Time:00:00:00", wxPoint(450, 171), false, kLeftAligned)->SetSize(wxSize(190, 18));

    const int row = AddGraphColumn(&graph, kGraph);
    AddColumnLabel("Time zoom", row);
    AddSpin(kTimeZoomSpin, wxPoint(668, row + 16), wxDefaultSize);
    AddColumnButton(kAllButton, "All", row + 46);
    AddColumnButton(kMaxButton, "Max", row + 74);
    AddColumnLabel("Scroll", row + 104);
    AddSpin(kScrollSpin, wxPoint(668, row + 120), wxDefaultSize);
    // These two spins are placed by hand, so they have to be told to follow the right edge like
    // the rest of the column.
    for (int id : {kTimeZoomSpin, kScrollSpin}) AddControl(id, kAnchorMoveRight);

    // The meter's state.
    engine.recordHistory = p.recordHistory != 0;
    engine.stopOnLogged = p.stopOnLogged != 0;
    // The stored letter goes to an index and back, so the engine gets a letter that the combo also
    // offers.
    engine.levelLetter = kLetters[MeterLetterIndex(kLetters, p.weightingChar)];
    engine.leqLetter = kLetters[MeterLetterIndex(kLetters, p.leqWeightingChar)];
    // Anything but 'S' or 'F' counts as impulse, which also covers an unknown stored letter.
    engine.timeLetter = p.intgTimeChar == 'S' || p.intgTimeChar == 'F' ? p.intgTimeChar : 'I';
    engine.fs = MeterRateOfIndex(MeterRateIndex(p.sampleRate));
    // 10 minutes and 30 seconds, matching the texts the time fields start with: 10 * 60 + 30 =
    // 630.
    engine.loggingTime = 630;
    // Coefficients and filters are computed from the rate, so they come after fs is set.
    engine.SetCoefficients(engine.fs);
    engine.DesignWeightingFilters(engine.fs);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecReset(); }, kRecReset);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopMeter(); }, kStop);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ReadControls();
        // This choice is stored at once; the letters and the rate are stored by StoreChoices.
        SorvSplMeterParamsGet()->recordHistory = engine.recordHistory ? 1 : 0;
    }, kRecordHistory);
    for (int id : std::initializer_list<int>{kLevelWeighting, kTimeWeighting, kLeqWeighting})
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ReadControls(); }, id);
    // All five pairs of arrows share one handler, which tells them apart by their id.
    for (int id : std::initializer_list<int>{kHoursSpin, kMinutesSpin, kSecondsSpin, kTimeZoomSpin, kScrollSpin}) {
        Bind(wxEVT_SPIN_UP, &CDlgSPL::OnLoggingSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &CDlgSPL::OnLoggingSpin, this, id);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { graph.model.ShowAll(); graph.Refresh(false); }, kAllButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { graph.model.ZoomCursorMarker(); graph.Refresh(false); }, kMaxButton);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpen(); }, CommandId(kOpen));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSave(); }, CommandId(kSave));
    // c is captured by value, so each binding keeps its own export command after the loop has
    // moved on.
    for (int c : std::initializer_list<int>{kExportFastText, kExportSecondsText, kExportTenText, kExportFastCsv,
                                            kExportSecondsCsv, kExportTenCsv})
        Bind(wxEVT_MENU, [this, c](wxCommandEvent&) { OnExport(c); }, CommandId(c));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStatistics(); }, CommandId(kStatistics));
    Bind(wxEVT_BUTTON, &CDlgSPL::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgSPL::OnClose, this);
}

CDlgSPL::~CDlgSPL() {
    // Calls the engine directly instead of StopMeter, which would also change controls and repaint
    // the graph while the window is going away.
    if (stream.Running()) engine.Stop(stream, theSplHistory);
}

bool CDlgSPL::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetHistory(theSplHistory);
    }
    // The history belongs to the process, not to this window, so a file opened earlier may still
    // be loaded and gets its name in the title.
    if (theSplHistory && !theSplHistory->filePath.empty())
        SetTitle(wxString::Format(wxS("SPL meter (%s)"), wxString::FromUTF8(theSplHistory->filePath.filename().string())));
    record_->SetValue(engine.recordHistory);
    stopOnLogged_->SetValue(engine.stopOnLogged);
    level_->SetSelection(MeterLetterIndex(kLetters, engine.levelLetter));
    leq_->SetSelection(MeterLetterIndex(kLetters, engine.leqLetter));
    // The positions follow kTimeLetters: 'S' is 0, 'F' is 1 and the remaining 'I' is 2.
    time_->SetSelection(engine.timeLetter == 'S' ? 0 : engine.timeLetter == 'F' ? 1 : 2);
    rate_->SetSelection(MeterRateIndex(engine.fs));
    // Comes last because it enables and disables controls according to the graph's mode.
    ApplyGraphSettings();
    return true;
}

void CDlgSPL::ReadControls() {
    // No selection (-1) is raised to 0, so it reads as the first entry and can't index outside the
    // tables.
    auto index = [](wxComboBox* c) { return std::max(0, std::min(2, c->GetSelection())); };
    engine.levelLetter = kLetters[index(level_)];
    engine.leqLetter = kLetters[index(leq_)];
    engine.timeLetter = kTimeLetters[index(time_)];
    engine.fs = kRates[index(rate_)];
    engine.recordHistory = record_->GetValue();
    engine.stopOnLogged = stopOnLogged_->GetValue();
    long h = 0, m = 0, s = 0;
    // A field that is no number or out of range counts as 0 here without a message: 75 minutes
    // become 0, not 59. RecReset checks the fields aloud before it relies on this.
    if (!hours_->GetValue().ToLong(&h) || h < 0 || h > 1000) h = 0;
    if (!minutes_->GetValue().ToLong(&m) || m < 0 || m > 59) m = 0;
    if (!seconds_->GetValue().ToLong(&s) || s < 0 || s > 59) s = 0;
    // The three fields in seconds: 1 h, 2 min and 3 s give 3600 + 120 + 3 = 3723.
    engine.loggingTime = double(h * 3600 + m * 60 + s);
}

// One button, three cases: a run with an active history only restarts its logging, a run without
// one is closed and started anew, and an idle meter just starts.
void CDlgSPL::RecReset() {
    if (stream.Running()) {
        if (theSplHistory && theSplHistory->active) {
            // The input stays open, so the restart loses no time on the device and the locked
            // choices remain valid.
            engine.RestartLogging(*theSplHistory);
            if (peak_) peak_->ResetPeaks();
            graph.Refresh(false);
            return;
        }
        // Without a history the meter starts anew, the running input closed first.
        engine.Stop(stream, theSplHistory);
    }
    // The logging time's fields are checked before a run starts; a bad one
    // gets the range message and the meter stays idle.
    int h = 0, m = 0, sec = 0;
    // The values read here serve only the check, which stops at the first bad field; ReadControls
    // reads them again for the engine.
    if (!DlgReadInt(hours_, 0, 1000, h) || !DlgReadInt(minutes_, 0, 59, m) || !DlgReadInt(seconds_, 0, 59, sec))
        return;
    ReadControls();
    input = MeterInputFrom(*SorvDeviceSetupGet());
    // Set before Start so that the graph already counts as logging when the first block arrives; a
    // failed start takes it back.
    graph.logging = true;
    if (!engine.Start(stream, post_.Handle(), input, theSplHistory)) {
        graph.logging = false;
        // The box is set from the engine after Start, so it shows whatever the engine kept rather
        // than what was ticked.
        record_->SetValue(engine.recordHistory);
        EnableForRun(false);
        return;
    }
    if (peak_) peak_->ResetPeaks();
    record_->SetValue(engine.recordHistory);
    EnableForRun(true);
    graph.Refresh(false);
}

// May be called while idle: the engine is stopped only if the stream runs, and the rest just
// restores the idle state. Closing, cancelling, an overrun and the end of the logging time all
// come through here.
void CDlgSPL::StopMeter() {
    if (stream.Running()) engine.Stop(stream, theSplHistory);
    graph.logging = false;
    EnableForRun(false);
    graph.Refresh(false);
}

void CDlgSPL::EnableForRun(bool running) {
    // The time weighting is left out, so it can change during a run. Its handler calls
    // ReadControls, which reads every control; the others being locked, they give the values the
    // run began with.
    EnableControls({kLevelWeighting, kLeqWeighting, kRate, kHours, kMinutes, kSeconds, kHoursSpin, kMinutesSpin,
                    kSecondsSpin, kRecordHistory, kStopOnLogged},
                   !running);
    // Opening a file or changing devices during a run would disturb the history or the stream in
    // use.
    EnableCommands({kOpen, kSave, kAudioDevices, kCalibrate, kExportSecondsText, kExportFastText, kExportFastCsv,
                    kExportSecondsCsv},
                   !running);
}

void CDlgSPL::OnInputBlock() {
    bool repaint = false, stopped = false;
    // Every whole block the rings hold; the logging time's end stops the run
    // (its block, when there is one, is still shown). A block's repaint request
    // is kept over the calls that follow it.
    for (;;) {
        bool paint = false;
        const bool processed = engine.OnBlockMessage(stream, input, AudioPeakLeft(), AudioPeakRight(), theSplHistory,
                                                     &graph.model, &paint, &stopped);
        // If the first block asks for a repaint and the second call finds no further block, paint
        // is false the second time but repaint stays true.
        repaint = repaint || paint;
        if (processed) {
            ShowReadouts();
            if (peak_) peak_->SetLevels(engine.peakLeft, engine.peakRight);
        }
        // Checked after the read-outs, since the last block's values should still appear before
        // the controls unlock.
        if (stopped) {
            StopMeter();
            break;
        }
        // Nothing processed means no whole block is left, which ends the loop until the next
        // message.
        if (!processed) break;
    }
    if (repaint || stopped) graph.Refresh(false);
}

void CDlgSPL::OnInputOverrun() {
    // An overrun message posted before the stop can arrive after it and is then dropped, so the
    // user isn't told twice.
    if (!stream.Running()) return;
    // Stopped before the message box, because the box handles messages while it is open and a
    // running input would go on posting to this window.
    StopMeter();
    plat::MessageBox("This computer is slow for realtime SPL metering", 0, this);
}

void CDlgSPL::ShowReadouts() {
    const SplReadouts r = SplMeterReadouts(engine);
    // The table only points to the strings in r, so r has to stay alive until the loop is done.
    const std::pair<int, const std::string*> texts[] = {
        {kLeqReadout, &r.leq},     {kPeakReadout, &r.peakSecond}, {kLevelReadout, &r.level}, {kMaxReadout, &r.levelMax},
        {kMinReadout, &r.levelMin}, {kPeakMaxReadout, &r.peakMax}, {kTimeReadout, &r.time}};
    for (const auto& [id, text] : texts) SetReadout(id, wxString::FromUTF8(*text));
}

void CDlgSPL::ApplyGraphSettings() {
    graph.UpdateFromParams();
    // Only mode 0 uses these axis and time controls; the mode is read after UpdateFromParams,
    // which takes over the settings just changed.
    const bool history = graph.model.mode == 0;
    using namespace graphcmd;
    for (int id : {int(kTopSpin), int(kFitButton), int(kRangeSpin), int(kTimeZoomSpin), int(kAllButton),
                   int(kMaxButton), int(kScrollSpin)})
        if (wxWindow* w = FindWindow(id)) w->Enable(history);
    graph.Refresh(false);
}

void CDlgSPL::OnSetup() {
    // The callback applies the settings while the dialog is still open; they are applied once more
    // after OK.
    CSplViewParams dlg(this, *SorvSplMeterParamsGet(), [this] { ApplyGraphSettings(); });
    if (dlg.ShowModal() == wxID_OK) ApplyGraphSettings();
}

void CDlgSPL::OnLoggingSpin(wxSpinEvent& e) {
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? 1 : -1;  // the up arrow adds
    auto step = [&](wxTextCtrl* t, bool hours) {
        long v = 0;
        // The result isn't checked: a field without a number leaves 0, and the step starts from
        // there.
        t->GetValue().ToLong(&v);
        // Hours have their own step rule, while minutes and seconds share one that wraps.
        const int n = hours ? SplLoggingHoursStep(int(v), delta) : SplLoggingWrapStep(int(v), delta);
        t->ChangeValue(wxString::Format(wxS("%d"), n));
    };
    switch (e.GetId()) {
        case kHoursSpin: step(hours_, true); break;
        case kMinutesSpin: step(minutes_, false); break;
        case kSecondsSpin: step(seconds_, false); break;
        // The sign is turned round for the time axis: the up arrow passes -1 to the zoom and to
        // the scroll.
        case kTimeZoomSpin: graph.model.StepTimeZoom(-delta); graph.Refresh(false); break;
        case kScrollSpin: graph.model.ScrollTime(-delta); graph.Refresh(false); break;
        default: break;
    }
}

void CDlgSPL::OnCancel(wxCommandEvent&) {
    StopMeter();
    EndModal(wxID_CANCEL);
}

// Reads the controls first, so the parameters get what is shown now and not what the last run
// used.
void CDlgSPL::StoreChoices() {
    ReadControls();
    SplMeterParams& p = *SorvSplMeterParamsGet();
    p.weightingChar = engine.levelLetter;
    p.leqWeightingChar = engine.leqLetter;
    p.intgTimeChar = engine.timeLetter;
    p.sampleRate = engine.fs;
}

void CDlgSPL::OnClose(wxCloseEvent&) {
    // The run ends before ReadControls, called by StoreChoices, changes the engine's rate and
    // letters.
    StopMeter();
    StoreChoices();
    // A modal dialog has to leave its own event loop through EndModal; Destroy is for one shown
    // without it.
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
    // When the choice is cancelled, there is no history or the read fails, the title stays.
    if (!path || !theSplHistory || !theSplHistory->ReadFile(*path)) return;
    SetTitle(wxString::Format(wxS("SPL meter (%s)"), wxString::FromUTF8(path->filename().string())));
    graph.Refresh(false);
}

// The checks come first, so no file is chosen for data that can't be exported. Between them they
// also rule out a null history for all six commands, which the call at the end needs.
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
    struct Kind {
        int command;
        const char* name;
        const char* ext;
        const char* filter;
        // The history's member function that writes this format; it is called on the current
        // history once a path is chosen.
        int (CSplHistory::*write)(const std::filesystem::path&) const;
    };
    // One row per export command. A new format needs a row here as well as its menu entry and its
    // binding in the constructor.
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
        // A cancelled choice gives no path, and nothing is written.
        if (const auto path = ChooseFile(c, this)) (h->*k.write)(*path);
    }
}

void CDlgSPL::OnStatistics() {
    if (!theSplHistory || theSplHistory->IsEmpty()) {
        plat::MessageBox("Load or record some data, first!", 0, this);
        return;
    }
    // The dialog edits the history's own note, so the note changes on OK and goes into no file
    // until the history is saved.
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
    // The name of the file last opened or saved is proposed; a history without a path proposes an
    // empty name.
    c.proposedName = theSplHistory->filePath.filename().string();
    const auto path = ChooseFile(c, this);
    // The title follows only a successful write.
    if (!path || !theSplHistory->WriteFile(*path)) return;
    SetTitle(wxString::Format(wxS("Integrating SPL meter (%s)"), wxString::FromUTF8(path->filename().string())));
}

// Returns when the window is closed; the history stays in the process, so the next call shows it
// again.
void RunSplMeter(wxWindow* frame) {
    CDlgSPL dlg(frame);
    dlg.ShowModal();
}
