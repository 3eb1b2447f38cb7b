/*
 * Runs a calibration dialog for line output, line inputs and microphone on top of an engine of
 * callbacks that plays, records and reports by posted messages. Each result first lands in
 * estimated_; Accept copies it to current_, and only OK passes current_ to the owner. mode_ tells
 * which recording is under way (0 none, 1 input, 2 microphone): StartMeasurement sets it, OnBlock
 * evaluates the recording and clears it, and cancelling or closing clears it too. The microphone
 * result builds on the accepted input values, so the inputs are to be calibrated and accepted
 * first.
 */
#include "shell/ui/calibrate_dlg.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/calibration.h"
#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/peak_meter.h"
#include "shell/ui/range_check.h"

namespace {

// ChangeValue sends no text event, so refreshing the fields triggers no handler. An id that
// belongs to no text control is passed over.
void ShowValue(wxWindow* dlg, int id, float value) {
    if (auto* e = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id))) e->ChangeValue(wxString::FromUTF8(RangeFormatFloat(value)));
}

// The difference is 20 * log10(left / right), and this is its inverse: 1000 mV on the left with 6
// dB gives about 501 mV on the right.
float RightOf(float leftMv, float diffDb) { return leftMv / std::pow(10.0f, diffDb / 20.0f); }

wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<const char*> items) {
    auto* c = new wxChoice(parent, id);
    for (const char* s : items) c->Append(wxString::FromUTF8(s));
    c->SetSelection(0);
    return c;
}

wxTextCtrl* ReadOnly(wxWindow* parent, int id) {
    return new wxTextCtrl(parent, id, wxS(""), wxDefaultPosition, wxSize(90, -1), wxTE_READONLY);
}

}  // namespace

CCalibrateDlg::CCalibrateDlg(wxWindow* parent, const CalibrateLayout& layout, const CalibrateValues& values,
                             CalibrateEngine engine, std::function<void(const CalibrateValues&)> apply)
    : wxDialog(parent, layout.templateId, wxString::FromUTF8(layout.title)), layout_(layout), current_(values),
      estimated_(values), engine_(std::move(engine)), apply_(std::move(apply)) {
    // The values hold only the left full scale and the difference, so the right estimate is kept
    // in a member of its own and must be derived here before anything is shown.
    estimatedRightMv_ = RightOf(values.lineInFullScaleMv, values.lrDiffDb);
    const auto text = [](const std::string& s) { return wxString::FromUTF8(s); };
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto label = [](wxWindow* p, const char* s) { return new wxStaticText(p, wxID_ANY, wxString::FromUTF8(s)); };
    const int centre = wxALIGN_CENTER_VERTICAL;

    // Output.
    auto* out = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Line output"));
    // The controls are children of the static box, not of the dialog. Their command events still
    // propagate up to the dialog's handlers, and FindWindow searches nested children too.
    wxWindow* ob = out->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    generate_ = new wxToggleButton(ob, layout.generate, wxS("Generate sine (500Hz)"));
    // The position in this list is what counts: the index goes to CalibTestLevel for playing and
    // to CalibOutputFullScale for the result, so reordering the entries changes the calibration.
    level_ = MakeChoice(ob, layout.level, {"-3dB", "-6dB", "-9 dB", "-12dB", "-20dB"});
    row->Add(generate_, 0, centre | wxRIGHT, 8);
    row->Add(level_, 0, centre);
    out->Add(row, 0, wxALL, 4);
    row = new wxBoxSizer(wxHORIZONTAL);
    reading_ = new wxTextCtrl(ob, layout.reading, wxS("1000"), wxDefaultPosition, wxSize(90, -1));
    // Entry 1 must remain the peak unit, since the handlers test for selection 1; the same holds
    // for knownUnit_.
    readingUnit_ = MakeChoice(ob, layout.readingUnit, {"mV rms", "mV peak"});
    estimateOutput_ = new wxButton(ob, layout.estimateOutput, text(layout.estimateOutputText));
    row->Add(label(ob, "Voltmeter"), 0, centre | wxRIGHT, 4);
    row->Add(reading_, 0, centre | wxRIGHT, 4);
    row->Add(readingUnit_, 0, centre | wxRIGHT, 8);
    row->Add(estimateOutput_, 0, centre);
    out->Add(row, 0, wxALL, 4);
    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label(ob, "Max output mV:  Estimated"), 0, centre | wxRIGHT, 4);
    row->Add(ReadOnly(ob, layout.outEstimated), 0, centre | wxRIGHT, 8);
    row->Add(label(ob, "Current"), 0, centre | wxRIGHT, 4);
    row->Add(ReadOnly(ob, layout.outCurrent), 0, centre | wxRIGHT, 8);
    row->Add(new wxButton(ob, layout.acceptOutput, text(layout.acceptText)), 0, centre);
    out->Add(row, 0, wxALL, 4);
    top->Add(out, 0, wxEXPAND | wxALL, 6);

    // Inputs.
    auto* in = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Line inputs"));
    wxWindow* ib = in->GetStaticBox();
    row = new wxBoxSizer(wxHORIZONTAL);
    // Entry 1 must remain the right channel; OnBlock takes any other selection as left.
    // micChannel_ follows the same order.
    inChannel_ = MakeChoice(ib, layout.inChannel, {"Left", "Right"});
    known_ = new wxTextCtrl(ib, layout.known, wxS("500"), wxDefaultPosition, wxSize(90, -1));
    knownUnit_ = MakeChoice(ib, layout.knownUnit, {"mV rms", "mV peak"});
    estimateInput_ = new wxToggleButton(ib, layout.estimateInput, text(layout.estimateInputText));
    row->Add(inChannel_, 0, centre | wxRIGHT, 8);
    row->Add(label(ib, "Sine generator"), 0, centre | wxRIGHT, 4);
    row->Add(known_, 0, centre | wxRIGHT, 4);
    row->Add(knownUnit_, 0, centre | wxRIGHT, 8);
    row->Add(estimateInput_, 0, centre);
    in->Add(row, 0, wxALL, 4);
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    grid->Add(label(ib, ""));
    grid->Add(label(ib, "Estimated"));
    grid->Add(label(ib, "Current"));
    // In each pair the estimated field's id comes first, then the current one's, matching the
    // column headings above.
    const std::pair<const char*, std::pair<int, int>> rows[] = {
        {"Left mV", {layout.leftEstimated, layout.leftCurrent}},
        {"Right mV", {layout.rightEstimated, layout.rightCurrent}},
        {"Diff dB", {layout.diffEstimated, layout.diffCurrent}}};
    for (const auto& [name, ids] : rows) {
        grid->Add(label(ib, name), 0, centre);
        grid->Add(ReadOnly(ib, ids.first));
        grid->Add(ReadOnly(ib, ids.second));
    }
    auto* inRow = new wxBoxSizer(wxHORIZONTAL);
    inRow->Add(grid, 0, wxRIGHT, 8);
    inRow->Add(new wxButton(ib, layout.acceptInput, text(layout.acceptText)), 0, wxALIGN_BOTTOM);
    in->Add(inRow, 0, wxALL, 4);
    top->Add(in, 0, wxEXPAND | wxALL, 6);

    // Microphone.
    auto* mic = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Microphone"));
    wxWindow* mb = mic->GetStaticBox();
    row = new wxBoxSizer(wxHORIZONTAL);
    micChannel_ = MakeChoice(mb, layout.micChannel, {"Left", "Right"});
    preamp_ = new wxTextCtrl(mb, layout.preampGain, wxS(""), wxDefaultPosition, wxSize(80, -1));
    calibrator_ = new wxTextCtrl(mb, layout.calibratorDb, wxS("94"), wxDefaultPosition, wxSize(60, -1));
    row->Add(micChannel_, 0, centre | wxRIGHT, 8);
    row->Add(label(mb, "Preamp  gain"), 0, centre | wxRIGHT, 4);
    row->Add(preamp_, 0, centre | wxRIGHT, 8);
    row->Add(label(mb, "Pressure"), 0, centre | wxRIGHT, 4);
    row->Add(calibrator_, 0, centre | wxRIGHT, 4);
    row->Add(label(mb, "dB"), 0, centre);
    mic->Add(row, 0, wxALL, 4);
    row = new wxBoxSizer(wxHORIZONTAL);
    estimateMic_ = new wxToggleButton(mb, layout.estimateMic, text(layout.estimateMicText));
    row->Add(estimateMic_, 0, centre | wxRIGHT, 8);
    row->Add(label(mb, "mV/Pa:  Estimated"), 0, centre | wxRIGHT, 4);
    row->Add(ReadOnly(mb, layout.micEstimated), 0, centre | wxRIGHT, 8);
    row->Add(label(mb, "Current"), 0, centre | wxRIGHT, 4);
    row->Add(ReadOnly(mb, layout.micCurrent), 0, centre | wxRIGHT, 8);
    row->Add(new wxButton(mb, layout.acceptMic, text(layout.acceptText)), 0, centre);
    mic->Add(row, 0, wxALL, 4);
    top->Add(mic, 0, wxEXPAND | wxALL, 6);

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label(this, "Peak"), 0, centre | wxRIGHT, 4);
    meter_ = new CPeakMeter(this, layout.meter, wxDefaultPosition, wxSize(300, 34));
    row->Add(meter_, 1, wxEXPAND);
    top->Add(row, 0, wxEXPAND | wxALL, 6);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);

    Bind(wxEVT_TOGGLEBUTTON, &CCalibrateDlg::OnGenerate, this, layout.generate);
    Bind(wxEVT_TOGGLEBUTTON, &CCalibrateDlg::OnEstimateInput, this, layout.estimateInput);
    Bind(wxEVT_TOGGLEBUTTON, &CCalibrateDlg::OnEstimateMic, this, layout.estimateMic);
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnEstimateOutput, this, layout.estimateOutput);
    // One handler serves the three Accept buttons and tells them apart by id, so the ids in the
    // layout must differ.
    for (int id : {layout.acceptOutput, layout.acceptInput, layout.acceptMic})
        Bind(wxEVT_BUTTON, &CCalibrateDlg::OnAccept, this, id);
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnCancel, this, wxID_CANCEL);
    // Closing by the window frame takes the Cancel path, so the streams are stopped and nothing is
    // applied. The event is not skipped, which keeps the default close handling out.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        wxCommandEvent e;
        OnCancel(e);
    });
    // A message id of 0 means that the engine does not post that message, and no handler is bound
    // for it.
    if (engine_.blockMessage) Bind(plat::EVT_POSTED_MESSAGE, &CCalibrateDlg::OnBlock, this, engine_.blockMessage);
    if (engine_.peakMessage) Bind(plat::EVT_POSTED_MESSAGE, &CCalibrateDlg::OnPeaks, this, engine_.peakMessage);

    // What the dialog starts with.
    for (int id : {layout.acceptOutput, layout.acceptInput, layout.acceptMic, layout.estimateOutput})
        FindWindow(id)->Enable(false);
    generate_->SetLabel(text(layout.generateText));
    meter_->SetRange(0.0, 90.0, 0);
    // Filled in once here; ShowValues leaves this field alone, so a gain the user has typed
    // survives every refresh.
    DlgShowFloat(preamp_, values.preampGain);
    ShowValues();
}

// Covers a dialog destroyed while a stream runs. After OK or Cancel it is a further stop, so the
// engine's stop callbacks must accept being called with nothing running.
CCalibrateDlg::~CCalibrateDlg() { StopAll(); }

void CCalibrateDlg::ShowValues() {
    ShowValue(this, layout_.outEstimated, estimated_.lineOutFullScaleMv);
    ShowValue(this, layout_.outCurrent, current_.lineOutFullScaleMv);
    ShowValue(this, layout_.leftEstimated, estimated_.lineInFullScaleMv);
    ShowValue(this, layout_.leftCurrent, current_.lineInFullScaleMv);
    ShowValue(this, layout_.rightEstimated, estimatedRightMv_);
    ShowValue(this, layout_.rightCurrent, RightOf(current_.lineInFullScaleMv, current_.lrDiffDb));
    ShowValue(this, layout_.diffEstimated, estimated_.lrDiffDb);
    ShowValue(this, layout_.diffCurrent, current_.lrDiffDb);
    ShowValue(this, layout_.micEstimated, estimated_.micSensMvPa);
    ShowValue(this, layout_.micCurrent, current_.micSensMvPa);
}

// Covers just the three toggles that start a stream. The Accept buttons and the output estimate
// follow their own conditions and are not touched here.
void CCalibrateDlg::EnableEstimates(bool enable) {
    generate_->Enable(enable);
    estimateInput_->Enable(enable);
    estimateMic_->Enable(enable);
}

void CCalibrateDlg::StopAll() {
    if (engine_.stopInput) engine_.stopInput();
    if (engine_.stopOutput) engine_.stopOutput();
}

// While the sine plays, both recordings are locked out and the output estimate becomes available.
// It stays available after the sine is stopped, so the voltmeter reading can still be entered
// then.
void CCalibrateDlg::OnGenerate(wxCommandEvent&) {
    if (generate_->GetValue()) {
        if (!engine_.playSine || !engine_.playSine(CalibTestLevel(level_->GetSelection()))) {
            // SetValue sends no toggle event, so releasing the button here does not run this
            // handler again.
            generate_->SetValue(false);
            return;
        }
        generate_->SetLabel(wxString::FromUTF8(layout_.stopText));
        estimateInput_->Enable(false);
        estimateMic_->Enable(false);
        estimateOutput_->Enable(true);
    } else {
        if (engine_.stopOutput) engine_.stopOutput();
        generate_->SetLabel(wxString::FromUTF8(layout_.generateText));
        estimateInput_->Enable(true);
        estimateMic_->Enable(true);
    }
}

void CCalibrateDlg::OnEstimateOutput(wxCommandEvent&) {
    float reading = 0;
    // A reading outside 1 to 10000 leaves the earlier estimate and the Accept button as they were.
    if (!DlgReadFloat(reading_, 1.0f, 10000.0f, reading)) return;
    estimated_.lineOutFullScaleMv =
        CalibOutputFullScale(reading, readingUnit_->GetSelection() == 1, level_->GetSelection());
    ShowValues();
    FindWindow(layout_.acceptOutput)->Enable(true);
}

void CCalibrateDlg::OnEstimateInput(wxCommandEvent&) {
    if (estimateInput_->GetValue()) StartMeasurement(1);
    else CancelMeasurement();
}

void CCalibrateDlg::OnEstimateMic(wxCommandEvent&) {
    if (estimateMic_->GetValue()) StartMeasurement(2);
    else CancelMeasurement();
}

// mode is 1 for the line input and 2 for the microphone. The work ends in OnBlock when the engine
// posts its block message, or in CancelMeasurement when the user releases the toggle.
void CCalibrateDlg::StartMeasurement(int mode) {
    wxToggleButton* button = mode == 1 ? estimateInput_ : estimateMic_;
    // The values the result needs are read now, so a bad one starts nothing.
    float value = 0;
    if (mode == 1 && !DlgReadFloat(known_, 1.0f, 10000.0f, value)) {
        button->SetValue(false);
        return;
    }
    // Both reads share one variable because only their success matters here; OnBlock reads the
    // fields again for the calculation.
    if (mode == 2 && (!DlgReadFloat(preamp_, 0.0001f, 100000.0f, value) ||
                      !DlgReadFloat(calibrator_, -1000.0f, 1000.0f, value))) {
        button->SetValue(false);
        return;
    }
    // The other two toggles are locked, while the pressed one stays enabled because releasing it
    // is the way to cancel.
    generate_->Enable(false);
    (mode == 1 ? estimateMic_ : estimateInput_)->Enable(false);
    // Only the input measurement plays the test sine, and a running output is stopped first so
    // that it starts anew at the chosen level. The microphone measurement plays nothing.
    if (mode == 1) {
        if (engine_.stopOutput) engine_.stopOutput();
        if (engine_.playSine) engine_.playSine(CalibTestLevel(level_->GetSelection()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    button->SetLabel(wxString::FromUTF8(layout_.waitText));
    // Set before the recording is requested, since OnBlock discards a block that finds mode_ at 0.
    mode_ = mode;
    // A failed start has shown the engine's message; the toggle stays pressed
    // until the user releases it.
    if (engine_.recordBlock) engine_.recordBlock(post_.Handle());
    meter_->ResetPeaks();
}

void CCalibrateDlg::CancelMeasurement() {
    StopAll();
    // With mode_ at 0, a block message already posted when the user cancelled is ignored on
    // arrival.
    mode_ = 0;
    estimateInput_->SetLabel(wxString::FromUTF8(layout_.estimateInputText));
    estimateMic_->SetLabel(wxString::FromUTF8(layout_.estimateMicText));
    EnableEstimates(true);
    meter_->SetLevels(0.0f, 0.0f);
}

void CCalibrateDlg::OnBlock(plat::PostedMessageEvent&) {
    if (mode_ == 0) return;
    // A copy is kept because mode_ is cleared before any message box opens. The box runs its own
    // event loop, and a further block arriving there must not be evaluated.
    const int mode = mode_;
    const int channel = (mode == 2 ? micChannel_ : inChannel_)->GetSelection() == 1 ? 1 : 0;
    const float* x = engine_.recorded ? engine_.recorded(channel) : nullptr;
    float rms = 0;
    // Missing samples are treated like a recording that is too quiet. The level is taken before
    // StopAll, and the sample pointer is not used after it.
    const int check = x ? CalibCheckRecording(x, kCalibRecordFrames, &rms) : kCalibTooQuiet;
    StopAll();
    mode_ = 0;
    if (check == kCalibNearClipping) {
        plat::MessageBox(layout_.nearClipping);
    } else if (check == kCalibTooQuiet) {
        plat::MessageBox(layout_.tooQuiet);
    } else if (mode == 2) {
        // The fields are read again instead of being carried over from the start, so a valid edit
        // made during the recording counts.
        float gain = 1, db = 94;
        DlgReadFloat(preamp_, 0.0001f, 100000.0f, gain);
        DlgReadFloat(calibrator_, -1000.0f, 1000.0f, db);
        // The gain goes straight into current_ as well, so it takes effect on OK even if the
        // sensitivity itself is never accepted.
        current_.preampGain = estimated_.preampGain = gain;
        // The full scale comes from the accepted input values, not from the estimates; an input
        // estimate not yet accepted has no influence on the microphone result.
        const float fs = channel == 0 ? current_.lineInFullScaleMv
                                      : RightOf(current_.lineInFullScaleMv, current_.lrDiffDb);
        estimated_.micSensMvPa = CalibMicSensitivity(fs, rms, gain, db);
    } else {
        float known = 500;
        DlgReadFloat(known_, 1.0f, 10000.0f, known);
        const float fs = CalibInputFullScale(known, knownUnit_->GetSelection() == 1, rms);
        if (channel == 0) estimated_.lineInFullScaleMv = fs;
        else estimatedRightMv_ = fs;
        // Only the measured channel has changed; the other side keeps its last estimate or its
        // starting value. With 1000 mV left and 500 mV right the difference becomes about 6.02 dB.
        estimated_.lrDiffDb = 20.0f * std::log10(estimated_.lineInFullScaleMv / estimatedRightMv_);
    }
    ShowValues();
    wxToggleButton* button = mode == 1 ? estimateInput_ : estimateMic_;
    // Released without an event, so the toggle's handler does not treat the end of the measurement
    // as a cancel.
    button->SetValue(false);
    estimateInput_->SetLabel(wxString::FromUTF8(layout_.estimateInputText));
    estimateMic_->SetLabel(wxString::FromUTF8(layout_.estimateMicText));
    // A failed recording does not disable Accept: an estimate from an earlier good one stays in
    // place and can still be accepted.
    if (check == kCalibRecordingOk) FindWindow(mode == 1 ? layout_.acceptInput : layout_.acceptMic)->Enable(true);
    EnableEstimates(true);
    meter_->SetLevels(0.0f, 0.0f);
}

void CCalibrateDlg::OnPeaks(plat::PostedMessageEvent&) {
    if (engine_.peakLeft && engine_.peakRight) meter_->SetLevels(engine_.peakLeft(), engine_.peakRight());
}

void CCalibrateDlg::OnAccept(wxCommandEvent& e) {
    if (e.GetId() == layout_.acceptOutput) {
        current_.lineOutFullScaleMv = estimated_.lineOutFullScaleMv;
    } else if (e.GetId() == layout_.acceptInput) {
        // Left value and difference are copied together, because the current right value is
        // computed from the two.
        current_.lineInFullScaleMv = estimated_.lineInFullScaleMv;
        current_.lrDiffDb = estimated_.lrDiffDb;
    } else {
        current_.micSensMvPa = estimated_.micSensMvPa;
    }
    ShowValues();
}

// The streams are stopped before the owner gets the values. Estimates that were not accepted are
// dropped, as apply_ receives current_ alone.
void CCalibrateDlg::OnOk(wxCommandEvent&) {
    StopAll();
    mode_ = 0;
    if (apply_) apply_(current_);
    // EndModal is valid only for a dialog shown modally; a modeless one is hidden and lives on, so
    // its owner can show it again.
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
}

void CCalibrateDlg::OnCancel(wxCommandEvent&) {
    StopAll();
    mode_ = 0;
    if (IsModal()) EndModal(wxID_CANCEL);
    else Hide();
}
