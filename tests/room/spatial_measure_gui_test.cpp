// Analysis > Spatial acoustical parameters on a document without an overlay:
// the measurement dialog on the virtual loopback (pumped clock), whose two
// channels are set to known responses. The table shows what the estimators
// give on those responses; the calibration and the channel difference come
// through to LF in closed form; closing during a recording waits for the
// result; a failing input leaves Record up.
#include <cmath>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "res/sorv/sorv_ids.h"
#include "room/ui/room_register.h"
#include "room/spatial.h"
#include "room/spatial_measure.h"
#include "room/ui/spatial_measure_dlg.h"
#include "shell/analysis_windows.h"
#include "tests/shell/pir_meas_fixture.h"

namespace {

using testmeas::kLeftScale;
using testmeas::kRightScale;

constexpr int kN = 65536, kRate = 48000;
constexpr int kLatency = 1000;
constexpr int kDirect = 100;  // the left response's first tap

struct SpatialMeasure : testmeas::PirMeasTest {
    void SetUp() override {
        RoomRegisterWindows();
        saved = *SorvSpatialMeasParamsGet();
        *SorvSpatialMeasParamsGet() = SpatialMeasParams{};
        PirMeasTest::SetUp();
        ls = {};
        ls.latency = kLatency;
    }
    void TearDown() override {
        PirMeasTest::TearDown();
        SorvClearAnalysisWindows();
        *SorvSpatialMeasParamsGet() = saved;
    }

    void SetResponses(const std::vector<double>& left, const std::vector<double>& right) {
        ls.left.fir = left;
        ls.right.fir = right;
        lb.SetSettings(ls);
    }

    // Analysis > Spatial acoustical parameters; `during` runs in the dialog.
    bool Open(const std::function<void(CSpatialMeasureDlg&)>& during) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CSpatialMeasureDlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) during(*dlg);
            if (d.IsModal()) d.EndModal(wxID_OK);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kSpatial));
        frame->GetEventHandler()->ProcessEvent(e);
        return ran;
    }

    static void SetText(CSpatialMeasureDlg& d, int id, const char* text) {
        dynamic_cast<wxTextCtrl*>(d.FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
    }
    static void Radio(CSpatialMeasureDlg& d, int id) {
        auto* r = dynamic_cast<wxRadioButton*>(d.FindWindow(id));
        r->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(r);
        r->GetEventHandler()->ProcessEvent(e);
    }
    // Record, then the clock until the result is in.
    void Measure(CSpatialMeasureDlg& d) {
        Toggle(d, CSpatialMeasureDlg::kRecord, true);
        ASSERT_TRUE(d.Recording());
        RunClock([&] { return !d.Recording(); }, std::int64_t(kN) * 12);
        ASSERT_FALSE(d.Recording());
    }
    static double Cell(CSpatialMeasureDlg& d, int row, int col) {
        return std::stod(d.Grid()->GetCellValue(row, col).utf8_string());
    }

    SpatialMeasParams saved;
};

// Taps for the loopback: a spike at `at` and decaying noise behind it (the
// loopback's time grows with the count).
std::vector<double> Room(int at, unsigned seed, double spike, int count = 5000) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> taps(std::size_t(count), 0.0);
    taps[std::size_t(at)] = spike;
    for (int i = at + 1; i < count; ++i) taps[std::size_t(i)] = 0.03 * u(rng) * std::exp(-(i - at) / 2000.0);
    return taps;
}

// The taps as the measurement places them: the left spike at 300.
std::vector<float> Placed(const std::vector<double>& taps, double scale) {
    std::vector<float> h(kN, 0.0f);
    for (std::size_t i = 0; i < taps.size(); ++i) h[i + 300 - kDirect] = float(scale * taps[i]);
    return h;
}

TEST_F(SpatialMeasure, OpensWithoutAnOverlayAndMeasuresIacc) {
    ASSERT_FALSE(Doc().HasOverlay());
    ASSERT_TRUE(ItemEnabled(sorv_id::kSpatial));
    // The right ear hears the same room 0.5 ms later, plus a reflection of its own.
    const std::vector<double> left = Room(kDirect, 1, 1.0);
    std::vector<double> right(left.size(), 0.0);
    for (std::size_t i = 0; i + 24 < left.size(); ++i) right[i + 24] = 0.7 * left[i];
    right[3000] += 0.4;
    SetResponses(left, right);
    const auto before = State();

    ASSERT_TRUE(Open([&](CSpatialMeasureDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Measurement of Spatial Acoustical Parameters"));
        EXPECT_EQ(d.FindWindow(CSpatialMeasureDlg::kPeriod)->GetLabel(), wxS("1365.33 ms"));
        SetText(d, CSpatialMeasureDlg::kAverages, "2");
        // At 0 dB the room's tail drives the inputs to full scale (said in a
        // box, below): 6 dB less measures it clean.
        dynamic_cast<wxChoice*>(d.FindWindow(CSpatialMeasureDlg::kLevel))->SetSelection(6);
        Measure(d);
        EXPECT_EQ(d.Periods(), 2);
        EXPECT_TRUE(DevicesClosed());
        EXPECT_TRUE(d.FindWindow(CSpatialMeasureDlg::kLength)->IsEnabled());
        EXPECT_TRUE(d.FindWindow(CSpatialMeasureDlg::kDefault)->IsEnabled());

        // The responses: the taps, calibrated, the earlier onset at 300.
        const std::vector<float> wantL = Placed(left, kLeftScale), wantR = Placed(right, kRightScale);
        ASSERT_EQ(d.LeftResponse().size(), std::size_t(kN));
        double errL = 0, errR = 0;
        for (int i = 0; i < kN; ++i) {
            errL = std::max(errL, double(std::fabs(d.LeftResponse()[std::size_t(i)] - wantL[std::size_t(i)])));
            errR = std::max(errR, double(std::fabs(d.RightResponse()[std::size_t(i)] - wantR[std::size_t(i)])));
        }
        EXPECT_LT(errL, 1e-4 * kLeftScale);
        EXPECT_LT(errR, 1e-4 * kRightScale);

        // The rows are the estimator's on the two known responses.
        CIaccData want;
        const PirParams header = SpatialMeasureHeader(kRate, kN, 2);
        want.first = wantL.data();
        want.second = wantR.data();
        want.firstHeader = want.secondHeader = &header;
        ASSERT_TRUE(want.Estimate());
        const double* rows[] = {want.iaccA, want.iaccE, want.iaccL};
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(d.Grid()->GetCellValue(r, 0).utf8_string(), std::string("IACC_") + "AEL"[r - 1]);
            for (int c = 1; c < 9; ++c) EXPECT_NEAR(Cell(d, r, c), rows[r - 1][c - 1], 0.0015) << r << " " << c;
        }
        testgui::PumpUntil([&] { return d.IsShownOnScreen(); }, 2000);
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&d), "spatial_measure_iacc");
    }));
    EXPECT_TRUE(State() == before) << "the document is not written";
    for (const auto& box : testgui::RecordedBoxes()) ADD_FAILURE() << box.text;
}

// An omnidirectional response on the left and a figure-of-eight one on the
// right: LF = EL/E0 and LFC = EC/E0 of the taps, with the right response's
// calibration and a channel difference of −20 dB.
TEST_F(SpatialMeasure, LfOfAnOmniAndAFigureOfEightPairInClosedForm) {
    struct Reflection {
        int delay;
        double omni, eight;
    };
    // Direct sound from the front (no figure-of-eight output), then lateral
    // reflections within 5 … 80 ms, one of them from behind the figure of eight's null.
    const Reflection reflections[] = {{0, 1.0, 0.0}, {720, 0.5, 0.25}, {1440, 0.4, -0.35}, {2400, 0.3, 0.05}};
    std::vector<double> omni(3000, 0.0), eight(3000, 0.0);
    double e0 = 0, el = 0, ec = 0;
    const double k = double(kRightScale) / kLeftScale / std::pow(10.0, -20.0 / 20);
    for (const Reflection& r : reflections) {
        omni[std::size_t(kDirect + r.delay)] = r.omni;
        eight[std::size_t(kDirect + r.delay)] = r.eight;
        e0 += r.omni * r.omni;
        el += k * k * r.eight * r.eight;
        ec += k * std::fabs(r.omni * r.eight);
    }
    SetResponses(omni, eight);

    ASSERT_TRUE(Open([&](CSpatialMeasureDlg& d) {
        Radio(d, CSpatialMeasureDlg::kLf);
        SetText(d, CSpatialMeasureDlg::kDifference, "-20");
        SetText(d, CSpatialMeasureDlg::kAverages, "2");
        Measure(d);
        EXPECT_EQ(d.Grid()->GetCellValue(1, 0), wxS("LF"));
        EXPECT_EQ(d.Grid()->GetCellValue(2, 0), wxS("LFC"));
        EXPECT_NEAR(Cell(d, 1, 1), el / e0, 0.0015);
        EXPECT_NEAR(Cell(d, 2, 1), ec / e0, 0.0015);
        EXPECT_EQ(d.Grid()->GetCellValue(3, 1), wxS("-"));
        // Back to IACC: the table keeps the LF result until the next measurement.
        Radio(d, CSpatialMeasureDlg::kIacc);
        EXPECT_EQ(d.Grid()->GetCellValue(1, 0), wxS("LF"));
        testgui::Press(d, wxID_OK);
        EXPECT_FALSE(d.IsModal());
    }));
    EXPECT_EQ(SorvSpatialMeasParamsGet()->channelDifferenceDb, -20.0f) << "OK stores the settings";
}

// Generate plays the noise with the level monitor; Default while it plays
// and then Record measure with the period now shown (the noise is started
// again). Closing during a recording with a counted period keeps the dialog
// until the result, and the next close ends it with both devices closed.
TEST_F(SpatialMeasure, GenerateDefaultAndClosingDuringARecording) {
    const std::vector<double> left = Room(kDirect, 3, 1.0, 1000), right = Room(kDirect + 10, 4, 1.0, 1000);
    SetResponses(left, right);
    SorvSpatialMeasParamsGet()->sequenceLength = 131072;
    bool closed = false;
    ASSERT_TRUE(Open([&](CSpatialMeasureDlg& d) {
        Toggle(d, CSpatialMeasureDlg::kGenerate, true);
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        EXPECT_TRUE(audio::WaveIsInputOpen());
        RunClock([] { return false; }, 8192);
        testgui::Press(d, CSpatialMeasureDlg::kDefault);
        EXPECT_EQ(d.FindWindow(CSpatialMeasureDlg::kPeriod)->GetLabel(), wxS("1365.33 ms"));

        SetText(d, CSpatialMeasureDlg::kAverages, "50");
        Toggle(d, CSpatialMeasureDlg::kRecord, true);
        EXPECT_FALSE(d.FindWindow(CSpatialMeasureDlg::kDefault)->IsEnabled());
        RunClock([&] { return d.Periods() >= 1; });
        ASSERT_EQ(d.Periods(), 1);
        d.Close();
        EXPECT_TRUE(d.IsModal()) << "the measurement completes first";
        RunClock([&] { return !d.Recording(); }, std::int64_t(kN) * 6);
        EXPECT_EQ(d.Periods(), 2);
        EXPECT_EQ(d.Header().sampleCount, kN);
        EXPECT_EQ(d.Grid()->GetCellValue(1, 0), wxS("IACC_A"));
        const std::vector<float> want = Placed(left, kLeftScale);
        ASSERT_EQ(d.LeftResponse().size(), std::size_t(kN));
        double err = 0;
        for (int i = 0; i < kN; ++i)
            err = std::max(err, double(std::fabs(d.LeftResponse()[std::size_t(i)] - want[std::size_t(i)])));
        EXPECT_LT(err, 1e-4 * kLeftScale) << "the period played is the period recorded";
        d.Close();
        closed = !d.IsModal();
    }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(DevicesClosed());
}

// Esc is Cancel: the noise stops and the dialog ends.
TEST_F(SpatialMeasure, EscapeEndsTheDialogWithTheDevicesClosed) {
    bool ended = false;
    ASSERT_TRUE(Open([&](CSpatialMeasureDlg& d) {
        Toggle(d, CSpatialMeasureDlg::kGenerate, true);
        ASSERT_TRUE(audio::WaveIsOutputOpen());
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        esc.SetEventObject(&d);
        d.GetEventHandler()->ProcessEvent(esc);
        ended = !d.IsModal();
        EXPECT_TRUE(DevicesClosed());
    }));
    EXPECT_TRUE(ended);
}

TEST_F(SpatialMeasure, AFailingInputLeavesRecordUp) {
    SetResponses(Room(kDirect, 5, 1.0, 200), Room(kDirect, 6, 1.0, 200));
    lb.FailOpen(audio::WaveDir::In, audio::kWaveErrBadFormat);
    ASSERT_TRUE(Open([&](CSpatialMeasureDlg& d) {
        Toggle(d, CSpatialMeasureDlg::kRecord, true);
        EXPECT_FALSE(Pressed(d, CSpatialMeasureDlg::kRecord));
        EXPECT_FALSE(d.Recording());
        EXPECT_TRUE(DevicesClosed());
        EXPECT_TRUE(d.FindWindow(CSpatialMeasureDlg::kLength)->IsEnabled());
    }));
    lb.FailOpen(audio::WaveDir::In, 0);
    EXPECT_EQ(testgui::RecordedBoxes().size(), 1u) << "the engine's message";
}

// Both inputs driven past full scale (the loopback's gain of +12 dB on both
// ears): the measurement ends with its result and says the input reached
// full scale; at an output level 20 dB lower it says nothing.
TEST_F(SpatialMeasure, AnInputAtFullScaleIsSaidWhenTheMeasurementEnds) {
    ls.left.gainDb = ls.right.gainDb = 12;
    SetResponses(Room(kDirect, 3, 1.0, 2000), Room(kDirect + 24, 4, 0.7, 2000));
    for (int levelItem : {0, 20}) {
        SCOPED_TRACE(levelItem);
        testgui::RecordedBoxes().clear();
        ASSERT_TRUE(Open([&](CSpatialMeasureDlg& d) {
            auto* level = dynamic_cast<wxChoice*>(d.FindWindow(CSpatialMeasureDlg::kLevel));
            ASSERT_NE(level, nullptr);
            level->SetSelection(levelItem);
            Measure(d);
            EXPECT_TRUE(DevicesClosed());
            EXPECT_EQ(d.Grid()->GetCellValue(1, 0), wxS("IACC_A")) << "the result is shown";
        }));
        const auto& boxes = testgui::RecordedBoxes();
        if (levelItem == 0) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, kAudioFullScaleText);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

}  // namespace
