/*
 * Checks how view parameters are loaded into an editable set of values, changed there and stored
 * back. Both tests start from the record that Record() fills, so expected numbers not set in a
 * test come from there.
 */
#include "analyzer/fr_view_par_values.h"

#include <gtest/gtest.h>

namespace {

FrViewParams Record() {
    FrViewParams p;
    p.freqHigh = 15000;
    p.freqLow = 50;
    p.magnRange = 60;
    p.magnTop = 10;
    p.axisType = 2;
    p.smoothing = 9;  // from the menu: no entry of the list
    p.apLevelUnits = 1;
    return p;
}

TEST(FrViewParValues, LoadStoreKeepsAFractionTheListLacks) {
    FrViewParValues v = FrViewParLoad(Record());
    EXPECT_EQ(v.high, 15000);
    EXPECT_EQ(v.low, 50);
    EXPECT_EQ(v.range, 60);
    EXPECT_EQ(v.top, 10);
    EXPECT_EQ(v.axisType, 2);
    EXPECT_EQ(v.fraction, 9);
    EXPECT_EQ(v.units, 1);
    FrViewParams out;
    FrViewParStore(v, out);
    EXPECT_EQ(out.smoothing, 9);  // OK without touching the list keeps 1/9
    // From here the index decides: entry 3 gives 12 in place of the loaded 9.
    v.fractionIndex = 3;          // "1/12 octave"
    FrViewParStore(v, out);
    EXPECT_EQ(out.smoothing, 12);
    EXPECT_EQ(out.apLevelUnits, 1);
    EXPECT_EQ(out.magnTop, 10);
    EXPECT_EQ(out.magnRange, 60);
    EXPECT_EQ(out.axisType, 2);

    // Low at or above high keeps the limits and stores the rest.
    v.low = 20000;
    v.high = 20000;
    // The new top of -5 shows that the rest is still stored when the equal limits, 20000 and
    // 20000, are refused.
    v.top = -5;
    FrViewParStore(v, out);
    EXPECT_EQ(out.freqLow, 50);
    EXPECT_EQ(out.freqHigh, 15000);
    EXPECT_EQ(out.magnTop, -5);
}

TEST(FrViewParValues, ViewAllAndDefault) {
    FrViewParValues v = FrViewParLoad(Record());
    // The limits lie one bin inside 0 and half the rate: 48000 / 16384 = 2.9296875 Hz.
    const float bin = 48000.0f / 16384;
    FrViewParViewAll(v, bin, 48000);
    EXPECT_FLOAT_EQ(v.low, 2.9296875f);
    EXPECT_FLOAT_EQ(v.high, 24000 - 2.9296875f);
    FrViewParViewAll(v, 0.05f, 6400);
    EXPECT_FLOAT_EQ(v.low, 0.1f);  // a bin below 0.1 Hz
    // Half the rate less one bin would be 191999 Hz, so the cap decides.
    FrViewParViewAll(v, 1, 384000);
    EXPECT_FLOAT_EQ(v.high, 100000);  // at most 100 kHz

    FrViewParams d;
    d.freqHigh = 20000;
    d.freqLow = 20;
    d.magnRange = 100;
    d.magnTop = 20;
    d.axisType = 1;
    d.smoothing = 3;
    d.apLevelUnits = 0;
    FrViewParDefault(v, d);
    EXPECT_EQ(v.high, 20000);
    EXPECT_EQ(v.low, 20);
    EXPECT_EQ(v.range, 100);
    EXPECT_EQ(v.top, 20);
    EXPECT_EQ(v.axisType, 1);
    // The list has 3 at index 1, and FrViewParFraction turns that index back into 3.
    EXPECT_EQ(v.fractionIndex, 1);
    EXPECT_EQ(FrViewParFraction(v), 3);
    EXPECT_EQ(v.units, 0);
}

}  // namespace
