// A window that holds the mouse for a drag and is destroyed before the
// button comes up gives the mouse back first: no assertion of the toolkit,
// and its capture stack is empty afterwards (another window's capture and
// release leave no window holding the mouse). The same for a capture the
// toolkit's own windows take by themselves (a list header, a grid whose
// cells are dragged over), however their dialog goes; a capture outside the
// window that goes stays. And an end request's release
// of every capture, the toolkit's own taken past our calls included.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/headerctrl.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "platform/mouse_capture.h"
#include "tests/support/gui_harness.h"

namespace {

// After a window went: no window holds the mouse, and a drag in a window of
// a frame of its own takes and gives back the mouse (a window left in the
// toolkit's capture stack would get it back, or be read after it is gone).
void ExpectNextDragClean() {
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    auto* next = new wxFrame(nullptr, wxID_ANY, wxS("next"), wxPoint(400, 40), wxSize(200, 150));
    auto* canvas = new wxWindow(next, wxID_ANY);
    plat::PrepareMouseCapture(*canvas, [] {});
    next->Show();
    ASSERT_TRUE(testgui::PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    plat::TakeMouseCapture(*canvas);
    EXPECT_EQ(wxWindow::GetCapture(), canvas);
    plat::ReleaseMouseCapture(*canvas);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    next->Destroy();
    testgui::Pump(50);
}

enum class End { kDestroyed, kDeleted, kWithItsFrame, kTwoLevelsDownWithItsFrame };

struct GoneCase {
    const char* name;
    End end;
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class MouseCaptureGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(MouseCaptureGone, LeavesNoWindowHoldingTheMouse) {
    const GoneCase& c = GetParam();
    testgui::NotedAssertions noted;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("capture"), wxPoint(40, 40), wxSize(300, 200));
    wxWindow* parent = frame;
    if (c.end == End::kTwoLevelsDownWithItsFrame) parent = new wxPanel(frame);
    auto* canvas = new wxWindow(parent, wxID_ANY, wxPoint(10, 10), wxSize(120, 80));
    auto* other = new wxWindow(frame, wxID_ANY, wxPoint(150, 10), wxSize(120, 80));
    int lost = 0;
    plat::PrepareMouseCapture(*canvas, [&lost] { ++lost; });
    plat::PrepareMouseCapture(*other, [] {});
    frame->Show();
    ASSERT_TRUE(testgui::PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    testgui::Pump(50);

    plat::TakeMouseCapture(*canvas);
    plat::TakeMouseCapture(*canvas);  // a second press of the same drag takes nothing more
    ASSERT_EQ(wxWindow::GetCapture(), canvas);
    switch (c.end) {
        case End::kDestroyed: canvas->Destroy(); break;
        case End::kDeleted: delete canvas; break;
        case End::kWithItsFrame:
        case End::kTwoLevelsDownWithItsFrame:
            frame->Destroy();
            frame = nullptr;
            break;
    }
    testgui::Pump(50);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_EQ(lost, 0);

    // A window left in the capture stack would get the mouse back here.
    if (frame) {
        plat::TakeMouseCapture(*other);
        EXPECT_EQ(wxWindow::GetCapture(), other);
        plat::ReleaseMouseCapture(*other);
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
        plat::ReleaseMouseCapture(*other);  // nothing held, nothing released
        frame->Destroy();
        testgui::Pump(50);
    } else {
        ExpectNextDragClean();
    }
    EXPECT_TRUE(noted.Failed().empty()) << noted.Failed().front();
}

INSTANTIATE_TEST_SUITE_P(Ends, MouseCaptureGone,
                         ::testing::Values(GoneCase{"Destroyed", End::kDestroyed}, GoneCase{"Deleted", End::kDeleted},
                                           GoneCase{"WithItsFrame", End::kWithItsFrame},
                                           GoneCase{"TwoLevelsDownWithItsFrame", End::kTwoLevelsDownWithItsFrame}),
                         [](const ::testing::TestParamInfo<GoneCase>& i) { return std::string(i.param.name); });

// The toolkit's own windows that capture the mouse by themselves, past our
// calls: a column header while a divider is held (the generic header of the
// programs' report lists), and a grid while the pointer drags over its cells
// (the room tables), which keeps its own record of the drag and releases
// the mouse again on its own when destroyed with the record still set.
enum class Holder { kHeader, kGrid };

void PrintTo(Holder h, std::ostream* os) { *os << (h == Holder::kHeader ? "header" : "grid"); }

// Adds the holder to `parent`; the window that is to hold the mouse.
wxWindow* AddHolder(wxWindow& parent, Holder kind) {
    if (kind == Holder::kHeader) {
        auto* header = new wxHeaderCtrlSimple(&parent, wxID_ANY, wxPoint(10, 10), wxSize(260, 30));
        header->AppendColumn(wxHeaderColumnSimple(wxS("Name"), 120));
        header->AppendColumn(wxHeaderColumnSimple(wxS("Size"), 80));
        return header;
    }
    auto* grid = new wxGrid(&parent, wxID_ANY, wxPoint(10, 10), wxSize(260, 150));
    grid->CreateGrid(6, 3);
    return grid->GetGridWindow();
}

// Makes `holder` take the mouse: the header captures as a pressed divider
// makes it; the grid's cells are pressed and dragged over with the real
// pointer, the button kept down (LetGo lets it up). Whether it then holds it.
bool Hold(wxWindow* holder, Holder kind) {
    if (kind == Holder::kHeader) {
        holder->CaptureMouse();
        return wxWindow::GetCapture() == holder;
    }
    auto* grid = static_cast<wxGrid*>(holder->GetParent());
    if (!testgui::PumpUntil([&] { return holder->IsShownOnScreen(); })) return false;
    testgui::Pump(100);
    const auto centre = [&](int row, int col) {
        return holder->ClientToScreen(grid->CellToRect(row, col).GetPosition() + wxPoint(10, 8));
    };
    wxUIActionSimulator sim;
    const wxPoint from = centre(0, 0), to = centre(2, 1);
    sim.MouseMove(from);
    testgui::Pump(50);
    sim.MouseDown();
    testgui::Pump(50);
    for (int step = 1; step <= 4; ++step) {
        sim.MouseMove(from + (to - from) * step / 4);
        testgui::Pump(30);
    }
    return testgui::PumpUntil([&] { return wxWindow::GetCapture() == holder; }, 3000);
}

void LetGo(Holder kind) {
    if (kind == Holder::kGrid) wxUIActionSimulator().MouseUp();
    testgui::Pump(50);
}

enum class DialogEnd {
    kCloseRequestOnTheStack,   // the window manager's close request, then the caller's scope ends
    kEndModalThenDelete,       // the dialog's own code ends it, its caller deletes it at once
    kCloseRequestModeless,     // a modeless frame closed by the close request
    kWithItsPanel,             // the panel holding the holder destroyed under it
};

struct DialogCase {
    const char* name;
    DialogEnd end;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class MouseCaptureToolkitHolderGone : public ::testing::TestWithParam<std::tuple<DialogCase, Holder>> {};

// The holder takes the mouse and the window around it goes with the
// capture still held: released once, no assertion (the grid released it a
// second time from its destructor, its record still set), nothing left in
// the capture stack.
TEST_P(MouseCaptureToolkitHolderGone, LeavesNoWindowHoldingTheMouse) {
    const DialogCase& c = std::get<0>(GetParam());
    const Holder kind = std::get<1>(GetParam());
    testgui::NotedAssertions noted;
    bool held = false;
    switch (c.end) {
        case DialogEnd::kCloseRequestOnTheStack: {
            wxDialog dialog(nullptr, wxID_ANY, wxS("list"), wxPoint(40, 40), wxSize(300, 220));
            wxWindow* holder = AddHolder(dialog, kind);
            testgui::OnNextModal([&](wxDialog& d) {
                held = Hold(holder, kind);
                d.Close();  // what the toolkit does with the close request
            });
            EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
            break;
        }
        case DialogEnd::kEndModalThenDelete: {
            auto* dialog = new wxDialog(nullptr, wxID_ANY, wxS("list"), wxPoint(40, 40), wxSize(300, 220));
            wxWindow* holder = AddHolder(*dialog, kind);
            testgui::OnNextModal([&](wxDialog& d) {
                held = Hold(holder, kind);
                d.EndModal(wxID_OK);
            });
            EXPECT_EQ(dialog->ShowModal(), wxID_OK);
            delete dialog;
            break;
        }
        case DialogEnd::kCloseRequestModeless:
        case DialogEnd::kWithItsPanel: {
            auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("list"), wxPoint(40, 40), wxSize(300, 220));
            auto* panel = new wxPanel(frame);
            wxWindow* holder = AddHolder(*panel, kind);
            frame->Show();
            ASSERT_TRUE(testgui::PumpUntil([&] { return holder->IsShownOnScreen(); }));
            testgui::Pump(50);
            held = Hold(holder, kind);
            if (c.end == DialogEnd::kCloseRequestModeless) {
                frame->Close();
            } else {
                panel->Destroy();
                testgui::Pump(50);
                EXPECT_EQ(wxWindow::GetCapture(), nullptr);
                frame->Destroy();
            }
            break;
        }
    }
    testgui::Pump(100);
    LetGo(kind);
    EXPECT_TRUE(held) << "the holder did not take the mouse";
    ExpectNextDragClean();
    EXPECT_TRUE(noted.Failed().empty()) << noted.Failed().front();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MouseCaptureToolkitHolderGone,
    ::testing::Combine(::testing::Values(DialogCase{"CloseRequestOnTheStack", DialogEnd::kCloseRequestOnTheStack},
                                         DialogCase{"EndModalThenDelete", DialogEnd::kEndModalThenDelete},
                                         DialogCase{"CloseRequestModeless", DialogEnd::kCloseRequestModeless},
                                         DialogCase{"WithItsPanel", DialogEnd::kWithItsPanel}),
                       ::testing::Values(Holder::kHeader, Holder::kGrid)),
    [](const ::testing::TestParamInfo<std::tuple<DialogCase, Holder>>& i) {
        return std::string(std::get<0>(i.param).name) +
               (std::get<1>(i.param) == Holder::kHeader ? "_Header" : "_GridCellsDragged");
    });

// A window that goes while a window outside it holds the mouse leaves that
// drag alone: the holder keeps the mouse and gets no capture-lost event.
TEST(MouseCaptureGoneElsewhere, LeavesTheHolderOutsideItsDrag) {
    testgui::NotedAssertions noted;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("capture"), wxPoint(40, 40), wxSize(300, 200));
    auto* canvas = new wxWindow(frame, wxID_ANY, wxPoint(10, 10), wxSize(120, 80));
    auto* sibling = new wxWindow(frame, wxID_ANY, wxPoint(150, 10), wxSize(120, 80));
    auto* tool = new wxFrame(frame, wxID_ANY, wxS("tool"), wxPoint(400, 40), wxSize(200, 150));
    int lost = 0;
    plat::PrepareMouseCapture(*canvas, [&lost] { ++lost; });
    frame->Show();
    tool->Show();
    ASSERT_TRUE(testgui::PumpUntil([&] { return canvas->IsShownOnScreen() && tool->IsShownOnScreen(); }));
    testgui::Pump(50);

    plat::TakeMouseCapture(*canvas);
    ASSERT_EQ(wxWindow::GetCapture(), canvas);
    sibling->Destroy();
    tool->Destroy();
    testgui::Pump(100);
    EXPECT_EQ(wxWindow::GetCapture(), canvas);
    EXPECT_EQ(lost, 0);
    plat::ReleaseMouseCapture(*canvas);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    frame->Destroy();
    testgui::Pump(50);
    EXPECT_TRUE(noted.Failed().empty()) << noted.Failed().front();
}

// Two windows capture the mouse straight through the toolkit, as its own
// windows do (a list header's divider held), the second over the first: all
// of the stack is released, each holder told once, the top first, and the
// frame then goes without an assertion.
TEST(MouseCaptureEvery, ReleasesTheWholeStackAndTellsEachHolder) {
    testgui::NotedAssertions noted;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("capture"), wxPoint(40, 40), wxSize(300, 200));
    auto* below = new wxWindow(frame, wxID_ANY, wxPoint(10, 10), wxSize(120, 80));
    auto* above = new wxWindow(frame, wxID_ANY, wxPoint(150, 10), wxSize(120, 80));
    std::vector<wxWindow*> told;
    for (wxWindow* w : {below, above})
        w->Bind(wxEVT_MOUSE_CAPTURE_LOST, [&told, w](wxMouseCaptureLostEvent&) { told.push_back(w); });
    frame->Show();
    ASSERT_TRUE(testgui::PumpUntil([&] { return above->IsShownOnScreen(); }));
    testgui::Pump(50);

    plat::ReleaseEveryMouseCapture();  // nothing held, nothing told
    EXPECT_TRUE(told.empty());
    below->CaptureMouse();
    above->CaptureMouse();
    ASSERT_EQ(wxWindow::GetCapture(), above);
    plat::ReleaseEveryMouseCapture();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_EQ(told, (std::vector<wxWindow*>{above, below}));

    frame->Destroy();
    testgui::Pump(50);
    EXPECT_TRUE(noted.Failed().empty()) << noted.Failed().front();
}

}  // namespace
