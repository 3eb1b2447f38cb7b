// The hand-over to the ISO 3382 presentations: the view's estimate set over
// the document's samples.
#pragma once

#include <string>

#include "room/rev_est.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

// Octave (bandsPerOctave 1) or third-octave (3) bands with the settings'
// method and range, estimated over the samples; the title names the set.
// False when the estimate could not run (see CRevEstData::Estimate).
bool PirIsoEstimate(CRevEstData& estimate, int bandsPerOctave, const AcEstParams& settings, const float* samples,
                    const PirParams& header, const std::string& title);
