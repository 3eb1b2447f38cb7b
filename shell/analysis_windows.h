// The impulse-response view's analysis windows live in libraries above the
// shell (frwin/ and the others); each registers an opener for its command at
// start-up, before the main frame is made. The view binds every registered
// command, and a registered command is no longer among the frame's pending
// (disabled) commands.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class CPirView;

// Runs the window for the view's command: the opener does the preparation
// (CPirView::PrepareAnalysis or a setup dialog first) and returns true when a
// window ran, so the view then refreshes its bar and colours.
using AnalysisOpener = std::function<bool(CPirView& view, int command)>;
// Whether the command is enabled for the view's document; empty: always.
using AnalysisEnabled = std::function<bool(CPirView& view, int command)>;

struct AnalysisWindowEntry {
    int command = 0;
    AnalysisOpener open;
    AnalysisEnabled enabled;
};

// A second registration of a command replaces the first.
void SorvRegisterAnalysisWindow(int command, AnalysisOpener open, AnalysisEnabled enabled = {});
const AnalysisWindowEntry* SorvAnalysisWindow(int command);
const std::vector<AnalysisWindowEntry>& SorvAnalysisWindows();
// Windows the main frame opens from any mode (Tools): the opener runs the
// window modally with the frame as parent. A registered command leaves the
// pending commands; the frame binds it.
class wxWindow;
using FrameOpener = std::function<void(wxWindow* frame)>;
void SorvRegisterFrameWindow(int command, FrameOpener open);
const FrameOpener* SorvFrameWindow(int command);
const std::vector<std::pair<int, FrameOpener>>& SorvFrameWindows();

// Forgets every registration of both kinds (tests).
void SorvClearAnalysisWindows();
