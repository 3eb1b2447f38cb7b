// The rules of Korvo's run bar without a window: what it shows of the run's
// setup, the start and stop spins over spin table 3, the step combo and the
// I/O delay text.
#pragma once

#include <string>

#include "korvo/core/korvo_records.h"

inline constexpr const char* kKorvoBadDelayText = "Please enter valid floating point number";
inline constexpr int kKorvoDelayMaxChars = 10;

struct KorvoRunBarTexts {
    std::string start, stop;  // "%8.0f"
    int stepIndex = -1;       // combo "1/6 oct" ... "1/48 oct."; -1 no selection
    std::string delayMs;      // "%.2f"
    bool autoOverlay = false;
};

// The run bar's contents from the run's setup.
KorvoRunBarTexts KorvoFillRunBar(const KorvoRunSetup& setup);
// A frequency as the bar shows it ("%8.0f").
std::string KorvoRunBarFrequency(float hz);
// The points per octave of a step combo index: 6 for 0, else index x 12.
int KorvoResolutionOfIndex(int index);

// The spins (delta > 0: down, to the next lower table value; else up, to the
// next higher). Start: up refused above the stop frequency. Stop: up refused
// above rate / 2.1, down refused below the start frequency. True when the
// setup changed.
bool KorvoSpinStartFrequency(KorvoRunSetup& setup, int delta);
bool KorvoSpinStopFrequency(KorvoRunSetup& setup, int delta);

// The delay edit's text: blanks, digits and points only (false otherwise);
// the value is the leading number in milliseconds (0 when there is none),
// read in the C locale, returned in seconds.
bool KorvoParseDelayText(const std::string& text, float& seconds);
