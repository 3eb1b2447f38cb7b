// The target filter's values: the OK check and the record they live in.
#include <gtest/gtest.h>

#include "shell/core/filt_resp.h"
#include "shell/core/target_fr_curve.h"

namespace {

// Checks which cut-off frequencies each filter type accepts, then passes one set of values through
// the parameter record and back, and on to the curve builder. FiltRespCheck answers with an empty
// text when the values can be used.
TEST(FiltResp, CutOffFrequenciesByFilterType) {
    struct Case {
        int type;
        float lower, upper;
        bool ok;
    };
    // Type 0 looks at the upper frequency alone and type 1 at the lower alone; types 2 and 3 need
    // lower strictly below upper, so 1000 and 1000 fail.
    for (const Case& c : {Case{0, 0, 1000, true}, Case{0, 500, 0, false}, Case{1, 500, 0, true}, Case{1, 0, 1000, false},
                          Case{2, 1000, 1000, false}, Case{2, 999, 1000, true}, Case{3, 2000, 1000, false},
                          Case{3, 100, 1000, true}}) {
        FiltRespValues v;
        v.type = c.type;
        v.lowerHz = c.lower;
        v.upperHz = c.upper;
        EXPECT_EQ(FiltRespCheck(v), c.ok ? "" : "Error:Bad cut-off frequencies!") << c.type << " " << c.lower;
    }
}

TEST(FiltResp, ValuesGoToTheRecordAndTheBuilder) {
    const FiltRespValues defaults = FiltRespFromParams(FiltRespParams{});
    EXPECT_EQ(defaults.type, 0);
    EXPECT_EQ(defaults.lowerHz, 500.0f);
    EXPECT_EQ(defaults.upperHz, 1000.0f);
    EXPECT_EQ(defaults.q, 1.0f);
    // The six values all differ, so two fields swapped on the way would show.
    const FiltRespValues v{3, 14, -6.0f, 80.0f, 2500.0f, 0.5f};
    FiltRespParams p;
    FiltRespStore(v, p);
    const FiltRespValues back = FiltRespFromParams(p);
    EXPECT_EQ(back.type, 3);
    EXPECT_EQ(back.kind, 14);
    EXPECT_EQ(back.levelDb, -6.0f);
    EXPECT_EQ(back.lowerHz, 80.0f);
    EXPECT_EQ(back.upperHz, 2500.0f);
    EXPECT_EQ(back.q, 0.5f);
    CTargetFrCurve c;
    FiltRespToCurve(v, c);
    EXPECT_EQ(c.m_kind, 3) << "the builder's kind is the filter type";
    EXPECT_EQ(c.m_type, 14) << "its type the prototype";
    EXPECT_EQ(c.m_level, -6.0f);
    EXPECT_EQ(c.m_lowFreq, 80.0f);
    EXPECT_EQ(c.m_highFreq, 2500.0f);
    EXPECT_EQ(c.m_q, 0.5f);
}

}  // namespace
