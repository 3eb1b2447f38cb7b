// Registers the room-acoustics windows' openers with the impulse-response
// view (shell/analysis_windows.h). Call once at start-up, before the main
// frame is made.
#pragma once

#include <string>

class CPirView;
class CRevEstData;
class CVamDoc;
class wxWindow;
struct PirParams;

void RoomRegisterWindows();

// The view's ISO 3382 commands: the octave or third-octave estimate of the
// document into the view's set, then the parameter graph or the table; the
// estimation setup. True when a window ran.
bool RunIsoWindow(CPirView& view, int command);
bool RunIsoSetup(CPirView& view, int command);
// One ISO 3382 presentation: the set cleared, estimated with the settings'
// bands and method over the samples and named, then (a response without
// signal said) shown by the parameter graph or the table, modally over parent.
void RunIsoEvaluation(CRevEstData& set, int command, const float* samples, const PirParams& header,
                      const std::string& name, wxWindow* parent);

// Before a window shows the set: RevEstSignalProblem's text in a message box
// over parent, once, when a band of it held no signal.
void SayWhenNoSignal(const CRevEstData& set, wxWindow* parent);
// A signal problem's text (kRoomNoSignalText, ...) in an error box over
// parent; nothing for nullptr.
void SaySignalProblem(const char* problem, wxWindow* parent);

// The view's document when it holds an impulse response; otherwise the
// view's message ("To use this analysis, ...") and nullptr.
const CVamDoc* ImpulseResponseDocument(CPirView& view);
