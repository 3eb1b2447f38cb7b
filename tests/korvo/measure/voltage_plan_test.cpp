// The voltage-stepped measurements' computation without devices: the voltage
// lists against their closed forms, the stop-voltage limit, each window's
// refusals in their order, the step timing as a table, and the three step
// analyses on synthetic records of tones with chosen amplitudes.
#include "korvo/measure/voltage_plan.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "korvo/core/korvo_records.h"

namespace {

// Full scale is 1000 mV both ways with gains of 1, which keeps the arithmetic of the limits short:
// a sine may reach 1 V / (1.41421 * 1.12) = 0.631345 V rms. The expected limits below rest on
// these values, so tests that need other gains change their own copy.
KorvoDeviceSetup Device() {
    KorvoDeviceSetup d{};
    d.LineInFSmV = 1000;
    d.LineOutFSmV = 1000;
    d.ExtLeftGain = d.ExtRightGain = d.PowerAmpGain = 1;
    d.PcmFormat = 2;
    return d;
}

DisplaceSetup Displace() {
    DisplaceSetup s{};
    s.DisplacementIntgTime = 0.3f;
    s.DisplacementTransitTime = 0.05f;
    s.DisplacementIntraDelay = 0.2f;
    s.DisplacementNumVoltageSteps = 10;
    s.DisplacementVoltageStart = 0.1f;
    s.DisplacementVoltageStop = 0.5f;
    s.DisplacementTHDbreak = 15;
    s.DisplacementDoMeasure = 1;
    s.DisplacementLaserDistSensitivity = 30;
    s.DisplacementF1 = 50;
    s.DisplacementSamplerate = 48000;
    return s;
}

// The stop of 0.4 V stays under the lowest limit of the five modes, 0.446429 V for two equal
// tones, so the same setup plans in each mode. The steps are logarithmic here, and 10 of them plan
// 10 voltages, not 11.
DistVStepSetup Distortion(int mode) {
    DistVStepSetup s{};
    s.VStepDistortionMode = mode;
    s.VStepDistFo = 1000;
    s.VStepDistStart = 0.1f;
    s.VStepDistStop = 0.4f;
    s.VStepDistNumSteps = 10;
    s.VStepDistLogSteps = 1;
    s.VStepDistSampleRate = 48000;
    s.VStepDistIntgTime = 0.3f;
    s.VStepDistTransTime = 0.05f;
    s.intraPause = 0.2f;
    return s;
}

// The timing test expects exact sample counts from this frequency, rate, integration time and
// transient; changing one of them changes its N, transient and L.
LinearitySetup Linearity() {
    LinearitySetup s{};
    s.LinearityFo = 1000;
    s.LinearityStart = 0.1f;
    s.LinearityStop = 0.6f;
    s.LinearityNumSteps = 10;
    s.LinearityLogSteps = 1;
    s.LinearityRespX = 1;
    s.LinearitySampleRate = 48000;
    s.LinearityIntgTime = 0.3f;
    s.LinearityTransTime = 0.05f;
    s.intraPause = 0.2f;
    return s;
}

// n samples of a sum of sines (frequency, peak), starting at phase 0.
std::vector<float> Tones(int n, int rate, const std::vector<std::pair<double, double>>& tones) {
    // The phase comes from the index instead of a running sum, so its error does not build up
    // along the record. Callers pick n to hold whole periods of their tones, as 4800 samples at 48
    // kHz hold 100 periods of 1 kHz; otherwise a tone would leak into its neighbours and blur the
    // tight tolerances.
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (const auto& [f, a] : tones) s += a * std::sin(2 * std::numbers::pi * f * i / rate);
        x[static_cast<std::size_t>(i)] = static_cast<float>(s);
    }
    return x;
}

// ---------------------------------------------------------------- voltage lists

TEST(KorvoVoltageSteps, LogarithmicStepsAreTheDecadesTable) {
    // Ten logarithmic steps are ten values with nine equal ratios between them: 10^(1/9) =
    // 1.29155, so the third value is 0.1 * 1.29155^2 = 0.1668.
    const std::vector<float> v = KorvoVoltageSteps(0.1f, 1.0f, 10, true);
    const std::vector<double> table{0.1, 0.1292, 0.1668, 0.2154, 0.2783, 0.3594, 0.4642, 0.5995, 0.7743, 1};
    ASSERT_EQ(v.size(), table.size());
    // The table is rounded to four places, so the tolerance is half a unit of the last one.
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], table[i], 5e-5) << i;
    // The two ends must be the entered floats exactly; a stop reached by repeated multiplication
    // could miss by a rounding.
    EXPECT_EQ(v.front(), 0.1f);
    EXPECT_EQ(v.back(), 1.0f);
}

TEST(KorvoVoltageSteps, LinearStepsAreEvenlySpacedAndEndAtTheStop) {
    struct Case {
        float start, stop;
        int n;
    };
    // The cases stress the rounding in different ways: 200 steps over six decades, a step of about
    // 0.0014 V between close ends, and a single step that leaves only the start and the stop.
    for (const Case c : {Case{0.1f, 1.0f, 10}, Case{0.1f, 10.0f, 10}, Case{0.001f, 1000.0f, 200},
                         Case{0.3f, 0.31f, 7}, Case{0.1f, 0.6f, 1}}) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.stop << " " << c.n);
        const std::vector<float> v = KorvoVoltageSteps(c.start, c.stop, c.n, false);
        // Always n + 1 values, the first the start, the last the stop: a float
        // sum of the step would add a near-duplicate just below the stop.
        ASSERT_EQ(v.size(), std::size_t(c.n + 1));
        EXPECT_EQ(v.front(), c.start);
        EXPECT_EQ(v.back(), c.stop);
        const double d = (double(c.stop) - c.start) / c.n;
        for (int i = 0; i < c.n; ++i) {
            // A float near the stop is coarser than one near the start, so the allowed error grows
            // with the stop. The strict rise checked next is what a near-duplicate of the stop
            // would break.
            EXPECT_NEAR(v[std::size_t(i)], c.start + i * d, 1e-6 * c.stop) << i;
            EXPECT_LT(v[std::size_t(i)], v[std::size_t(i) + 1]);
        }
    }
    const std::vector<float> ten = KorvoVoltageSteps(0.1f, 10.0f, 10, false);
    // Counted from the start: 0.1 + 9 * 0.99 = 9.01, and below 0.1 + 1 * 0.09 = 0.19.
    EXPECT_FLOAT_EQ(ten[9], 9.01f);
    EXPECT_FLOAT_EQ(KorvoVoltageSteps(0.1f, 1.0f, 10, false)[1], 0.19f);
}

TEST(KorvoVoltageSteps, DegenerateListsHoldTheStartAndNeverPass201Values) {
    // A stop below or equal to the start, no steps at all, or a single logarithmic step each leave
    // a list of one value, the start, so the list is not empty in these cases.
    EXPECT_EQ(KorvoVoltageSteps(2.0f, 1.0f, 10, false), std::vector<float>{2.0f});
    EXPECT_EQ(KorvoVoltageSteps(1.0f, 1.0f, 10, false), std::vector<float>{1.0f});
    EXPECT_EQ(KorvoVoltageSteps(0.1f, 1.0f, 0, false), std::vector<float>{0.1f});
    EXPECT_EQ(KorvoVoltageSteps(0.1f, 1.0f, 1, true), std::vector<float>{0.1f});
    // Asking for 500 steps is cut to 201 values in both spacings, and the logarithmic list still
    // ends at the stop, so the cut widens the steps instead of dropping the upper range.
    EXPECT_EQ(KorvoVoltageSteps(0.1f, 1.0f, 500, false).size(), 201u);
    EXPECT_EQ(KorvoVoltageSteps(0.1f, 1.0f, 500, true).size(), 201u);
    EXPECT_EQ(KorvoVoltageSteps(0.1f, 1.0f, 500, true).back(), 1.0f);
}

TEST(KorvoVoltageSteps, TheStopLimitIsTheFullScaleOverCrestAndHeadroom) {
    KorvoDeviceSetup d = Device();
    EXPECT_NEAR(KorvoStopVoltageLimit(d, kKorvoCrestSine), 0.631345, 1e-6);
    for (float crest : {kKorvoCrest41, kKorvoCrest11})
        EXPECT_NEAR(KorvoStopVoltageLimit(d, crest), 1000.0 / crest / 1120.0, 1e-6) << crest;
    // Twice the output full scale and a power amplifier gain of 20 raise the limit 40 times, to
    // about 25.25 V; the tolerance grows by the same factor.
    d.LineOutFSmV = 2000;
    d.PowerAmpGain = 20;
    EXPECT_NEAR(KorvoStopVoltageLimit(d, kKorvoCrestSine), 0.631345 * 40, 4e-5);
    KorvoVoltagePlan p;
    // The opposite direction, from volts at the load to the generator's peak: 1 V rms is 1.41421 V
    // peak, divided by the gain of 20 and by the full scale of 2 V gives 0.0353553 of full scale.
    EXPECT_NEAR(KorvoStepPeak(p, d, 1.0f), std::numbers::sqrt2 / 20 / 2, 1e-7);
}

// ---------------------------------------------------------------- planning

// Each window's faults all at once, mended one by one: the messages come in
// the window's order, and the plan is untouched until the last is mended.
TEST(KorvoVoltagePlanning, EachWindowRefusesInItsOrder) {
    const KorvoDeviceSetup d = Device();
    KorvoVoltagePlan plan;
    // A marker no planner would set: as long as it is still there after a refusal, the plan has
    // not been written.
    plan.rate = 12345;
    std::string msg;

    DisplaceSetup ds = Displace();
    ds.DisplacementMeasureIMD = 0;
    ds.DisplacementF1 = 23000;  // above what the generator plays at 48 kHz
    ds.DisplacementNumVoltageSteps = 201;
    ds.DisplacementVoltageStart = 7e-6f;  // below -100 dB of 1000 mV / 1412
    ds.DisplacementVoltageStop = 0.64f;
    ds.DisplacementIODelay = 5;
    // Each pair holds the mend and the message expected before that mend is made. Since the later
    // faults are still present, getting the right text also proves the order of the checks. The
    // mended values sit close to the limits where they can, as 22857 Hz, which passes at 48 kHz
    // while 22860 Hz does not.
    const std::vector<std::pair<std::function<void()>, std::string>> displace{
        {[&] { ds.DisplacementF1 = 22857; }, "Error:Sample rate low for current frequency!"},
        {[&] { ds.DisplacementNumVoltageSteps = 0; }, "Reduce number of voltage steps (<200)!"},
        {[&] { ds.DisplacementNumVoltageSteps = 10; }, "Increase number of voltage steps"},
        {[&] { ds.DisplacementVoltageStart = 7.1e-6f; }, "Min. output voltage very low (<-100dBFS)!"},
        {[&] { ds.DisplacementVoltageStop = 0.63f; },
         "Max. output voltage (stop value) too high for current power amp. gain!\n\n Enter Vmax < 0.631345V rms"},
        {[&] { ds.DisplacementIODelay = 0; }, "Intg. time + i/o delay large for current buffer! "},
    };
    for (const auto& [mend, text] : displace) {
        EXPECT_FALSE(KorvoPlanDisplacement(ds, d, plan, msg));
        EXPECT_EQ(msg, text);
        EXPECT_EQ(plan.rate, 12345);
        mend();
    }
    // Success also has to clear the message, or the text of the last refusal would remain in it.
    EXPECT_TRUE(KorvoPlanDisplacement(ds, d, plan, msg));
    EXPECT_EQ(msg, "");
    // Two tones 4 : 1 have their own limit.
    ds.DisplacementMeasureIMD = 1;
    // The stop is still the 0.63 V that just passed for a single sine; the higher crest of the two
    // tones lowers the limit to about 0.52 V, so the same voltage is now refused.
    EXPECT_FALSE(KorvoPlanDisplacement(ds, d, plan, msg));
    EXPECT_NE(msg.find("Enter Vmax < 0.5197"), std::string::npos) << msg;

    DistVStepSetup vs = Distortion(1);
    vs.VStepDistFo = 23000;  // counts in the IMD modes too
    vs.VStepDistNumSteps = 300;
    vs.VStepDistStart = 1e-6f;
    vs.VStepDistStop = 0.6f;
    vs.VStepDistIntgTime = 2;
    vs.VStepDistTransTime = 1;
    vs.ioDelay = 3;
    const std::vector<std::pair<std::function<void()>, std::string>> distortion{
        {[&] {
             // This mend plants the next fault: Fo is now fine, but mode 4 plays 19 and 20 kHz,
             // which 22050 Hz cannot carry. The same message therefore comes twice in a row, from
             // two different causes.
             vs.VStepDistFo = 1000;
             vs.VStepDistortionMode = 4;
             vs.VStepDistSampleRate = 22050;
         },
         "Error:Sample rate low for current frequency!"},
        {[&] { vs.VStepDistSampleRate = 44100; }, "Error:Sample rate low for current frequency!"},
        {[&] { vs.VStepDistNumSteps = -1; }, "Reduce number of voltage steps (<200)!"},
        {[&] { vs.VStepDistNumSteps = 20; }, "Increase number of voltage steps"},
        {[&] { vs.VStepDistStart = 0.01f; }, "Min. output voltage very low (<-100dBFS)!"},
        {[&] { vs.VStepDistStop = 0.44f; },
         "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < 0.446429V"},
        {[&] { vs.ioDelay = 0; }, "Intg. time + i/o delay large for current buffer! "},
    };
    // The marker is gone since the displacement plan succeeded, so this loop checks only the
    // refusals and their texts; it is set anew before the linearity loop.
    for (const auto& [mend, text] : distortion) {
        EXPECT_FALSE(KorvoPlanDistortion(vs, d, plan, msg));
        EXPECT_EQ(msg, text);
        mend();
    }
    EXPECT_TRUE(KorvoPlanDistortion(vs, d, plan, msg)) << msg;

    LinearitySetup ls = Linearity();
    ls.LinearityFo = 30000;
    ls.LinearityNumSteps = 201;
    ls.LinearityStart = 1e-9f;  // no lower limit here
    ls.LinearityStop = 1;
    ls.LinearityIntgTime = 2;
    ls.ioDelay = 3;
    // The list has no entry for a low start voltage, because this window accepts 1e-9 V. A count
    // of 200 is the highest that passes, although the message says less than 200.
    const std::vector<std::pair<std::function<void()>, std::string>> linearity{
        {[&] { ls.LinearityFo = 1000; }, "Error:Sample rate low for current frequency!"},
        {[&] { ls.LinearityNumSteps = 200; }, "Reduce number of voltage steps (<200)!"},
        {[&] { ls.LinearityStop = 0.63f; },
         "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < 0.631345V"},
        {[&] { ls.ioDelay = 0; }, "Intg. time + i/o delay large for current buffer! "},
    };
    plan.rate = 12345;
    for (const auto& [mend, text] : linearity) {
        EXPECT_FALSE(KorvoPlanLinearity(ls, d, plan, msg));
        EXPECT_EQ(msg, text);
        EXPECT_EQ(plan.rate, 12345);
        mend();
    }
    EXPECT_TRUE(KorvoPlanLinearity(ls, d, plan, msg));
    // Logarithmic steps again give as many values as steps, so the largest accepted count fills
    // 200 places.
    EXPECT_EQ(plan.volts.size(), 200u);
    EXPECT_EQ(plan.volts.front(), 1e-9f);
}

TEST(KorvoVoltagePlanning, TheSampleRateChecksOfTheModes) {
    const KorvoDeviceSetup d = Device();
    KorvoVoltagePlan plan;
    std::string msg;
    struct Case {
        int mode, rate;
        float fo;
        bool ok;
    };
    // Both Fo and the mode's own tones must fit the rate. Modes 1 and 3 fail on an Fo of 30 kHz
    // they do not play; at 22050 Hz mode 3 fails on its 14 kHz tone while mode 2 passes with 7
    // kHz.
    for (const Case c : {Case{0, 48000, 30000, false}, Case{1, 48000, 30000, false}, Case{3, 48000, 30000, false},
                         Case{0, 48000, 22850, true}, Case{0, 48000, 22860, false}, Case{4, 22050, 1000, false},
                         Case{4, 44100, 1000, true}, Case{3, 22050, 1000, false}, Case{2, 22050, 1000, true}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.rate << " " << c.fo);
        DistVStepSetup s = Distortion(c.mode);
        s.VStepDistSampleRate = c.rate;
        s.VStepDistFo = c.fo;
        EXPECT_EQ(KorvoPlanDistortion(s, d, plan, msg), c.ok);
        EXPECT_EQ(msg, c.ok ? "" : "Error:Sample rate low for current frequency!");
    }
}

TEST(KorvoVoltagePlanning, ThePlanCarriesTheWindowsTonesCrestsAndScales) {
    KorvoDeviceSetup d = Device();
    d.LineInFSmV = 2000;
    d.ExtLeftGain = 4;
    d.ExtRightGain = 2;
    d.LRdiffdB = 6;
    KorvoVoltagePlan p;
    std::string msg;
    struct Mode {
        float f1, f2, ratio, crest;
        bool two;
    };
    // Indexed by the mode number. Only mode 0 takes its tone from Fo; the other rows are fixed
    // pairs, with the ratio giving the amplitude of the first tone over the second.
    const Mode modes[] = {{1000, 1000, 1, kKorvoCrestSine, false},
                          {250, 8000, 4, kKorvoCrest41, true},
                          {60, 7000, 4, kKorvoCrest41, true},
                          {13000, 14000, 1, kKorvoCrest11, true},
                          {19000, 20000, 1, kKorvoCrest11, true}};
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        DistVStepSetup s = Distortion(mode);
        s.VStepDistRespCh = 1;
        ASSERT_TRUE(KorvoPlanDistortion(s, d, p, msg)) << msg;
        EXPECT_EQ(p.kind, KorvoVoltageKind::Distortion);
        EXPECT_EQ(p.mode, mode);
        EXPECT_EQ(p.f1, modes[mode].f1);
        EXPECT_EQ(p.f2, modes[mode].f2);
        EXPECT_EQ(p.ratio, modes[mode].ratio);
        EXPECT_EQ(p.crest, modes[mode].crest);
        EXPECT_EQ(p.twoTone, modes[mode].two);
        EXPECT_EQ(p.responseChannel, 1);
        EXPECT_EQ(p.volts.size(), 10u);
        // mV per full-scale unit: 2000 / 4 on the left, 2000 * 10^(6/20) / 2 on the right.
        EXPECT_NEAR(p.scaleLeft, 500, 1e-3);
        EXPECT_NEAR(p.scaleRight, 1000 * std::pow(10, 6 / 20.0), 1e-2);
        EXPECT_FLOAT_EQ(p.pause, 0.2f);
    }
    DisplaceSetup ds = Displace();
    ds.DisplacementMeasureIMD = 1;
    ds.DisplacementVoltageStop = 0.5f;
    ds.DisplacementIODelay = 0.01f;
    ASSERT_TRUE(KorvoPlanDisplacement(ds, d, p, msg)) << msg;
    EXPECT_EQ(p.kind, KorvoVoltageKind::Displacement);
    EXPECT_EQ(p.f1, 50.0f);
    // The second tone is 8.5 times the first: 8.5 * 50 = 425 Hz.
    EXPECT_EQ(p.f2, 425.0f);
    EXPECT_EQ(p.ratio, 4.0f);
    EXPECT_EQ(p.crest, kKorvoCrest41);
    EXPECT_TRUE(p.twoTone && p.imd && p.sensor);
    EXPECT_EQ(p.sensitivity, 30.0f);
    EXPECT_EQ(p.thdBreak, 15.0f);
    EXPECT_FLOAT_EQ(p.ioDelay, 0.01f);
    EXPECT_EQ(p.volts.size(), 11u);
    ds.DisplacementMeasureIMD = 0;
    ds.DisplacementDoMeasure = 0;
    ASSERT_TRUE(KorvoPlanDisplacement(ds, d, p, msg));
    EXPECT_EQ(p.crest, kKorvoCrestSine);
    // The plan object is the one that just held a two-tone sensor measurement, so these flags also
    // show that planning again clears what the previous plan set.
    EXPECT_FALSE(p.twoTone || p.imd || p.sensor);

    LinearitySetup ls = Linearity();
    ls.LinearityRespY = 1;
    ASSERT_TRUE(KorvoPlanLinearity(ls, d, p, msg));
    EXPECT_EQ(p.kind, KorvoVoltageKind::Linearity);
    // Choosing Y for the response selects channel 1, even with RespX still set from the setup.
    EXPECT_EQ(p.responseChannel, 1);
    EXPECT_EQ(p.f1, 1000.0f);
    EXPECT_FALSE(p.twoTone);
    // Volts per full-scale unit.
    EXPECT_NEAR(p.scaleLeft, 0.5, 1e-6);
    EXPECT_NEAR(p.scaleRight, std::pow(10, 6 / 20.0), 1e-5);
}

TEST(KorvoVoltagePlanning, TheStepTimingOfTheWindows) {
    const KorvoDeviceSetup d = Device();
    KorvoVoltagePlan p;
    std::string msg;
    ASSERT_TRUE(KorvoPlanLinearity(Linearity(), d, p, msg));
    // 0.3 s holds 300 periods of 1 kHz, and one more makes 0.301 s, so N = 0.301 * 48000 = 14448.
    // The transient is 0.05 * 48000 = 2400 samples, and L equals 1.1 times their sum, cut to a
    // whole number: 1.1 * 16848 = 18532.8.
    EXPECT_EQ(p.timing.N, 14448);
    EXPECT_NEAR(p.timing.T, 0.301, 1e-6);
    EXPECT_EQ(p.timing.transSamples, 2400);
    EXPECT_EQ(p.timing.L, 18532);
    struct Case {
        float f, intg, trans;
        int rate;
        float T, Tt;
        int N;
    };
    // T raised to the lowest whole periods, then one period more; the transient at least 2/f and 0.05 s.
    for (const Case c : {Case{10, 0.3f, 0.05f, 96000, 0.5f, 0.2f, 48000}, Case{10, 0.3f, 0.05f, 44100, 0.6f, 0.2f, 26460},
                         Case{10, 0.3f, 0.05f, 192000, 0.4f, 0.2f, 76800}, Case{1000, 0, 0, 48000, 0.043f, 0.05f, 2064},
                         Case{250, 0.01f, 2, 48000, 0.044f, 1, 2112}}) {
        SCOPED_TRACE(testing::Message() << c.f << " Hz at " << c.rate);
        // At 10 Hz the least number of periods depends on the rate: with the extra one, T holds 5
        // periods at 96 kHz, 6 at 44.1 kHz and 4 at 192 kHz. The last case asks for a transient of
        // 2 s and gets 1 s, so the transient has an upper bound too.
        DisplaceSetup s = Displace();
        s.DisplacementF1 = c.f;
        s.DisplacementMeasureIMD = 0;
        s.DisplacementSamplerate = c.rate;
        s.DisplacementIntgTime = c.intg;
        s.DisplacementTransitTime = c.trans;
        ASSERT_TRUE(KorvoPlanDisplacement(s, d, p, msg)) << msg;
        EXPECT_NEAR(p.timing.T, c.T, 1e-6);
        EXPECT_NEAR(p.timing.Tt, c.Tt, 1e-6);
        EXPECT_EQ(p.timing.N, c.N);
    }
    // SMPTE's 60 Hz: at least 5 periods.
    DistVStepSetup s = Distortion(2);
    s.VStepDistIntgTime = 0;
    ASSERT_TRUE(KorvoPlanDistortion(s, d, p, msg));
    // With no integration time entered, the minimum alone decides: 5 / 60 s is 0.0833 s, or 4000
    // samples at 48 kHz.
    EXPECT_GE(p.timing.T, 5.0f / 60);
    EXPECT_GE(p.timing.N, 4000);
}

// ---------------------------------------------------------------- analyses

// The analysis window's coherent gain is 1 - 1/n: levels carry that much, ratios none.
TEST(KorvoVoltageAnalysis, DisplacementHarmonicsAndSensorAreTheirClosedForms) {
    KorvoVoltagePlan p;
    p.kind = KorvoVoltageKind::Displacement;
    p.rate = 48000;
    p.f1 = p.f2 = 1000;
    p.sensor = true;
    p.sensitivity = 30;
    const int n = 14448;  // 301 periods
    std::vector<float> r = Tones(n, 48000, {{1000, 100}, {2000, 3}, {3000, 1.5}, {5000, 0.5}});
    std::vector<float> o = Tones(n, 48000, {{1000, 60}});
    const KorvoDisplaceStep s = KorvoAnalyseDisplaceStep(p, r.data(), o.data(), n);
    EXPECT_TRUE(s.hasD2 && s.hasD3);
    // Single harmonics are percentages of the fundamental, here 3 of 100, while the distortion
    // below divides by the rms of fundamental and harmonics together: sqrt(11.5 / 10011.5) gives
    // 3.389 %, slightly less than sqrt(11.5) / 100.
    EXPECT_NEAR(s.d2, 3.0, 1e-3);
    EXPECT_NEAR(s.d3, 1.5, 1e-3);
    const double h = 9 + 2.25 + 0.25;
    EXPECT_NEAR(s.thd, 100 * std::sqrt(h / (h + 1e4)), 1e-3);
    // The sensor's rms in mV times 1.412 over the sensitivity in mV/mm.
    EXPECT_NEAR(s.displacement, 60 / std::numbers::sqrt2 * 1.412 / 30, 5e-4);
    // IMD was not requested in this plan, so its products stay 0 and no warning is raised.
    EXPECT_EQ(s.md2, 0.0f);
    EXPECT_FALSE(s.imdWarning);
}

TEST(KorvoVoltageAnalysis, OnlyHarmonicsBelowHalfTheRateCount) {
    KorvoVoltagePlan p;
    p.rate = 48000;
    const int n = 48000;
    struct Case {
        float f1;
        bool d2, d3;
        std::vector<std::pair<double, double>> tones;
        double thd;
    };
    // At 5000 Hz the 5th and 6th harmonics lie above 24 kHz: a tone at 23 kHz,
    // where the 5th would fold, stays out; at 9000 Hz only the 2nd counts.
    for (const Case& c : {Case{5000, true, true, {{5000, 1}, {10000, 0.03}, {20000, 0.04}, {23000, 0.5}}, 5.0},
                          Case{9000, true, false, {{9000, 1}, {18000, 0.05}, {21000, 0.5}}, 5.0}}) {
        // In the first case 0.03 and 0.04 combine to 0.05, so both cases reach 5 % before the
        // normalisation. A folded tone of 0.5 let in by mistake would raise the result about
        // tenfold.
        SCOPED_TRACE(c.f1);
        p.f1 = p.f2 = c.f1;
        std::vector<float> r = Tones(n, 48000, c.tones), o(std::size_t(n), 0.0f);
        const KorvoDisplaceStep s = KorvoAnalyseDisplaceStep(p, r.data(), o.data(), n);
        EXPECT_EQ(s.hasD2, c.d2);
        // The flag says that the harmonic lies below half the rate, not that a tone was found: at
        // 5000 Hz it is true although the record has nothing at 15 kHz.
        EXPECT_EQ(s.hasD3, c.d3);
        EXPECT_NEAR(s.thd, 100 * (c.thd / 100) / std::sqrt(1 + std::pow(c.thd / 100, 2)), 1e-3);
        EXPECT_EQ(s.displacement, 0.0f);  // no sensor
        // The record is built anew, so the second analysis does not depend on what the first one
        // left in r.
        std::vector<float> r0 = Tones(n, 48000, c.tones);
        p.kind = KorvoVoltageKind::Distortion;
        p.mode = 0;
        const KorvoDistortionStep t = KorvoAnalyseDistortionStep(p, r0.data(), n);
        EXPECT_NEAR(t.percent, s.thd, 1e-5);
        // The record is in mV and the level in volts: a peak of 1 mV reads 0.000707 V rms.
        EXPECT_NEAR(t.levelV, 1 / std::numbers::sqrt2 / 1000, 5e-8);
    }
}

TEST(KorvoVoltageAnalysis, IntermodulationProductsOfTheDisplacementWindow) {
    KorvoVoltagePlan p;
    p.kind = KorvoVoltageKind::Displacement;
    p.imd = true;
    {
        p.rate = 48000;
        p.f1 = 50;
        p.f2 = 425;
        const int n = 15360;  // the plan's N: whole periods of every product
        std::vector<float> r = Tones(n, 48000, {{50, 40}, {425, 10}, {375, 0.2}, {475, 0.1}, {325, 0.05}, {525, 0.03}});
        std::vector<float> o(std::size_t(n), 0.0f);
        const KorvoDisplaceStep s = KorvoAnalyseDisplaceStep(p, r.data(), o.data(), n);
        // The two sidebands of one order add as amplitudes, not as squares, and are taken relative
        // to the upper tone: (0.2 + 0.1) / 10 is 3 % for f2 +- f1, and (0.05 + 0.03) / 10 is 0.8 %
        // for f2 +- 2 f1.
        EXPECT_NEAR(s.md2, 100 * 0.3 / 10, 1e-3);
        EXPECT_NEAR(s.md3, 100 * 0.08 / 10, 1e-3);
        EXPECT_FALSE(s.imdWarning);
    }
    {
        // f1 = 2500 Hz at 44.1 kHz: f2 + 2 f1 = 26.25 kHz, the message; both
        // upper products count 0 (the tones where they fold stay out).
        p.rate = 44100;
        p.f1 = 2500;
        p.f2 = 21250;
        const int n = 13230;
        // The last two tones sit at 20350 and 17850 Hz, where 23750 and 26250 Hz would fold. Only
        // the lower products remain, so md2 is 0.2 / 10 = 2 %; counting a folded tone of 1 would
        // add 10 %.
        std::vector<float> r = Tones(n, 44100, {{2500, 40}, {21250, 10}, {18750, 0.2}, {16250, 0.1},
                                                {44100 - 23750, 1}, {44100 - 26250, 1}});
        std::vector<float> o(std::size_t(n), 0.0f);
        const KorvoDisplaceStep s = KorvoAnalyseDisplaceStep(p, r.data(), o.data(), n);
        EXPECT_TRUE(s.imdWarning);
        EXPECT_NEAR(s.md2, 2.0, 1e-3);
        EXPECT_NEAR(s.md3, 1.0, 1e-3);
    }
    // f1 = 2000 Hz: f2 + 2 f1 = 21 kHz lies below 22.05 kHz.
    p.f1 = 2000;
    p.f2 = 17000;
    std::vector<float> r = Tones(4410, 44100, {{2000, 1}, {17000, 1}}), o(4410, 0.0f);
    EXPECT_FALSE(KorvoAnalyseDisplaceStep(p, r.data(), o.data(), 4410).imdWarning);
}

TEST(KorvoVoltageAnalysis, DistortionOfTheIntermodulationModes) {
    KorvoVoltagePlan p;
    p.kind = KorvoVoltageKind::Distortion;
    const double a1 = 400, a2 = 100;  // mV peak
    {
        // DIN at 48 kHz: all eight sidebands 7000 ... 9000 Hz count.
        p.rate = 48000;
        p.mode = 1;
        p.f1 = 250;
        p.f2 = 8000;
        std::vector<std::pair<double, double>> tones{{250, a1}, {8000, a2}};
        const double lo[4] = {1.0, 0.5, 0.2, 0.1}, hi[4] = {0.8, 0.4, 0.3, 0.05};
        double sum = 0;
        for (int k = 1; k <= 4; ++k) {
            tones.push_back({8000 - 250.0 * k, lo[k - 1]});
            tones.push_back({8000 + 250.0 * k, hi[k - 1]});
            // A pair of the same order adds as amplitudes, and the four orders then combine as
            // squares: 1.8, 0.9, 0.5 and 0.15 % give sqrt(4.3225) = 2.079 %.
            sum += std::pow((lo[k - 1] + hi[k - 1]) / a2, 2);
        }
        std::vector<float> r = Tones(4800, 48000, tones);
        const KorvoDistortionStep s = KorvoAnalyseDistortionStep(p, r.data(), 4800);
        EXPECT_NEAR(s.percent, 100 * std::sqrt(sum), 1e-3);
        // The level takes both tones together: hypot(400, 100) = 412.3 mV peak, or 0.2915 V rms.
        EXPECT_NEAR(s.levelV, std::hypot(a1, a2) / std::numbers::sqrt2 / 1000, 1e-4);
    }
    struct Case {
        int mode, rate;
        float f1, f2;
        double fold;  // where the sum tone folds below half the rate
    };
    // CCIF: only the difference tone when the sum lies above half the rate.
    for (const Case c : {Case{3, 48000, 13000, 14000, 48000 - 27000}, Case{4, 44100, 19000, 20000, 44100 - 39000}}) {
        SCOPED_TRACE(c.mode);
        p.rate = c.rate;
        p.mode = c.mode;
        p.f1 = c.f1;
        p.f2 = c.f2;
        const int n = c.rate / 10;
        // The fold tone of 5 would add about 5 % if it were counted, so a result of 0.7 % shows
        // that the sum tone was left out.
        std::vector<float> r = Tones(n, c.rate, {{c.f1, a2}, {c.f2, a2}, {c.f2 - c.f1, 0.7}, {c.fold, 5}});
        const KorvoDistortionStep s = KorvoAnalyseDistortionStep(p, r.data(), n);
        EXPECT_NEAR(s.percent, 0.7, 1e-4);
        // Two equal tones of 100 mV peak have an rms of 100 mV together, hence no factor of
        // sqrt(2) here.
        EXPECT_NEAR(s.levelV, a2 / 1000, 5e-5);
    }
    // At 96 kHz the sum tone of 13 + 14 kHz counts.
    p.rate = 96000;
    p.mode = 3;
    p.f1 = 13000;
    p.f2 = 14000;
    std::vector<float> r = Tones(9600, 96000, {{13000, a2}, {14000, a2}, {1000, 0.7}, {27000, 0.3}});
    // Half the rate is now 48 kHz, so the sum tone at 27 kHz counts, and it adds to the difference
    // tone as an amplitude: 0.7 + 0.3 = 1.0 %.
    EXPECT_NEAR(KorvoAnalyseDistortionStep(p, r.data(), 9600).percent, 1.0, 1e-4);
}

TEST(KorvoVoltageAnalysis, LinearityReadsBothChannelsInVoltsRms) {
    KorvoVoltagePlan p;
    p.rate = 48000;
    p.f1 = 1000;
    // The response carries a third harmonic that must not enter its reading; only the component at
    // f1 is measured, 0.5 / 1.41421 = 0.3536 V rms.
    std::vector<float> y = Tones(4800, 48000, {{1000, 0.5}, {3000, 0.2}});
    std::vector<float> x = Tones(4800, 48000, {{1000, 2.0}});
    const KorvoLinearityStep s = KorvoAnalyseLinearityStep(p, y.data(), x.data(), 4800);
    EXPECT_NEAR(s.responseV, 0.5 / std::numbers::sqrt2, 2e-4);
    EXPECT_NEAR(s.excitationV, 2.0 / std::numbers::sqrt2, 7e-4);
}

TEST(KorvoVoltageAnalysis, SilenceGivesZerosNeverInfinities) {
    const int n = 4800;
    KorvoVoltagePlan p;
    p.rate = 48000;
    p.f1 = 1000;
    p.f2 = 8500;
    p.imd = p.sensor = true;
    p.sensitivity = 30;
    std::vector<float> a(n, 0.0f), b(n, 0.0f);
    const KorvoDisplaceStep s = KorvoAnalyseDisplaceStep(p, a.data(), b.data(), n);
    // All ratios would be 0 / 0 here. An exact comparison with 0 also catches a NaN, which is
    // equal to nothing.
    for (float v : {s.thd, s.d2, s.d3, s.md2, s.md3, s.displacement}) EXPECT_EQ(v, 0.0f);
    for (int mode : {0, 1, 3}) {
        p.mode = mode;
        // The tone pairs belong to their modes as the planner sets them, covering the three kinds
        // of ratio: harmonics, sidebands, and difference and sum tones.
        p.f1 = mode == 0 ? 1000 : mode == 1 ? 250 : 13000;
        p.f2 = mode == 0 ? 1000 : mode == 1 ? 8000 : 14000;
        std::vector<float> z(n, 0.0f);
        const KorvoDistortionStep d = KorvoAnalyseDistortionStep(p, z.data(), n);
        EXPECT_EQ(d.percent, 0.0f) << mode;
        EXPECT_EQ(d.levelV, 0.0f) << mode;
    }
    const KorvoLinearityStep l = KorvoAnalyseLinearityStep(p, a.data(), b.data(), n);
    EXPECT_EQ(l.excitationV, 0.0f);
    EXPECT_EQ(l.responseV, 0.0f);
}

}  // namespace
