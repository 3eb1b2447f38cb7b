// Korvo's main window: menu 128, toolbar 128, the four status panes, the run
// bar 150 (start and stop frequency with their spins, step, I/O delay,
// automatic overlay) above the view and the graph bar 149 (the graph's spins,
// Fit, Set) to its right, as panels; the window placement kept in the
// profile; the frame's commands (CSV format, the window copy, Print Setup).
// It runs the stepped-sine measurement (Record > Run and Stop): it owns the
// KorvoSweep, receives UM_RECORD_COMPLETE on its own post target, waits the
// pause between steps on a one-shot timer and shows the input levels in panes
// 1 and 2; View > Time Record shows the last step's record.
// Items of features not built yet are disabled through KorvoPendingCommands().
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/docview.h>
#include <wx/timer.h>

#include "platform/messages.h"

#include "shell/ui/doc_frame.h"

class wxCheckBox;
class wxChoice;
class wxPanel;
class wxSpinEvent;
class wxTextCtrl;
class CKorvoDoc;
class KorvoSweep;
namespace plat {
class Profile;
}

// Command numbers of menu 128 whose features are not built yet (always disabled).
std::vector<int> KorvoPendingCommands();

struct AcqTrace;
struct AcqViewLayout;
// Korvo's time-record window: template 139 "Time record" with Korvo's rules
// (labels "%8.3f", "Cant create file", cursor keys only, one blank in the date).
AcqViewLayout KorvoTimeRecordLayout();
// The last record: both capture buffers (recordLength samples at sampleRate)
// and each input's volts per unit.
AcqTrace KorvoTimeRecordTrace(int recordLength, int sampleRate);

namespace korvo {

class CMainFrame : public SingleDocFrame {
public:
    CMainFrame(wxDocManager* manager, plat::Profile* profile);
    ~CMainFrame() override;

    CKorvoDoc* Doc() const;
    wxPanel* Bar(int id) const;
    // The run bar shows the run's setup again.
    void FillRunBar();

    // Record > Run: false when the run did not start.
    bool StartRun();
    // Record > Stop: the measuring flag cleared; the step under way is
    // discarded when its record completes.
    void StopRun();
    // Samples per channel of the last step's record (0 before the first step).
    int GetRecordLength() const;
    // Panes 1 and 2: the analysed samples' full-scale peaks.
    void ShowInputLevels(float left, float right);
    KorvoSweep& Sweep() { return *sweep_; }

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
    void OnTimeRecord(wxCommandEvent&);
    // Before the window closes: the timer stopped, both devices closed, the run ended.
    void CloseDevices();

    wxPanel* runBar_ = nullptr;
    wxPanel* graphBar_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    wxChoice* step_ = nullptr;
    wxTextCtrl* delay_ = nullptr;
    wxCheckBox* autoOverlay_ = nullptr;
    plat::PostTarget target_{this};
    std::unique_ptr<KorvoSweep> sweep_;
    wxTimer stepTimer_;
};

}  // namespace korvo
