// Copy of a text report: the Copy button of the meters' info dialogs and of
// the speech-intelligibility reports.
#pragma once

class wxTextCtrl;

// Selects the whole text, shows its start and puts it on the clipboard with
// CR LF line ends.
void CopyInfoText(wxTextCtrl* text);
