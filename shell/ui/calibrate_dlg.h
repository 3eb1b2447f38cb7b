// The sound card and microphone calibration dialog: the line output's full
// scale from a voltmeter reading of a test sine, the line inputs' full scales
// from a recorded sine of known voltage, and the microphone's sensitivity from
// a recorded calibrator; each estimate is shown beside the current value and
// copied over it with its Accept button, and OK hands the current values to
// the program. The estimates are the plain functions of audio/calibration.h.
//
// Sorv and Korvo build it: each passes its template and control ids, texts
// and messages (CalibrateLayout; the defaults are Sorv's), the values, what OK
// does with them, and its engine (test sine, block recording, peaks and the
// message numbers its bridge posts).
#pragma once

#include <functional>
#include <string>

#include <wx/dialog.h>

#include "platform/messages.h"

class wxButton;
class wxChoice;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

struct CalibrateLayout {
    int templateId = 187;
    std::string title = "Soundcard and Microphone Calibration";
    int generate = 1191, level = 1195, reading = 1169, readingUnit = 1170, estimateOutput = 1175;
    int outEstimated = 1179, outCurrent = 1180, acceptOutput = 1176;
    int inChannel = 1166, known = 1165, knownUnit = 1321, estimateInput = 1189;
    int leftEstimated = 1183, leftCurrent = 1184, rightEstimated = 1185, rightCurrent = 1186;
    int diffEstimated = 1187, diffCurrent = 1188, acceptInput = 1177;
    int micChannel = 1173, preampGain = 1171, calibratorDb = 1174, estimateMic = 1316;
    int micEstimated = 1182, micCurrent = 1181, acceptMic = 1178, meter = 1115;
    std::string generateText = "Generate sinus (400Hz)", stopText = "Stop Generator", waitText = "Wait";
    std::string estimateOutputText = "Estimate Max Output mV", estimateInputText = "Estimate Max Input mV";
    std::string estimateMicText = "Estimate Mic. Sensitivity", acceptText = "Accept";
    std::string nearClipping = "Input near clipping\nPlease repeat the measurement!";
    std::string tooQuiet = "Input level < -60 dBFS\nPlease repeat the measurement!";
};

// The values the dialog shows and OK hands back (mV peak, dB, mV/Pa).
struct CalibrateValues {
    float lineOutFullScaleMv = 1000.0f;
    float lineInFullScaleMv = 1000.0f;  // left input
    float lrDiffDb = 0.0f;
    float micSensMvPa = 5.0f;
    float preampGain = 1.0f;  // shown for the microphone; not stored by OK
    bool operator==(const CalibrateValues&) const = default;
};

// The program's sound engine as the dialog uses it. Each start returns false
// after the engine has shown its own message.
struct CalibrateEngine {
    std::function<bool(float level)> playSine;                  // the 400 Hz test sine at a linear level
    std::function<bool(plat::WindowHandle window)> recordBlock;  // one block of kCalibRecordFrames frames
    std::function<void()> stopInput, stopOutput;
    std::function<const float*(int channel)> recorded;  // the recorded block of channel 0 / 1
    std::function<float()> peakLeft, peakRight;
    unsigned blockMessage = 0;  // the block is complete
    unsigned peakMessage = 0;   // new peaks
};

inline constexpr int kCalibRecordFrames = 262144;
inline constexpr int kCalibSampleRate = 44100;
inline constexpr float kCalibSineHz = 400.0f;

class CCalibrateDlg : public wxDialog {
public:
    CCalibrateDlg(wxWindow* parent, const CalibrateLayout& layout, const CalibrateValues& values,
                  CalibrateEngine engine, std::function<void(const CalibrateValues&)> apply);
    ~CCalibrateDlg() override;

    // The current values (what OK hands over) and the estimates.
    const CalibrateValues& Current() const { return current_; }
    const CalibrateValues& Estimated() const { return estimated_; }
    // 0 idle, 1 input measurement, 2 microphone measurement.
    int Mode() const { return mode_; }

private:
    void ShowValues();
    void EnableEstimates(bool enable);
    void StopAll();
    void OnGenerate(wxCommandEvent&);
    void OnEstimateOutput(wxCommandEvent&);
    void OnEstimateInput(wxCommandEvent&);
    void OnEstimateMic(wxCommandEvent&);
    void StartMeasurement(int mode);
    void CancelMeasurement();
    void OnAccept(wxCommandEvent&);
    void OnBlock(plat::PostedMessageEvent&);
    void OnPeaks(plat::PostedMessageEvent&);
    void OnOk(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);

    CalibrateLayout layout_;
    CalibrateValues current_, estimated_;
    CalibrateEngine engine_;
    std::function<void(const CalibrateValues&)> apply_;
    int mode_ = 0;
    float estimatedRightMv_ = 1000.0f;

    wxToggleButton* generate_ = nullptr;
    wxToggleButton* estimateInput_ = nullptr;
    wxToggleButton* estimateMic_ = nullptr;
    wxButton* estimateOutput_ = nullptr;
    wxChoice* level_ = nullptr;
    wxChoice* readingUnit_ = nullptr;
    wxChoice* inChannel_ = nullptr;
    wxChoice* knownUnit_ = nullptr;
    wxChoice* micChannel_ = nullptr;
    wxTextCtrl* reading_ = nullptr;
    wxTextCtrl* known_ = nullptr;
    wxTextCtrl* preamp_ = nullptr;
    wxTextCtrl* calibrator_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    plat::PostTarget post_{this};
};
