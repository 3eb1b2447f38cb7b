/*
 * Checks the colour map functions: single values of the jet curve, whole tables of 250 entries in
 * both directions, and tables cut into blocks of one colour. The stepped tables are compared with
 * plain ones filled from the same map.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/ui/color_map.h"

namespace {
constexpr ColorRef Rgb(int r, int g, int b) { return MakeColorRef(r, g, b); }
}  // namespace

// Below 0 the result is black and above 1 it is white, while 0 and 1 themselves still belong to
// the curve. Fractions are cut off: a channel at half of 255 is 127.5 and gives 127.
TEST(ColorMap, ValueClosedForms) {
    struct Case {
        float x;
        ColorRef c;
    };
    const Case cases[] = {
        {-0.0001f, Rgb(0, 0, 0)},       {0.0f, Rgb(0, 0, 127)},      {0.0625f, Rgb(0, 0, 191)},
        {0.125f, Rgb(0, 0, 255)},       {0.25f, Rgb(0, 127, 255)},   {0.375f, Rgb(0, 255, 255)},
        {0.5f, Rgb(127, 255, 127)},     {0.625f, Rgb(255, 255, 0)},  {0.75f, Rgb(255, 127, 0)},
        {0.875f, Rgb(255, 0, 0)},       {1.0f, Rgb(127, 0, 0)},      {1.0001f, Rgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ColorMapValue(c.x), c.c);
    }
}

TEST(ColorMap, FillEndsAndReversal) {
    ColorMapTable t{}, r{};
    ColorMapFill(t, kColorMapGrey, false);
    EXPECT_EQ(t[0], Rgb(0, 0, 0));
    EXPECT_EQ(t[249], Rgb(244, 244, 244));
    ColorMapFill(t, kColorMapCool, false);
    EXPECT_EQ(t[0], Rgb(0, 255, 255));
    EXPECT_EQ(t[249], Rgb(255, 0, 255));
    ColorMapFill(t, kColorMapCopper, false);
    EXPECT_EQ(t[0], Rgb(0, 0, 0));
    // step 249: b = 244.117..., R = 255 (clamped), G = 190, B = 121
    EXPECT_EQ(t[249], Rgb(255, 190, 121));
    ColorMapFill(t, kColorMapJet, false);
    EXPECT_EQ(t[0], Rgb(0, 0, 127));
    // Entry 125 of 250 stands for the value 0.5.
    EXPECT_EQ(t[125], ColorMapValue(0.5f));
    ColorMapFill(r, kColorMapJet, true);
    for (int i = 0; i < kColorMapSize; ++i) EXPECT_EQ(r[249 - i], t[i]) << i;
}

TEST(ColorMap, SteppedBlocks) {
    for (int n : {13, 10}) {
        SCOPED_TRACE(n);
        // The block length is the whole part of 250 / n: 19 for 13 levels, 25 for 10.
        const int len = n == 13 ? 19 : 25;
        ColorMapTable plain{}, t{};
        ColorMapFill(plain, kColorMapJet, true);
        ColorMapFillStepped(t, kColorMapJet, true, n);
        // Integer division finds the first entry of a block: for i = 40 and length 19, 40 / 19 = 2
        // and 2 * 19 = 38, so entry 40 has the colour of 38.
        for (int i = 0; i < kColorMapSize; ++i) EXPECT_EQ(t[i], plain[i / len * len]) << i;
        std::set<ColorRef> distinct(t.begin(), t.end());
        // Rounded up, 13 levels give 14 colours, since 13 * 19 = 247 leaves three entries over; 10
        // levels fit exactly.
        EXPECT_EQ(distinct.size(), std::size_t((kColorMapSize + len - 1) / len));
    }
    ColorMapTable t{};
    ColorMapFillStepped(t, kColorMapGrey, false, 13);
    EXPECT_EQ(t[18], t[0]);
    EXPECT_NE(t[19], t[18]);
    EXPECT_EQ(t[247], t[249]);  // the last block: 247 .. 249
    EXPECT_NE(t[246], t[247]);
    ColorMapFillStepped(t, kColorMapGrey, false, 0);  // limited to one level
    EXPECT_EQ(t[249], t[0]);
}
