/*
 * Copies the target-filter settings between stored parameters, plain values and the curve builder,
 * and checks the cut-off frequencies. The copies do not run the check, so FiltRespCheck has to
 * come before them.
 */
#include "shell/core/filt_resp.h"

#include "shell/core/target_fr_curve.h"

FiltRespValues FiltRespFromParams(const FiltRespParams& p) {
    return {p.filterType, p.filterKind, p.levelDb, p.lowerHz, p.upperHz, p.q};
}

void FiltRespStore(const FiltRespValues& v, FiltRespParams& p) {
    p.filterType = v.type;
    p.filterKind = v.kind;
    p.levelDb = v.levelDb;
    p.lowerHz = v.lowerHz;
    p.upperHz = v.upperHz;
    p.q = v.q;
}

std::string FiltRespCheck(const FiltRespValues& v) {
    // The negated comparison also refuses equal frequencies and NaN: 500 to 500 Hz fails.
    const bool bad = (v.type == 0 && v.upperHz == 0.0f) || (v.type == 1 && v.lowerHz == 0.0f) ||
                     ((v.type == 2 || v.type == 3) && !(v.upperHz > v.lowerHz));
    return bad ? "Error:Bad cut-off frequencies!" : "";
}

void FiltRespToCurve(const FiltRespValues& v, CTargetFrCurve& curve) {
    curve.m_kind = v.type;
    curve.m_type = v.kind;
    curve.m_level = v.levelDb;
    curve.m_lowFreq = v.lowerHz;
    curve.m_highFreq = v.upperHz;
    curve.m_q = v.q;
}
