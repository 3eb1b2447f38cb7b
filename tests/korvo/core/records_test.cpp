// Korvo's records after start-up defaults, written out by field name from the
// tables, the colour schemes and the pen rules.
#include "korvo/core/korvo_records.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's button colours: the face first, then the text. It is a global
// because the colour source is a plain function, and a test that changes it must put it back,
// since SetUp does not.
KorvoDesktopColors gDesktop{MakeColorRef(212, 208, 200), MakeColorRef(0, 0, 0)};
KorvoDesktopColors Desktop() { return gDesktop; }

// Every test starts from freshly set defaults. The desktop source is installed before them because
// the colour defaults take words from it, and it is removed afterwards so that later tests do not
// get these colours.
class KorvoRecords : public ::testing::Test {
protected:
    void SetUp() override {
        KorvoRecordsReset();
        KorvoSetDesktopColorSource(Desktop);
        KorvoSetRecordDefaults();
    }
    void TearDown() override {
        KorvoSetDesktopColorSource(nullptr);
        KorvoRecordsReset();
    }
};

TEST_F(KorvoRecords, DefaultsEqualTheTablesAndTheirCopies) {
    // Each expected record names its fields and is compared as a whole, so a wrong value in any
    // field fails the test. A field not named here would be expected to be zero.
    const KorvoDeviceSetup dev{.LineInFSmV = 1000, .LineOutFSmV = 1000, .LRdiffdB = 0, .ExtLeftGain = 1,
                               .ExtRightGain = 1, .PowerAmpGain = 1, .MicSens = 5, .UseMic = 0, .micChannel = 0,
                               .InpDeviceNum = 0, .OutDeviceNum = 0, .PcmFormat = 2, .UseWDM = 0};
    EXPECT_EQ(*KorvoDeviceSetupGet(), dev);
    const KorvoRunSetup run{.ResponseChannel = 0, .NumChannels = 2, .SampleRate = 48000, .PCMformat = 2,
                            .DitherLevel = 16, .KorvoResolution = 12, .KorvoGenLevel = -3, .KorvoStartFr = 20,
                            .KorvoStopFr = 20000, .KorvoIntgTime = 0.2f, .KorvoTransientTime = 0,
                            .KorvoIOdelay = 0, .KorvoIntraPause = 0.2f, .testFrequency = 1000, .autoOverlay = 0};
    EXPECT_EQ(*KorvoRunSetupGet(), run);
    // The accessor for the defaults must give the same values as the live record, because nothing
    // has been changed since start-up.
    EXPECT_EQ(*KorvoRunSetupDefault(), run);
    const KorvoViewSetup view{.plotViewType = 0, .frHigh = 20000, .frLow = 20, .magRange = 50, .magTop = 20,
                              .plotSPLunits = 0, .showThd = 0, .showD2 = 1, .showD3 = 1, .showD4 = 0, .showD5 = 0,
                              .showD6 = 0};
    EXPECT_EQ(*KorvoViewSetupGet(), view);
    EXPECT_EQ(*KorvoViewSetupDefault(), view);
    // The percent axis runs from 100 down to 0.00001, which is seven decades.
    const DistGraphSetup dg{.frHigh = 20000, .frLow = 20, .pctTop = 100, .pctBottom = 0.00001f, .showThd = 0,
                            .showD2 = 1, .showD3 = 1, .showD4 = 0, .showD5 = 0, .showD6 = 0, .showThdOvr = 0,
                            .showD2Ovr = 0, .showD3Ovr = 0, .showD4Ovr = 0, .showD5Ovr = 0, .showD6Ovr = 0};
    EXPECT_EQ(*DistGraphSetupGet(), dg);
    // The defaults are not shared between measurements: the integration time is 0.3 here but 0.2
    // in the run setup, and the transient time 0.05 instead of 0.
    const DisplaceSetup ds{.DisplacementIntgTime = 0.3f, .DisplacementTransitTime = 0.05f,
                           .DisplacementIODelay = 0, .DisplacementIntraDelay = 0.2f,
                           .DisplacementUseVoltageStep = 0, .DisplacementNumVoltageSteps = 10,
                           .DisplacementVoltageStart = 0.1f, .DisplacementVoltageStop = 10,
                           .DisplacementTHDbreak = 15, .DisplacementDoMeasure = 1,
                           .DisplacementLaserDistSensitivity = 30, .DisplacementF1 = 50,
                           .DisplacementMeasureIMD = 1, .DisplacementResponseChannel = 0,
                           .DisplacementSamplerate = 48000, .DisplacementDitherLevel = 16};
    EXPECT_EQ(*DisplaceSetupGet(), ds);
    // The voltage axis of 0.1 to 10 covers exactly the default start and stop voltages of the
    // measurement above.
    const DisplaceViewSetup dv{.DisplacementDistTop = 20, .DisplacementDisplTop = 10, .DisplacementVoltLow = 0.1f,
                               .DisplacementVoltHigh = 10, .DisplacementNumDecadesYaxis = 3,
                               .DisplacementLogXaxis = 0, .DisplacementLogYaxis = 0, .DisplacementShowD2D3 = 0};
    EXPECT_EQ(*DisplaceViewSetupGet(), dv);
    EXPECT_EQ(*DisplaceViewSetupDefault(), dv);
    const LinearitySetup ls{.LinearityFo = 1000, .LinearityStart = 0.1f, .LinearityStop = 1,
                            .LinearityNumSteps = 10, .LinearityLogSteps = 1, .LinearityRespX = 1,
                            .LinearityRespY = 0, .LinearitySampleRate = 48000, .LinearityIntgTime = 0.3f,
                            .LinearityTransTime = 0.05f, .ioDelay = 0, .intraPause = 0.2f};
    EXPECT_EQ(*LinearitySetupGet(), ls);
    const LinearityViewSetup lv{.LinearityDBymax = 20, .LinearityDBymin = -80, .LinearityDBxmax = 20,
                                .LinearityDBxmin = -80, .LinearityRelResp = 0, .LinearityLogLog = 1};
    EXPECT_EQ(*LinearityViewSetupGet(), lv);
    EXPECT_EQ(*LinearityViewSetupDefault(), lv);
    // The same sweep as the linearity one: 1000 Hz, from 0.1 to 1 in ten logarithmic steps. The
    // two records are still separate and hold their own copies.
    const DistVStepSetup vs{.VStepDistortionMode = 0, .VStepDistFo = 1000, .VStepDistStart = 0.1f,
                            .VStepDistStop = 1, .VStepDistNumSteps = 10, .VStepDistLogSteps = 1,
                            .VStepDistRespCh = 0, .VStepDistSampleRate = 48000, .VStepDistIntgTime = 0.3f,
                            .VStepDistTransTime = 0.05f, .ioDelay = 0, .intraPause = 0.2f};
    EXPECT_EQ(*DistVStepSetupGet(), vs);
    // The voltage axis again matches its sweep, 0.1 to 1. The narrower range is why it differs
    // from the displacement view.
    const DistVStepViewSetup vv{.VStepDistGrTop = 20, .VStepDistVlow = 0.1f, .VStepDistVhigh = 1,
                                .VStepDistXmeasured = 1, .VStepDistlogX = 1, .VStepDistlogY = 1,
                                .VStepDistNumDecadesY = 5};
    EXPECT_EQ(*DistVStepViewSetupGet(), vv);
    EXPECT_EQ(*DistVStepViewSetupDefault(), vv);
    EXPECT_EQ(*KorvoDiffrSetupGet(), (KorvoDiffrSetup{.boxForm = 0, .widthCm = 30, .heightCm = 50}));
    EXPECT_EQ(*KorvoClipOptionsGet(), (KorvoClipOptions{.addFileNameAndDate = 0, .sizePreset = 0}));
    EXPECT_EQ(KorvoIsBlackWhite(), 0);
    EXPECT_EQ(KorvoThickPen(), 1);
    EXPECT_EQ(KorvoGridStyle(), 0);
    EXPECT_EQ(KorvoDecimalSep(), '.');
}

TEST_F(KorvoRecords, ColourSchemesFromTheTable) {
    const KorvoColors& c = *KorvoColorsNormal();
    const KorvoColors& bw = *KorvoColorsBW();
    // Nothing has edited the colours yet, so the live schemes equal their default copies. After a
    // desktop change they may differ, as the next test shows.
    EXPECT_EQ(c, *KorvoColorsDefaultNormal());
    EXPECT_EQ(bw, *KorvoColorsDefaultBW());
    struct Word {
        int index;
        ColorRef normal, blackWhite;
    };
    // A selection of words, not the full table. Word 12 takes the desktop's button face in the
    // normal scheme but stays white in the black and white one. Words 17 to 31 are the fifteen
    // overlay colours, and word 32 holds a plain 1, not a colour.
    const Word words[] = {
        {0, MakeColorRef(0, 255, 0), MakeColorRef(0, 0, 0)},
        {3, MakeColorRef(0, 255, 255), MakeColorRef(92, 0, 128)},
        {5, MakeColorRef(128, 0, 192), MakeColorRef(0, 255, 92)},
        {6, MakeColorRef(0, 108, 32), MakeColorRef(160, 160, 160)},
        {7, MakeColorRef(0, 92, 16), MakeColorRef(160, 160, 160)},
        {9, MakeColorRef(192, 192, 0), MakeColorRef(192, 192, 0)},
        {11, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 255)},
        {12, MakeColorRef(212, 208, 200), MakeColorRef(255, 255, 255)},
        {13, MakeColorRef(0, 0, 0), MakeColorRef(0, 0, 0)},
        {15, MakeColorRef(192, 0, 0), MakeColorRef(192, 0, 0)},
        {16, MakeColorRef(0, 0, 0), MakeColorRef(128, 64, 64)},
        {17, MakeColorRef(192, 192, 0), MakeColorRef(0, 128, 128)},
        {18, MakeColorRef(255, 255, 129), MakeColorRef(0, 128, 255)},
        {26, MakeColorRef(32, 164, 32), MakeColorRef(0, 0, 255)},
        {27, MakeColorRef(128, 128, 128), MakeColorRef(92, 0, 128)},
        {31, MakeColorRef(128, 0, 192), MakeColorRef(64, 64, 64)},
        {32, 1, 1},
    };
    for (const Word& w : words) {
        EXPECT_EQ(c.words[static_cast<std::size_t>(w.index)], w.normal) << "word " << w.index;
        EXPECT_EQ(bw.words[static_cast<std::size_t>(w.index)], w.blackWhite) << "word " << w.index;
    }
}

TEST_F(KorvoRecords, HighlightTextFollowsTheButtonText) {
    // Black button text: word 15 is (192, 0, 0); any other colour is taken as it is.
    EXPECT_EQ(KorvoColorsNormal()->words[15], MakeColorRef(192, 0, 0));
    // Changing the source alone does not touch the records; the new colours arrive with the
    // refresh below.
    gDesktop = {MakeColorRef(50, 50, 50), MakeColorRef(10, 20, 30)};
    KorvoColorsRefreshSystem();
    EXPECT_EQ(KorvoColorsNormal()->words[12], MakeColorRef(50, 50, 50));
    EXPECT_EQ(KorvoColorsNormal()->words[14], MakeColorRef(10, 20, 30));
    // With black button text this word is a fixed red, so that highlighted text stands out. The
    // new text colour is not black, so the word takes it unchanged.
    EXPECT_EQ(KorvoColorsNormal()->words[15], MakeColorRef(10, 20, 30));
    EXPECT_EQ(KorvoColorsNormal()->words[16], MakeColorRef(0, 0, 0));  // word 16 and the defaults keep theirs
    // The refresh writes to the live scheme only, so the default copy still holds the face colour
    // from start-up.
    EXPECT_EQ(KorvoColorsDefaultNormal()->words[12], MakeColorRef(212, 208, 200));
    // Puts the shared desktop colours back, because the other tests expect the first pair.
    gDesktop = {MakeColorRef(212, 208, 200), MakeColorRef(0, 0, 0)};
}

// The arguments after the colours are the thick pen switch and the grid style. Thick makes curve
// and overlay pens 2 wide, while grid, tick and cursor pens stay at 0 whatever the switch says.
TEST_F(KorvoRecords, PenRules) {
    KorvoColors c = *KorvoColorsNormal();
    auto pens = KorvoPenRecipes(c, 1, 2);
    // The braces turn the pen constant into an int, because the elements of the list must all have
    // one type for the loop to compile.
    for (int i : {0, 5, int{kKorvoPenOverlay1}, kKorvoPenOverlay1 + 14}) EXPECT_EQ(pens[static_cast<std::size_t>(i)].width, 2) << i;
    for (int i : {kKorvoPenGrid, kKorvoPenSubGrid, kKorvoPenTick, kKorvoPenCursor})
        EXPECT_EQ(pens[static_cast<std::size_t>(i)].width, 0) << i;
    // The grid style reaches the grid and sub-grid pens only; tick and cursor pens stay solid with
    // style 0.
    EXPECT_EQ(pens[kKorvoPenGrid].style, 2);
    EXPECT_EQ(pens[kKorvoPenSubGrid].style, 2);
    EXPECT_EQ(pens[kKorvoPenTick].style, 0);
    EXPECT_EQ(pens[kKorvoPenCursor].style, 0);
    EXPECT_TRUE(pens[kKorvoPenMarker].keep);
    // Overlay pens take their colours in order from word 17, so the one at offset 3 has word 20.
    EXPECT_EQ(pens[kKorvoPenOverlay1 + 3].color, c.words[17 + 3]);
    // With the switch off, curve and overlay pens drop to width 0 as well.
    pens = KorvoPenRecipes(c, 0, 0);
    EXPECT_EQ(pens[0].width, 0);
    EXPECT_EQ(pens[kKorvoPenOverlay1 + 14].width, 0);
    // With this word at 0 all fifteen overlays share the first overlay colour, and so does any
    // overlay index asked for through Overlay.
    c.words[KorvoColors::kMultiColor] = 0;
    pens = KorvoPenRecipes(c, 1, 0);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(pens[static_cast<std::size_t>(kKorvoPenOverlay1 + k)].color, c.words[17]);
    EXPECT_EQ(c.Overlay(16), c.words[17]);
    c.words[KorvoColors::kMultiColor] = 1;
    // 16 mod 15 is 1, so the index wraps round to the second overlay colour, word 17 + 1 = 18.
    EXPECT_EQ(c.Overlay(16), c.words[18]);  // index mod 15
}

TEST_F(KorvoRecords, BuffersExistZeroedUntilFreed) {
    ASSERT_EQ(KorvoBuffersAlloc(), 1);
    for (float* b : {KorvoGenBuffer(), KorvoCaptureRight(), KorvoCaptureLeft()}) {
        ASSERT_NE(b, nullptr);
        // Looks at every 4099th element rather than all of them. That stride may step over the end
        // of the buffer, so the last element is checked on its own below.
        for (int i = 0; i < kKorvoBufferLength; i += 4099) ASSERT_EQ(b[i], 0.0f);
        EXPECT_EQ(b[kKorvoBufferLength - 1], 0.0f);
    }
    EXPECT_NE(KorvoAnalysisA(), nullptr);
    EXPECT_NE(KorvoAnalysisB(), nullptr);
    // Freeing also clears the pointers, so a caller can tell that the buffers are gone by testing
    // for null.
    KorvoBuffersFree();
    EXPECT_EQ(KorvoGenBuffer(), nullptr);
    EXPECT_EQ(KorvoAnalysisA(), nullptr);
}

// Neither lookup reports an error. A rate that is not in the table gives index 3, and the indices
// 7 and -1, just outside the valid 0 to 6, give 48000. Callers therefore always get a usable
// value, but cannot see that it was a fallback.
TEST(KorvoRates, TableAndFallbacks) {
    EXPECT_EQ(KorvoRateIndex(44100), 2);
    EXPECT_EQ(KorvoRateIndex(12345), 3);
    EXPECT_EQ(KorvoRateOfIndex(6), 192000);
    EXPECT_EQ(KorvoRateOfIndex(7), 48000);
    EXPECT_EQ(KorvoRateOfIndex(-1), 48000);
}

}  // namespace
