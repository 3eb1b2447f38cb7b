// The main frame's mode table, the input-level text, the delay-edit check and
// the navigation of the impulse-response view, all without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "shell/core/frame_modes.h"
#include "shell/core/pir_nav.h"

namespace {

// The rows fix the complete layout of four modes. A bar flag of false is checked as strictly as
// one of true, so a mode that shows an extra bar fails just as one that loses a bar does.
TEST(FrameModes, TableGivesToolbarMenuBarsAndPane) {
    struct Row {
        int mode, toolbar, menu;
        bool b140, b159, b158, b1078, b218;
        const char* pane;
    };
    const Row rows[] = {
        {32798, 128, 128, false, false, true, true, false, " Impulse Response"},
        {32796, 131, 144, true, false, false, false, true, " Spectrum Analyzer"},
        {32797, 131, 130, false, true, false, false, true, " Frequency response 2Ch"},
        {32799, 131, 130, false, true, false, false, true, " Frequency response 1Ch"},
    };
    for (const Row& r : rows) {
        // The lookup can give null, and the lines below dereference the result, so the next check
        // has to be an ASSERT that ends the test.
        const ModeLayout* l = ModeLayoutOf(r.mode);
        ASSERT_NE(l, nullptr) << r.mode;
        EXPECT_EQ(l->toolbar, r.toolbar);
        EXPECT_EQ(l->menu, r.menu);
        EXPECT_EQ(l->IsBarShown(140), r.b140) << r.mode;
        EXPECT_EQ(l->IsBarShown(159), r.b159) << r.mode;
        EXPECT_EQ(l->IsBarShown(158), r.b158) << r.mode;
        EXPECT_EQ(l->IsBarShown(1078), r.b1078) << r.mode;
        EXPECT_EQ(l->IsBarShown(218), r.b218) << r.mode;
        EXPECT_STREQ(l->paneText, r.pane);
        // This flag has no column in the table: 32798 must give false and the other three modes
        // true. A new row for another mode without real time would need this line changed too.
        EXPECT_EQ(l->realTime, r.mode != 32798);
    }
    // An unknown mode gives null rather than a default layout. 32800 is one past the highest mode
    // in the table, so it catches a range check that is one too wide.
    EXPECT_EQ(ModeLayoutOf(0), nullptr);
    EXPECT_EQ(ModeLayoutOf(32800), nullptr);
}

// The text is 20·log10 of the peak with one decimal: 0.5 gives -6.02 and prints -6.0, 0.1 gives
// -20.0.
TEST(FrameModes, InputLevelText) {
    struct Case {
        char ch;
        float peak;
        const char* text;
    };
    // Overload begins somewhere above 0.998 and not above 0.9995. 0.998 is -0.017 dB, which still
    // prints as a level and keeps its minus sign. At the low end 0.00001 is exactly -100 dB, and
    // smaller peaks, zero included, stay at that floor instead of reaching minus infinity. NaN
    // reads as overload, not as silence.
    const Case cases[] = {
        {'L', 1.0f, " L:OVRL"},       {'R', 0.9995f, " R:OVRL"},     {'L', 0.998f, " L:-0.0dB"},
        {'L', 0.5f, " L:-6.0dB"},     {'R', 0.0f, " R:-100.0dB"},    {'L', 0.000009f, " L:-100.0dB"},
        {'L', 2.0f, " L:OVRL"},       {'R', 0.1f, " R:-20.0dB"},     {'L', 0.00001f, " L:-100.0dB"},
        {'L', std::numeric_limits<float>::quiet_NaN(), " L:OVRL"},
    };
    for (const Case& c : cases) EXPECT_EQ(InputLevelText(c.ch, c.peak), c.text) << c.peak;
}

// Three outcomes are told apart. Text that could still grow into a number, such as an empty field,
// a lone minus or a lone point, is incomplete. Text that is malformed or out of range is invalid.
// Both ends of the range belong to it, so 5000 passes and 5000.1 does not. Exponents are refused
// although 1e3 would be a number.
TEST(FrameModes, DelayTextMustBeOneNumberInRange) {
    struct Case {
        const char* text;
        double lo, hi;
        DelayText result;
        double value;
    };
    const Case cases[] = {
        {"1.5", 0, 1000, DelayText::kValid, 1.5},        {"1.5x", 0, 1000, DelayText::kInvalid, 0},
        {"1-2", -5000, 5000, DelayText::kInvalid, 0},   {"-2.25", -5000, 5000, DelayText::kValid, -2.25},
        {"-2", 0, 1000, DelayText::kInvalid, 0},        {"5000", -5000, 5000, DelayText::kValid, 5000},
        {"5000.1", -5000, 5000, DelayText::kInvalid, 0}, {"1000.5", 0, 1000, DelayText::kInvalid, 0},
        {"1..2", 0, 1000, DelayText::kInvalid, 0},      {"1e3", 0, 1000, DelayText::kInvalid, 0},
        {"", 0, 1000, DelayText::kIncomplete, 0},       {"-", -5000, 5000, DelayText::kIncomplete, 0},
        {".", 0, 1000, DelayText::kIncomplete, 0},      {".5", 0, 1000, DelayText::kValid, 0.5},
        {"--1", -5000, 5000, DelayText::kInvalid, 0},
    };
    for (const Case& c : cases) {
        // No row expects -77, so finding it afterwards shows that the check did not write to the
        // output.
        double v = -77;
        EXPECT_EQ(CheckDelayText(c.text, c.lo, c.hi, &v), c.result) << c.text;
        if (c.result == DelayText::kValid) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -77) << c.text;  // the value is left alone
    }
}

// The limits are strict: a value equal to a limit takes the smaller prefix. 1e6 becomes 1000 K and
// not 1 M, 1 becomes 1000 m, and 0 ends in the smallest prefix. The factor multiplies the value
// into the prefixed unit, so 2e6 times 1e-6 reads 2 M.
TEST(PirNav, UnitPrefixes) {
    struct Case {
        double u;
        const char* prefix;
        double factor;
    };
    const Case cases[] = {{2e6, "M", 1e-6}, {1e6, "K", 1e-3}, {1001, "K", 1e-3}, {1000, " ", 1},  {1.5, " ", 1},
                          {1, "m", 1e3},    {0.0011, "m", 1e3}, {0.001, "u", 1e6}, {1e-6, "n", 1e9}, {2e-9, "n", 1e9},
                          {1e-9, "p", 1e12}, {0, "p", 1e12}};
    for (const Case& c : cases) {
        const UnitPrefix p = UnitPrefixFor(c.u);
        EXPECT_STREQ(p.prefix, c.prefix) << c.u;
        EXPECT_EQ(p.factor, c.factor) << c.u;
    }
}

// A record with one peak at `at`.
std::vector<float> Record(int count, int at, float value = 1.0f) {
    // The background is small but not zero, so the peak search has to compare values and cannot
    // simply stop at the first sample that is not zero.
    std::vector<float> r(static_cast<std::size_t>(count), 0.001f);
    // A position outside the record is ignored, which leaves a flat record without a peak.
    if (at >= 0 && at < count) r[static_cast<std::size_t>(at)] = value;
    return r;
}

// Gives a navigation ready for use. The order matters: fitting needs both the sample count from
// Load and the plot width. Load gets a bare pointer, so the tests keep the vector in a named local
// for as long as they use the navigation.
PirNavigation Loaded(const std::vector<float>& r, int width = 600, int height = 400, bool ir = true, int flag = 0) {
    PirNavigation n;
    n.Load(r.data(), static_cast<int>(r.size()), ir, flag);
    n.SetPlotSize(width, height);
    n.FitToPlot();
    return n;
}

// An impulse response opens 300 samples before its peak, but only if the peak lies more than 300
// samples from the start and more than 1,000 before the end. Peak 8999 of 10000 leaves 1001, so
// the view starts at 8999 - 300 = 8699, while peak 9000 leaves 1000 and the view starts at 0.
TEST(PirNav, FirstSampleOnLoad) {
    struct Case {
        int count, peakAt, first;
    };
    const Case cases[] = {
        {10000, 9000, 0},     // exactly 1,000 before the end: keeps 0
        {10000, 8999, 8699},  // more than 1,000 before the end
        {10000, 300, 0},      // not more than 300 from the start
        {10000, 301, 1},
    };
    for (const Case& c : cases) {
        const auto r = Record(c.count, c.peakAt);
        PirNavigation n;
        n.Load(r.data(), c.count, true, 0);
        EXPECT_EQ(n.first, c.first) << c.peakAt;
        EXPECT_EQ(n.peakIndex, c.peakAt);
        // The same object is loaded again on purpose: after the 8999 case its first sample is
        // 8699, so this also shows that a load clears the old position.
        n.Load(r.data(), c.count, false, 0);
        EXPECT_EQ(n.first, 0) << "a time record starts at 0";
    }
}

// Flag 0 resets the cursor to 0 and the marker to -1. Flag 1 puts the cursor 10 samples before the
// peak of an impulse response, so 1200 gives 1190, but leaves it at 0 for a time record. Flag 2
// keeps both positions if they fit into the new record.
TEST(PirNav, CursorAndMarkerOnLoad) {
    const auto r = Record(5000, 1200);
    const auto shortRec = Record(800, 100);
    struct Case {
        bool ir;
        int flag;
        int cursorBefore, markerBefore;
        const std::vector<float>* rec;
        int cursor, marker;
    };
    const Case cases[] = {
        {true, 0, 40, 50, &r, 0, -1},          {true, 1, 40, 50, &r, 1190, -1},
        {true, 2, 40, 50, &r, 40, 50},         {false, 0, 40, 50, &r, 0, -1},
        {false, 1, 40, 50, &r, 0, -1},         {false, 2, 40, 50, &r, 40, 50},
        {false, 2, 900, 4000, &shortRec, 0, -1},  // retained but outside the new record
        {true, 2, 700, 799, &shortRec, 700, 799},
        {true, 1, 0, -1, &shortRec, 90, -1},
    };
    for (const Case& c : cases) {
        PirNavigation n;
        n.cursor = c.cursorBefore;
        n.marker = c.markerBefore;
        n.Load(c.rec->data(), static_cast<int>(c.rec->size()), c.ir, c.flag);
        EXPECT_EQ(n.cursor, c.cursor) << c.ir << c.flag;
        EXPECT_EQ(n.marker, c.marker) << c.ir << c.flag;
        // Gain and vertical offset go back to their defaults whatever the flag says, even when
        // cursor and marker are kept.
        EXPECT_EQ(n.gain, 512);
        EXPECT_EQ(n.yOffset, 0);
    }
    // A peak near the start with "before the maximum": cursor below 0 becomes 0.
    const auto early = Record(5000, 3);
    // The peak at 3 would put the cursor at 3 - 10 = -7.
    PirNavigation n;
    n.Load(early.data(), 5000, true, 1);
    EXPECT_EQ(n.cursor, 0);
}

// Of the two scale fields one is always 1 in these steps: samplesPerPixel grows when zooming out,
// pixelsPerSample when zooming in past 1:1. The 12,000 samples on 600 pixels make 20 the coarsest
// scale, where the whole record fits.
TEST(PirNav, ZoomLadderBothWaysAndItsEnds) {
    const auto r = Record(600 * 20, 100);
    PirNavigation n = Loaded(r);
    EXPECT_EQ(n.maxSamplesPerPixel, 20);
    // Out: 1:1 -> 1:2 -> 1:4 -> 1:8 -> 1:16 -> 1:20 (the record's end) and no further.
    const int outLadder[] = {2, 4, 8, 16, 20, 20};
    for (int spp : outLadder) {
        n.ZoomOut();
        n.FitToPlot();
        EXPECT_EQ(n.samplesPerPixel, spp);
        EXPECT_EQ(n.pixelsPerSample, 1);
        // The view has to be fitted before this check, because a coarser scale shows more samples
        // and may run over the record's end from the old first sample.
        EXPECT_LE(n.first + n.Span(), n.Count());
    }
    // In: 1:20 -> 1:16 -> 1:8 -> 1:4 -> 1:2 -> 1:1 -> 2:1 -> 4:1 -> 8:1 and no further.
    const int inSpp[] = {16, 8, 4, 2, 1, 1, 1, 1, 1};
    const int inPps[] = {1, 1, 1, 1, 1, 2, 4, 8, 8};
    // Eight steps reach 8:1, and the ninth must change nothing.
    for (int i = 0; i < 9; ++i) {
        n.ZoomIn();
        n.FitToPlot();
        EXPECT_EQ(n.samplesPerPixel, inSpp[i]) << i;
        EXPECT_EQ(n.pixelsPerSample, inPps[i]) << i;
    }
    // And out again from 8:1.
    n.ZoomOut();
    EXPECT_EQ(n.pixelsPerSample, 4);
    n.ZoomAll();
    n.FitToPlot();
    EXPECT_EQ(n.first, 0);
    EXPECT_EQ(n.samplesPerPixel, 20);
    EXPECT_EQ(n.pixelsPerSample, 1);
}

// 200 samples do not fill 600 pixels even at 1:1, so zooming out has nowhere to go.
TEST(PirNav, RecordShorterThanThePlotStaysOneToOne) {
    const auto r = Record(200, 50);
    PirNavigation n = Loaded(r);
    n.ZoomOut();
    n.FitToPlot();
    EXPECT_EQ(n.samplesPerPixel, 1);
    EXPECT_EQ(n.pixelsPerSample, 1);
    EXPECT_EQ(n.first, 0);
    // The last visible index is inclusive, hence 199 for 200 samples.
    EXPECT_EQ(n.last, 199);
    // A click right of the record's end lands on the last sample.
    EXPECT_EQ(n.SampleAtColumn(590), 199);
    // A column outside the plot gives -1, unlike a column inside it that merely lies past the
    // data.
    EXPECT_EQ(n.SampleAtColumn(601), -1);
    EXPECT_EQ(n.SampleAtColumn(-1), -1);
}

// The view starts at the smaller of cursor and marker and takes the finest scale, up to 8:1, that
// shows the gate.
TEST(PirNav, ZoomToTheGate) {
    const auto r = Record(20000, 5000);
    PirNavigation n = Loaded(r);
    n.cursor = 1000;
    n.marker = 1003;  // a 3-sample gate on 600 px: 200 limited to 8
    n.ZoomToGate();
    n.FitToPlot();
    EXPECT_EQ(n.pixelsPerSample, 8);
    EXPECT_EQ(n.samplesPerPixel, 1);
    EXPECT_EQ(n.first, 1000);

    n.cursor = 4000;
    n.marker = 2000;  // marker before the cursor: the absolute distance
    n.ZoomToGate();
    n.FitToPlot();
    EXPECT_EQ(n.first, 2000);
    // The integer division gives 3, and 3 times 600 covers only 1,800 of the 2,000 samples. The
    // added 1 makes it 4, which covers the gate.
    EXPECT_EQ(n.samplesPerPixel, 2000 / 600 + 1);
    EXPECT_EQ(n.GateLength(), 2000);

    n.marker = 4000;  // zero length: 8:1 at the cursor
    n.ZoomToGate();
    n.FitToPlot();
    EXPECT_EQ(n.pixelsPerSample, 8);
    EXPECT_EQ(n.first, 4000);

    n.marker = -1;  // no marker: 8:1 from below 1:2, 1:1 otherwise
    // The scale is set by hand to 1:4 so that the first call takes the branch to 1:1. The second
    // call then starts from 1:1 and takes the branch to 8:1.
    n.pixelsPerSample = 1;
    n.samplesPerPixel = 4;
    n.ZoomToGate();
    EXPECT_EQ(n.pixelsPerSample, 1);
    EXPECT_EQ(n.samplesPerPixel, 1);
    n.ZoomToGate();
    EXPECT_EQ(n.pixelsPerSample, 8);

    // A gate at the record's end keeps the view inside the record.
    n.cursor = 19990;
    n.marker = 19999;
    n.ZoomToGate();
    n.FitToPlot();
    EXPECT_EQ(n.pixelsPerSample, 8);
    // At 8:1 the plot spans 600 / 8 = 75 samples. Starting at the cursor, 19990, would run past
    // the end, so the start is pulled back to 19924.
    EXPECT_EQ(n.first, 20000 - 600 / 8 - 1);
}

// Left Shift with an arrow moves the cursor and right Shift the marker, by one sample a press.
TEST(PirNav, ShiftKeysAtTheirLimitsDoNothing) {
    const auto r = Record(1000, 500);
    PirNavigation n = Loaded(r);
    // The modifier fields are, in order, Ctrl, left Shift and right Shift.
    NavModifiers left{false, true, false}, right{false, false, true};
    n.cursor = 0;
    n.Key(NavKey::kLeft, left);
    EXPECT_EQ(n.cursor, 0);
    EXPECT_EQ(n.first, 0);
    n.marker = 998;  // count − 2
    n.Key(NavKey::kRight, right);
    EXPECT_EQ(n.marker, 998);
    n.marker = 997;
    n.Key(NavKey::kRight, right);
    EXPECT_EQ(n.marker, 998);
    n.Key(NavKey::kLeft, right);
    EXPECT_EQ(n.marker, 997);
    EXPECT_EQ(n.cursor, 0);
    n.Key(NavKey::kRight, left);
    EXPECT_EQ(n.cursor, 1);
    // Without a marker right Shift moves the cursor.
    n.marker = -1;
    n.Key(NavKey::kRight, right);
    EXPECT_EQ(n.cursor, 2);
    EXPECT_EQ(n.marker, -1);
}

// One running sequence: most checks depend on the state left by the keys before them, so a new key
// belongs where it does not disturb the later expectations. Ctrl makes Home, Insert and Delete act
// on the marker instead of the cursor.
TEST(PirNav, KeyTable) {
    const auto r = Record(30000, 15000);
    PirNavigation n = Loaded(r);
    NavModifiers none, ctrl{true, false, false}, shiftCtrl{true, true, false}, shiftL{false, true, false};
    EXPECT_EQ(n.Key(NavKey::kHome, none), NavResult::kInvalidate);
    EXPECT_EQ(n.cursor, 300);
    n.Key(NavKey::kHome, ctrl);
    EXPECT_EQ(n.marker, 300);
    n.cursor = 500;
    n.Key(NavKey::kInsert, none);
    EXPECT_EQ(n.marker, 300);
    n.Key(NavKey::kInsert, ctrl);
    EXPECT_EQ(n.marker, 500);
    n.Key(NavKey::kDelete, ctrl);
    EXPECT_EQ(n.marker, -1);
    n.Key(NavKey::kDelete, none);
    EXPECT_EQ(n.cursor, 0);
    n.Key(NavKey::kUp, none);
    EXPECT_EQ(n.gain, 256);
    n.Key(NavKey::kDown, none);
    // The first Down brings the gain back from 256 to 512; the second meets the upper limit and
    // has no effect.
    n.Key(NavKey::kDown, none);
    EXPECT_EQ(n.gain, 512);
    n.Key(NavKey::kUp, ctrl);
    EXPECT_EQ(n.yOffset, -20);  // height 400: half a division
    n.Key(NavKey::kDown, ctrl);
    EXPECT_EQ(n.yOffset, 0);
    // The record opens at 15000 - 300 = 14700, far from both ends, so none of the scroll steps
    // below is cut by a limit.
    const int first = n.first;
    n.Key(NavKey::kLeft, none);  // Left scrolls forward
    EXPECT_EQ(n.first, first + 1);
    n.Key(NavKey::kLeft, shiftCtrl);  // Ctrl is tested first
    // With Ctrl the step is 40 samples, so 1 + 40 = 41. Had Shift been tested first, the cursor
    // would have moved and the view stayed.
    EXPECT_EQ(n.first, first + 41);
    n.Key(NavKey::kRight, ctrl);
    EXPECT_EQ(n.first, first + 1);
    n.Key(NavKey::kPageUp, none);
    EXPECT_EQ(n.pixelsPerSample, 2);
    n.Key(NavKey::kPageDown, none);
    EXPECT_EQ(n.pixelsPerSample, 1);
    EXPECT_EQ(n.Key(NavKey::kF12, shiftL), NavResult::kFreqDist);
    EXPECT_EQ(n.Key(NavKey::kF12, none), NavResult::kNone);
    EXPECT_EQ(n.Key(NavKey::kF4, shiftL), NavResult::kNone);
    EXPECT_EQ(n.Key(NavKey::kOther, none), NavResult::kDefault);

    // Home on a record of 300 samples or fewer stays inside it.
    const auto shortRec = Record(100, 10);
    PirNavigation s = Loaded(shortRec);
    s.Key(NavKey::kHome, none);
    // Home aims at sample 300, which is limited to the last index, 99.
    EXPECT_EQ(s.cursor, 99);
    s.Key(NavKey::kHome, ctrl);
    EXPECT_EQ(s.marker, 99);
}

// Scrolling stops at the limit, however large the step. The largest first sample is count - 1 -
// span, here 5399.
TEST(PirNav, ScrollAndShiftLimits) {
    const auto r = Record(6000, 100);
    PirNavigation n = Loaded(r);  // span 600
    n.Scroll(-1);
    EXPECT_EQ(n.first, 0);
    n.Scroll(100000);
    EXPECT_EQ(n.first, 6000 - 1 - 600);
    n.Scroll(1);
    EXPECT_EQ(n.first, 6000 - 1 - 600);
    n.Scroll(-40);
    EXPECT_EQ(n.first, 6000 - 1 - 640);
    n.Scroll(-100000);
    EXPECT_EQ(n.first, 0);

    // Offset limits: height − 32767 … 32767 − height.
    n.SetPlotSize(600, 32000);
    for (int i = 0; i < 1000; ++i) n.ShiftUp();
    // At this height half a division is 1,600 rows, more than the whole range of 767. The limit is
    // therefore tested as being reached, and the last step may overshoot it by less than one step.
    EXPECT_LE(n.yOffset, 32000 - 32767);
    EXPECT_GT(n.yOffset, 32000 - 32767 - 1600);
    n.yOffset = 0;
    for (int i = 0; i < 1000; ++i) n.ShiftDown();
    EXPECT_GE(n.yOffset, 32767 - 32000);
    n.yOffset = 700;
    // A drag past the limit is refused as a whole, not shortened: 800 exceeds 767, so the offset
    // stays at 700.
    n.DragShift(100);  // past 767
    EXPECT_EQ(n.yOffset, 700);
    n.DragShift(67);
    EXPECT_EQ(n.yOffset, 767);
    for (int i = 0; i < 20; ++i) n.GainDouble();
    EXPECT_EQ(n.gain, 512);
    // 512 is 2 to the 9th, so nine halvings reach 1 and the other eleven must not bring the gain
    // to 0.
    for (int i = 0; i < 20; ++i) n.GainHalve();
    EXPECT_EQ(n.gain, 1);
}

TEST(PirNav, CursorToPeakBringsItIntoView) {
    const auto r = Record(50000, 40000);
    PirNavigation n = Loaded(r);
    // Loading has already placed the view near the peak. Going back to 0 takes the peak out of the
    // 600 visible samples, so that the view has to move.
    n.first = 0;
    n.CursorToPeak();
    EXPECT_EQ(n.cursor, 40000);
    EXPECT_EQ(n.first, 40000 - 128);
    n.pixelsPerSample = 8;
    n.first = 0;
    n.CursorToPeak();
    // The lead before the peak is 128 pixels rather than a number of samples: at 8:1 that makes
    // 16.
    EXPECT_EQ(n.first, 40000 - 16);
}

// The distance outside the plot is compared with the one from the previous call, which lastOut
// carries. A growing distance scrolls towards the side of the drag, a shrinking one scrolls back.
TEST(PirNav, DraggingPastTheEdges) {
    const auto r = Record(6000, 100);
    PirNavigation n = Loaded(r);
    n.first = 100;
    int lastOut = 0;
    EXPECT_TRUE(n.DragOutside(true, 5, lastOut));  // further out left: back
    EXPECT_EQ(n.first, 99);
    EXPECT_TRUE(n.DragOutside(true, 3, lastOut));  // closer again: forward
    EXPECT_EQ(n.first, 100);
    n.first = 0;
    lastOut = 0;
    // The result says whether the view moved. At the record's start it cannot, yet lastOut still
    // takes the new distance, so the next call compares with the right value.
    EXPECT_FALSE(n.DragOutside(true, 8, lastOut));
    EXPECT_EQ(lastOut, 8);
    lastOut = 0;
    EXPECT_TRUE(n.DragOutside(false, 4, lastOut));  // right edge, further: forward
    EXPECT_EQ(n.first, 1);
}

TEST(PirNav, RowsOfHostileSamplesStayInThePlot) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> r = {0.0f, 1e30f, -1e30f, nan, inf, -inf, 0.5f};
    PirNavigation n = Loaded(r, 600, 400);
    // NaN and both infinities are passed over in the peak search, and of two equal magnitudes the
    // first one wins.
    EXPECT_EQ(n.peakIndex, 1);
    const float f = n.ScaleFactor();
    for (float v : r) {
        const int row = n.RowOf(v, f);
        // Rows count from the middle of the plot, so a height of 400 allows -200 to 200.
        EXPECT_GE(row, -200);
        EXPECT_LE(row, 200);
    }
    EXPECT_NEAR(n.RowOf(1e30f, f), -64, 1);  // the peak at gain 512 lies 64 px above the middle
    EXPECT_EQ(n.RowOf(nan, f), 0);
    // The product overflows a float, and the row still ends at the edge of the plot.
    EXPECT_EQ(n.RowOf(1e30f, 1e30f), -200);
    n.yOffset = 100;
    EXPECT_EQ(n.RowOf(0.0f, f), 100);
    // With the third argument false the vertical offset is left out.
    EXPECT_EQ(n.RowOf(0.0f, f, false), 0);
    // A plot narrower than nothing draws no trace.
    n.SetPlotSize(0, 400);
    EXPECT_FALSE(n.FitToPlot());
}

}  // namespace
