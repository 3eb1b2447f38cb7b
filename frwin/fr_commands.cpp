/*
 * Saves a document under a path the user picks, and repeats the gating of a view's samples into a
 * shared buffer.
 */
#include "frwin/fr_commands.h"

#include <string>

#include "platform/ui.h"
#include "shell/core/pir_analysis.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/file_chooser.h"
#include "shell/vam_doc.h"

bool FrSavePirAs(CVamDoc& doc, wxWindow* parent) {
    FileChoice choice;
    choice.save = true;
    choice.mustExist = false;
    choice.defaultExt = "Pir";
    choice.filterName = "Pir Files (*.Pir)";
    choice.filterPattern = "*.Pir;*.pir";
    choice.proposedName = "untitled.pir";
    const auto path = ChooseFile(choice, parent);
    return path && doc.SaveToPath(*path);
}

bool FrGateAgain(CPirView& view, bool dual, wxWindow* parent) {
    // The cast gives null both without a document and for another document type; either way the
    // result is false with no message.
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return false;
    // A reference to the shared record, not a copy: whatever a gate writes to it outlasts this
    // call.
    PirAnalysisParams& p = *SorvPirAnalysisParamsGet();
    float* scratch = SorvSignalBufferHalf2Get();
    const float* samples = doc->impulseResponse.data();
    const int count = view.nav.Count(), cursor = view.nav.cursor, marker = view.nav.marker;
    std::string message;
    // The text the gate passes in is ignored in favour of a fixed question, and any answer but OK
    // counts as no.
    auto ask = [parent](const std::string&) {
        return plat::MessageBox("Gated length > FFT length!\nUse Gated length = FFTlength",
                                wxOK | wxCANCEL | wxICON_QUESTION, parent) == wxOK;
    };
    const bool ok = dual ? PirGateDual(samples, count, cursor, marker, doc->params.sampleRateKhz, p, scratch, message)
                         : PirGateSingle(samples, count, cursor, marker, p, scratch, message, ask);
    if (!ok && !message.empty()) plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, parent);
    return ok;
}
