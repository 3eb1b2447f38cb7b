// The time record of the real-time modes without a window: the volts per
// unit of a channel, the statistics of the Info command, the text export and
// the read-out line. Sorv's and Korvo's time-record windows show these.
#pragma once

#include <string>

struct AcqInfo;

// Volts per unit of full scale of an input channel (0 left, 1 right): the
// channel's full scale divided by its external gain. A gain of 0 counts as 1.
float AcqVoltsPerUnit(const AcqInfo& acq, int channel);

// The Info text over the gate from min(cursor, marker) to max(cursor, marker)
// inclusive when the marker is set (0 <= marker < count), else over the
// whole block: "Gate length short!" for 9 samples or fewer, otherwise
// "RMS = %.3f <unit>\nCrest = %.1f dB", preceded by "Gated values:\n" for a gate.
std::string AcqStatisticsText(const float* samples, int count, int cursor, int marker, float voltsPerUnit);

// The export file's text, every line ending in CR LF: the header with the
// shown channel's full scale, then one line "%E\t%E" per sample, each
// column in its own channel's volts.
std::string AcqExportText(const float* left, const float* right, int count, int sampleRate, float shownVoltsPerUnit,
                          float leftVoltsPerUnit, float rightVoltsPerUnit);

// The read-out line under the graph: the cursor's value in V, mV, uV or nV,
// its time and index, and the gate when a marker is set.
std::string AcqCursorText(float sampleValue, float voltsPerUnit, int cursor, double msPerSample);
std::string AcqGateText(int cursor, int marker, double msPerSample);
// The time part of the read-out, "%8.3f ms  (%d) " of the index's time and the index.
std::string AcqTimeText(int index, double msPerSample);
// printf's "%E" in the C locale (the exports' number form).
std::string AcqExpText(double v);
