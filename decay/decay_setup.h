// The two decay setups as plain values: what the setup dialogs show and
// check, their "Default", and the record fields their OK writes.
#pragma once

#include "shell/core/pir_analysis.h"
#include "shell/core/sorv_records.h"

// Ranges of the cumulative-spectrum setup.
inline constexpr float kCsdSetupRangeMin = 10.0f, kCsdSetupRangeMax = 70.0f;
inline constexpr int kCsdSetupBlocksMin = 3, kCsdSetupBlocksMax = 200;
inline constexpr float kCsdSetupRiseMin = 0.02f, kCsdSetupRiseMax = 3.0f;
inline constexpr int kCsdSetupShiftMin = 1, kCsdSetupShiftMax = 1024;
inline constexpr float kCsdSetupFmaxMin = 100.0f, kCsdSetupFmaxMax = 100000.0f;

// The setup's controls from a record: the smoothing combo holds the resolution
// / 3 (resolution 1 gives 0), the FFT-length combo its index; `analysisMode`
// is the record's (the caller presets it for a time record).
CsdSetupChoice CsdSetupFromParams(const CsdParams& p);
// The rise-time edit is enabled only for the CSD kind (analysis mode 0).
inline bool CsdSetupRiseEnabled(const CsdSetupChoice& c) { return c.analysisMode == 0; }

// Ranges of the burst-decay setup.
inline constexpr float kBurstSetupRangeMin = 10.0f, kBurstSetupRangeMax = 70.0f;
inline constexpr float kBurstSetupLowMin = 20.0f, kBurstSetupLowMax = 10000.0f;
inline constexpr float kBurstSetupHighMin = 50.0f, kBurstSetupHighMax = 100000.0f;
inline constexpr int kBurstSetupPeriodsMin = 20, kBurstSetupPeriodsMax = 60;
inline constexpr int kBurstSetupPointsMin = 1, kBurstSetupPointsMax = 10;

struct BurstSetupValues {
    float dbRange = 30.0f;
    float low = 40.0f;
    float high = 20000.0f;
    int periods = 30;
    int pointsPerPeriod = 3;
    int useFrComp = 0;
    int resolutionIndex = 1;  // 0 "Prefere time resolution" (3), 1 "Prefere frequency resolution" (6)
};

// The controls from a record: the resolution combo holds 0 for resolution 3, else 1.
BurstSetupValues BurstSetupFromParams(const BurstDecayParams& p);
// OK: the seven fields into the record (resolution 3 for index 0, else 6).
// A high limit below the low one is kept; the computation raises it.
void BurstSetupStore(const BurstSetupValues& v, BurstDecayParams& p);
