// The directivity window's overlays and waterfalls as the user reaches them:
// Tools > Directivity Patterns on a set built here, the "Overlay" button and
// the modeless "Polar Overlay Manager" (add, hide, rename, recolour, delete,
// B/W, closing and reopening), the overlay curves read back at the radii the
// polar mapping gives in closed form, and both waterfalls of a flat set drawn
// in the palette entry of its level. Pictures are saved.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "decay/ui/polar_ovr_mng_dlg.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/report_ctrl.h"
#include "tests/decay/directivity_window_support.h"

using namespace dirwin;

namespace {

// Level (dB) at angle θ of frequency f: −k(f)·(θ/90)², k(f) = 3·lg2(f/100) + 1.
double K(double f) { return 3.0 * std::log2(f / 100.0) + 1.0; }
double Level(double deg, double f) { return -K(f) * (deg / 90.0) * (deg / 90.0); }

// Seven responses from −90° to 90° in 30° steps over 100 Hz ... 10 kHz.
void BuildSet(CDirectivityData& d, bool flat, float flatLevel = 0) {
    d = CDirectivityData{};
    d.BuildFrequencyTable(100.0f, 10000.0f);
    d.responseCount = 7;
    d.responses.clear();
    for (int i = 0; i < 7; ++i) {
        d.angles[std::size_t(i)] = -90.0f + 30.0f * i;
        std::vector<float> r(std::size_t(d.frequencyCount));
        for (int j = 0; j < d.frequencyCount; ++j)
            r[std::size_t(j)] = flat ? flatLevel : float(Level(d.angles[std::size_t(i)], d.frequencies[std::size_t(j)]));
        d.responses.push_back(std::move(r));
    }
    d.ComputeBands(0);
}

// The frequency a band's curve was taken at.
double BandTableFrequency(const CDirectivityData& d, int band) {
    return d.frequencies[std::size_t(d.thirdOctaveIndex[std::size_t(band)])];
}

std::vector<CPolarOvrMng*> OpenManagers() {
    std::vector<CPolarOvrMng*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* m = dynamic_cast<CPolarOvrMng*>(w); m && !m->IsBeingDeleted()) out.push_back(m);
    return out;
}

// The band field typed and then stepped up: the band above the typed one.
void SelectBandAbove(CDlgDirectivityPlot& d, float typed) {
    auto* edit = dynamic_cast<wxTextCtrl*>(d.FindWindow(CDlgDirectivityPlot::kFrequencyEdit));
    ASSERT_NE(edit, nullptr);
    edit->ChangeValue(wxString::FromUTF8(plat::FormatPrintf("%g", typed)));
    Spin(d, CDlgDirectivityPlot::kFrequencySpin, true);
}

// The manager beside the window, so that reading the graph back from the screen sees no manager over it.
void Aside(CDlgDirectivityPlot& d, CPolarOvrMng& mgr) {
    const wxRect r = d.GetScreenRect();
    mgr.Move(r.GetRight() + 10, r.GetTop());
    testgui::PumpUntil([&] { return !mgr.GetScreenRect().Intersects(r); }, 3000);
}

void SelectOnly(CReportCtrl* list, std::initializer_list<int> rows) {
    list->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
    for (int r : rows) list->SetItemStates(r, RC_ITEM_SELECTED);
}

// A real mouse click (through the display server) in the middle of a window.
void RealClick(wxWindow* w) {
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    testgui::Pump(50);
    sim.MouseClick();
}

wxColour Wx(ColorRef c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

struct PolarOverlayWindow : DirectivityWindow {
    void SetUp() override {
        DirectivityWindow::SetUp();
        SorvPolarOverlaysGet()->clear();
        savedColors = *SorvGraphColorsGet();
        testgui::RecordedBoxes().clear();
    }
    void TearDown() override {
        SorvPolarOverlaysGet()->clear();
        *SorvGraphColorsGet() = savedColors;
        DirectivityWindow::TearDown();
    }
    GraphColors savedColors;
};

}  // namespace

TEST_F(PolarOverlayWindow, ManagerFreezesShowsHidesRenamesRecoloursAndKeepsThem) {
    CDirectivityData& set = *SorvDirectivityDataGet();
    BuildSet(set, false);
    SorvDirectivityParamsGet()->drawMode = kDirPolarFull;
    SorvDirectivityParamsGet()->polarFrequency = 250.0f;
    SorvDirectivityParamsGet()->showDi = 0;
    const GraphColors& colours = *SorvGraphColorsGet();
    PolarOverlayList& overlays = *SorvPolarOverlaysGet();

    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        // "Overlay" opens the manager; a second press brings the same one forward.
        testgui::Press(d, CDlgDirectivityPlot::kOverlay);
        CPolarOvrMng* mgr = d.OverlayManager();
        ASSERT_NE(mgr, nullptr);
        EXPECT_TRUE(mgr->IsShown());
        EXPECT_FALSE(mgr->IsModal());
        EXPECT_EQ(mgr->GetTitle(), wxS("Polar Overlay Manager"));
        testgui::Press(d, CDlgDirectivityPlot::kOverlay);
        EXPECT_EQ(d.OverlayManager(), mgr);
        EXPECT_EQ(OpenManagers().size(), 1u);
        CReportCtrl* list = mgr->List();
        ASSERT_EQ(list->GetColumnCount(), 2);
        EXPECT_GT(list->GetColumnWidth(0), 2 * list->GetColumnWidth(1));
        Aside(d, *mgr);
        ASSERT_TRUE(testgui::PumpUntil([&] { return mgr->IsShownOnScreen(); }));

        // The modal window's grab leaves the manager the mouse, and the window keeps it too.
        const int b250 = d.graph.display.band;
        RealClick(mgr->FindWindow(1241));
        EXPECT_TRUE(testgui::PumpUntil([&] { return overlays.size() == 1; }, 5000));
        const int thick = SorvDirectivityParamsGet()->polarThickLine;
        RealClick(d.FindWindow(CDlgDirectivityPlot::kThickLine));
        EXPECT_TRUE(testgui::PumpUntil([&] { return SorvDirectivityParamsGet()->polarThickLine != thick; }, 5000));
        RealClick(d.FindWindow(CDlgDirectivityPlot::kThickLine));
        EXPECT_TRUE(testgui::PumpUntil([&] { return SorvDirectivityParamsGet()->polarThickLine == thick; }, 5000));

        // Three bands added from the selected band: 250, 1000 and 4000 Hz.
        if (overlays.empty()) testgui::Press(*mgr, 1241);
        SelectBandAbove(d, 800);
        const int b1000 = d.graph.display.band;
        testgui::Press(*mgr, 1241);
        SelectBandAbove(d, 3150);
        const int b4000 = d.graph.display.band;
        testgui::Press(*mgr, 1241);
        ASSERT_EQ(overlays.size(), 3u);
        ASSERT_EQ(list->GetItemCount(), 3);
        const char* labels[] = {"250", "1000", "4000"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list->GetItemText(i, 0), labels[i]);
            EXPECT_EQ(overlays[std::size_t(i)]->colorIndex, i);
            EXPECT_EQ(list->GetItemBkColor(i, 1), colours.overlay[std::size_t(i)]);
            // Added rows write the colour cell in the complement of its colour.
            EXPECT_EQ(list->GetItemTextColor(i, 1), colours.overlay[std::size_t(i)] ^ 0xFFFFFFu);
            EXPECT_TRUE(list->GetItemCheck(i));
        }

        // Each curve at 90° at the radius its level gives: r = g·(v + 1.1·R)/(1.1·R), top 0 dB.
        const double range = d.graph.display.range;
        const int bands[] = {b250, b1000, b4000};
        auto at90 = [&](int i) {
            const PolarFrame f = d.graph.LastFrame();
            const double v = Level(90, BandTableFrequency(set, bands[i]));
            return wxPoint(int(std::lround(f.cx + f.g * (v + 1.1 * range) / (1.1 * range))), int(std::lround(f.cy)));
        };
        auto shows = [&](const wxImage& img, int i) {
            const wxPoint p = at90(i);
            return testgui::ColourNear(img, p.x, p.y, Wx(colours.overlay[std::size_t(i)]), 3);
        };
        const wxImage three = Painted(d, "polar_overlays_three", [&](const wxImage& img) {
            return shows(img, 0) && shows(img, 1) && shows(img, 2);
        });
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(shows(three, i)) << i;
        // The legend lists them: a swatch right of the circle in each colour.
        auto rightOfCircle = [&](const wxImage& img, int i) {
            const PolarFrame f = d.graph.LastFrame();
            const int x0 = int(f.cx + f.g) + 4;
            const wxImage column = img.GetSubImage(wxRect(x0, 0, img.GetWidth() - x0, img.GetHeight()));
            return testgui::CountColourNear(column, Wx(colours.overlay[std::size_t(i)]), 8);
        };
        for (int i : {0, 1}) EXPECT_GE(rightOfCircle(three, i), 20) << i;

        // Unchecking row 1 hides its curve and its legend line.
        const wxRect box = list->GetCheckBoxRect(1);
        testgui::Click(list->GetBody(), wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        EXPECT_EQ(overlays[1]->visible, 0);
        const wxImage hidden = Painted(d, "polar_overlays_hidden", [&](const wxImage& img) { return !shows(img, 1); });
        EXPECT_FALSE(shows(hidden, 1));
        EXPECT_EQ(testgui::CountColourNear(hidden, Wx(colours.overlay[1]), 8), 0);
        EXPECT_TRUE(shows(hidden, 0));
        // The right-click menu's "Check All" shows it again.
        {
            std::unique_ptr<wxMenu> menu(mgr->BuildPopupMenu());
            std::vector<std::string> items;
            for (wxMenuItem* item : menu->GetMenuItems())
                items.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
            EXPECT_EQ(items, (std::vector<std::string>{"Add overlay", "Replace selected", "-", "Delete Selection",
                                                       "Delete All", "-", "Check All", "-", "Change Color", "-",
                                                       "Update labels"}));
            EXPECT_NE(menu->FindItem(1253), nullptr);
            EXPECT_NE(menu->FindItem(wxID_OK), nullptr);
        }
        Command(*mgr, 1253);
        EXPECT_EQ(overlays[1]->visible, 1);
        EXPECT_TRUE(list->GetItemCheck(1));

        // A label edited in place is taken by "Update", which stays open.
        ASSERT_TRUE(list->StartEdit(0, 0));
        list->GetEditor()->SetValue(wxS("woofer"));
        list->EndEdit(true);
        EXPECT_EQ(overlays[0]->label, "250");
        Command(*mgr, wxID_OK);  // "Update labels"
        EXPECT_EQ(overlays[0]->label, "woofer");
        ASSERT_NE(mgr->FindWindow(wxID_OK), nullptr);
        EXPECT_EQ(mgr->FindWindow(wxID_OK)->GetLabel(), wxS("Update"));
        testgui::Press(*mgr, wxID_OK);
        EXPECT_TRUE(mgr->IsShown());
        EXPECT_EQ(d.OverlayManager(), mgr);

        // Replace takes the selected band into the selected row and keeps its colour.
        SelectBandAbove(d, 500);
        SelectOnly(list, {2});
        testgui::Press(*mgr, 1238);
        EXPECT_EQ(list->GetItemText(2, 0), "630");
        EXPECT_EQ(overlays[2]->label, "630");
        EXPECT_EQ(overlays[2]->colorIndex, 2);
        testgui::Press(*mgr, 1238);  // nothing selected
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Please, first make selection of one item!");

        // Five rows; rows 1 and 3 selected: exactly those go.
        testgui::Press(*mgr, 1241);
        testgui::Press(*mgr, 1241);
        ASSERT_EQ(list->GetItemCount(), 5);
        SelectOnly(list, {1, 3});
        testgui::Press(*mgr, 1286);
        ASSERT_EQ(overlays.size(), 3u);
        ASSERT_EQ(list->GetItemCount(), 3);
        const int kept[] = {0, 2, 4};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(overlays[std::size_t(i)]->colorIndex, kept[i]) << i;
            EXPECT_EQ(list->GetItemBkColor(i, 1), colours.overlay[std::size_t(kept[i])]) << i;
        }
        EXPECT_EQ(list->GetItemText(0, 0), "woofer");

        // "&Color": one overlay recoloured from the overlay colour dialog.
        SelectOnly(list, {1});
        testgui::OnNextModal([](wxDialog& cd) {
            auto& pick = dynamic_cast<COvrClrDlg&>(cd);
            pick.List()->SetSelection(7);
            testgui::Press(pick, wxID_OK);
        });
        testgui::Press(*mgr, 1242);
        EXPECT_EQ(overlays[1]->colorIndex, 7);
        EXPECT_EQ(list->GetItemBkColor(1, 1), colours.overlay[7]);

        // B/W recolours the colour column; back again.
        const GraphColors& bw = *SorvBWGraphColorsGet();
        testgui::Press(d, graphcmd::kBlackWhiteButton);
        ASSERT_TRUE(d.graph.IsBlackWhite());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list->GetItemBkColor(i, 1), bw.overlay[std::size_t(overlays[std::size_t(i)]->colorIndex)]) << i;
        testgui::Press(d, graphcmd::kBlackWhiteButton);
        EXPECT_EQ(list->GetItemBkColor(1, 1), colours.overlay[7]);

        // The single-colour scheme: every row in overlay colour 0, "&Color" refused.
        SorvGraphColorsGet()->distinctOverlayColors = 0;
        d.graph.SetColor();
        mgr->UpdateColors();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetItemBkColor(i, 1), colours.overlay[0]) << i;
        SelectOnly(list, {1});
        testgui::Press(*mgr, 1242);
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Color change not allowed in sigle color mode!");
        EXPECT_EQ(overlays[1]->colorIndex, 7);
        *SorvGraphColorsGet() = savedColors;
        d.graph.SetColor();

        // Row 1 hidden; the manager closed and opened again shows the same.
        testgui::Click(list->GetBody(), wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        EXPECT_EQ(overlays[1]->visible, 0);
        mgr->Close();
        EXPECT_TRUE(testgui::PumpUntil([&] { return d.OverlayManager() == nullptr && OpenManagers().empty(); }));
        testgui::Press(d, CDlgDirectivityPlot::kOverlay);
        mgr = d.OverlayManager();
        ASSERT_NE(mgr, nullptr);
        Aside(d, *mgr);
        ASSERT_EQ(mgr->List()->GetItemCount(), 3);
        EXPECT_TRUE(mgr->List()->GetItemCheck(0));
        EXPECT_FALSE(mgr->List()->GetItemCheck(1));
        EXPECT_TRUE(mgr->List()->GetItemCheck(2));
        EXPECT_EQ(mgr->List()->GetItemText(0, 0), "woofer");
        // The window closes with the manager open.
    });
    // Destroying the window closed the manager; the overlays stay.
    EXPECT_TRUE(testgui::PumpUntil([] { return OpenManagers().empty(); }));
    ASSERT_EQ(overlays.size(), 3u);

    // The next opening shows the same overlays and visibility.
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        EXPECT_EQ(d.graph.OverlayCount(), 3);
        testgui::Press(d, CDlgDirectivityPlot::kOverlay);
        CPolarOvrMng* mgr = d.OverlayManager();
        ASSERT_NE(mgr, nullptr);
        Aside(d, *mgr);
        ASSERT_EQ(mgr->List()->GetItemCount(), 3);
        EXPECT_FALSE(mgr->List()->GetItemCheck(1));
        EXPECT_EQ(mgr->List()->GetItemText(0, 0), "woofer");
        const wxImage again = Painted(d, "polar_overlays_reopened", [&](const wxImage& img) {
            return testgui::CountColourNear(img, Wx(colours.overlay[0]), 8) > 0;
        });
        EXPECT_GT(testgui::CountColourNear(again, Wx(colours.overlay[0]), 8), 0);
        EXPECT_EQ(testgui::CountColourNear(again, Wx(colours.overlay[7]), 8), 0);  // row 1, hidden
        // "&Delete all" empties the list.
        testgui::Press(*mgr, 1240);
        EXPECT_EQ(mgr->List()->GetItemCount(), 0);
        EXPECT_TRUE(overlays.empty());
    });
}

TEST_F(PolarOverlayWindow, BothWaterfallsDrawAFlatSetInTheEntryOfItsLevel) {
    CDirectivityData& set = *SorvDirectivityDataGet();
    constexpr float kR = 20.0f;
    BuildSet(set, true, -kR / 2);
    DirectivityParams& p = *SorvDirectivityParamsGet();
    p.dbRange = kR;
    p.colouredWaterfall = 1;
    p.contouredColors = 0;
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        const ColorRef entry = d.graph.Palette()[124];
        // The front curve at y = R − R/2 over its whole abscissa.
        auto frontRow = [&](const wxImage& img, const wxColour& c) {
            const PixelMapping map = d.graph.LastWaterfallMapping();
            const DirWaterfallWorld w = DirWaterfallWorldOf(d.graph.display.plotType, set, kR);
            const int y = map.Y(kR / 2), x0 = map.X(0) + 2, x1 = map.X(w.x1) - 2;
            if (x1 <= x0 || y < 0 || y >= img.GetHeight()) return 0.0;
            int hits = 0;
            for (int x = x0; x <= x1; ++x) hits += testgui::ColourNear(img, x, y, c, 0) ? 1 : 0;
            return double(hits) / (x1 - x0 + 1);
        };
        for (int type : {kDirWaterfall1, kDirWaterfall2}) {
            decaytest::Choose(d, CDlgDirectivityPlot::kMode, type);
            const wxImage img = Painted(d, "directivity_waterfall_" + std::to_string(type + 1),
                                        [&](const wxImage& i) { return frontRow(i, Wx(entry)) > 0.95; });
            EXPECT_GT(frontRow(img, Wx(entry)), 0.95) << type;
        }
        // Uncoloured, the curves take the curve colour.
        auto* colored = dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgDirectivityPlot::kColored));
        ASSERT_NE(colored, nullptr);
        colored->SetValue(false);
        wxCommandEvent click(wxEVT_CHECKBOX, CDlgDirectivityPlot::kColored);
        click.SetEventObject(colored);
        colored->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(SorvDirectivityParamsGet()->colouredWaterfall, 0);
        const wxImage plain = Painted(d, "directivity_waterfall_single", [&](const wxImage& i) {
            return frontRow(i, d.graph.CurveColour()) > 0.95;
        });
        EXPECT_GT(frontRow(plain, d.graph.CurveColour()), 0.95);

        // One response: no angle span, only the background.
        set.responseCount = 1;
        const wxImage one = Painted(d, "directivity_waterfall_one_response",
                                    [&](const wxImage& i) { return OnlyBackground(i, d.graph.Background()); });
        EXPECT_TRUE(OnlyBackground(one, d.graph.Background()));
    });
}
