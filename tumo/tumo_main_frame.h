// Tumo's main window: menu 128, toolbar 128, the four status panes, dialog
// bar 137 (generator, start and stop frequency, averaging, Reset) and the
// right-hand bar 159 (the graph's range spins, Fit, Set) as panels around the
// view, the window placement kept in the profile, and the frame's commands
// (File > Info, CSV format, the window copy, Print Setup). Items of features
// not built yet are disabled through TumoPendingCommands().
#pragma once

#include <functional>
#include <vector>

#include <wx/docview.h>

#include "shell/ui/doc_frame.h"
#include "tumo/tumo_frame_bars.h"

class wxChoice;
class wxPanel;
class wxSpinEvent;
class wxTextCtrl;
class CTumoDoc;
namespace plat {
class Profile;
}

// Command numbers of menu 128 whose features are not built yet (always disabled).
std::vector<int> TumoPendingCommands();

namespace tumo {

class CMainFrame : public SingleDocFrame {
public:
    CMainFrame(wxDocManager* manager, plat::Profile* profile);
    ~CMainFrame() override;

    CTumoDoc* Doc() const;
    wxPanel* Bar(int id) const;
    // Dialog bar 137 shows the setup again (and the stepped-sine flag follows the generator).
    void InitTopBar();
    void ShowInputLevels(float peakLeft, float peakRight);

    // The right-hand bar's spins go to the view's range operations (spin id,
    // delta); while none is set they are disabled.
    std::function<void(int spinId, int delta)> onRangeSpin;
    // Set by Reset: the view restarts its average at the next frame.
    bool averageResetRequested = false;

private:
    void CreateBars();
    void OnFileInfo(wxCommandEvent&);
    void OnCsvFormat(wxCommandEvent&);
    void OnNotBuilt(wxUpdateUIEvent& e);
    void OnGenerator(wxCommandEvent& e);
    void OnAveraging(wxCommandEvent& e);
    void OnFrequencySpin(wxSpinEvent& e);
    void OnRangeSpin(wxSpinEvent& e);

    wxPanel* topBar_ = nullptr;
    wxPanel* rightBar_ = nullptr;
    wxChoice* gen_ = nullptr;
    wxChoice* avg_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
};

}  // namespace tumo
