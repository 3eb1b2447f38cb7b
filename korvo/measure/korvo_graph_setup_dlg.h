// The base of the setup dialogs of Korvo's measurement graphs: the buttons
// "OK" (stores and closes), "Cancel" (stores nothing), "Update" (stores,
// rescales and repaints the graph, stays open) and "Default" (shows the
// default copy of the settings, stores nothing). A store that is refused
// shows its message and leaves the dialog open.
#pragma once

#include <wx/dialog.h>

class KorvoGraphWindow;
class wxSizer;

class KorvoGraphSetupDlg : public wxDialog {
public:
    enum Control { kUpdate = 1148, kDefault = 1147 };

protected:
    KorvoGraphSetupDlg(wxWindow* parent, int templateId, const wxString& title, KorvoGraphWindow* graph);

    // The four buttons down a column, for the dialog's sizer.
    wxSizer* MakeButtons();
    // The fields into the settings record; false after a message.
    virtual bool Store() = 0;
    virtual void ShowDefaults() = 0;
    // After Update stored: the graph takes the settings and repaints.
    virtual void Updated();

    KorvoGraphWindow* graph_;
};
