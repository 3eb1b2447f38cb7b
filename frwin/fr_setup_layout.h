// The layout pieces of the frequency-response windows' setup dialogs: a
// titled group in the dialog's column, a labelled edit in a group, and the
// button row (View all, Default, Update, then OK and Cancel).
#pragma once

class wxSizer;
class wxStaticBoxSizer;
class wxTextCtrl;
class wxWindow;

wxStaticBoxSizer* AddSetupGroup(wxWindow* dialog, wxSizer* column, const char* title);
wxTextCtrl* AddSetupField(wxStaticBoxSizer* group, int id, const char* label);
void AddSetupButtons(wxWindow* dialog, wxSizer* column, int viewAllId, int defaultId, int updateId);
