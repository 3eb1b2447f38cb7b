// The base of the setup dialogs of Korvo's measurement graphs: the buttons
// "OK" (stores and closes), "Cancel" (stores nothing), "Update" (stores,
// rescales and repaints the graph, stays open) and "Default" (shows the
// default copy of the settings, stores nothing). A store that is refused
// shows its message and leaves the dialog open.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

class KorvoGraphWindow;
class wxCheckBox;
class wxChoice;
class wxSizer;
class wxTextCtrl;

class KorvoGraphSetupDlg : public wxDialog {
public:
    enum Control { kUpdate = 1148, kDefault = 1147 };

    // The dialog's controls by id.
    wxTextCtrl* Edit(int id) const;
    wxCheckBox* Check(int id) const;
    wxChoice* Choice(int id) const;

protected:
    KorvoGraphSetupDlg(wxWindow* parent, int templateId, const wxString& title, KorvoGraphWindow* graph);

    // The four buttons down a column, for the dialog's sizer.
    wxSizer* MakeButtons();
    // The fields into the settings record; false after a message.
    virtual bool Store() = 0;
    virtual void ShowDefaults() = 0;
    // After Update stored: the graph takes the settings and repaints.
    virtual void Updated();
    // A settings check's refusal shown as a warning; false when it is "".
    bool Refused(const std::string& refusal);

    // A dialog's fields over a settings record: the edits of floats with
    // their ranges, the check boxes of switches (1 or 0) and the choice of
    // the number of decades (entry k is k + 1 decades) when decadesId is not 0.
    struct FloatEdit {
        int id;
        float lo, hi;
        float* value;
    };
    struct Switch {
        int id;
        int* value;
    };
    struct Fields {
        std::vector<FloatEdit> edits;
        std::vector<Switch> checks;
        int decadesId = 0;
        int* decades = nullptr;
    };
    void ShowFields(const Fields& f);
    // The edits first, in their order: false after a range message, the
    // rest then left unread.
    bool ReadFields(const Fields& f);

    KorvoGraphWindow* graph_;
};
