// main() of every GUI test: a wx application object that lives for the whole
// test run, with message boxes recorded instead of shown.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include "platform/ui.h"
#include "tests/support/gui_harness.h"

namespace testgui {
int BoxAnswer();
}

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class GuiEnvironment : public ::testing::Environment {
public:
    GuiEnvironment(int* argc, char** argv) : argc_(argc), argv_(argv) {}
    void SetUp() override {
        wxApp::SetInstance(new TestApp);
        ASSERT_TRUE(wxEntryStart(*argc_, argv_)) << "cannot open the display (run under xvfb-run)";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // An active loop, so that Yield() processes the toolkit's events.
        loop_ = new wxEventLoop;
        wxEventLoopBase::SetActive(loop_);
        wxInitAllImageHandlers();
        plat::SetMessageBoxHook([](const std::string& text, const std::string& caption, long style) {
            testgui::RecordedBoxes().push_back({text, caption, style});
            return testgui::BoxAnswer();
        });
    }
    void TearDown() override {
        plat::SetMessageBoxHook({});
        for (wxWindow* w : wxTopLevelWindows) w->Destroy();
        testgui::Pump();
        wxEventLoopBase::SetActive(nullptr);
        delete loop_;
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    int* argc_;
    char** argv_;
    wxEventLoop* loop_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment(&argc, argv));
    return RUN_ALL_TESTS();
}
