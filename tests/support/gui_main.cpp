// main() of every GUI test: a wx application object that lives for the whole
// test run, with message boxes recorded instead of shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "platform/ui.h"
#include "tests/support/gui_harness.h"
#include "tests/support/menu_walk.h"

namespace testgui {
int BoxAnswer();
}

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // While the menu walk probes a command, the handlers it reaches are noted
    // and skipped instead of run.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override {
        if (testgui::detail::ProbeHandler(handler, &functor, event.GetId(), event.GetEventType())) {
            event.Skip();
            return;
        }
        wxApp::CallEventHandler(handler, functor, event);
    }
};

class GuiEnvironment : public ::testing::Environment {
public:
    GuiEnvironment(int* argc, char** argv) : argc_(argc), argv_(argv) {}
    void SetUp() override {
        // The toolkit adds every document opened or saved to the recently-used
        // list under $XDG_DATA_HOME and rewrites the whole list each time: a
        // folder of the run's own keeps the tests out of the user's list (and
        // out of each other's, when they run side by side).
        dataHome_ = std::filesystem::temp_directory_path() / ("sorv-gui-test-data-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(dataHome_, ec);
        if (!ec) ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        wxApp::SetInstance(new TestApp);
        // Without a display no case can run: the program fails as a whole, so
        // that nothing reads it as skipped tests.
        if (!wxEntryStart(*argc_, argv_)) Fail("cannot open the display (run under xvfb-run)");
        if (!wxTheApp->CallOnInit()) Fail("the test application did not start");
        started_ = true;
        plat::InstallToolkitServices();
        // An active loop, so that Yield() processes the toolkit's events.
        loop_ = new wxEventLoop;
        wxEventLoopBase::SetActive(loop_);
        plat::SetMessageBoxHook([](const std::string& text, const std::string& caption, long style) {
            testgui::RecordedBoxes().push_back({text, caption, style});
            return testgui::BoxAnswer();
        });
    }
    void TearDown() override {
        if (!started_) return;
        plat::SetMessageBoxHook({});
        for (wxWindow* w : wxTopLevelWindows) w->Destroy();
        testgui::Pump();
        wxEventLoopBase::SetActive(nullptr);
        delete loop_;
        wxTheApp->OnExit();
        wxEntryCleanup();
        std::error_code ec;
        std::filesystem::remove_all(dataHome_, ec);
    }

private:
    [[noreturn]] static void Fail(const char* why) {
        std::fprintf(stderr, "GUI test: %s\n", why);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    bool started_ = false;
    std::filesystem::path dataHome_;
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
