// Repeat PIR measurement from the smoothed frequency-response window, through
// the virtual loopback on a pumped clock: the measurement sheet's Repeat
// pages, the new response in the document and the curve gated again; a
// shorter response drops the marker.
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <wx/tglbtn.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "frwin/fr_dlg.h"
#include "frwin/frwin_register.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/pir_meas_pages.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_view.h"
#include "tests/shell/frame_fixture.h"

namespace {

constexpr int kMls = 2;

struct FrRepeatTest : FrameFixture {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGenParamsAttachBuffer();
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        audio::WaveDeviceList::SetDrivers({&lb});
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
        GenResetSettings();
        GenSetDither(0);
        savedDevice = *SorvDeviceSetupGet();
        savedParams = *SorvPirMeasParamsGet();
        SorvDeviceSetup& d = *SorvDeviceSetupGet();
        d.lineInFullScaleMv = 1000.0f;
        d.lineOutFullScaleMv = 1000.0f;
        d.extLeftGain = d.extRightGain = d.powerAmpGain = 1.0f;
        d.useMic = 0;
        d.pcmFormat = 4;
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p = PirMeasParams{};
        p.mlsLength = 16383;
        p.averages = 2;
        p.closeAfterRecording = 1;
        audio::LoopbackSettings ls;
        ls.latency = 1000;
        ls.left.gainDb = -6.0206f;
        lb.SetSettings(ls);
        PirLastMeasurementMode() = kMls;
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        SorvFrViewParamsSetDefaults();
        FrwinRegisterWindows();
        FrameFixture::SetUp();
    }
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        *SorvDeviceSetupGet() = savedDevice;
        *SorvPirMeasParamsGet() = savedParams;
        audio::WaveDeviceList::SetDrivers({});
    }
    CPirView& View() { return *frame->PirView(); }

    // Advances the clock until done() holds, letting both sides requeue and
    // delivering the posted messages at every step.
    void RunClock(const std::function<bool()>& done, std::int64_t limit = 2000000) {
        auto outLive = [] { return audio::WaveIsOutputOpen(); };
        auto inLive = [] { return audio::WaveIsInputOpen() && !AudioRecFinished(); };
        for (std::int64_t t = 0; t < limit && !done(); t += 1024) {
            lb.Pump(1024);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((outLive() && lb.QueuedHeaders(audio::WaveDir::Out) < audio::kWaveBuffers) ||
                   (inLive() && lb.QueuedHeaders(audio::WaveDir::In) < audio::kWaveBuffers)) {
                ASSERT_LT(std::chrono::steady_clock::now(), end) << "the workers did not keep up";
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            testgui::Pump();
        }
    }
    // Presses Record on the MLS page of the sheet that `start` opens and runs
    // the clock until the sheet closes after recording.
    void MeasureWithMls(const std::function<void()>& start) {
        bool measured = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* sheet = dynamic_cast<CPirMeasSheet*>(&d);
            if (!sheet) return d.EndModal(wxID_CANCEL);
            EXPECT_EQ(sheet->GetTitle(), "Impulse response measurement");
            EXPECT_EQ(sheet->PageCount(), 3);
            CPirMeasPage& page = *sheet->Page(kMls);
            auto* record = dynamic_cast<wxToggleButton*>(page.FindWindow(CMlsPage::kRecord));
            ASSERT_NE(record, nullptr);
            record->SetValue(true);
            wxCommandEvent e(wxEVT_TOGGLEBUTTON, CMlsPage::kRecord);
            e.SetEventObject(record);
            e.SetInt(1);
            record->GetEventHandler()->ProcessEvent(e);
            RunClock([&] { return !sheet->IsModal(); });
            measured = page.DataReady();
            if (sheet->IsModal()) sheet->EndModal(wxID_CANCEL);
        });
        start();
        EXPECT_TRUE(measured);
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    SorvDeviceSetup savedDevice;
    PirMeasParams savedParams;
};

// The document starts with a longer response and a marker beyond the new
// response's end; Repeat through the Record button measures through the
// loopback (a pure attenuation of 6 dB), drops the marker and gates the new
// response again, single (from the cursor with the FFT length) or dual by the
// command the window opened with: a flat curve near -6 dB.
TEST_F(FrRepeatTest, RepeatMeasuresThroughTheLoopbackAndRecomputes) {
    for (int command : {sorv_id::kFreqResponse, sorv_id::kDualGated}) {
        SCOPED_TRACE(command);
        CVamDoc& doc = Doc();
        doc.params.sampleRate = 48000;
        doc.params.sampleRateKhz = 48.0f;
        doc.params.sampleCount = 65536;
        doc.params.contentKind = 1;
        std::fill(doc.impulseResponse.begin(), doc.impulseResponse.end(), 0.0f);
        doc.impulseResponse[300] = 0.1f;
        View().LoadFromDocument();
        View().nav.cursor = 200;
        View().nav.marker = command == sorv_id::kDualGated ? -1 : 30000;
        SorvPirAnalysisParamsGet()->fftLength = command == sorv_id::kDualGated ? 4096 : 8192;
        SorvPirAnalysisParamsGet()->gateWarning = 0;
        // The dual gate needs 16,384 samples after the cursor.
        const int length = command == sorv_id::kDualGated ? 32767 : 16383;
        SorvPirMeasParamsGet()->mlsLength = length;
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto& dlg = dynamic_cast<CFrDlg&>(d);
            testgui::Pump(30);
            FrModel& m = dlg.graph.model;
            const int at1k = m.FirstPointAtOrAbove(1000);
            dlg.graph.Redraw();
            EXPECT_NEAR(m.magnitude[at1k], -20.0, 0.05);
            m.levelOffset = 3.0f;
            MeasureWithMls([&] {
                wxCommandEvent e(wxEVT_BUTTON, CFrDlg::kRecordButton);
                dlg.ProcessWindowEvent(e);
            });
            EXPECT_EQ(Doc().params.sampleCount, length);
            EXPECT_EQ(View().nav.marker, -1);  // beyond the new response: dropped
            EXPECT_EQ(m.levelOffset, 0.0f);
            dlg.graph.Redraw();
            for (float f : {200.0f, 1000.0f, 5000.0f})
                EXPECT_NEAR(m.magnitude[m.FirstPointAtOrAbove(f)], -6.02, 0.3) << f;
            ran = true;
            dlg.EndModal(wxID_OK);
        });
        ASSERT_TRUE(View().RunAnalysisWindow(command));
        EXPECT_TRUE(ran);
    }
}

// Cancel in the sheet changes nothing and gates nothing again.
TEST_F(FrRepeatTest, CancelledSheetKeepsTheCurve) {
    CVamDoc& doc = Doc();
    doc.params.sampleRate = 48000;
    doc.params.sampleRateKhz = 48.0f;
    doc.params.sampleCount = 32768;
    doc.params.contentKind = 1;
    std::fill(doc.impulseResponse.begin(), doc.impulseResponse.end(), 0.0f);
    doc.impulseResponse[300] = 0.1f;
    View().LoadFromDocument();
    View().nav.cursor = 200;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CFrDlg&>(d);
        testgui::Pump(30);
        dlg.graph.model.levelOffset = 3.0f;
        testgui::OnNextModal([](wxDialog& sheet) { sheet.EndModal(wxID_CANCEL); });
        wxCommandEvent e(wxEVT_MENU, CommandId(CFrDlg::kRepeat));
        dlg.ProcessWindowEvent(e);
        EXPECT_EQ(dlg.graph.model.levelOffset, 3.0f);
        EXPECT_EQ(Doc().params.sampleCount, 32768);
        dlg.EndModal(wxID_OK);
    });
    ASSERT_TRUE(View().RunAnalysisWindow(sorv_id::kFreqResponse));
}

}  // namespace
