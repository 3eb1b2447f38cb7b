// Tumo's impedance graph opened on a document loaded from the File menu (8 ohm
// flat, an R-L curve as overlay): curve, overlay and phase pixels at their
// mapped rows in their colour words, B/W and the thick pen from the Edit menu,
// the cursor keys' acceleration, the range keys' limits, Fit from the bar and
// Graph setup's refusal; the preview's print, pressed again while it runs.
// Pictures of the graph are saved.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/printers.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/print_setup.h"
#include "tests/support/copy_as_shown.h"
#include "tests/support/gui_harness.h"
#include "tests/support/program_runner.h"
#include "tests/tumo/tumo_frame_fixture.h"
#include "tumo/tumo_file.h"
#include "tumo/tumo_view.h"
#include "tumo/tumo_view_par_dlg.h"

using namespace tumo_id;
namespace fs = std::filesystem;

namespace {

struct TumoViewTest : tumotest::TumoFrame {
    // 8 ohm, 0 degrees from 20 Hz to 20 kHz; the overlay a resistor of 6 ohm
    // in series with 1 mH.
    void Load() {
        TumoCurve flat, rl;
        flat.count = rl.count = 0;
        for (int i = 0; i < 100; ++i) {
            const float f = 20.0f * std::pow(1000.0f, float(i) / 99.0f);
            flat.Append(f, 8.0f, 0.0f);
            const double x = 2 * M_PI * f * 1e-3;
            rl.Append(f, float(std::hypot(6.0, x)), float(std::atan2(x, 6.0) * 180 / M_PI));
        }
        ASSERT_TRUE(Start());
        chosen = File("flat8.tum", TumEncode(flat, ""));
        Menu(wxID_OPEN);
        chosen = File("r_l.tum", TumEncode(rl, ""));
        Menu(CommandId(kOverlayLoad));
        ASSERT_EQ(Doc().model.overlay.count, 100);
        view = dynamic_cast<CTumoView*>(Doc().GetFirstView());
        ASSERT_NE(view, nullptr);
        frame->SetSize(900, 640);
        testgui::Pump(100);
    }
    wxImage Picture(const std::string& name) {
        view->Repaint();
        testgui::Pump(50);
        const wxBitmap bmp = testgui::CaptureClient(view->Canvas());
        testgui::SavePng(bmp, name);
        return bmp.ConvertToImage();
    }
    wxColour Colour(int word) const {
        const TumoColors& c = view->blackWhite ? *TumoColorsBW() : *TumoColorsNormal();
        return ColorRefToWx(c.words[std::size_t(word)]);
    }
    // File > Print Preview: its frame and its Print button (null when it did not show).
    wxWindow* OpenPreview(wxPreviewFrame*& preview) {
        Menu(CommandId(kFilePrintPreview));
        preview = nullptr;
        testgui::PumpUntil([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) preview = p;
            return preview != nullptr;
        }, 5000);
        return preview ? preview->FindWindow(wxID_PREVIEW_PRINT) : nullptr;
    }
    int X(double hz) const { return view->Mapper().WorldToPixelX(std::log10(hz)); }
    int Y(double v) const { return view->Mapper().WorldToPixelY(v); }
    // Rows of colour c within ±6 rows of y at column x.
    int Rows(const wxImage& img, int x, int y, const wxColour& c) const {
        int n = 0;
        for (int r = y - 6; r <= y + 6; ++r)
            if (testgui::ColourNear(img, x, r, c, 0)) ++n;
        return n;
    }
    CTumoView* view = nullptr;
};

TEST_F(TumoViewTest, CurvesAtTheirRowsInTheirColours) {
    Load();
    TumoSetThickPen(0);
    const wxImage img = Picture("tumo_view_graph");
    const int x = X(200.0);
    EXPECT_TRUE(testgui::ColourNear(img, x, Y(8.0), Colour(TumoColors::kPlot1), 1));
    const double xl = 2 * M_PI * 200.0 * 1e-3;
    EXPECT_TRUE(testgui::ColourNear(img, x, Y(std::hypot(6.0, xl)), Colour(TumoColors::kOverlay), 1));
    EXPECT_TRUE(testgui::ColourNear(img, x, Y(TumoPhaseWorldY(0.0, view->ranges)), Colour(TumoColors::kPlot2), 1));
    EXPECT_TRUE(testgui::ColourNear(img, view->Plot().left + 3, view->Plot().top + 3, Colour(TumoColors::kGraphBkg), 0));
    EXPECT_EQ(Rows(img, X(1000.0), Y(8.0), Colour(TumoColors::kPlot1)), 1);

    // Magnitude alone: no phase curve.
    Menu(CommandId(kViewMagnitude));
    const wxImage alone = Picture("tumo_view_magnitude");
    EXPECT_FALSE(testgui::ColourNear(alone, x, Y(TumoPhaseWorldY(0.0, view->ranges)), Colour(TumoColors::kPlot2), 1));

    // B/W: a white background; the thick pen: two-pixel curves.
    Menu(CommandId(kBwBackground));
    Menu(CommandId(kThickPen));
    EXPECT_TRUE(view->blackWhite);
    const wxImage bw = Picture("tumo_view_bw_thick");
    EXPECT_TRUE(testgui::ColourNear(bw, view->Plot().left + 3, view->Plot().top + 3, *wxWHITE, 0));
    EXPECT_EQ(Rows(bw, X(1000.0), Y(8.0), Colour(TumoColors::kPlot1)), 2);
}

TEST_F(TumoViewTest, KeysMoveTheCursorAndKeepTheRanges) {
    Load();
    TumoCurve& curve = Doc().model.curve;
    curve.cursor = 10;
    wxWindow* canvas = view->Canvas();
    testgui::KeyDown(canvas, WXK_RIGHT);
    EXPECT_EQ(curve.cursor, 11);
    testgui::KeyDown(canvas, WXK_RIGHT);
    EXPECT_EQ(curve.cursor, 13);
    testgui::KeyDown(canvas, WXK_RIGHT);
    EXPECT_EQ(curve.cursor, 16);
    testgui::KeyUp(canvas, WXK_RIGHT);
    testgui::KeyDown(canvas, WXK_LEFT);
    EXPECT_EQ(curve.cursor, 15);
    // Shift+Left lowers the high frequency down to twice the low one.
    view->ranges.frLow = 1000;
    view->ranges.frHigh = 5000;
    for (int i = 0; i < 10; ++i) testgui::KeyDown(canvas, WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(view->ranges.frHigh, 2000.0f);
    // Ctrl+Left raises the low frequency up to half the high one.
    for (int i = 0; i < 10; ++i) testgui::KeyDown(canvas, WXK_LEFT, wxMOD_CONTROL);
    EXPECT_EQ(view->ranges.frLow, 1000.0f);
    // The bar's Max spin raises the top; Fit brings it just above the curves.
    view->ranges = TumoViewRanges{};
    wxSpinEvent up(wxEVT_SPIN_UP, kMaxSpin);
    frame->Bar(kBarRight)->FindWindow(kMaxSpin)->ProcessWindowEvent(up);
    EXPECT_EQ(view->ranges.top, 60.0f);
    testgui::Press(*frame->Bar(kBarRight), CommandId(kFitGraph));
    EXPECT_EQ(view->ranges.top, 10.0f);  // 8 ohm with the phase: floor(9.6) + 1
    // The mouse: the cursor to the point under it.
    Picture("tumo_view_fit");
    testgui::Click(canvas, wxPoint(X(1000.0), (view->Plot().top + view->Plot().bottom) / 2));
    EXPECT_NEAR(curve.frequency[curve.cursor], 1000.0f, 80.0f);
}

TEST_F(TumoViewTest, GraphSetupRefusesEqualLimitsAndStaysOpen) {
    Load();
    bool stayedOpen = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CTumoViewPar&>(d);
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_graph_setup");
        dlg.Edit(kIdParMax)->ChangeValue(wxS("10"));
        dlg.Edit(kIdParMin)->ChangeValue(wxS("10"));
        testgui::RecordedBoxes().clear();
        testgui::Press(dlg, kIdParUpdate);
        EXPECT_EQ(LastBox(), "Max value must be greater than min value!");
        EXPECT_EQ(view->ranges.top, 50.0f);  // Update applied nothing
        testgui::Press(dlg, wxID_OK);
        stayedOpen = dlg.IsModal();
        dlg.Edit(kIdParMin)->ChangeValue(wxS("2"));
        testgui::Press(dlg, wxID_OK);
    });
    testgui::Press(*frame->Bar(kBarRight), CommandId(kGraphSetup));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(view->ranges.top, 10.0f);
    EXPECT_EQ(view->ranges.bottom, 2.0f);
}

TEST_F(TumoViewTest, CopyPutsThePresetPictureWithItsFooterOnTheClipboard) {
    Load();
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CUserInpStr&>(d);
        EXPECT_EQ(dlg.SizeCtrl()->GetString(1), wxS("Very Small"));
        EXPECT_EQ(dlg.SizeCtrl()->GetString(5), wxS("Extra Large"));
        dlg.CaptionCtrl()->ChangeValue(wxS("woofer in free air"));
        dlg.SizeCtrl()->SetSelection(1);
        dlg.AddCtrl()->SetValue(true);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kEditCopy));
    EXPECT_EQ(TumoClipOptionsGet()->sizePreset, 1);
    EXPECT_EQ(TumoClipOptionsGet()->addFileNameAndDate, 1);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    const wxBitmap bmp = data.GetBitmap();
    testgui::SavePng(bmp, "tumo_view_copy");
    EXPECT_EQ(bmp.GetWidth(), 400);
    EXPECT_GT(bmp.GetHeight(), 266 + 2 * 8);  // two footer lines
    EXPECT_LT(bmp.GetHeight(), 266 + 60);
    // The footer in the area colour.
    EXPECT_TRUE(testgui::ColourNear(bmp.ConvertToImage(), 1, bmp.GetHeight() - 1, Colour(TumoColors::kArea), 0));
}

// The copy reaches another program: a PNG of the graph's size, the picture
// the view renders for the copy.
TEST_F(TumoViewTest, CopyIsReadByAnotherProgramAsAPngOfTheGraph) {
    Load();
    auto render = [&] { return view->RenderCopy("", 0, false, wxDateTime::Now()); };
    EXPECT_TRUE(testgui::CopyAsShownIsPasted([&] { Menu(CommandId(kEditCopy)); }, render,
                                             view->Canvas()->GetClientSize()));
}

TEST_F(TumoViewTest, ColorsAndGridStyleChangeTheCurveColour) {
    Load();
    TumoSetThickPen(0);
    SetColorChooser([](wxWindow*, ColorRef& c) {
        c = 0x0000FF;  // red, 0x00BBGGRR
        return true;
    });
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CColorDlg&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Color Setup"));
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_color_setup");
        EXPECT_EQ(dlg.SingleSwatch(2)->GetId(), 1078);  // "Plot pen color 1"
        testgui::Click(dlg.SingleSwatch(2), wxPoint(3, 3));
        dynamic_cast<wxCheckBox*>(dlg.FindWindow(1118))->SetValue(true);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kColorsAndGrid));
    SetColorChooser({});
    EXPECT_EQ(TumoColorsNormal()->words[TumoColors::kPlot1], 0x0000FFu);
    EXPECT_EQ(TumoGridStyle(), 2);
    // Drawn off screen by the view's own painter: the closing dialog may still
    // cover the window on a loaded display.
    const wxBitmap bmp = view->RenderCopy("", 0, false, wxDateTime::Now());
    testgui::SavePng(bmp, "tumo_view_colors");
    EXPECT_TRUE(testgui::ColourNear(bmp.ConvertToImage(), X(1000.0), Y(8.0), *wxRED, 1));
}

TEST_F(TumoViewTest, PrintoutFitsThePictureAndThePreviewOpens) {
    Load();
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    wxBitmap page(600, 800, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout->SetDC(&dc);
    printout->SetPageSizePixels(600, 800);
    printout->SetPaperRectPixels(wxRect(0, 0, 600, 800));
    printout->SetPPIScreen(96, 96);
    printout->SetPPIPrinter(96, 96);
    EXPECT_TRUE(printout->HasPage(1));
    EXPECT_FALSE(printout->HasPage(2));
    EXPECT_TRUE(printout->OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    testgui::SavePng(page, "tumo_view_printout");
    // The graph's background is on the page, near its top left.
    const wxImage img = page.ConvertToImage();
    int background = 0;
    for (int y = 0; y < 400; y += 4)
        for (int x = 0; x < 600; x += 4)
            if (testgui::ColourNear(img, x, y, Colour(TumoColors::kGraphBkg), 0)) ++background;
    EXPECT_GT(background, 1000);

    const auto isPreview = [] {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(w)) return w;
        return static_cast<wxWindow*>(nullptr);
    };
    Menu(CommandId(kFilePrintPreview));
    ASSERT_TRUE(testgui::PumpUntil([&] { return isPreview() != nullptr; }, 5000));
    isPreview()->Close(true);
    testgui::Pump(50);
}

// File > Print Preview, then the preview's Print to the toolkit's "Print to
// File" in the test's folder (the print server a socket that does not exist,
// so no page can reach a printer of the machine), with many copies; the
// preview's Print pressed again while the pages are drawn, and a print
// dialog that shows then cancelled. The first print ends whole.
TEST_F(TumoViewTest, PreviewPrintPressedAgainWhileItPrintsEndsWhole) {
    const testgui::NoPrintServer noServer(dir.Path());
    Load();
    const wxPrintData before = ProgramPrintData();
    ProgramPrintData().SetPrinterName(wxS("Print to File"));
    ProgramPrintData().SetNoCopies(300);
    plat::ProposePrintFileIn(ProgramPrintData(), dir.Path());
    const fs::path out = dir.Path() / "output.pdf";
    ASSERT_EQ(plat::PrintFileOf(ProgramPrintData()), out);

    wxPreviewFrame* preview = nullptr;
    wxWindow* print = OpenPreview(preview);
    ASSERT_NE(print, nullptr);
    const wxPoint middle(print->GetClientSize().x / 2, print->GetClientSize().y / 2);

    // Inside the print's loops: the dialog's Print (Return) once it has shown a
    // while; then, once it is gone and the pages are being drawn, the preview's
    // Print again; any later dialog is cancelled (Escape).
    int dialogs = 0, looks = 0;
    void* shown = nullptr;
    bool pressedAgain = false, firstEnded = false, pressedWhileDrawing = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        void* d = testgui::ShownToolkitPrintDialog();
        if (d != shown) {
            shown = d;
            looks = 0;
            if (d) ++dialogs;
        }
        ++looks;
        if (d && looks % 10 == 5) testgui::RealKeyInto(d, dialogs == 1 ? "Return" : "Escape");
        if (!d && dialogs == 1 && looks == 3 && !pressedAgain) {
            pressedAgain = true;
            pressedWhileDrawing = !firstEnded;
            testgui::RealClickNow(print, middle);
        }
    });
    watch.Start(50);
    testgui::RealClick(print, middle);  // the first print runs in here
    firstEnded = true;
    EXPECT_TRUE(testgui::PumpUntil([&] { return pressedAgain && !testgui::ShownToolkitPrintDialog(); }, 30000));
    testgui::Pump(300);
    watch.Stop();
    EXPECT_TRUE(pressedWhileDrawing);
    EXPECT_EQ(dialogs, 1) << "a print started inside the print";

    // The file is a whole PDF: it ends with its end-of-file mark.
    ASSERT_TRUE(fs::is_regular_file(out));
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_NE(bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0), std::string::npos);

    preview->Close(true);
    testgui::Pump(50);
    ProgramPrintData() = before;
}

// Keys for the toolkit's print dialog `d` once it has shown a while, again
// now and then while it stays (a key typed before it takes them is lost).
// Answered with `keys` each time: harmless to repeat.
struct PrintDialogKeys {
    std::vector<const char*> keys;
    int looks = 0;
    void* shown = nullptr;
    int dialogs = 0;
    // True while a toolkit print dialog shows.
    bool Look() {
        void* d = testgui::ShownToolkitPrintDialog();
        if (d != shown) {
            shown = d;
            looks = 0;
            if (d) ++dialogs;
        }
        if (d && ++looks % 20 == 10)
            for (const char* k : keys) testgui::RealKeyInto(d, k);
        return d != nullptr;
    }
};

// While it lives, the program's print settings are new ones for the
// toolkit's "Print to File" (no file proposed yet); then they are restored.
struct FreshPrintToFile {
    FreshPrintToFile() {
        ProgramPrintData() = wxPrintData();
        ProgramPrintData().SetPrinterName(wxS("Print to File"));
    }
    ~FreshPrintToFile() { ProgramPrintData() = before; }
    const wxPrintData before = ProgramPrintData();
};

// "Copies": the dialog's Copies field (its mnemonic), all its text, then
// the digits and Return (which prints).
std::vector<const char*> CopiesKeys(std::initializer_list<const char*> digits) {
    std::vector<const char*> keys = {"alt+s", "ctrl+a"};
    keys.insert(keys.end(), digits.begin(), digits.end());
    keys.push_back("Return");
    return keys;
}

// File > Print Preview, its Print to the toolkit's "Print to File" with 3
// copies chosen in its dialog: the file goes where the program's file
// dialogs start (the folder of the file last saved), as File > Print...'s
// does, and the choice is kept: the next File > Print..., printed as it
// opens, prints 3 copies too. The pages counted by poppler's pdfinfo.
TEST_F(TumoViewTest, PreviewsPrintGoesWhereTheFileDialogsStartAndKeepsItsChoices) {
    const testgui::NoPrintServer noServer(dir.Path());
    Load();
    const FreshPrintToFile settings;
    const fs::path folder = dir.Path() / "saved";
    fs::create_directories(folder);
    NoteFileDialogChoice(folder / "measured.tum");
    const fs::path out = folder / "output.pdf";

    wxPreviewFrame* preview = nullptr;
    wxWindow* print = OpenPreview(preview);
    ASSERT_NE(print, nullptr);
    PrintDialogKeys answer{CopiesKeys({"3"})};
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { answer.Look(); });
    watch.Start(50);
    testgui::RealClick(print, wxPoint(print->GetClientSize().x / 2, print->GetClientSize().y / 2));
    watch.Stop();
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_EQ(testprog::PdfPages(out), 3) << out;
    EXPECT_EQ(ProgramPrintData().GetNoCopies(), 3);
    preview->Close(true);
    testgui::Pump(50);

    // File > Print..., its Print as it opens.
    fs::remove(out);
    answer = PrintDialogKeys{{"Return"}};
    watch.Start(50);
    Menu(CommandId(kFilePrint));
    watch.Stop();
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_EQ(testprog::PdfPages(out), 3) << out;
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

// File > Print... to the toolkit's "Print to File" with 999 copies chosen in
// its dialog: while the pages are drawn a window says which page of the 999,
// and its Cancel, clicked with the real pointer, stops the print: no file is
// written (a whole print writes every page, as above) and no box says a
// failure.
TEST_F(TumoViewTest, PrintShowsItsPageAndItsCancelStopsIt) {
    const testgui::NoPrintServer noServer(dir.Path());
    Load();
    const FreshPrintToFile settings;
    const fs::path out = dir.Path() / "output.pdf";

    PrintDialogKeys answer{CopiesKeys({"9", "9", "9"})};
    std::string said;
    bool clicked = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (answer.Look() || clicked) return;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (!d || !d->IsShown() || d->GetTitle() != wxS("Printing")) continue;
            wxWindow* cancel = d->FindWindow(wxID_CANCEL);
            for (wxWindow* c : d->GetChildren())
                if (auto* t = dynamic_cast<wxStaticText*>(c)) said = t->GetLabel().utf8_string();
            // Once a few pages are drawn.
            std::smatch m;
            const std::regex page("page ([0-9]+) of");
            if (cancel && std::regex_search(said, m, page) && std::stoi(m[1]) >= 3) {
                testgui::RealClickNow(cancel, wxPoint(cancel->GetClientSize().x / 2, cancel->GetClientSize().y / 2));
                clicked = true;
            }
        }
    });
    watch.Start(50);
    Menu(CommandId(kFilePrint));
    watch.Stop();
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_TRUE(clicked) << "no window said the page being printed";
    EXPECT_TRUE(std::regex_match(said, std::regex("Printing page [0-9]+ of 999"))) << said;
    EXPECT_FALSE(fs::exists(out)) << testprog::PdfPages(out) << " pages printed";
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    for (wxWindow* w : wxTopLevelWindows) EXPECT_FALSE(w->IsShown() && w->GetLabel() == wxS("Printing"));
}

}  // namespace
