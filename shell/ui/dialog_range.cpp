/*
 * Turns the text of an edit field into a number within limits. Each reader passes the text to a
 * range parser and, when that refuses it, ends through Refuse.
 */
#include "shell/ui/dialog_range.h"

#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "platform/ui.h"
#include "shell/ui/range_check.h"

namespace {
// Returns false every time, so a reader can return this call as its own result.
bool Refuse(wxTextCtrl* edit, double lo, double hi, bool integer) {
    plat::MessageBox(RangeMessage(lo, hi, integer), wxOK | wxICON_EXCLAMATION, wxGetTopLevelParent(edit));
    edit->SetFocus();
    edit->SelectAll();
    return false;
}
}  // namespace

bool DlgReadFloat(wxTextCtrl* edit, float lo, float hi, float& value) {
    if (RangeParseFloat(edit->GetValue().utf8_string(), lo, hi, value)) return true;
    return Refuse(edit, lo, hi, false);
}

bool DlgReadDouble(wxTextCtrl* edit, double lo, double hi, double& value) {
    if (RangeParseDouble(edit->GetValue().utf8_string(), lo, hi, value)) return true;
    return Refuse(edit, lo, hi, false);
}

bool DlgReadInt(wxTextCtrl* edit, int lo, int hi, int& value) {
    if (RangeParseInt(edit->GetValue().utf8_string(), lo, hi, value)) return true;
    return Refuse(edit, lo, hi, true);
}

void DlgShowFloat(wxTextCtrl* edit, float value) { edit->ChangeValue(wxString::FromUTF8(RangeFormatFloat(value))); }

void DlgSelect(wxChoice* list, int index) {
    // Valid indexes end at count - 1: with 3 entries, 2 selects the last one, while 3 and -1 clear
    // the selection.
    list->SetSelection(index >= 0 && index < static_cast<int>(list->GetCount()) ? index : wxNOT_FOUND);
}
