// The scaling expressions: results and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/core/expr_parser.h"

namespace {

// Runs ExprParser over texts it must evaluate and texts it must refuse, then ScaleFactorFromText,
// which narrows the result to float. Each error variable starts at a value opposite to the
// expected outcome, so a parser that never wrote it would fail.
struct Good {
    const char* text;
    double value;
};

TEST(ExprParser, Results) {
    // The sign binds tighter than the power, so -2^2 is 4, and powers group from the left: 2^3^2
    // is 8^2 = 64. Underflow to zero is a result, not an error.
    const Good cases[] = {
        {"-2^2", 4.0},        {"2^-2", 0.25},     {"2*-3", -6.0},        {"2^3^2", 64.0},
        {"1e-3", 0.001},      {" 2 * ( 3 + 4 ) ", 14.0}, {"5.", 5.0},    {".5", 0.5},
        {"1", 1.0},           {"-1", -1.0},       {"10-4-3", 3.0},       {"64/4/2", 8.0},
        {"2+3*4", 14.0},      {"(2+3)*4", 20.0},  {"-(2+3)", -5.0},      {"2.5E+2", 250.0},
        {"\t3\n*\n2", 6.0},   {"1e-400", 0.0},    {"0^0", 1.0},          {"-0.5*-(4)", 2.0},
    };
    for (const auto& c : cases) {
        ExprParser parser;
        int error = -1;
        const double v = parser.Evaluate(c.text, error);
        EXPECT_EQ(error, 0) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(ExprParser, Errors) {
    // One digit over the longest number accepted, which has 127.
    const std::string longNumber(128, '1');
    const std::string longestNumber(127, '1');
    const std::string cases[] = {
        "(2)(3)", "--2", "+2", "1e", ".", "", "2+", "(2", longNumber, "(-8)^(1/3)", "10^400", "5/0",
        "2..3", "1e+", "2 3", "*2", "2*", "()", "2)", "1e400", "0^-1", "1e308*10", "a", "   ",
    };
    for (const auto& text : cases) {
        ExprParser parser;
        int error = 0;
        parser.Evaluate(text, error);
        EXPECT_NE(error, 0) << '"' << text << '"';
    }
    ExprParser parser;
    int error = 1;
    EXPECT_EQ(parser.Evaluate(longestNumber, error), std::stod(longestNumber));
    EXPECT_EQ(error, 0);
}

TEST(ExprParser, ScaleFactorNeedsAFloat) {
    float f = 7.0f;
    EXPECT_TRUE(ScaleFactorFromText("-1", f));
    EXPECT_EQ(f, -1.0f);
    EXPECT_TRUE(ScaleFactorFromText("1/3", f));
    EXPECT_EQ(f, static_cast<float>(1.0 / 3.0));
    f = 7.0f;
    // 1e39 fits a double but not a float. A refusal leaves the caller's factor untouched.
    for (const char* text : {"1e39", "-1e39", "5/0", "1e", "10^400"}) {
        EXPECT_FALSE(ScaleFactorFromText(text, f)) << text;
        EXPECT_EQ(f, 7.0f) << text;
    }
    EXPECT_EQ(SorvScaleExpression(), "1");
}

}  // namespace
