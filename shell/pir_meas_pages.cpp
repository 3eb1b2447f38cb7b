#include "shell/pir_meas_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "audio/bridge.h"
#include "audio/gen_start.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "shell/device_setup_cmd.h"
#include "shell/pir_measure_calc.h"
#include "shell/ui/peak_meter.h"

using namespace pir_page_id;

namespace {

constexpr float kPeakFloor = 0.00001f;
// The noise plays this long before its recording starts.
constexpr int kNoiseLeadMs = 25;

const std::initializer_list<const char*> kRateItems = {"8000",  "11025", "16000", "22050", "32000",
                                                       "44100", "48000", "88200", "96000", "192000"};
const std::initializer_list<const char*> kLengthItems = {"16k", "32k", "64k", "128k", "256k"};
const std::initializer_list<const char*> kChannelItems = {"Left", "Right"};

wxChoice* VolumeChoice(wxWindow* parent, int id) {
    auto* c = new wxChoice(parent, id);
    c->Append(wxS(" 0"));
    for (int i = 1; i <= 20; ++i) c->Append(wxString::Format(wxS("-%d"), i));
    return c;
}

void Row(wxWindow* parent, wxSizer* sizer, const char* label, wxWindow* w) {
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    r->Add(w, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(r, 0, wxEXPAND | wxALL, 3);
}

}  // namespace

PirMeasScratch& PirMeasScratchGet() {
    static PirMeasScratch s;
    if (s.result.empty()) {
        s.result.assign(kAudioAverageFrames, 0.0f);
        s.second.assign(kPirMaxSamples, 0.0f);
        s.x.assign(kAudioAverageFrames, 0.0f);
        s.y.assign(kAudioAverageFrames, 0.0f);
        s.cross.assign(kPirMaxSamples, 0.0f);
        s.power.assign(kPirMaxSamples / 2, 0.0f);
    }
    return s;
}

// ================================================================ CPirMeasPage

CPirMeasPage::CPirMeasPage(wxWindow* parent, int templateId, const wxString& title)
    : wxPanel(parent, templateId), settings_(*SorvPirMeasParamsGet()), title_(title) {
    Bind(plat::EVT_POSTED_MESSAGE, &CPirMeasPage::OnInputBlockReady, this, UM_INPUT_BLOCK_READY);
    Bind(plat::EVT_POSTED_MESSAGE, &CPirMeasPage::OnMeasurementDone, this, UM_MEASUREMENT_DONE);
    Bind(plat::EVT_POSTED_MESSAGE, &CPirMeasPage::OnPeakLevels, this, UM_PEAK_LEVELS);
    Bind(plat::EVT_POSTED_MESSAGE, &CPirMeasPage::OnDeviceStopped, this, audio::UM_DEVICE_STOPPED);
    Bind(wxEVT_BUTTON, &CPirMeasPage::OnDefault, this, kDefault);
}

CPirMeasPage::~CPirMeasPage() {
    // A page that goes away with its run open (the sheet cancelled or
    // destroyed during a run) closes both devices.
    if (running_) CloseDevices();
}

wxChoice* CPirMeasPage::AddChoice(wxWindow* box, wxSizer* sizer, int id, const char* label,
                                  std::initializer_list<const char*> items) {
    auto* c = new wxChoice(box, id);
    for (const char* t : items) c->Append(wxString::FromUTF8(t));
    Row(box, sizer, label, c);
    return c;
}

wxCheckBox* CPirMeasPage::AddCheck(wxWindow* box, wxSizer* sizer, int id, const char* label) {
    auto* c = new wxCheckBox(box, id, wxString::FromUTF8(label));
    sizer->Add(c, 0, wxALL, 3);
    return c;
}

wxStaticBoxSizer* CPirMeasPage::GeneratorBox(const char* title, int lengthId,
                                             std::initializer_list<const char*> lengths) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(title));
    AddChoice(box->GetStaticBox(), box, lengthId, "Sequence length", lengths);
    AddChoice(box->GetStaticBox(), box, kSampleRate, "Sampling rate (Hz)", kRateItems);
    return box;
}

wxStaticBoxSizer* CPirMeasPage::RecorderBox(const char* secondChannel, const char* invert) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Recorder"));
    AddChoice(box->GetStaticBox(), box, kInputChannel, "Prefered input channel", kChannelItems);
    AddCheck(box->GetStaticBox(), box, kSecondChannel, secondChannel);
    AddCheck(box->GetStaticBox(), box, kInvert, invert);
    return box;
}

void CPirMeasPage::AddRecorderControls(wxWindow* box, wxSizer* sizer, int recordId, const char* meterLabel) {
    averages_ = new wxTextCtrl(box, kAverages, wxS("1"), wxDefaultPosition, wxSize(70, -1));
    Row(box, sizer, "Number of averages ", averages_);
    averages_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        wxCommandEvent none;
        OnAverages(none);
        e.Skip();
    });
    AddCheck(box, sizer, kCloseAfter, "Close after recording");
    sizer->Add(new wxStaticText(box, wxID_ANY, wxString::FromUTF8(meterLabel)), 0, wxLEFT | wxTOP, 3);
    meter_ = new CPeakMeter(box, kMeter, wxDefaultPosition, wxSize(260, 40));
    sizer->Add(meter_, 0, wxEXPAND | wxALL, 3);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    record_ = new wxToggleButton(box, recordId, wxS("&Record"));
    buttons->Add(record_, 0, wxALL, 3);
    record_->Bind(wxEVT_TOGGLEBUTTON, &CPirMeasPage::OnRecord, this);
    buttons->AddStretchSpacer();
    buttons->Add(new wxStaticText(box, kTimeLabel, wxS("0  ms"), wxDefaultPosition, wxSize(90, -1)), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 3);
    buttons->Add(new wxButton(box, kDefault, wxS("&Default")), 0, wxALL, 3);
    sizer->Add(buttons, 0, wxEXPAND);
}

void CPirMeasPage::FinishLayout(wxSizer* generator, wxSizer* recorder) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(generator, 0, wxEXPAND | wxALL, 5);
    top->Add(recorder, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
}

wxChoice* CPirMeasPage::Choice(int id) const { return dynamic_cast<wxChoice*>(FindWindow(id)); }
wxCheckBox* CPirMeasPage::Check(int id) const { return dynamic_cast<wxCheckBox*>(FindWindow(id)); }
bool CPirMeasPage::Checked(int id) const {
    const wxCheckBox* c = Check(id);
    return c && c->GetValue();
}
void CPirMeasPage::SetCheck(int id, bool on) {
    if (wxCheckBox* c = Check(id)) c->SetValue(on);
}
void CPirMeasPage::SetChoice(int id, int index) {
    wxChoice* c = Choice(id);
    if (!c) return;
    c->SetSelection(index >= 0 && index < int(c->GetCount()) ? index : 0);
}
int CPirMeasPage::ChoiceIndex(int id) const {
    const wxChoice* c = Choice(id);
    return c ? std::max(c->GetSelection(), 0) : 0;
}
void CPirMeasPage::EnableIds(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
}

void CPirMeasPage::ShowTimeLabel() {
    if (wxWindow* w = FindWindow(kTimeLabel)) w->SetLabel(wxString::FromUTF8(PirPeriodLabel(PeriodLength(), settings_.sampleRate)));
}

void CPirMeasPage::ReadCommon() {
    settings_.sampleRate = IndexToSampleRate(ChoiceIndex(kSampleRate));
    settings_.inputChannel = ChoiceIndex(kInputChannel);
    settings_.useSecondChannel = Checked(kSecondChannel) ? 1 : 0;
    settings_.invertPhase = Checked(kInvert) ? 1 : 0;
    settings_.closeAfterRecording = Checked(kCloseAfter) ? 1 : 0;
    if (averages_) {
        bool rewrite = false;
        settings_.averages = PirParseAverages(averages_->GetValue().utf8_string(), &rewrite);
        if (rewrite) averages_->ChangeValue(wxS("1"));
    }
}

void CPirMeasPage::ShowCommon(const PirMeasParams& s) {
    SetChoice(kSampleRate, SampleRateToIndex(s.sampleRate));
    SetChoice(kInputChannel, s.inputChannel);
    SetCheck(kSecondChannel, s.useSecondChannel != 0);
    SetCheck(kInvert, s.invertPhase != 0);
    SetCheck(kCloseAfter, s.closeAfterRecording != 0);
    if (averages_) averages_->ChangeValue(wxString::Format(wxS("%d"), s.averages));
}

void CPirMeasPage::ReadLengthAndVolume(int lengthId, int volumeId) {
    const int i = ChoiceIndex(lengthId);
    settings_.mlsLength = IndexToMlsLength(i);
    settings_.length = IndexToPirLength(i);
    settings_.outVolumeDb = -float(ChoiceIndex(volumeId));
}

void CPirMeasPage::ShowLengthAndVolume(int lengthId, int lengthIndex, int volumeId, float volumeDb) {
    SetChoice(lengthId, lengthIndex);
    SetChoice(volumeId, int(std::lround(-volumeDb)));
}

void CPirMeasPage::ReadControls() { ReadCommon(); }
void CPirMeasPage::ShowSettings(const PirMeasParams& s) { ShowCommon(s); }
void CPirMeasPage::EnableControls(bool) {}

void CPirMeasPage::OnAverages(wxCommandEvent&) {
    if (!averages_) return;
    bool rewrite = false;
    PirParseAverages(averages_->GetValue().utf8_string(), &rewrite);
    if (rewrite) averages_->ChangeValue(wxS("1"));
}

void CPirMeasPage::CloseOpenDevices() {
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
}

void CPirMeasPage::CloseDevices() {
    CloseOpenDevices();
    running_ = false;
    recording_ = false;
}

void CPirMeasPage::AddGenerate(wxWindow* box, wxSizer* sizer, int id, const char* label) {
    generate_ = new wxToggleButton(box, id, wxString::FromUTF8(label));
    sizer->Add(generate_, 0, wxALL, 3);
    generate_->Bind(wxEVT_TOGGLEBUTTON, &CPirMeasPage::OnGenerate, this);
}

void CPirMeasPage::ReleaseToggles() {
    if (generate_) generate_->SetValue(false);
    if (record_) record_->SetValue(false);
}

void CPirMeasPage::ResetRunPeaks() {
    peakLeft_ = peakRight_ = kPeakFloor;
    if (meter_) meter_->ResetPeaks();
}

float CPirMeasPage::SingleScale() const {
    const DeviceSetupValues v = SorvDeviceSetupValues();
    return PirSingleChannelScale(v.chain, v.lineIn2FullScaleMv, settings_.inputChannel);
}

float CPirMeasPage::DualScale() const {
    const DeviceSetupValues v = SorvDeviceSetupValues();
    return PirDualChannelScale(v.chain, v.lineIn2FullScaleMv, settings_.inputChannel);
}

int CPirMeasPage::PcmFormat() const { return SorvDeviceSetupGet()->pcmFormat; }

const float* CPirMeasPage::MeasuredSum() const {
    return settings_.inputChannel == 1 ? AudioAverageRight() : AudioAverageLeft();
}
const float* CPirMeasPage::OtherSum() const {
    return settings_.inputChannel == 1 ? AudioAverageLeft() : AudioAverageRight();
}

void CPirMeasPage::OnSetActive() {
    settings_ = *SorvPirMeasParamsGet();
    ShowSettings(settings_);
    ReleaseToggles();
    ShowTimeLabel();
    if (meter_) meter_->SetRange(0.0, 90.0, 0);
    dataReady_ = 0;
}

bool CPirMeasPage::OnKillActive() {
    ReadControls();
    *SorvPirMeasParamsGet() = settings_;
    // A recording run with a counted period goes on until it ends, whether
    // or not Record is still pressed: the stop is asked and the page stays.
    // A run with no period yet, or the level monitor, is abandoned.
    if (recording_ && periods_ >= 1) {
        if (audio::WaveIsInputOpen()) AudioRequestAvgStop();
        return false;
    }
    CloseDevices();
    ReleaseToggles();
    EnableControls(true);
    return true;
}

void CPirMeasPage::OnCancel() {
    if (running_ || audio::WaveIsInputOpen() || audio::WaveIsOutputOpen()) CloseDevices();
}

void CPirMeasPage::OnDefault(wxCommandEvent&) { ShowSettings(*SorvPirMeasParamsDefaultsGet()); }

void CPirMeasPage::OnGenerate(wxCommandEvent&) {
    if (!generate_) return;
    if (generate_->GetValue()) {
        ReadControls();
        if (!StartExcitation()) {
            generate_->SetValue(false);
            return;
        }
        running_ = true;
        meter_->ResetPeaks();
        AudioMonitorStart(PcmFormat(), settings_.sampleRate, Handle());
    } else {
        CloseDevices();
        meter_->SetLevels(0.0f, 0.0f);
    }
}

void CPirMeasPage::OnSettingChange(wxCommandEvent&) {
    ReadControls();
    ShowTimeLabel();
    if (!audio::WaveIsOutputOpen() || (record_ && record_->GetValue())) return;
    // The excitation again with the new settings, and the monitor at its rate.
    const bool monitor = audio::WaveIsInputOpen();
    if (monitor) audio::WaveInClose();
    if (!StartExcitation()) {
        CloseDevices();
        if (generate_) generate_->SetValue(false);
        return;
    }
    if (monitor) AudioMonitorStart(PcmFormat(), settings_.sampleRate, Handle());
}

bool CPirMeasPage::RecordReleased() {
    if (record_->GetValue()) return false;
    if (audio::WaveIsInputOpen()) AudioRequestAvgStop();
    return true;
}

void CPirMeasPage::EndRun() {
    CloseDevices();
    meter_->SetLevels(0.0f, 0.0f);
    ReleaseToggles();
    EnableControls(true);
}

// The device went away: a recording with a counted period ends with the
// periods it has, as its Stop would; anything else is abandoned.
void CPirMeasPage::OnDeviceStopped(plat::PostedMessageEvent& e) {
    if (!running_) return;
    if (recording_ && periods_ >= 1) OnMeasurementDone(e);
    if (running_) EndRun();
    plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
}

void CPirMeasPage::Finished(int averages) {
    block_.averages = averages;
    doneBlock_ = block_;
    donePeakLeft_ = peakLeft_;
    donePeakRight_ = peakRight_;
    result_ = PirMeasScratchGet().result.data();
    dataReady_ = 1;
    if (AudioInputReachedFullScale()) plat::MessageBox(kAudioFullScaleText, plat::kBoxOk | plat::kBoxIconWarning, this);
    if (Checked(kCloseAfter)) plat::PostCommand(sheet_, wxID_OK, wxEVT_BUTTON);
}

void CPirMeasPage::OnPeakLevels(plat::PostedMessageEvent&) {
    const float left = std::max(AudioPeakLeft(), kPeakFloor);
    const float right = std::max(AudioPeakRight(), kPeakFloor);
    if (left > peakLeft_) peakLeft_ = left;
    if (right > peakRight_) peakRight_ = right;
    if (meter_) meter_->SetLevels(left, right);
}

// ================================================================ CMlsPage

CMlsPage::CMlsPage(wxWindow* parent) : CPirMeasPage(parent, kTemplateId, wxS("MLS")) {
    wxStaticBoxSizer* gen = GeneratorBox("MLS generator", kLength, {"16383", "32767", "65535", "131071", "262144"});
    wxWindow* gb = gen->GetStaticBox();
    Row(gb, gen, "Output volume (dB)", VolumeChoice(gb, kVolume));
    AddGenerate(gb, gen, kGenerate, "&Generate MLS");

    wxStaticBoxSizer* rec = RecorderBox("Use second channel as reference", "Invert Phase of input channel");
    wxWindow* rb = rec->GetStaticBox();
    AddRecorderControls(rb, rec, kRecord, "Peak Input Level");
    FinishLayout(gen, rec);

    for (int id : {int(kLength), kSampleRate, int(kVolume)})
        Bind(wxEVT_CHOICE, &CMlsPage::OnSettingChange, this, id);
    ShowSettings(settings_);
    ShowTimeLabel();
}

const float* CMlsPage::Second() const { return result_ ? PirMeasScratchGet().second.data() : nullptr; }

void CMlsPage::ReadControls() {
    ReadCommon();
    ReadLengthAndVolume(kLength, kVolume);
}

void CMlsPage::ShowSettings(const PirMeasParams& s) {
    ShowCommon(s);
    ShowLengthAndVolume(kLength, MlsLengthToIndex(s.mlsLength), kVolume, s.outVolumeDb);
}

void CMlsPage::EnableControls(bool on) {
    EnableIds({kLength, kSampleRate, kVolume, kInputChannel, kSecondChannel, kInvert, kAverages, kGenerate}, on);
}

int CMlsPage::StartExcitation() {
    GenMlsSettings s;
    s.sampleRate = settings_.sampleRate;
    s.levelDb = settings_.outVolumeDb;
    s.levelScale = settings_.outLevel;
    s.mlsLength = settings_.mlsLength;
    return GenStartMls(s, PcmFormat(), SorvSignalBufferGet());
}

void CMlsPage::OnRecord(wxCommandEvent&) {
    if (RecordReleased()) return;
    const bool outputRunning = audio::WaveIsOutputOpen();
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    ReadControls();
    FillPirParams(block_, settings_, SorvDeviceSetupValues().chain, settings_.mlsLength, 1, 0, kPirExcitationMls);
    ResetRunPeaks();
    // An output the device refuses records nothing.
    if (!outputRunning && !StartExcitation()) {
        record_->SetValue(false);
        running_ = false;
        return;
    }
    running_ = true;
    const AudioRunParams run{settings_.sampleRate, settings_.mlsLength, settings_.averages, kPirExcitationMls};
    if (AudioRecPeriodicStart(PcmFormat(), run, Handle())) {
        recording_ = true;
        EnableControls(false);
    } else if (!outputRunning) {
        CloseDevices();
    }
    periods_ = 0;
}

void CMlsPage::OnMeasurementDone(plat::PostedMessageEvent&) {
    if (!running_) return;
    EndRun();
    if (periods_ == 0) plat::MessageBox("Something wrong with averaging!");
    PirMeasScratch& s = PirMeasScratchGet();
    const PirMlsFinishArgs a{MeasuredSum(),
                             OtherSum(),
                             block_.sampleCount,
                             periods_,
                             settings_.invertPhase != 0,
                             settings_.useSecondChannel != 0,
                             SingleScale()};
    Finished(PirMlsFinish(a, s.result.data(), s.second.data(), s.x.data()));
}

// ================================================================ CNoisePage

CNoisePage::CNoisePage(wxWindow* parent) : CPirMeasPage(parent, kTemplateId, wxS("Periodic Noise")) {
    wxStaticBoxSizer* gen = GeneratorBox("Periodic noise generator", kLength, kLengthItems);
    wxWindow* gb = gen->GetStaticBox();
    AddChoice(gb, gen, kSpectrum, "Noise spectrum", {"White", "Pink", "Speech"});
    Row(gb, gen, "Output volume (dB)", VolumeChoice(gb, kVolume));
    auto* pink = new wxTextCtrl(gb, kPinkCutOff, wxS(""), wxDefaultPosition, wxSize(70, -1));
    Row(gb, gen, "Pink cutoff (Hz)", pink);
    AddGenerate(gb, gen, kGenerate, "&Generate");

    wxStaticBoxSizer* rec = RecorderBox("Dual channel measurement mode", "Invert Phase of input channel");
    wxWindow* rb = rec->GetStaticBox();
    AddCheck(rb, rec, kFrAveraging, "Frequency domain 2Ch averaging");
    AddCheck(rb, rec, kFilter, "Filter dual channel impulse response");
    AddRecorderControls(rb, rec, kRecord, "Peak");
    FinishLayout(gen, rec);

    for (int id : {int(kLength), kSampleRate, int(kVolume), int(kSpectrum)})
        Bind(wxEVT_CHOICE, &CNoisePage::OnSettingChange, this, id);
    Bind(wxEVT_CHECKBOX, &CNoisePage::OnDual, this, kSecondChannel);
    pink->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        ReadControls();
        e.Skip();
    });
    ShowSettings(settings_);
    ShowTimeLabel();
}

void CNoisePage::ReadControls() {
    ReadCommon();
    ReadLengthAndVolume(kLength, kVolume);
    settings_.msineType = ChoiceIndex(kSpectrum);
    settings_.frAveraging = Checked(kFrAveraging) ? 1 : 0;
    settings_.filterDualIr = Checked(kFilter) ? 1 : 0;
    if (auto* pink = dynamic_cast<wxTextCtrl*>(FindWindow(kPinkCutOff))) {
        double hz = NAN;
        if (!plat::ParseDouble(pink->GetValue().utf8_string(), hz)) hz = NAN;
        bool corrected = false;
        settings_.pinkCutOff = PirClampPinkCutOff(float(hz), &corrected);
        if (corrected) pink->ChangeValue(wxString::Format(wxS("%5.0f"), settings_.pinkCutOff));
    }
}

void CNoisePage::ShowSettings(const PirMeasParams& s) {
    ShowCommon(s);
    ShowLengthAndVolume(kLength, PirLengthToIndex(s.length), kVolume, s.outVolumeDb);
    SetChoice(kSpectrum, s.msineType);
    SetCheck(kFrAveraging, s.frAveraging != 0);
    SetCheck(kFilter, s.filterDualIr != 0);
    if (auto* pink = dynamic_cast<wxTextCtrl*>(FindWindow(kPinkCutOff)))
        pink->ChangeValue(wxString::Format(wxS("%5.0f"), s.pinkCutOff));
    ShowFrAveragingEnabled();
}

void CNoisePage::ShowFrAveragingEnabled() {
    if (wxWindow* w = FindWindow(kFrAveraging)) w->Enable(Checked(kSecondChannel) && record_ && !record_->GetValue());
}

void CNoisePage::EnableControls(bool on) {
    EnableIds({kLength, kSampleRate, kVolume, kInputChannel, kSecondChannel, kInvert, kAverages, kPinkCutOff,
               kSpectrum, kFilter, kGenerate},
              on);
    if (on) ShowFrAveragingEnabled();
    else EnableIds({kFrAveraging}, false);
}

void CNoisePage::OnDual(wxCommandEvent&) { ShowFrAveragingEnabled(); }

int CNoisePage::StartNoise() {
    GenSetPeakLevel(settings_.outLevel, settings_.outVolumeDb);
    float* table = SorvSignalBufferGet();
    const int n = settings_.length;
    switch (settings_.msineType) {
        case 0: GenPeriodicWhite(n, table); break;
        case 1:
            GenSetPinkCutoff(settings_.pinkCutOff);
            GenPeriodicPink(n, table, settings_.sampleRate);
            break;
        default: GenPeriodicSpeech(n, table, settings_.sampleRate); break;
    }
    return AudioPlayLoop(2, PcmFormat(), table, n, settings_.sampleRate);
}

int CNoisePage::StartRecording() {
    meter_->ResetPeaks();
    int started = 0;
    if (FrequencyDomain()) {
        started = AudioRecBlockStart(settings_.length, 2, settings_.sampleRate, PcmFormat(), Handle(), 0,
                                     settings_.option2, 0.0);
    } else {
        const AudioRunParams run{settings_.sampleRate, settings_.length, settings_.averages, block_.excitation};
        started = AudioRecPeriodicStart(PcmFormat(), run, Handle());
    }
    if (started) EnableControls(false);
    peakLeft_ = peakRight_ = kPeakFloor;
    return started;
}

void CNoisePage::OnRecord(wxCommandEvent&) {
    if (RecordReleased()) {
        if (FrequencyDomain() && running_) {
            // The block chain ends here, with the blocks gathered so far.
            if (periods_ > 0) {
                Finish();
            } else {
                CloseDevices();
                if (generate_) generate_->SetValue(false);
                EnableControls(true);
            }
        }
        return;
    }
    const bool outputRunning = audio::WaveIsOutputOpen();
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    ReadControls();
    FillPirParams(block_, settings_, SorvDeviceSetupValues().chain, settings_.length, 1, 0,
                  kPirExcitationWhite + std::clamp(settings_.msineType, 0, 2));
    periods_ = 0;
    if (!outputRunning) {
        // An output the device refuses records nothing.
        if (!StartNoise()) {
            record_->SetValue(false);
            running_ = false;
            return;
        }
        wxMilliSleep(kNoiseLeadMs);
    }
    running_ = true;
    if (StartRecording()) recording_ = true;
    else if (!outputRunning) CloseDevices();
}

void CNoisePage::OnInputBlockReady(plat::PostedMessageEvent&) {
    ++periods_;
    if (!FrequencyDomain() || !running_) return;
    // Each block run delivers one block: close, accumulate, and go on.
    CloseOpenDevices();
    PirMeasScratch& s = PirMeasScratchGet();
    const float* measured = settings_.inputChannel == 1 ? SorvRecordRightGet() : SorvRecordLeftGet();
    const float* other = settings_.inputChannel == 1 ? SorvRecordLeftGet() : SorvRecordRightGet();
    PirNoiseAccumulateBlock(periods_, settings_.length, measured, other, s.x.data(), s.y.data(), s.cross.data(),
                            s.power.data());
    if (periods_ < settings_.averages && record_->GetValue()) {
        if (StartNoise()) {
            wxMilliSleep(kNoiseLeadMs);
            if (StartRecording()) return;
        }
        CloseOpenDevices();
    }
    Finish();
}

void CNoisePage::OnMeasurementDone(plat::PostedMessageEvent&) {
    if (running_) Finish();
}

void CNoisePage::Finish() {
    EndRun();
    PirMeasScratch& s = PirMeasScratchGet();
    const bool dual = settings_.useSecondChannel != 0;
    PirFftFinishArgs a{MeasuredSum(),
                       dual ? OtherSum() : SorvSignalBufferGet(),
                       settings_.length,
                       periods_,
                       dual,
                       settings_.filterDualIr != 0,
                       settings_.invertPhase != 0,
                       settings_.sampleRate,
                       dual ? DualScale() : SingleScale()};
    if (FrequencyDomain())
        block_.contentKind = PirNoiseFinishFromSpectra(a, s.cross.data(), s.power.data(), s.result.data(), s.x.data());
    else
        block_.contentKind = PirNoiseFinish(a, s.result.data(), s.x.data(), s.y.data());
    Finished(periods_);
}

// ================================================================ CSweepPage

CSweepPage::CSweepPage(wxWindow* parent) : CPirMeasPage(parent, kTemplateId, wxS("Sweep")) {
    wxStaticBoxSizer* gen = GeneratorBox("Sweep generator", kLength, kLengthItems);
    wxWindow* gb = gen->GetStaticBox();
    Row(gb, gen, "Output volume (dB)", VolumeChoice(gb, kVolume));
    AddCheck(gb, gen, kLogSweep, "Log-frequency sweep");
    AddCheck(gb, gen, kVoice, "Generate voice activation");

    wxStaticBoxSizer* rec = RecorderBox("Dual channel measurement mode", "Invert phase of input channel");
    wxWindow* rb = rec->GetStaticBox();
    AddCheck(rb, rec, kFilter, "Filter dual channel impulse response");
    AddCheck(rb, rec, kCenterPeak, "Center peak of impulse response");
    AddRecorderControls(rb, rec, kRecord, "Peak Input Level");
    FinishLayout(gen, rec);

    for (int id : {int(kLength), kSampleRate}) Bind(wxEVT_CHOICE, &CSweepPage::OnSettingChange, this, id);
    Bind(wxEVT_CHECKBOX, &CSweepPage::OnDual, this, kSecondChannel);
    ShowSettings(settings_);
    ShowTimeLabel();
}

void CSweepPage::ReadControls() {
    ReadCommon();
    ReadLengthAndVolume(kLength, kVolume);
    settings_.logSweep = Checked(kLogSweep) ? 1 : 0;
    settings_.speechActivation = Checked(kVoice) ? 1 : 0;
    settings_.filterDualIr = Checked(kFilter) ? 1 : 0;
    settings_.centerPeak = Checked(kCenterPeak) ? 1 : 0;
}

void CSweepPage::ShowSettings(const PirMeasParams& s) {
    ShowCommon(s);
    ShowLengthAndVolume(kLength, PirLengthToIndex(s.length), kVolume, s.outVolumeDb);
    SetCheck(kLogSweep, s.logSweep != 0);
    SetCheck(kVoice, s.speechActivation != 0);
    SetCheck(kFilter, s.filterDualIr != 0);
    SetCheck(kCenterPeak, s.centerPeak != 0);
    ShowCenterPeakEnabled();
}

void CSweepPage::ShowCenterPeakEnabled() {
    if (wxWindow* w = FindWindow(kCenterPeak)) w->Enable(!Checked(kSecondChannel) && record_ && !record_->GetValue());
}

void CSweepPage::EnableControls(bool on) {
    EnableIds({kLength, kSampleRate, kVolume, kInputChannel, kSecondChannel, kInvert, kAverages, kLogSweep, kFilter,
               kCloseAfter},
              on);
    if (on) ShowCenterPeakEnabled();
    else EnableIds({kCenterPeak}, false);
}

void CSweepPage::OnDual(wxCommandEvent&) { ShowCenterPeakEnabled(); }

void CSweepPage::OnRecord(wxCommandEvent&) {
    if (RecordReleased()) return;
    CloseDevices();
    meter_->ResetPeaks();
    ReadControls();
    const int excitation = settings_.logSweep ? kPirExcitationLogSweep : kPirExcitationLinSweep;
    FillPirParams(block_, settings_, SorvDeviceSetupValues().chain, settings_.length, 1, settings_.filterDualIr,
                  excitation);
    peakLeft_ = peakRight_ = kPeakFloor;
    GenSetPeakLevel(2.0f * settings_.outLevel, settings_.outVolumeDb);
    const AudioRunParams run{settings_.sampleRate, settings_.length, settings_.averages, excitation};
    if (AudioSweepMeasureStart(PcmFormat(), run, Handle(), settings_.speechActivation)) {
        running_ = true;
        recording_ = true;
        EnableControls(false);
    }
    // The bridge posts a block for every sweep after the first.
    periods_ = 1;
}

void CSweepPage::OnMeasurementDone(plat::PostedMessageEvent&) {
    if (!running_) return;
    EndRun();
    PirMeasScratch& s = PirMeasScratchGet();
    const bool dual = settings_.useSecondChannel != 0;
    const int l = block_.sampleCount;
    PirFftFinishArgs a{MeasuredSum(),
                       dual ? OtherSum() : SorvSignalBufferGet(),
                       2 * l,
                       periods_,
                       dual,
                       settings_.filterDualIr != 0,
                       settings_.invertPhase != 0,
                       settings_.sampleRate,
                       dual ? DualScale() : SingleScale()};
    block_.contentKind = PirSweepFinish(a, settings_.centerPeak != 0, s.result.data(), s.x.data(), s.y.data());
    Finished(periods_);
}
