// The input cross-correlation window of the dual-channel mode ("Input
// Channels Cross-correlation"): the graph over the last input blocks with the
// delay estimate, File > Export ASCII, Edit > Copy and B/W, the gain, zoom
// and scroll controls, and Accept, which hands a delay of 0 ms or more back
// to the view that opened it.
#pragma once

#include <optional>

#include "shell/cr_corr_graph.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_dialog.h"

namespace crcorr {
inline constexpr unsigned kTemplate = 248;
inline constexpr int kPlaceholder = 1151;
inline constexpr int kAccept = 1389;
inline constexpr int kDelayEdit = 1390;
inline constexpr int kExportAscii = CommandId(165);
}  // namespace crcorr

class CDlgCrossCorr : public GraphDialog {
public:
    // The document's acquisition record: input channel, block length and rate
    // of the blocks in theInputBlockLeft / theInputBlockRight.
    CDlgCrossCorr(wxWindow* parent, const AcqInfo& acq);
    bool OnInitDialog() override;

    CCrCorrGraph graph;
    bool computed = false;
    int accepted = 0;
    float acceptedDelayMs = 0.0f;

private:
    void OnAccept(wxCommandEvent&);

    AcqInfo acq_;
};

// Runs the window modally over `parent`; the delay in milliseconds the user
// accepted, or nothing.
std::optional<float> RunCrossCorrelation(wxWindow* parent, const AcqInfo& acq);
