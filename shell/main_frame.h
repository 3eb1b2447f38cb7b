// Sorv's main window: toolbar, status bar, the five dialog bars, the mode's
// menu and view, and the frame commands (setup, recorder and generator stops,
// the mode switch, Save as PIR, the bars' notifications).
#pragma once

#include <functional>
#include <map>
#include <string>

#include <wx/docview.h>

#include "platform/messages.h"
#include "shell/acq_loop.h"
#include "shell/core/frame_modes.h"
#include "shell/pir_view.h"

class wxBoxSizer;
class wxChoice;
class wxPanel;
class wxTextCtrl;
class CVamDoc;
class RealTimeView;
struct AnalyzerSetup;
namespace plat {
class Profile;
}

class CMainFrame : public wxDocParentFrame, public ViewHost {
public:
    CMainFrame(wxDocManager* manager, plat::Profile* profile);
    ~CMainFrame() override;

    // ViewHost.
    wxWindow* ViewParent() override { return viewArea_; }
    void AttachViewWindow(wxWindow* window) override;

    int Mode() const { return mode_; }
    // The real-time loop and its state.
    AcqLoop loop;
    int& averageCount = loop.averageCount;
    int& unconvertedFr = loop.unconvertedFr;
    float& lastPeakLeft = loop.lastPeakLeft;
    float& lastPeakRight = loop.lastPeakRight;
    // Where the audio bridge posts its messages.
    plat::WindowHandle PostHandle() const { return post_.Handle(); }

    void ResetAveraging();
    void RefreshAnalyzerBars();
    void RefreshIrBar();
    void SetDelayMs(double ms);
    void SetMenuById(int menuId);
    void ShowInputLevels(float peakLeft, float peakRight);
    void LoadPlacement(const std::string& section);
    void SavePlacement(const std::string& section);

    // The mode switch (a mode command).
    void SwitchMode(int mode);
    // Makes the view of a mode for the document; tests replace it.
    std::function<wxView*(int mode, wxDocument* doc)> makeView;

    wxView* ActiveView() const;
    CPirView* PirView() const;
    // The active real-time view, or null.
    RealTimeView* RtView() const;
    CVamDoc* Doc() const;
    wxPanel* Bar(int id) const;
    // The document's title with the program's name.
    void UpdateTitle();
    // The keyboard focus to the active view's window (at start-up and after a
    // mode switch, so the view's keys work at once).
    void FocusView();

private:
    void CreateBars();
    void LoadToolbar(int id);
    void ApplyModeLayout(const ModeLayout& layout);
    AnalyzerSetup& Setup() const;
    void Restart(bool inputWasOpen, bool outputWasOpen);
    // The loop's mode for the frame's mode, and its hooks into the document and views.
    AcqMode LoopMode() const;
    void ConnectLoop();
    // File > New, Open, Save and Save As, Help > User Manual and About.
    void BindFileCommands();
    // Generator > Configure and Save in .wav file, Setup > FR compensation and Measurement.
    void BindSetupCommands();
    // The real-time views' menu items and Setup > Graph setup.
    void BindRealTimeViewCommands();
    // After a colour change: the active real-time view takes its palette again.
    void ApplyViewPalette();
    void CloseDevices(bool inputFirst);

    // Commands.
    void OnMode(wxCommandEvent& e);
    void OnUpdateMode(wxUpdateUIEvent& e);
    void OnSaveAsPir(wxCommandEvent&);
    void OnUpdateSaveAsPir(wxUpdateUIEvent& e);
    void OnUse64BitFft(wxCommandEvent&);
    void OnUpdateUse64BitFft(wxUpdateUIEvent& e);
    void OnColorsAndGrid(wxCommandEvent&);
    void OnRecorderRun(wxCommandEvent&);
    void OnUpdateRecorderRun(wxUpdateUIEvent& e);
    void OnGeneratorRun(wxCommandEvent&);
    void OnUpdateGeneratorRun(wxUpdateUIEvent& e);
    void OnViewTimeRecord(wxCommandEvent&);
    void OnUpdateViewTimeRecord(wxUpdateUIEvent& e);
    void OnInputBlockReady(plat::PostedMessageEvent&);
    void OnRecorderStop(wxCommandEvent&);
    void OnDeviceStopped(plat::PostedMessageEvent&);
    void OnUpdateRecorderStop(wxUpdateUIEvent& e);
    void OnGeneratorStop(wxCommandEvent&);
    void OnUpdateGeneratorStop(wxUpdateUIEvent& e);
    void OnCopyWindow(wxCommandEvent&);
    void OnAnalysisParameters(wxCommandEvent&);
    void OnNotBuilt(wxUpdateUIEvent& e);
    void OnClose(wxCloseEvent& e);
    void OnSysColourChanged(wxSysColourChangedEvent& e);
    void OnIdle(wxIdleEvent& e);

    // Bar notifications.
    void OnChoice(wxCommandEvent& e);
    void OnDelayText(wxCommandEvent& e);
    void OnBarButton(wxCommandEvent& e);
    void OnSpin(wxSpinEvent& e);

    plat::Profile* profile_;
    int mode_ = kModeImpulseResponse;
    wxPanel* viewArea_ = nullptr;
    wxBoxSizer* viewSizer_ = nullptr;
    wxBoxSizer* topBars_ = nullptr;
    wxBoxSizer* rightBars_ = nullptr;
    std::map<int, wxPanel*> bars_;
    wxTextCtrl* phaseDelay_ = nullptr;
    wxTextCtrl* frDelay_ = nullptr;
    std::string title_;
    plat::PostTarget post_{this};
    CVamDoc* loopDoc_ = nullptr;
};

// Items of the menus whose windows are not built yet (always disabled).
std::vector<int> SorvPendingCommands();
