/*
 * Runs a two-channel acoustic measurement from one dialog. The controls are read into settings_,
 * StartGenerator fills the program's signal buffer and loops it on the output, and StartRecording
 * has both inputs averaged against that loop. The audio engine answers through posted messages,
 * which count periods, move the level meter and finally reach OnMeasurementDone, where the
 * averages become two responses and ShowResult fills the table. header_ is set when a recording is
 * started and describes its responses from then on. recording_ and devicesOpened_ track what is
 * running, and CloseDevices clears both.
 */
#include "room/ui/spatial_measure_dlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "audio/bridge.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "res/sorv/sorv_resources.h"
#include "room/ui/grid_cells_view.h"
#include "room/spatial_measure.h"
#include "room/spatial_table.h"
#include "room/ui/spatial_table_view.h"
#include "shell/device_setup_cmd.h"
#include "shell/pir_measure_calc.h"
#include "shell/setup_dlg_layout.h"
#include "shell/ui/peak_meter.h"

namespace {

// The lowest value a live peak passes to the meter; as an amplitude ratio it is 20*log10(0.00001)
// = -100 dB. Stopping passes an exact 0 instead, so live silence and a stopped input reach the
// meter as different values.
constexpr float kPeakFloor = 0.00001f;
// The noise plays this long before its recording starts.
constexpr int kNoiseLeadMs = 25;

// Asked anew at each opening of a device, so a format changed in the device setup applies from the
// next start on.
int PcmFormat() { return SorvDeviceSetupGet()->pcmFormat; }

}  // namespace

CSpatialMeasureDlg::CSpatialMeasureDlg(wxWindow* parent)
    : wxDialog(parent, kTemplateId, wxS("Measurement of Spatial Acoustical Parameters"), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      settings_(*SorvSpatialMeasParamsGet()),
      cells_(SpatialCellsEmpty()) {
    SetIcon(SorvProgramIcon());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);

    auto* gen = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Pink noise generator"));
    wxWindow* gb = gen->GetStaticBox();
    length_ = setupdlg::MakeChoice(gb, kLength, {"64k", "128k", "256k"});
    setupdlg::Row(gb, gen, "Sequence length", length_);
    rate_ = setupdlg::MakeChoice(gb, kRate, {"32000", "44100", "48000", "88200", "96000"});
    setupdlg::Row(gb, gen, "Sampling rate (Hz)", rate_);
    level_ = new wxChoice(gb, kLevel);
    // The item index is the attenuation in dB: item 0 is full level and item 6 reads "-6". Items
    // must stay in this order without gaps.
    level_->Append(wxS(" 0"));
    for (int i = 1; i <= 20; ++i) level_->Append(wxString::Format(wxS("-%d"), i));
    setupdlg::Row(gb, gen, "Output level (dB)", level_);
    pinkCutoff_ = new wxTextCtrl(gb, kPinkCutoff, wxS(""), wxDefaultPosition, wxSize(70, -1));
    setupdlg::Row(gb, gen, "Pink cutoff (Hz)", pinkCutoff_);
    period_ = new wxStaticText(gb, kPeriod, wxS(""), wxDefaultPosition, wxSize(90, -1));
    setupdlg::Row(gb, gen, "Time constant:", period_);
    generate_ = new wxToggleButton(gb, kGenerate, wxS("&Generate"));
    gen->Add(generate_, 0, wxALL, 3);
    upper->Add(gen, 0, wxEXPAND | wxALL, 5);

    auto* rec = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Recorder"));
    wxWindow* rb = rec->GetStaticBox();
    averages_ = new wxTextCtrl(rb, kAverages, wxS(""), wxDefaultPosition, wxSize(70, -1));
    setupdlg::Row(rb, rec, "Number of averages ", averages_);
    difference_ = new wxTextCtrl(rb, kDifference, wxS(""), wxDefaultPosition, wxSize(90, -1));
    setupdlg::Row(rb, rec, "Channel difference (dB)", difference_);
    rec->Add(new wxStaticText(rb, wxID_ANY, wxS("Peak input level (left, right)")), 0, wxLEFT | wxTOP, 3);
    meter_ = new CPeakMeter(rb, kMeter, wxDefaultPosition, wxSize(260, 40));
    rec->Add(meter_, 0, wxEXPAND | wxALL, 3);
    auto* recButtons = new wxBoxSizer(wxHORIZONTAL);
    record_ = new wxToggleButton(rb, kRecord, wxS("&Record"));
    recButtons->Add(record_, 0, wxALL, 3);
    recButtons->AddStretchSpacer();
    recButtons->Add(new wxButton(rb, kDefault, wxS("&Default")), 0, wxALL, 3);
    rec->Add(recButtons, 0, wxEXPAND);
    upper->Add(rec, 1, wxEXPAND | wxALL, 5);
    top->Add(upper, 0, wxEXPAND);

    SpatialTableLayout layout;
    layout.iaccLabel =
        "Estimate IACC - left and right inputs on two omnidirectional microphones in binaural positions.";
    layout.lfLabel =
        "Estimate LF (LFC) - left input on an omnidirectional microphone, right input on a bidirectional "
        "(figure of eight) microphone.";
    layout.gridHeight = 140;
    // The table's buttons keep references to cells_ and tableIacc_, so both must be members.
    // tableIacc_ is passed rather than iacc_ because the radios may already show another mode than
    // the rows in the table.
    const SpatialTableControls table = AddSpatialTable(this, top, layout, cells_, tableIacc_);
    iaccRadio_ = table.iacc;
    lfRadio_ = table.lf;
    grid_ = table.grid;
    SetSizerAndFit(top);
    // AddSpatialTable sized the cells before the layout was known; they are sized again now that
    // the sizer has given the grid its place.
    GridSizeCells(grid_);

    // The opening state: the settings, the period, both toggles up, the
    // meter's scale, the mode and an empty table.
    ShowFields(SpatialShowFields(settings_));
    // Reads settings_, the same source as the fields just shown, so label and choices agree from
    // the start.
    ShowPeriod();
    meter_->SetRange(0.0, 90.0, 0);

    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnGenerate(); }, kGenerate);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnRecord(); }, kRecord);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSettingChange(true); }, kLength);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSettingChange(true); }, kRate);
    // The level has no part in the period, so its handler leaves the label alone.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSettingChange(false); }, kLevel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefault(); }, kDefault);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetIaccMode(true); }, kIacc);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetIaccMode(false); }, kLf);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CSpatialMeasureDlg::OnCloseWindow, this);
    // Esc is Cancel (the dialog has no Cancel button).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) OnCancel();
        else e.Skip();
    });
    // OnRecord zeroes this count. OnDeviceStopped and OnCloseWindow take a count of at least 1 as
    // something worth finishing, and OnMeasurementDone hands it on with the averages.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { ++periods_; }, UM_INPUT_BLOCK_READY);
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnPeakLevels(); }, UM_PEAK_LEVELS);
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnMeasurementDone(); }, UM_MEASUREMENT_DONE);
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnDeviceStopped(); }, audio::UM_DEVICE_STOPPED);
}

CSpatialMeasureDlg::~CSpatialMeasureDlg() {
    // However the dialog goes, it leaves no device of its own open.
    if (devicesOpened_) CloseDevices();
}

// ---- Controls

SpatialMeasFields CSpatialMeasureDlg::Fields() const {
    SpatialMeasFields f;
    f.lengthItem = length_->GetSelection();
    f.rateItem = rate_->GetSelection();
    // A choice without a selection returns -1, which becomes item 0 (0 dB) here. Length and rate
    // pass -1 on unchanged.
    f.levelItem = std::max(level_->GetSelection(), 0);
    f.averages = averages_->GetValue().utf8_string();
    f.pinkCutoff = pinkCutoff_->GetValue().utf8_string();
    f.channelDifference = difference_->GetValue().utf8_string();
    return f;
}

void CSpatialMeasureDlg::ShowFields(const SpatialMeasFields& f) {
    // Setting a selection from code sends no choice event, so OnSettingChange does not run from
    // here; a caller that changes length or rate must update the period label itself.
    length_->SetSelection(f.lengthItem);
    rate_->SetSelection(f.rateItem);
    level_->SetSelection(f.levelItem);
    averages_->ChangeValue(wxString::FromUTF8(f.averages));
    pinkCutoff_->ChangeValue(wxString::FromUTF8(f.pinkCutoff));
    difference_->ChangeValue(wxString::FromUTF8(f.channelDifference));
}

// Moves the controls into settings_. SpatialReadFields may rewrite a text while reading it, and
// just the texts it flags are put back, so the dialog shows the value really in use. Anything that
// acts on settings_ after user input has to call this first.
void CSpatialMeasureDlg::ReadControls() {
    SpatialMeasFields f = Fields();
    const SpatialMeasRewrites r = SpatialReadFields(f, settings_);
    if (r.averages) averages_->ChangeValue(wxString::FromUTF8(f.averages));
    if (r.pinkCutoff) pinkCutoff_->ChangeValue(wxString::FromUTF8(f.pinkCutoff));
    if (r.channelDifference) difference_->ChangeValue(wxString::FromUTF8(f.channelDifference));
}

void CSpatialMeasureDlg::ShowPeriod() {
    period_->SetLabel(wxString::FromUTF8(PirPeriodLabel(settings_.sequenceLength, settings_.sampleRate)));
}

// Record is left out of the list so that it can still be released to end a recording. The IACC and
// LF radios also stay usable, since the mode is not looked at until ShowResult.
void CSpatialMeasureDlg::EnableSettings(bool on) {
    for (int id : {kLength, kRate, kLevel, kAverages, kPinkCutoff, kGenerate, kDifference, kDefault})
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
}

void CSpatialMeasureDlg::SetIaccMode(bool iacc) {
    // The table keeps the last result until the next measurement.
    iacc_ = iacc;
    iaccRadio_->SetValue(iacc);
    lfRadio_->SetValue(!iacc);
}

// ---- Devices

bool CSpatialMeasureDlg::StartGenerator() {
    // Level and cutoff are set before GenPeriodicPink computes the table.
    GenSetPeakLevel(settings_.generatorScale, settings_.outputLevelDb);
    GenSetPinkCutoff(settings_.pinkCutoffHz);
    // This buffer is played now and read again by OnMeasurementDone as the excitation, so its
    // content has to stay untouched until the recording is finished.
    float* table = SorvSignalBufferGet();
    GenPeriodicPink(settings_.sequenceLength, table, settings_.sampleRate);
    // Set before the device is tried, so that the destructor cleans up even after a failed or
    // partial start.
    devicesOpened_ = true;
    if (!AudioPlayLoop(2, PcmFormat(), table, settings_.sequenceLength, settings_.sampleRate)) {
        playing_ = {};
        return false;
    }
    // Copied straight from settings_, so the exact float comparison in OnRecord holds as long as
    // no setting has changed.
    playing_ = {settings_.sequenceLength, settings_.sampleRate, settings_.outputLevelDb, settings_.pinkCutoffHz};
    return true;
}

// May be called in any state and more than once, since each device is closed only if it is open.
// playing_ keeps its old values, which does no harm because OnRecord looks at it only while the
// output is open.
void CSpatialMeasureDlg::CloseDevices() {
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
    recording_ = false;
    devicesOpened_ = false;
}

void CSpatialMeasureDlg::OnGenerate() {
    // The button has already flipped when its event arrives, so true means it was just pressed.
    if (generate_->GetValue()) {
        ReadControls();
        if (!StartGenerator()) {
            generate_->SetValue(false);
            return;
        }
        // The monitor runs at the generator's rate and posts its peaks to this dialog, so the
        // input level can be set before recording.
        AudioMonitorStart(PcmFormat(), settings_.sampleRate, Handle());
        meter_->ResetPeaks();
    } else {
        CloseDevices();
        meter_->SetLevels(0.0f, 0.0f);
    }
}

void CSpatialMeasureDlg::OnSettingChange(bool label) {
    // During a recording the noise must not change under the averages, so only noise playing
    // outside a recording counts here.
    const bool playing = audio::WaveIsOutputOpen() && !recording_;
    ReadControls();
    if (label) ShowPeriod();
    if (!playing) return;
    // The noise again with the new settings, and the level monitor at its rate.
    meter_->ResetPeaks();
    // Remembered before closing, so that the monitor comes back only if it was running.
    const bool monitor = audio::WaveIsInputOpen();
    if (monitor) audio::WaveInClose();
    audio::WaveOutClose();
    if (!StartGenerator()) {
        // The input is already closed and the output failed, so Generate goes up to match.
        CloseDevices();
        generate_->SetValue(false);
        return;
    }
    if (monitor) AudioMonitorStart(PcmFormat(), settings_.sampleRate, Handle());
}

void CSpatialMeasureDlg::OnDefault() {
    // The channel difference keeps the dialog's value; nothing is stored
    // until the controls are read.
    SpatialMeasParams shown = *SorvSpatialMeasParamsDefaultsGet();
    SpatialMeasFields f = SpatialShowFields(shown);
    // Overwrites the default difference with the one last read from the controls, so pressing
    // Default does not lose it.
    f.channelDifference = plat::FormatPrintf("%f", double(settings_.channelDifferenceDb));
    ShowFields(f);
    // ShowPeriod would use settings_, which still holds the old length and rate, so the label is
    // made from the defaults on display.
    period_->SetLabel(wxString::FromUTF8(PirPeriodLabel(shown.sequenceLength, shown.sampleRate)));
}

bool CSpatialMeasureDlg::StartRecording() {
    meter_->ResetPeaks();
    // OnRecord must have filled header_ by now; the run takes its rate, length, averages and
    // excitation from it.
    const AudioRunParams run{header_.sampleRate, header_.sampleCount, header_.averages, header_.excitation};
    if (!AudioRecPeriodicStart(PcmFormat(), run, Handle())) return false;
    // Reached only once the engine runs, so a failed start leaves the settings enabled and
    // recording_ false.
    EnableSettings(false);
    recording_ = true;
    return true;
}

void CSpatialMeasureDlg::OnRecord() {
    // Releasing Record only asks for the end. recording_ stays true and the result comes later
    // through OnMeasurementDone.
    if (!record_->GetValue()) {
        // The recorder ends after the current period once two are summed.
        if (recording_ && audio::WaveIsInputOpen()) AudioRequestAvgStop();
        return;
    }
    // The level monitor of Generate ends here.
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    ReadControls();
    // From here the recording is described by header_, not by the controls, and the estimators get
    // a pointer to it.
    header_ = SpatialMeasureHeader(settings_.sampleRate, settings_.sequenceLength, settings_.averages);
    // Noise that plays with other settings than the controls now hold (after
    // Default) is started again, so the period recorded is the one played.
    const Playing wanted{settings_.sequenceLength, settings_.sampleRate, settings_.outputLevelDb,
                         settings_.pinkCutoffHz};
    // Noise left on by Generate is reused when its settings match. A different cutoff alone, for
    // example, makes playing_ differ from wanted and forces a restart.
    bool playing = audio::WaveIsOutputOpen() != 0;
    if (playing && playing_ != wanted) {
        audio::WaveOutClose();
        playing = false;
    }
    periods_ = 0;
    if (!playing) {
        if (!StartGenerator()) {
            record_->SetValue(false);
            // Generate may have been down with noise that was closed above for the restart, so
            // both buttons go up.
            generate_->SetValue(false);
            return;
        }
        wxMilliSleep(kNoiseLeadMs);
    }
    if (!StartRecording()) {
        // The engine has said why; no recording runs.
        record_->SetValue(false);
        // With Generate up the noise was started only for this recording and stops with it; with
        // Generate down it was already wanted and plays on.
        if (!generate_->GetValue()) CloseDevices();
    }
}

void CSpatialMeasureDlg::OnPeakLevels() {
    meter_->SetLevels(std::max(AudioPeakLeft(), kPeakFloor), std::max(AudioPeakRight(), kPeakFloor));
}

void CSpatialMeasureDlg::OnMeasurementDone() {
    // OnDeviceStopped also calls this directly, and CloseDevices clears recording_, so a
    // completion message that arrives afterwards is dropped instead of processing the same
    // recording twice.
    if (!recording_) return;
    CloseDevices();
    meter_->SetLevels(0.0f, 0.0f);
    // Lengths and rate as recorded, whatever the controls show now.
    const int n = header_.sampleCount;
    // All three buffers get n elements before their raw pointers are handed out below.
    left_.assign(std::size_t(n), 0.0f);
    right_.assign(std::size_t(n), 0.0f);
    scratch_.assign(std::size_t(n), 0.0f);
    // The calibration is taken from the device setup as it stands when the recording ends, with a
    // separate scale for channel 0 and channel 1.
    const DeviceSetupValues v = SorvDeviceSetupValues();
    SpatialMeasureFinish(AudioAverageLeft(), AudioAverageRight(), SorvSignalBufferGet(), n, periods_,
                         PirSingleChannelScale(v.chain, v.lineIn2FullScaleMv, 0),
                         PirSingleChannelScale(v.chain, v.lineIn2FullScaleMv, 1), settings_.channelDifferenceDb,
                         left_.data(), right_.data(), scratch_.data());
    // clear alone would keep the capacity; shrink_to_fit asks for the memory back until the next
    // measurement.
    scratch_.clear();
    scratch_.shrink_to_fit();
    // SetValue sends no toggle event, so neither OnGenerate nor OnRecord runs from these two
    // lines.
    generate_->SetValue(false);
    record_->SetValue(false);
    ShowResult();
    EnableSettings(true);
    // Comes last because the box blocks: the result is already on show and the controls are
    // enabled behind it.
    if (AudioInputReachedFullScale()) plat::MessageBox(kAudioFullScaleText, plat::kBoxOk | plat::kBoxIconWarning, this);
}

// The device went away: a recording with a counted period ends with it, as
// releasing Record would; otherwise generator and recorder just stop.
void CSpatialMeasureDlg::OnDeviceStopped() {
    // With nothing opened here the message does not concern this dialog, and no box is shown.
    if (!devicesOpened_ && !recording_) return;
    if (recording_ && periods_ >= 1) {
        OnMeasurementDone();
    } else {
        CloseDevices();
        meter_->SetLevels(0.0f, 0.0f);
        generate_->SetValue(false);
        record_->SetValue(false);
        EnableSettings(true);
    }
    plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
}

void CSpatialMeasureDlg::ShowResult() {
    // The mode is read now, so a radio changed during the recording decides which estimate is
    // made. The cast gives both branches the common base type.
    CSpatialParameters& est = iacc_ ? static_cast<CSpatialParameters&>(iaccData_) : lfData_;
    // Set again for each result, because assigning a new length can move the vectors' storage.
    est.first = left_.data();
    est.second = right_.data();
    est.firstHeader = est.secondHeader = &header_;
    // A refused estimate shows the estimator's previous results.
    est.Estimate();
    if (iacc_)
        SpatialFillIacc(cells_, iaccData_);
    else
        SpatialFillLf(cells_, lfData_);
    // Changes together with the cells, so Copy and the exports name the rows the table really
    // holds.
    tableIacc_ = iacc_;
    GridShowCells(grid_, cells_);
}

// ---- Leaving

void CSpatialMeasureDlg::OnCloseWindow(wxCloseEvent& e) {
    // The text fields have no change handler of their own, so text typed since the last read is
    // picked up here.
    ReadControls();
    *SorvSpatialMeasParamsGet() = settings_;
    // A recording with a counted period completes first; the next close ends
    // the dialog.
    if (recording_ && periods_ >= 1 && e.CanVeto()) {
        if (audio::WaveIsInputOpen()) AudioRequestAvgStop();
        e.Veto();
        return;
    }
    // Reached with no counted period, after the recording has finished, or when the close cannot
    // be vetoed; a recording still running is dropped.
    CloseDevices();
    generate_->SetValue(false);
    record_->SetValue(false);
    EnableSettings(true);
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}

// Unlike OK and the window's close, this neither reads the controls nor stores settings_, so the
// stored parameters stay as they were.
void CSpatialMeasureDlg::OnCancel() {
    CloseDevices();
    if (IsModal()) EndModal(wxID_CANCEL);
}

// Stores the settings and drops a recording still in progress without a result.
void CSpatialMeasureDlg::OnOk() {
    ReadControls();
    *SorvSpatialMeasParamsGet() = settings_;
    CloseDevices();
    if (IsModal()) EndModal(wxID_OK);
}
