/*
 * Holds two dialogs: one edits the generator settings, the other collects a request for a signal
 * file and writes it. Each works on its own `params` copy, and edits are copied back only when all
 * of them pass their range checks. The save dialog can open the setup dialog on its copy. Saving
 * then runs ReadRequest, GenSignalFile::Prepare, the choice of a file and GenSignalFile::Write in
 * that order and stops at the first one that fails or is cancelled.
 */
#include "shell/gen_setup_dlg.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include "shell/ui/file_chooser.h"
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "audio/generator.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/range_check.h"

// The position of a name is the generator kind: the lists below store their selection directly as
// the type, so the order must match the kinds.
const char* const kGenTypeNames[kGenKindCount] = {"External",  "White noise", "Pink noise", "PN white",  "PN pink",
                                                  "PN speech", "Sine",        "Two Sine",   "Multitone", "Jitter test"};

namespace {

// The save dialog's rate list has the same order, so a selection is an index into this array.
constexpr int kSaveRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

// Lists whose entries come from an array are created empty and filled by the caller. The parent
// window owns the control.
wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<const char*> items, int width = 130) {
    auto* c = new wxChoice(parent, id, wxDefaultPosition, wxSize(width, -1));
    for (const char* t : items) c->Append(wxString::FromUTF8(t));
    return c;
}

// The label takes the spare width, which lines the controls up on the right. `parent` must be the
// window that holds w and extra, because the label is created in it.
void Row(wxWindow* parent, wxSizer* sizer, const char* label, wxWindow* w, wxWindow* extra = nullptr) {
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    r->Add(w, 0, wxALIGN_CENTER_VERTICAL);
    if (extra) r->Add(extra, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(r, 0, wxEXPAND | wxALL, 3);
}


// One up-down step of a dB edit within lo … hi; the edit's text when it
// does not parse counts as the top.
void StepDb(wxTextCtrl* edit, int direction, float lo, float hi) {
    double v = hi;
    // Sets v again because the parser may have changed it or accepted an infinite value. An empty
    // edit with a top of 0 therefore steps down to -1.
    if (!plat::ParseDouble(edit->GetValue().utf8_string(), v) || !std::isfinite(v)) v = hi;
    // Rounds before stepping, so -3.4 goes up to -2 and down to -4. At a limit the value stays
    // where it is.
    v = std::clamp(std::round(v) + direction, static_cast<double>(lo), static_cast<double>(hi));
    DlgShowFloat(edit, static_cast<float>(v));
}

wxSpinButton* UpDown(wxWindow* parent, int id) {
    auto* s = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    s->SetRange(-1000000, 1000000);  // the handlers do the stepping and the limits
    // The handlers veto each step, so the button stays at 0, far from both ends of its range, and
    // the arrows keep sending events.
    s->SetValue(0);
    return s;
}

// One chooser shared by all save dialogs, empty until SetFileChooser fills it; OnSave then uses
// the normal file dialog. Being a static local, it is created at first use.
CDlgGenSave::FileChooser& Chooser() {
    static CDlgGenSave::FileChooser chooser;
    return chooser;
}

}  // namespace

// Scales the output voltage by the level and picks the unit by size. With -3 dB and 1000 mV, v is
// 0.7079 × 1000 / 1412 = 0.501378, shown as "RMS Voltage:0.501378 V" at first and as "RMS Voltage:
// 0.501 V" after an edit. The limits are exclusive, so exactly 0.1 V is shown in mV.
std::string GenVoltageText(double dB, double lineOutMv, bool edited) {
    const double v = std::pow(10.0, dB / 20.0) * lineOutMv / 1412.0;
    const int decimals = edited ? 3 : 6;
    const char* sep = edited ? " " : "";
    if (v > 0.1) return std::string("RMS Voltage:") + sep + plat::FormatFixed(v, decimals) + " V";
    if (v > 0.0001)
        return std::string(edited ? "OutVoltage: " : "RMS Voltage:") + plat::FormatFixed(1000.0 * v, decimals) + " mV";
    return std::string("RMS Voltage:") + sep + plat::FormatFixed(1e6 * v, decimals) + " uV";
}

// ---------------------------------------------------------------- CGenSetup

CGenSetup::CGenSetup(const GenParams& p, float lineOutMv, wxWindow* parent)
    : wxDialog(parent, kTemplateId, wxS("Signal Generator Setup")), params(p), lineOutMv_(lineOutMv) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);

    auto* sine = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Sine generator"));
    // Controls inside a group are children of its static box, so the box is also the parent passed
    // to Row.
    wxWindow* sb = sine->GetStaticBox();
    sineFreq_ = new wxTextCtrl(sb, kSineFreq, wxS(""), wxDefaultPosition, wxSize(90, -1));
    Row(sb, sine, "Frequency (Hz)", sineFreq_);
    sineLevel_ = new wxTextCtrl(sb, kSineLevel, wxS(""), wxDefaultPosition, wxSize(90, -1));
    Row(sb, sine, "Peak Level (dB FS)", sineLevel_, UpDown(sb, kSineSpin));
    // The width reserves room in the layout for the longer texts that ShowVoltage sets later.
    voltage_ = new wxStaticText(sb, kVoltage, wxS(""), wxDefaultPosition, wxSize(220, -1));
    sine->Add(voltage_, 0, wxALL, 3);
    dither_ = MakeChoice(sb, kDither, {"None", "16-bit", "18-bit", "20-bit"}, 90);
    Row(sb, sine, "Dither Level", dither_);
    left->Add(sine, 0, wxEXPAND | wxALL, 5);

    auto* two = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Two sine generator"));
    wxWindow* tb = two->GetStaticBox();
    // wxRB_GROUP starts the group and the next two buttons join it, so one excludes the others.
    // Their positions are the values of twoSineType.
    twoType_[0] = new wxRadioButton(tb, kTwoDef1, wxS("Def1"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    twoType_[1] = new wxRadioButton(tb, kTwoDef2, wxS("Def2"));
    twoType_[2] = new wxRadioButton(tb, kTwoUser, wxS("User"));
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    for (auto* r : twoType_) radios->Add(r, 0, wxRIGHT, 10);
    two->Add(radios, 0, wxALL, 3);
    userFreq1_ = new wxTextCtrl(tb, kUserFreq1, wxS(""), wxDefaultPosition, wxSize(90, -1));
    Row(tb, two, "Freq1", userFreq1_);
    userFreq2_ = new wxTextCtrl(tb, kUserFreq2, wxS(""), wxDefaultPosition, wxSize(90, -1));
    Row(tb, two, "Freq2", userFreq2_);
    userRatio_ = new wxTextCtrl(tb, kUserRatio, wxS(""), wxDefaultPosition, wxSize(90, -1));
    Row(tb, two, "Magn", userRatio_);
    left->Add(two, 0, wxEXPAND | wxALL, 5);

    auto* kinds = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Generator"));
    wxWindow* kb = kinds->GetStaticBox();
    spectrumGen_ = MakeChoice(kb, kSpectrumGen, {});
    for (const char* n : kGenTypeNames) spectrumGen_->Append(wxString::FromUTF8(n));
    Row(kb, kinds, "Spectrum mode", spectrumGen_);
    tfGen_ = MakeChoice(kb, kTfGen, {});
    // FR mode offers only the kinds from External to PN speech. They are the first six names, so
    // the selection still equals the kind.
    for (int i = 0; i <= kGenPnSpeech; ++i) tfGen_->Append(wxString::FromUTF8(kGenTypeNames[i]));
    Row(kb, kinds, "FR mode", tfGen_);
    right->Add(kinds, 0, wxEXPAND | wxALL, 5);

    auto* noise = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Noise and multitone"));
    wxWindow* nb = noise->GetStaticBox();
    noiseLevel_ = new wxTextCtrl(nb, kNoiseLevel, wxS(""), wxDefaultPosition, wxSize(90, -1));
    Row(nb, noise, "Peak level (dB FS)", noiseLevel_, UpDown(nb, kNoiseSpin));
    pinkCutOff_ = new wxTextCtrl(nb, kPinkCutOff, wxS(""), wxDefaultPosition, wxSize(90, -1));
    Row(nb, noise, "PN Pink cut off (Hz)", pinkCutOff_);
    multitone_ = MakeChoice(nb, kMultitone, {"Wideband", "Speech range", "ITU_T O.81", "Low decade", "High decade"});
    Row(nb, noise, "Multitone", multitone_);
    right->Add(noise, 0, wxEXPAND | wxALL, 5);

    columns->Add(left, 1, wxEXPAND);
    columns->Add(right, 1, wxEXPAND);
    top->Add(columns, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("&Default")), 0, wxRIGHT, 20);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    // Spin events travel up to the dialog, so one handler serves both up-down buttons and tells
    // them apart by id.
    Bind(wxEVT_SPIN_UP, &CGenSetup::OnSpin, this);
    Bind(wxEVT_SPIN_DOWN, &CGenSetup::OnSpin, this);
    sineLevel_->Bind(wxEVT_TEXT, &CGenSetup::OnLevelText, this);
    Bind(wxEVT_BUTTON, &CGenSetup::OnDefault, this, kDefault);
    Bind(wxEVT_BUTTON, &CGenSetup::OnOk, this, wxID_OK);
    TransferDataToWindow();
    // Comes after the fill because setting the level edit can raise a text event, which shows the
    // edited form of the voltage.
    ShowVoltage(false);
    CentreOnParent();
}

bool CGenSetup::TransferDataToWindow() {
    DlgShowFloat(sineFreq_, params.sineFreq);
    // The magnitude is stored as a linear factor and shown in dB: 0.5 becomes -6.0206. Zero has no
    // logarithm and is shown as -200, the lowest level that TransferDataFromWindow accepts.
    const double dB = params.sineMagnitude > 0 ? 20.0 * std::log10(params.sineMagnitude) : -200.0;
    // Four decimals hide the rounding error of the float factor, so a level entered as -3 comes
    // back as -3.
    DlgShowFloat(sineLevel_, static_cast<float>(std::round(dB * 1e4) / 1e4));
    DlgSelect(dither_, params.ditherType);
    // The clamp keeps a stored type outside 0 … 2 from indexing past the three buttons.
    twoType_[std::clamp(params.twoSineType, 0, 2)]->SetValue(true);
    DlgShowFloat(userFreq1_, params.twoSineFreq1);
    DlgShowFloat(userFreq2_, params.twoSineFreq2);
    DlgShowFloat(userRatio_, params.twoSineRatio);
    DlgSelect(spectrumGen_, params.spectrumGenType);
    DlgSelect(tfGen_, params.tfGenType);
    DlgShowFloat(noiseLevel_, params.peakLevelDb);
    DlgShowFloat(pinkCutOff_, params.pinkCutOff);
    DlgSelect(multitone_, params.multitoneType);
    return true;
}

bool CGenSetup::TransferDataFromWindow() {
    // Reads into a copy, so a value out of range leaves params as it was. The || chain stops at
    // the first bad edit, so later edits are not checked until that one is corrected.
    GenParams p = params;
    float levelDb = 0.0f;
    if (!DlgReadFloat(sineFreq_, 1.0f, 96000.0f, p.sineFreq) || !DlgReadFloat(sineLevel_, -200.0f, 0.0f, levelDb) ||
        !DlgReadFloat(userFreq1_, 1.0f, 96000.0f, p.twoSineFreq1) ||
        !DlgReadFloat(userFreq2_, 1.0f, 96000.0f, p.twoSineFreq2) ||
        !DlgReadFloat(userRatio_, 0.0001f, 10000.0f, p.twoSineRatio) ||
        !DlgReadFloat(noiseLevel_, -50.0f, 0.0f, p.peakLevelDb) ||
        !DlgReadFloat(pinkCutOff_, 10.0f, 500.0f, p.pinkCutOff))
        return false;
    // Back to the linear factor: -6 dB becomes about 0.501.
    p.sineMagnitude = static_cast<float>(std::pow(10.0, levelDb / 20.0));
    // With nothing selected, GetSelection returns -1 and dither falls back to None; the three
    // lists below keep the previous value instead.
    p.ditherType = std::max(0, dither_->GetSelection());
    for (int i = 0; i < 3; ++i)
        if (twoType_[i]->GetValue()) p.twoSineType = i;
    if (spectrumGen_->GetSelection() >= 0) p.spectrumGenType = spectrumGen_->GetSelection();
    if (tfGen_->GetSelection() >= 0) p.tfGenType = tfGen_->GetSelection();
    if (multitone_->GetSelection() >= 0) p.multitoneType = multitone_->GetSelection();
    params = p;
    return true;
}

void CGenSetup::ShowVoltage(bool edited) {
    double dB = 0.0;
    // Text that isn't a number yet, such as a lone minus sign during typing, leaves the last
    // voltage on display.
    if (!plat::ParseDouble(sineLevel_->GetValue().utf8_string(), dB) || !std::isfinite(dB)) return;
    voltage_->SetLabel(wxString::FromUTF8(GenVoltageText(dB, lineOutMv_, edited)));
}

void CGenSetup::OnSpin(wxSpinEvent& event) {
    const int direction = event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1;
    if (event.GetId() == kSineSpin) {
        // The arrows stop at -100 although typing allows -200, so a typed -150 moves to -100 at
        // the first step in either direction.
        StepDb(sineLevel_, direction, -100.0f, 0.0f);
        ShowVoltage(true);
    } else if (event.GetId() == kNoiseSpin) {
        StepDb(noiseLevel_, direction, -50.0f, 0.0f);
    }
    event.Veto();  // the button keeps no value of its own
}

void CGenSetup::OnLevelText(wxCommandEvent&) { ShowVoltage(true); }

void CGenSetup::OnDefault(wxCommandEvent&) {
    GenParams d = *SorvGenParamsDefaultsGet();
    // The dialog has no control for `signal`, so the current one is kept instead of being reset
    // unseen.
    d.signal = params.signal;
    // Replaces only the dialog's copy; a caller that reads params after OK alone, as
    // OnTemporarySetup does, is unaffected by a later Cancel.
    params = d;
    TransferDataToWindow();
    ShowVoltage(true);
}

void CGenSetup::OnOk(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;  // the range message was shown; the dialog stays open
    // The dither type and the peak level are passed to the generator here; the other settings stay
    // in params for the caller to take.
    GenSetDitherType(params.ditherType);
    GenSetLevelDb(params.peakLevelDb);
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- CDlgGenSave

void CDlgGenSave::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

CDlgGenSave::CDlgGenSave(const GenParams& p, float lineOutMv, wxWindow* parent)
    : wxDialog(parent, kTemplateId, wxS("Save generator signal")), params(p), lineOutMv_(lineOutMv) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxBoxSizer(wxVERTICAL);
    rate_ = MakeChoice(this, kRate, {});
    for (int r : kSaveRates) rate_->Append(wxString::FromUTF8(std::to_string(r)));
    const int* at = std::find(std::begin(kSaveRates), std::end(kSaveRates), p.sampleRate);
    // A rate that isn't in the list falls back to index 5.
    rate_->SetSelection(at != std::end(kSaveRates) ? static_cast<int>(at - kSaveRates) : 5);  // 44100
    Row(this, grid, "Sample rate (Hz)", rate_);
    format_ = MakeChoice(this, kFormat, {"16 bit PCM", "24 bit PCM", "32 bit PCM", "32 bit FLOAT"});
    // Sample codes start at 2, so code 5 selects entry 3, "32 bit FLOAT". ReadRequest adds the 2
    // again.
    format_->SetSelection(std::clamp(p.sampleFormat - 2, 0, 3));
    Row(this, grid, "Bits per sample", format_);
    layout_ = MakeChoice(this, kLayout, {"Mono", "Stereo", "5.1"});
    layout_->SetSelection(1);
    Row(this, grid, "Mono/Stereo/5.1", layout_);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    const char* names[6] = {"FL", "FR", "C", "LF", "BL", "BR"};
    for (int i = 0; i < 6; ++i) {
        channel_[i] = new wxCheckBox(this, kChannelIds[i], wxString::FromUTF8(names[i]));
        // Ticks the front pair, which matches the stereo layout selected above.
        channel_[i]->SetValue(i < 2);
        checks->Add(channel_[i], 0, wxRIGHT, 8);
    }
    grid->Add(checks, 0, wxALL, 3);
    type_ = MakeChoice(this, kType, {});
    for (const char* n : kGenTypeNames) type_->Append(wxString::FromUTF8(n));
    DlgSelect(type_, p.spectrumGenType);
    Row(this, grid, "Type", type_);
    // Tall enough for two lines, since InfoText gives the two-sine frequencies on separate lines.
    info_ = new wxStaticText(this, kInfo, wxS(""), wxDefaultPosition, wxSize(220, 36));
    grid->Add(info_, 0, wxALL, 3);
    level_ = new wxTextCtrl(this, kLevel, wxS("-3"), wxDefaultPosition, wxSize(90, -1));
    Row(this, grid, "Level (dB FS)", level_, UpDown(this, kLevelSpin));
    duration_ = new wxTextCtrl(this, kDuration, wxS("1"), wxDefaultPosition, wxSize(90, -1));
    Row(this, grid, "Duration (min)", duration_);
    top->Add(grid, 0, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kTemporarySetup, wxS("Temporary generator setup")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, kSave, wxS("Save in *.wav file")), 0, wxRIGHT, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Close")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    layout_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { EnableChannels(); });
    type_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowInfo(); });
    Bind(wxEVT_SPIN_UP, &CDlgGenSave::OnSpin, this);
    Bind(wxEVT_SPIN_DOWN, &CDlgGenSave::OnSpin, this);
    Bind(wxEVT_BUTTON, &CDlgGenSave::OnTemporarySetup, this, kTemporarySetup);
    Bind(wxEVT_BUTTON, &CDlgGenSave::OnSave, this, kSave);
    // Selecting an entry from code raises no choice event, so the check boxes and the information
    // text are brought up to date by hand once.
    EnableChannels();
    ShowInfo();
    CentreOnParent();
}

std::string CDlgGenSave::InfoText(const GenParams& p, int type) {
    switch (type) {
    case kGenExternal: return " Please set signal type!";
    case kGenPnPink: return " Low Fr:" + plat::FormatFixed(p.pinkCutOff, 2) + "Hz";
    case kGenSine: return " F = " + plat::FormatFixed(p.sineFreq, 2) + "Hz";
    case kGenTwoSine: {
        // Def1 is the starting pair and also serves any type other than 1 and 2; Def2 and User
        // replace both frequencies.
        double f1 = 13000, f2 = 14000;
        if (p.twoSineType == 1) {
            f1 = 250;
            f2 = 8000;
        } else if (p.twoSineType == 2) {
            f1 = p.twoSineFreq1;
            f2 = p.twoSineFreq2;
        }
        return " F1:" + plat::FormatFixed(f1, 2) + "\n F2:" + plat::FormatFixed(f2, 2);
    }
    // Kinds without a frequency to report return an empty text, which clears the previous one.
    default: return {};
    }
}

void CDlgGenSave::EnableChannels() {
    const int layout = layout_->GetSelection();
    // Disabling a box keeps its tick, so the choice returns with the layout. Mono disables all
    // six, because Prepare then selects the one channel itself.
    for (int i = 0; i < 6; ++i) channel_[i]->Enable(layout == 2 || (layout == 1 && i < 2));
}

void CDlgGenSave::ShowInfo() { info_->SetLabel(wxString::FromUTF8(InfoText(params, type_->GetSelection()))); }

void CDlgGenSave::OnSpin(wxSpinEvent& event) {
    if (event.GetId() == kLevelSpin) StepDb(level_, event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1, -100.0f, 0.0f);
    // As in CGenSetup, the edit holds the value and the button stays at 0.
    event.Veto();
}

void CDlgGenSave::OnTemporarySetup(wxCommandEvent&) {
    CGenSetup dlg(params, lineOutMv_, this);
    if (dlg.ShowModal() != wxID_OK) return;
    // The settings stay in this dialog's copy. The type list isn't changed, so a kind chosen in
    // the setup doesn't replace the one selected here; only the frequencies shown may differ.
    params = dlg.params;
    ShowInfo();
}

// On failure r may already hold the level, so the caller must discard it. The range message comes
// from DlgReadFloat.
bool CDlgGenSave::ReadRequest(GenSaveRequest& r) {
    if (!DlgReadFloat(level_, -100.0f, 0.0f, r.levelDb) || !DlgReadFloat(duration_, 0.1f, 100.0f, r.durationMin))
        return false;
    // A list without a selection returns -1, which the max turns into the first entry, here and
    // for the lists below.
    r.sampleRate = kSaveRates[std::max(0, rate_->GetSelection())];
    r.sampleCode = std::max(0, format_->GetSelection()) + 2;
    const int layout = std::max(0, layout_->GetSelection());
    r.channels = layout == 0 ? 1 : layout == 1 ? 2 : 6;
    r.channelBits = 0;
    // Disabled boxes are read too: stereo with C still ticked from 5.1 gives 7, and Prepare
    // reduces that to the two channels in use.
    for (int i = 0; i < 6; ++i)
        if (channel_[i]->GetValue()) r.channelBits |= 1u << i;
    r.type = std::max(0, type_->GetSelection());
    return true;
}

void CDlgGenSave::OnSave(wxCommandEvent&) {
    GenSaveRequest r;
    if (!ReadRequest(r)) return;
    GenSignalFile file;
    // Checked before a name is asked for, so the user doesn't choose a file for a request that
    // can't be written.
    std::string message = file.Prepare(params, r);
    if (!message.empty()) {
        plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    std::filesystem::path path;
    // An installed chooser replaces the file dialog and reports a cancel by an empty path, which
    // is tested below.
    if (Chooser()) {
        path = Chooser()(this);
    } else {
        const auto chosen = ChooseFile(FileChoice{true, "wav", ".wav Files (*.wav)", "*.wav", "sig.wav", false}, this);
        if (!chosen) return;
        path = *chosen;
    }
    if (path.empty()) return;
    // Stays until the function returns. The whole signal is generated in this call, so the window
    // doesn't respond during a long save.
    wxBusyCursor busy;
    message = file.Write(path);
    // The dialog stays open after success and failure alike, so another file can be saved with
    // changed settings.
    if (!message.empty()) plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, this);
}
