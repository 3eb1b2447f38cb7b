/*
 * Edits the sound devices, sample format, measuring chain and microphone of a program in one
 * dialog, or the devices alone. The dialog works on its own copy, values_: ShowValues and
 * FillDeviceLists bring it to the controls, ReadChain checks the numbers and takes them back.
 * Loading a setup file replaces the chain in that copy, and saving writes it out after a check.
 * Only OnOk hands the result on, first to the audio layer and then to the caller's apply function,
 * so Cancel drops loaded values as well.
 */
#include "shell/ui/device_setup_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include "shell/ui/file_chooser.h"
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/cal_file.h"
#include "audio/wave_device.h"
#include "platform/ui.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/settings_walk.h"

namespace {

// The chooser lives in a function-local static, created at first use, and is shared by all
// instances of the dialog.
mmdevice::FileChooser& Chooser() {
    static mmdevice::FileChooser chooser;
    return chooser;
}

std::filesystem::path ChooseFile(wxWindow* parent, bool save, const std::string& filter) {
    // An installed chooser replaces the file dialog entirely and does not get the filter.
    if (Chooser()) return Chooser()(parent, save);
    // The filter is "name|pattern".
    const std::size_t bar = filter.find('|');
    // "Setup|*.cal" splits into the name "Setup" and the pattern "*.cal". Without a bar the whole
    // text is the name, because substr accepts npos as a length, and the pattern falls back to
    // "*.cal".
    const std::string name = filter.substr(0, bar), pattern = bar == std::string::npos ? "*.cal" : filter.substr(bar + 1);
    const auto chosen = ::ChooseFile(FileChoice{save, "cal", name, pattern, save ? "untitled.cal" : "", true}, parent);
    // An empty path stands for a cancelled choice; OnLoad and OnSave both test for it.
    return chosen ? *chosen : std::filesystem::path();
}

// The radio of a format code; 32-bit float (5), which no radio names, shows
// as "32 bit".
int FormatIndex(int code) { return code >= 2 && code <= 4 ? code - 2 : code == 5 ? 2 : 0; }

}  // namespace

void mmdevice::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

mmdevice::mmdevice(wxWindow* parent, const DeviceSetupLayout& layout, const DeviceSetupValues& values,
                   std::function<void(const DeviceSetupValues&)> apply)
    : wxDialog(parent, layout.templateId, wxString::FromUTF8(layout.title)), layout_(layout), values_(values),
      apply_(std::move(apply)) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    // Devices and format.
    auto* devices = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Devices"));
    auto* grid = new wxFlexGridSizer(2, 5, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(devices->GetStaticBox(), wxID_ANY, wxString::FromUTF8(layout.inLabel)), 0,
              wxALIGN_CENTER_VERTICAL);
    inDevice_ = new wxChoice(devices->GetStaticBox(), layout.inDevice, wxDefaultPosition, wxSize(300, -1));
    grid->Add(inDevice_, 1, wxEXPAND);
    grid->Add(new wxStaticText(devices->GetStaticBox(), wxID_ANY, wxString::FromUTF8(layout.outLabel)), 0,
              wxALIGN_CENTER_VERTICAL);
    outDevice_ = new wxChoice(devices->GetStaticBox(), layout.outDevice, wxDefaultPosition, wxSize(300, -1));
    grid->Add(outDevice_, 1, wxEXPAND);
    devices->Add(grid, 0, wxEXPAND | wxALL, 5);
    // A device chosen before that is no longer listed: which one is used instead.
    if (!settings::DeviceNotice().empty())
        devices->Add(new wxStaticText(devices->GetStaticBox(), wxID_ANY,
                                      wxString::FromUTF8(settings::DeviceNotice())),
                     0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    // In this short form the format, chain and microphone controls are not created. OnOk therefore
    // tests devicesOnly before it reads them, and any new code that touches them has to do the
    // same.
    if (layout.devicesOnly) {
        top->Add(devices, 0, wxEXPAND | wxALL, 8);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->AddStretchSpacer();
        buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 5);
        buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
        top->Add(buttons, 0, wxEXPAND | wxALL, 8);
        Bind(wxEVT_BUTTON, &mmdevice::OnOk, this, wxID_OK);
        SetSizerAndFit(top);
        FillDeviceLists();
        CentreOnParent();
        return;
    }
    auto* formats = new wxBoxSizer(wxHORIZONTAL);
    const int formatIds[3] = {layout.format16, layout.format24, layout.format32};
    const char* formatLabels[3] = {"16 bit", "24 bit", "32 bit"};
    // Button i stands for format code i + 2, so 16, 24 and 32 bit are 2, 3 and 4; FormatIndex and
    // OnOk rely on this order.
    for (int i = 0; i < 3; ++i) {
        format_[i] = new wxRadioButton(devices->GetStaticBox(), formatIds[i], wxString::FromUTF8(formatLabels[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        formats->Add(format_[i], 0, wxRIGHT, 12);
        format_[i]->Bind(wxEVT_RADIOBUTTON, &mmdevice::OnFormat, this);
    }
    extensible_ = new wxCheckBox(devices->GetStaticBox(), layout.extensible, wxS("Extensible"));
    formats->Add(extensible_, 0, wxLEFT, 12);
    devices->Add(formats, 0, wxALL, 5);
    top->Add(devices, 0, wxEXPAND | wxALL, 8);

    // The measuring chain.
    auto* chain = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Measuring chain"));
    auto* cg = new wxFlexGridSizer(2, 5, 8);
    // Adds one row to the two-column grid, the label on the left and the field on the right, and
    // returns the field. The fields stay empty until ShowValues fills them.
    auto edit = [&](int id, const char* label) {
        cg->Add(new wxStaticText(chain->GetStaticBox(), wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(chain->GetStaticBox(), id, wxS(""), wxDefaultPosition, wxSize(110, -1));
        cg->Add(e);
        return e;
    };
    lineIn_ = edit(layout.lineIn, "LineIn Sensitivity (mVpeak - left ch)");
    extLeft_ = edit(layout.extLeftGain, "Ext. left preamp gain");
    extRight_ = edit(layout.extRightGain, "Ext. right preamp gain");
    lineOut_ = edit(layout.lineOut, "LineOut Sensitivity (mVpeak - left ch)");
    lrDiff_ = edit(layout.lrDiff, "L/R channel diff. (dB)");
    powerAmp_ = edit(layout.powerAmpGain, "Power amplifier gain");
    chain->Add(cg, 0, wxALL, 5);
    top->Add(chain, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    // The microphone.
    auto* mic = new wxStaticBoxSizer(wxHORIZONTAL, this, wxS("Microphone"));
    useMic_ = new wxCheckBox(mic->GetStaticBox(), layout.useMic, wxS("Microphone Used On"));
    mic->Add(useMic_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    micChannel_ = new wxChoice(mic->GetStaticBox(), layout.micChannel);
    // The order matters: the list index is the channel number in the record, 0 for left and 1 for
    // right.
    micChannel_->Append(wxS("Left Ch"));
    micChannel_->Append(wxS("Right Ch"));
    mic->Add(micChannel_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mic->Add(new wxStaticText(mic->GetStaticBox(), wxID_ANY, wxS("Sensitivity (mV/Pa)")), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    micSens_ = new wxTextCtrl(mic->GetStaticBox(), layout.micSens, wxS(""), wxDefaultPosition, wxSize(90, -1));
    mic->Add(micSens_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(mic, 0, wxEXPAND | wxALL, 8);
    useMic_->Bind(wxEVT_CHECKBOX, &mmdevice::OnUseMic, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* load = new wxButton(this, layout.load, wxS("Load setup"));
    auto* save = new wxButton(this, layout.save, wxS("Save setup"));
    buttons->Add(load, 0, wxRIGHT, 5);
    buttons->Add(save, 0, wxRIGHT, 20);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    load->Bind(wxEVT_BUTTON, &mmdevice::OnLoad, this);
    save->Bind(wxEVT_BUTTON, &mmdevice::OnSave, this);
    Bind(wxEVT_BUTTON, &mmdevice::OnOk, this, wxID_OK);
    SetSizerAndFit(top);

    FillDeviceLists();
    // Setting a radio from code sends no event, so OnFormat does not run: the opening state does
    // not count as a choice by the user, and the stored extensible flag on the next line is shown
    // as it is.
    format_[FormatIndex(values_.pcmFormat)]->SetValue(true);
    extensible_->SetValue(values_.extensible != 0);
    ShowValues();
    CentreOnParent();
}

void mmdevice::FillDeviceLists() {
    // Every device of the layer under its number.
    for (int i = 0; i < audio::WaveInGetNumDevs(); ++i) inDevice_->Append(wxString::FromUTF8(audio::WaveInDeviceName(i)));
    for (int i = 0; i < audio::WaveOutGetNumDevs(); ++i)
        outDevice_->Append(wxString::FromUTF8(audio::WaveOutDeviceName(i)));
    // Devices were appended in number order to an unsorted list, so a list position is the device
    // number. OnOk depends on that when it stores the selection directly.
    inDevice_->SetSelection(DeviceListSelection(values_.inDevice, static_cast<int>(inDevice_->GetCount())));
    outDevice_->SetSelection(DeviceListSelection(values_.outDevice, static_cast<int>(outDevice_->GetCount())));
}

// Copies the chain record to the controls, at opening and again after a file was loaded; anything
// typed but not yet read back is overwritten then.
void mmdevice::ShowValues() {
    const CalRecord& c = values_.chain;
    DlgShowFloat(lineIn_, c.lineInFullScaleMv);
    DlgShowFloat(extLeft_, c.extLeftGain);
    DlgShowFloat(extRight_, c.extRightGain);
    DlgShowFloat(lineOut_, c.lineOutFullScaleMv);
    DlgShowFloat(lrDiff_, c.lrDiffDb);
    DlgShowFloat(powerAmp_, c.powerAmpGain);
    DlgShowFloat(micSens_, c.micSensMvPa);
    useMic_->SetValue(c.useMic != 0);
    micChannel_->SetSelection(c.micChannel == 1 ? 1 : 0);
    // Setting the check box from code sends no event, so the channel list has to be enabled or
    // disabled explicitly.
    EnableMicChannel();
}

// Reads the fields into a copy and commits it only when all seven are within their ranges. If the
// fifth fails, the four already read are dropped with the copy and values_.chain stays as it was.
// The copy starts from the current record, so members without a control here keep their values.
bool mmdevice::ReadChain() {
    CalRecord c = values_.chain;
    struct Field {
        wxTextCtrl* edit;
        DeviceSetupRange range;
        float* value;
    };
    const Field fields[] = {
        {lineIn_, kLineInRange, &c.lineInFullScaleMv},   {extLeft_, kGainRange, &c.extLeftGain},
        {extRight_, kGainRange, &c.extRightGain},         {lineOut_, kLineOutRange, &c.lineOutFullScaleMv},
        {lrDiff_, kLrDiffRange, &c.lrDiffDb},             {powerAmp_, kPowerAmpRange, &c.powerAmpGain},
        {micSens_, kMicSensRange, &c.micSensMvPa},
    };
    for (const Field& f : fields)
        if (!DlgReadFloat(f.edit, f.range.lo, f.range.hi, *f.value)) return false;
    c.useMic = useMic_->GetValue() ? 1 : 0;
    c.micChannel = micChannel_->GetSelection() == 1 ? 1 : 0;
    values_.chain = c;
    return true;
}

void mmdevice::EnableMicChannel() { micChannel_->Enable(useMic_->GetValue()); }

void mmdevice::OnUseMic(wxCommandEvent&) { EnableMicChannel(); }

void mmdevice::OnFormat(wxCommandEvent& ev) {
    // Records that the user picked a format, which lets OnOk replace a code that no radio names.
    formatChosen_ = true;
    // This platform is the newer system: the wider formats are built extensible.
    if (ev.GetId() == layout_.format24 || ev.GetId() == layout_.format32) extensible_->SetValue(true);
}

void mmdevice::OnLoad(wxCommandEvent&) {
    const std::filesystem::path path = ChooseFile(this, false, layout_.filter);
    if (path.empty()) return;
    // The file is read into a copy, so whatever a failed read leaves behind does not reach the
    // dialog. The copy starts from the current chain rather than from defaults.
    CalRecord c = values_.chain;
    switch (CalFileRead(path, c)) {
    case kCalOk:
        values_.chain = c;
        ShowValues();
        break;
    case kCalCannotOpen: plat::MessageBox(layout_.cantOpen, wxOK | wxICON_EXCLAMATION, this); break;
    case kCalNewer: plat::MessageBox(layout_.newerVersion, wxOK | wxICON_EXCLAMATION, this); break;
    default: plat::MessageBox(layout_.notCalFile, wxOK | wxICON_EXCLAMATION, this); break;
    }
}

void mmdevice::OnSave(wxCommandEvent&) {
    const std::filesystem::path path = ChooseFile(this, true, layout_.filter);
    // The fields are checked after the file was chosen but before it is written, so an
    // out-of-range number leaves the file untouched. A successful check also updates
    // values_.chain, which is still just the dialog's working copy.
    if (path.empty() || !ReadChain()) return;
    if (CalFileWrite(path, values_.chain) != kCalOk)
        plat::MessageBox(layout_.cantOpen, wxOK | wxICON_EXCLAMATION, this);
}

void mmdevice::OnOk(wxCommandEvent&) {
    if (!layout_.devicesOnly && !ReadChain()) return;  // the range message was shown; the dialog stays open
    values_.inDevice = inDevice_->GetSelection();  // wxNOT_FOUND (-1): the default device
    values_.outDevice = outDevice_->GetSelection();
    if (!layout_.devicesOnly) {
        // A format no radio names (32-bit float) is kept until the user picks one.
        if (formatChosen_ || (values_.pcmFormat >= 2 && values_.pcmFormat <= 4))
            for (int i = 0; i < 3; ++i)
                if (format_[i]->GetValue()) values_.pcmFormat = i + 2;
        values_.extensible = extensible_->GetValue() ? 1 : 0;
    }
    // The right channel's full scale has no field of its own; it is derived from the left one and
    // the channel difference, so this must come after ReadChain has stored the new numbers. In the
    // short form it uses the chain passed to the constructor.
    values_.lineIn2FullScaleMv = DeviceSetupRightFullScale(values_.chain.lineInFullScaleMv, values_.chain.lrDiffDb);
    // The audio layer is set first, so the caller's function runs when the new setup has already
    // been handed over. An empty function is allowed and skipped.
    DeviceSetupToLayer(values_);
    if (apply_) apply_(values_);
    EndModal(wxID_OK);
}
