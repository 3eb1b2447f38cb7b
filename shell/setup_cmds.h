// Sorv's generator and setup commands outside the device setup: Generator >
// Configure, Generator > Save in .wav file, Setup > FR compensation and
// Setup > Measurement. Each dialog opens through a plain call, so the main
// frame (CMainFrame::BindSetupCommands) or a test runs it with its parent;
// the frame adds the enable and check rules below to its menu items.
#pragma once

#include <functional>

#include "audio/gen_params.h"

class wxWindow;

// What the frame does after the generator settings changed: refresh its
// analyser bars, and restart the run (Recorder Run when the input was open,
// else Generator Run when the output was).
struct GenConfigureHooks {
    std::function<void()> refreshBars;
    std::function<void(bool inputWasOpen, bool outputWasOpen)> restart;
};

// OK of the generator setup: `edited` becomes theGenParams; when any word
// differs from before, open devices are closed, the bars refreshed and the
// run restarted through the hooks. True when the record changed.
bool SorvApplyGenSetup(const GenParams& edited, const GenConfigureHooks& hooks);
// Generator > Configure: CGenSetup on a copy of theGenParams, then
// SorvApplyGenSetup on OK. wxID_OK or wxID_CANCEL.
int SorvGeneratorConfigure(wxWindow* parent, const GenConfigureHooks& hooks);
// Generator > Save in .wav file (enable: output closed).
int SorvGeneratorSaveWav(wxWindow* parent);
// Setup > FR compensation on theFrComp (enable: no input open; check: the
// compensation switch). The range index is kept for the run.
int SorvFrCompensationDialog(wxWindow* parent);
// Setup > Measurement outside the spectrum analyser (enable: no device
// open); dual in the dual-channel frequency-response mode. The frame
// refreshes its bars after wxID_OK.
int SorvTfMeasureSetupDialog(wxWindow* parent, bool dual);

bool SorvCanSaveGeneratorFile();
bool SorvCanEditFrCompensation();
bool SorvCanEditMeasurementSetup();
