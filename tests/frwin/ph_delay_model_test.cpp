// The phase-delay values: spin steps, limits and the validation of the edit.
#include <gtest/gtest.h>

#include "frwin/ph_delay_model.h"
#include "shell/core/sorv_records.h"

namespace {

TEST(PhDelayValues, SpinStepsAndLimits) {
    PhDelayValues v;
    // Three steps up from the default delay give 0.03, so one step is 0.01 ms and a new
    // PhDelayValues starts at zero.
    for (int i = 0; i < 3; ++i) PhDelaySpin(v, true);
    EXPECT_NEAR(v.delayMs, 0.03f, 1e-6f);
    EXPECT_EQ(PhDelayText(v), "0.03");
    PhDelaySpin(v, false);
    EXPECT_NEAR(v.delayMs, 0.02f, 1e-6f);

    // A step outward at either limit leaves exactly the limit, hence the exact comparison here and
    // the tolerance above.
    v.delayMs = kPhDelayLimitMs;
    PhDelaySpin(v, true);
    EXPECT_EQ(v.delayMs, kPhDelayLimitMs);
    v.delayMs = -kPhDelayLimitMs;
    PhDelaySpin(v, false);
    EXPECT_EQ(v.delayMs, -kPhDelayLimitMs);
}

TEST(PhDelayValues, ReadAcceptsOnlyDelaysInRange) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"1.25", true, 1.25f},     {" -10000 ", true, -10000.0f}, {"10000", true, 10000.0f},
        {"10000.5", false, 7.0f},  {"-10001", false, 7.0f},       {"abc", false, 7.0f},
        {"", false, 7.0f},         {"nan", false, 7.0f},          {"1,5", false, 7.0f},
    };
    for (const Case& c : cases) {
        // Seven is none of the accepted values, so a refused text that still wrote to the delay
        // would show. Both limits are accepted, blanks around the number are allowed, and a
        // decimal comma refuses the whole text.
        PhDelayValues v{7.0f};
        EXPECT_EQ(PhDelayRead(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v.delayMs, c.value) << c.text;
    }
}

TEST(PhDelayValues, StoredInTheAnalysisParameters) {
    PirAnalysisParams p;
    p.phaseDelayMs = 3.5f;
    PhDelayValues v = PhDelayFromParams(p);
    EXPECT_EQ(v.delayMs, 3.5f);
    v.delayMs = -2.0f;
    PhDelayStore(v, p);
    EXPECT_EQ(p.phaseDelayMs, -2.0f);
}

}  // namespace
