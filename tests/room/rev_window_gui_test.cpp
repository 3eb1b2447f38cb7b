// Analysis > Acoustical energy decay on a loaded response, driven as a user
// would: the decay curve and envelope drawn, a band chosen, T60 without and
// with cursor and marker set by the mouse, the log as a table, and the
// window's ISO 3382 graph with the set as an overlay in the manager.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/grid.h>

#include "res/sorv/sorv_ids.h"
#include "room/ui/ac_par_dlg.h"
#include "room/ac_par_overlays.h"
#include "room/ui/ac_par_ovr_mng_dlg.h"
#include "room/ui/grid_report_dlg.h"
#include "room/ui/rev_dlg.h"
#include "room/ui/room_register.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "shell/ui/report_ctrl.h"
#include "tests/room/decay_records.h"
#include "tests/room/room_gui_support.h"
#include "tests/room/room_test_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;
using testgui::Press;

constexpr int kRate = 48000, kCount = 32768;
constexpr double kT60 = 0.4;

struct RevWindow : FrameFixture {
    void SetUp() override {
        RoomRegisterWindows();
        *SorvAcEstParamsGet() = AcEstParams{};
        *SorvAcParGraphParamsGet() = AcParGraphParams{};
        AcParOverlays().clear();
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        AcParOverlays().clear();
    }

    // Exponentially decaying noise after 200 samples of silence (t60 0: all samples 0).
    void Load(double t60 = kT60) {
        const fs::path file = dir.Path() / "hall.pir";
        roomtest::WriteDecayingPir(file, kRate, kCount, t60);
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    }

    void Open(const std::function<void(CRevDlg&)>& action) {
        EXPECT_TRUE(ItemEnabled(sorv_id::kEnergyDecay));
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CRevDlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kEnergyDecay));
        frame->GetEventHandler()->ProcessEvent(e);
        ASSERT_TRUE(ran) << "the window did not open";
    }
};

void Mouse(wxWindow* w, wxEventType type, wxPoint at) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

// Both curves where they lie apart: each column's largest value, in its pen.
void ExpectCurves(CRevView& graph, const std::string& png) {
    const wxImage img = graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
    testgui::SavePng(wxBitmap(img), png);
    const RevViewModel& m = graph.model;
    const CPlotMapper& map = graph.Mapper();
    const auto curve = m.ColumnMax(m.curve), envelope = m.ColumnMax(m.envelope);
    const wxColour curvePen = ColorRefToWx(SorvGraphColorsGet()->plot1);
    const wxColour envelopePen = ColorRefToWx(SorvGraphColorsGet()->plot2);
    int checked = 0;
    ASSERT_GT(curve.size(), 250u);
    // Every tenth column of the first 250: the decay from its start well down.
    for (int x = 30; x <= 250; x += 10) {
        const int yc = map.WorldToPixelY(curve[std::size_t(x)]), ye = map.WorldToPixelY(envelope[std::size_t(x)]);
        EXPECT_TRUE(testgui::ColourNear(img, map.WorldToPixelX(x), yc, curvePen, 1)) << png << " curve " << x;
        if (std::abs(yc - ye) < 4) continue;
        EXPECT_TRUE(testgui::ColourNear(img, map.WorldToPixelX(x), ye, envelopePen, 1)) << png << " envelope " << x;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no column where the envelope lies apart from the curve";
}

// No curve drawn in the plot: neither the decay curve's pen nor the envelope's.
void ExpectNoCurve(CRevView& graph, const std::string& png) {
    const wxImage img = graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
    testgui::SavePng(wxBitmap(img), png);
    const wxRect plot = graph.LastLayout().plot;
    for (const ColorRef colour : {SorvGraphColorsGet()->plot1, SorvGraphColorsGet()->plot2})
        EXPECT_EQ(testgui::CountColourNear(img.GetSubImage(plot), ColorRefToWx(colour), 8), 0)
            << png << ": a curve was drawn";
}

// The read-outs' levels of a curve that is not drawn.
void ExpectNoLevelRead(const RevViewModel& m) {
    EXPECT_EQ(m.CursorReadOut().rfind("Cursor:    -    dB, ", 0), 0u) << m.CursorReadOut();
    if (m.HasMarker()) EXPECT_EQ(m.DiffReadOut().rfind("      Diff:     -    dB, ", 0), 0u) << m.DiffReadOut();
}

// The result line of the wideband entry without a value.
const std::string kNoWidebandValue =
    " Wideband, T60=-     s (r=-    ), EDT=-     s, C80=-    dB, C50=-    dB, D50=-   %, Ts=-     ms";

// What T60 and Log give with the cursor at plot column 30 and the marker at
// 200, set by the mouse: the result line, the log's column of the wideband
// entry, and the messages said by T60 and before the log opened.
struct T60AndLog {
    std::string result;
    std::vector<std::string> column, saidByT60, saidBefore;
};
T60AndLog RunT60AndLog(CRevDlg& d) {
    T60AndLog run;
    const wxRect plot = d.graph.LastLayout().plot;
    testgui::Click(&d.graph, wxPoint(plot.x + 30, plot.y + plot.height / 2));
    Mouse(&d.graph, wxEVT_RIGHT_DOWN, wxPoint(plot.x + 200, plot.y + plot.height / 2));
    Mouse(&d.graph, wxEVT_RIGHT_UP, wxPoint(plot.x + 200, plot.y + plot.height / 2));
    testgui::RecordedBoxes().clear();
    Press(d, CRevDlg::kT60);
    run.saidByT60 = roomtest::SaidTexts();
    run.result = d.ResultText();
    testgui::OnNextModal([&](wxDialog& g) {
        run.saidBefore = roomtest::SaidTexts();
        if (auto* report = dynamic_cast<CDlgGridReport*>(&g))
            for (int r = 0; r < report->Grid()->GetNumberRows(); ++r)
                run.column.push_back(report->Grid()->GetCellValue(r, 1).utf8_string());
        g.EndModal(wxID_OK);
    });
    Press(d, CRevDlg::kLog);
    return run;
}

TEST_F(RevWindow, DecayBandsT60LogAndIsoOverlays) {
    Load();
    Open([&](CRevDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Acoustical Energy Decay (hall.pir)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_TRUE(GraphWindow::IsRegistered("GraphCtrlClass"));
        ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
        const int width = d.graph.LastLayout().plot.width;
        EXPECT_EQ(d.graph.model.samplesPerPixel, std::clamp(kCount / width, 1, 512));
        ExpectCurves(d.graph, "rev_wideband");

        // The band "1 kHz": the curves of that band.
        const std::vector<float> wide = d.graph.model.curve;
        auto* band = static_cast<wxChoice*>(d.FindWindow(CRevDlg::kBand));
        band->SetSelection(5);
        wxCommandEvent pick(wxEVT_CHOICE, CRevDlg::kBand);
        pick.SetInt(5);
        band->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(d.graph.model.bandCentre, 1000.0f);
        EXPECT_NE(d.graph.model.curve, wide);
        ExpectCurves(d.graph, "rev_1khz");

        // T60 without a marker only asks for cursor and marker.
        testgui::RecordedBoxes().clear();
        Press(d, CRevDlg::kT60);
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text,
                  "To calculate T60:\nSet Cursor with left mouse click!\nSet Marker with right mouse click!");
        EXPECT_EQ(d.ResultText(), "");

        // Cursor by a left click, marker by a right click, then T60.
        const wxRect plot = d.graph.LastLayout().plot;
        testgui::Click(&d.graph, wxPoint(plot.x + 30, plot.y + plot.height / 2));
        Mouse(&d.graph, wxEVT_RIGHT_DOWN, wxPoint(plot.x + 200, plot.y + plot.height / 2));
        Mouse(&d.graph, wxEVT_RIGHT_UP, wxPoint(plot.x + 200, plot.y + plot.height / 2));
        EXPECT_EQ(d.graph.model.cursor, d.graph.model.SampleAtColumn(30));
        EXPECT_EQ(d.graph.model.marker, d.graph.model.SampleAtColumn(200));
        Press(d, CRevDlg::kT60);
        EXPECT_EQ(d.ResultText().rfind(" f=1000Hz, T60=", 0), 0u) << d.ResultText();
        EXPECT_EQ(d.FindWindow(CRevDlg::kResult)->GetLabel().utf8_string(), d.ResultText());
        ASSERT_EQ(d.Log().computed[5], 1);
        EXPECT_NEAR(d.Log().tUser[5], kT60, 0.1 * kT60);

        // Keys of the graph: Shift+Right moves the cursor, Page Down zooms out,
        // F11 shows the tail level from the cursor on.
        const int cursor = d.graph.model.cursor, spp = d.graph.model.samplesPerPixel;
        testgui::KeyDown(&d.graph, WXK_RIGHT, wxMOD_SHIFT);
        testgui::KeyUp(&d.graph, WXK_RIGHT, wxMOD_SHIFT);
        EXPECT_EQ(d.graph.model.cursor, cursor + 1);
        testgui::KeyDown(&d.graph, WXK_PAGEUP);
        EXPECT_EQ(d.graph.model.samplesPerPixel, spp / 2);
        testgui::RecordedBoxes().clear();
        testgui::KeyDown(&d.graph, WXK_F11);
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, d.graph.model.TailLevelText());
        EXPECT_EQ(testgui::RecordedBoxes()[0].text.rfind("Tail rms level = ", 0), 0u);

        // Log: the table with the wideband column and the cursor-marker row.
        bool wideColumn = false, userRow = false;
        testgui::OnNextModal([&](wxDialog& g) {
            auto* report = dynamic_cast<CDlgGridReport*>(&g);
            ASSERT_NE(report, nullptr);
            const wxGrid& grid = *report->Grid();
            for (int r = 0; r < grid.GetNumberRows(); ++r)
                for (int c = 0; c < grid.GetNumberCols(); ++c) {
                    wideColumn |= grid.GetCellValue(r, c) == wxS("Wide");
                    userRow |= grid.GetCellValue(r, c) == wxS("T60user(s)");
                }
            g.EndModal(wxID_OK);
        });
        Press(d, CRevDlg::kLog);
        EXPECT_TRUE(wideColumn);
        EXPECT_TRUE(userRow);

        // The window's ISO graph item: the parameter graph of its own set, the
        // set as an overlay, and the manager listing it.
        bool graphRan = false;
        testgui::OnNextModal([&](wxDialog& g) {
            auto* pg = dynamic_cast<CAcParmsViewDlg*>(&g);
            ASSERT_NE(pg, nullptr);
            graphRan = true;
            EXPECT_EQ(pg->graph.model.set, &d.IsoSet());
            EXPECT_EQ(d.IsoSet().name, "hall.pir");
            EXPECT_EQ(d.IsoSet().bandCount, 9);
            wxCommandEvent add(wxEVT_MENU, CommandId(CAcParmsViewDlg::kSetAsOverlay));
            pg->GetEventHandler()->ProcessEvent(add);
            ASSERT_EQ(AcParOverlays().size(), 1u);
            EXPECT_EQ(pg->graph.FooterOverlays().size(), 1u);
            bool managed = false;
            testgui::OnNextModal([&](wxDialog& m) {
                auto* mng = dynamic_cast<CAcParOvrMngDlg*>(&m);
                ASSERT_NE(mng, nullptr);
                managed = true;
                EXPECT_EQ(m.GetTitle(), wxS("Acoustic parameters overlays manager"));
                ASSERT_EQ(mng->List()->GetItemCount(), 1);
                EXPECT_EQ(mng->List()->GetItemText(0, 0), "hall.pir");
                Press(m, 1241);  // Add
                EXPECT_EQ(mng->List()->GetItemCount(), 2);
                m.EndModal(wxID_OK);
            });
            Press(*pg, CAcParmsViewDlg::kOverlays);
            EXPECT_TRUE(managed);
            EXPECT_EQ(AcParOverlays().size(), 2u);
            EXPECT_EQ(AcParOverlays()[1]->colorIndex, 1);
            g.EndModal(wxID_OK);
        });
        wxCommandEvent iso(wxEVT_MENU, CommandId(sorv_id::kOctGraph));
        d.GetEventHandler()->ProcessEvent(iso);
        EXPECT_TRUE(graphRan);
    });
}

// A response without signal: the menu command says once, before its window
// opens, what the STI report says; T60 between cursor and marker gives a
// result line without values, and the log's table shows none (BR neither),
// saying it once more before it opens.
TEST_F(RevWindow, ASilentResponseLogsNoValueAndTheLogSaysSoOnce) {
    Load(0.0);
    testgui::RecordedBoxes().clear();
    Open([&](CRevDlg& d) {
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidNoSignal) << "said on opening";
        ASSERT_TRUE(d.HasGraph());
        ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
        const T60AndLog run = RunT60AndLog(d);
        EXPECT_TRUE(run.saidByT60.empty());
        EXPECT_EQ(run.result, kNoWidebandValue);
        ASSERT_EQ(d.Log().computed[0], 1);
        EXPECT_EQ(run.saidBefore, roomtest::kSaidNoSignal);
        EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
        ASSERT_EQ(run.column.size(), 13u);
        EXPECT_EQ(run.column[0], "Wide");
        for (std::size_t r = 1; r < 13; ++r) EXPECT_EQ(run.column[r], " - ") << "row " << r;
    });
}

// The short and near-silent records through Analysis > Acoustical energy
// decay: the command says once, before the window opens, that the record
// holds no decay (or no signal); then no curve is drawn and the cursor's
// level reads "-" as the ETC window's does on silence. An impulse at the
// last sample gives a T60 line without decay values and read-outs without a
// level, and its log says it once.
TEST_F(RevWindow, RecordsWithoutADecaySaySoOnceAndReadNoValue) {
    for (const roomtest::ShortRecord& r : roomtest::ShortRecords()) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(roomtest::OpenRecord(Doc(), dir.Path(), r));
        const std::vector<std::string> saidOnce = roomtest::SaidOf(r.kind);
        Open([&](CRevDlg& d) {
            EXPECT_EQ(roomtest::SaidTexts(), saidOnce) << "said on opening";
            ASSERT_TRUE(d.HasGraph());
            ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
            const std::string cursor = d.graph.model.CursorReadOut();
            // DC and noise only fall on the curve, though above their floor no
            // decay time is held: their levels are read.
            if (r.kind == roomtest::RecordKind::kNoDecay || r.kind == roomtest::RecordKind::kSilent) {
                ExpectNoLevelRead(d.graph.model);
                ExpectNoCurve(d.graph, r.kind == roomtest::RecordKind::kSilent ? "rev_silent" : "rev_no_decay");
            } else {
                EXPECT_EQ(cursor.find("-   "), std::string::npos) << cursor;
            }
            if (r.samples.size() < 4096 || r.kind != roomtest::RecordKind::kNoDecay) return;
            // T60 between a cursor and a marker set by the mouse, then the log.
            const T60AndLog run = RunT60AndLog(d);
            ExpectNoLevelRead(d.graph.model);
            EXPECT_TRUE(run.saidByT60.empty());
            EXPECT_EQ(run.result, kNoWidebandValue);
            EXPECT_EQ(run.saidBefore, roomtest::kSaidNoDecay);
            EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
            ASSERT_EQ(run.column.size(), 13u);
            for (std::size_t row = 1; row < 8; ++row) EXPECT_EQ(run.column[row], " - ") << "row " << row;
            EXPECT_EQ(run.column[11], " - ") << "Ts";
        });
        EXPECT_EQ(testgui::RecordedBoxes().size(), r.kind == roomtest::RecordKind::kValues ? 0u : 1u);
    }
}

// Records with signal that hold no decay, as a user met them: an impulse at
// the last-but-one of 48,000 samples and records of two samples. Opened,
// then after T60 between a cursor and a marker set by the mouse (the noise
// tail's truncation may leave the curve flat at its floor), the window draws
// no curve and its read-outs read no level, as on silence.
TEST_F(RevWindow, AfterNoDecayToEvaluateTheReadOutsReadNoLevel) {
    std::vector<float> lastButOne(48000, 0.0f);
    lastButOne[47998] = 0.5f;
    using roomtest::RecordKind;
    const roomtest::ShortRecord records[] = {
        {"an impulse at the last-but-one sample", lastButOne, RecordKind::kNoDecay},
        {"2 samples, the first", {1.0f, 0.0f}, RecordKind::kNoDecay},
        {"2 samples, the last", {0.0f, 1.0f}, RecordKind::kNoDecay}};
    for (const roomtest::ShortRecord& r : records) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(roomtest::OpenRecord(Doc(), dir.Path(), r));
        Open([&](CRevDlg& d) {
            EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidNoDecay) << "said on opening";
            ASSERT_TRUE(d.HasGraph());
            ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
            ExpectNoLevelRead(d.graph.model);
            ExpectNoCurve(d.graph, "rev_no_decay_opened");
            const T60AndLog run = RunT60AndLog(d);
            ASSERT_TRUE(d.graph.model.HasMarker());
            EXPECT_EQ(run.result, kNoWidebandValue);
            ExpectNoLevelRead(d.graph.model);
            ExpectNoCurve(d.graph, "rev_no_decay_t60");
        });
    }
}

// A decay over a floor 30 dB down holds EDT (20 dB with the margin) and T10
// (25 dB), not T20 (35 dB) or T30 (45 dB). The view's Analysis > ISO 3382
// table for 1/1 octave bands, Analysis > Acoustical energy decay, its T60
// and Log, and the window's own table command each say once, before their
// window opens, that the decay is too short for some decay times, never
// that there is none; the octave and third-octave tables read " - " for T20
// and T30 (their r too) in every band and keep the values of EDT and (in
// octaves) T10.
TEST_F(RevWindow, ADecayOverAHighFloorIsSaidToBeTooShortNotMissing) {
    const roomtest::ShortRecord r{"T60 1.2 s over a floor 30 dB down", roomtest::DecayingNoise(1.2, 131072, -30, 7),
                                  roomtest::RecordKind::kValues};
    ASSERT_TRUE(roomtest::OpenRecord(Doc(), dir.Path(), r));
    // T10 (and its r), held with 5 dB to spare, is asserted in the octave bands only.
    const auto table = [&](wxEvtHandler& from, int command, const std::string& where) {
        SCOPED_TRACE(where);
        std::vector<std::string> said;
        bool opened = false;
        testgui::OnNextModal([&](wxDialog& g) {
            said = roomtest::SaidTexts();
            auto* report = dynamic_cast<CDlgGridReport*>(&g);
            opened = report != nullptr;
            if (report) {
                const wxGrid& grid = *report->Grid();
                ASSERT_GE(grid.GetNumberRows(), 12);
                ASSERT_EQ(grid.GetCellValue(5, 0), wxS("T10 (s)"));
                for (int row = 1; row <= 7; ++row)
                    for (int c = 1; c < grid.GetNumberCols(); ++c) {
                        const std::string cell = grid.GetCellValue(row, c).utf8_string();
                        if ((row == 5 || row == 6) && command != sorv_id::kOctTable) continue;
                        EXPECT_EQ(cell == " - ", row <= 4) << grid.GetCellValue(row, 0) << " "
                                                           << grid.GetCellValue(0, c) << ": " << cell;
                    }
            }
            g.EndModal(wxID_OK);
        });
        testgui::RecordedBoxes().clear();
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        from.ProcessEvent(e);
        EXPECT_TRUE(opened) << "the table did not open";
        EXPECT_EQ(said, roomtest::kSaidShortDecay) << "before the table opened";
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "said once only";
    };
    table(*frame->GetEventHandler(), sorv_id::kOctTable, "the view's octave table");
    table(*frame->GetEventHandler(), sorv_id::kThirdTable, "the view's third-octave table");
    testgui::RecordedBoxes().clear();
    Open([&](CRevDlg& d) {
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "said on opening";
        ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
        const T60AndLog run = RunT60AndLog(d);
        EXPECT_TRUE(run.saidByT60.empty());
        EXPECT_EQ(run.saidBefore, roomtest::kSaidShortDecay) << "before the log opened";
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "said once only";
        ASSERT_EQ(run.column.size(), 13u);
        for (std::size_t row = 1; row <= 4; ++row) EXPECT_EQ(run.column[row], " - ") << "row " << row;
        EXPECT_NE(run.column[7], " - ") << "EDT";
        table(*d.GetEventHandler(), sorv_id::kOctTable, "the window's octave table");
    });
    EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "nothing said on closing";
}

// A cursor and a marker in the leading zeros of a response that decays
// after them: T60 reads "-" while EDT has its value, and the log says that
// the range between marker and cursor holds no decay, not that the response
// does. Both moved onto the decay, T60 has its value and the log says nothing.
TEST_F(RevWindow, ARangeBeforeTheOnsetIsSaidToHoldNoDecay) {
    Load();
    Open([&](CRevDlg& d) {
        ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
        const wxRect plot = d.graph.LastLayout().plot;
        const int y = plot.y + plot.height / 2;
        testgui::Click(&d.graph, wxPoint(plot.x, y));
        Mouse(&d.graph, wxEVT_RIGHT_DOWN, wxPoint(plot.x + 2, y));
        Mouse(&d.graph, wxEVT_RIGHT_UP, wxPoint(plot.x + 2, y));
        ASSERT_TRUE(d.graph.model.HasMarker());
        ASSERT_LT(std::max(d.graph.model.cursor, d.graph.model.marker), 200) << "not in the leading zeros";
        ASSERT_LT(d.graph.model.cursor, d.graph.model.marker);
        testgui::RecordedBoxes().clear();
        Press(d, CRevDlg::kT60);
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(d.ResultText().rfind(" Wideband, T60=-     s (r=-    ), EDT=0.", 0), 0u) << d.ResultText();
        const auto saidBeforeLog = [&] {
            std::vector<std::string> said;
            testgui::OnNextModal([&](wxDialog& g) {
                said = roomtest::SaidTexts();
                g.EndModal(wxID_OK);
            });
            testgui::RecordedBoxes().clear();
            Press(d, CRevDlg::kLog);
            return said;
        };
        EXPECT_EQ(saidBeforeLog(),
                  std::vector<std::string>{"Error: The range between marker and cursor holds no decay!\n"
                                           "Its T60 could not be evaluated and reads \" - \"."});

        testgui::Click(&d.graph, wxPoint(plot.x + 30, y));
        Mouse(&d.graph, wxEVT_RIGHT_DOWN, wxPoint(plot.x + 200, y));
        Mouse(&d.graph, wxEVT_RIGHT_UP, wxPoint(plot.x + 200, y));
        Press(d, CRevDlg::kT60);
        EXPECT_EQ(d.ResultText().find("T60=-"), std::string::npos) << d.ResultText();
        EXPECT_TRUE(saidBeforeLog().empty());
    });
}

// At the window's default size the result line of T60 is whole: its text
// fits the control, which lies inside the window beside no other control,
// for the wideband entry and a band.
TEST_F(RevWindow, TheResultLineIsWholeAtTheDefaultSize) {
    Load();
    Open([&](CRevDlg& d) {
        ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
        EXPECT_EQ(d.GetSize(), d.GetMinSize()) << "not the default size";
        auto* band = static_cast<wxChoice*>(d.FindWindow(CRevDlg::kBand));
        for (const int entry : {0, 5}) {
            SCOPED_TRACE(entry);
            band->SetSelection(entry);
            wxCommandEvent pick(wxEVT_CHOICE, CRevDlg::kBand);
            pick.SetInt(entry);
            band->GetEventHandler()->ProcessEvent(pick);
            RunT60AndLog(d);
            ASSERT_EQ(d.ResultText().find("Ts=-"), std::string::npos) << d.ResultText();
            wxWindow* line = d.FindWindow(CRevDlg::kResult);
            testgui::Pump(5);
            testgui::SavePng(testgui::CaptureClient(&d), "rev_result_line_" + std::to_string(entry));
            const wxRect r = line->GetRect();
            EXPECT_EQ(line->GetLabel().utf8_string(), d.ResultText());
            EXPECT_LE(line->GetTextExtent(line->GetLabel()).x, r.width) << d.ResultText();
            EXPECT_TRUE(wxRect(d.GetClientSize()).Contains(r))
                << r.x << "," << r.y << " " << r.width << "x" << r.height;
            for (wxWindow* other : d.GetChildren())
                if (other != line && other->IsShown())
                    EXPECT_FALSE(other->GetRect().Intersects(r)) << "over control " << other->GetId();
        }
    });
}

// The log of a response with signal before its four BR bands (125 to 1000 Hz)
// have results: no BR, and the command said nothing when the window opened.
TEST_F(RevWindow, ALogWithoutTheBassRatiosBandsShowsNoBassRatio) {
    Load();
    testgui::RecordedBoxes().clear();
    Open([&](CRevDlg& d) {
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        std::string br;
        testgui::OnNextModal([&](wxDialog& g) {
            if (auto* report = dynamic_cast<CDlgGridReport*>(&g)) {
                EXPECT_EQ(report->Grid()->GetCellValue(12, 0), wxS("BR"));
                br = report->Grid()->GetCellValue(12, 1).utf8_string();
            }
            g.EndModal(wxID_OK);
        });
        Press(d, CRevDlg::kLog);
        EXPECT_EQ(br, " - ");
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
    });
}

// Every cell of the table a dialog shows (a CDlgGridReport), and the texts said before it opened.
struct ShownTable {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> said;
    bool opened = false;
};
ShownTable ShowTable(const std::function<void()>& command) {
    ShownTable t;
    testgui::OnNextModal([&](wxDialog& g) {
        t.said = roomtest::SaidTexts();
        if (auto* report = dynamic_cast<CDlgGridReport*>(&g)) {
            t.opened = true;
            const wxGrid& grid = *report->Grid();
            for (int r = 0; r < grid.GetNumberRows(); ++r) {
                t.cells.emplace_back();
                for (int c = 0; c < grid.GetNumberCols(); ++c) t.cells.back().push_back(grid.GetCellValue(r, c).utf8_string());
            }
        }
        g.EndModal(wxID_OK);
    });
    testgui::RecordedBoxes().clear();
    command();
    EXPECT_TRUE(t.opened) << "the table did not open";
    return t;
}

// Whether a decay time (T30, T20, T user or EDT, rows 1 to 7) of columns from..to reads " - ".
bool DecayTimeMissing(const ShownTable& t, std::size_t from, std::size_t to) {
    for (std::size_t row = 1; row <= 7 && row < t.cells.size(); ++row)
        for (std::size_t c = from; c <= to && c < t.cells[row].size(); ++c)
            if (t.cells[row][c] == " - ") return true;
    return false;
}

// DC (0.5 over 48,000 samples), a very short record (30 ms of T60 0.1 s) and
// a clean simulated room (T60 3.2 s, 44.1 kHz, 5 s) through the view's
// ISO 3382 octave table and Analysis > Acoustical energy decay, with T60 in
// every band between a cursor and a marker set by the mouse, then Log. The
// log shows the table's values band for band; DC shows no decay time in
// either. Each window says once, before it opens, that the record has no
// decay where it has none, that its decay is too short only where a decay
// time the window shows reads " - ", and nothing where every one holds a
// value: the room says nothing anywhere (its wideband value, which the
// table does not show, is no reason for the table to say so).
TEST_F(RevWindow, TheTableAndTheLogAgreeAndSayOnlyOfValuesTheyShow) {
    struct Record {
        const char* name;
        std::vector<float> samples;
        int rate;
        bool decays;
    };
    const Record records[] = {{"DC", std::vector<float>(48000, 0.5f), 48000, false},
                              {"30 ms of T60 0.1 s", roomtest::DecayingNoise(0.1, 1440, 0, 4), 48000, true},
                              {"a simulated room", roomtest::SimulatedRoom(8), 44100, true}};
    for (const Record& r : records) {
        SCOPED_TRACE(r.name);
        const fs::path file = dir.Path() / "record.pir";
        roomtest::WritePir(file, r.rate, r.samples);
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
        // A message of a window that shows these columns of the table: none,
        // or what it says of a record without decay or of a decay too short.
        const auto expectSaidOf = [&](const ShownTable& t, std::size_t from, std::size_t to, const char* where) {
            SCOPED_TRACE(where);
            const bool missing = DecayTimeMissing(t, from, to);
            if (!r.decays) EXPECT_EQ(t.said, roomtest::kSaidNoDecay);
            else if (missing) EXPECT_EQ(t.said, roomtest::kSaidShortDecay);
            else EXPECT_TRUE(t.said.empty()) << t.said.front();
            if (std::string(r.name) == "a simulated room") EXPECT_FALSE(missing) << "every value held";
        };
        const ShownTable table = ShowTable([&] {
            wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kOctTable));
            frame->GetEventHandler()->ProcessEvent(e);
        });
        ASSERT_EQ(table.cells.size(), 13u);
        ASSERT_EQ(table.cells[0].size(), 9u) << "F (Hz) and the eight octave bands";
        expectSaidOf(table, 1, 8, "the octave table");
        if (!r.decays) EXPECT_TRUE(DecayTimeMissing(table, 1, 8));

        testgui::RecordedBoxes().clear();
        Open([&](CRevDlg& d) {
            const std::vector<std::string> saidOnOpening = roomtest::SaidTexts();
            ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
            const wxRect plot = d.graph.LastLayout().plot;
            testgui::Click(&d.graph, wxPoint(plot.x + 30, plot.y + plot.height / 2));
            Mouse(&d.graph, wxEVT_RIGHT_DOWN, wxPoint(plot.x + 200, plot.y + plot.height / 2));
            Mouse(&d.graph, wxEVT_RIGHT_UP, wxPoint(plot.x + 200, plot.y + plot.height / 2));
            ASSERT_TRUE(d.graph.model.HasMarker());
            auto* band = static_cast<wxChoice*>(d.FindWindow(CRevDlg::kBand));
            for (int entry = 0; entry < int(band->GetCount()); ++entry) {
                band->SetSelection(entry);
                wxCommandEvent pick(wxEVT_CHOICE, CRevDlg::kBand);
                pick.SetInt(entry);
                band->GetEventHandler()->ProcessEvent(pick);
                Press(d, CRevDlg::kT60);
            }
            const ShownTable log = ShowTable([&] { Press(d, CRevDlg::kLog); });
            ASSERT_EQ(log.cells.size(), 13u);
            ASSERT_EQ(log.cells[0].size(), 10u) << "F (Hz), Wide and the eight octave bands";
            for (int row : {1, 2, 3, 4, 7, 8, 9, 10, 11})
                for (std::size_t c = 1; c < 9; ++c)
                    EXPECT_EQ(log.cells[std::size_t(row)][c + 1], table.cells[std::size_t(row)][c])
                        << table.cells[std::size_t(row)][0] << " " << table.cells[0][c];
            // On opening the window shows the wideband entry: the log's Wide column but its T user.
            ShownTable wide = log;
            wide.said = saidOnOpening;
            for (std::size_t row : {5u, 6u}) wide.cells[row][1] = "";
            expectSaidOf(wide, 1, 1, "on opening");
            expectSaidOf(log, 1, 9, "the log");
            if (!r.decays) EXPECT_TRUE(DecayTimeMissing(log, 1, 9));
        });
    }
}

// Bands above 0.707 of the Nyquist frequency are refused: the combo goes back to "Wide".
TEST_F(RevWindow, BandAboveTheFilterLimitIsRefused) {
    PirParams p;
    p.sampleRateKhz = 16.0f;
    p.sampleRate = 16000;
    p.sampleCount = 4096;
    p.micSensVPa = 1.0f;
    p.contentKind = 1;
    std::vector<float> s(4096, 0.0f);
    for (int i = 10; i < 4096; ++i) s[std::size_t(i)] = float(std::pow(0.999, i) * ((i % 7) - 3));
    const auto bytes = PirEncode(p, s, "");
    const fs::path file = dir.Path() / "small.pir";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    Open([&](CRevDlg& d) {
        auto* band = static_cast<wxChoice*>(d.FindWindow(CRevDlg::kBand));
        band->SetSelection(8);  // 8 kHz
        wxCommandEvent pick(wxEVT_CHOICE, CRevDlg::kBand);
        pick.SetInt(8);
        band->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(band->GetSelection(), 0);
        EXPECT_EQ(d.graph.model.bandCentre, 0.0f);
    });
}

// A 16-bit record (the rounding ends its decay some 50 dB down) with the
// cursor set by a left click where the curve lies 49 dB down and the marker by
// a right click where it lies 5 dB down: T60 reads "-" beside EDT's value, and
// Log says once, before it opens, that the decay is too short, not that the
// range between marker and cursor holds no decay. Opening said nothing: the
// wideband values the window shows are held.
TEST_F(RevWindow, AT60WithheldBetweenMarkerAndCursorIsSaidToBeTooShort) {
    const fs::path file = dir.Path() / "sixteen.pir";
    roomtest::WritePir(file, roomtest::kDecayRate, roomtest::SixteenBitDecay());
    ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    testgui::RecordedBoxes().clear();
    Open([&](CRevDlg& d) {
        EXPECT_TRUE(testgui::RecordedBoxes().empty()) << "said on opening";
        ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.LastLayout().plot.width > 0; }));
        const RevViewModel& m = d.graph.model;
        const wxRect plot = d.graph.LastLayout().plot;
        const auto columnBelow = [&](float db) {
            for (int c = 0; c < plot.width; ++c)
                if (m.curve[std::size_t(m.SampleAtColumn(c))] < db) return c;
            return -1;
        };
        const int down5 = columnBelow(-5.0f), down49 = columnBelow(-49.0f);
        ASSERT_GE(down5, 0);
        ASSERT_GT(down49, down5);
        const int y = plot.y + plot.height / 2;
        testgui::Click(&d.graph, wxPoint(plot.x + down49, y));
        Mouse(&d.graph, wxEVT_RIGHT_DOWN, wxPoint(plot.x + down5, y));
        Mouse(&d.graph, wxEVT_RIGHT_UP, wxPoint(plot.x + down5, y));
        ASSERT_EQ(m.cursor, m.SampleAtColumn(down49));
        ASSERT_EQ(m.marker, m.SampleAtColumn(down5));
        testgui::RecordedBoxes().clear();
        Press(d, CRevDlg::kT60);
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(d.ResultText().rfind(" Wideband, T60=-     s (r=-    ), EDT=0.", 0), 0u) << d.ResultText();
        const ShownTable log = ShowTable([&] { Press(d, CRevDlg::kLog); });
        EXPECT_EQ(log.said, roomtest::kSaidShortDecay);
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "said once only";
        ASSERT_EQ(log.cells.size(), 13u);
        EXPECT_EQ(log.cells[5][1], " - ") << log.cells[5][0];
        for (std::size_t row : {1u, 3u, 7u}) EXPECT_NE(log.cells[row][1], " - ") << log.cells[row][0];
    });
}

// Records that decay too little for any decay range (a decay of 20 or 4 dB,
// then noise as loud as its end; 30 ms falling 25 dB; an impulse over noise
// 30 dB down, as through the loopback) through Analysis > ISO 3382 table for
// 1/1 octave bands and Analysis > Acoustical energy decay: each says once,
// before it opens, that the decay is too short, not that there is none.
TEST_F(RevWindow, ARecordDecayingTooLittleIsSaidToBeTooShort) {
    for (const roomtest::NamedRecord& r : roomtest::BarelyDecayingRecords()) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(roomtest::OpenRecord(Doc(), dir.Path(), {r.name.c_str(), r.samples, roomtest::RecordKind::kValues}));
        const ShownTable table = ShowTable([&] {
            wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kOctTable));
            frame->GetEventHandler()->ProcessEvent(e);
        });
        EXPECT_EQ(table.said, roomtest::kSaidShortDecay) << "before the table opened";
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "said once only";
        testgui::RecordedBoxes().clear();
        Open([&](CRevDlg&) { EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "said on opening"; });
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidShortDecay) << "said once only";
    }
}

}  // namespace
