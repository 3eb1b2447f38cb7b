// The time-record window under Xvfb: trace and cursor pixels, keys, the
// channel combo, Info and the export.
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/choice.h>

#include "platform/profile.h"
#include "shell/core/acq_record.h"
#include "shell/trace/acq_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_style.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::ColourNear;

constexpr int kN = 4096;

// Opens the dialog on two known input blocks and drives it by keys and events. Messages are
// recorded instead of shown, and a file chooser set by the test answers in place of the user.
class AcqViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings live in a temporary folder, so the tests neither read nor change those of
        // the user.
        profile_ = std::make_unique<plat::Profile>("SorvSoftware", "Test", dir_.Path());
        plat::SetAppProfile(profile_.get());
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        // The pixel test compares with the palette, so the colours are brought to a known state
        // first.
        SorvGraphColorsSetDefaults();
        SorvIsBWBkgColorSet(0);
        testgui::RecordedBoxes().clear();
        // Left: +0.75 everywhere; right: a ramp, so the channels tell apart.
        for (int i = 0; i < kN; ++i) {
            SorvInputBlockLeftGet()[i] = 0.75f;
            SorvInputBlockRightGet()[i] = static_cast<float>(i) / kN;
        }
        // The two channels get different scales: 2.0/1.0 = 2 V per unit on the left and 8.0/2.0 =
        // 4 V on the right, so a mix-up shows in voltsPerUnit.
        acq_.blockLength = kN;
        acq_.sampleRate = 48000;
        acq_.inFullScaleV = 2.0f;
        acq_.extLeftGain = 1.0f;
        acq_.in2FullScaleV = 8.0f;
        acq_.extRightGain = 2.0f;
        dlg_ = new CAcqViewDlg(nullptr, acq_, 0);
        dlg_->Show();
        testgui::Pump(50);
    }
    void TearDown() override {
        // The choosers refer to local variables of the tests, which are gone by now, so they are
        // removed first.
        SetFileChooser({});
        dlg_->Destroy();
        // Destroy only schedules the deletion of a top-level window; pumping the events lets it
        // happen before the profile is withdrawn.
        testgui::Pump();
        plat::SetAppProfile(nullptr);
    }
    CAcqView& V() { return dlg_->view; }

    // Declared before profile_, so the folder outlives the profile that is stored in it.
    testgui::TempDir dir_;
    std::unique_ptr<plat::Profile> profile_;
    AcqInfo acq_;
    CAcqViewDlg* dlg_ = nullptr;
};

TEST_F(AcqViewTest, DrawsTraceAndCursorWhereTheNavigationPutsThem) {
    EXPECT_TRUE(GraphWindow::IsRegistered("AcqCtrlClass"));
    ASSERT_TRUE(dlg_->HasGraph());
    EXPECT_EQ(dlg_->FindWindow(acqview::kPlaceholder), &V());
    // The view starts at gain 512 with the cursor on sample 0; a marker of −1 means that none is
    // set.
    EXPECT_EQ(V().nav.gain, 512);
    EXPECT_EQ(V().nav.cursor, 0);
    EXPECT_EQ(V().nav.marker, -1);
    EXPECT_FLOAT_EQ(V().voltsPerUnit, 2.0f);
    V().nav.cursor = 200;
    const GraphColors& c = *SorvGraphColorsGet();
    // Used in two ways: silently while polling, since early captures may be incomplete, and at the
    // end with expectations that say which pixel is wrong.
    auto check = [&](const wxImage& img, bool report) {
        const wxRect p = V().LastLayout().plot;
        // The peak at gain 512: 64 pixels above the middle line.
        const int traceY = p.GetTop() + p.GetHeight() / 2 - 64;
        const bool trace = ColourNear(img, p.GetLeft() + 100, traceY, ColorRefToWx(c.plot1));
        // Probed at three quarters of the height, where the trace, drawn above the middle, cannot
        // cover the line.
        const bool cursor = ColourNear(img, p.GetLeft() + 200, p.GetTop() + p.GetHeight() * 3 / 4, ColorRefToWx(c.cursor), 0);
        const bool back = ColourNear(img, p.GetLeft() + 100, traceY + 20, ColorRefToWx(c.graphBackground), 0);
        if (report) {
            EXPECT_TRUE(trace) << "the trace 64 pixels above the middle";
            EXPECT_TRUE(cursor) << "the cursor line at sample 200";
            EXPECT_TRUE(back) << "the plot background below the trace";
        }
        return trace && cursor && back;
    };
    wxBitmap shot;
    // Redraws and captures until the three pixels fit or 15 seconds pass. The last capture is kept
    // for the picture and the final check.
    testgui::PumpUntil([&] {
        V().Redraw();
        shot = testgui::CaptureClient(&V());
        return check(shot.ConvertToImage(), false);
    }, 15000);
    testgui::SavePng(shot, "time_record");
    check(shot.ConvertToImage(), true);
    // 0.75 · 2 V gives 1.500 V, and 200/48000 s gives 4.167 ms.
    EXPECT_EQ(V().ReadoutText(), "Cursor:   1.500 V,    4.167 ms  (200) ");
}

TEST_F(AcqViewTest, ShiftLeftStopsAtOneAndTheChannelComboKeepsZoomAndCursor) {
    V().SetFocus();
    V().nav.cursor = 1;
    testgui::KeyDown(&V(), WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(V().nav.cursor, 1) << "left Shift+Left at cursor 1 does nothing";
    V().nav.cursor = 5;
    testgui::KeyDown(&V(), WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(V().nav.cursor, 4);
    testgui::KeyDown(&V(), WXK_RIGHT, wxMOD_SHIFT);
    EXPECT_EQ(V().nav.cursor, 5);
    testgui::KeyDown(&V(), WXK_PAGEUP);
    EXPECT_EQ(V().nav.pixelsPerSample, 2) << "zoom in";
    testgui::KeyDown(&V(), WXK_INSERT, wxMOD_CONTROL);
    EXPECT_EQ(V().nav.marker, 5);
    testgui::KeyDown(&V(), WXK_HOME);
    EXPECT_EQ(V().nav.cursor, 5) << "no Home key here";
    // Differs from the marker at 5, so that the checks after the channel change can tell the two
    // apart.
    V().nav.cursor = 37;

    auto* combo = dynamic_cast<wxChoice*>(dlg_->FindWindow(acqview::kChannelCombo));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetSelection(), 0);
    // SetSelection does not send an event in wxWidgets, so the event is built and delivered by
    // hand.
    combo->SetSelection(1);
    wxCommandEvent ev(wxEVT_CHOICE, acqview::kChannelCombo);
    ev.SetInt(1);
    ev.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(ev);
    EXPECT_EQ(V().channel, 1);
    // The view points at the shared input block itself and does not hold a copy.
    EXPECT_EQ(V().samples, SorvInputBlockRightGet());
    EXPECT_FLOAT_EQ(V().voltsPerUnit, 4.0f);
    EXPECT_EQ(V().nav.pixelsPerSample, 2);
    EXPECT_EQ(V().nav.cursor, 37);
    EXPECT_EQ(V().nav.marker, 5);

    // The gain and zoom buttons of the dialog.
    wxCommandEvent gainMax(wxEVT_BUTTON, acqview::kGainMax);
    dlg_->ProcessWindowEvent(gainMax);
    // The largest magnification is the smallest gain number: 512 at the start, 1 here.
    EXPECT_EQ(V().nav.gain, 1);
    wxCommandEvent zoomAll(wxEVT_BUTTON, acqview::kZoomMin);
    dlg_->ProcessWindowEvent(zoomAll);
    EXPECT_EQ(V().nav.pixelsPerSample, 1);
}

TEST_F(AcqViewTest, KorvoRulesLeaveMarkerKeysOutAndLabelThreeDecimals) {
    // The rules are replaced on the open view and take effect with the next key or export.
    V().rules = AcqViewRules{3, "Cant create file", true, "%Y-%m-%d %H:%M:%S"};
    V().SetFocus();
    V().nav.cursor = 9;
    testgui::KeyDown(&V(), WXK_INSERT, wxMOD_CONTROL);
    EXPECT_EQ(V().nav.marker, -1);
    testgui::KeyDown(&V(), WXK_DELETE);
    EXPECT_EQ(V().nav.cursor, 9);
    // Shows that keys still reach the view, so the two ignored ones were refused by the rules and
    // not lost.
    testgui::KeyDown(&V(), WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(V().nav.cursor, 8);
    // The parent folder does not exist, so creating the file fails.
    const auto bad = dir_.Path() / "missing" / "trec.txt";
    SetFileChooser([&](const FileChoice&, wxWindow*) -> std::optional<std::filesystem::path> { return bad; });
    EXPECT_FALSE(V().ExportAscii());
    // Stops here if nothing was recorded, because back() on an empty list is undefined.
    ASSERT_FALSE(testgui::RecordedBoxes().empty());
    EXPECT_EQ(testgui::RecordedBoxes().back().text, "Cant create file");
}

TEST_F(AcqViewTest, InfoAndExportOfTheShownChannel) {
    // The left channel is constant, so the result does not depend on whether the gate includes its
    // ends: the RMS is 0.75 · 2 V = 1.5 V and equals the peak, which makes the crest factor 0 dB.
    V().nav.cursor = 10;
    V().nav.marker = 19;
    wxCommandEvent info(wxEVT_MENU, acqview::kInfo);
    dlg_->ProcessWindowEvent(info);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Gated values:\nRMS = 1.500 V \nCrest = 0.0 dB");

    const auto path = dir_.Path() / "trec.txt";
    FileChoice asked;
    SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<std::filesystem::path> {
        // Keeps what the view proposed, so that it can be checked after the command has finished.
        asked = c;
        return path;
    });
    wxCommandEvent exportCmd(wxEVT_MENU, acqview::kExportAscii);
    dlg_->ProcessWindowEvent(exportCmd);
    EXPECT_EQ(asked.proposedName, "trec.txt");
    EXPECT_EQ(asked.defaultExt, "txt");
    // Binary mode keeps the CR LF pairs as written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    // Both channels are written, whichever is shown. Comparing with the formatting function tests
    // what the view passes to it; the next check pins a header line literally.
    EXPECT_EQ(got.str(), AcqExportText(SorvInputBlockLeftGet(), SorvInputBlockRightGet(), kN, 48000, 2.0f, 2.0f, 4.0f));
    EXPECT_EQ(got.str().substr(0, 120).find("FullScale = 2.000000 V\r\n") != std::string::npos, true);

    // A folder that cannot be written: the message, and no file.
    const auto bad = dir_.Path() / "missing" / "trec.txt";
    SetFileChooser([&](const FileChoice&, wxWindow*) -> std::optional<std::filesystem::path> { return bad; });
    dlg_->ProcessWindowEvent(exportCmd);
    EXPECT_EQ(testgui::RecordedBoxes().back().text, "Can't create the file");
    EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
