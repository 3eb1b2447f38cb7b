// The measurement pages' field rules, shared by every dialog that measures
// with periodic noise.
#pragma once

#include <string>

// The time label: the period in milliseconds, "%.2f ms" of length·1000/rate.
std::string PirPeriodLabel(int length, int sampleRate);
// "Number of averages": the text read as a number and truncated (values
// beyond the int range are held to it); 0 or less, or no number, gives 1 and
// sets *rewrite so the edit shows "1".
int PirParseAverages(const std::string& text, bool* rewrite);
// "Pink cutoff (Hz)" held to 20 … 2000; *corrected when it had to move.
float PirClampPinkCutOff(float hz, bool* corrected);
