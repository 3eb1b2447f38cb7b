// The audio device setup dialog: input and output devices, sample format,
// the measuring chain around the sound card (full scales, external gains,
// microphone), and loading and saving that chain as a .cal file. Each program
// passes its template, control ids and texts, and what OK does with the
// values beyond handing the devices to the wave device layer.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <wx/dialog.h>

#include "audio/device_setup.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

// The control ids default to Sorv's, which Korvo's layout keeps too.
struct DeviceSetupLayout {
    int templateId = 0;
    std::string title;
    int inDevice = 1022, outDevice = 1024;                    // combos
    int format16 = 1006, format24 = 1008, format32 = 1009;    // radios
    int extensible = 1278;                                    // check box
    int lineIn = 1026, extLeftGain = 1031, extRightGain = 1037, lineOut = 1033, lrDiff = 1304,
        powerAmpGain = 1034;                                  // edits
    int useMic = 1029, micChannel = 1325, micSens = 1027;
    int load = 1192, save = 1193;
    // Texts of the .cal file messages and the file dialogs' filter.
    std::string cantOpen, notCalFile, newerVersion, filter;
    // Only the two device lists (with these labels), OK and Cancel.
    bool devicesOnly = false;
    std::string inLabel = "Input Device", outLabel = "Output Device";
};

class mmdevice : public wxDialog {
public:
    // OK hands the devices and the extensible flag to the wave device layer,
    // then calls `apply` with the values (the right input's full scale made).
    mmdevice(wxWindow* parent, const DeviceSetupLayout& layout, const DeviceSetupValues& values,
             std::function<void(const DeviceSetupValues&)> apply);

    const DeviceSetupValues& Values() const { return values_; }

    // Picks the .cal file to load (save = false) or save; an empty path means
    // cancelled. Replaceable for tests; an empty function restores the
    // file dialogs.
    using FileChooser = std::function<std::filesystem::path(wxWindow* parent, bool save)>;
    static void SetFileChooser(FileChooser chooser);

private:
    void FillDeviceLists();
    void ShowValues();
    bool ReadChain();  // edits and microphone into values_; false after a range message
    void EnableMicChannel();
    void OnUseMic(wxCommandEvent&);
    void OnFormat(wxCommandEvent&);
    void OnLoad(wxCommandEvent&);
    void OnSave(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    DeviceSetupLayout layout_;
    DeviceSetupValues values_;
    std::function<void(const DeviceSetupValues&)> apply_;
    bool formatChosen_ = false;  // a format radio was clicked

    wxChoice* inDevice_ = nullptr;
    wxChoice* outDevice_ = nullptr;
    wxRadioButton* format_[3] = {};
    wxCheckBox* extensible_ = nullptr;
    wxTextCtrl* lineIn_ = nullptr;
    wxTextCtrl* extLeft_ = nullptr;
    wxTextCtrl* extRight_ = nullptr;
    wxTextCtrl* lineOut_ = nullptr;
    wxTextCtrl* lrDiff_ = nullptr;
    wxTextCtrl* powerAmp_ = nullptr;
    wxCheckBox* useMic_ = nullptr;
    wxChoice* micChannel_ = nullptr;
    wxTextCtrl* micSens_ = nullptr;
};
