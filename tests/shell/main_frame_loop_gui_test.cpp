// The real-time loop on the main frame under Xvfb, with the virtual loopback
// on a pumped clock: Recorder Run and its items, the status panes, the limit
// of the averages and "View time record".
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/statusbr.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/post.h"
#include "platform/profile.h"
#include "res/sorv/sorv_ids.h"
#include "shell/acq_loop.h"
#include "shell/main_frame.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/vam_doc.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/loopback_pump.h"

namespace {

// Fixture for the loop tests: it runs the frame on a loopback whose clock moves only when a test
// pumps it, so how far a run gets depends on the frames pumped and not on real time.
struct FrameLoopTest : FrameFixture {
    void SetUp() override {
        // The buffers come first because the bridge is handed their pointers a few lines below.
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGenParamsAttachBuffer();
        SorvGenParamsGet()->spectrumGenType = kGenSine;
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        // The loopback is installed before the base set-up, so the frame comes up with it already
        // in place.
        testgui::UseLoopback(lb);
        FrameFixture::SetUp();
        // Both setups get the same values, so a block is 4096 frames and the averages stop at
        // three whichever setup a mode uses.
        for (AnalyzerSetup* s : {SorvSpectrumSetupGet(), SorvTfSetupGet()}) {
            s->fftLength = 4096;
            s->sampleRate = 48000;
            s->averagingType = 1;
            s->maxAverages = 3;
            s->windowType = 0;
        }
    }
    // Open streams are closed while the frame still exists. The driver list is emptied last, but
    // still before lb is destroyed along with the fixture.
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        FrameFixture::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    // ProcessEvent runs the handler before it returns, so a test can check the streams and menu
    // items straight after the call.
    void Command(int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // Advances the loopback's clock until the input closes or `limit` frames have passed.
    void RunUntilInputCloses(int limit) {
        // The input is checked before each step of 1024 frames. Reaching the limit is not
        // reported, so the caller has to check that the input closed.
        for (int t = 0; t < limit && audio::WaveIsInputOpen(); t += 1024) testgui::PumpLoopback(lb, 1024);
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

TEST_F(FrameLoopTest, RecorderRunPlaysAndRecordsUntilTheAveragesAreTaken) {
    frame->SwitchMode(kModeSpectrum);
    EXPECT_TRUE(ItemEnabled(sorv_id::kRecorderRun));
    EXPECT_TRUE(ItemEnabled(sorv_id::kGeneratorRun));
    EXPECT_TRUE(ItemEnabled(sorv_id::kViewTimeRecord));
    EXPECT_FALSE(ItemEnabled(sorv_id::kRecorderStop));
    Command(sorv_id::kRecorderRun);
    ASSERT_TRUE(audio::WaveIsInputOpen());
    EXPECT_TRUE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(ItemEnabled(sorv_id::kRecorderRun));
    EXPECT_FALSE(ItemEnabled(sorv_id::kGeneratorRun));
    EXPECT_FALSE(ItemEnabled(sorv_id::kViewTimeRecord));
    EXPECT_TRUE(ItemEnabled(sorv_id::kRecorderStop));
    EXPECT_EQ(frame->unconvertedFr, 1);
    // Three blocks of 4096 are 12288 frames, or 12 steps. The limit of 163840 frames, 160 steps,
    // only keeps a run that never stops from hanging the test.
    RunUntilInputCloses(40 * 4096);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_EQ(frame->loop.blocksProcessed, 3);
    // The generator's sine at -3 dB reaches both inputs.
    EXPECT_EQ(Pane(1), " L:-3.0dB");
    EXPECT_EQ(Pane(2), " R:-3.0dB");
    EXPECT_EQ(frame->Doc()->newData, 0) << "the analyser view took the last block";
    EXPECT_EQ(frame->Doc()->acquisition.blockLength, 4096);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());

    // The last block in the time record.
    std::string title;
    // Set before the command, because the modal dialog holds up Command until EndModal is called.
    testgui::OnNextModal([&](wxDialog& d) {
        title = d.GetTitle().utf8_string();
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(ItemEnabled(sorv_id::kViewTimeRecord));
    Command(sorv_id::kViewTimeRecord);
    EXPECT_EQ(title, "Time Record");

    // Mode > Single channel - frequency response: the new mode shows no levels of the last run.
    Command(kModeFr1);
    EXPECT_EQ(Pane(1), " L:-100.0dB");
    EXPECT_EQ(Pane(2), " R:-100.0dB");
}

TEST_F(FrameLoopTest, PanesAfterABlockAtFullScaleHalfAndSilence) {
    frame->SwitchMode(kModeSpectrum);
    // No run is started here, so the block length is set by hand to match the samples written
    // below.
    SorvAcqInfoGet()->blockLength = 4096;
    // Half scale is 20*log10(0.5) = -6.02, shown as -6.0dB whatever the sign. Full scale reads
    // OVRL instead of 0.0dB, and silence reads -100.0dB.
    struct Case {
        float left, right;
        const char* paneL;
        const char* paneR;
    } cases[] = {
        {1.0f, 0.0f, " L:OVRL", " R:-100.0dB"},
        {0.5f, -0.5f, " L:-6.0dB", " R:-6.0dB"},
        {0.0f, 0.0f, " L:-100.0dB", " R:-100.0dB"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4096; ++i) {
            // The left sign alternates while the right stays constant, yet within a channel every
            // sample has the same magnitude.
            SorvRecordLeftGet()[i] = (i % 2 ? -1 : 1) * c.left;
            SorvRecordRightGet()[i] = c.right;
        }
        plat::PostMessage(frame->PostHandle(), UM_INPUT_BLOCK_READY, 0, 0);
        // The left text differs from one case to the next, so the previous case's text cannot end
        // the wait early.
        testgui::PumpUntil([&] { return Pane(1) == c.paneL; }, 2000);
        EXPECT_EQ(Pane(1), c.paneL);
        EXPECT_EQ(Pane(2), c.paneR);
    }
}

TEST_F(FrameLoopTest, WrongGeneratorInTheFrModesStartsNothing) {
    frame->SwitchMode(kModeFr1);
    SorvGenParamsGet()->tfGenType = kGenSine;
    Command(sorv_id::kRecorderRun);
    // Fatal on a mismatch, since the next line indexes the first box.
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, kAcqFr1GeneratorText);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());

    frame->SwitchMode(kModeFr2);
    SorvGenParamsGet()->tfGenType = kGenTwoSine;
    Command(sorv_id::kRecorderRun);
    // The recorded boxes add up over the test, so the second refusal is at index 1.
    ASSERT_EQ(testgui::RecordedBoxes().size(), 2u);
    EXPECT_EQ(testgui::RecordedBoxes()[1].text, kAcqFr2GeneratorText);
    EXPECT_FALSE(audio::WaveIsOutputOpen());

    // Generator Run alone plays, and Generator Stop ends it.
    SorvGenParamsGet()->tfGenType = kGenPnPink;
    Command(sorv_id::kGeneratorRun);
    EXPECT_TRUE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    Command(sorv_id::kGeneratorStop);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
}

}  // namespace
