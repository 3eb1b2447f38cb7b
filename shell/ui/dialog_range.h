// Reading ranged edits in a dialog: on a bad value the standard range message
// is shown, the focus goes back to the field with its text selected, and the
// caller keeps the dialog open.
#pragma once

class wxTextCtrl;

bool DlgReadFloat(wxTextCtrl* edit, float lo, float hi, float& value);
bool DlgReadDouble(wxTextCtrl* edit, double lo, double hi, double& value);
bool DlgReadInt(wxTextCtrl* edit, int lo, int hi, int& value);
void DlgShowFloat(wxTextCtrl* edit, float value);

class wxChoice;
// Selects a list entry; an index the list lacks shows no selection.
void DlgSelect(wxChoice* list, int index);
