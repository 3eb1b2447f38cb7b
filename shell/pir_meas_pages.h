// The pages of the impulse-response measurement sheet (shell/pir_meas_sheet.h):
// what every page shares (CPirMeasPage: the settings copy, the parameter
// block, period counter, result, data-ready flag, largest peaks, peak meter
// and the sheet's lifecycle), and the MLS, periodic-noise and sweep pages.
//
// A page plays its excitation through the generator, records through the
// audio bridge and, when the bridge posts the end of the run, finishes the
// response with the window-free steps of shell/pir_measure_calc.h. Every
// intermediate lives in the measurement scratch (PirMeasScratchGet), never in
// the document's buffers: the document changes only at the sheet's hand-over.
#pragma once

#include <initializer_list>
#include <vector>

#include <wx/panel.h>
#include <wx/string.h>

#include "platform/messages.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

class CPeakMeter;
class wxCheckBox;
class wxChoice;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

// The measurement's own working buffers, allocated once (the first time a
// page needs them) and kept for the run of the program: the result, the MLS
// page's second channel, the finishes' two scratch copies and the
// frequency-domain accumulators.
struct PirMeasScratch {
    std::vector<float> result;  // 524,288: the sweep's 2L result
    std::vector<float> second;  // 262,144
    std::vector<float> x;       // 524,288
    std::vector<float> y;       // 524,288
    std::vector<float> cross;   // 262,144: packed cross spectrum
    std::vector<float> power;   // 131,072
};
PirMeasScratch& PirMeasScratchGet();

// Control ids every page shares.
namespace pir_page_id {
inline constexpr int kSampleRate = 1000, kInputChannel = 1069, kInvert = 1090, kSecondChannel = 1103,
                     kAverages = 1017, kCloseAfter = 1528, kTimeLabel = 1105, kMeter = 1115, kDefault = 1111;
}

class CPirMeasPage : public wxPanel {
public:
    CPirMeasPage(wxWindow* parent, int templateId, const wxString& title);
    // A page that goes away with its run open closes both devices.
    ~CPirMeasPage() override;

    const wxString& Title() const { return title_; }

    // The sheet's lifecycle. OnKillActive returns false to keep the page.
    virtual void OnSetActive();
    virtual bool OnKillActive();
    // Cancel of the sheet: closes the input and then the output when open
    // (every page, the sweep page too).
    virtual void OnCancel();

    // The hand-over, read by the sheet's caller after OK: the finished
    // response with the parameter block and peaks of its own run, which a
    // later Record leaves as they are until that run finishes.
    bool DataReady() const { return dataReady_ != 0; }
    const PirParams& Block() const { return doneBlock_; }
    const float* Result() const { return result_; }
    // The MLS page's second channel (sampleCount floats), else nullptr.
    virtual const float* Second() const { return nullptr; }
    float PeakLeft() const { return donePeakLeft_; }
    float PeakRight() const { return donePeakRight_; }
    // A recording run of this page is open (from Record until it ends).
    bool Recording() const { return recording_; }
    int Periods() const { return periods_; }
    const PirMeasParams& Settings() const { return settings_; }

    // Where "Close after recording" posts OK.
    void SetSheet(plat::WindowHandle sheet) { sheet_ = sheet; }
    plat::WindowHandle Handle() const { return post_.Handle(); }

    // Settings from the controls; the controls from a record.
    virtual void ReadControls();
    virtual void ShowSettings(const PirMeasParams& s);
    virtual void EnableControls(bool on);

protected:
    // Layout helpers for the pages' constructors.
    wxChoice* AddChoice(wxWindow* box, wxSizer* sizer, int id, const char* label,
                        std::initializer_list<const char*> items);
    wxCheckBox* AddCheck(wxWindow* box, wxSizer* sizer, int id, const char* label);
    // The generator group with its length and rate combos, and the recorder
    // group with the input channel and the two channel checks.
    wxStaticBoxSizer* GeneratorBox(const char* title, int lengthId, std::initializer_list<const char*> lengths);
    wxStaticBoxSizer* RecorderBox(const char* secondChannel, const char* invert);
    // The shared lower part: averages, close after recording, the meter,
    // the Record toggle, the time label and Default.
    void AddRecorderControls(wxWindow* box, wxSizer* sizer, int recordId, const char* meterLabel);
    // The "Generate" toggle of a page that plays its excitation alone.
    void AddGenerate(wxWindow* box, wxSizer* sizer, int id, const char* label);
    void FinishLayout(wxSizer* generator, wxSizer* recorder);
    wxChoice* Choice(int id) const;
    wxCheckBox* Check(int id) const;
    bool Checked(int id) const;
    void SetCheck(int id, bool on);
    void SetChoice(int id, int index);
    int ChoiceIndex(int id) const;
    void EnableIds(std::initializer_list<int> ids, bool on);

    // The page's period in the time label.
    virtual int PeriodLength() const { return settings_.length; }
    void ShowTimeLabel();
    // Settings from the combos and checks every page has.
    void ReadCommon();
    void ShowCommon(const PirMeasParams& s);
    // The length combo (one index for the MLS length and the record length)
    // and the volume combo (index = -dB).
    void ReadLengthAndVolume(int lengthId, int volumeId);
    void ShowLengthAndVolume(int lengthId, int lengthIndex, int volumeId, float volumeDb);

    // Closes the input and then the output when open; the page's run ends.
    void CloseDevices();
    // Closes the open devices and leaves the run open (the block chain).
    static void CloseOpenDevices();
    void ReleaseToggles();
    void ResetRunPeaks();
    // The end of a run: devices closed, meter at rest, toggles released,
    // controls enabled.
    void EndRun();
    // The response is in the scratch's result: the count taken into the
    // block, the block and the run's peaks kept for the hand-over, data-ready
    // flag 1, and OK posted to the sheet with "Close after recording".
    void Finished(int averages);
    // Record released: asks the running input to stop; false while pressed.
    bool RecordReleased();
    // The device setup's calibration for the settings' input channel.
    float SingleScale() const;
    float DualScale() const;
    int PcmFormat() const;
    // The bridge's sums: the measured channel and the other one.
    const float* MeasuredSum() const;
    const float* OtherSum() const;

    // Plays the page's excitation alone (looped); 1 started, 0 refused.
    virtual int StartExcitation() { return 0; }
    // "Generate": the excitation with a level monitor, or both stopped.
    void OnGenerate(wxCommandEvent&);
    // A length, rate, volume or spectrum combo: the settings and the label
    // again, and a running excitation restarted with them.
    void OnSettingChange(wxCommandEvent&);
    virtual void OnRecord(wxCommandEvent&) = 0;
    virtual void OnMeasurementDone(plat::PostedMessageEvent&) = 0;
    virtual void OnInputBlockReady(plat::PostedMessageEvent&) { ++periods_; }
    void OnDeviceStopped(plat::PostedMessageEvent& e);
    void OnPeakLevels(plat::PostedMessageEvent&);
    void OnDefault(wxCommandEvent&);
    void OnAverages(wxCommandEvent&);

    PirMeasParams settings_;
    PirParams block_{};
    int periods_ = 0;
    const float* result_ = nullptr;
    int dataReady_ = 0;
    float peakLeft_ = 0.00001f, peakRight_ = 0.00001f;
    CPeakMeter* meter_ = nullptr;
    wxToggleButton* generate_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    bool running_ = false;    // this page started the devices that are open
    bool recording_ = false;  // a recording run of this page is open

private:
    wxString title_;
    plat::WindowHandle sheet_ = 0;
    plat::PostTarget post_{this};
    PirParams doneBlock_{};
    float donePeakLeft_ = 0.00001f, donePeakRight_ = 0.00001f;
};

// "MLS" (dialog 1082).
class CMlsPage : public CPirMeasPage {
public:
    static constexpr int kTemplateId = 1082;
    enum Id { kLength = 1102, kVolume = 1277, kGenerate = 1108, kRecord = 1107 };
    explicit CMlsPage(wxWindow* parent);

    const float* Second() const override;
    void ReadControls() override;
    void ShowSettings(const PirMeasParams& s) override;
    void EnableControls(bool on) override;

protected:
    int PeriodLength() const override { return settings_.mlsLength; }
    int StartExcitation() override;
    void OnRecord(wxCommandEvent&) override;
    void OnMeasurementDone(plat::PostedMessageEvent&) override;
};

// "Periodic Noise" (dialog 1310).
class CNoisePage : public CPirMeasPage {
public:
    static constexpr int kTemplateId = 1310;
    enum Id {
        kLength = 1122, kSpectrum = 1124, kVolume = 1118, kPinkCutOff = 1308, kFrAveraging = 1315,
        kFilter = 1126, kGenerate = 1123, kRecord = 1125
    };
    explicit CNoisePage(wxWindow* parent);

    void ReadControls() override;
    void ShowSettings(const PirMeasParams& s) override;
    void EnableControls(bool on) override;

protected:
    // A new period of the noise, played in a loop; 1 started, 0 refused.
    int StartNoise();
    int StartExcitation() override { return StartNoise(); }
    void OnRecord(wxCommandEvent&) override;
    void OnMeasurementDone(plat::PostedMessageEvent&) override;
    void OnInputBlockReady(plat::PostedMessageEvent&) override;

private:
    bool FrequencyDomain() const { return settings_.frAveraging && settings_.useSecondChannel; }
    int StartRecording();
    void Finish();
    void OnDual(wxCommandEvent&);
    void ShowFrAveragingEnabled();
};

// "Sweep" (dialog 1307).
class CSweepPage : public CPirMeasPage {
public:
    static constexpr int kTemplateId = 1307;
    enum Id {
        kLength = 1117, kVolume = 1118, kLogSweep = 1314, kVoice = 1197, kFilter = 1126, kCenterPeak = 1121,
        kRecord = 1120
    };
    explicit CSweepPage(wxWindow* parent);

    void ReadControls() override;
    void ShowSettings(const PirMeasParams& s) override;
    void EnableControls(bool on) override;

protected:
    void OnRecord(wxCommandEvent&) override;
    void OnMeasurementDone(plat::PostedMessageEvent&) override;

private:
    void OnDual(wxCommandEvent&);
    void ShowCenterPeakEnabled();
};
