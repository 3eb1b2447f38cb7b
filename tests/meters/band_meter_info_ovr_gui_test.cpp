// The octave and third-octave meters' file information and overlay manager,
// each reached as the user does: File and user info shows the record's report
// (Copy puts it on the clipboard) and keeps a note through the record's file;
// Ctrl+M and the Overlay button open the manager, which adds, replaces,
// recolours, hides, shows and renames overlays with effect in the graph, the
// exports and the average at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "meters/ui/band_meter_info_ui.h"
#include "meters/ui/band_meter_ovr_mng_ui.h"
#include "meters/ui/octave_spl_dlg_ui.h"
#include "meters/ui/third_oct_spl_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/report_ctrl.h"
#include "tests/meters/band_meter_window_support.h"
#include "tests/room/room_gui_support.h"

namespace {

using testgui::Press;
using roomtest::ClipboardText;
using testmeters::Command;
using testmeters::PlotPixels;

// Runs one set of window tests on two meter dialogs, whose differences are held in a traits struct
// for each: types, 1 kHz band index, file extension and a way to set levels. BandMeterWindow takes
// such a struct, opens the dialog through its base fixture and drives it by commands. A modal
// dialog blocks the call that opens it, so a test first leaves a callback with OnNextModal and
// then sends the command; the callback does the checks and has to close the dialog. Overlays,
// meter settings and graph colours belong to the process, so they outlive a dialog.
struct OctaveMeter {
    using Dlg = COctaveSplDlg;
    using Record = COctaveSplData;
    using Manager = COctSplOvrMngDlg;
    static constexpr int kTools = sorv_id::kOctaveSpl;
    // Counting octaves from 31.5 Hz at 0: 63, 125, 250, 500, then 1000 Hz at 5.
    static constexpr int kBand1k = 5;
    static constexpr const char* kExt = "oc1";
    static MeterOverlays<Record>& Overlays() { return SorvOctSplOverlaysGet(); }
    // Passed to the base fixture, because settings and overlays would otherwise carry over into
    // the next test.
    static void Reset() {
        *SorvOctSplParamsGet() = OctSplParams{};
        SorvOctSplOverlaysGet().DeleteAll();
    }
    static std::string InfoText(const Record& r) { return OctSplInfoText(r); }
    static void SetLevels(Record& r, double db) {
        for (double& l : r.bandLevels) l = db;
        r.level = db;
        r.ComputeRatings();
    }
};

// Has to offer the same names as OctaveMeter, since the tests reach either struct through M.
struct ThirdOctMeter {
    using Dlg = CThirdOctSplDlg;
    using Record = CThirdOctSplData;
    using Manager = CThirdOctSplOvrMngDlg;
    static constexpr int kTools = sorv_id::kThirdOctaveSpl;
    // Third octaves from 20 Hz at 0 put 1000 Hz at 17, three steps to the octave: five octaves and
    // two steps up.
    static constexpr int kBand1k = 17;
    static constexpr const char* kExt = "oc3";
    static MeterOverlays<Record>& Overlays() { return SorvThirdOctSplOverlaysGet(); }
    static void Reset() {
        *SorvOct3SplParamsGet() = Oct3SplParams{};
        SorvThirdOctSplOverlaysGet().DeleteAll();
    }
    static std::string InfoText(const Record& r) { return ThirdOctSplInfoText(r); }
    static void SetLevels(Record& r, double db) {
        for (double& l : r.bandLevels) l = db;
        r.spl = db;
        r.ComputeLoudness(1);
    }
};

// The fixture for both meters. Its base depends on M, so the tests reach inherited members through
// this-> or TestFixture::.
template <class M>
struct BandMeterWindow : testmeters::MeterWindowFixture<typename M::Dlg> {
    BandMeterWindow() : testmeters::MeterWindowFixture<typename M::Dlg>(M::kTools, &M::Reset) {}
    // The colour scheme is the program's: a test that changes it gets it back.
    void SetUp() override {
        // Copied before the base's SetUp runs, while the colours are still untouched.
        colours = *SorvGraphColorsGet();
        testmeters::MeterWindowFixture<typename M::Dlg>::SetUp();
    }
    void TearDown() override {
        testmeters::MeterWindowFixture<typename M::Dlg>::TearDown();
        *SorvGraphColorsGet() = colours;
    }
    GraphColors colours;

    // Three overlays of the current record at 70, 80 and 90 dB, named a, b, c.
    static void ThreeOverlays(typename M::Dlg& d) {
        for (int k = 0; k < 3; ++k) {
            // The level and path are set before the command, since the overlay is a copy of the
            // record at that moment and takes its name from the path.
            M::SetLevels(d.record, 70 + 10 * k);
            d.record.filePath = std::string(1, char('a' + k)) + "." + M::kExt;
            Command(d, M::Dlg::kSetAsOverlay);
        }
        // Leaves the current record at 40 dB and with a name of its own, so a copy of it can't be
        // taken for one of the three.
        M::SetLevels(d.record, 40);
        d.record.filePath = std::string("now.") + M::kExt;
    }
    // Opens the manager with Ctrl+M's command and runs action in it.
    static void Manage(typename M::Dlg& d, const std::function<void(typename M::Manager&)>& action) {
        bool ran = false;
        // Has to come before the command, which doesn't return until the dialog has closed.
        testgui::OnNextModal([&](wxDialog& m) {
            // Another dialog gives null here: it is closed without running the action, and the
            // expectation below fails.
            auto* mgr = dynamic_cast<typename M::Manager*>(&m);
            ran = mgr != nullptr;
            if (mgr) action(*mgr);
            // The action may have closed the manager itself by pressing a button; ending it twice
            // is avoided by asking first.
            if (m.IsModal()) m.EndModal(wxID_CANCEL);
        });
        Command(d, M::Dlg::kManageOverlays);
        EXPECT_TRUE(ran) << "the manager did not open";
    }
};

using Meters = ::testing::Types<OctaveMeter, ThirdOctMeter>;
// Each TYPED_TEST below is run once for either struct, with TypeParam naming it.
TYPED_TEST_SUITE(BandMeterWindow, Meters);

// The report as the information dialog shows it, with CR LF line ends.
std::string Report(wxDialog& info) {
    wxString text = dynamic_cast<wxTextCtrl*>(info.FindWindow(CMeterInfoDlg::kIdStatistics))->GetValue();
    // The control hands out its lines with a plain LF, while InfoText uses CR LF, so the ends are
    // converted for the comparison.
    text.Replace(wxS("\n"), wxS("\r\n"));
    return text.utf8_string();
}

wxTextCtrl* Note(wxDialog& info) { return dynamic_cast<wxTextCtrl*>(info.FindWindow(CMeterInfoDlg::kIdNote)); }

// Values in the first band line of a CSV export: the frequency and one per curve.
int CsvColumns(const std::filesystem::path& p) {
    // The heading is read and dropped; the second getline leaves the first band line. Four commas
    // make five values. This holds while '.' is the decimal separator, since with ',' the fields
    // are parted by ';'.
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    return int(std::count(line.begin(), line.end(), ',')) + 1;
}

void ClickCheckBox(CReportCtrl* list, int row) {
    const wxRect box = list->GetCheckBoxRect(row);
    // A made-up press at the middle of the box, given straight to the list body's handler, so it's
    // handled before the function returns and the real pointer plays no part.
    wxMouseEvent ev(wxEVT_LEFT_DOWN);
    ev.SetPosition(wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    ev.SetEventObject(list->GetBody());
    list->GetBody()->GetEventHandler()->ProcessEvent(ev);
}

int SelectedCount(CReportCtrl* list) { return list->CountItems(RC_ITEM_SELECTED); }

TYPED_TEST(BandMeterWindow, FileInfoShowsTheReportAndCopyPutsItOnTheClipboard) {
    using M = TypeParam;
    this->Open([](typename M::Dlg& d) {
        M::SetLevels(d.record, 55.25);
        d.record.timeConstant = 2.5;
        bool shown = false;
        testgui::OnNextModal([&](wxDialog& info) {
            shown = true;
            EXPECT_NE(dynamic_cast<CMeterInfoDlg*>(&info), nullptr);
            EXPECT_EQ(info.GetTitle(), wxS("File and User Info"));
            EXPECT_EQ(info.GetId(), 256);
            EXPECT_EQ(Report(info), M::InfoText(d.record));
            EXPECT_NE(Report(info).find("Integration time: 2.50 s\r\n"), std::string::npos);
            auto* report = dynamic_cast<wxTextCtrl*>(info.FindWindow(CMeterInfoDlg::kIdStatistics));
            EXPECT_FALSE(report->IsEditable());
            EXPECT_EQ(report->GetFont().GetPointSize(), 9);
            EXPECT_EQ(Note(info)->GetValue(), wxS(""));
            testgui::SavePng(testgui::CaptureClient(&info), std::string("band_meter_info_") + M::kExt);
            // Copy doesn't close the dialog, so it's ended in the next line; the clipboard is read
            // after that and must still hold the text.
            Press(info, CMeterInfoDlg::kIdCopy);
            info.EndModal(wxID_CANCEL);
        });
        Command(d, M::Dlg::kFileInfo);
        EXPECT_TRUE(shown);
        EXPECT_EQ(ClipboardText(), M::InfoText(d.record));
    });
}

TYPED_TEST(BandMeterWindow, ANoteIsKeptByOkSavedWithTheFileAndCancelKeepsTheOldOne) {
    using M = TypeParam;
    const auto file = this->dir.Path() / (std::string("noted.") + M::kExt);
    // Answers in place of the file dialog: Save and Open both get this path, so the second reads
    // what the first wrote.
    SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<std::filesystem::path>(file); });
    this->Open([&](typename M::Dlg& d) {
        testgui::OnNextModal([&](wxDialog& info) {
            Note(info)->SetValue(wxS("seat 12, row F"));
            // SetValue clears the control's modified mark, which typing would set, so it's set by
            // hand.
            Note(info)->MarkDirty();
            Press(info, wxID_OK);
        });
        Command(d, M::Dlg::kFileInfo);
        EXPECT_EQ(d.record.note, "seat 12, row F");
        Command(d, M::Dlg::kSave);
        // Emptied so that the text can come back from the file alone.
        d.record.note.clear();
        Command(d, M::Dlg::kOpen);
        EXPECT_EQ(d.record.note, "seat 12, row F");
        // The note read from the file is shown again; Cancel leaves it.
        bool shown = false;
        testgui::OnNextModal([&](wxDialog& info) {
            shown = true;
            EXPECT_EQ(Note(info)->GetValue(), wxS("seat 12, row F"));
            Note(info)->SetValue(wxS("not kept"));
            Note(info)->MarkDirty();
            info.EndModal(wxID_CANCEL);  // Escape
        });
        Command(d, M::Dlg::kFileInfo);
        EXPECT_TRUE(shown);
        EXPECT_EQ(d.record.note, "seat 12, row F");
    });
}

TYPED_TEST(BandMeterWindow, TheManagerOpensFromCtrlMAndTheOverlayButtonWithARowPerOverlay) {
    using M = TypeParam;
    this->Open([](typename M::Dlg& d) {
        // Checks that the command is bound to a key; the manager itself is opened by the command,
        // not by a key press.
        const auto keys = d.AcceleratorCommands();
        EXPECT_NE(std::find(keys.begin(), keys.end(), CommandId(M::Dlg::kManageOverlays)), keys.end());
        TestFixture::ThreeOverlays(d);
        auto& overlays = M::Overlays();
        // One overlay hidden and one recoloured, so ticks and colour cells have to come from the
        // overlays and not from the row numbers.
        overlays[1].visible = 0;
        overlays[2].colorIndex = 9;
        const GraphColors& c = d.graph.Colors();
        TestFixture::Manage(d, [&](typename M::Manager& m) {
            EXPECT_EQ(m.GetTitle(), wxS("Acoustic parameters overlays manager"));
            EXPECT_EQ(m.GetId(), 266);
            EXPECT_EQ(m.ManagerLayout().columnTitle, "Acoustical Parameters");
            CReportCtrl* list = m.List();
            ASSERT_EQ(list->GetColumnCount(), 2);
            EXPECT_NEAR(list->GetColumnWidth(0), 3 * list->GetColumnWidth(1), 3);
            ASSERT_EQ(list->GetItemCount(), 3);
            const char* names[] = {"a", "b", "c"};
            const int colours[] = {0, 1, 9};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(list->GetItemText(i, 0), std::string(names[i]) + "." + M::kExt);
                EXPECT_EQ(list->GetItemCheck(i), i != 1);
                EXPECT_EQ(list->GetItemBkColor(i, 1), c.OverlayColor(colours[i]));
            }
            testgui::SavePng(testgui::CaptureClient(&m), std::string("band_meter_overlay_manager_") + M::kExt);
        });
        bool fromButton = false;
        testgui::OnNextModal([&](wxDialog& m) {
            fromButton = dynamic_cast<typename M::Manager*>(&m) != nullptr;
            m.EndModal(wxID_CANCEL);
        });
        Press(d, M::Dlg::kOverlayButton);
        EXPECT_TRUE(fromButton);
    });
}

TYPED_TEST(BandMeterWindow, AddAppendsACheckedRowAndReplaceNeedsExactlyOneSelectedRow) {
    using M = TypeParam;
    this->Open([](typename M::Dlg& d) {
        TestFixture::ThreeOverlays(d);
        auto& overlays = M::Overlays();
        // The last of the fifteen colours, so the added overlay's colour has to wrap to 0.
        overlays[2].colorIndex = 14;
        TestFixture::Manage(d, [&](typename M::Manager& m) {
            CReportCtrl* list = m.List();
            list->SetItemStates(0, RC_ITEM_SELECTED);
            Press(m, 1241);  // Add: a copy of the current record, colour after the last one's
            ASSERT_EQ(overlays.Count(), 4);
            EXPECT_EQ(overlays[3].colorIndex, 0);
            EXPECT_EQ(overlays[3].bandLevels[M::kBand1k], 40.0);
            ASSERT_EQ(list->GetItemCount(), 4);
            EXPECT_EQ(list->GetItemText(3, 0), std::string("now.") + M::kExt);
            EXPECT_TRUE(list->GetItemCheck(3));
            EXPECT_EQ(list->GetItemBkColor(3, 1), d.graph.Colors().OverlayColor(0));
            EXPECT_EQ(SelectedCount(list), 0);

            // Replace with no row and with two rows selected: its message, no change.
            struct Case {
                std::vector<int> rows;
                const char* message;
            };
            const Case refused[] = {{{}, "Please, first make selection of one item!"},
                                    {{0, 2}, "Please select only one item!"}};
            // The boxes are emptied in each round so that exactly one message can be expected.
            // Overlay 2 still at 90 dB and still named c shows that nothing was replaced.
            for (const Case& c : refused) {
                list->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
                for (int r : c.rows) list->SetItemStates(r, RC_ITEM_SELECTED);
                testgui::RecordedBoxes().clear();
                Press(m, 1238);
                ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
                EXPECT_EQ(testgui::RecordedBoxes()[0].text, c.message);
                EXPECT_EQ(overlays[2].bandLevels[M::kBand1k], 90.0);
                EXPECT_EQ(list->GetItemText(2, 0), std::string("c.") + M::kExt);
            }
            // One row: the current record in its place, with its colour, the row renamed.
            list->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
            list->SetItemStates(2, RC_ITEM_SELECTED);
            // The array is changed without the manager knowing, so overlay and row are both
            // switched off by hand; Replace has to tick the row again.
            overlays[2].visible = 0;
            list->SetItemCheck(2, false);
            d.record.filePath = std::string("later.") + M::kExt;
            testgui::RecordedBoxes().clear();
            Press(m, 1238);
            EXPECT_TRUE(testgui::RecordedBoxes().empty());
            ASSERT_EQ(overlays.Count(), 4);
            EXPECT_EQ(overlays[2].bandLevels[M::kBand1k], 40.0);
            EXPECT_EQ(overlays[2].colorIndex, 14);
            EXPECT_EQ(overlays[2].name, std::string("later.") + M::kExt);
            EXPECT_EQ(list->GetItemText(2, 0), std::string("later.") + M::kExt);
            EXPECT_TRUE(list->GetItemCheck(2));
            EXPECT_EQ(list->GetItemBkColor(2, 1), d.graph.Colors().OverlayColor(14));
            EXPECT_EQ(SelectedCount(list), 0);

            // The right-click menu's cursor adds are there and do nothing here.
            std::unique_ptr<wxMenu> popup(m.BuildPopupMenu());
            ASSERT_NE(popup->FindItem(1249), nullptr);
            EXPECT_EQ(popup->GetLabelText(1249), wxS("Add above cursor"));
            for (int id : {1249, 1251}) {
                wxCommandEvent e(wxEVT_MENU, id);
                m.GetEventHandler()->ProcessEvent(e);
            }
            EXPECT_EQ(overlays.Count(), 4);
            EXPECT_EQ(list->GetItemCount(), 4);
        });
        // Cancel undoes none of it.
        EXPECT_EQ(M::Overlays().Count(), 4);
        // Delete sel takes the selected rows 1 and 3 from the meter's array (the
        // row between them stays), Delete all the rest.
        TestFixture::Manage(d, [&](typename M::Manager& m) {
            // The array holds a, b, later and now. Taking out row 1 moves the ones after it down,
            // yet row 3 has to go and later has to stay.
            m.List()->SetItemStates(1, RC_ITEM_SELECTED);
            m.List()->SetItemStates(3, RC_ITEM_SELECTED);
            Press(m, 1286);
            ASSERT_EQ(overlays.Count(), 2);
            EXPECT_EQ(overlays[0].name, std::string("a.") + M::kExt);
            EXPECT_EQ(overlays[1].name, std::string("later.") + M::kExt);
            EXPECT_EQ(m.List()->GetItemCount(), 2);
            Press(m, 1240);
            EXPECT_EQ(overlays.Count(), 0);
            EXPECT_EQ(m.List()->GetItemCount(), 0);
        });
    });
}

TYPED_TEST(BandMeterWindow, ColorIsRefusedInASingleColourSchemeAndElseTakesTheChoice) {
    using M = TypeParam;
    this->Open([](typename M::Dlg& d) {
        TestFixture::ThreeOverlays(d);
        auto& overlays = M::Overlays();
        // The graph keeps colours of its own, so SetColor is called to bring the changed scheme
        // into it.
        SorvGraphColorsGet()->distinctOverlayColors = 0;
        d.graph.SetColor();
        TestFixture::Manage(d, [&](typename M::Manager& m) {
            CReportCtrl* list = m.List();
            // In this mode the three rows show the first overlay colour, whatever their own index.
            const ColorRef first = d.graph.Colors().overlay[0];
            for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetItemBkColor(i, 1), first) << i;
            list->SetItemStates(1, RC_ITEM_SELECTED);
            testgui::RecordedBoxes().clear();
            Press(m, 1242);
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Color change not allowed in sigle color mode!");
            EXPECT_EQ(overlays[1].colorIndex, 1);
        });
        SorvGraphColorsGet()->distinctOverlayColors = 1;
        d.graph.SetColor();
        TestFixture::Manage(d, [&](typename M::Manager& m) {
            CReportCtrl* list = m.List();
            // Two rows are refused with one message; row 0 is then let go, which leaves row 1 for
            // the real change.
            list->SetItemStates(0, RC_ITEM_SELECTED);
            list->SetItemStates(1, RC_ITEM_SELECTED);
            testgui::RecordedBoxes().clear();
            Press(m, 1242);
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Please, select only one item!");
            list->SetItemStates(0, RC_ITEM_UNSELECTED);
            // The colour dialog opens on top of the manager, so its callback is set from inside
            // the manager's.
            testgui::OnNextModal([](wxDialog& cd) {
                auto& colours = dynamic_cast<COvrClrDlg&>(cd);
                EXPECT_EQ(colours.GetIndex(), 1);
                colours.List()->SetSelection(6);
                Press(colours, wxID_OK);
            });
            Press(m, 1242);
            EXPECT_EQ(overlays[1].colorIndex, 6);
            EXPECT_EQ(list->GetItemBkColor(1, 1), d.graph.Colors().OverlayColor(6));
            // The graph draws the overlay in its new colour at once.
            EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(d.graph, d.graph.Colors().OverlayColor(6)) > 20; },
                                           5000));
        });
    });
}

TYPED_TEST(BandMeterWindow, UntickingHidesInTheGraphTheExportsAndTheAverageAndCheckAllShowsAll) {
    using M = TypeParam;
    const auto csv = this->dir.Path() / "levels.csv";
    // Each export goes to this one file, so CsvColumns sees the latest.
    SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<std::filesystem::path>(csv); });
    this->Open([&](typename M::Dlg& d) {
        TestFixture::ThreeOverlays(d);
        auto& overlays = M::Overlays();
        M::SetLevels(d.record, 60);
        const ColorRef colour1 = d.graph.Colors().OverlayColor(1);
        GraphWindow& g = d.graph;
        TestFixture::Manage(d, [&](typename M::Manager& m) {
            CReportCtrl* list = m.List();
            // The graph may repaint later than the change, so events are pumped until the pixels
            // agree. More than 20 in overlay b's colour count as a drawn curve, none as a hidden
            // one.
            EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g, colour1) > 20; }, 5000));
            // The command goes to the meter while the manager is still open: the change counts
            // before the manager is closed.
            Command(d, M::Dlg::kExportCsv);
            // Frequency, current record and three overlays; with one hidden, four.
            EXPECT_EQ(CsvColumns(csv), 5);
            ClickCheckBox(list, 1);
            EXPECT_EQ(overlays[1].visible, 0);
            EXPECT_FALSE(list->GetItemCheck(1));
            EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g, colour1) == 0; }, 5000));
            Command(d, M::Dlg::kExportCsv);
            EXPECT_EQ(CsvColumns(csv), 4);
            ClickCheckBox(list, 2);
            Press(m, 1253);  // Check All
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(overlays[i].visible, 1) << i;
                EXPECT_TRUE(list->GetItemCheck(i)) << i;
            }
            EXPECT_EQ(SelectedCount(list), 0);
            EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g, colour1) > 20; }, 5000));
            // Hides 80 and 90 dB again for the average after the manager has closed.
            ClickCheckBox(list, 1);
            ClickCheckBox(list, 2);
            Press(m, wxID_CANCEL);
        });
        // Hidden stays hidden after Cancel: the average takes 60 dB and overlay a's 70 dB.
        EXPECT_EQ(overlays[1].visible, 0);
        EXPECT_EQ(overlays[2].visible, 0);
        Command(d, M::Dlg::kAverage);
        // 60 dB is 1e6 and 70 dB is 1e7, with a mean of 5.5e6. The hidden 80 and 90 dB would have
        // given about 84.4 dB.
        EXPECT_NEAR(d.record.bandLevels[M::kBand1k], 10 * std::log10((1e6 + 1e7) / 2), 1e-9);  // 67.40 dB
    });
}

TYPED_TEST(BandMeterWindow, AnEditedNameIsDroppedByCancelAndTakenByOk) {
    using M = TypeParam;
    this->Open([](typename M::Dlg& d) {
        TestFixture::ThreeOverlays(d);
        auto& overlays = M::Overlays();
        // Edits the name in row 1 and closes the manager with the given button, so Cancel and OK
        // see the same steps.
        const auto rename = [&](int button) {
            TestFixture::Manage(d, [&](typename M::Manager& m) {
                CReportCtrl* list = m.List();
                ASSERT_TRUE(list->StartEdit(1, 0));
                list->GetEditor()->SetValue(wxS("back wall"));
                // Ends the edit with the text accepted, but in the list alone: the overlay keeps
                // its old name until OK.
                list->EndEdit(true);
                EXPECT_EQ(overlays[1].name, std::string("b.") + M::kExt);
                Press(m, button);
            });
        };
        // Cancel goes first, while the old name is still there to be kept.
        rename(wxID_CANCEL);
        EXPECT_EQ(overlays[1].name, std::string("b.") + M::kExt);
        rename(wxID_OK);
        EXPECT_EQ(overlays[1].name, "back wall");
        // The graph's copy footer names the overlays by their new names.
        const auto footer = d.graph.FooterOverlays();
        ASSERT_EQ(footer.size(), 3u);
        EXPECT_EQ(footer[1].name, "back wall");
        EXPECT_EQ(footer[0].name, std::string("a.") + M::kExt);
    });
}

}  // namespace
