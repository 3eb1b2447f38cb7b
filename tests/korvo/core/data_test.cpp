// The measured stepped-sine curve: filling, cursor searches and the edits,
// each against closed forms computed here.
#include "korvo/core/korvo_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// A curve of n points at 10·1.05^i Hz with magnitudes, phases and harmonic
// levels that differ at every point, and the given harmonic counts.
std::unique_ptr<KorvoData> MakeCurve(int n, int dist = 0, int d3 = 0, int d4 = 0, int d5 = 0, int d6 = 0) {
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < n; ++i) {
        c->PushPoint(static_cast<float>(10.0 * std::pow(1.05, i)), static_cast<float>(std::sin(i * 0.7) * 6.0),
                     static_cast<float>(i % 300 - 150));
        // The levels are written for all n points, also past the counts set below. An edit that
        // runs beyond a curve's own count therefore changes a known value and is caught.
        c->thdDb[i] = -30.0f - i * 0.1f;
        c->d2Db[i] = -40.0f - i * 0.1f;
        c->d3Db[i] = -50.0f - i * 0.1f;
        c->d4Db[i] = -60.0f - i * 0.1f;
        c->d5Db[i] = -70.0f - i * 0.1f;
        c->d6Db[i] = -80.0f - i * 0.1f;
    }
    c->distCount = dist;
    c->d3Count = d3;
    c->d4Count = d4;
    c->d5Count = d5;
    c->d6Count = d6;
    return c;
}

bool SameArray(const float* a, const float* b) {
    // The whole capacity is compared, not just the points in use, so a stray write behind the last
    // point fails too. A NaN in either array makes the result false, because NaN never equals
    // itself.
    return std::equal(a, a + KorvoData::kCapacity, b);
}

bool SameCurve(const KorvoData& a, const KorvoData& b) {
    // Channels, resolution, microphone settings, name and percent arrays are left out; a test that
    // cares about those has to check them itself.
    return a.count == b.count && a.distCount == b.distCount && a.d3Count == b.d3Count && a.d4Count == b.d4Count &&
           a.d5Count == b.d5Count && a.d6Count == b.d6Count && a.cursor == b.cursor && a.smoothing == b.smoothing &&
           SameArray(a.freq, b.freq) && SameArray(a.magnDb, b.magnDb) && SameArray(a.phaseDeg, b.phaseDeg) &&
           SameArray(a.thdDb, b.thdDb) && SameArray(a.d2Db, b.d2Db) && SameArray(a.d3Db, b.d3Db) &&
           SameArray(a.d4Db, b.d4Db) && SameArray(a.d5Db, b.d5Db) && SameArray(a.d6Db, b.d6Db);
}

TEST(KorvoData, ConstructionResetAndSetters) {
    auto c = std::make_unique<KorvoData>();
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_EQ(c->Channels(), 2);
    EXPECT_EQ(c->Resolution(), 12);
    EXPECT_FLOAT_EQ(c->MicSensitivity(), 0.01f);
    EXPECT_TRUE(c->IsShown());
    EXPECT_EQ(c->StartFrequency(), 0.0f);
    EXPECT_EQ(c->StopFrequency(), 0.0f);

    c->SetChannels(1);
    // Neither 3 nor 0 is a usable channel count. Both calls are ignored, and the 1 set before them
    // stays.
    c->SetChannels(3);
    c->SetChannels(0);
    EXPECT_EQ(c->Channels(), 1);
    c->SetResolution(24);
    c->SetMicMode(2);
    c->SetMicSensitivity(0.05f);
    // Two points, a D2 level, a moved cursor and a smoothing value give Reset something to clear
    // in every field checked after it.
    c->PushPoint(20, 1, 2);
    c->PushPoint(40, 1, 2);
    c->SetLastD2(-40);
    c->CursorToLast();
    c->smoothing = 2;
    c->SetShown(0);
    c->SetFileName("a.hsw");
    c->colorIndex = 7;
    EXPECT_EQ(c->StartFrequency(), 20.0f);
    EXPECT_EQ(c->StopFrequency(), 40.0f);
    EXPECT_EQ(c->GetFileName(), "a.hsw");

    c->Reset();
    EXPECT_EQ(c->count, 0);
    EXPECT_EQ(c->distCount, 0);
    EXPECT_EQ(c->cursor, 0);
    EXPECT_EQ(c->smoothing, 0);
    EXPECT_EQ(c->shown, 1);
    EXPECT_EQ(c->name, "");
    EXPECT_EQ(c->colorIndex, 0);
    // What the run sets next stays.
    EXPECT_EQ(c->channels, 1);
    EXPECT_EQ(c->resolution, 24);
    EXPECT_EQ(c->micMode, 2);
    EXPECT_FLOAT_EQ(c->micSensitivity, 0.05f);
}

TEST(KorvoData, TheCurveHolds1023PointsAndTheSettersActOnTheLast) {
    auto c = std::make_unique<KorvoData>();
    // With no point pushed there is no last point to write to, so these setters report false.
    EXPECT_FALSE(c->SetLastD2(-1));
    EXPECT_FALSE(c->SetLastThd(-1));
    EXPECT_FALSE(c->SetLastD6Plus(-1));
    for (int i = 0; i < 1023; ++i) ASSERT_TRUE(c->PushPoint(static_cast<float>(i + 1), 0, 0));
    // The full curve refuses one more point and keeps its count; the last slot still holds 1023
    // Hz, not 5000.
    EXPECT_FALSE(c->PushPoint(5000, 1, 1));
    EXPECT_EQ(c->count, 1023);
    EXPECT_EQ(c->freq[1022], 1023.0f);

    // The run's order for one point.
    EXPECT_TRUE(c->SetLastD2(-42));
    EXPECT_TRUE(c->SetLastD3(-43));
    EXPECT_TRUE(c->SetLastD4(-44));
    EXPECT_TRUE(c->SetLastD5(-45));
    EXPECT_TRUE(c->SetLastD6Plus(-46));
    EXPECT_TRUE(c->SetLastThd(-41));
    c->CursorToLast();
    EXPECT_EQ(c->d2Db[1022], -42.0f);
    EXPECT_EQ(c->d3Db[1022], -43.0f);
    EXPECT_EQ(c->d4Db[1022], -44.0f);
    EXPECT_EQ(c->d5Db[1022], -45.0f);
    EXPECT_EQ(c->d6Db[1022], -46.0f);
    EXPECT_EQ(c->thdDb[1022], -41.0f);
    // One call on the last point lifts each count from 0 straight to 1023. The setters take over
    // the number of points and do not count their own calls, so the 1022 earlier entries now count
    // as valid although this run never set them.
    for (int n : {c->distCount, c->d3Count, c->d4Count, c->d5Count, c->d6Count}) EXPECT_EQ(n, 1023);
    EXPECT_EQ(c->DistortionCount(), 1023);
    EXPECT_EQ(c->GetCursor(), 1022);
}

TEST(KorvoData, CursorSearchesAndMoves) {
    auto c = std::make_unique<KorvoData>();
    EXPECT_EQ(c->FindResponseCursor(100), -1);
    EXPECT_EQ(c->FindCursor(100), -1);
    c->ResponseCursorRight(3);
    EXPECT_EQ(c->cursor, 0);

    for (float f : {100.0f, 200.0f, 400.0f, 800.0f}) c->PushPoint(f, 0, 0);
    // Only 100 and 200 Hz carry distortion now, which separates the two families: the response
    // calls work over count, FindCursor, CursorLeft and CursorRight over distCount.
    c->distCount = 2;
    struct Case {
        float f;
        int response;  // FindResponseCursor
        int dist;      // FindCursor over the first two points
    };
    // A search lands on the first point at or above the frequency: 250 Hz gives index 2 (400 Hz),
    // and 50 Hz gives index 0. Above the last point in its range it returns -1, so FindCursor
    // already fails at 250 Hz.
    for (const Case& k : {Case{50, 0, 0}, Case{100, 0, 0}, Case{200, 1, 1}, Case{250, 2, -1}, Case{800, 3, -1},
                          Case{801, -1, -1}}) {
        // The cursor is put back on 1 before each search, since a miss has to leave it where it
        // was.
        c->cursor = 1;
        EXPECT_EQ(c->FindResponseCursor(k.f), k.response) << k.f;
        EXPECT_EQ(c->cursor, k.response >= 0 ? k.response : 1) << k.f;
        c->cursor = 1;
        EXPECT_EQ(c->FindCursor(k.f), k.dist) << k.f;
        EXPECT_EQ(c->cursor, k.dist >= 0 ? k.dist : 1) << k.f;
    }

    // SetCursor ignores an index outside 0 to 3 and does not clamp it. The cursor is still on 1
    // from the last case, and stays there.
    c->SetCursor(4);
    c->SetCursor(-1);
    EXPECT_EQ(c->cursor, 1);
    c->SetCursor(3);
    EXPECT_EQ(c->cursor, 3);
    c->ResponseCursorLeft(2);
    EXPECT_EQ(c->cursor, 1);
    c->ResponseCursorLeft(5);
    EXPECT_EQ(c->cursor, 0);
    // The move functions do clamp: even the largest int step ends on the last point.
    c->ResponseCursorRight(2147483647);
    EXPECT_EQ(c->cursor, 3);
    c->CursorLeft(1);
    EXPECT_EQ(c->cursor, 1);  // clamped to distCount - 1 = 1
    // The limit is distCount - 1, so the cursor stays on 1 although the response has points up to
    // index 3.
    c->CursorRight(5);
    EXPECT_EQ(c->cursor, 1);
    c->CursorLeft(1);
    EXPECT_EQ(c->cursor, 0);
}

// The smoothed value of point i: 10·log10 of the mean power over the points
// i - w … i + w that exist.
float PowerMean(const float* db, int n, int i, int w) {
    double sum = 0;
    int used = 0;
    // The bounds are computed in 64 bits, so i + w cannot overflow for any int half-width. They
    // are then cut to the points that exist.
    for (long long j = std::max(0LL, static_cast<long long>(i) - w); j <= std::min<long long>(n - 1, i + 0LL + w); ++j) {
        sum += std::pow(10.0, db[j] / 10.0);
        ++used;
    }
    // Dividing by the points used, not by 2w + 1, keeps the ends from sagging. Averaging power
    // favours the louder points: 0 dB and 10 dB give 10·log10(5.5) = 7.4 dB, not 5 dB.
    return static_cast<float>(10.0 * std::log10(sum / used));
}

TEST(KorvoData, SmoothingIsAPowerMeanOverTheHalfWidth) {
    struct Case {
        // The expected half-widths follow resolution / (2n) in whole numbers: 12 / 6 = 2 for 1/3
        // octave, 24 / 6 = 4, and 3 / 6 = 0.
        int resolution, n, halfWidth;
    };
    // Resolution 12: 1/3 octave averages five points (two each side, three at
    // the ends). A half-width of 0 or less (resolution 3 at 1/3 octave, or a
    // negative resolution read from a file) leaves the values.
    for (const Case& k : {Case{12, 1, 6}, Case{12, 2, 3}, Case{12, 3, 2}, Case{24, 3, 4}, Case{3, 3, 0},
                          Case{-12, 1, 0}, Case{2147483647, 1, 1073741823}}) {
        auto c = MakeCurve(30);
        c->resolution = k.resolution;
        // The expected means come from this untouched copy. Smoothing that read values it had
        // already replaced would drift away from them.
        const auto before = std::make_unique<KorvoData>(*c);
        ASSERT_TRUE(c->SmoothOctave(k.n)) << k.resolution;
        // The smoothing is recorded even where the half-width is 0 and no value moves.
        EXPECT_EQ(c->smoothing, k.n);
        for (int i = 0; i < 30; ++i) {
            const float want = k.halfWidth > 0 ? PowerMean(before->magnDb, 30, i, k.halfWidth) : before->magnDb[i];
            EXPECT_NEAR(c->magnDb[i], want, 1e-4) << k.resolution << "/" << k.n << " at " << i;
        }
        EXPECT_TRUE(SameArray(c->phaseDeg, before->phaseDeg));
        EXPECT_TRUE(SameArray(c->d2Db, before->d2Db));
    }
    auto c = MakeCurve(30);
    // Only 1, 2 and 3 are accepted as n; a refused call must not record a smoothing either.
    EXPECT_FALSE(c->SmoothOctave(0));
    EXPECT_FALSE(c->SmoothOctave(4));
    EXPECT_EQ(c->smoothing, 0);
    auto empty = std::make_unique<KorvoData>();
    EXPECT_FALSE(empty->SmoothOctave(3));
}

TEST(KorvoData, CutBelowTheCursorShiftsEveryCurve) {
    // The counts fall from curve to curve so that the cut at point 10 meets long curves and one
    // that ends before it.
    auto c = MakeCurve(100, 60, 45, 30, 20, 8);
    const auto before = std::make_unique<KorvoData>(*c);
    c->cursor = 10;
    ASSERT_TRUE(c->CutBelowCursor());
    EXPECT_EQ(c->count, 90);
    EXPECT_EQ(c->distCount, 50);
    EXPECT_EQ(c->d3Count, 35);
    EXPECT_EQ(c->d4Count, 20);
    EXPECT_EQ(c->d5Count, 10);
    // D6 had 8 points, all below the cut, so its count stops at 0 where 8 - 10 would be negative.
    EXPECT_EQ(c->d6Count, 0);
    EXPECT_EQ(c->cursor, 0);
    for (int i = 0; i < 90; ++i) {
        EXPECT_EQ(c->freq[i], before->freq[i + 10]);
        EXPECT_EQ(c->magnDb[i], before->magnDb[i + 10]);
        EXPECT_EQ(c->phaseDeg[i], before->phaseDeg[i + 10]);
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(c->thdDb[i], before->thdDb[i + 10]);
        EXPECT_EQ(c->d2Db[i], before->d2Db[i + 10]);
    }
    for (int i = 0; i < 35; ++i) EXPECT_EQ(c->d3Db[i], before->d3Db[i + 10]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c->d5Db[i], before->d5Db[i + 10]);

    // Refused with the cursor on the first point and on an empty curve.
    auto d = MakeCurve(10, 5);
    const auto same = std::make_unique<KorvoData>(*d);
    EXPECT_FALSE(d->CutBelowCursor());
    EXPECT_TRUE(SameCurve(*d, *same));
    EXPECT_FALSE(std::make_unique<KorvoData>()->CutBelowCursor());
}

TEST(KorvoData, CutAboveTheCursorKeepsTheValues) {
    auto c = MakeCurve(100, 60, 45, 30, 20, 8);
    const auto before = std::make_unique<KorvoData>(*c);
    c->cursor = 20;
    ASSERT_TRUE(c->CutAboveCursor());
    // The cursor's own point is kept, so points 0 to 20 make 21. Longer curves are shortened to
    // that, while D6 with its 8 points is left alone.
    EXPECT_EQ(c->count, 21);
    EXPECT_EQ(c->distCount, 21);
    EXPECT_EQ(c->d3Count, 21);
    EXPECT_EQ(c->d6Count, 8);
    EXPECT_EQ(c->cursor, 20);
    // Only the counts shrink; the values above the cursor remain in the arrays, which the
    // comparison over the full capacity shows.
    EXPECT_TRUE(SameArray(c->magnDb, before->magnDb));

    // Refused with the cursor on the last point.
    c->cursor = 20;
    const auto same = std::make_unique<KorvoData>(*c);
    EXPECT_FALSE(c->CutAboveCursor());
    EXPECT_TRUE(SameCurve(*c, *same));
    EXPECT_FALSE(std::make_unique<KorvoData>()->CutAboveCursor());
}

TEST(KorvoData, ScaleLevelMovesTheMagnitudeAndOnRequestTheHarmonics) {
    auto c = MakeCurve(10, 6, 5, 4, 3, 2);
    const auto before = std::make_unique<KorvoData>(*c);
    // A shift of 0 dB is reported as not done, as is any shift of an empty curve.
    EXPECT_FALSE(c->ScaleLevel(0.0f, true));
    EXPECT_TRUE(SameCurve(*c, *before));
    EXPECT_FALSE(std::make_unique<KorvoData>()->ScaleLevel(3, true));

    ASSERT_TRUE(c->ScaleLevel(3.0f, false));
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(c->magnDb[i], before->magnDb[i] + 3.0f);
    EXPECT_TRUE(SameArray(c->d2Db, before->d2Db));

    // The harmonics missed the first shift of +3 dB, so below they are expected exactly 5 dB under
    // their starting values.
    ASSERT_TRUE(c->ScaleLevel(-5.0f, true));
    struct Harm {
        const float* now;
        const float* was;
        int n;
    };
    for (const Harm& h : {Harm{c->thdDb, before->thdDb, 6}, Harm{c->d2Db, before->d2Db, 6},
                          Harm{c->d3Db, before->d3Db, 5}, Harm{c->d4Db, before->d4Db, 4},
                          Harm{c->d5Db, before->d5Db, 3}, Harm{c->d6Db, before->d6Db, 2}}) {
        // The loop runs over all 10 points, past each curve's count, to prove that entries beyond
        // the count do not move. THD and D2 share distCount, here 6.
        for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(h.now[i], h.was[i] + (i < h.n ? -5.0f : 0.0f)) << i;
    }
}

TEST(KorvoData, DistortionPercentFromTheLevelsUnderTheMagnitude) {
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < 3; ++i) c->PushPoint(100.0f * (i + 1), 10.0f, 0);
    c->ComputeDistortionPercent();
    // Without distortion points the extremes keep their starting values, a maximum of 0 below a
    // minimum of 100, ready for the first real value to replace both.
    EXPECT_EQ(c->pctMax, 0.0f);
    EXPECT_EQ(c->pctMin, 100.0f);

    // Point 0: THD 40 dB under the magnitude is 1 %, D2 60 dB under 0.1 %,
    // D3 20 dB under 10 %; only point 0 carries D3.
    for (int i = 0; i < 3; ++i) {
        c->thdDb[i] = 10.0f - 40.0f;
        // D2 falls by 20 dB per point, a factor of ten each: 0.1 %, 0.01 % and 0.001 %.
        c->d2Db[i] = 10.0f - 60.0f - 20.0f * i;
    }
    c->d3Db[0] = 10.0f - 20.0f;
    c->distCount = 3;
    c->d3Count = 1;
    c->ComputeDistortionPercent();
    EXPECT_NEAR(c->thdPct[0], 1.0f, 1e-5);
    EXPECT_NEAR(c->d2Pct[0], 0.1f, 1e-6);
    EXPECT_NEAR(c->d2Pct[2], 0.001f, 1e-8);
    EXPECT_NEAR(c->d3Pct[0], 10.0f, 1e-4);
    // The extremes span all curves together: the maximum comes from D3 at point 0, the minimum
    // from D2 at point 2.
    EXPECT_NEAR(c->pctMax, 10.0f, 1e-4);
    EXPECT_NEAR(c->pctMin, 0.001f, 1e-8);
}

TEST(KorvoData, BoxDiffractionIsAFirstOrderShelf) {
    constexpr double kDeg = 180.0 / std::numbers::pi;
    struct Case {
        int form;
        double fc;  // for a 0.5 m box
    };
    for (const Case& k : {Case{0, 42.7 / 0.5}, Case{1, 34.16 / 0.5}, Case{2, 34.16 / 0.5}}) {
        auto c = std::make_unique<KorvoData>();
        // Far below fc, at fc, and far above; the point at fc starts at 170°
        // so its phase wraps once.
        c->PushPoint(static_cast<float>(k.fc * 1e-5), -2.0f, 10.0f);
        c->PushPoint(static_cast<float>(k.fc), 0.0f, 170.0f);
        c->PushPoint(static_cast<float>(k.fc * 1e5), 1.0f, -20.0f);
        // These calls are needed for the counts; the levels they write are replaced in the loop
        // below.
        c->SetLastD2(-40);  // every distortion array covers the three points
        c->SetLastD3(-50);
        c->SetLastD4(-55);
        c->SetLastD5(-60);
        c->SetLastD6Plus(-70);
        for (int i = 0; i < 3; ++i) c->d2Db[i] = c->d3Db[i] = c->d4Db[i] = c->d5Db[i] = c->d6Db[i] = c->thdDb[i] = -40;
        c->ApplyBoxDiffraction(0.5f, k.form);

        // The expected values fit (1 + jx) / (2 + jx) with x = f / fc. At x = 1 this is 0.6 +
        // 0.2j, whose squared magnitude is 0.4, or -3.98 dB. Far below fc it tends to one half,
        // -6.02 dB, and far above to 1.
        const double atFc = 10.0 * std::log10(0.4);  // re 0.6, im 0.2
        EXPECT_NEAR(c->magnDb[0], -2.0 - 6.0206, 1e-3) << k.form;
        EXPECT_NEAR(c->magnDb[1], atFc, 1e-4) << k.form;
        EXPECT_NEAR(c->magnDb[2], 1.0, 1e-4) << k.form;
        // The shelf adds atan(0.2 / 0.6) = 18.4°, and 188.4° is wrapped to -171.6°.
        EXPECT_NEAR(c->phaseDeg[1], 170.0 + std::atan(1.0 / 3.0) * kDeg - 360.0, 1e-3) << k.form;
        EXPECT_NEAR(c->phaseDeg[0], 10.0, 1e-3);
        EXPECT_NEAR(c->phaseDeg[2], -20.0, 1e-3);
        // Each distortion level gets the same gain as the magnitude at its point, so its distance
        // to the magnitude, and with it the percentage, stays the same.
        for (const float* h : {c->thdDb, c->d2Db, c->d3Db, c->d4Db, c->d5Db, c->d6Db}) {
            EXPECT_NEAR(h[0], -40.0 - 6.0206, 1e-3);
            EXPECT_NEAR(h[1], -40.0 + atFc, 1e-4);
        }
    }

    // A size that is not a positive finite number changes nothing.
    for (float size : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        auto c = MakeCurve(20, 20, 20, 20, 20, 20);
        const auto before = std::make_unique<KorvoData>(*c);
        c->ApplyBoxDiffraction(size, 0);
        EXPECT_TRUE(SameCurve(*c, *before)) << size;
    }
}

TEST(KorvoData, CopiesAreWhole) {
    auto c = MakeCurve(50, 40, 30, 20, 10, 5);
    c->name = "x.hsw";
    c->ComputeDistortionPercent();
    auto copy = std::make_unique<KorvoData>(*c);
    EXPECT_TRUE(SameCurve(*copy, *c));
    // SameCurve does not look at the name or the percentages, so they are checked one by one.
    EXPECT_EQ(copy->name, "x.hsw");
    EXPECT_TRUE(SameArray(copy->d6Pct, c->d6Pct));
    EXPECT_EQ(copy->pctMin, c->pctMin);
    // A change to the source must not reach the copy, which holds its own arrays; the tests above
    // rely on this for their "before" curves.
    c->magnDb[0] += 1;
    EXPECT_NE(copy->magnDb[0], c->magnDb[0]);
}

}  // namespace
