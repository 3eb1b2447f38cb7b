/*
 * Creates the controls straight on the given dialog at fixed pixel rows and binds no events, which
 * is left to the caller.
 */
#include "frwin/axis_column.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "shell/ui/graph_dialog.h"

namespace {
// CDftFrDlg::Control repeats these two numbers to anchor the labels by id, so they must stay
// equal.
constexpr int kTopLabel = 1211, kRangeLabel = 1210;
}  // namespace

int AddAxisColumn(GraphDialog& dialog, int x, int buttonWidth) {
    using namespace graphcmd;
    new wxStaticText(&dialog, kTopLabel, wxS("Top"), wxPoint(x, 32));
    dialog.AddSpin(kTopSpin, wxPoint(x + 60, 28), wxDefaultSize);
    new wxStaticText(&dialog, kRangeLabel, wxS("Range"), wxPoint(x, 60));
    dialog.AddSpin(kRangeSpin, wxPoint(x + 60, 56), wxDefaultSize);
    new wxButton(&dialog, kFitButton, wxS("Fit"), wxPoint(x, 86), wxSize(buttonWidth, 26));
    new wxButton(&dialog, kSetButton, wxS("Set"), wxPoint(x, 114), wxSize(buttonWidth, 26));
    // Set starts at 114 and is 26 high, so it ends at 140; 6 more leave a gap.
    return 146;
}
