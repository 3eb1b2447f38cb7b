// A window that holds the mouse for a drag and is destroyed before the
// button comes up gives the mouse back first: no assertion of the toolkit,
// and its capture stack is empty afterwards (another window's capture and
// release leave no window holding the mouse). And an end request's release
// of every capture, the toolkit's own taken past our calls included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "platform/mouse_capture.h"
#include "tests/support/gui_harness.h"

namespace {

enum class End { kDestroyed, kDeleted, kWithItsFrame, kTwoLevelsDownWithItsFrame };

struct GoneCase {
    const char* name;
    End end;
};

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
        auto* next = new wxFrame(nullptr, wxID_ANY, wxS("next"), wxPoint(40, 40), wxSize(200, 150));
        plat::PrepareMouseCapture(*next, [] {});
        next->Show();
        ASSERT_TRUE(testgui::PumpUntil([&] { return next->IsShownOnScreen(); }));
        plat::TakeMouseCapture(*next);
        EXPECT_EQ(wxWindow::GetCapture(), next);
        plat::ReleaseMouseCapture(*next);
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
        next->Destroy();
        testgui::Pump(50);
    }
    EXPECT_TRUE(noted.Failed().empty()) << noted.Failed().front();
}

INSTANTIATE_TEST_SUITE_P(Ends, MouseCaptureGone,
                         ::testing::Values(GoneCase{"Destroyed", End::kDestroyed}, GoneCase{"Deleted", End::kDeleted},
                                           GoneCase{"WithItsFrame", End::kWithItsFrame},
                                           GoneCase{"TwoLevelsDownWithItsFrame", End::kTwoLevelsDownWithItsFrame}),
                         [](const ::testing::TestParamInfo<GoneCase>& i) { return std::string(i.param.name); });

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
