// The generator dialogs: "Signal Generator Setup" (CGenSetup) edits a copy of
// the generator settings; "Save generator signal" (CDlgGenSave) writes any
// generator signal into a WAV file through GenSignalFile.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <wx/dialog.h>

#include "audio/gen_params.h"
#include "shell/gen_save.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinButton;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

// The RMS output voltage of a sine at `dB` FS for a line output whose full
// scale is `lineOutMv` mV peak. `edited` picks the texts shown after an edit
// of the level ("%.3f") over those of the opening ("%f").
std::string GenVoltageText(double dB, double lineOutMv, bool edited);

class CGenSetup : public wxDialog {
public:
    static constexpr int kTemplateId = 142;
    enum Id {
        kSineFreq = 1048, kSineLevel = 1051, kSineSpin = 1334, kDither = 1071, kTwoDef1 = 1053, kTwoDef2 = 1055,
        kTwoUser = 1058, kUserFreq1 = 1059, kUserFreq2 = 1061, kUserRatio = 1062, kSpectrumGen = 1046,
        kTfGen = 1205, kNoiseLevel = 1364, kNoiseSpin = 1365, kPinkCutOff = 1285, kMultitone = 1322,
        kVoltage = 1412, kDefault = 1063
    };

    // Works on a copy of `params`; the line output's full scale (mV) gives the voltage text.
    CGenSetup(const GenParams& params, float lineOutMv, wxWindow* parent = nullptr);

    // After OK: the edited settings.
    GenParams params;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after a range message

private:
    void OnSpin(wxSpinEvent& event);
    void OnLevelText(wxCommandEvent&);
    void OnDefault(wxCommandEvent&);
    void OnOk(wxCommandEvent&);
    void ShowVoltage(bool edited);

    float lineOutMv_;
    wxTextCtrl* sineFreq_;
    wxTextCtrl* sineLevel_;
    wxChoice* dither_;
    wxRadioButton* twoType_[3];
    wxTextCtrl* userFreq1_;
    wxTextCtrl* userFreq2_;
    wxTextCtrl* userRatio_;
    wxChoice* spectrumGen_;
    wxChoice* tfGen_;
    wxTextCtrl* noiseLevel_;
    wxTextCtrl* pinkCutOff_;
    wxChoice* multitone_;
    wxStaticText* voltage_;
};

class CDlgGenSave : public wxDialog {
public:
    static constexpr int kTemplateId = 250;
    enum Id {
        kRate = 1000, kFormat = 1021, kLayout = 1005, kFL = 1006, kFR = 1007, kC = 1009, kLF = 1013, kBL = 1010,
        kBR = 1012, kType = 1046, kInfo = 1417, kLevel = 1016, kLevelSpin = 1017, kDuration = 1022, kSave = 1001,
        kTemporarySetup = 1418
    };
    static constexpr int kChannelIds[6] = {kFL, kFR, kC, kLF, kBL, kBR};

    // Works on a copy of `params`; `sampleFormat` is the device setup's code.
    CDlgGenSave(const GenParams& params, float lineOutMv, wxWindow* parent = nullptr);

    // The information text of a generator type.
    static std::string InfoText(const GenParams& p, int type);
    // Picks the file to write; empty means cancelled. Replaceable for tests;
    // an empty function restores the file dialog.
    using FileChooser = std::function<std::filesystem::path(wxWindow* parent)>;
    static void SetFileChooser(FileChooser chooser);

    GenParams params;  // this dialog's copy

    // The controls as a request; false after a range message.
    bool ReadRequest(GenSaveRequest& r);

private:
    void EnableChannels();
    void ShowInfo();
    void OnSpin(wxSpinEvent& event);
    void OnTemporarySetup(wxCommandEvent&);
    void OnSave(wxCommandEvent&);

    float lineOutMv_;
    wxChoice* rate_;
    wxChoice* format_;
    wxChoice* layout_;
    wxCheckBox* channel_[6];
    wxChoice* type_;
    wxStaticText* info_;
    wxTextCtrl* level_;
    wxTextCtrl* duration_;
};

// The generator kinds as the combos list them.
extern const char* const kGenTypeNames[kGenKindCount];
