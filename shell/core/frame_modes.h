// The main frame's four modes as data: which toolbar, menu and dialog bars a
// mode shows and what its status pane reads; the input-level text of the
// status bar; the delay edits' number check. No toolkit types.
#pragma once

#include <optional>
#include <vector>
#include <string>

// Mode numbers are the Mode menu's command numbers.
inline constexpr int kModeImpulseResponse = 32798;
inline constexpr int kModeSpectrum = 32796;
inline constexpr int kModeFr2 = 32797;  // dual-channel frequency response
inline constexpr int kModeFr1 = 32799;  // single-channel frequency response

// Dialog bars of the frame.
inline constexpr int kBarAnalyzer = 140;
inline constexpr int kBarFr = 159;
inline constexpr int kBarIr = 158;
inline constexpr int kBarIrView = 1078;
inline constexpr int kBarAxis = 218;

// Toolbars and menus.
inline constexpr int kToolbarIr = 128;
inline constexpr int kToolbarRealTime = 131;
inline constexpr int kMenuIr = 128;
inline constexpr int kMenuSpectrum = 144;
inline constexpr int kMenuFr = 130;

struct ModeLayout {
    int mode;
    int toolbar;
    int menu;
    // Bars shown in the mode; every other bar is hidden.
    bool analyzerBar, frBar, irBar, irViewBar, axisBar;
    const char* paneText;  // status pane 3
    const char* name;      // the mode's name in texts
    bool realTime;
    bool IsBarShown(int bar) const;
};

// The layout of a mode; nullptr for a number that is no mode.
const ModeLayout* ModeLayoutOf(int mode);
// The four modes in Mode-menu order: impulse response, dual-channel FR,
// single-channel FR, spectrum analyser.
inline constexpr int kModes[4] = {kModeImpulseResponse, kModeFr2, kModeFr1, kModeSpectrum};

// The status-bar text of one input channel's peak (a fraction of full scale):
// " L:-6.0dB", or " L:OVRL" above -0.01 dB; a peak below 0.00001 reads -100 dB.
std::string InputLevelText(char channel, float peak);
// Every text status pane `pane` can show (1 and 2 the input levels at every
// tenth of a dB, 3 the modes' texts); the frame sizes each pane to hold the
// widest of them.
std::vector<std::string> StatusPaneTexts(int pane);

// The delay edits: the whole text must be a number within [lo, hi].
enum class DelayText { kValid, kIncomplete, kInvalid };
// kIncomplete for texts that are only the start of a number ("", "-", ".", "-.").
DelayText CheckDelayText(const std::string& text, double lo, double hi, double* value);
inline constexpr double kPhaseDelayMinMs = -5000.0, kPhaseDelayMaxMs = 5000.0;
inline constexpr double kFrDelayMinMs = 0.0, kFrDelayMaxMs = 1000.0;
inline constexpr const char* kInvalidNumberText = "Please enter valid floating point number";
