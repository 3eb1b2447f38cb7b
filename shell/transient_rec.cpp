/*
 * Records a signal from the audio input, on a trigger if wanted, and averages it over several
 * events. One panel holds the controls and the recording; a page of the measurement sheet and a
 * dialog both wrap it. Pressing Record reads the controls, starts the TriggeredRecorder and then
 * the input stream, whose posted messages drive blocks, peaks and overruns until the recorder
 * reports Finished or the button is released. The result lies in the second half of the shared
 * signal buffer, so it has to be handed over before that buffer is written again. Settings go back
 * to the shared parameters on OK or when the page is left.
 */
#include "shell/transient_rec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/bridge.h"
#include "audio/measure_start.h"
#include "audio/wave_device.h"
#include "shell/device_setup_cmd.h"
#include "shell/main_frame.h"
#include "shell/pir_hand_over.h"
#include "shell/pir_measure_calc.h"
#include "shell/pir_view.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/peak_meter.h"
#include "shell/ui/range_check.h"
#include "shell/vam_doc.h"

using namespace transient_id;

namespace {

// Keeps held peaks above zero, so that a logarithm of them stays finite; as a ratio it is -100 dB.
constexpr float kPeakFloor = 0.00001f;
// EventResult begins right after this many floats, so a longer record would run from the scratch
// half into the result.
constexpr int kEventFloats = kAudioRecordFrames;  // one half of the signal buffer

// The position in the list is the stored value: 1 means the right input. Slopes work the same way,
// with 1 for minus.
const char* const kChannels[] = {"Left", "Right"};
// Lengths and rates are stored as numbers, and helper functions convert them from and to the list
// position; the order here must match those helpers.
const char* const kLengths[] = {"16k", "32k", "64k", "128k", "256k"};
const char* const kRates[] = {"8000", "11025", "16000", "22050", "32000", "44100", "48000", "88200", "96000", "192000"};
const char* const kSlopes[] = {"Plus", "Minus"};

// The control is found again through FindWindow by its id, so an id may occur only once in the
// panel.
template <std::size_t N>
wxChoice* AddChoice(wxWindow* box, wxFlexGridSizer* grid, int id, const char* label, const char* const (&items)[N]) {
    grid->Add(new wxStaticText(box, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* c = new wxChoice(box, id);
    for (const char* s : items) c->Append(wxString::FromUTF8(s));
    grid->Add(c, 0, wxEXPAND);
    return c;
}

wxTextCtrl* AddEdit(wxWindow* box, wxFlexGridSizer* grid, int id, const char* label) {
    grid->Add(new wxStaticText(box, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* e = new wxTextCtrl(box, id, wxS(""), wxDefaultPosition, wxSize(90, -1));
    grid->Add(e, 0, wxEXPAND);
    return e;
}

// Two halves of one buffer: the recorder works in the first and leaves its result in the second.
float* EventScratch() { return SorvSignalBufferGet(); }
float* EventResult() { return SorvSignalBufferGet() + kEventFloats; }

}  // namespace

// ================================================================ CTransientRecPanel

CTransientRecPanel::CTransientRecPanel(wxWindow* parent, bool showEventCount, std::function<void()> closeAfter,
                                       TriggeredRecorder::Clock clock)
    : wxPanel(parent, wxID_ANY), showEventCount_(showEventCount), closeAfterRecording_(std::move(closeAfter)),
      recorder_(EventScratch(), EventResult(), std::move(clock)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* groups = new wxBoxSizer(wxHORIZONTAL);

    auto* rec = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Signal recording"));
    // Controls inside a static box sizer are made children of the box itself, as wxWidgets
    // recommends; FindWindow on the panel still reaches them, because it searches nested children.
    wxWindow* rb = rec->GetStaticBox();
    auto* rg = new wxFlexGridSizer(2, 4, 8);
    AddChoice(rb, rg, kInputChannel, "Input channel", kChannels);
    AddChoice(rb, rg, kLength, "Length (samples)", kLengths);
    AddChoice(rb, rg, kSampleRate, "Sampling rate (Hz)", kRates);
    AddEdit(rb, rg, kAverages, "Number of averages");
    rec->Add(rg, 0, wxALL, 4);
    rec->Add(new wxCheckBox(rb, kInvert, wxS("Invert Phase of input channel")), 0, wxALL, 4);
    rec->Add(new wxCheckBox(rb, kCloseAfter, wxS("Close after recording")), 0, wxALL, 4);
    groups->Add(rec, 0, wxEXPAND | wxALL, 4);

    auto* trig = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Trigger"));
    wxWindow* tb = trig->GetStaticBox();
    auto* tg = new wxFlexGridSizer(2, 4, 8);
    AddChoice(tb, tg, kTriggerChannel, "Trigger channel", kChannels);
    AddChoice(tb, tg, kSlope, "Trigger slope", kSlopes);
    AddEdit(tb, tg, kLevel, "Trigger value / full scale");
    AddEdit(tb, tg, kPreDelay, "Predelay (samples)");
    AddEdit(tb, tg, kWaitTime, "Time waiting trigger (s)");
    trig->Add(tg, 0, wxALL, 4);
    trig->Add(new wxCheckBox(tb, kWaitForTrigger, wxS("Wait for trigger")), 0, wxALL, 4);
    groups->Add(trig, 0, wxEXPAND | wxALL, 4);
    top->Add(groups, 0, wxEXPAND);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    record_ = new wxToggleButton(this, kRecord, wxS("&Record"));
    row->Add(record_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    timeLabel_ = new wxStaticText(this, kTimeLabel, wxS("0  ms"), wxDefaultPosition, wxSize(90, -1));
    row->Add(timeLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row->Add(new wxStaticText(this, wxID_ANY, wxS("Peak")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    meter_ = new CPeakMeter(this, kMeter, wxDefaultPosition, wxSize(260, 34));
    row->Add(meter_, 1, wxEXPAND | wxRIGHT, 8);
    row->Add(new wxButton(this, kDefault, wxS("&Default")), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);

    meter_->SetRange(0.0, 90.0, 0);
    Bind(wxEVT_TOGGLEBUTTON, &CTransientRecPanel::OnRecord, this, kRecord);
    Bind(wxEVT_BUTTON, &CTransientRecPanel::OnDefault, this, kDefault);
    Bind(wxEVT_CHOICE, &CTransientRecPanel::OnTimeSetting, this, kLength);
    Bind(wxEVT_CHOICE, &CTransientRecPanel::OnTimeSetting, this, kSampleRate);
    // The stream is started with the handle of post_, and its messages arrive here as ordinary
    // window events.
    Bind(plat::EVT_POSTED_MESSAGE, &CTransientRecPanel::OnInputBlockReady, this, UM_INPUT_BLOCK_READY);
    Bind(plat::EVT_POSTED_MESSAGE, &CTransientRecPanel::OnPeakLevels, this, UM_PEAK_LEVELS);
    Bind(plat::EVT_POSTED_MESSAGE, &CTransientRecPanel::OnOverrun, this, UM_INPUT_OVERRUN);
    // Has to come last: it looks up the controls by id and uses them without a null check.
    ShowSettings(*SorvPirMeasParamsGet());
}

// The stream holds the addresses of left_ and right_ and the handle of post_, so it must stop
// before these members are destroyed.
CTransientRecPanel::~CTransientRecPanel() { StopRecording(); }

// Points into the shared buffer; the caller gets no copy and must not free it.
const float* CTransientRecPanel::Result() const { return EventResult(); }

// SetValue sends no toggle event, so releasing the button here does not run OnRecord.
void CTransientRecPanel::ShowSettings(const PirMeasParams& s) {
    settings_ = s;
    ShowControls(s, true);
    record_->SetValue(false);
}

// Changes the controls only, not settings_. Without withWait the trigger wait box and the waiting
// time keep what the user entered.
void CTransientRecPanel::ShowControls(const PirMeasParams& s, bool withWait) {
    auto choice = [this](int id, int index) { DlgSelect(dynamic_cast<wxChoice*>(FindWindow(id)), index); };
    auto check = [this](int id, int on) { dynamic_cast<wxCheckBox*>(FindWindow(id))->SetValue(on != 0); };
    auto text = [this](int id, const std::string& t) { dynamic_cast<wxTextCtrl*>(FindWindow(id))->ChangeValue(wxString::FromUTF8(t)); };
    choice(kInputChannel, s.inputChannel);
    choice(kLength, PirLengthToIndex(s.trAcqLength));
    choice(kSampleRate, SampleRateToIndex(s.sampleRate));
    choice(kTriggerChannel, s.triggerChannel);
    choice(kSlope, s.triggerSlope);
    check(kInvert, s.invertPhase);
    check(kCloseAfter, s.closeAfterRecording);
    text(kAverages, std::to_string(s.option4));
    text(kLevel, RangeFormatFloat(s.triggerValFs));
    text(kPreDelay, std::to_string(s.triggerPreDelaySamples));
    if (withWait) {
        check(kWaitForTrigger, s.triggeredAcq);
        text(kWaitTime, RangeFormatFloat(s.triggerWaitTime));
    }
    // Reads the length and rate just selected, so it has to follow them.
    ShowTimeLabel();
}

// All or nothing: the four typed values are checked into locals first, and the first bad one ends
// the method with settings_ untouched. Accepted are 1 to 1000 averages, a level from -1 to 1, a
// predelay within kTriggerMaxPreDelay either way and a wait of 0 to 10000 seconds.
bool CTransientRecPanel::ReadControls() {
    auto edit = [this](int id) { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); };
    int averages = 0, preDelay = 0;
    float level = 0, wait = 0;
    if (!DlgReadInt(edit(kAverages), 1, 1000, averages) || !DlgReadFloat(edit(kLevel), -1.0f, 1.0f, level) ||
        !DlgReadInt(edit(kPreDelay), -kTriggerMaxPreDelay, kTriggerMaxPreDelay, preDelay) ||
        !DlgReadFloat(edit(kWaitTime), 0.0f, 10000.0f, wait))
        return false;
    // A list without a selection reports -1, which is taken as the first entry.
    auto choice = [this](int id) { return std::max(dynamic_cast<wxChoice*>(FindWindow(id))->GetSelection(), 0); };
    auto check = [this](int id) { return dynamic_cast<wxCheckBox*>(FindWindow(id))->GetValue() ? 1 : 0; };
    settings_.option4 = averages;
    settings_.triggerValFs = level;
    settings_.triggerPreDelaySamples = preDelay;
    settings_.triggerWaitTime = wait;
    settings_.inputChannel = choice(kInputChannel);
    settings_.trAcqLength = IndexToPirLength(choice(kLength));
    settings_.sampleRate = IndexToSampleRate(choice(kSampleRate));
    settings_.triggerChannel = choice(kTriggerChannel);
    settings_.triggerSlope = choice(kSlope);
    settings_.invertPhase = check(kInvert);
    settings_.triggeredAcq = check(kWaitForTrigger);
    settings_.closeAfterRecording = check(kCloseAfter);
    return true;
}

// The typed values, the wait box and Record are not in the list. Record has to stay usable to end
// a recording, and the others do not touch the running one, whose setup was copied at the start.
void CTransientRecPanel::EnableControls(bool on) {
    for (int id : {kLength, kSampleRate, kInputChannel, kInvert, kTriggerChannel, kSlope, kCloseAfter})
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
}

// Shows the defaults without storing them; they count from the next successful ReadControls.
void CTransientRecPanel::OnDefault(wxCommandEvent&) { ShowControls(*SorvPirMeasParamsDefaultsGet(), false); }

void CTransientRecPanel::ShowTimeLabel() {
    const int length = IndexToPirLength(std::max(dynamic_cast<wxChoice*>(FindWindow(kLength))->GetSelection(), 0));
    const int rate = IndexToSampleRate(std::max(dynamic_cast<wxChoice*>(FindWindow(kSampleRate))->GetSelection(), 0));
    char text[32];
    // Samples over rate in milliseconds: 16384 samples at 48000 Hz give 341.33 ms.
    std::snprintf(text, sizeof text, "%.2f ms", double(length) * 1000.0 / rate);
    timeLabel_->SetLabel(wxString::FromUTF8(text));
}

void CTransientRecPanel::OnTimeSetting(wxCommandEvent&) { ShowTimeLabel(); }

// The toggle button has already changed when this runs, so a true value means the user has just
// pressed it.
void CTransientRecPanel::OnRecord(wxCommandEvent&) {
    if (record_->GetValue()) {
        // A value out of range has shown its message: nothing starts.
        if (!ReadControls()) {
            record_->SetValue(false);
            return;
        }
        // An input still open is stopped first, and the GUI thread then blocks for 60 ms before
        // the new start.
        if (audio::WaveIsInputOpen()) {
            AudioRecStop();
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        TriggerSetup t;
        // Fits the event into one half of the buffer and rules out a length of 0 or less.
        t.length = std::clamp(settings_.trAcqLength, 1, kEventFloats);
        t.inputChannel = settings_.inputChannel;
        t.triggerChannel = settings_.triggerChannel;
        t.slopeMinus = settings_.triggerSlope;
        t.level = settings_.triggerValFs;
        t.preDelay = settings_.triggerPreDelaySamples;
        t.waitSeconds = settings_.triggerWaitTime;
        t.waitForTrigger = settings_.triggeredAcq;
        t.averages = settings_.option4;
        // Starts before the stream, so the recorder is ready for the first block. It gets the
        // addresses of the same left_ and right_ that the stream is given.
        recorder_.Start(t, &left_, &right_);
        PirParams block{};
        FillPirParams(block, settings_, SorvDeviceSetupValues().chain, t.length, 0, 0, 0);
        // The header counts one average, however many events the recorder has averaged into the
        // result.
        block.averages = 1;
        StartRecording(block);
    } else {
        StopRecording();
        // Ending by hand still gives a result if at least one event was caught: with 10 averages
        // asked for and 3 taken, those 3 are used. With none, the panel only returns to its idle
        // state.
        if (recorder_.Events() >= 1) FinishRecording();
        EnableControls(true);
    }
}

// The first callback opens the input, the second runs once it has opened, the third when it has
// not.
void CTransientRecPanel::StartRecording(const PirParams& block) {
    // The record taken before (its result, header and peaks) stays until the
    // input has opened: a start the device refuses leaves it to hand over.
    audio::StartMeasurement(
        [&] {
            return AudioStreamStart(2, settings_.sampleRate, SorvDeviceSetupGet()->pcmFormat, post_.Handle(), &left_,
                                    &right_, settings_.invertPhase) != 0;
        },
        [&] {
            block_ = block;
            dataReady_ = 0;  // the result buffer is about to be overwritten
            // Tells the owner to stop treating the earlier result as ready before it is
            // overwritten.
            if (dataReadyChanged_) dataReadyChanged_(false);
            meter_->ResetPeaks();
            peakLeft_ = peakRight_ = kPeakFloor;
            EnableControls(false);
            // Until this is set, the three message handlers ignore what arrives.
            running_ = true;
        },
        [&] {
            // The bridge has shown why; the controls stay enabled.
            recorder_.Stop();
            record_->SetValue(false);
        });
}

// May be called repeatedly, and is: by the destructor, on leaving the page, on OK, on Cancel and
// by FinishRecording. running_ keeps it from stopping an input that this panel did not start. A
// recorder that already holds events is left as it is, because FinishRecording still needs them.
void CTransientRecPanel::StopRecording() {
    if (running_ && audio::WaveIsInputOpen()) AudioRecStop();
    running_ = false;
    if (recorder_.Events() == 0) recorder_.Stop();
}

// Reached from the last block and from the button.
void CTransientRecPanel::FinishRecording() {
    StopRecording();
    const SorvDeviceSetup& d = *SorvDeviceSetupGet();
    const bool right = settings_.inputChannel == 1;
    // Full-scale voltage and external gain belong to the recorded channel, so both switch together
    // with it.
    recorder_.Finish(right ? d.lineIn2FullScaleMv : d.lineInFullScaleMv, right ? d.extRightGain : d.extLeftGain);
    record_->SetValue(false);
    EnableControls(true);
    // The data is marked ready and announced before the close request, since closing leads the
    // owner to fetch the result.
    dataReady_ = 1;
    if (dataReadyChanged_) dataReadyChanged_(true);
    if (settings_.closeAfterRecording && closeAfterRecording_) closeAfterRecording_();
}

// The members hold the largest value since the start, while the meter gets the current one.
void CTransientRecPanel::TakePeaks(float floor) {
    const float left = std::max(AudioPeakLeft(), floor);
    const float right = std::max(AudioPeakRight(), floor);
    peakLeft_ = std::max(peakLeft_, left);
    peakRight_ = std::max(peakRight_, right);
    meter_->SetLevels(left, right);
}

void CTransientRecPanel::OnPeakLevels(plat::PostedMessageEvent&) {
    // A message posted before the stop can still arrive after it.
    if (running_) TakePeaks(kPeakFloor);
}

void CTransientRecPanel::OnInputBlockReady(plat::PostedMessageEvent&) {
    if (!running_) return;
    // The smaller floor affects only the meter: the held peaks start at kPeakFloor and never fall.
    TakePeaks(1e-12f);
    const int before = recorder_.Events();
    const TriggeredRecorder::Outcome o = recorder_.OnBlock();
    // Rewrites the label only when something happened, so that plain waiting leaves the recording
    // time in view. After the third event it reads "Avgs:3".
    if (showEventCount_ && (o != TriggeredRecorder::Outcome::Waiting || recorder_.Events() != before)) {
        char text[32];
        std::snprintf(text, sizeof text, "Avgs:%d", recorder_.Events());
        timeLabel_->SetLabel(wxString::FromUTF8(text));
    }
    // Comes last, because finishing stops the stream and can ask for the window to close.
    if (o == TriggeredRecorder::Outcome::Finished) FinishRecording();
}

void CTransientRecPanel::OnOverrun(plat::PostedMessageEvent&) {
    if (running_) recorder_.OnOverrun();
}

// ================================================================ CTransientRecPage

CTransientRecPage::CTransientRecPage(wxWindow* parent, TriggeredRecorder::Clock clock)
    : CPirMeasPage(parent, kTemplateId, wxS("External excitation")) {
    // "Close after recording" goes through the page's Finished, which posts OK to the sheet.
    panel_ = new CTransientRecPanel(this, true, {}, std::move(clock));
    // Called with false when a new recording has opened the input and with true when one is
    // finished. The page then copies header and peaks, while result_ only points at the panel's
    // buffer; it is set after Finished so that this pointer stands whatever Finished stored.
    panel_->SetOnDataReady([this](bool ready) {
        if (!ready) {
            dataReady_ = 0;
            return;
        }
        block_ = panel_->Block();
        peakLeft_ = panel_->PeakLeft();
        peakRight_ = panel_->PeakRight();
        Finished(1);
        result_ = panel_->Result();
    });
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel_, 1, wxEXPAND);
    SetSizerAndFit(top);
}

// Reloads the shared parameters each time, since they may have changed while another page was
// shown. An earlier recording no longer counts as ready.
void CTransientRecPage::OnSetActive() {
    settings_ = *SorvPirMeasParamsGet();
    panel_->ShowSettings(settings_);
    dataReady_ = 0;
}

// Never refuses the page change: with a value out of range the stored parameters simply stay as
// they were. A recording in progress is dropped without a result, because StopRecording does not
// finish it.
bool CTransientRecPage::OnKillActive() {
    panel_->StopRecording();
    if (panel_->ReadControls()) {
        settings_ = panel_->Settings();
        *SorvPirMeasParamsGet() = settings_;
    }
    dynamic_cast<wxToggleButton*>(panel_->FindWindow(kRecord))->SetValue(false);
    panel_->EnableControls(true);
    return true;
}

void CTransientRecPage::OnCancel() { panel_->StopRecording(); }

void CTransientRecPage::ReadControls() {
    // settings_ keeps its old values when a field is out of range.
    if (panel_->ReadControls()) settings_ = panel_->Settings();
}

void CTransientRecPage::ShowSettings(const PirMeasParams& s) { panel_->ShowSettings(s); }
void CTransientRecPage::EnableControls(bool on) { panel_->EnableControls(on); }

// ================================================================ CSigRecDlg

CSigRecDlg::CSigRecDlg(wxWindow* parent, TriggeredRecorder::Clock clock)
    : wxDialog(parent, kTemplateId, wxS("Signal Recording")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The handle is copied into the callback, which only posts the OK command. The dialog
    // therefore closes in a later event and not inside the panel's FinishRecording.
    const plat::WindowHandle self = post_.Handle();
    panel_ = new CTransientRecPanel(
        this, false, [self] { plat::PostCommand(self, wxID_OK, wxEVT_BUTTON); }, std::move(clock));
    top->Add(panel_, 0, wxEXPAND | wxALL, 4);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CSigRecDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSigRecDlg::OnCancel, this, wxID_CANCEL);
    // The title bar's close button takes the Cancel path, so it too stops the input.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        wxCommandEvent e;
        OnCancel(e);
    });
}

// A value out of range keeps the dialog open and lets a running recording go on. Otherwise the
// settings are stored even if nothing was recorded.
void CSigRecDlg::OnOk(wxCommandEvent&) {
    if (!panel_->ReadControls()) return;
    *SorvPirMeasParamsGet() = panel_->Settings();
    panel_->StopRecording();
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
}

// Leaves the shared parameters unchanged.
void CSigRecDlg::OnCancel(wxCommandEvent&) {
    panel_->StopRecording();
    if (IsModal()) EndModal(wxID_CANCEL);
    else Hide();
}

// ================================================================ the view's command

bool SorvSignalRecording(CPirView& view, wxWindow* parent) {
    // Without a parent the dialog belongs to the top-level window that holds the view's canvas.
    if (!parent && view.Canvas()) parent = wxGetTopLevelParent(view.Canvas());
    CSigRecDlg dlg(parent);
    if (dlg.ShowModal() != wxID_OK) return false;
    const CTransientRecPanel& p = dlg.Panel();
    // OK pressed before a recording was finished hands nothing over, and the view keeps what it
    // has.
    if (!p.DataReady() || !view.GetDocument()) return false;
    // Has to happen while dlg exists, because p refers to the panel inside it.
    PirHandOverRecording(view, p.Block(), p.Result(), nullptr, p.PeakLeft(), p.PeakRight());
    return true;
}
