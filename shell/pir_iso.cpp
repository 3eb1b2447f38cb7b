#include "shell/pir_iso.h"

bool PirIsoEstimate(CRevEstData& estimate, int bandsPerOctave, const AcEstParams& settings, const float* samples,
                    const PirParams& header, const std::string& title) {
    estimate.noiseMethod = settings.method;
    estimate.SetBands(bandsPerOctave == 1 ? 1 : 3, settings.extendedRange);
    const bool ran = estimate.Estimate(samples, header);
    estimate.name = title;
    return ran;
}
