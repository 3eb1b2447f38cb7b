// The target filter of the "Target Filter Response" dialog as plain values:
// the filter type (0 low-pass, 1 high-pass, 2 band-pass, 3 high-pass plus
// low-pass), the prototype (0 … 14), the pass-band level and the crossover
// frequencies and Q, their ranges, the dialog's OK check and the hand-over to
// the target-curve builder.
#pragma once

#include <string>

#include "shell/core/sorv_records.h"

class CTargetFrCurve;

struct FiltRespValues {
    int type = 0, kind = 0;
    float levelDb = 0.0f, lowerHz = 500.0f, upperHz = 1000.0f, q = 1.0f;
};

inline constexpr float kFiltRespLevelLimit = 200.0f;                         // ± dB
inline constexpr float kFiltRespFreqMin = 1.0f, kFiltRespFreqMax = 40000.0f;  // Hz
inline constexpr float kFiltRespQMin = 0.001f, kFiltRespQMax = 1000.0f;

FiltRespValues FiltRespFromParams(const FiltRespParams& p);
void FiltRespStore(const FiltRespValues& v, FiltRespParams& p);
// "" or "Error:Bad cut-off frequencies!": a low-pass needs an upper frequency,
// a high-pass a lower one, the two others an upper above the lower.
std::string FiltRespCheck(const FiltRespValues& v);
// The builder's filter type is its m_kind, the prototype its m_type.
void FiltRespToCurve(const FiltRespValues& v, CTargetFrCurve& curve);
