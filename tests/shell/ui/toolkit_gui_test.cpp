// Off-screen drawing, graph fonts, the resizable dialog base, the static text
// with its own font, the copy options dialog, popup menus and modeless tracking.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/menu.h>
#include <wx/rawbmp.h>
#include <wx/textctrl.h>

#include "platform/profile.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/mem_dc.h"
#include "shell/ui/resizing_dialog.h"
#include "tests/support/gui_harness.h"

namespace {

// Each call converts the whole bitmap, so this suits a handful of probes. A scan over many pixels
// should convert once and read the wxImage, as the static text test below does.
wxColour PixelAt(const wxBitmap& bmp, int x, int y) {
    wxImage img = bmp.ConvertToImage();
    return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

TEST(MemDc, DrawsOffScreenAndCopiesTheAreaOnce) {
    wxBitmap target(200, 100, 24);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Covers x 50 to 149 and y 20 to 79, so the probe at (149, 79) hits its last pixel and the one
    // at (150, 80) lies just outside.
    const wxRect area(50, 20, 100, 60);
    {
        // The inner block ends mem before dc lets go of the bitmap. The pixel checks come after
        // it, when the buffered picture has reached the target.
        CMemDC mem(dc, &area);
        ASSERT_TRUE(mem.IsOffScreen());
        wxDC& m = mem.Dc();
        EXPECT_NE(&m, static_cast<wxDC*>(&dc));
        m.SetPen(*wxTRANSPARENT_PEN);
        m.SetBrush(*wxBLUE_BRUSH);
        m.DrawRectangle(area);  // the whole area, in the target's coordinates
        m.SetBrush(*wxRED_BRUSH);
        m.DrawRectangle(60, 30, 10, 10);
        m.DrawRectangle(0, 0, 30, 30);  // outside the area: never reaches the target
    }
    // The bitmap has to be out of the memory DC before PixelAt converts it. wxWidgets does not
    // promise its contents while it is still selected.
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(PixelAt(target, 65, 35), *wxRED);
    EXPECT_EQ(PixelAt(target, 55, 25), *wxBLUE);
    EXPECT_EQ(PixelAt(target, 149, 79), *wxBLUE);
    EXPECT_EQ(PixelAt(target, 10, 10), *wxWHITE);
    EXPECT_EQ(PixelAt(target, 150, 80), *wxWHITE);
}

TEST(MemDc, PrintingDrawsStraightOntoThePrinter) {
    testgui::TempDir dir;
    wxPrintData data;
    data.SetFilename(wxString::FromUTF8((dir.Path() / "out.ps").string()));
    // File mode sends the PostScript output to the named file in the temporary directory, so the
    // test needs no installed printer.
    data.SetPrintMode(wxPRINT_MODE_FILE);
    wxPostScriptDC ps(data);
    ASSERT_TRUE(ps.IsOk());
    ps.StartDoc(wxS("test"));
    ps.StartPage();
    {
        const wxRect area(0, 0, 100, 100);
        CMemDC mem(ps, &area);
        EXPECT_FALSE(mem.IsOffScreen());
        // Compares addresses: for a printing DC the wrapper has to hand back the caller's own DC,
        // not one that merely draws the same. The cast brings both sides to the wxDC base.
        EXPECT_EQ(&mem.Dc(), static_cast<wxDC*>(&ps));
        mem.Dc().DrawLine(0, 0, 50, 50);
    }
    ps.EndPage();
    ps.EndDoc();
}

TEST(GraphFontsSet, ArialInThreeSizesPerRole) {
    // One rectangle for each of the three size classes. The font getters take the plot's rectangle
    // and pick the class from it, so 400 by 266 gives 8 points for the small role and 1024 by 680
    // gives 11.
    const wxRect small(0, 0, 400, 266), medium(0, 0, 600, 400), large(0, 0, 1024, 680);
    EXPECT_EQ(theGraphFonts.SmallFont(small).GetPointSize(), 8);
    EXPECT_EQ(theGraphFonts.SmallFont(medium).GetPointSize(), 9);
    EXPECT_EQ(theGraphFonts.SmallFont(large).GetPointSize(), 11);
    EXPECT_EQ(theGraphFonts.MediumFont(large).GetPointSize(), 12);
    EXPECT_EQ(theGraphFonts.LargeFont(large).GetPointSize(), 14);
    EXPECT_EQ(theGraphFonts.TinyFont(small).GetPointSize(), 6);
    // The tiny role borrows the small role's fonts: the very same objects.
    EXPECT_EQ(&theGraphFonts.TinyFont(medium), &theGraphFonts.SmallFont(small));
    EXPECT_EQ(&theGraphFonts.TinyFont(large), &theGraphFonts.SmallFont(medium));
    EXPECT_EQ(theGraphFonts.SmallFont(small).GetFaceName(), wxS("Arial"));
    // Larger classes give larger type.
    wxBitmap bmp(10, 10);
    // A memory DC needs a bitmap selected before it can measure text. Ten by ten pixels are
    // enough, since nothing is drawn.
    wxMemoryDC dc(bmp);
    dc.SetFont(theGraphFonts.SmallFont(small));
    const wxSize a = dc.GetTextExtent(wxS("01234567"));
    dc.SetFont(theGraphFonts.SmallFont(large));
    const wxSize b = dc.GetTextExtent(wxS("01234567"));
    EXPECT_GT(b.x, a.x);
    // Guards the comparison above against a DC that measures next to nothing: eight digits at 8
    // points must be wider than 20 pixels.
    EXPECT_GT(a.x, 20);
}

// ---- CResizingDialog ----

class ProfileFixture : public ::testing::Test {
protected:
    // Points the application's profile at a temporary directory, so dialogs under test neither
    // read nor write the user's real settings. SetAppProfile gets a raw pointer, and the fixture
    // keeps the ownership.
    void SetUp() override {
        profile_ = std::make_unique<plat::Profile>("SorvSoftware", "Test", dir_.Path());
        plat::SetAppProfile(profile_.get());
    }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while
    // profile_ still exists.
    void TearDown() override { plat::SetAppProfile(nullptr); }
    // Declared before profile_ so that it is destroyed after it: the directory outlives the
    // profile that uses it.
    testgui::TempDir dir_;
    std::unique_ptr<plat::Profile> profile_;
};

enum { kGraph = 1075, kRightBtn = 1214, kBelow = 1104, kCorner = 1215, kFixed = 1300, kWide = 1301 };

// Holds one control for each anchoring mode under test, all laid out for a 400 by 300 client area.
// In the checks below mode 1 moves a control sideways, 2 moves it down, 3 does both, 5 stretches
// the width and 12 stretches both dimensions.
class AnchoredDialog : public CResizingDialog {
public:
    // The id also names the profile section, written in hexadecimal: 179 is "b3", 180 is "b4" and
    // 181 is "b5". Tests that prepare a section must pass the matching id.
    explicit AnchoredDialog(unsigned id = 179) : CResizingDialog(id, nullptr, wxS("anchored"), wxSize(400, 300)) {
        new wxWindow(this, kGraph, wxPoint(10, 10), wxSize(300, 200));
        new wxButton(this, kRightBtn, wxS("Fit"), wxPoint(320, 10), wxSize(60, 25));
        new wxButton(this, kBelow, wxS("Below"), wxPoint(10, 220), wxSize(60, 25));
        new wxButton(this, kCorner, wxS("Set"), wxPoint(320, 260), wxSize(60, 25));
        new wxButton(this, kFixed, wxS("Fixed"), wxPoint(100, 260), wxSize(60, 25));
        new wxButton(this, kWide, wxS("Wide"), wxPoint(100, 220), wxSize(60, 25));
        // The child windows must exist by now, since AddControl is given nothing but their ids.
        // The return value tells a registered control (0) from a refused one (-1).
        EXPECT_EQ(AddControl(kGraph, 12), 0);
        AddControl(kRightBtn, 1);
        AddControl(kBelow, 2);
        AddControl(kCorner, 3);
        // Mode 0 is refused, so this button stays where it is through the resizing and serves as
        // the fixed reference.
        EXPECT_EQ(AddControl(kFixed, 0), -1);
        AddControl(kWide, 5);
    }
    wxRect R(int id) { return FindWindow(id)->GetRect(); }
};

TEST_F(ProfileFixture, ResizingMovesAndStretchesByTheDifference) {
    auto* d = new AnchoredDialog;
    EXPECT_EQ(d->GetProfileSection(), "b3");
    // The size message of creation moved nothing.
    EXPECT_EQ(d->R(kGraph), wxRect(10, 10, 300, 200));
    d->Show();
    testgui::Pump(30);
    const wxSize before = d->GetClientSize();
    d->HandleSize(before.x + 100, before.y + 50, false);
    // The differences are taken from the 400 by 300 template, not from the size before the call.
    // If the client area was already 400 by 300, dx is 100 and dy is 50, and the graph grows to
    // 400 by 250.
    const int dx = before.x + 100 - 400, dy = before.y + 50 - 300;
    EXPECT_EQ(d->R(kGraph), wxRect(10, 10, 300 + dx, 200 + dy));
    EXPECT_EQ(d->R(kRightBtn), wxRect(320 + dx, 10, 60, 25));
    EXPECT_EQ(d->R(kBelow), wxRect(10, 220 + dy, 60, 25));
    EXPECT_EQ(d->R(kCorner), wxRect(320 + dx, 260 + dy, 60, 25));
    EXPECT_EQ(d->R(kFixed), wxRect(100, 260, 60, 25));
    EXPECT_EQ(d->R(kWide), wxRect(100, 220, 60 + dx, 25));
    // Minimising records nothing; restoring to the recorded size moves nothing.
    d->HandleSize(0, 0, true);
    // Had the minimised size of zero been recorded, this call would count as growth by the full
    // client size and push the controls out of place.
    d->HandleSize(before.x + 100, before.y + 50, false);
    EXPECT_EQ(d->R(kBelow), wxRect(10, 220 + dy, 60, 25));
    // Never smaller than the template.
    EXPECT_GE(d->GetMinSize().x, 400);
    EXPECT_GE(d->GetMinSize().y, 300);
    // Destroy defers the deletion of a top-level window, so the pump lets it finish while the
    // profile of the fixture is still in place.
    d->Destroy();
    testgui::Pump();
}

TEST_F(ProfileFixture, PlacementAndSizeAreSavedAndRestored) {
    {
        // Opened and closed without resizing: the profile stays untouched.
        auto* d = new AnchoredDialog;
        d->Show();
        testgui::Pump(30);
        // Deleted directly instead of through Destroy, so the destructor has run, and with it any
        // saving, before the profile is read on the next line.
        delete d;
        EXPECT_TRUE(profile_->Keys("b3").empty());
    }
    {
        auto* d = new AnchoredDialog;
        d->Show();
        testgui::Pump(30);
        d->SetSize(wxRect(120, 80, 560, 420));
        // The size event comes from the window system some time after SetSize, so the test waits
        // up to ten seconds for it. Deleting the dialog earlier would look like a close without
        // resizing.
        testgui::PumpUntil([&] { return d->Resized(); }, 10000);
        ASSERT_TRUE(d->Resized());
        delete d;
    }
    // 44 bytes is the size of the Win32 WINDOWPLACEMENT structure: three 4-byte words, two points
    // and a rectangle, 12 + 16 + 16.
    std::uint8_t buf[44];
    ASSERT_TRUE(profile_->GetBinary("b3", "WindowPlacement", buf, sizeof buf));
    const auto p = WindowPlacement::Decode(buf, sizeof buf);
    ASSERT_TRUE(p);
    // In Win32 terms 1 is SW_SHOWNORMAL, so the window was neither minimised nor maximised when it
    // was saved.
    EXPECT_EQ(p->showCmd, 1u);
    EXPECT_EQ(p->Normal().GetSize(), wxSize(560, 420));
    // CX and CY hold the outer window size given to SetSize, not the client size that the
    // anchoring works with.
    EXPECT_EQ(profile_->GetInt("b3", "CX", 0), 560);
    EXPECT_EQ(profile_->GetInt("b3", "CY", 0), 420);

    auto* again = new AnchoredDialog;
    again->Show();
    testgui::PumpUntil([&] { return again->GetSize() == wxSize(560, 420); }, 10000);
    EXPECT_EQ(again->GetSize(), wxSize(560, 420));
    // The controls followed the restored size.
    const wxSize c = again->GetClientSize();
    // The corner button starts at (320, 260) in the template and moves by however much the client
    // area differs from 400 by 300. The formula uses the client size because the window's borders
    // vary by platform.
    EXPECT_EQ(again->R(kCorner).GetPosition(), wxPoint(320 + c.x - 400, 260 + c.y - 300));
    again->Destroy();
    testgui::Pump();
}

TEST_F(ProfileFixture, MalformedPlacementIsIgnored) {
    // Four bytes short of a full record. CX is set to 0 as well, so neither the placement nor the
    // size pair can be used, although CY alone looks plausible.
    const std::uint8_t shortRecord[40] = {40};
    profile_->SetBinary("b4", "WindowPlacement", shortRecord, sizeof shortRecord);
    profile_->SetInt("b4", "CX", 0);
    profile_->SetInt("b4", "CY", 500);
    auto* d = new AnchoredDialog(180);
    const wxSize created = d->GetSize();
    d->Show();
    // Gives a late restore time to take effect, so the comparison with the size at creation would
    // catch it.
    testgui::Pump(50);
    EXPECT_EQ(d->GetSize(), created);
    d->Destroy();
    testgui::Pump();
}

TEST_F(ProfileFixture, PlacementWithoutSizeRestoresOnlyThePlacementOnScreen) {
    WindowPlacement p;
    p.left = -9000;  // far off every display
    p.top = 50;
    p.right = -9000 + 500;
    p.bottom = 50 + 380;
    const auto bytes = p.Encode();
    profile_->SetBinary("b5", "WindowPlacement", bytes.data(), bytes.size());
    profile_->SetInt("b5", "CX", 0);
    // A zero CX rules out the size pair, CY of 900 included. The dialog must take 500 by 380 from
    // the placement rectangle, whose edges are -9000 to -8500 and 50 to 430.
    profile_->SetInt("b5", "CY", 900);
    auto* d = new AnchoredDialog(181);
    d->Show();
    testgui::PumpUntil([&] { return d->GetSize() == wxSize(500, 380); }, 10000);
    EXPECT_EQ(d->GetSize(), wxSize(500, 380));
    EXPECT_GE(d->GetPosition().x, 0);
    d->Destroy();
    testgui::Pump();
}

TEST(StaticFontColor, AlignmentFlags) {
    wxFrame frame(nullptr, wxID_ANY, wxS("t"));
    CStaticFontColor text(&frame, 1400, wxS("SPL"), wxPoint(0, 0), wxSize(200, 60));
    EXPECT_EQ(text.DrawFormat(), CStaticFontColor::Format::Left);
    const wxFont font(wxFontInfo(16).FaceName(wxS("Arial")).Bold());
    text.SetTextFont(&font, 0x680);  // right, bottom, single line: only right is set
    EXPECT_TRUE(text.right);
    EXPECT_FALSE(text.left);
    EXPECT_FALSE(text.centre);
    EXPECT_FALSE(text.bottom);
    EXPECT_EQ(text.DrawFormat(), CStaticFontColor::Format::Right);
    text.SetAlignment(0x640);  // left is set; right, further down, keeps its value
    // Shows that SetAlignment leaves older flags alone: right is still set from the earlier 0x680.
    // The same value given to a fresh control below sets left by itself.
    EXPECT_TRUE(text.left);
    EXPECT_TRUE(text.right);
    CStaticFontColor fresh(&frame, 1401);
    fresh.SetAlignment(0x640);
    EXPECT_EQ(fresh.DrawFormat(), CStaticFontColor::Format::Left);
    text.SetAlignment(0x20);  // centre: the left flag keeps its value
    EXPECT_TRUE(text.centre);
    EXPECT_TRUE(text.left);
    // The left flag is still true here, yet the format is Centre: drawing follows the latest call,
    // not the flags piled up by earlier ones.
    EXPECT_EQ(text.DrawFormat(), CStaticFontColor::Format::Centre);
    text.SetAlignment(0x400);  // none of the five: the single-line flag
    EXPECT_TRUE(text.singleLine);
    EXPECT_EQ(text.DrawFormat(), CStaticFontColor::Format::SingleLine);

    // Returns to right alignment before the control is shown, since the picture below is judged by
    // where its dark pixels lie.
    text.SetTextFont(&font, 0x680);
    text.SetText(wxS("88.8 dB"));
    frame.Show();
    // Right-aligned: text pixels near the right edge, none at the left.
    wxImage img;
    // Looks for a dark pixel in the columns from x0 up to but not including x1. It captures img by
    // reference, so it reads the newest screenshot at each call.
    auto darkIn = [&](int x0, int x1) {
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (img.GetRed(x, y) < 100) return true;
        return false;
    };
    wxBitmap shot;
    // Painting is asynchronous, so the control is captured again and again until the text shows on
    // the right or the time runs out.
    testgui::PumpUntil([&] {
        shot = testgui::CaptureClient(&text);
        img = shot.ConvertToImage();
        return darkIn(150, 200) && !darkIn(0, 40);
    }, 15000);
    // Saved ahead of the checks, so a failing run leaves its picture behind.
    testgui::SavePng(shot, "static_font_color");
    EXPECT_TRUE(darkIn(150, 200));
    EXPECT_FALSE(darkIn(0, 40));

    wxBitmap bmp(10, 10);
    wxMemoryDC dc(bmp);
    dc.SetFont(font);
    // The limit is exactly the width of the first five words, so a line that just fits must not be
    // broken. The space at the break is dropped, and the ampersand counts as an ordinary
    // character, not as a shortcut mark.
    const auto lines = CStaticFontColor::WrapText(dc, wxS("a b c & d e f"), dc.GetTextExtent(wxS("a b c & d")).x);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], wxS("a b c & d"));
    EXPECT_EQ(lines[1], wxS("e f"));
    // CR LF ends a line as LF does; a stray CR draws nothing.
    const auto two = CStaticFontColor::WrapText(dc, wxS("N 1.00 Sone\r\nLN 40.00 Phon\n\r"), 1000);
    // The text ends in LF and then CR. The LF closes the second line and the CR starts a third,
    // which stays empty because the CR is not kept.
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[0], wxS("N 1.00 Sone"));
    EXPECT_EQ(two[1], wxS("LN 40.00 Phon"));
    EXPECT_EQ(two[2], wxS(""));
}

// ---- copy options ----

TEST(UserInpStr, OkStoresTheChoicesCancelDoesNot) {
    UserInpText store;
    {
        CUserInpStr dlg(nullptr, &store);
        EXPECT_EQ(dlg.GetTitle(), wxS("Copy to Clipboard with Extended Information"));
        EXPECT_EQ(dlg.SizeCtrl()->GetCount(), 6u);
        EXPECT_EQ(dlg.SizeCtrl()->GetString(4), wxS("Large   (800pts)"));
        // Has to be registered before ShowModal, which blocks until the dialog is closed from
        // inside this callback.
        testgui::OnNextModal([](wxDialog& d) {
            auto& u = static_cast<CUserInpStr&>(d);
            u.CaptionCtrl()->ChangeValue(wxS("Room A"));
            u.SizeCtrl()->SetSelection(4);
            u.AddCtrl()->SetValue(true);
            // Sending the button event runs the dialog's own OK handling, which transfers the
            // control values. Calling EndModal directly would skip that.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            u.GetEventHandler()->ProcessEvent(ok);
        });
        ASSERT_EQ(dlg.ShowModal(), wxID_OK);
        // The caption reaches the dialog's own field but is not offered again: the second dialog
        // on the same store opens with it empty.
        EXPECT_EQ(dlg.caption, "Room A");
        EXPECT_EQ(dlg.sizeIndex, 4);
        EXPECT_EQ(dlg.addFileAndDate, 1);
    }
    EXPECT_EQ(store.sizeIndex, 4);
    EXPECT_EQ(store.addFlag, 1);
    {
        CUserInpStr dlg(nullptr, &store);
        testgui::OnNextModal([](wxDialog& d) {
            auto& u = static_cast<CUserInpStr&>(d);
            // Opens with the same choices and an empty caption.
            EXPECT_EQ(u.CaptionCtrl()->GetValue(), wxS(""));
            EXPECT_EQ(u.SizeCtrl()->GetSelection(), 4);
            EXPECT_TRUE(u.AddCtrl()->GetValue());
            // Changes both choices before cancelling, so a dialog that wrote to the store while
            // editing would be caught.
            u.SizeCtrl()->SetSelection(1);
            u.AddCtrl()->SetValue(false);
            u.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    }
    EXPECT_EQ(store.sizeIndex, 4);
    EXPECT_EQ(store.addFlag, 1);
}

TEST(UserInpStr, CaptionIsAtMost255Characters) {
    CUserInpStr dlg(nullptr, nullptr);
    dlg.Show();
    // 300 characters typed (a control may refuse the surplus) keep the first 255.
    wxString typed;
    // The repeating alphabet shows which 255 characters were kept: the last one kept, at index
    // 254, is 'u', and the first one dropped, at index 255, is 'v'.
    for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
    dlg.CaptionCtrl()->SetValue(typed);
    ASSERT_TRUE(dlg.TransferDataFromWindow());
    EXPECT_EQ(dlg.caption, typed.Left(255).utf8_string());
    dlg.Hide();
}

// ---- popup menus ----

TEST(PopupMenus, SubMenusAreUpdatedSeparatorsNeverAre) {
    wxFrame target(nullptr, wxID_ANY, wxS("target"));
    std::vector<int> asked;
    target.Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& ev) {
        asked.push_back(ev.GetId());
        if (ev.GetId() == 102) ev.Enable(false);
        if (ev.GetId() == 201) ev.Check(true);
        if (ev.GetId() == 202) ev.SetText(wxS("Renamed"));
    });
    wxMenu menu;
    menu.Append(101, wxS("One"));
    menu.Append(102, wxS("Two"));
    menu.AppendSeparator();
    auto* sub = new wxMenu;
    sub->AppendCheckItem(201, wxS("Check"));
    sub->Append(202, wxS("Old"));
    sub->AppendSeparator();
    // The menu takes ownership of the submenu here, so it is not deleted separately.
    menu.AppendSubMenu(sub, wxS("More"));
    PopupUpdateCmdUI(&menu, &target);
    // Fixes the order too: the top level first, then the submenu's items. The entry that opens the
    // submenu and the two separators raise no event.
    EXPECT_EQ(asked, (std::vector<int>{101, 102, 201, 202}));
    EXPECT_TRUE(menu.IsEnabled(101));
    EXPECT_FALSE(menu.IsEnabled(102));
    EXPECT_TRUE(menu.IsChecked(201));
    EXPECT_EQ(menu.GetLabel(202), wxS("Renamed"));
}

// ---- modeless tracking ----

class TrackedDialog : public wxDialog, public ModelessDialogHelper {
public:
    // The counter belongs to the test and must outlive the dialog, because the destructor writes
    // to it.
    TrackedDialog(ModelessDialogTracker* t, int* alive)
        : wxDialog(nullptr, wxID_ANY, wxS("tracked")), ModelessDialogHelper(t, this), alive_(alive) {
        ++*alive_;
    }
    ~TrackedDialog() override { --*alive_; }

private:
    int* alive_;
};

class CountingTracker : public ModelessDialogTracker {
public:
    int gone = 0;

protected:
    void OnDialogGone() override { ++gone; }
};

TEST(ModelessTracking, OneInstanceAndCleanDestruction) {
    // Declared outside the block on purpose: the last dialog may be deleted after the tracker is
    // gone, and its destructor still counts down here.
    int alive = 0;
    {
        CountingTracker tracker;
        EXPECT_FALSE(tracker.IsOpen());
        EXPECT_FALSE(tracker.Activate());
        // Acts like a menu command: it brings an open dialog forward and returns that result, or
        // creates one and returns false.
        auto open = [&] {
            if (tracker.IsOpen()) return tracker.Activate();
            (new TrackedDialog(&tracker, &alive))->Show();
            return false;
        };
        EXPECT_FALSE(open());
        EXPECT_TRUE(open());  // the second request brings the open one forward
        EXPECT_EQ(alive, 1);
        // The dialog closes by itself: the tracker hears of it.
        tracker.Dialog()->Destroy();
        testgui::Pump(10);
        EXPECT_EQ(alive, 0);
        EXPECT_FALSE(tracker.IsOpen());
        EXPECT_EQ(tracker.gone, 1);
        // The same tracker must accept a new dialog once the first has gone. This one is left open
        // for the end of the block.
        open();
        EXPECT_EQ(alive, 1);
    }  // the owner goes first: its tracker destroys the open dialog
    testgui::Pump(10);
    EXPECT_EQ(alive, 0);
}

}  // namespace
