/*
 * Runs a stepped voltage measurement from a dialog and shows its points in a graph. Record reads
 * and stores the fields, asks the derived dialog for a plan and starts run_; after that,
 * record-complete messages and the pause timer move the run on, while its hooks repaint the graph
 * and release the button. StopMeasurement halts timer and run together, and OK, Cancel, closing
 * and a new start all go through it. A derived dialog adds its rows to the column first and then
 * calls AddButtonsAndAnchors, which sizes the layout around them.
 */
#include "korvo/measure/korvo_measure_dlg.h"

#include <algorithm>
#include <cstdio>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "korvo/core/korvo_graph_ui.h"
#include "korvo/core/korvo_messages.h"
#include "korvo/core/korvo_records.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "res/korvo/korvo_ids.h"
#include "res/korvo/korvo_resources.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/file_chooser.h"

namespace {
const int kWindowBitmapCommand = CommandId(korvo_id::kCopyWindow);
}

KorvoMeasureDlg::KorvoMeasureDlg(unsigned templateId, wxWindow* parent, const wxString& title, const wxSize& size,
                                 KorvoGraphWindow& graph, int graphPlaceholder, float crest)
    : CResizingDialog(templateId, parent, title, size), graph_(graph), placeholder_(graphPlaceholder), crest_(crest) {
    // The hooks capture this and act on the dialog's members, so run_ must not call them once the
    // dialog is gone; the destructor stops it for that reason.
    KorvoVoltageRun::Hooks hooks;
    hooks.pointAdded = [this] { RepaintGraph(); };
    hooks.warn = [this](const std::string& text) { plat::MessageBox(text, plat::kBoxOk | plat::kBoxIconWarning, this); };
    // A one-shot timer: each pause arms it once, and its event below calls NextStep.
    hooks.pause = [this](int ms) { pauseTimer_.StartOnce(ms); };
    hooks.ended = [this] { SetRecordCheck(false); };
    hooks.setMeasuring = [](int on) { KorvoSetMeasuring(on); };
    hooks.isMeasuring = [] { return KorvoIsMeasuring(); };
    run_ = std::make_unique<KorvoVoltageRun>(hooks);
    // SetOwner comes first because it settles the timer id that the Bind below asks for.
    pauseTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { run_->NextStep(); }, pauseTimer_.GetId());
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { run_->OnRecordComplete(); },
         int(UM_RECORD_COMPLETE));
    // The device went away: the run ends as Record released does, keeping its points.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) {
        // The message is posted and can arrive after the run has ended; it is then dropped without
        // a box.
        if (!run_->Running()) return;
        // The run is stopped before the box opens, because a modal box keeps handling events and a
        // pending timer could take another step behind it.
        StopMeasurement();
        SetRecordCheck(false);
        plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
    }, int(audio::UM_DEVICE_STOPPED));
    AddMenuButtons();

    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& e) { OnRecord(e.IsChecked()); }, kRecord);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& e) { OnBlackWhite(e.IsChecked()); }, kBlackWhite);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        auto* bw = dynamic_cast<wxToggleButton*>(FindWindow(kBlackWhite));
        if (!bw) return;
        // SetValue sends no toggle event, so the handler is called by hand with the new state.
        bw->SetValue(!bw->GetValue());
        OnBlackWhite(bw->GetValue());
    }, CommandId(kBwColor));
    auto copy = [this](wxCommandEvent&) {
        if (HasGraph()) graph_.CopyWithCaption(this);
    };
    Bind(wxEVT_BUTTON, copy, kCopy);
    Bind(wxEVT_MENU, copy, CommandId(kEditCopy));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (HasGraph()) graph_.OnSetupRequest();
    }, kSetup);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { KorvoCopyWindowBitmap(this); }, kWindowBitmapCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFile(); }, wxID_OPEN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (CheckHasPoints()) SaveFile();
    }, wxID_SAVEAS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (CheckHasPoints()) Export(false);
    }, CommandId(kAsciiFile));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (CheckHasPoints()) Export(true);
    }, CommandId(kCsvFile));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Info(); }, CommandId(kInfo));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // Stopped before the wait, so that no further step is due. The sleep blocks this thread,
        // and no timer event or posted message is handled here during it.
        StopMeasurement();
        // The devices' workers get a moment to finish before the window goes.
        wxMilliSleep(50);
        // Passes the event on to the dialog's default close handling; without it the window would
        // stay open.
        e.Skip();
    });
}

KorvoMeasureDlg::~KorvoMeasureDlg() {
    pauseTimer_.Stop();
    // Done in the destructor's body, while pauseTimer_ and the other members the hooks use still
    // exist.
    if (run_ && run_->Running()) run_->Stop();
}

// The menus belong to no menu bar, so the dialog owns them through unique_ptr and pops them up
// from two plain buttons. A key text after a tab takes effect through the accelerator table that
// OnInitDialog builds.
void KorvoMeasureDlg::AddMenuButtons() {
    fileMenu_ = std::make_unique<wxMenu>();
    fileMenu_->Append(wxID_OPEN, wxS("&Open...\tCtrl+O"));
    fileMenu_->Append(wxID_SAVEAS, wxS("Save &As..."));
    auto* exports = new wxMenu;
    exports->Append(CommandId(kAsciiFile), wxS("ASCII file"));
    exports->Append(CommandId(kCsvFile), wxS("CSV file"));
    // From here fileMenu_ owns the submenu and deletes it, which is why exports is a raw pointer.
    fileMenu_->AppendSubMenu(exports, wxS("Export"));
    fileMenu_->Append(CommandId(kInfo), wxS("Info"));
    editMenu_ = std::make_unique<wxMenu>();
    editMenu_->Append(CommandId(kEditCopy), wxS("&Copy\tCtrl+C"));
    editMenu_->Append(CommandId(kBwColor), wxS("B/W color"));
    int x = 0;
    for (const auto& entry : {std::pair<const char*, wxMenu*>{"File", fileMenu_.get()}, {"Edit", editMenu_.get()}}) {
        const char* title = entry.first;
        wxMenu* menu = entry.second;   // clang 14 cannot capture a structured binding
        auto* button = new wxButton(this, wxID_ANY, wxString::FromUTF8(title), wxPoint(x, 0), wxSize(50, 24), wxBU_EXACTFIT);
        button->Bind(wxEVT_BUTTON, [this, menu](wxCommandEvent&) { PopupTrackAtCursor(menu, this); });
        x += 52;
    }
}

// The extension drives the filter, the pattern and the proposed name: for csv the name is
// ExportTitle() + ".csv". When no file is chosen nothing is written.
void KorvoMeasureDlg::Export(bool csv) {
    const std::string ext = csv ? "csv" : "txt";
    const auto file = ChooseFile(FileChoice{true, ext, csv ? "CSV Files (*.csv)" : "Txt Files (*.txt)", "*." + ext,
                                            ExportTitle() + "." + ext, false},
                                 this);
    if (!file) return;
    if (csv) ExportCsv(*file);
    else ExportText(*file);
}

bool KorvoMeasureDlg::OnInitDialog() {
    CResizingDialog::OnInitDialog();
    // Ctrl+P for the window's picture, and every key the popup menus show.
    std::vector<wxAcceleratorEntry> keys = MenuShownKeys({fileMenu_.get(), editMenu_.get()});
    keys.emplace_back(wxACCEL_CTRL, 'P', kWindowBitmapCommand);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    // A failure is reported but the dialog still opens. Code that uses the graph therefore asks
    // HasGraph first.
    if (!graph_.CreateOnDlgItem(placeholder_, this))
        plat::MessageBox(GraphFailureText(), plat::kBoxOk | plat::kBoxIconError, this);
    SetIcon(KorvoProgramIcon());
    StopMeasurement();
    SetRecordCheck(false);
    if (HasGraph()) {
        // The scheme is chosen before the first paint, so the graph does not appear in the wrong
        // colours for a moment.
        if (KorvoIsBlackWhite()) graph_.UseBW();
        else graph_.UseNormal();
        graph_.LayoutAndFirstPaint();
    }
    if (auto* bw = dynamic_cast<wxToggleButton*>(FindWindow(kBlackWhite))) bw->SetValue(KorvoIsBlackWhite() != 0);
    ShowStopLimit();
    UpdateCaption();
    // false means from the settings to the controls; true, as in OnRecord and OnOK, means from the
    // controls to the settings.
    DataExchange(false);
    return true;
}

// Each entry holds a control id, label, lowest and highest value, and a pointer to the caller's
// variable, which must outlive the list. The order here is both the order of the rows and the
// order in which the fields are checked. Start and stop have a lowest value above 0, so a ratio
// between them always exists.
std::vector<KorvoMeasureDlg::FloatField> KorvoMeasureDlg::ToneFields(float& fo, float& start, float& stop,
                                                                    float& intgMs, float& transMs) {
    return {{1130, "Frequency (Hz)", 10.0f, 100000.0f, &fo},
            {1121, "Start value (V rms)", 1e-10f, 1000.0f, &start},
            {1123, "Stop value (V rms)", 1e-10f, 1000.0f, &stop},
            {1014, "Intg.time (ms)", 0.0f, 2000.0f, &intgMs},
            {1026, "Transient time (ms)", 0.0f, 2000.0f, &transMs}};
}

// Created on first use, so row helpers can be called without a setup step. The sizer is attached
// at once because AddRow casts GetSizer() without a check.
wxWindow* KorvoMeasureDlg::Column() {
    if (!column_) {
        column_ = new wxPanel(this, kColumn);
        auto* rows = new wxGridBagSizer(4, 8);
        column_->SetSizer(rows);
    }
    return column_;
}

void KorvoMeasureDlg::AddRow(wxWindow* label, wxWindow* control) {
    auto* rows = static_cast<wxGridBagSizer*>(Column()->GetSizer());
    // The sizer raises its row count as items are added, so GetRows() is the first free row, 0 at
    // the start.
    const int row = rows->GetRows();
    if (label) {
        rows->Add(label, wxGBPosition(row, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        rows->Add(control, wxGBPosition(row, 1), wxDefaultSpan, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    } else {
        // Without a label the control takes both columns.
        rows->Add(control, wxGBPosition(row, 0), wxGBSpan(1, 2), wxEXPAND | wxALIGN_CENTER_VERTICAL);
    }
}

wxWindow* KorvoMeasureDlg::Label(const wxString& text, int id) { return new wxStaticText(Column(), id, text); }

wxWindow* KorvoMeasureDlg::EditField(int id) {
    return new wxTextCtrl(Column(), id, wxS(""), wxDefaultPosition, wxSize(80, -1));
}

void KorvoMeasureDlg::AddVoltageFields(const std::vector<FloatField>& fields, int stopId, int logStepsId,
                                       int stepsId) {
    for (const FloatField& f : fields) {
        // Only the stop value's label gets an id of its own, because ShowStopLimit has to find it
        // again to write the limit into it.
        AddRow(Label(wxString::FromUTF8(f.label), f.id == stopId ? int(kStopText) : wxID_ANY), EditField(f.id));
        // The step controls follow the stop value directly. With the list from ToneFields the rows
        // are frequency, start, stop, logarithmic switch, number of steps, integration time and
        // transient time.
        if (f.id == stopId) {
            AddRow(nullptr, new wxCheckBox(Column(), logStepsId, wxS("Use logarithmic steps")));
            AddRow(Label(wxS("Number of steps")), EditField(stepsId));
        }
    }
}

void KorvoMeasureDlg::AddButtonsAndAnchors(int overlayId) {
    const wxSize client = LastClientSize();
    std::vector<wxAnyButton*> left = {new wxToggleButton(this, kRecord, wxS("Record")),
                                      new wxToggleButton(this, kBlackWhite, wxS("B/W")), new wxButton(this, kCopy, wxS("Copy")),
                                      new wxButton(this, kSetup, wxS("Setup"))};
    if (overlayId) left.push_back(new wxButton(this, overlayId, wxS("Overlay")));
    std::vector<wxAnyButton*> right = {new wxButton(this, wxID_OK, wxS("OK")), new wxButton(this, wxID_CANCEL, wxS("Cancel"))};
    // All buttons share the height of the tallest, so both groups line up on one row.
    int height = 0;
    for (const auto* row : {&left, &right})
        for (wxAnyButton* b : *row) height = std::max(height, b->GetBestSize().y);
    // For a client height of 400 and buttons 26 high the row starts at 368, leaving 6 pixels
    // below.
    const int buttonsTop = client.y - 6 - height;
    int x = 6;
    for (wxAnyButton* b : left) {
        b->SetSize(x, buttonsTop, b->GetBestSize().x, height);
        x += b->GetSize().x + 6;
    }
    x = client.x - 6;
    // Laid out from the right edge inwards, hence the reverse order: Cancel is placed first at the
    // edge, then OK to its left.
    for (auto b = right.rbegin(); b != right.rend(); ++b) {
        x -= (*b)->GetBestSize().x;
        (*b)->SetSize(x, buttonsTop, (*b)->GetBestSize().x, height);
        x -= 6;
    }
    // Needs the Record button in its final place, because the graph's lower edge is taken from it.
    PlaceColumn();

    // When the dialog grows, the graph takes up the new space, the column keeps to the right edge
    // and the button row to the bottom.
    AddControl(placeholder_, kAnchorStretchWidth | kAnchorStretchHeight);
    AddControl(kColumn, kAnchorMoveRight);
    for (int id : {int(kRecord), int(kBlackWhite), int(kCopy), int(kSetup), overlayId})
        if (id) AddControl(id, kAnchorMoveDown);
    AddControl(wxID_OK, kAnchorMoveRight | kAnchorMoveDown);
    AddControl(wxID_CANCEL, kAnchorMoveRight | kAnchorMoveDown);
}

void KorvoMeasureDlg::PlaceColumn() {
    wxWindow* record = FindWindow(kRecord);
    if (!record) return;  // not built yet
    const wxSize client = LastClientSize();
    const wxSize column = Column()->GetBestSize();
    // With a client width of 700 and a column 200 wide, the column starts at 492 and the graph
    // gets 476 pixels from x = 6, which leaves a gap of 10 between them.
    Column()->SetSize(client.x - 8 - column.x, 28, column.x, column.y);
    Column()->Layout();
    // The buttons have moved with the bottom edge since they were placed.
    const int bottom = record->GetPosition().y - 8;
    if (wxWindow* graph = FindWindow(placeholder_))
        graph->SetSize(6, 28, client.x - 8 - column.x - 10 - 6, bottom - 28);
}

bool KorvoMeasureDlg::ExchangeVoltageFields(const std::vector<FloatField>& fields, int logStepsId, int& logSteps,
                                            int stepsId, int& steps, bool in) {
    wxCheckBox* check = Check(logStepsId);
    wxTextCtrl* stepsEdit = Edit(stepsId);
    if (!in) {
        for (const FloatField& f : fields) DlgShowFloat(Edit(f.id), *f.value);
        check->SetValue(logSteps != 0);
        // ChangeValue sends no text event, so filling the field does not look like typing.
        stepsEdit->ChangeValue(wxString::Format(wxS("%d"), steps));
        return true;
    }
    // The switch is taken over before any number is checked, so it changes even when a field is
    // refused.
    logSteps = check->GetValue() ? 1 : 0;
    for (const FloatField& f : fields)
        if (!DlgReadFloat(Edit(f.id), f.lo, f.hi, *f.value)) return false;
    // Checked last: 2 to 200 steps, and only once every voltage and time field has passed.
    return DlgReadInt(stepsEdit, 2, 200, steps);
}

wxTextCtrl* KorvoMeasureDlg::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxChoice* KorvoMeasureDlg::Combo(int id) const { return dynamic_cast<wxChoice*>(FindWindow(id)); }
wxCheckBox* KorvoMeasureDlg::Check(int id) const { return dynamic_cast<wxCheckBox*>(FindWindow(id)); }

// Tells the state of the button, not of run_; the two are kept together by the ended hook and
// SetRecordCheck.
bool KorvoMeasureDlg::Recording() const {
    auto* record = dynamic_cast<wxToggleButton*>(FindWindow(kRecord));
    return record && record->GetValue();
}

void KorvoMeasureDlg::SetRecordCheck(bool on) {
    // SetValue raises no toggle event, so releasing the button from code does not run OnRecord
    // again.
    if (auto* record = dynamic_cast<wxToggleButton*>(FindWindow(kRecord))) record->SetValue(on);
}

void KorvoMeasureDlg::RepaintGraph() {
    if (HasGraph()) graph_.Refresh(false);
}

void KorvoMeasureDlg::ShowStopLimit() {
    char text[96];
    // The limit depends on the device setup and on crest_, so it is worked out anew at each call.
    // snprintf cuts the text at the buffer's size.
    std::snprintf(text, sizeof text, "Stop value (V rms)\n  (max<%.3fV)",
                  double(KorvoStopVoltageLimit(*KorvoDeviceSetupGet(), crest_)));
    if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kStopText))) {
        t->SetLabel(wxString::FromUTF8(text));
        // The new text can be wider than the old one, so the column and the graph beside it are
        // sized again.
        PlaceColumn();
    }
}

bool KorvoMeasureDlg::CheckHasPoints() {
    if (HasPoints()) return true;
    plat::MessageBox(kNoDataText, plat::kBoxOk | plat::kBoxIconWarning, this);
    return false;
}

void KorvoMeasureDlg::StopMeasurement() {
    // Both have to stop: a timer left armed would call NextStep on a run that has ended. It is
    // also called when nothing runs, as at the start of the dialog.
    pauseTimer_.Stop();
    run_->Stop();
}

void KorvoMeasureDlg::OnRecord(bool on) {
    if (!on) {
        StopMeasurement();
        return;
    }
    // A refused field ends the planning with its range message.
    const bool read = DataExchange(true);
    // Stores even after a refused field, where OnOK returns before storing.
    StoreSettings();
    // Ends a run that may still be going before the new plan is made.
    StopMeasurement();
    KorvoVoltagePlan plan;
    std::string message;
    // After a refused field Plan is not called and message stays empty, so the user sees the range
    // message alone and no second box.
    if (!read || !Plan(plan, message)) {
        if (!message.empty()) plat::MessageBox(message, plat::kBoxOk | plat::kBoxIconWarning, this);
        SetRecordCheck(false);
        return;
    }
    // Set before Start, so that an ended hook called during Start has the last word on the button.
    SetRecordCheck(true);
    const bool started = run_->Start(plan, Handle());
    UpdateCaption();
    RepaintGraph();
    if (!started) SetRecordCheck(false);
}

// Switches this graph only; the option that KorvoIsBlackWhite reports, which OnInitDialog starts
// from, is not touched here.
void KorvoMeasureDlg::OnBlackWhite(bool on) {
    if (!HasGraph()) return;
    if (on) graph_.UseBW();
    else graph_.UseNormal();
    graph_.Refresh(false);
}

void KorvoMeasureDlg::OnOK() {
    StopMeasurement();
    SetRecordCheck(false);
    // A refused field keeps the dialog open, but by then the measurement has been stopped and the
    // button released.
    if (!DataExchange(true)) return;
    StoreSettings();
    EndModal(wxID_OK);
}

// The controls are not read, so edits since the last store are dropped. Settings that Record
// stored earlier are not taken back.
void KorvoMeasureDlg::OnCancel() {
    StopMeasurement();
    SetRecordCheck(false);
    EndModal(wxID_CANCEL);
}

void KorvoMeasureDlg::OnSizeEvent(wxSizeEvent& event) {
    // Marks the whole dialog for repainting with its background erased, so that controls moved by
    // the base class leave no traces behind.
    Refresh(true);
    CResizingDialog::OnSizeEvent(event);
}
