// Tumo's main window: menu 128, toolbar 128, the four status panes, dialog
// bar 137 (generator, start and stop frequency, averaging, Reset) and the
// right-hand bar 159 (the graph's range spins, Fit, Set) as panels around the
// view, the window placement kept in the profile, and the frame's commands
// (File > Info, CSV format, the window copy, Print Setup). Items of features
// not built yet are disabled through TumoPendingCommands().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/timer.h>

#include "platform/messages.h"

#include "shell/ui/doc_frame.h"
#include "tumo/tumo_frame_bars.h"
#include "tumo/tumo_measurement.h"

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

    // Record > Start by the stepped-sine flag; false when nothing runs.
    bool StartMeasurement();
    // Record > Stop: both devices closed, the run and its step timer ended.
    void StopMeasurement();
    // The measurement of the document (made with it).
    TumoMeasurement* Measurement();
    // FFT mode with averaging: the frame's count back to 0 and the view's average restarted.
    void ResetAverages();
    // The excitation of the generator record again, with the current rate and FFT length.
    void RestartExcitation();

private:
    void CreateBars();
    void OnFileInfo(wxCommandEvent&);
    void OnCsvFormat(wxCommandEvent&);
    void OnNotBuilt(wxUpdateUIEvent& e);
    void OnGenerator(wxCommandEvent& e);
    void OnAveraging(wxCommandEvent& e);
    void OnFrequencySpin(wxSpinEvent& e);
    void OnRangeSpin(wxSpinEvent& e);
    void OnRecordComplete();
    void OnMeasurementSetup(wxCommandEvent&);
    void OnGeneratorSetup(wxCommandEvent&);
    void OnAudioDevices(wxCommandEvent&);
    void OnCalibrate(wxCommandEvent&);
    void UpdateViews();

    wxPanel* topBar_ = nullptr;
    wxPanel* rightBar_ = nullptr;
    wxChoice* gen_ = nullptr;
    wxChoice* avg_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    plat::PostTarget target_{this};
    std::unique_ptr<TumoMeasurement> measurement_;
    const TumoDocModel* measuredModel_ = nullptr;
    wxTimer stepTimer_;
};

}  // namespace tumo
