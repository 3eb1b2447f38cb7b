// The layout the graph setup dialogs of the frequency-response windows share:
// four groups of labelled edits (magnitude, phase, group delay, frequency
// range) and the button row View all, Default, Update, OK, Cancel. Each
// dialog adds its check boxes between the two.
#pragma once

class wxDialog;
class wxBoxSizer;
class wxTextCtrl;

struct AxisSetupEdits {
    wxTextCtrl *magTop, *magRange, *phaseTop, *phaseRange, *gdTop, *gdRange, *low, *high;
};

// The four groups under `top`, with the ids 1045, 1043, 1269, 1270, 1266,
// 1267, 1047 and 1049 and the magnitude group's two labels.
AxisSetupEdits AddAxisSetupFields(wxDialog* dlg, wxBoxSizer* top, const char* magTopLabel, const char* magRangeLabel);
// The button row (ids 1052, 1300, 1079, OK, Cancel), then the dialog is fitted.
void AddAxisSetupButtons(wxDialog* dlg, wxBoxSizer* top);
// Enables the groups of the plotted quantity.
void EnableAxisSetupGroups(const AxisSetupEdits& e, bool magnitude, bool phase, bool groupDelay);
