/*
 * Runs the generator and setup dialogs modally and hands back what ShowModal returned. Configure
 * edits a copy of the live generator record and, on OK, passes it to SorvApplyGenSetup, which
 * writes the record, closes the open devices and calls the frame's hooks. The predicates at the
 * end read the open state of the devices for the menu rules.
 */
#include "shell/setup_cmds.h"

#include "audio/fr_comp.h"
#include "audio/wave_device.h"
#include "shell/gen_setup_dlg.h"
#include "shell/core/sorv_records.h"
#include "shell/tf_setup_dlg.h"
#include "shell/ui/fr_comp_dlg.h"

namespace {
int gFrCompRangeIndex = 1;  // 20 dB; kept for the run
float LineOutMv() { return SorvDeviceSetupGet()->lineOutFullScaleMv; }
}  // namespace

bool SorvApplyGenSetup(const GenParams& edited, const GenConfigureHooks& hooks) {
    GenParams& live = *SorvGenParamsGet();
    const GenParams kept = live;
    live = edited;
    // The signal is put back before the compare, so an edit that differs in nothing else counts as
    // no change and leaves the devices running.
    live.signal = kept.signal;
    if (live == kept) return false;
    // Read before the closes below, since restart needs to know what was running.
    const bool inputWasOpen = audio::WaveIsInputOpen() != 0, outputWasOpen = audio::WaveIsOutputOpen() != 0;
    if (inputWasOpen) audio::WaveInClose();
    if (outputWasOpen) audio::WaveOutClose();
    if (hooks.refreshBars) hooks.refreshBars();
    if (hooks.restart) hooks.restart(inputWasOpen, outputWasOpen);
    return true;
}

int SorvGeneratorConfigure(wxWindow* parent, const GenConfigureHooks& hooks) {
    CGenSetup dlg(*SorvGenParamsGet(), LineOutMv(), parent);
    const int result = dlg.ShowModal();
    if (result == wxID_OK) SorvApplyGenSetup(dlg.params, hooks);
    return result;
}

int SorvGeneratorSaveWav(wxWindow* parent) {
    CDlgGenSave dlg(*SorvGenParamsGet(), LineOutMv(), parent);
    return dlg.ShowModal();
}

int SorvFrCompensationDialog(wxWindow* parent) {
    CFrCompDlg dlg(parent, theFrComp, &gFrCompRangeIndex);
    return dlg.ShowModal();
}

int SorvTfMeasureSetupDialog(wxWindow* parent, bool dual) {
    CTfMeasureSetup dlg(dual ? 1 : 0, parent);
    return dlg.ShowModal();
}

bool SorvCanSaveGeneratorFile() { return !audio::WaveIsOutputOpen(); }
bool SorvCanEditFrCompensation() { return !audio::WaveIsInputOpen(); }
bool SorvCanEditMeasurementSetup() { return !audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen(); }
