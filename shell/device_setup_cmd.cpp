/*
 * Moves values between the shared device record and the two setup dialogs, and binds the menu
 * commands that open them. Each dialog starts from a copy of the record and gets an apply function
 * as its way back, so the record is written in the two apply functions alone. The calibration
 * dialog also gets an engine, a set of callbacks that play the sine, record blocks and stop the
 * devices.
 */
#include "shell/device_setup_cmd.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <vector>

#include "audio/bridge.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "shell/core/sorv_records.h"

const DeviceSetupLayout& SorvDeviceSetupLayout() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const DeviceSetupLayout layout = [] {
        DeviceSetupLayout l;
        l.templateId = 132;
        l.title = "Audio Devices Setup";
        l.cantOpen = "Can't open the file";
        l.notCalFile = "This is not a calibration file!";
        l.newerVersion = "Can't read newer version of .cal file!";
        l.filter = "Calibration Files (*.cal)|*.cal";
        return l;
    }();
    return layout;
}

DeviceSetupValues SorvDeviceSetupValues() {
    const SorvDeviceSetup& d = *SorvDeviceSetupGet();
    DeviceSetupValues v;
    v.inDevice = d.inDeviceNum;
    v.outDevice = d.outDeviceNum;
    v.pcmFormat = d.pcmFormat;
    v.extensible = d.useWdm;
    v.chain.lineInFullScaleMv = d.lineInFullScaleMv;
    v.chain.lineOutFullScaleMv = d.lineOutFullScaleMv;
    v.chain.lrDiffDb = d.lrDiffDb;
    v.chain.extLeftGain = d.extLeftGain;
    v.chain.extRightGain = d.extRightGain;
    v.chain.powerAmpGain = d.powerAmpGain;
    v.chain.micSensMvPa = d.micSensMvPa;
    v.chain.useMic = d.useMic;
    v.chain.micChannel = d.micChannel;
    v.lineIn2FullScaleMv = d.lineIn2FullScaleMv;
    return v;
}

// The reverse of SorvDeviceSetupValues: a field added to one must be added to the other, or an
// edit is lost or overwritten with a default.
void SorvDeviceSetupApply(const DeviceSetupValues& v) {
    SorvDeviceSetup& d = *SorvDeviceSetupGet();
    d.inDeviceNum = v.inDevice;
    d.outDeviceNum = v.outDevice;
    d.pcmFormat = v.pcmFormat;
    d.useWdm = v.extensible;
    d.lineInFullScaleMv = v.chain.lineInFullScaleMv;
    d.lineIn2FullScaleMv = v.lineIn2FullScaleMv;
    d.lineOutFullScaleMv = v.chain.lineOutFullScaleMv;
    d.lrDiffDb = v.chain.lrDiffDb;
    d.extLeftGain = v.chain.extLeftGain;
    d.extRightGain = v.chain.extRightGain;
    d.powerAmpGain = v.chain.powerAmpGain;
    d.micSensMvPa = v.chain.micSensMvPa;
    d.useMic = v.chain.useMic;
    d.micChannel = v.chain.micChannel;
    // The generator keeps its own sample format, which has to follow the one chosen for the
    // device.
    SorvGenParamsGet()->sampleFormat = v.pcmFormat;
}

int SorvAudioDevicesDialog(wxWindow* parent) {
    mmdevice dlg(parent, SorvDeviceSetupLayout(), SorvDeviceSetupValues(), &SorvDeviceSetupApply);
    return dlg.ShowModal();
}

void SorvBindAudioDevices(wxFrame& frame) {
    // The handler keeps the frame by reference; that holds because it is bound on the same frame
    // and goes away with it.
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { SorvAudioDevicesDialog(&frame); }, kIdSetupAudioDevices);
    frame.Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& ev) {
            ev.Enable(!audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen());
            // The check mark shows the microphone setting from the record and is refreshed on each
            // UI update, so nobody has to update it after the dialog closes.
            ev.Check(SorvDeviceSetupGet()->useMic != 0);
        },
        kIdSetupAudioDevices);
}

CalibrateValues SorvCalibrateValues() {
    const SorvDeviceSetup& d = *SorvDeviceSetupGet();
    CalibrateValues v;
    v.lineOutFullScaleMv = d.lineOutFullScaleMv;
    v.lineInFullScaleMv = d.lineInFullScaleMv;
    v.lrDiffDb = d.lrDiffDb;
    v.micSensMvPa = d.micSensMvPa;
    v.preampGain = d.extLeftGain;
    return v;
}

// The preamplifier gain shown in the dialog is not written back; extLeftGain keeps its value.
void SorvCalibrateApply(const CalibrateValues& v) {
    SorvDeviceSetup& d = *SorvDeviceSetupGet();
    d.lineOutFullScaleMv = v.lineOutFullScaleMv;
    d.lineInFullScaleMv = v.lineInFullScaleMv;
    d.lrDiffDb = v.lrDiffDb;
    // The right input's full scale is not measured here but derived from the left one and the
    // channel difference, so it must be recomputed whenever either changes.
    d.lineIn2FullScaleMv = DeviceSetupRightFullScale(v.lineInFullScaleMv, v.lrDiffDb);
    d.micSensMvPa = v.micSensMvPa;
}

// The callbacks capture nothing and work on global audio state, so the returned engine can be
// copied and can outlive this call.
CalibrateEngine SorvCalibrateEngine() {
    CalibrateEngine e;
    e.playSine = [](float level) {
        // Static, so the buffer given to AudioPlayLoop still exists after the callback returns.
        // Each call rewrites the same table, so two sines cannot be held at once.
        static std::vector<float> table(kGenMaxTable);
        float freq = kCalibSineHz;
        // Filled in by GenSine and then used as the length of the loop.
        int count = 0;
        GenSine(freq, level, count, table.data(), kCalibSampleRate, kCalibRecordFrames);
        return AudioPlayLoop(2, 2, table.data(), count, kCalibSampleRate) != 0;
    };
    e.recordBlock = [](plat::WindowHandle window) {
        return AudioRecBlockStart(kCalibRecordFrames, 2, kCalibSampleRate, 2, window, 0, 0, 0.0) != 0;
    };
    e.stopInput = [] {
        // Asks first whether the input is open, so the dialog may call this at any time, even when
        // nothing was started.
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
    };
    e.stopOutput = [] {
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
    };
    // The block input fills the record buffers from index 0.
    e.recorded = [](int channel) -> const float* { return channel == 1 ? SorvRecordRightGet() : SorvRecordLeftGet(); };
    // The peak functions are passed as they are; the two message numbers below tell the dialog
    // which window messages announce a finished block and new peak levels.
    e.peakLeft = &AudioPeakLeft;
    e.peakRight = &AudioPeakRight;
    e.blockMessage = UM_INPUT_BLOCK_READY;
    e.peakMessage = UM_PEAK_LEVELS;
    return e;
}

int SorvCalibrateDialog(wxWindow* parent) {
    CCalibrateDlg dlg(parent, CalibrateLayout{}, SorvCalibrateValues(), SorvCalibrateEngine(), &SorvCalibrateApply);
    return dlg.ShowModal();
}

void SorvBindCalibrate(wxFrame& frame) {
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { SorvCalibrateDialog(&frame); }, kIdSetupCalibrate);
    // Needs both devices closed, because the calibration opens input and output itself.
    frame.Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& ev) { ev.Enable(!audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen()); },
        kIdSetupCalibrate);
}
