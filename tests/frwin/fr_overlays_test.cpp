// Overlays and targets of the smoothed response without a window: freezing,
// the arithmetic with overlays against its closed forms, targets from a
// filter against the second-order maximally flat low-pass, and .sfo sets
// written byte by byte here from the file's layout.
#include "frwin/fr_overlays.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "frwin/fr_model.h"
#include "shell/core/filt_resp.h"
#include "shell/core/target_fr_curve.h"
#include "tests/support/named_pipe.h"

namespace {

// A full curve in these tests. AddOverlay takes it whole, while the loader test below refuses a
// record of 721 points.
constexpr int kPoints = 720;

// The arrays are globals shared by the model and the set functions, so they are emptied on both
// sides of a test and inside loops that count records.
void ClearArrays() {
    for (FrOverlayArray* a : {&theMagOverlays, &thePhaseOverlays, &theGroupDelayOverlays}) a->clear();
    theFrTargetsMag.clear();
    theFrTargetsPhase.clear();
}

struct Overlays : ::testing::Test {
    void SetUp() override { ClearArrays(); }
    void TearDown() override { ClearArrays(); }

    // A model whose curves are known: a log grid from 10 Hz to 20 kHz, the
    // magnitude 0.01·i dB, the phases ±i/10 degrees, the group delay i ms.
    static FrModel Curves(int plotType) {
        FrModel m;
        m.plotType = plotType;
        m.pointCount = kPoints;
        m.sourceName = "woofer.pir";
        m.timeBandwidthLimit = 50.0f;
        for (auto* v : {&m.grid, &m.magnitude, &m.unwrappedPhase, &m.wrappedPhase, &m.groupDelay}) v->resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            // Dividing by kPoints - 1 puts the last point on the upper end: i = 0 gives 10 Hz and
            // i = 719 gives 10·2000 = 20000 Hz.
            m.grid[i] = static_cast<float>(10.0 * std::pow(2000.0, i / double(kPoints - 1)));
            m.magnitude[i] = 0.01f * i;
            // The two phases have opposite signs so that a test can tell which one was frozen: at
            // point 100 the wrapped phase is -10 and the unwrapped one +10.
            m.wrappedPhase[i] = -0.1f * i;
            m.unwrappedPhase[i] = 0.1f * i;
            m.groupDelay[i] = static_cast<float>(i);
        }
        return m;
    }
};

TEST_F(Overlays, FreezeTakesTheRangeOfTheDisplayedCurve) {
    struct Case {
        // The range is half open: 700 to 720 freezes 20 points, the last being 719.
        int first, end;
        bool added;
    };
    // Empty and reversed ranges add nothing, nor do ranges that start below 0 or end past the
    // model's 720 points. A single point is enough.
    for (const Case& c : {Case{0, 720, true}, Case{700, 720, true}, Case{0, 1, true}, Case{0, 0, false},
                          Case{5, 5, false}, Case{10, 5, false}, Case{-1, 10, false}, Case{0, 721, false}}) {
        ClearArrays();
        FrModel m = Curves(1);
        EXPECT_EQ(m.AddOverlay(c.first, c.end), c.added) << c.first << " " << c.end;
        ASSERT_EQ(theMagOverlays.size(), c.added ? 1u : 0u);
        // A refused range leaves no record to look at.
        if (!c.added) continue;
        const CSavedFr& o = *theMagOverlays[0];
        EXPECT_EQ(o.count, c.end - c.first);
        EXPECT_EQ(o.freq[0], m.grid[c.first]);
        EXPECT_EQ(o.value[o.count - 1], m.magnitude[c.end - 1]);
        EXPECT_EQ(o.plotType, 1);
        EXPECT_EQ(o.visible, 1);
        EXPECT_EQ(o.timeBandwidthLimit, 50.0f);
        EXPECT_EQ(o.name, "woofer.pir");
        EXPECT_EQ(o.phase[o.count - 1], 0.0f) << "no phase outside the magnitude-and-phase plot";
    }
    // Each plot type freezes its own curve into its own array; only type 3 keeps the phase.
    FrModel m = Curves(3);
    // The last case above added nothing, so this is the one record in the magnitude array. Type 3
    // shares that array with type 1.
    ASSERT_TRUE(m.AddOverlay(0, 720));
    EXPECT_EQ(theMagOverlays.back()->phase[100], m.wrappedPhase[100]);
    m.plotType = 2;
    // The phase plot freezes the curve that is displayed, so the unwrap flag decides between the
    // two phase vectors.
    m.unwrap = true;
    ASSERT_TRUE(m.AddOverlay(0, 720));
    EXPECT_EQ(thePhaseOverlays.back()->value[100], m.unwrappedPhase[100]);
    m.unwrap = false;
    ASSERT_TRUE(m.AddOverlay(0, 720));
    EXPECT_EQ(thePhaseOverlays.back()->value[100], m.wrappedPhase[100]);
    m.plotType = 4;
    ASSERT_TRUE(m.AddOverlay(0, 720));
    EXPECT_EQ(theGroupDelayOverlays.back()->value[100], 100.0f);
}

TEST_F(Overlays, ColoursCycleAndReplaceKeepsTheColour) {
    FrModel m = Curves(1);
    // The colour index is the number of overlays already there, modulo 15: the fifteenth overlay
    // gets 14 and the sixteenth starts again at 0.
    for (int k = 0; k < 16; ++k) ASSERT_TRUE(m.AddOverlay(0, kPoints));
    EXPECT_EQ(theMagOverlays[14]->colorIndex, 14);
    EXPECT_EQ(theMagOverlays[15]->colorIndex, 0) << "the sixteenth overlay";
    // 9 is not the index this position would get by counting, so a replacement that assigned a new
    // colour would be noticed.
    theMagOverlays[3]->colorIndex = 9;
    m.magnitude[0] = -42.0f;
    m.sourceName = "tweeter.pir";
    EXPECT_TRUE(m.ReplaceOverlay(3));
    EXPECT_EQ(theMagOverlays[3]->colorIndex, 9);
    EXPECT_EQ(theMagOverlays[3]->value[0], -42.0f);
    EXPECT_EQ(theMagOverlays[3]->name, "tweeter.pir");
    // With sixteen overlays the valid indices are 0 to 15. An index on either side is refused with
    // false.
    EXPECT_FALSE(m.ReplaceOverlay(16));
    EXPECT_FALSE(m.ReplaceOverlay(-1));
    EXPECT_TRUE(m.DeleteLastOverlay());
    EXPECT_EQ(theMagOverlays.size(), 15u);
    EXPECT_TRUE(m.DeleteAllOverlays());
    // Deleting from an empty array reports false, which tells the caller that nothing changed.
    EXPECT_FALSE(m.DeleteLastOverlay());
}

TEST_F(Overlays, SubtractionsHideTheOverlayAndGoRelative) {
    for (bool from : {false, true}) {
        ClearArrays();
        FrModel m = Curves(1);
        ASSERT_TRUE(m.AddOverlay(0, kPoints));
        // A flat 1 dB overlay makes the direction of the subtraction visible at point 300, where
        // the curve is 3 dB: 3 - 1 = 2 one way and 1 - 3 = -2 the other.
        theMagOverlays[0]->value.fill(1.0f);
        std::string message;
        ASSERT_TRUE(from ? m.SubtractFromOverlay(message) : m.SubtractOverlay(message)) << message;
        EXPECT_FLOAT_EQ(m.magnitude[300], from ? 1.0f - 3.0f : 3.0f - 1.0f);
        EXPECT_EQ(theMagOverlays[0]->visible, 0);
        EXPECT_TRUE(m.relativeLevel);
        EXPECT_TRUE(m.fitMagnitudePending);
        // The first subtraction hid its overlay, so the second finds no visible one. None and
        // several give the same message.
        EXPECT_FALSE(m.SubtractOverlay(message));
        EXPECT_EQ(message, "You must have only one visible overlay!");
    }
    // Only the magnitude plot subtracts.
    for (int type : {2, 3, 4}) {
        // The overlay left from the loop is hidden, yet the message is about the plot type, so the
        // plot type is tested before the overlays are counted.
        FrModel m = Curves(type);
        std::string message;
        EXPECT_FALSE(m.SubtractOverlay(message));
        EXPECT_EQ(message, "This operation valid only for magnitude (+phase) plot!") << type;
    }
}

TEST_F(Overlays, CompatibilityToleratesATenthOfAHertzFirstAndOneHertzLast) {
    struct Case {
        float firstShift, lastShift;
        int count;
        bool ok;
    };
    // The tolerance is absolute, not relative: 0.1 Hz at the 10 Hz end and 1 Hz at the 20 kHz end,
    // where a shift of exactly 1 Hz still passes. One point fewer is refused without a shift; the
    // last frequency is then about 210 Hz lower.
    for (const Case& c : {Case{0.09f, 0, kPoints, true}, Case{0.11f, 0, kPoints, false}, Case{0, 1.0f, kPoints, true},
                          Case{0, 1.5f, kPoints, false}, Case{0, 0, kPoints - 1, false}}) {
        ClearArrays();
        FrModel m = Curves(1);
        ASSERT_TRUE(m.AddOverlay(0, c.count));
        // The frozen frequencies are moved in the record itself, so the model's grid stays as it
        // was and the difference is exactly the shift under test.
        theMagOverlays[0]->freq[0] += c.firstShift;
        theMagOverlays[0]->freq[c.count - 1] += c.lastShift;
        std::string message;
        EXPECT_EQ(m.SubtractOverlay(message), c.ok) << c.firstShift << " " << c.lastShift << " " << c.count;
        if (!c.ok) EXPECT_EQ(message, "Overlay and current plot differ in frequency!");
    }
}

TEST_F(Overlays, MergesReplaceTheirSideOfTheCursor) {
    FrModel m = Curves(3);
    ASSERT_TRUE(m.AddOverlay(0, kPoints));
    CSavedFr& o = *theMagOverlays[0];
    // The live magnitude is not negative and the live wrapped phase not positive, so -5 and 33 can
    // have come from the overlay alone.
    o.value.fill(-5.0f);
    o.phase.fill(33.0f);
    std::string message;
    // Below replaces points 0 to 99. The cursor's own point keeps its 0.01·100 = 1 dB.
    m.cursor = 100;
    ASSERT_TRUE(m.MergeOverlayBelowCursor(message));
    EXPECT_EQ(m.magnitude[99], -5.0f);
    EXPECT_EQ(m.wrappedPhase[99], 33.0f);
    EXPECT_FLOAT_EQ(m.magnitude[100], 1.0f);
    // Above replaces point 600 onwards, including the cursor's own. Point 599 still has 5.99 dB,
    // and the two merges leave the stretch between them untouched.
    m.cursor = 600;
    ASSERT_TRUE(m.MergeOverlayAboveCursor(message));
    EXPECT_FLOAT_EQ(m.magnitude[599], 5.99f);
    EXPECT_EQ(m.magnitude[600], -5.0f);
    // A merge leaves the overlay visible, unlike a subtraction.
    EXPECT_EQ(o.visible, 1);
    // Nothing to merge at the ends.
    for (int cursor : {0, kPoints - 1, kPoints}) {
        m.cursor = cursor;
        EXPECT_FALSE(m.MergeOverlayBelowCursor(message));
        EXPECT_EQ(message, "");
    }
    // A record frozen in magnitude alone has no phase to give.
    o.plotType = 1;
    m.cursor = 100;
    // The earlier merge put 33 here. A value found neither in the overlay nor in the live curve
    // shows whether the phase is written again.
    m.wrappedPhase[0] = 7.0f;
    ASSERT_TRUE(m.MergeOverlayBelowCursor(message));
    EXPECT_EQ(m.wrappedPhase[0], 7.0f);
    // Phase and group-delay plots have no magnitude to merge into, and unlike the cursor cases
    // this refusal has a message.
    for (int type : {2, 4}) {
        m.plotType = type;
        EXPECT_FALSE(m.MergeOverlayAboveCursor(message));
        EXPECT_EQ(message, "This operation valid only for magnitude plot!");
    }
}

TEST_F(Overlays, PowerAverageIsTheMeanOfPowers) {
    FrModel m = Curves(1);
    std::string message;
    EXPECT_FALSE(m.PowerAverageOverlays(message));
    EXPECT_EQ(message, "You must have one or more visible overlays!");
    ASSERT_TRUE(m.AddOverlay(0, kPoints));
    theMagOverlays[0]->value.fill(10.0f);
    // As powers these two levels are 1e-16 and 1e-17. Their mean is far below the limit, so the
    // result is the fixed floor of -200 dB and not the logarithm of the mean.
    theMagOverlays[0]->value[5] = -160.0f;
    m.magnitude[5] = -170.0f;
    ASSERT_TRUE(m.PowerAverageOverlays(message)) << message;
    ASSERT_EQ(theMagOverlays.size(), 2u) << "the current curve frozen first";
    for (int i : {0, 300, 719}) {
        const double l = 0.01 * i;
        // Powers are averaged, not decibels. At point 0 the overlay's 10 dB and the curve's 0 dB
        // are powers 10 and 1, with mean 5.5 or about 7.4 dB, where averaging the levels would
        // give 5 dB.
        EXPECT_NEAR(m.magnitude[i], 10 * std::log10((std::pow(10.0, 1.0) + std::pow(10.0, l / 10)) / 2), 1e-4);
    }
    EXPECT_EQ(m.magnitude[5], -200.0f) << "a mean below 1e-10";
    // A hidden overlay stays out; another plot type refuses.
    theMagOverlays[0]->visible = 0;
    theMagOverlays[1]->visible = 0;
    EXPECT_FALSE(m.PowerAverageOverlays(message));
    // Both overlays are still hidden, but the message names the plot type: that test comes first
    // here too.
    m.plotType = 3;
    EXPECT_FALSE(m.PowerAverageOverlays(message));
    EXPECT_EQ(message, "This operation valid only for magnitude plot!");
}

TEST_F(Overlays, TargetsGoToTheArrayOfThePlotType) {
    // The two vectors hold different constants, so the value stored in a target shows which one
    // was taken.
    std::vector<float> mag(kPoints, 3.0f), phase(kPoints, -45.0f);
    FrModel m = Curves(4);
    // No frequencies or count are passed: a filter target uses the model's grid, so the arrays
    // need a value for each of its points. On the group-delay plot both adding and deleting return
    // false.
    EXPECT_FALSE(m.AddTargetFromFilter(mag.data(), phase.data()));
    EXPECT_FALSE(m.DeleteTargets());
    m.plotType = 2;
    ASSERT_TRUE(m.AddTargetFromFilter(mag.data(), phase.data()));
    ASSERT_EQ(theFrTargetsPhase.size(), 1u);
    EXPECT_EQ(theFrTargetsPhase[0]->m_value[10], -45.0f);
    EXPECT_EQ(theFrTargetsPhase[0]->m_name, "TargetResponse");
    m.plotType = 3;
    // A target from a file brings its own frequencies and count, independent of the model's grid.
    // Just the first two values of the longer vectors belong to it.
    const float f[] = {100.0f, 1000.0f};
    ASSERT_TRUE(m.AddTargetFromFile(f, mag.data(), phase.data(), 2));
    ASSERT_EQ(theFrTargetsMag.size(), 1u);
    const CTargetFr& t = *theFrTargetsMag[0];
    EXPECT_EQ(t.m_count, 2);
    EXPECT_EQ(t.m_freq[1], 1000.0f);
    EXPECT_EQ(t.m_value[1], 3.0f);
    EXPECT_EQ(t.m_name, "UserTargetResponse");
    EXPECT_EQ(t.m_plotType, 3);
    // Deleting empties the array of the current plot type alone, so the phase target from before
    // is still there.
    EXPECT_TRUE(m.DeleteTargets());
    EXPECT_TRUE(theFrTargetsMag.empty());
    EXPECT_EQ(theFrTargetsPhase.size(), 1u);
}

// The dialog's values for a second-order maximally flat low-pass at 1 kHz:
// |H|² = 1/(1 + x⁴) and arg H = −atan2(√2·x, 1 − x²) with x = f/1000.
TEST_F(Overlays, FilterTargetIsTheSecondOrderButterworthLowPass) {
    FiltRespValues v;
    v.type = 0;
    v.kind = 2;  // "03. Butterworth - II order"
    v.upperHz = 1000.0f;
    v.lowerHz = 300.0f;
    v.levelDb = 0.0f;
    // An empty text means that the values are accepted; otherwise the text would be the reason.
    ASSERT_EQ(FiltRespCheck(v), "");
    FrModel m = Curves(1);
    CTargetFrCurve curve;
    FiltRespToCurve(v, curve);
    // The curve is computed on the model's own grid, so that index i of the target belongs to
    // grid[i] in the comparison below.
    ASSERT_TRUE(curve.MakeFilterCurveFr(m.grid.data(), m.pointCount));
    ASSERT_TRUE(m.AddTargetFromFilter(curve.m_magDb.data(), curve.m_phaseDeg.data()));
    // The same curve is added twice because the plot type selects what is kept: the magnitude
    // under type 1, the phase under type 2.
    m.plotType = 2;
    ASSERT_TRUE(m.AddTargetFromFilter(curve.m_magDb.data(), curve.m_phaseDeg.data()));
    const CTargetFr& mag = *theFrTargetsMag[0];
    const CTargetFr& ph = *theFrTargetsPhase[0];
    for (int i = 0; i < kPoints; ++i) {
        const double x = m.grid[i] / 1000.0;
        // At x = 1 the formula gives 10·log10(1/2), about -3.01 dB.
        ASSERT_NEAR(mag.m_value[i], 10 * std::log10(1 / (1 + std::pow(x, 4))), 1e-3) << m.grid[i];
        // Above 1 kHz the term 1 - x² turns negative. Using atan2 keeps the phase falling from -90
        // degrees at x = 1 towards -180, where a plain arctangent of the quotient would jump.
        const double expected = -std::atan2(std::sqrt(2.0) * x, 1 - x * x) * 180 / M_PI;
        // The remainder drops whole turns, so a phase of 190 degrees matches an expected -170.
        ASSERT_NEAR(std::remainder(ph.m_value[i] - expected, 360.0), 0.0, 1e-2) << m.grid[i];
    }
}

// ---- .sfo sets ----

struct Bytes {
    std::string s;
    // The length is passed because the signature contains a zero byte, at which appending a plain
    // C string would stop.
    Bytes& Raw(const char* p, std::size_t n) {
        s.append(p, n);
        return *this;
    }
    Bytes& I(std::int32_t v) {
        // The low byte goes first whatever the host's byte order: 256 becomes 00 01 00 00. The
        // cast to unsigned keeps the shift of a negative value well defined.
        for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
        return *this;
    }
    // A float is stored as its 32 bits: 1.0 is 0x3F800000 and is written 00 00 80 3F.
    Bytes& F(float v) { return I(std::bit_cast<std::int32_t>(v)); }
};

// The defaults make a valid record, so a test can spoil a single field. The count is separate from
// the vectors' sizes, and a test that changes one must change the other to keep the record
// consistent.
struct RecordSpec {
    std::int32_t plotType = 3, count = 2, visible = 1, color = 4;
    float limit = 25.0f;
    std::vector<float> freq{100, 200}, value{1, 2}, phase{-10, -20};
    // The marker is -2 and not -1 because -1 is itself a bad length that a test has to write.
    std::int32_t nameLength = -2;  // -2: the name's own length
    std::string name = "bass";
};

// A file from the layout: header, then each record as it is given.
std::string SfoFile(int fileType, const std::vector<RecordSpec>& records, std::int32_t count = -2,
                    std::int32_t version = 256) {
    Bytes b;
    // The header takes 16 bytes. As with the name length, a count of -2 stands for the true number
    // of records.
    b.Raw("SFO\0", 4).I(version).I(fileType).I(count == -2 ? static_cast<std::int32_t>(records.size()) : count);
    for (const RecordSpec& r : records) {
        b.I(r.plotType).I(r.count).I(r.visible).I(r.color).F(r.limit);
        for (float f : r.freq) b.F(f);
        for (float v : r.value) b.F(v);
        // Phases are written for file types 1 and 3 alone. This follows the type in the header,
        // not the record's own plot type.
        if (fileType == 1 || fileType == 3)
            for (float p : r.phase) b.F(p);
        // The name follows its length with no terminating zero. A default record in a type 3 file
        // takes 20 + 24 + 4 + 4 = 52 bytes.
        b.I(r.nameLength == -2 ? static_cast<std::int32_t>(r.name.size()) : r.nameLength);
        b.s += r.name;
    }
    return b.s;
}

struct SfoSets : Overlays {
    std::filesystem::path Write(const std::string& bytes) {
        // The process id keeps test processes running side by side apart. Within one process the
        // path is the same at each call, so a new file overwrites the last, and a path returned
        // earlier then leads to the new contents.
        const auto path = std::filesystem::temp_directory_path() / ("sfo_" + std::to_string(::getpid()) + ".sfo");
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(path);
        return path;
    }
    void TearDown() override {
        // A path may be listed several times; removing a file that is already gone does no harm.
        for (const auto& p : files) std::filesystem::remove(p);
        Overlays::TearDown();
    }
    std::vector<std::filesystem::path> files;
};

TEST_F(SfoSets, FilesLoadToTheirRecordsAndSaveBackIdentical) {
    for (int type : {1, 2, 3, 4}) {
        ClearArrays();
        RecordSpec a, b, c;
        a.plotType = b.plotType = c.plotType = type;
        // The second record gathers the small extremes: hidden, the last colour, an empty name and
        // a single point. The third has a long name.
        b.visible = 0;
        b.color = 14;
        b.name = "";
        b.count = 1;
        b.freq = {20};
        b.value = {-3.5f};
        b.phase = {170};
        c.name = std::string(200, 'x');
        const std::string file = SfoFile(type, {a, b, c});
        std::string message;
        ASSERT_TRUE(FrOverlaySetLoad(Write(file), type, message)) << message;
        const FrOverlayArray& loaded = FrOverlaysOf(type);
        ASSERT_EQ(loaded.size(), 3u);
        EXPECT_EQ(loaded[0]->freq[1], 200.0f);
        EXPECT_EQ(loaded[0]->value[1], 2.0f);
        // File types 2 and 4 hold no phases, and the loaded record then has zeros there.
        EXPECT_EQ(loaded[0]->phase[1], (type == 1 || type == 3) ? -20.0f : 0.0f);
        EXPECT_EQ(loaded[0]->colorIndex, 4);
        EXPECT_EQ(loaded[0]->timeBandwidthLimit, 25.0f);
        EXPECT_EQ(loaded[1]->visible, 0);
        EXPECT_EQ(loaded[1]->count, 1);
        EXPECT_EQ(loaded[1]->name, "");
        EXPECT_EQ(loaded[2]->name, c.name);
        const auto saved = std::filesystem::temp_directory_path() / ("sfo_out_" + std::to_string(::getpid()));
        files.push_back(saved);
        ASSERT_TRUE(FrOverlaySetSave(saved, type, message)) << message;
        std::ifstream in(saved, std::ios::binary);
        const std::string back((std::istreambuf_iterator<char>(in)), {});
        // The bytes were built independently of the encoder, so equality checks the writer's
        // layout as well as the round trip.
        EXPECT_EQ(back, file) << type;
    }
}

TEST_F(SfoSets, PlotTypesAndEmptySets) {
    const auto magPhase = Write(SfoFile(3, {RecordSpec{}}));
    std::string message;
    // A file saved from the magnitude-and-phase plot also loads into the magnitude plot, since
    // both use the same array.
    ASSERT_TRUE(FrOverlaySetLoad(magPhase, 1, message));
    EXPECT_EQ(theMagOverlays.size(), 1u);
    ASSERT_TRUE(FrOverlaySetLoad(magPhase, 1, message));
    EXPECT_EQ(theMagOverlays.size(), 2u) << "appended after the overlays there";
    EXPECT_FALSE(FrOverlaySetLoad(magPhase, 2, message));
    EXPECT_EQ(message, "Saved overlay does not contain Phase data!");
    EXPECT_FALSE(FrOverlaySetLoad(magPhase, 4, message));
    EXPECT_EQ(message, "Saved overlay does not contain Group delay data!");
    // The refusal rests on the header's file type, as this set has no records to judge by.
    EXPECT_FALSE(FrOverlaySetLoad(Write(SfoFile(2, {})), 3, message));
    EXPECT_EQ(message, "Saved overlay does not contain FR Magnitude data!");
    EXPECT_TRUE(FrOverlaySetLoad(Write(SfoFile(2, {}, -2, 300)), 2, message)) << "a later version";
    // The group-delay array is empty, and the save is refused before a file is created, so an
    // existing file would not be cut to nothing.
    EXPECT_FALSE(FrOverlaySetSave(std::filesystem::temp_directory_path() / "never.sfo", 4, message));
    EXPECT_EQ(message, "Overlays not defined!");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "never.sfo"));
    // The magnitude array holds two overlays by now, so this save gets past the empty check and
    // fails on the folder.
    EXPECT_FALSE(FrOverlaySetSave("/nonexistent-folder/x.sfo", 1, message));
    EXPECT_EQ(message, "Can't create the file");
    EXPECT_FALSE(FrOverlaySetLoad("/nonexistent-folder/x.sfo", 1, message));
    EXPECT_EQ(message, "Can't open the file");
    // A named pipe is refused at once with the same message.
    testpipe::NamedPipe pipe;
    ASSERT_TRUE(pipe.Made());
    // Starting from true, and with the message cleared of the same text left above, the checks
    // below can pass only if the load ran and refused. Opening a pipe for reading normally waits
    // for a writer, hence the limit on time.
    bool loaded = true;
    message.clear();
    EXPECT_TRUE(pipe.ReturnsAtOnce([&] { loaded = FrOverlaySetLoad(pipe.Path(), 1, message); }));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(message, "Can't open the file");
}

TEST_F(SfoSets, HostileFilesAreRefusedAndChangeNothing) {
    FrModel m = Curves(3);
    // An overlay is present beforehand, so a failed load that cleared the array would be caught as
    // well as one that added to it.
    ASSERT_TRUE(m.AddOverlay(0, 10));
    const std::string before = FrOverlaySetEncode(theMagOverlays, 3);
    const std::string good = SfoFile(3, {RecordSpec{}, RecordSpec{}});
    // The bad record comes second, after a good one. A loader that appended records while reading
    // would leave the first behind, so the set has to be accepted or refused as a whole.
    auto with = [](auto change) {
        RecordSpec r;
        change(r);
        return SfoFile(3, {RecordSpec{}, r});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name, bytes, message;
    };
    // The signature is judged first, then the version, then the data. In the cases of 0 and 721
    // points the vectors match the count, so the count itself is at fault and not a short file.
    std::vector<Case> cases = {
        {"signature", "SFX" + good.substr(3), "Bad .sfo file signature"},
        {"empty", "", "Bad .sfo file signature"},
        {"version 255", SfoFile(3, {RecordSpec{}}, -2, 255), "Wrong .sfo file version"},
        {"P 0", with([](RecordSpec& r) {
             r.count = 0;
             r.freq = r.value = r.phase = {};
         }),
         "Bad .sfo file data"},
        {"P 721", with([](RecordSpec& r) {
             r.count = 721;
             r.freq = r.value = r.phase = std::vector<float>(721, 1.0f);
         }),
         "Bad .sfo file data"},
        {"count -1", SfoFile(3, {RecordSpec{}}, -1), "Bad .sfo file data"},
        {"count 2^31-1", SfoFile(3, {RecordSpec{}}, 0x7FFFFFFF), "Bad .sfo file data"},
        {"name -1", with([](RecordSpec& r) { r.nameLength = -1; }), "Bad .sfo file data"},
        {"name past the end", with([](RecordSpec& r) { r.nameLength = 5; }), "Bad .sfo file data"},
        {"colour 15", with([](RecordSpec& r) { r.color = 15; }), "Bad .sfo file data"},
        {"visible 2", with([](RecordSpec& r) { r.visible = 2; }), "Bad .sfo file data"},
        {"record type 5", with([](RecordSpec& r) { r.plotType = 5; }), "Bad .sfo file data"},
        {"NaN value", with([&](RecordSpec& r) { r.value[1] = nan; }), "Bad .sfo file data"},
        {"NaN limit", with([&](RecordSpec& r) { r.limit = nan; }), "Bad .sfo file data"},
    };
    // Starting at 4 keeps the signature whole. The file has 120 bytes, and steps of 7 cut it at
    // different offsets within the 4-byte fields, from the header at 4 and 11 up to 116, where
    // just the last name is missing.
    for (std::size_t n = 4; n < good.size(); n += 7)
        cases.push_back({"truncated", good.substr(0, n), "Bad .sfo file data"});
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(FrOverlaySetLoad(Write(c.bytes), 3, message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        // The encoded set is compared after each refusal, so a change to a stored field of the
        // existing overlay would show, not just a different number of records.
        EXPECT_EQ(FrOverlaySetEncode(theMagOverlays, 3), before) << c.name;
    }
}

}  // namespace
