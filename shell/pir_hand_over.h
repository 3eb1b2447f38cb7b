// The hand-over of a finished recording (from the measurement sheet's pages
// or the signal recorder) to the impulse-response view's document.
#pragma once

#include "shell/core/pir_params.h"

class CPirView;

// A finished recording into the view's document: renewed as by File > New,
// titled "Untitled", the block and its sampleCount samples (and the second
// channel when given), the peaks in the status bar, the view reloaded with
// its cursor and marker put back when below the new count.
void PirHandOverRecording(CPirView& view, const PirParams& block, const float* samples, const float* second,
                          float peakLeft, float peakRight);
