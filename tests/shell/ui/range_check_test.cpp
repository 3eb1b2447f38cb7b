/*
 * Checks the numeric input rules for entry fields: the text of the range message, the parsing of
 * floats and integers within bounds, and the display of floats. The parsers report success by
 * their return value and write the result only then, so a caller keeps its old value after a
 * refusal.
 */
#include "shell/ui/range_check.h"

#include <gtest/gtest.h>

namespace {

TEST(RangeCheck, MessagesFormatTheBounds) {
    EXPECT_EQ(RangeMessage(1, 100000, false), "Please enter a number between 1 and 100000.");
    // The bounds are floats, yet they print in short form without the extra digits of single
    // precision.
    EXPECT_EQ(RangeMessage(1e-7f, 1e7f, false), "Please enter a number between 1e-07 and 1e+07.");
    EXPECT_EQ(RangeMessage(-50, 50, false), "Please enter a number between -50 and 50.");
    EXPECT_EQ(RangeMessage(0.0001f, 10000, false), "Please enter a number between 0.0001 and 10000.");
    EXPECT_EQ(RangeMessage(-2000, 2000, true), "Please enter an integer between -2000 and 2000.");
}

TEST(RangeCheck, OnlyFiniteNumbersInsideTheRangePass) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // The whole text must be one finite number. Blanks around it are accepted, but trailing
    // letters, a decimal comma and 1e400, which is too large, are not.
    const Case cases[] = {
        {"1", true, 1.0f},          {" 100000 ", true, 100000.0f}, {"1e5", true, 100000.0f},
        {"0.999", false, 0},        {"100000.1", false, 0},        {"", false, 0},
        {"abc", false, 0},          {"12abc", false, 0},           {"inf", false, 0},
        {"nan", false, 0},          {"1e400", false, 0},           {"5,5", false, 0},
    };
    for (const Case& c : cases) {
        // The start value lies outside the range, so it shows whether a refused text has touched
        // the output.
        float v = -1.0f;
        EXPECT_EQ(RangeParseFloat(c.text, 1.0f, 100000.0f, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -1.0f) << c.text;
    }
    // The bound itself passes in single precision.
    float v = 0.0f;
    // 0.1f is about 0.1000000015, slightly more than the double 0.1. Compared in double precision,
    // the typed bound would fall below its own limit.
    EXPECT_TRUE(RangeParseFloat("0.1", 0.1f, 100000.0f, v));
    EXPECT_TRUE(RangeParseFloat("1e-7", 1e-7f, 1e7f, v));
    int i = 0;
    EXPECT_TRUE(RangeParseInt("-2000", -2000, 2000, i));
    EXPECT_EQ(i, -2000);
    EXPECT_FALSE(RangeParseInt("2001", -2000, 2000, i));
    EXPECT_FALSE(RangeParseInt("1.5", -2000, 2000, i));
    // Still the value from the accepted text; both refusals left it alone.
    EXPECT_EQ(i, -2000);
}

TEST(RangeCheck, FloatsShowWithSixDigits) {
    EXPECT_EQ(RangeFormatFloat(1000.0f), "1000");
    EXPECT_EQ(RangeFormatFloat(5.0f), "5");
    EXPECT_EQ(RangeFormatFloat(1e-7f), "1e-07");
    EXPECT_EQ(RangeFormatFloat(0.70794578f), "0.707946");
}

}  // namespace
