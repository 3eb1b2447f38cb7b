/*
 * Checks that number formatting and parsing use a decimal point whatever the C locale says, and
 * that a comma is used or accepted when the caller asks for it. The first test switches the
 * process locale and restores it at the end; the second runs tables and edge cases such as
 * negative zero.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/numbers.h"

TEST(Numbers, FormattingIgnoresTheDesktopLocale) {
    // Under a comma-decimal locale the C library prints "1,5". The locale is
    // installed by scripts/install-deps; without it this test proves nothing.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale changes nothing, so leaving the test here needs no restore.
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"))
        << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale in force does not use a decimal comma";
    EXPECT_EQ(plat::FormatFixed(1.5, 2), "1.50");
    EXPECT_EQ(plat::FormatGeneral(0.000123456, 3), "0.000123");
    EXPECT_EQ(plat::FormatExp(12345.0, 2), "1.23e+04");
    // printf formats too, longer than any small buffer included.
    EXPECT_EQ(plat::FormatPrintf("%5.1f, %8.2f", -60.0, 1000.0), "-60.0,  1000.00");
    // Width 300 is 297 blanks plus the three characters of "0.5".
    EXPECT_EQ(plat::FormatPrintf("%300.1f", 0.5), std::string(297, ' ') + "0.5");
    double d = 0;
    EXPECT_TRUE(plat::ParseDouble(" 2.25 ", d));
    EXPECT_EQ(d, 2.25);
    EXPECT_FALSE(plat::ParseDouble("2,25", d));
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(Numbers, ParseAndSeparator) {
    struct Case {
        const char* text;
        bool comma;
        bool ok;
        double value;
    };
    // "1,5" appears twice because the comma flag alone decides it; trailing letters, empty text
    // and blanks are refused.
    const Case cases[] = {
        {"1e3", false, true, 1000}, {"-0.5", false, true, -0.5}, {"+7", false, true, 7},
        {"1,5", true, true, 1.5},   {"1,5", false, false, 0},    {"", false, false, 0},
        {"12abc", false, false, 0}, {"  ", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0;
        EXPECT_EQ(plat::ParseDouble(c.text, v, c.comma), c.ok);
        // For refused text just the return value is checked, not what v holds.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
    EXPECT_EQ(plat::WithDecimalSeparator(plat::FormatFixed(-3.25, 2), ','), "-3,25");
    EXPECT_EQ(plat::FormatShortest(0.1), "0.1");
    // A negative zero is a zero; a small negative value keeps its sign.
    EXPECT_EQ(plat::FormatGeneral(-0.0), "0");
    EXPECT_EQ(plat::FormatFixed(-0.0, 1), "0.0");
    EXPECT_EQ(plat::FormatShortest(-0.0), "0");
    EXPECT_EQ(plat::FormatExp(-0.0, 1), "0.0e+00");
    // Nine places down, the value is still not zero, so the sign must survive.
    EXPECT_EQ(plat::FormatGeneral(-1e-9), "-1e-09");
    int i = 0;
    EXPECT_TRUE(plat::ParseInt("42", i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(plat::ParseInt("4.2", i));
}
