// Korvo's frequency-response graph without a window: divisions, the axis
// steps and their stops, the fitted top, titles, read-outs, the frequency
// grid's labels and the legend.
#include "korvo/core/korvo_view_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The tests' base record: linear smoothing off is not part of it, only the view's settings. Every
// field not named here is zeroed by the braces. THD, D2 and D3 are on and D4 to D6 off, which the
// read-out and legend tests count on when they switch single harmonics.
KorvoViewSetup ViewSetup(int plotType = 0, float range = 50, float top = 100) {
    KorvoViewSetup s{};
    s.plotViewType = plotType;
    s.frLow = 20;
    s.frHigh = 20000;
    s.magRange = range;
    s.magTop = top;
    s.plotSPLunits = 0;
    s.showThd = s.showD2 = s.showD3 = 1;
    s.showD4 = s.showD5 = s.showD6 = 0;
    return s;
}

// n points from 100 Hz, magnitude 80 + i, phase 10 i, harmonics relative to it.
std::unique_ptr<KorvoData> Curve(int n, int distCount = 0) {
    // Point i lies at 100 (i + 1) Hz, so cursor 4 means 500 Hz and 84 dB. The harmonics are stored
    // as absolute levels, so that a read-out has to subtract the magnitude to get back -30, -35,
    // -45.5 and -50.25 dB.
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < n; ++i) c->PushPoint(100.0f * float(i + 1), 80.0f + float(i), 10.0f * float(i));
    // The D5 and D6 counts are left untouched, so those harmonics have no data even when their
    // switches are on.
    c->distCount = c->d3Count = c->d4Count = distCount;
    for (int i = 0; i < distCount; ++i) {
        c->thdDb[i] = 80.0f + float(i) - 30.0f;
        c->d2Db[i] = 80.0f + float(i) - 35.0f;
        c->d3Db[i] = 80.0f + float(i) - 45.5f;
        c->d4Db[i] = 80.0f + float(i) - 50.25f;
    }
    return c;
}

TEST(KorvoViewModel, DivisionsOfStoredRanges) {
    // The count depends on the leading digits of the range: 0.35, 3.5 and 35 all give 7 divisions,
    // of 0.05, 0.5 and 5 dB. 120 gives 8 of 15 dB, and 33 gives 10 of 3.3 dB.
    const struct {
        float range;
        int divisions;
    } cases[] = {{35, 7}, {50, 10}, {45, 9}, {120, 8}, {0.35f, 7}, {3.5f, 7}, {0.4f, 8}, {0.9f, 9}, {33, 10}};
    for (const auto& c : cases) {
        KorvoViewSetup s = ViewSetup(0, c.range);
        EXPECT_EQ(KorvoViewModel(&s).Divisions(), c.divisions) << c.range;
    }
}

TEST(KorvoViewModel, LevelTopStepsByTheDivisionAndStopsAtTwoHundred) {
    KorvoViewSetup s = ViewSetup(0, 35, 87);
    KorvoViewModel m(&s);
    m.StepLevelTop(1);
    EXPECT_FLOAT_EQ(m.top, 95.0f);  // 87 + 5 rounded up to a multiple of 5
    m.top = 87;
    // A step down is not pulled to the 5 dB grid as a step up is: 87 goes to 82 and then to 77.
    m.StepLevelTop(-1);
    EXPECT_FLOAT_EQ(m.top, 82.0f);
    m.StepLevelTop(0);  // 0 counts as down
    EXPECT_FLOAT_EQ(m.top, 77.0f);

    // The stops: up only while the top is below 200, down while the bottom is above -200.
    m.top = 200;
    m.StepLevelTop(1);
    EXPECT_FLOAT_EQ(m.top, 200.0f);
    m.top = -165;  // bottom -200
    m.StepLevelTop(-1);
    EXPECT_FLOAT_EQ(m.top, -165.0f);
    // The stop is tested before the step and does not clamp it. The bottom is -164 - 35 = -199,
    // still above -200, so a full 5 dB step is made and the bottom ends at -204.
    m.top = -164;
    m.StepLevelTop(-1);
    EXPECT_FLOAT_EQ(m.top, -169.0f);
    EXPECT_FLOAT_EQ(s.magTop, 87.0f) << "the top stays out of the record";
}

TEST(KorvoViewModel, FineRangesStepTheTopDownAndUpWithoutSticking) {
    // Range 0.5 dB: 10 divisions of 0.05 dB, a step of 0.05 dB.
    KorvoViewSetup s = ViewSetup(0, 0.5f, 20);
    // Rounding up to a grid coarser than the step would undo a step down: 19.95 on a 0.1 dB grid
    // would return to 20 and the top would never move.
    KorvoViewModel m(&s);
    m.StepLevelTop(-1);
    EXPECT_NEAR(m.top, 19.95f, 1e-5);
    m.StepLevelTop(-1);
    EXPECT_NEAR(m.top, 19.9f, 1e-5);
    // Forty steps of 0.05 dB are 2 dB, from 19.9 to 17.9. The tolerance is wider here because
    // float errors add up over the steps.
    for (int k = 0; k < 40; ++k) m.StepLevelTop(-1);
    EXPECT_NEAR(m.top, 17.9f, 1e-4) << "every press lowers by 0.05 dB";
    m.StepLevelTop(1);
    EXPECT_NEAR(m.top, 17.95f, 1e-4);

    // Range 2 dB: divisions of 0.2 dB step 0.1 dB on the 0.1 dB grid.
    s = ViewSetup(0, 2, 10);
    KorvoViewModel n(&s);
    for (int k = 0; k < 7; ++k) n.StepLevelTop(-1);
    EXPECT_NEAR(n.top, 9.3f, 1e-4);
}

TEST(KorvoViewModel, RangeStepsThroughTheTableWithinItsLimitsIntoTheRecord) {
    KorvoViewSetup s = ViewSetup(0, 0.1f);
    KorvoViewModel m(&s);
    // The sign works against the size: a positive step shrinks the range and a negative one
    // enlarges it.
    m.StepLevelRange(1);  // smaller: none below 0.1
    EXPECT_FLOAT_EQ(m.range, 0.1f);
    m.StepLevelRange(-1);
    EXPECT_FLOAT_EQ(m.range, 0.2f);
    // Unlike the top, a stepped range is written to the settings record at once.
    EXPECT_FLOAT_EQ(s.magRange, 0.2f);

    s = ViewSetup(0, 200);
    KorvoViewModel big(&s);
    big.StepLevelRange(-1);  // larger: none above 200
    EXPECT_FLOAT_EQ(big.range, 200.0f);
    // Here 0 goes with the positive direction and shrinks the range, whereas in StepLevelTop it
    // goes with the negative one.
    big.StepLevelRange(0);
    EXPECT_FLOAT_EQ(big.range, 190.0f);
    EXPECT_FLOAT_EQ(s.magRange, 190.0f);
}

TEST(KorvoViewModel, FrequencyLimitsStepAndRefuseToCross) {
    KorvoViewSetup s = ViewSetup();
    KorvoViewModel m(&s);
    // A positive step lowers a frequency limit and a negative one raises it, for both the low and
    // the high end. An accepted step also goes into the record.
    m.StepFreqLow(1);
    EXPECT_FLOAT_EQ(m.fMin, 10.0f);
    m.StepFreqLow(-1);
    EXPECT_FLOAT_EQ(m.fMin, 20.0f);
    EXPECT_FLOAT_EQ(s.frLow, 20.0f);
    m.StepFreqHigh(-1);
    EXPECT_FLOAT_EQ(m.fMax, 30000.0f);
    EXPECT_FLOAT_EQ(s.frHigh, 30000.0f);

    // Low stays at or below high / 2, high at or above twice low.
    m.fMin = 900;
    m.fMax = 2000;
    // 1000 is exactly half of 2000, so the step from 900 is still accepted; equality is inside the
    // rule. From there both limits are stuck, since the next step of either would break the factor
    // of two.
    m.StepFreqLow(-1);
    EXPECT_FLOAT_EQ(m.fMin, 1000.0f);
    m.StepFreqLow(-1);
    EXPECT_FLOAT_EQ(m.fMin, 1000.0f) << "2000 would pass half the high limit";
    m.StepFreqHigh(1);
    EXPECT_FLOAT_EQ(m.fMax, 2000.0f) << "1000 would pass twice the low limit";
}

TEST(KorvoViewModel, PhaseWindowStepsKeepTheSpanAndClampAtMinus720) {
    // In the phase plot the same step methods move the phase window instead of the level axis. It
    // starts at 180 to -180 degrees, so one step of 36, a tenth of the span, gives 216 to -144.
    KorvoViewSetup s = ViewSetup(1);
    KorvoViewModel m(&s);
    m.StepLevelTop(1);  // 36 degrees a step, at most 720
    EXPECT_FLOAT_EQ(m.phaseTop, 216.0f);
    EXPECT_FLOAT_EQ(m.phaseBottom, -144.0f);
    m.StepLevelRange(-1);  // span 360 -> 720
    EXPECT_FLOAT_EQ(m.phaseTop - m.phaseBottom, 720.0f);
    m.StepLevelRange(1);
    m.StepLevelRange(1);  // 720 -> 360 -> 180
    EXPECT_FLOAT_EQ(m.phaseTop - m.phaseBottom, 180.0f);
    // A hundred presses go far past the limit, so the values read are those of the clamp. Both
    // ends must stop together: if only the bottom were held at -720, the span of 180 would shrink.
    for (int k = 0; k < 100; ++k) m.StepLevelTop(-1);
    EXPECT_FLOAT_EQ(m.phaseBottom, -720.0f);
    EXPECT_FLOAT_EQ(m.phaseTop, -540.0f);
    for (int k = 0; k < 100; ++k) m.StepLevelTop(1);
    EXPECT_FLOAT_EQ(m.phaseTop, 720.0f);
    EXPECT_FLOAT_EQ(m.phaseBottom, 540.0f);
    // A span of 5 still moves by 5.
    m.phaseTop = 10;
    m.phaseBottom = 5;
    // A tenth of this span would be only 0.5 degrees, so the step has a lower bound of 5.
    m.StepLevelTop(-1);
    EXPECT_FLOAT_EQ(m.phaseTop, 5.0f);
    EXPECT_FLOAT_EQ(m.phaseBottom, 0.0f);
    EXPECT_FLOAT_EQ(s.magRange, 50.0f) << "the phase steps leave the level record alone";
}

TEST(KorvoViewModel, FitTopRoundsUpTheMaximumAndResetsThePhaseWindow) {
    KorvoViewSetup s = ViewSetup(0, 50, 0);
    KorvoViewModel m(&s);
    auto c = Curve(10);
    c->magnDb[4] = 87.3f;
    // The curve rises to 89 dB at its last point, so the upper points are cut to make 87.3 dB the
    // true maximum. It rounds up to 90.
    for (int i = 0; i < 10; ++i) c->magnDb[i] = std::min(c->magnDb[i], 87.3f);
    EXPECT_FLOAT_EQ(m.FitTop(*c), 90.0f);
    // The microphone's offset is part of the fitted level.
    c->micMode = 2;
    c->micSensitivity = 0.01f;  // + 133.98 dB re 20 uPa/V
    // 87.3 + 133.98 = 221.28 dB, rounded up to the next multiple of 5.
    EXPECT_FLOAT_EQ(m.FitTop(*c), 225.0f);
    EXPECT_FLOAT_EQ(m.FitTop(KorvoData{}), 0.0f);
    EXPECT_FLOAT_EQ(m.top, 0.0f) << "FitTop gives the top, the command sets it";

    m.plotType = 1;
    m.phaseTop = 90;
    m.phaseBottom = -540;
    // In the phase plot FitTop does change the model: it puts the window back to 180 to -180
    // degrees and returns its top.
    EXPECT_FLOAT_EQ(m.FitTop(*c), 180.0f);
    EXPECT_FLOAT_EQ(m.phaseTop, 180.0f);
    EXPECT_FLOAT_EQ(m.phaseBottom, -180.0f);
}

TEST(KorvoViewModel, TitlesByChannelsMicrophoneUnitAndSmoothing) {
    KorvoViewSetup s = ViewSetup();
    KorvoViewModel m(&s);
    KorvoData c;
    // With two channels the title starts with FR and names the reference per volt; with one
    // channel the per-volt part goes. The unit matters only when the microphone is on the output,
    // mode 2. Plot types 2 and 3 take the magnitude title, and a phase title leaves the smoothing
    // out.
    const struct {
        int channels, micMode, units, plotType, smoothing;
        const char* title;
    } cases[] = {
        {2, 0, 0, 0, 0, "FR magnitude dB V/V"},
        {2, 2, 0, 0, 0, "FR magnitude dB re 20uPa/V"},
        {2, 2, 1, 3, 0, "FR magnitude dB re 20uPa/2.83V"},
        {2, 2, 2, 2, 0, "FR magnitude dB re 1Pa/V"},
        {2, 0, 0, 1, 3, "FR phase (\u00B0)"},
        {1, 0, 0, 0, 0, "Magnitude dBV"},
        {1, 2, 1, 0, 0, "Magnitude dB re 20uPa"},
        {1, 2, 2, 0, 0, "Magnitude dB re 1Pa"},
        {1, 1, 0, 1, 0, "Phase (\u00B0)"},
        {2, 0, 0, 0, 3, "FR magnitude dB V/V (smoothed  1/3 oct)"},
        {1, 2, 0, 0, 2, "Magnitude dB re 20uPa (smoothed  1/2 oct)"},
    };
    // The curve stays without points throughout, since a title depends on the settings alone.
    for (const auto& t : cases) {
        c.channels = t.channels;
        c.micMode = t.micMode;
        c.smoothing = t.smoothing;
        m.splUnits = t.units;
        m.plotType = t.plotType;
        EXPECT_EQ(m.Title(c), t.title) << t.channels << " " << t.micMode << " " << t.units;
    }
}

TEST(KorvoViewModel, ReadOutOfEachPlotType) {
    KorvoViewSetup s = ViewSetup();
    KorvoViewModel m(&s);
    // Ten magnitude points but only six with distortion: cursor 4 has harmonics to show, cursor 7
    // has none.
    auto c = Curve(10, 6);
    c->cursor = 4;  // 500 Hz, 84 dB, 40 degrees
    EXPECT_TRUE(m.ReadOut(KorvoData{}).empty());
    m.plotType = 0;
    EXPECT_EQ(m.ReadOut(*c), (std::vector<std::string>{"f:  500.0 Hz, Magn:84.00 dB"}));
    m.plotType = 1;
    EXPECT_EQ(m.ReadOut(*c), (std::vector<std::string>{"f:  500.0 Hz, Ph:40.0 deg"}));
    m.plotType = 2;
    EXPECT_EQ(m.ReadOut(*c), (std::vector<std::string>{"f:  500.0 Hz, Magn:84.00 dB, Ph:40.0 deg"}));
    // Distortion relative to the magnitude; hidden and missing harmonics left out.
    m.plotType = 3;
    EXPECT_EQ(m.ReadOut(*c), (std::vector<std::string>{"f:  500.0 Hz, Magn: 84.00 dB, THD:-30.00  dB",
                                                        "D2:-35.00, D3:-45.50 dB"}));
    m.showD4 = 1;
    m.showD5 = 1;  // no D5 data
    m.showD2 = 0;
    EXPECT_EQ(m.ReadOut(*c)[1], "D3:-45.50, D4:-50.25 dB");
    m.showThd = 0;
    EXPECT_EQ(m.ReadOut(*c)[0], "f:  500.0 Hz, Magn: 84.00 dB");
    // Beyond the distortion points one line only.
    m.showThd = 1;
    c->cursor = 7;
    EXPECT_EQ(m.ReadOut(*c), (std::vector<std::string>{"f:  800.0 Hz, Magn: 87.00 dB"}));

    // With the microphone on the output the magnitude carries the unit's offset
    // (S = 0.01 V/Pa): 133.979, 143.015 and 40 dB.
    c->micMode = 2;
    c->micSensitivity = 0.01f;
    c->cursor = 0;  // 80 dB
    m.plotType = 0;
    // The offsets are added to 80 dB. Unit 1 lies 20 log10(2.83) = 9.04 dB above unit 0, and unit
    // 2 adds 20 log10(1 / 0.01) = 40 dB.
    const char* expected[] = {"f:  100.0 Hz, Magn:213.98 dB", "f:  100.0 Hz, Magn:223.02 dB",
                              "f:  100.0 Hz, Magn:120.00 dB"};
    for (int u = 0; u < 3; ++u) {
        m.splUnits = u;
        EXPECT_EQ(m.ReadOut(*c)[0], expected[u]) << u;
    }
    c->channels = 1;
    m.splUnits = 1;
    EXPECT_EQ(m.ReadOut(*c)[0], expected[0]) << "one channel: unit 1 is unit 0";
}

TEST(KorvoViewModel, FrequencyLabelsByRangeAndWidth) {
    KorvoViewSetup s = ViewSetup();
    KorvoViewModel m(&s);
    // The model is captured by reference, so each call sees the limits set just before it. Lines
    // without a label are dropped, as the grid draws more lines than it names.
    auto labels = [&](int width) {
        std::vector<std::string> out;
        for (const auto& l : m.FrequencyLines(width))
            if (!l.label.empty()) out.push_back(l.label);
        return out;
    };
    EXPECT_EQ(labels(600), (std::vector<std::string>{"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k"}));
    EXPECT_EQ(labels(299), (std::vector<std::string>{"100", "1k", "10k"}));
    const auto lines = m.FrequencyLines(600);
    ASSERT_FALSE(lines.empty());
    EXPECT_FLOAT_EQ(lines.front().frequency, 20.0f);
    EXPECT_FLOAT_EQ(lines.back().frequency, 10000.0f) << "the upper limit has no line";
    EXPECT_EQ(lines.size(), 27u);  // 20..90, 100..900, 1k..9k, 10k
    // 20 to 90 Hz take the indices 0 to 7, so index 8 is the 100 Hz line.
    EXPECT_TRUE(lines[8].decade);

    // 20000 / 0.5 is a ratio of 40000:1, so the 2 and 5 labels go although the graph is wide
    // enough for them.
    m.fMin = 0.5f;
    EXPECT_EQ(labels(600), (std::vector<std::string>{"1", "10", "100", "1k", "10k"}));
    // Over more than 20000:1 only decades too.
    m.fMin = 2;
    m.fMax = 100000;
    EXPECT_EQ(labels(600), (std::vector<std::string>{"10", "100", "1k", "10k"}));
    // Limits a float hair off a line still decide as the numbers they show.
    m.fMin = 20.0f * (1 + 1e-6f);
    // Compared exactly, the raised low limit would lie above 20 and lose its first line.
    m.fMax = 20000.0f * (1 - 1e-6f);
    EXPECT_EQ(labels(600).front(), "20");
    EXPECT_EQ(labels(600).back(), "10k");
    // Equal limits leave no span to place lines on, and the result is an empty list.
    m.fMax = m.fMin;
    EXPECT_TRUE(m.FrequencyLines(600).empty());
}

TEST(KorvoViewModel, LevelLabelsLegendAndTheRightPhaseAxis) {
    KorvoViewSetup s = ViewSetup(3);
    KorvoViewModel m(&s);
    EXPECT_EQ(m.LevelLabel(55), "  55.0");
    // Divisions of 0.05 dB need a second decimal; the label keeps its width of six characters.
    m.range = 0.5f;
    EXPECT_EQ(m.LevelLabel(19.95f), " 19.95");
    // Each division fewer takes 90 degrees off the top: 10 divisions give 720, 9 give 630, 7 give
    // 450. The phase axis thus shares the level axis's grid lines.
    const struct {
        float range, top;
    } axes[] = {{50, 720}, {45, 630}, {40, 540}, {35, 450}};
    for (const auto& a : axes) {
        m.range = a.range;
        EXPECT_FLOAT_EQ(m.RightPhaseTop(), a.top) << a.range;
    }

    auto c = Curve(10, 6);
    auto labels = [&] {
        std::vector<std::string> out;
        for (const auto& e : m.Legend(*c)) out.push_back(e.label);
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Magn", "D2", "D3", "THD"}));
    // THD comes last and has a pen from the overlay group, while D4 below takes its pen from the
    // plot group.
    EXPECT_EQ(m.Legend(*c).back().pen, kKorvoPenOverlay1 + 7);
    m.showD4 = m.showD6 = 1;
    EXPECT_EQ(labels(), (std::vector<std::string>{"Magn", "D2", "D3", "D4", "THD"})) << "no D6+ data";
    EXPECT_EQ(m.Legend(*c)[3].pen, kKorvoPenPlot1 + 3);
    EXPECT_EQ(m.Legend(*Curve(10)).size(), 1u) << "no distortion: the magnitude alone";
}

}  // namespace

#include "korvo/core/korvo_view_par.h"

namespace {

TEST(KorvoViewParValues, OpenDefaultAndStore) {
    KorvoViewSetup record = ViewSetup(2, 50, 100);
    record.showD4 = 1;
    KorvoViewModel view(&record);
    view.top = 95;
    // The dialog holds whole hertz and cuts the fraction off: 15000.9 becomes 15000, not 15001.
    // The top differs from the record's 100 to show that Open takes the view's current value.
    view.fMin = 20.7f;
    view.fMax = 15000.9f;
    view.splUnits = 2;
    KorvoViewParValues v = KorvoViewParOpen(view, record);
    EXPECT_FLOAT_EQ(v.top, 95.0f);
    EXPECT_EQ(v.low, 20);
    EXPECT_EQ(v.high, 15000);
    EXPECT_EQ(v.units, 2);
    EXPECT_EQ(v.plotType, 2);
    EXPECT_EQ(v.showD4, 1);

    // Crossed limits are not taken; the rest is.
    v.low = 5000;
    v.high = 5000;
    v.plotType = 3;
    // Equal limits count as crossed, and then neither is stored: the record keeps its own 20 and
    // 20000, not the view's 20.7 and 15000.9.
    KorvoViewParStore(v, record);
    EXPECT_FLOAT_EQ(record.frLow, 20.0f);
    EXPECT_FLOAT_EQ(record.frHigh, 20000.0f);
    EXPECT_EQ(record.plotViewType, 3);
    EXPECT_FLOAT_EQ(record.magTop, 95.0f);
    v.low = 100;
    // Below the smallest range, so Store raises it to 0.1. The high limit is still 5000 from
    // above, which now makes a valid pair with 100.
    v.range = 0.01f;
    KorvoViewParStore(v, record);
    EXPECT_FLOAT_EQ(record.frLow, 100.0f);
    EXPECT_FLOAT_EQ(record.frHigh, 5000.0f);
    EXPECT_FLOAT_EQ(record.magRange, 0.1f);

    KorvoViewSetup defaults = ViewSetup(1, 35, 87);
    // Default needs no view: it takes its values from the given record alone.
    v = KorvoViewParDefault(defaults);
    EXPECT_EQ(v.plotType, 1);
    EXPECT_FLOAT_EQ(v.range, 35.0f);
    EXPECT_FLOAT_EQ(v.top, 87.0f);
    EXPECT_EQ(v.showD3, 1);
}

}  // namespace
