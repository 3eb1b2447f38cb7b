// Korvo's main window: menu 128, toolbar 128, the four status panes, the run
// bar 150 (start and stop frequency with their spins, step, I/O delay,
// automatic overlay) above the view and the graph bar 149 (the graph's spins,
// Fit, Set) to its right, as panels; the window placement kept in the
// profile; the frame's commands (CSV format, the window copy, Print Setup).
// Items of features not built yet are disabled through KorvoPendingCommands().
#pragma once

#include <functional>
#include <vector>

#include <wx/docview.h>

#include "shell/ui/doc_frame.h"

class wxCheckBox;
class wxChoice;
class wxPanel;
class wxSpinEvent;
class wxTextCtrl;
class CKorvoDoc;
namespace plat {
class Profile;
}

// Command numbers of menu 128 whose features are not built yet (always disabled).
std::vector<int> KorvoPendingCommands();

namespace korvo {

class CMainFrame : public SingleDocFrame {
public:
    CMainFrame(wxDocManager* manager, plat::Profile* profile);
    ~CMainFrame() override;

    CKorvoDoc* Doc() const;
    wxPanel* Bar(int id) const;
    // The run bar shows the run's setup again.
    void FillRunBar();

    // The graph bar's spins go to the view's axis steps (spin id, delta);
    // while none is set they are disabled.
    std::function<void(int spinId, int delta)> onGraphSpin;

private:
    void CreateBars();
    void OnCsvFormat(wxCommandEvent&);
    void OnNotBuilt(wxUpdateUIEvent& e);
    void OnFrequencySpin(wxSpinEvent& e);
    void OnGraphSpin(wxSpinEvent& e);
    void OnStep(wxCommandEvent& e);
    void OnDelay(wxCommandEvent& e);
    void OnAutoOverlay(wxCommandEvent& e);

    wxPanel* runBar_ = nullptr;
    wxPanel* graphBar_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxChoice* step_ = nullptr;
    wxTextCtrl* delay_ = nullptr;
    wxCheckBox* autoOverlay_ = nullptr;
};

}  // namespace korvo
