#include "shell/setup_cmds.h"

#include <cstring>

#include <wx/frame.h>
#include <wx/menu.h>

#include "audio/fr_comp.h"
#include "audio/gen_start.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "shell/gen_setup_dlg.h"
#include "shell/sorv_records.h"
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
    live.signal = kept.signal;
    if (live == kept) return false;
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

void SorvAddGeneratorAndSetupItems(wxFrame& frame) {
    wxMenuBar* bar = frame.GetMenuBar();
    if (!bar) return;
    const int setupAt = bar->FindMenu("Setup");
    wxMenu* setup = setupAt != wxNOT_FOUND ? bar->GetMenu(static_cast<size_t>(setupAt)) : nullptr;
    if (!setup) {
        setup = new wxMenu;
        bar->Append(setup, "&Setup");
    }
    setup->Append(kIdSetupMeasurement, "&Measurement...");
    setup->AppendCheckItem(kIdSetupFrCompensation, "&FR compensation...");
    auto* generator = new wxMenu;
    generator->Append(kIdGeneratorConfigure, "&Configure...");
    generator->Append(kIdGeneratorSaveWav, "Save in .&wav file...");
    bar->Append(generator, "&Generator");

    GenConfigureHooks hooks;
    hooks.restart = [](bool, bool outputWasOpen) {
        GenParams& p = *SorvGenParamsGet();
        if (outputWasOpen && p.tfGenType != kGenExternal) GenStart(p, p.tfGenType);
    };
    frame.Bind(wxEVT_MENU, [&frame, hooks](wxCommandEvent&) { SorvGeneratorConfigure(&frame, hooks); },
               kIdGeneratorConfigure);
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { SorvGeneratorSaveWav(&frame); }, kIdGeneratorSaveWav);
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { SorvFrCompensationDialog(&frame); }, kIdSetupFrCompensation);
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { SorvTfMeasureSetupDialog(&frame, false); },
               kIdSetupMeasurement);
    frame.Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& ev) { ev.Enable(SorvCanSaveGeneratorFile()); }, kIdGeneratorSaveWav);
    frame.Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& ev) {
            ev.Enable(SorvCanEditFrCompensation());
            ev.Check(theFrComp.useComp != 0);
        },
        kIdSetupFrCompensation);
    frame.Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& ev) { ev.Enable(SorvCanEditMeasurementSetup()); },
               kIdSetupMeasurement);
}
