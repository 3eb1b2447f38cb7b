/*
 * Opens the dialogs of the Setup menu and moves their values in and out of Korvo's global records.
 * The device and calibration dialogs start from values copied out of KorvoDeviceSetupGet() and get
 * a store function for the result, while the compensation dialog is given theFrComp itself.
 * Calibration reaches the sound devices through a table of callbacks over the play/record layer.
 * KorvoBindSetupCommands ties the menu events to these functions.
 */
#include "korvo/core/korvo_setup_cmds.h"

#include <functional>

#include <wx/menu.h>

#include "audio/fr_comp.h"
#include "korvo/core/korvo_app.h"
#include "korvo/core/korvo_device_values.h"
#include "korvo/core/korvo_main_frame.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_setup_dlg.h"
#include "korvo/core/korvo_tone.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/fr_comp_dlg.h"

namespace {

// The dialog gets this variable's address, so it has to outlive a single opening.
int gFrCompRangeIndex = 1;  // 20 dB; kept for the run

void StoreDeviceValues(const DeviceSetupValues& v) { KorvoDeviceValuesStore(v, *KorvoDeviceSetupGet()); }

}  // namespace

// Built once, on the first call; the reference stays valid until the program ends.
const DeviceSetupLayout& KorvoDeviceSetupLayout() {
    static const DeviceSetupLayout layout = [] {
        DeviceSetupLayout l;
        l.templateId = 131;
        l.title = "Audio Devices Setup";
        l.cantOpen = kKorvoCalCantOpenText;
        l.notCalFile = kKorvoCalNotCalText;
        l.newerVersion = kKorvoCalNewerText;
        l.filter = "Calibration Files (*.cal)|*.cal";
        return l;
    }();
    return layout;
}

int KorvoAudioDevicesDialog(wxWindow* parent) {
    // OK has handed the devices and the extensible flag to the wave device layer.
    mmdevice dlg(parent, KorvoDeviceSetupLayout(), KorvoDeviceValuesFrom(*KorvoDeviceSetupGet()), &StoreDeviceValues);
    return dlg.ShowModal();
}

CalibrateValues KorvoCalibrateValues() {
    const KorvoDeviceSetup& d = *KorvoDeviceSetupGet();
    CalibrateValues v;
    v.lineOutFullScaleMv = d.LineOutFSmV;
    v.lineInFullScaleMv = d.LineInFSmV;
    v.lrDiffDb = d.LRdiffdB;
    v.micSensMvPa = d.MicSens;
    v.preampGain = d.ExtLeftGain;
    return v;
}

// preampGain is not written back: ExtLeftGain feeds the dialog but keeps its value here.
void KorvoCalibrateApply(const CalibrateValues& v) {
    KorvoDeviceSetup& d = *KorvoDeviceSetupGet();
    d.LineOutFSmV = v.lineOutFullScaleMv;
    d.LineInFSmV = v.lineInFullScaleMv;
    d.LRdiffdB = v.lrDiffDb;
    d.MicSens = v.micSensMvPa;
}

CalibrateEngine KorvoCalibrateEngine() {
    constexpr int kFormat = 2;  // 16-bit
    CalibrateEngine e;
    // The generator sets length, and the loop repeats just that many samples, not the whole
    // buffer. Sine and recording share kCalibSampleRate and kFormat; change them together.
    e.playSine = [](float level) {
        int length = 0;
        KorvoGenSinePeriodic(kCalibSineHz, level, &length, KorvoGenBuffer(), kCalibSampleRate, kKorvoBufferLength);
        return KorvoPlayLoop(1, kFormat, KorvoGenBuffer(), length, kCalibSampleRate) != 0;
    };
    e.recordBlock = [](plat::WindowHandle window) {
        return KorvoRecStart(kCalibRecordFrames, 2, kCalibSampleRate, kFormat, window, 0.0, 0) != 0;
    };
    e.stopInput = &KorvoRecStop;
    e.stopOutput = &KorvoPlayStop;
    // Channel 1 is the right one, any other number gives the left. The pointer leads into the
    // capture buffers, which the caller does not own.
    e.recorded = [](int channel) -> const float* { return channel == 1 ? KorvoCaptureRight() : KorvoCaptureLeft(); };
    e.peakLeft = &KorvoPeakLeft;
    e.peakRight = &KorvoPeakRight;
    e.blockMessage = UM_RECORD_COMPLETE;
    e.peakMessage = UM_LEVELS_UPDATE;
    return e;
}

int KorvoCalibrateDialog(wxWindow* parent) {
    CCalibrateDlg dlg(parent, CalibrateLayout{}, KorvoCalibrateValues(), KorvoCalibrateEngine(), &KorvoCalibrateApply);
    return dlg.ShowModal();
}

int KorvoFrCompensationDialog(wxWindow* parent) {
    CFrCompDlg dlg(parent, theFrComp, &gFrCompRangeIndex, KorvoFrCompLayout());
    return dlg.ShowModal();
}

int KorvoMeasurementSetupDialog(korvo::CMainFrame& frame) {
    // The inner scope destroys the dialog first, so its destructor has stopped input and output
    // before the run bar is filled again.
    int result = wxID_CANCEL;
    {
        CKorvoSetup dlg(&frame);
        result = dlg.ShowModal();
    }
    frame.FillRunBar();
    return result;
}

void KorvoBindSetupCommands(korvo::CMainFrame& frame) {
    using namespace korvo_id;
    // The enable rule also guards the handler: an accelerator arrives even for a disabled item.
    const auto bind = [&frame](int id, std::function<void()> open) {
        // The opener is captured by value because the local function object is gone when the menu
        // event arrives.
        frame.Bind(wxEVT_MENU, [open](wxCommandEvent&) {
            if (!KorvoIsMeasuring()) open();
        }, CommandId(id));
        // Runs whenever the toolkit refreshes the item, so the state follows the records without a
        // call from the dialogs. Two of the four items carry a check mark.
        frame.Bind(wxEVT_UPDATE_UI, [id](wxUpdateUIEvent& e) {
            e.Enable(!KorvoIsMeasuring());
            if (id == kAudioDevices) e.Check(KorvoDeviceSetupGet()->UseMic != 0);
            if (id == kFrCompensation) e.Check(theFrComp.useComp != 0);
        }, CommandId(id));
    };
    bind(kAudioDevices, [&frame] { KorvoAudioDevicesDialog(&frame); });
    bind(kCalibrate, [&frame] { KorvoCalibrateDialog(&frame); });
    bind(kFrCompensation, [&frame] { KorvoFrCompensationDialog(&frame); });
    bind(kMeasurementSetup, [&frame] { KorvoMeasurementSetupDialog(frame); });
}
