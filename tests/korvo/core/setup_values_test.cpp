// The measurement setup's values without a window: the number check of the
// start and stop texts, OK's order of checks and what it stores, the run's
// setup shown again, Default and the generator level's spin; and Korvo's
// device setup as the shared device dialog edits it.
#include "korvo/core/korvo_setup_values.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "korvo/core/korvo_device_values.h"
#include "korvo/core/korvo_records.h"

namespace {

// Returns a copy of the default record, taken after KorvoRunSetupDefaults has run, so each test
// can edit its setup without changing the shared defaults.
KorvoRunSetup Defaults() {
    KorvoRunSetupDefaults();
    return *KorvoRunSetupDefault();
}

TEST(KorvoSetupValues, FrequencyTextsAreReadInTheCLocale) {
    // The result codes as the table pins them: 0 accepted, 1 not a number, 2 a lone sign, 3 a
    // number outside the limits. A sign behind a blank counts as 1, not 2.
    struct Case {
        const char* text;
        int result;
        float value;  // when accepted
    };
    // Both limits belong to the range: 5 and 90000 pass, 4.99 and 90000.5 give 3. Text such as
    // "inf" or "1e60" counts as a number and fails on the range, while "nan", a decimal comma and
    // hexadecimal digits are refused as text.
    const Case cases[] = {
        {"1e3", 0, 1000.0f},   {"100 Hz", 1, 0},  {"4", 3, 0},          {"-", 2, 0},       {"+", 2, 0},
        {"", 1, 0},            {"1,5", 1, 0},     {" 250 ", 0, 250.0f}, {"+20", 0, 20.0f}, {"5", 0, 5.0f},
        {"4.99", 3, 0},        {"90000", 0, 90000.0f}, {"90000.5", 3, 0}, {"-100", 3, 0},  {"nan", 1, 0},
        {"inf", 3, 0},         {"1e60", 3, 0},    {"--5", 1, 0},        {"+-5", 1, 0},     {" -", 1, 0},
        {"20.00", 0, 20.0f},   {"0x20", 1, 0},
    };
    for (const Case& c : cases) {
        // No accepted case yields -1, so this start value shows whether a refused text wrote to
        // the output.
        float value = -1.0f;
        EXPECT_EQ(KorvoCheckFrequencyText(c.text, kKorvoSweepLo, kKorvoSweepHi, value), c.result) << c.text;
        EXPECT_EQ(value, c.result == 0 ? c.value : -1.0f) << c.text;  // a refusal sets nothing
    }
}

TEST(KorvoSetupValues, TheStopFrequencyMayReachRateOver2Point1) {
    KorvoRunSetup run = Defaults();
    // The edited values are a separate object; the record changes only when KorvoSetupApply
    // accepts them.
    KorvoSetupValues v = KorvoSetupFromRun(run);
    v.rateIndex = 2;  // 44100 Hz: 44100 / 2.1 = 21000
    // One hertz above the 21000 limit, which is the smallest whole step that must be refused.
    v.stopText = "21001";
    const KorvoRunSetup before = run;
    const KorvoSetupVerdict refused = KorvoSetupApply(v, run);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Stop frequency must be lower than samplerate/2.1");
    EXPECT_EQ(run, before);  // nothing stored

    v.stopText = "21000";
    EXPECT_TRUE(KorvoSetupApply(v, run).ok);
    EXPECT_EQ(run.KorvoStopFr, 21000.0f);
    EXPECT_EQ(run.SampleRate, 44100);
}

TEST(KorvoSetupValues, ARefusedTextNamesItsComboAndStoresNothing) {
    // The message is compared whole, with its trailing newline. The focus is the id of the control
    // to return to: 1004 for the start text, 1007 for the stop text.
    struct Case {
        const char* start;
        const char* stop;
        std::string message;
        int focus;
    };
    const Case cases[] = {
        {"4", "1000", "Given value is out of range.\n", 1004},
        {"100", "abc", "Characters must be a number.\n", 1007},
        {"-", "1000", "", 1004},     // a lone sign: no message
        {"x", "abc", "Characters must be a number.\n", 1004},  // the start is checked first
        {"100", "+", "", 1007},
        {"100", "95000", "Given value is out of range.\n", 1007},
    };
    for (const Case& c : cases) {
        KorvoRunSetup run = Defaults();
        KorvoSetupValues v = KorvoSetupFromRun(run);
        v.startText = c.start;
        v.stopText = c.stop;
        // A level edited beside the bad text. If it were stored before both texts had passed, the
        // comparison with the earlier copy would show it, provided the default is another level.
        v.genLevelDb = -20.0f;
        const KorvoRunSetup before = run;
        const KorvoSetupVerdict verdict = KorvoSetupApply(v, run);
        EXPECT_FALSE(verdict.ok) << c.start << " " << c.stop;
        EXPECT_EQ(verdict.message, c.message) << c.start << " " << c.stop;
        EXPECT_EQ(verdict.focus, c.focus) << c.start << " " << c.stop;
        EXPECT_EQ(run, before) << c.start << " " << c.stop;
    }
}

TEST(KorvoSetupValues, OkStoresEveryValueAndTheRecordReopensAlike) {
    KorvoRunSetup run = Defaults();
    const KorvoSetupValues shown = KorvoSetupFromRun(run);
    // The record holds the frequencies as floats, and the dialog shows them with two decimals.
    EXPECT_EQ(shown.startText, "20.00");
    EXPECT_EQ(shown.stopText, "20000.00");
    EXPECT_EQ(shown.system, 1);
    EXPECT_EQ(shown.rateIndex, 3);
    EXPECT_EQ(shown.incrementIndex, 1);
    // Times are milliseconds in the dialog and seconds in the record, so a stored 0.2 reads as 200
    // here.
    EXPECT_EQ(shown.intgMs, 200.0f);
    EXPECT_EQ(shown.pauseMs, 200.0f);
    EXPECT_EQ(shown.testFrequency, 1000.0f);

    KorvoSetupValues v = shown;
    // System 0 is stored as one channel, and a record with one channel reads back as system 0.
    v.system = 0;
    v.responseChannel = 1;
    v.rateIndex = 5;
    v.startText = "1e2";
    // Blanks around the number are accepted. The record keeps 12345.678, but the reopened dialog
    // shows "12345.68", so the text carries less precision than the record.
    v.stopText = " 12345.678 ";
    v.incrementIndex = 3;  // "1/48 octave" means 36 steps per octave
    v.genLevelDb = -12.5f;
    v.intgMs = 350.0f;
    v.transientMs = 25.0f;
    v.ioDelayMs = 1.5f;
    // Zero is a valid pause and must be stored as it is.
    v.pauseMs = 0.0f;
    v.testFrequency = 440.0f;
    v.autoOverlay = 1;
    ASSERT_TRUE(KorvoSetupApply(v, run).ok);
    EXPECT_EQ(run.NumChannels, 1);
    EXPECT_EQ(run.ResponseChannel, 1);
    EXPECT_EQ(run.SampleRate, 96000);
    EXPECT_EQ(run.KorvoStartFr, 100.0f);
    EXPECT_EQ(run.KorvoStopFr, 12345.678f);
    EXPECT_EQ(run.KorvoResolution, 36);
    EXPECT_EQ(run.KorvoGenLevel, -12.5f);
    // Compared with a tolerance of a few float steps, because the change from milliseconds to
    // seconds may round.
    EXPECT_FLOAT_EQ(run.KorvoIntgTime, 0.35f);  // seconds
    EXPECT_FLOAT_EQ(run.KorvoTransientTime, 0.025f);
    EXPECT_FLOAT_EQ(run.KorvoIOdelay, 0.0015f);
    EXPECT_EQ(run.KorvoIntraPause, 0.0f);
    EXPECT_EQ(run.testFrequency, 440.0f);
    EXPECT_EQ(run.autoOverlay, 1);

    const KorvoSetupValues again = KorvoSetupFromRun(run);
    EXPECT_EQ(again.incrementIndex, 3);
    EXPECT_EQ(again.system, 0);
    EXPECT_EQ(again.stopText, "12345.68");
    EXPECT_FLOAT_EQ(again.intgMs, 350.0f);

    // The other increments.
    for (auto [index, resolution] : {std::pair{0, 6}, {1, 12}, {2, 24}}) {
        // The mapping has to hold in both directions: index 2 stores 24 steps per octave, and 24
        // must select index 2 again.
        v.incrementIndex = index;
        ASSERT_TRUE(KorvoSetupApply(v, run).ok);
        EXPECT_EQ(run.KorvoResolution, resolution);
        EXPECT_EQ(KorvoSetupFromRun(run).incrementIndex, index);
    }
}

// Every value is moved away from its starting state before Default is pressed, the unreadable
// start text included, since Default replaces texts without checking them.
TEST(KorvoSetupValues, DefaultKeepsTheSystemAndRestoresTheTestFrequency) {
    const KorvoRunSetup defaults = Defaults();
    KorvoSetupValues v = KorvoSetupFromRun(defaults);
    v.system = 0;
    v.testFrequency = 2500.0f;
    v.genLevelDb = -40.0f;
    v.startText = "abc";
    v.rateIndex = 0;
    v.autoOverlay = 1;
    KorvoSetupDefault(v, defaults);
    // Built from the defaults with only the system changed, so the comparison fails if Default
    // keeps another edited value.
    KorvoSetupValues expected = KorvoSetupFromRun(defaults);
    expected.system = 0;
    EXPECT_EQ(v, expected);
    EXPECT_EQ(v.testFrequency, 1000.0f);
}

// A positive delta lowers the level and a negative one raises it: -3 with 1 gives -4. Steps stop
// at 0 and at -50, so -49.5 goes to -50. A level already below -50 is not pulled up to it: -99
// stays on the way down and becomes -98 on the way up.
TEST(KorvoSetupValues, TheLevelSpinNeverJumps) {
    struct Case {
        float level;
        int delta;
        float result;
    };
    const Case cases[] = {
        {-50.0f, 1, -50.0f}, {-50.0f, 0, -50.0f}, {-49.5f, 1, -50.0f}, {-3.0f, 1, -4.0f},  {-3.0f, -1, -2.0f},
        {0.0f, -1, 0.0f},    {-0.5f, -1, 0.0f},   {-99.0f, 1, -99.0f},  {-60.0f, 5, -60.0f}, {-99.0f, -1, -98.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KorvoSetupLevelSpin(c.level, c.delta), c.result) << c.level << " " << c.delta;
}

TEST(KorvoSetupValues, TestToneLimitAndAmplitude) {
    EXPECT_FALSE(KorvoTestToneFits(6000.0f, 11025));
    // Half the sample rate is still allowed: 11025 / 2 = 5512.5.
    EXPECT_TRUE(KorvoTestToneFits(5512.5f, 11025));
    EXPECT_TRUE(KorvoTestToneFits(20000.0f, 44100));
    // The amplitude is 10^(-6/20) = 0.501187, and level 0 gives full amplitude 1.
    EXPECT_NEAR(KorvoTestToneAmplitude(-6.0f), 0.501187f, 1e-6f);
    EXPECT_NEAR(KorvoTestToneAmplitude(6.0f), 0.501187f, 1e-6f);  // the magnitude of the level counts
    EXPECT_EQ(KorvoTestToneAmplitude(0.0f), 1.0f);
}

TEST(KorvoDeviceValues, EveryFieldGoesAndComesBack) {
    // Each value listed here differs from zero, so one that is lost on the way shows up against
    // the zeroed record filled below.
    const KorvoDeviceSetup d{.LineInFSmV = 1500, .LineOutFSmV = 800, .LRdiffdB = 6, .ExtLeftGain = 2,
                             .ExtRightGain = 3, .PowerAmpGain = 20, .MicSens = 12.5f, .UseMic = 1,
                             .micChannel = 1, .InpDeviceNum = 2, .OutDeviceNum = -1, .PcmFormat = 5, .UseWDM = 1};
    const DeviceSetupValues v = KorvoDeviceValuesFrom(d);
    EXPECT_EQ(v.inDevice, 2);
    EXPECT_EQ(v.outDevice, -1);
    EXPECT_EQ(v.pcmFormat, 5);
    EXPECT_EQ(v.extensible, 1);
    // The order matches the first nine fields of the device record, from the line input's full
    // scale to the microphone channel.
    const CalRecord chain{1500, 800, 6, 2, 3, 20, 12.5f, 1, 1};
    EXPECT_EQ(v.chain, chain);
    // The second input's full scale follows from the difference in dB: 1500 / 10^(6/20) is about
    // 751.8 mV.
    EXPECT_FLOAT_EQ(v.lineIn2FullScaleMv, 1500.0f / std::pow(10.0f, 6.0f / 20.0f));
    KorvoDeviceSetup back{};
    KorvoDeviceValuesStore(v, back);
    EXPECT_EQ(back, d);
}

}  // namespace
