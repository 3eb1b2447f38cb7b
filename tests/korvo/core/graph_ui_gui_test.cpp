// Korvo's fonts, copy sizes and window copy, and its builds of the shared
// copy-caption, colour-setup and overlay-colour dialogs.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_dialogs.h"
#include "korvo/core/korvo_graph_ui.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::Press;

// Walks the direct children only and keeps the labels of static texts and check boxes, in child
// order. Buttons, choices and swatches add nothing, so a missing label here says nothing about
// those.
std::vector<std::string> Labels(wxWindow& w) {
    std::vector<std::string> out;
    for (wxWindow* c : w.GetChildren())
        if (auto* t = dynamic_cast<wxStaticText*>(c)) out.push_back(t->GetLabel().utf8_string());
        else if (auto* b = dynamic_cast<wxCheckBox*>(c)) out.push_back(b->GetLabel().utf8_string());
    return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The colour schemes, grid style and copy options are shared records that outlive a dialog. They
// are reset before and after each test, so an edit confirmed with OK in one test can't change what
// the next one starts from.
struct KorvoDialogs : ::testing::Test {
    void SetUp() override {
        KorvoRecordsReset();
        KorvoSetRecordDefaults();
        // The stub answers as if the user had picked 0x00123456 and pressed OK. A swatch click
        // then needs no nested modal dialog, and the tests know the colour to expect.
        SetColorChooser([](wxWindow*, ColorRef& c) {
            c = 0x00123456;
            return true;
        });
    }
    void TearDown() override {
        SetColorChooser({});
        KorvoRecordsReset();
    }
};

}  // namespace

TEST(KorvoGraphUi, SizePresetsAndFonts) {
    const wxSize presets[] = {{400, 266}, {400, 266}, {512, 340}, {600, 400}, {800, 530}, {1024, 680}, {1200, 800}};
    for (int i = 0; i < 7; ++i) {
        // The rectangle starts away from the origin, so the comparison also proves that a preset
        // moves it to (0, 0) and doesn't just set its size.
        wxRect r(5, 5, 1, 1);
        KorvoClipSizePreset(i, r);
        EXPECT_EQ(r, wxRect(wxPoint(0, 0), presets[i])) << i;
    }
    // One below the range, one just past it and one far past it: all fall back to the 400 x 266 of
    // index 0.
    for (int i : {-1, 7, 1000}) {
        wxRect r;
        KorvoClipSizePreset(i, r);
        EXPECT_EQ(r, wxRect(0, 0, 400, 266)) << i;
    }
    // One short side is enough for the smallest fonts: 500 x 349 and 499 x 600 both give 8, 9 and
    // 10 points. 800 x 500 gets larger fonts than 799 x 600 although it is lower, so there the
    // last pixel of width decides.
    struct Case {
        wxRect rect;
        int small, medium, large;
    } cases[] = {{wxRect(0, 0, 799, 600), 9, 10, 12},
                 {wxRect(0, 0, 500, 349), 8, 9, 10},
                 {wxRect(0, 0, 499, 600), 8, 9, 10},
                 {wxRect(0, 0, 800, 500), 11, 12, 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(KorvoFontSmall(c.rect).GetPointSize(), c.small) << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(KorvoFontMedium(c.rect).GetPointSize(), c.medium);
        EXPECT_EQ(KorvoFontLarge(c.rect).GetPointSize(), c.large);
        EXPECT_EQ(KorvoFontSmall(c.rect).GetFaceName(), wxS("Arial"));
    }
}

TEST(KorvoGraphUi, WindowCopyPutsTheWindowsAreaOnTheClipboard) {
    EXPECT_FALSE(KorvoCopyWindowBitmap(nullptr));
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("copy"), wxDefaultPosition, wxSize(300, 200));
    frame->Show();
    // Show only starts the window off; events have to run before there is a drawn area to copy.
    testgui::Pump(30);
    ASSERT_TRUE(KorvoCopyWindowBitmap(frame));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    // The result is kept in a variable so that the clipboard is closed before the ASSERT below,
    // which would otherwise leave the test with it still open.
    const bool got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    // The copy covers the client area, not the 300 x 200 of the whole frame with its borders and
    // title.
    EXPECT_EQ(data.GetBitmap().GetSize(), frame->GetClientSize());
    // Destroy puts off deleting a top-level window until events are handled, hence the Pump after
    // it.
    frame->Destroy();
    testgui::Pump();
}

TEST_F(KorvoDialogs, CopyCaptionShowsKorvosIdsAndKeepsItsChoices) {
    *KorvoClipOptionsGet() = {1, 2};
    auto dlg = KorvoMakeUserInpStr(nullptr);
    EXPECT_EQ(dlg->TemplateId(), 155u);
    EXPECT_EQ(dlg->GetTitle(), wxS("Copy to Clipboard with Extended Information"));
    ASSERT_NE(dlg->FindWindow(korvoid::kCopyCaption), nullptr);
    auto* size = dynamic_cast<wxChoice*>(dlg->FindWindow(korvoid::kCopySize));
    auto* add = dynamic_cast<wxCheckBox*>(dlg->FindWindow(korvoid::kCopyAddFile));
    ASSERT_TRUE(size && add);
    const char* texts[] = {"Current window size", "Smallest  (400 pt)", "Small  (512 pt)",
                           "Medium  (600 pt)",    "Large  (800 pt)",    "Largest  (1024 pt)"};
    ASSERT_EQ(size->GetCount(), 6u);
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(size->GetString(i).utf8_string(), texts[i]);
    // The callback must be registered before ShowModal, which doesn't return until the callback
    // has closed the dialog.
    testgui::OnNextModal([&](wxDialog& d) {
        // The last choices are shown.
        EXPECT_EQ(size->GetSelection(), 2);
        EXPECT_TRUE(add->GetValue());
        // ChangeValue sends no text event, so the caption checked after OK has to come from the
        // control itself.
        static_cast<wxTextCtrl*>(d.FindWindow(korvoid::kCopyCaption))->ChangeValue(wxS("Woofer, 2.83 V"));
        size->SetSelection(4);
        add->SetValue(false);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_EQ(dlg->caption, "Woofer, 2.83 V");
    EXPECT_EQ(dlg->sizeIndex, 4);
    // The first member is the check box and the second the size index, so {1, 2} has become {0,
    // 4}.
    EXPECT_EQ(*KorvoClipOptionsGet(), (KorvoClipOptions{0, 4}));

    auto again = KorvoMakeUserInpStr(nullptr);
    testgui::OnNextModal([&](wxDialog& d) {
        static_cast<wxChoice*>(d.FindWindow(korvoid::kCopySize))->SetSelection(1);
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(again->ShowModal(), wxID_CANCEL);
    // Size 1 was selected before Cancel, yet the record still holds what the earlier OK stored.
    EXPECT_EQ(*KorvoClipOptionsGet(), (KorvoClipOptions{0, 4}));
}

TEST_F(KorvoDialogs, ColorSetupEditsTheSchemeInUseAndItsGridStyle) {
    // Style 2 shows as a ticked "Dotted graph grid" box, number 1236; unticking it and pressing OK
    // gives style 0.
    KorvoSetGridStyle(2);
    // Both schemes are copied by value before the dialog opens, since the records themselves
    // change on OK.
    const KorvoColors normal = *KorvoColorsNormal();
    const KorvoColors bw = *KorvoColorsBW();
    auto dlg = KorvoMakeColorDlg(0, nullptr);
    EXPECT_EQ(dlg->GetTitle(), wxS("Color Setup"));
    const std::vector<std::string> labels = Labels(*dlg);
    for (const char* s : {"Graph background", "Graph border", "Plot pen1", "Plot pen4", "Plot pen6", "Grid color",
                          "SubGrid color", "Cursor color", "Marker color", "Overlay15", "All overlays use same color",
                          "Dotted graph grid"})
        EXPECT_TRUE(Has(labels, s)) << s;
    EXPECT_FALSE(Has(labels, "Target overlay color"));
    const ColorSetupLayout& layout = KorvoColorSetupLayout();
    ASSERT_EQ(layout.singles.size(), 12u);
    for (const auto& s : layout.singles) EXPECT_NE(dlg->FindWindow(s.id), nullptr) << s.label;
    EXPECT_NE(dlg->FindWindow(1111), nullptr);
    // Swatch i shows the scheme's word: background 11, border 8, pens 0-5, ...
    const int words[] = {11, 8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dlg->SingleSwatch(i)->m_color, normal.words[words[i]]) << i;
    // The overlay colours start at word 17, so the last of the fifteen, swatch 14, is word 31.
    EXPECT_EQ(dlg->OverlaySwatch(14)->m_color, normal.words[31]);
    EXPECT_TRUE(static_cast<wxCheckBox*>(dlg->FindWindow(1236))->GetValue());

    testgui::OnNextModal([&](wxDialog& d) {
        testgui::Click(dlg->SingleSwatch(5), wxPoint(3, 3));  // plot pen 4
        testgui::Click(dlg->OverlaySwatch(2), wxPoint(3, 3));
        static_cast<wxCheckBox*>(d.FindWindow(1236))->SetValue(false);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(dlg->ShowModal(), wxID_OK);
    KorvoColors expect = normal;
    // Swatch 5 leads to word 3 through the table above, and overlay swatch 2 to word 19. Comparing
    // whole schemes shows that no other word moved.
    expect.words[3] = 0x00123456;
    expect.words[17 + 2] = 0x00123456;
    EXPECT_EQ(*KorvoColorsNormal(), expect);
    EXPECT_EQ(*KorvoColorsBW(), bw);
    EXPECT_EQ(KorvoGridStyle(), 0);

    // Black and white: Cancel keeps the scheme; Default then OK restores the default copy.
    auto bwDlg = KorvoMakeColorDlg(1, nullptr);
    EXPECT_EQ(bwDlg->SingleSwatch(0)->m_color, bw.words[11]);
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::Click(bwDlg->SingleSwatch(0), wxPoint(3, 3));
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(bwDlg->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(*KorvoColorsBW(), bw);

    // Word 0 is changed first so that Default has something to undo.
    KorvoColorsNormal()->words[0] = 0x00ABCDEF;
    auto def = KorvoMakeColorDlg(0, nullptr);
    testgui::OnNextModal([&](wxDialog& d) {
        Press(d, 1111);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(def->ShowModal(), wxID_OK);
    EXPECT_EQ(KorvoColorsNormal()->words[0], KorvoColorsDefaultNormal()->words[0]);
}

TEST_F(KorvoDialogs, SameColourFlagIsWordThirtyTwoNegated) {
    // A 1 here means separate overlay colours, so the "same color" box starts unticked; ticking it
    // must store 0.
    KorvoColorsNormal()->words[KorvoColors::kMultiColor] = 1;
    auto dlg = KorvoMakeColorDlg(0, nullptr);
    EXPECT_FALSE(static_cast<wxCheckBox*>(dlg->FindWindow(1230))->GetValue());
    testgui::OnNextModal([&](wxDialog& d) {
        static_cast<wxCheckBox*>(d.FindWindow(1230))->SetValue(true);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_EQ(KorvoColorsNormal()->words[KorvoColors::kMultiColor], 0u);
}

TEST_F(KorvoDialogs, OverlayColoursListTheSchemesFifteenAndReturnTheChoice) {
    KorvoColors scheme = *KorvoColorsNormal();
    // Each overlay word gets its own value, from 0x000100 to 0x000F00, so a shifted or reordered
    // list would fail.
    for (int i = 0; i < 15; ++i) scheme.words[static_cast<std::size_t>(17 + i)] = 0x000100u * static_cast<unsigned>(i + 1);
    auto dlg = KorvoMakeOvrClrDlg(20, scheme, nullptr);
    EXPECT_EQ(dlg->GetTitle(), wxS("Overlay Colors"));
    auto* list = dlg->FindWindow(korvoid::kOverlayColorList);
    ASSERT_EQ(list, dlg->List());
    ASSERT_EQ(dlg->List()->GetItemCount(), 15u);
    for (unsigned i = 0; i < 15; ++i) EXPECT_EQ(dlg->List()->ColorAt(i), scheme.words[17 + i]);
    EXPECT_EQ(dlg->List()->GetSelection(), 0);  // an index above 14 starts at the first
    testgui::OnNextModal([&](wxDialog& d) {
        dlg->List()->SetSelection(6);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_EQ(dlg->GetIndex(), 6);

    auto cancel = KorvoMakeOvrClrDlg(4, scheme, nullptr);
    EXPECT_EQ(cancel->List()->GetSelection(), 4);
    testgui::OnNextModal([&](wxDialog& d) {
        cancel->List()->SetSelection(9);
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(cancel->ShowModal(), wxID_CANCEL);
    // Selection 9 is dropped on Cancel and the index passed in, 4, is still returned.
    EXPECT_EQ(cancel->GetIndex(), 4);
}
