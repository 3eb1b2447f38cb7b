// Repeat PIR measurement from the smoothed frequency-response window, through
// the virtual loopback on a pumped clock: the measurement sheet's Repeat
// pages, the new response in the document and the curve gated again; a
// shorter response drops the marker.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "frwin/fr_dlg.h"
#include "frwin/frwin_register.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/pir_meas_pages.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_view.h"
#include "tests/shell/pir_meas_fixture.h"

namespace {

using testmeas::kMls;

struct FrRepeatTest : testmeas::PirMeasTest {
    void SetUp() override {
        FrwinRegisterWindows();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        SorvFrViewParamsSetDefaults();
        PirMeasTest::SetUp();
        SorvPirMeasParamsGet()->closeAfterRecording = 1;
        PirLastMeasurementMode() = kMls;
    }
    void TearDown() override {
        PirMeasTest::TearDown();
        SorvClearAnalysisWindows();
    }
    // A 48 kHz impulse response of `count` samples with 0.1 at 300, the cursor at 200.
    void LoadImpulse(int count) {
        CVamDoc& doc = Doc();
        doc.params.sampleRate = 48000;
        doc.params.sampleRateKhz = 48.0f;
        doc.params.sampleCount = count;
        doc.params.contentKind = 1;
        std::fill(doc.impulseResponse.begin(), doc.impulseResponse.end(), 0.0f);
        doc.impulseResponse[300] = 0.1f;
        View().LoadFromDocument();
        View().nav.cursor = 200;
    }
    // Presses Record on the MLS page of the sheet that `start` opens and runs
    // the clock until the sheet closes after recording.
    void MeasureWithMls(const std::function<void()>& start) {
        bool measured = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* sheet = dynamic_cast<CPirMeasSheet*>(&d);
            if (!sheet) return d.EndModal(wxID_CANCEL);
            EXPECT_EQ(sheet->GetTitle(), wxS("Impulse response measurement"));
            EXPECT_EQ(sheet->PageCount(), 3);
            CPirMeasPage& page = *sheet->Page(kMls);
            Toggle(page, CMlsPage::kRecord, true);
            RunClock([&] { return !sheet->IsModal(); });
            measured = page.DataReady();
            if (sheet->IsModal()) sheet->EndModal(wxID_CANCEL);
        });
        start();
        EXPECT_TRUE(measured);
    }
};

// The document starts with a longer response and a marker beyond the new
// response's end; Repeat through the Record button measures through the
// loopback (6 dB less, times the left input's scale of 0.2: -20 dB), drops
// the marker and gates the new
// response again, single (from the cursor with the FFT length) or dual by the
// command the window opened with: a flat curve near -20 dB.
TEST_F(FrRepeatTest, RepeatMeasuresThroughTheLoopbackAndRecomputes) {
    for (int command : {sorv_id::kFreqResponse, sorv_id::kDualGated}) {
        SCOPED_TRACE(command);
        LoadImpulse(65536);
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
            // A different level from the loopback's, so the new curve shows.
            for (float& v : Doc().impulseResponse) v *= 2.0f;
            ASSERT_TRUE(dlg.ComputeSpectrum());
            dlg.graph.Redraw();
            EXPECT_NEAR(m.magnitude[at1k], -20.0 + 6.02, 0.05);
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
                EXPECT_NEAR(m.magnitude[m.FirstPointAtOrAbove(f)], -20.0, 0.3) << f;
            ran = true;
            dlg.EndModal(wxID_OK);
        });
        ASSERT_TRUE(View().RunAnalysisWindow(command));
        EXPECT_TRUE(ran);
    }
}

// Cancel in the sheet changes nothing and gates nothing again.
TEST_F(FrRepeatTest, CancelledSheetKeepsTheCurve) {
    LoadImpulse(32768);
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
