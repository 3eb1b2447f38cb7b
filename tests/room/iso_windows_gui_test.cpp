// The impulse-response view's ISO 3382 items on a loaded response, driven as
// a user would: the parameter graph (curve pixels, the parameter combo, Fit,
// the spins, the graph setup, Table), the grid report (cells, Copy, the CSV
// export) and the estimation setup.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "res/sorv/sorv_ids.h"
#include "room/ui/ac_par_dlg.h"
#include "room/ui/ac_par_setup_dlg.h"
#include "room/ui/grid_report_dlg.h"
#include "room/ui/rev_est_setup_dlg.h"
#include "room/ui/room_register.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "tests/room/decay_records.h"
#include "tests/room/room_gui_support.h"
#include "tests/room/room_test_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;
using testgui::Press;

constexpr int kRate = 48000, kCount = 32768;
constexpr double kT60 = 0.4;

void Spin(wxWindow& d, int id, bool up) {
    wxSpinEvent ev(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    ev.SetEventObject(d.FindWindow(id));
    d.FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
}

struct IsoWindows : FrameFixture {
    void SetUp() override {
        RoomRegisterWindows();
        *SorvAcParGraphParamsGet() = AcParGraphParams{};
        *SorvAcEstParamsGet() = AcEstParams{};
        FrameFixture::SetUp();
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            choices.push_back(c);
            return dir.Path() / c.proposedName;
        });
    }
    void TearDown() override {
        SetFileChooser({});
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }

    // Exponentially decaying noise after 200 samples of silence, as hall.pir
    // (t60 0: all samples 0).
    void Load(double t60 = kT60) {
        const fs::path file = dir.Path() / "hall.pir";
        roomtest::WriteDecayingPir(file, kRate, kCount, t60);
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    }

    // Runs the item's window from the Analysis menu with `action` inside it.
    template <class Dialog>
    void Open(int command, const std::function<void(Dialog&)>& action) {
        EXPECT_TRUE(ItemEnabled(command));
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<Dialog*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
        ASSERT_TRUE(ran) << "item " << command << " opened no window of its kind";
    }

    std::vector<FileChoice> choices;
};

TEST_F(IsoWindows, OctaveGraphDrawsAndItsControlsMoveTheAxis) {
    Load();
    Open<CAcParmsViewDlg>(sorv_id::kOctGraph, [&](CAcParmsViewDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Room Acoustical Parameters (hall.pir)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_TRUE(GraphWindow::IsRegistered("AcParamsViewCtrlClass"));
        const CRevEstData& set = *d.graph.model.set;
        EXPECT_EQ(set.bandCount, 9);
        EXPECT_NEAR(set.t30[0], kT60, 0.05 * kT60) << "wideband";
        EXPECT_TRUE(d.FindWindow(CAcParmsViewDlg::kOverlays)->IsEnabled());

        const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
        testgui::SavePng(wxBitmap(img), "ac_par_t30");
        const CPlotMapper& m = d.graph.Mapper();
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        for (int b : {3, 5, 7}) {
            ASSERT_TRUE(set.computed[b]);
            EXPECT_TRUE(testgui::ColourNear(img, m.WorldToPixelX(std::log10(set.centre[b])),
                                            m.WorldToPixelY(set.t30[b]), curve, 2))
                << set.centre[b] << " Hz";
        }
        EXPECT_FALSE(testgui::ColourNear(img, m.WorldToPixelX(std::log10(1000.0)), m.WorldToPixelY(1.8), curve, 2));
        // A click in the plot puts the cursor on the band at or above the clicked frequency.
        testgui::Click(&d.graph, wxPoint(m.WorldToPixelX(std::log10(900.0)), m.WorldToPixelY(1.0)));
        EXPECT_EQ(d.graph.cursor, 5);
        EXPECT_EQ(d.graph.model.ReadOut().rfind("Cursor:  1000.0 Hz, ", 0), 0u);

        auto* combo = static_cast<wxChoice*>(d.FindWindow(CAcParmsViewDlg::kParameter));
        // D50 and Fit: the axis holds every band's value.
        {
            combo->SetSelection(kAcD50);
            wxCommandEvent pick(wxEVT_CHOICE, CAcParmsViewDlg::kParameter);
            pick.SetInt(kAcD50);
            combo->GetEventHandler()->ProcessEvent(pick);
            ASSERT_EQ(d.graph.model.type, kAcD50);
            Press(d, CAcParmsViewDlg::kFit);
            int shown = 0;
            for (int b = 0; b < set.bandCount; ++b) {
                if (!set.computed[b] || !set.d50Valid[b]) continue;
                EXPECT_GE(set.d50[b], d.graph.model.bottom) << b;
                EXPECT_LE(set.d50[b], d.graph.model.top) << b;
                ++shown;
            }
            EXPECT_GT(shown, 3);
            EXPECT_LT(d.graph.model.top - d.graph.model.bottom, 100.0);
        }
        // The combo: C80, stored for the next window.
        combo->SetSelection(kAcC80);
        wxCommandEvent pick(wxEVT_CHOICE, CAcParmsViewDlg::kParameter);
        pick.SetInt(kAcC80);
        combo->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(d.graph.model.type, kAcC80);
        EXPECT_EQ(SorvAcParGraphParamsGet()->graphType, kAcC80);
        EXPECT_EQ(d.graph.model.top - d.graph.model.bottom, 50.0);
        Press(d, CAcParmsViewDlg::kFit);
        const double fitted = d.graph.model.top - d.graph.model.bottom;
        EXPECT_LT(fitted, 50.0);
        EXPECT_EQ(SorvAcParGraphParamsGet()->rangeDb, fitted);
        Spin(d, graphcmd::kRangeSpin, true);
        EXPECT_GT(d.graph.model.top - d.graph.model.bottom, fitted) << "the upper arrow widens the range";
        const double top = d.graph.model.top;
        Spin(d, graphcmd::kTopSpin, true);
        EXPECT_GT(d.graph.model.top, top);

        // Set: an out-of-range entry keeps the setup open; a good one reaches the graph.
        testgui::OnNextModal([&](wxDialog& s) {
            auto* range = static_cast<wxTextCtrl*>(s.FindWindow(CAcoParGraphSetup::kRangeDb));
            auto* bottom = static_cast<wxTextCtrl*>(s.FindWindow(CAcoParGraphSetup::kMinDb));
            range->ChangeValue(wxS("500"));
            testgui::RecordedBoxes().clear();
            Press(s, wxID_OK);
            EXPECT_TRUE(s.IsModal());
            EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
            range->ChangeValue(wxS("20"));
            bottom->ChangeValue(wxS("-10"));
            static_cast<wxCheckBox*>(s.FindWindow(CAcoParGraphSetup::kStepped))->SetValue(false);
            Press(s, wxID_OK);
        });
        Press(d, CAcParmsViewDlg::kSet);
        EXPECT_EQ(d.graph.model.bottom, -10.0);
        EXPECT_EQ(d.graph.model.top, 10.0);
        EXPECT_FALSE(d.graph.model.stepped);
        EXPECT_EQ(SorvAcParGraphParamsGet()->rangeDb, 20.0);
        EXPECT_EQ(SorvAcParGraphParamsGet()->stepped, 0);

        // Table: the grid report of the same set.
        bool table = false;
        testgui::OnNextModal([&](wxDialog& g) {
            auto* grid = dynamic_cast<CDlgGridReport*>(&g);
            table = grid && grid->Grid()->GetNumberCols() == 9;  // the bands without the wideband entry
            g.EndModal(wxID_OK);
        });
        Press(d, CAcParmsViewDlg::kTable);
        EXPECT_TRUE(table);
    });
}

TEST_F(IsoWindows, OctaveTableShowsCopiesAndSaves) {
    Load();
    SorvDecimalSeparatorSet('.');
    Open<CDlgGridReport>(sorv_id::kOctTable, [&](CDlgGridReport& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Room Acoustical Parameters (hall.pir)"));
        wxGrid& g = *d.Grid();
        ASSERT_EQ(g.GetNumberRows(), 13);
        ASSERT_EQ(g.GetNumberCols(), 9);
        EXPECT_EQ(g.GetCellValue(0, 0), wxS("F (Hz)"));
        EXPECT_EQ(g.GetCellValue(0, 1), wxS("63"));
        EXPECT_EQ(g.GetCellValue(1, 0), wxS("T30 (s)"));
        EXPECT_EQ(g.GetCellValue(12, 0), wxS("BR"));
        EXPECT_EQ(g.GetCellBackgroundColour(0, 3), wxColour(192, 192, 192));
        int h = 0, v = 0;
        g.GetCellAlignment(4, 4, &h, &v);
        EXPECT_EQ(h, wxALIGN_RIGHT);
        testgui::SavePng(testgui::CaptureClient(&d), "grid_report_octave");

        Press(d, CDlgGridReport::kCopy);
        const std::string clip = roomtest::ClipboardText();
        EXPECT_EQ(clip.rfind("ROOM ACOUSTICAL PARAMETERS", 0), 0u);
        EXPECT_NE(clip.find("F (Hz)    T30 (s)"), std::string::npos);

        Press(d, CDlgGridReport::kSaveCsv);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].proposedName, "roomparm.csv");
        std::ifstream in(dir.Path() / "roomparm.csv", std::ios::binary);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, "F (Hz),T30 (s),rT30,T20 (s),rT20,T10 (s),rT10 ,EDT (s),C80 (dB),C50 (dB),D50 (%),Ts (ms),BR,\r");
        Press(d, CDlgGridReport::kSaveText);
        EXPECT_TRUE(fs::exists(dir.Path() / "roomparm.txt"));
    });
}

// A response without signal (all samples 0): the table shows no value, BR
// included, the graph draws nothing, and each says once, before it opens,
// what the STI report says.
TEST_F(IsoWindows, ASilentResponseShowsNoValueAndSaysSoOnce) {
    Load(0.0);
    const std::vector<std::string>& saidOnce = roomtest::kSaidNoSignal;
    const auto said = roomtest::SaidTexts;
    testgui::RecordedBoxes().clear();
    Open<CDlgGridReport>(sorv_id::kOctTable, [&](CDlgGridReport& d) {
        EXPECT_EQ(said(), saidOnce) << "before the window opened";
        const wxGrid& g = *d.Grid();
        ASSERT_EQ(g.GetNumberRows(), 13);
        for (int r = 1; r < 12; ++r)
            for (int c = 1; c < g.GetNumberCols(); ++c)
                EXPECT_EQ(g.GetCellValue(r, c), wxS(" - ")) << g.GetCellValue(r, 0) << " " << g.GetCellValue(0, c);
        EXPECT_EQ(g.GetCellValue(12, 1), wxS(" - "));
    });
    EXPECT_EQ(said(), saidOnce);
    testgui::RecordedBoxes().clear();
    Open<CAcParmsViewDlg>(sorv_id::kOctGraph, [&](CAcParmsViewDlg& d) {
        EXPECT_EQ(said(), saidOnce) << "before the window opened";
        ASSERT_TRUE(d.HasGraph());
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
        testgui::SavePng(wxBitmap(img), "ac_par_silence");
        EXPECT_EQ(testgui::CountColourNear(img, curve, 8), 0) << "a curve was drawn";
        d.graph.model.cursor = 4;
        EXPECT_EQ(d.graph.model.ReadOut(), "Cursor:   500.0 Hz, - s");
    });
    EXPECT_EQ(said(), saidOnce);
}

// Records that hold no decay (an impulse at the last sample, 8 samples, 1
// sample), silence by the room threshold (one sample of 1e-30, denormals
// only), and DC or noise only, through Analysis > ISO 3382 table for 1/1
// octave bands: a value that could not be evaluated reads " - ", and the
// command says why once, before the table opens; DC and noise show no decay
// time in any band (DC's step makes the band filters ring, which is no decay
// of the record) and keep their centre times.
TEST_F(IsoWindows, RecordsWithoutADecayShowNoValueAndSaySoOnce) {
    for (const roomtest::ShortRecord& r : roomtest::ShortRecords()) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(roomtest::OpenRecord(Doc(), dir.Path(), r));
        const std::vector<std::string> saidOnce = roomtest::SaidOf(r.kind);
        Open<CDlgGridReport>(sorv_id::kOctTable, [&](CDlgGridReport& d) {
            EXPECT_EQ(roomtest::SaidTexts(), saidOnce) << "before the window opened";
            const wxGrid& g = *d.Grid();
            ASSERT_EQ(g.GetNumberRows(), 13);
            for (int row = 1; row < 12; ++row) {
                const std::string name = g.GetCellValue(row, 0).utf8_string();
                const bool decayRow = row <= 7 || row == 11;  // T30 … EDT, Ts
                for (int c = 1; c < g.GetNumberCols(); ++c) {
                    const std::string cell = g.GetCellValue(row, c).utf8_string();
                    const std::string band = g.GetCellValue(0, c).utf8_string();
                    const bool values = r.kind == roomtest::RecordKind::kValues;
                    if (values && decayRow) EXPECT_NE(cell, " - ") << name << " " << band;
                    const bool floorOnly = r.kind == roomtest::RecordKind::kFloorOnly;
                    if (!values && row <= 7) EXPECT_EQ(cell, " - ") << name << " " << band;
                    if (floorOnly && row == 11) EXPECT_NE(cell, " - ") << name << " " << band;
                    EXPECT_NE(cell, "0.000") << name << " " << band;
                }
            }
            EXPECT_EQ(g.GetCellValue(12, 1) == wxS(" - "), r.kind != roomtest::RecordKind::kValues) << "BR";
        });
        EXPECT_EQ(roomtest::SaidTexts(), saidOnce) << "said once only";
    }
}

TEST_F(IsoWindows, ThirdOctaveItemsOpenTheirWindows) {
    Load();
    SorvAcEstParamsGet()->extendedRange = 0;
    Open<CDlgGridReport>(sorv_id::kThirdTable, [&](CDlgGridReport& d) {
        EXPECT_EQ(d.Grid()->GetNumberCols(), 19);
        EXPECT_EQ(d.Grid()->GetNumberRows(), 12);
        EXPECT_EQ(d.Grid()->GetCellValue(0, 1), wxS("100"));
    });
    Open<CAcParmsViewDlg>(sorv_id::kThirdGraph, [&](CAcParmsViewDlg& d) {
        EXPECT_EQ(d.graph.model.set->bandType, 3);
        EXPECT_EQ(d.graph.model.set->bandCount, 19);
        testgui::SavePng(wxBitmap(d.graph.RenderCopy("", 0, false, wxDateTime::Now())), "ac_par_third");
    });
}

TEST_F(IsoWindows, EstimationSetupStoresOnOkOnly) {
    Open<CRevAutoEstSetup>(sorv_id::kIsoSetup, [&](CRevAutoEstSetup& d) {
        static_cast<wxCheckBox*>(d.FindWindow(CRevAutoEstSetup::kExtendedRange))->SetValue(false);
        static_cast<wxChoice*>(d.FindWindow(CRevAutoEstSetup::kMethod))->SetSelection(1);
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(*SorvAcEstParamsGet(), AcEstParams{});
    Open<CRevAutoEstSetup>(sorv_id::kIsoSetup, [&](CRevAutoEstSetup& d) {
        EXPECT_TRUE(static_cast<wxCheckBox*>(d.FindWindow(CRevAutoEstSetup::kExtendedRange))->GetValue());
        static_cast<wxCheckBox*>(d.FindWindow(CRevAutoEstSetup::kExtendedRange))->SetValue(false);
        static_cast<wxChoice*>(d.FindWindow(CRevAutoEstSetup::kMethod))->SetSelection(1);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(SorvAcEstParamsGet()->extendedRange, 0);
    EXPECT_EQ(SorvAcEstParamsGet()->method, 1);
}

}  // namespace

namespace {

// Analysis > ISO 3382 table for 1/1 octave bands on records cut while they
// decay (at the record's end, padded with silence, and followed by noise 60
// dB down), over a floor 40 dB down and over a floor 60 dB down: a decay time
// whose range the record does not hold 10 dB above its floor reads " - " in
// every band, and the command says once, before the table opens, that the
// decay is too short for those values (not that there is none); the ranges
// held keep their numbers.
TEST_F(IsoWindows, DecayTimesReadOnlyFromRangesTheRecordHolds) {
    for (const roomtest::DecayRecord& r : roomtest::DecayRecords()) {
        if (r.name != "T60 1.2 s cut 12 dB down" && r.name != "T60 1.2 s cut 12 dB down, then silence" &&
            r.name != "T60 1.0 s cut 25 dB down, then noise 60 dB down" &&
            r.name != "T60 1.2 s over a floor 40 dB down" &&
            r.name != "T60 1.2 s over a floor 60 dB down")
            continue;
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(roomtest::OpenRecord(Doc(), dir.Path(), {r.name.c_str(), r.samples, roomtest::RecordKind::kValues}));
        const std::vector<std::string> saidOnce = r.genuine ? std::vector<std::string>{} : roomtest::kSaidShortDecay;
        Open<CDlgGridReport>(sorv_id::kOctTable, [&](CDlgGridReport& d) {
            EXPECT_EQ(roomtest::SaidTexts(), saidOnce) << "before the window opened";
            const wxGrid& g = *d.Grid();
            ASSERT_EQ(g.GetNumberRows(), 13);
            const std::pair<int, roomtest::Held> rows[] = {{1, r.t30}, {3, r.t20}, {5, r.t10}, {7, r.edt}};
            for (const auto& [row, held] : rows) {
                if (held == roomtest::Held::kNear) continue;  // within a few dB of the margin: the estimate's
                for (int c = 1; c < g.GetNumberCols(); ++c)
                    for (int line : {row, row + 1}) {
                        if (line == 8) continue;  // C80 follows EDT
                        const std::string cell = g.GetCellValue(line, c).utf8_string();
                        EXPECT_EQ(cell == " - ", held == roomtest::Held::kNo)
                            << g.GetCellValue(line, 0) << " " << g.GetCellValue(0, c) << ": " << cell;
                    }
            }
        });
        EXPECT_EQ(roomtest::SaidTexts(), saidOnce) << "said once only";
    }
}

}  // namespace
