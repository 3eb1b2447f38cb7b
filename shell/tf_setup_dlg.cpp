/*
 * Builds the measurement setup dialog in code and moves its values through three layers: the setup
 * record, the plain members and the controls. Load fills the members from a record,
 * TransferDataToWindow shows them, and TransferDataFromWindow checks and reads them back. The live
 * record is written in OnOk alone, so leaving the dialog another way keeps it as it was. FFT size
 * and rate are held as list indices and converted by the index maps on the way in and out.
 */
#include "shell/tf_setup_dlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/numbers.h"
#include "shell/ui/dialog_range.h"

namespace {
int Selection(wxChoice* c) { return c->GetSelection(); }  // wxNOT_FOUND: the index maps' fall-back
}  // namespace

CTfMeasureSetup::CTfMeasureSetup(int dualMode, wxWindow* parent)
    : wxDialog(parent, kTemplateId, wxS("Frequency Response Measurement Setup")), dual(dualMode) {
    // The members have no initial values, so they are filled first; the controls take them at the
    // end of the constructor, once they exist.
    Load(*SorvTfSetupGet());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto group = [&](const char* title) { return new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(title)); };
    // Labels and controls are children of the group's static box. The label takes the spare width,
    // which lines the controls up at the right edge.
    auto row = [](wxStaticBoxSizer* g, const char* label, wxWindow* w) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(new wxStaticText(g->GetStaticBox(), wxID_ANY, wxString::FromUTF8(label)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        r->Add(w, 0);
        g->Add(r, 0, wxEXPAND | wxALL, 3);
    };
    auto choice = [](wxStaticBoxSizer* g, int id, std::initializer_list<const char*> items) {
        auto* c = new wxChoice(g->GetStaticBox(), id);
        for (const char* t : items) c->Append(wxString::FromUTF8(t));
        // 110 wide, or as wide as its longest entry needs.
        c->SetMinSize(wxSize(std::max(110, c->GetBestSize().x), -1));
        return c;
    };

    auto* resolution = group("FFT resolution");
    // The order of the entries matters: the position goes to IndexToFftSize on OK, so a new size
    // must be added to the index maps as well.
    fft_ = choice(resolution, kFftSize, {"4096", "8192", "16384", "32768", "65536", "131072"});
    row(resolution, "FFT size", fft_);
    rate_ = choice(resolution, kRate, {});
    // Filled from the index map itself, so a list position and a rate index can't drift apart.
    for (int i = 0; i < kSampleRateCount; ++i) rate_->Append(wxString::FromUTF8(std::to_string(IndexToSampleRate(i))));
    row(resolution, "Sampling rate", rate_);
    // The position is stored directly as windowType, with no map between, so reordering these
    // entries would change the meaning of stored setups. The averaging type and input channel
    // lists work the same way.
    window_ = choice(resolution, kWindow, {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop"});
    row(resolution, "Window", window_);
    top->Add(resolution, 0, wxEXPAND | wxALL, 6);

    auto* averagingBox = group("Averaging");
    maxAverages_ = new wxTextCtrl(averagingBox->GetStaticBox(), kMaxAverages, wxS(""), wxDefaultPosition, wxSize(110, -1));
    row(averagingBox, "Max averages ", maxAverages_);
    averaging_ = choice(averagingBox, kAveraging, {"None", "Linear", "Exp"});
    row(averagingBox, "Type", averaging_);
    top->Add(averagingBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* config = group("Measurement config");
    channel_ = choice(config, kInputChannel, {"Left", "Right"});
    row(config, "Prefered input channel", channel_);
    delay_ = new wxTextCtrl(config->GetStaticBox(), kDelay, wxS(""), wxDefaultPosition, wxSize(110, -1));
    row(config, "Propagation delay (ms)", delay_);
    invert_ = new wxCheckBox(config->GetStaticBox(), kInvertPhase, wxS("Invert Phase of input channel"));
    config->Add(invert_, 0, wxALL, 3);
    top->Add(config, 0, wxEXPAND | wxALL, 6);

    auto* multisine = group("Multisine averaging");
    freqDomain_ = new wxCheckBox(multisine->GetStaticBox(), kFreqDomainAveraging, wxS("Frequency domain averaging"));
    preAveraging_ = new wxCheckBox(multisine->GetStaticBox(), kPreAveraging, wxS("Generate preaveraging cycle"));
    multisine->Add(freqDomain_, 0, wxALL, 3);
    multisine->Add(preAveraging_, 0, wxALL, 3);
    top->Add(multisine, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* show = group("In dual-channel mode show");
    phase_ = new wxCheckBox(show->GetStaticBox(), kShowPhase, wxS("Phase"));
    coherence_ = new wxCheckBox(show->GetStaticBox(), kShowCoherence, wxS("Coherence"));
    show->Add(phase_, 0, wxALL, 3);
    show->Add(coherence_, 0, wxALL, 3);
    top->Add(show, 0, wxEXPAND | wxALL, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxRIGHT, 20);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &CTfMeasureSetup::OnDefault, this, kDefault);
    // OnOk doesn't skip the event, so wxDialog's own OK handling doesn't run after it and a failed
    // range check can keep the dialog open.
    Bind(wxEVT_BUTTON, &CTfMeasureSetup::OnOk, this, wxID_OK);
    // The single-channel mode has neither frequency-domain averaging nor the
    // dual-channel curves; the checks show and keep their values.
    if (!dual) {
        freqDomain_->Disable();
        phase_->Disable();
        coherence_->Disable();
    }
    TransferDataToWindow();
    CentreOnParent();
}

void CTfMeasureSetup::Load(const AnalyzerSetup& s) {
    fftIndex = FftSizeToIndex(s.fftLength);
    rateIndex = SampleRateToIndex(s.sampleRate);
    windowType = s.windowType;
    maxAverages = s.maxAverages;
    averagingType = s.averagingType;
    inputChannel = s.inputChannel;
    delayMs = s.delayMs;
    freqDomainAveraging = s.freqDomainAveraging;
    preAveraging = s.preAveraging;
    invertPhase = s.invertPhase;
    // channelMode packs two flags: bit 0 is the phase curve, bit 1 the coherence curve. A value of
    // 2 gives showPhase 0 and showCoherence 1; OnOk packs them again.
    showPhase = s.channelMode & 1;
    showCoherence = (s.channelMode >> 1) & 1;
}

bool CTfMeasureSetup::TransferDataToWindow() {
    DlgSelect(fft_, fftIndex);
    DlgSelect(rate_, rateIndex);
    DlgSelect(window_, windowType);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    maxAverages_->ChangeValue(wxString::FromUTF8(std::to_string(maxAverages)));
    DlgSelect(averaging_, averagingType);
    DlgSelect(channel_, inputChannel);
    delay_->ChangeValue(wxString::FromUTF8(plat::FormatGeneral(delayMs, 10)));
    freqDomain_->SetValue(freqDomainAveraging != 0);
    preAveraging_->SetValue(preAveraging != 0);
    invert_->SetValue(invertPhase != 0);
    phase_->SetValue(showPhase != 0);
    coherence_->SetValue(showCoherence != 0);
    return true;
}

bool CTfMeasureSetup::TransferDataFromWindow() {
    int averages = 0;
    double delay = 0.0;
    // Both edits are read into locals before a member is assigned, so a failure leaves the members
    // as they were. The delay isn't read when the averages fail, so one message appears at a time.
    // Averages of 0 are refused, a delay of 0 is accepted.
    if (!DlgReadInt(maxAverages_, 1, 100000, averages) || !DlgReadDouble(delay_, 0.0, 1000.0, delay)) return false;
    fftIndex = Selection(fft_);
    rateIndex = Selection(rate_);
    windowType = Selection(window_);
    maxAverages = averages;
    averagingType = Selection(averaging_);
    inputChannel = Selection(channel_);
    delayMs = delay;
    // Disabled checks are read as well, so the single-channel mode carries their values through
    // instead of clearing them.
    freqDomainAveraging = freqDomain_->GetValue() ? 1 : 0;
    preAveraging = preAveraging_->GetValue() ? 1 : 0;
    invertPhase = invert_->GetValue() ? 1 : 0;
    showPhase = phase_->GetValue() ? 1 : 0;
    showCoherence = coherence_->GetValue() ? 1 : 0;
    return true;
}

void CTfMeasureSetup::OnDefault(wxCommandEvent&) {
    // Taken from the controls, since the members don't follow the user's clicks until OK. Load
    // overwrites both members, so they are put back after it; other unsaved edits are replaced by
    // the defaults. The live record isn't touched here.
    const int keepFreqDomain = freqDomain_->GetValue() ? 1 : 0, keepPre = preAveraging_->GetValue() ? 1 : 0;
    Load(*SorvTfSetupDefaultsGet());
    freqDomainAveraging = keepFreqDomain;
    preAveraging = keepPre;
    TransferDataToWindow();
}

void CTfMeasureSetup::OnOk(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;  // the range message was shown; the dialog stays open
    AnalyzerSetup& s = *SorvTfSetupGet();
    s.fftLength = IndexToFftSize(fftIndex);
    s.sampleRate = IndexToSampleRate(rateIndex);
    s.maxAverages = maxAverages;
    // A list without a selection gives -1, which is stored as 0, the first entry: None here,
    // Uniform for the window and Left for the channel. The FFT size and rate leave that case to
    // their index maps.
    s.averagingType = averagingType < 0 ? 0 : averagingType;
    s.windowType = windowType < 0 ? 0 : windowType;
    s.inputChannel = inputChannel < 0 ? 0 : inputChannel;
    s.delayMs = delayMs;
    s.freqDomainAveraging = freqDomainAveraging;
    s.preAveraging = preAveraging;
    s.invertPhase = invertPhase;
    // The reverse of the unpacking in Load: phase adds 1 and coherence 2, so both together store
    // 3.
    s.channelMode = (showPhase ? 1 : 0) + (showCoherence ? 2 : 0);
    EndModal(wxID_OK);
}
