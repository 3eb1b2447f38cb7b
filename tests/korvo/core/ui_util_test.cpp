// Korvo's window-free graph helpers against the tables and rules they come from.
#include "korvo/core/korvo_ui_util.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One row joins a spin table's four functions with the entries expected of it, so a single test
// can walk tables that share no type.
struct Table {
    int (*size)();
    const float* (*get)();
    float (*lower)(float);
    float (*higher)(float);
    std::vector<float> values;
};

// Nine multiples in each of five decades and the closing 100,000 make 46 entries.
std::vector<float> Table4() {
    std::vector<float> v;
    for (float d : {1.f, 10.f, 100.f, 1000.f, 10000.f})
        for (int m = 1; m <= 9; ++m) v.push_back(m * d);
    v.push_back(100000);
    return v;
}

const Table kTables[] = {
    {KorvoSpinTable1Size, KorvoSpinTable1Get, KorvoSpinTable1Lower, KorvoSpinTable1Higher,
     {5, 10, 20, 50, 90, 180, 360, 720}},
    {KorvoSpinTable2Size, KorvoSpinTable2Get, KorvoSpinTable2Lower, KorvoSpinTable2Higher,
     {0.1f, 0.2f, 0.5f, 1,  2,  3,  4,   5,   6,   7,   8,   9,   10,  15,  20,  25,  30, 35,
      40,   45,   50,   60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 190, 200}},
    {KorvoSpinTable3Size, KorvoSpinTable3Get, KorvoSpinTable3Lower, KorvoSpinTable3Higher,
     {5,     10,    20,    30,    40,    50,    60,    70,    80,    90,    100,   200,   300,   400,   500,
      600,   700,   800,   900,   1000,  2000,  3000,  4000,  5000,  6000,  7000,  8000,  9000,  10000, 15000,
      20000, 25000, 30000, 35000, 40000, 45000, 50000, 55000, 60000, 65000, 70000, 75000, 80000, 85000, 90000}},
    {KorvoSpinTable4Size, KorvoSpinTable4Get, KorvoSpinTable4Lower, KorvoSpinTable4Higher, Table4()},
};

TEST(KorvoSpinTables, EntriesAndStepsEverywhere) {
    const int sizes[] = {8, 35, 45, 46};
    for (int t = 0; t < 4; ++t) {
        const Table& table = kTables[t];
        SCOPED_TRACE(t + 1);
        ASSERT_EQ(table.size(), sizes[t]);
        const std::vector<float>& v = table.values;
        // The expected list is checked against the size as well, because the loops index both and
        // a slip in the list would otherwise read past its end.
        ASSERT_EQ(static_cast<int>(v.size()), sizes[t]);
        for (int i = 0; i < sizes[t]; ++i) EXPECT_FLOAT_EQ(table.get()[i], v[static_cast<std::size_t>(i)]);
        const float first = v.front(), last = v.back();
        // At and beyond both ends.
        EXPECT_EQ(table.lower(first), first);
        EXPECT_EQ(table.lower(first / 2), first);
        EXPECT_EQ(table.higher(last), last);
        EXPECT_EQ(table.higher(last * 2), last);
        // On an entry and between two: strictly below, strictly above.
        for (std::size_t i = 1; i + 1 < v.size(); ++i) {
            // Exact comparison is right here: the step functions hand back a table entry, not a
            // computed value.
            EXPECT_EQ(table.lower(v[i]), v[i - 1]);
            EXPECT_EQ(table.higher(v[i]), v[i + 1]);
            const float mid = (v[i] + v[i + 1]) / 2;
            EXPECT_EQ(table.lower(mid), v[i]);
            EXPECT_EQ(table.higher(mid), v[i + 1]);
        }
    }
    EXPECT_FLOAT_EQ(KorvoSpinTable2Lower(0.1f), 0.1f);
    EXPECT_EQ(KorvoSpinTable2Higher(200), 200);
    EXPECT_EQ(KorvoSpinTable2Higher(170), 190);  // no 180 in the level table
    EXPECT_EQ(KorvoSpinTable4Lower(20), 10);
    EXPECT_EQ(KorvoSpinTable4Higher(20), 30);
    EXPECT_EQ(KorvoSpinTable4Higher(25), 30);
}

TEST(KorvoRoundUp, GrainsByStep) {
    struct Case {
        float x, step, expect;
    } cases[] = {
        {87.3f, 5, 90},     {87.3f, 0.7f, 87.4f}, {2.345f, 0.05f, 2.35f}, {87.3f, 20, 100}, {87.3f, 10, 90},
        {87.3f, 1, 88},     {87.31f, 0.1f, 87.4f}, {0.0012f, 0.001f, 0.002f},
        {90, 5, 90},        {87.4f, 0.7f, 87.4f},  {-87.3f, 5, -85},  // a multiple stays; negatives round up
    };
    for (const Case& c : cases) EXPECT_NEAR(KorvoRoundUp(c.x, c.step), c.expect, 1e-4) << c.x << " step " << c.step;
}

// The result is the smallest power of ten not below the magnitude: 12 gives 100, 1.05 gives 10,
// and 1 stays. The sign is dropped. Results are held between 1e-12 and 1e12, which gives zero,
// having no power of its own, the lower limit.
TEST(KorvoNiceValue, PowersOfTenFromBelow) {
    struct Case {
        float x, expect;
    } cases[] = {{0.35f, 1}, {1.0f, 1}, {12, 100}, {-12, 100}, {0, 1e-12f}, {1e13f, 1e12f}, {1e12f, 1e12f},
                 {0.1f, 0.1f}, {1.05f, 10}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(KorvoNiceValue(c.x), c.expect) << c.x;
}

// Values just under a power of ten read as that power: 0.099 is 0.1 and 0.0099 is 0.01, while
// 0.0098 keeps a third decimal as 0.010. The sign does not change the number of decimals, and 1e-8
// is too small for them and takes the exponent form.
TEST(KorvoFormatNumber, DecimalsByMagnitudeAndSign) {
    struct Case {
        float x;
        const char* expect;
    } cases[] = {
        {0, "0.0"},          {0.099f, "0.1"},         {-0.099f, "-0.1"},      {1234.56f, "1234.6"},
        {0.05f, "0.05"},     {0.0099f, "0.01"},       {0.0098f, "0.010"},     {0.00099f, "0.001"},
        {0.0004f, "0.0004"}, {0.000099f, "0.0001"},   {9.9e-6f, "0.00001"},   {9.9e-7f, "0.000001"},
        {-9.9e-7f, "-0.000001"}, {1e-8f, "1e-08"},    {-1e-8f, "-1e-08"},
    };
    for (const Case& c : cases) {
        std::string s;
        KorvoFormatNumber(s, c.x);
        EXPECT_EQ(s, c.expect) << c.x;
    }
}

TEST(KorvoLogSpace, EndsAndEvenLogSteps) {
    float out[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(KorvoLogSpace(3, out, 1, 100), 3);
    EXPECT_FLOAT_EQ(out[0], 1);
    EXPECT_FLOAT_EQ(out[1], 10);
    EXPECT_FLOAT_EQ(out[2], 100);
    EXPECT_EQ(KorvoLogSpace(5, out, 0.2f, 20), 5);
    // 0.2 to 20 is two decades in four steps, so each point is the one before times 10^0.5, about
    // 3.162.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], 0.2 * std::pow(10.0, i * 0.5), 1e-5 * out[i]);
    float one[2] = {-1, -1};
    EXPECT_EQ(KorvoLogSpace(1, one, 3, 30), 1);
    // A count of 0 still writes the start and returns 1, so the buffer needs room for one value
    // even then.
    EXPECT_EQ(KorvoLogSpace(0, one, 4, 30), 1);
    EXPECT_EQ(one[0], 4);
    EXPECT_EQ(one[1], -1);  // nothing past the first
}

TEST(KorvoFileNamePart, AfterTheLastSlash) {
    EXPECT_EQ(KorvoFileNamePart("/home/u/meas/woofer.hsw"), "woofer.hsw");
    EXPECT_EQ(KorvoFileNamePart("woofer.hsw"), "woofer.hsw");
    EXPECT_EQ(KorvoFileNamePart("dir/"), "");
    EXPECT_EQ(KorvoFileNamePart("a\\b.hsw"), "a\\b.hsw");  // a backslash is part of a name here
    EXPECT_EQ(KorvoFileNamePart(""), "");
}

// A power of two gives its neighbours and not itself: 4 leads to 8 and 2. Zero stands for no
// answer: nothing lies below 1, and the power above 0x80000000 does not fit in 32 bits.
TEST(KorvoPow2, StrictlyAboveAndBelow) {
    struct Case {
        unsigned n, next, prev;
    } cases[] = {{0, 1, 0},      {1, 2, 0},       {2, 4, 1},          {3, 4, 2},
                 {4, 8, 2},      {5, 8, 4},       {1000, 1024, 512},  {1024, 2048, 512},
                 {0x80000000u, 0, 0x40000000u},   {0xFFFFFFFFu, 0, 0x80000000u}};
    for (const Case& c : cases) {
        EXPECT_EQ(KorvoNextPow2(c.n), c.next) << c.n;
        EXPECT_EQ(KorvoPrevPow2(c.n), c.prev) << c.n;
    }
}

}  // namespace
