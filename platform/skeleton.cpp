#include "platform/skeleton.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include "platform/profile.h"
#include "platform/ui.h"

namespace plat {

void LoadFramePlacement(wxFrame& frame, const Profile& profile, const std::string& section) {
    std::int32_t r[4];
    if (profile.GetBinary(section, "MainFrmPos", r, sizeof r)) {
        wxRect rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
        // Keep the window on a display that exists now.
        bool visible = false;
        for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
            visible = visible || wxDisplay(i).GetGeometry().Intersects(rect);
        if (rect.width > 100 && rect.height > 100 && visible) frame.SetSize(rect);
    }
    if (profile.GetInt(section, "MainFrmMax", 0) != 0) frame.Maximize(true);
}

void SaveFramePlacement(const wxFrame& frame, Profile& profile, const std::string& section) {
    const bool max = frame.IsMaximized();
    // A maximised frame keeps the normal position saved before.
    if (!max) {
        const wxRect rect = frame.GetRect();
        const std::int32_t r[4] = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
        profile.SetBinary(section, "MainFrmPos", r, sizeof r);
    }
    profile.SetInt(section, "MainFrmMax", max ? 1 : 0);
}

SkeletonFrame::SkeletonFrame(const std::string& title, Profile& profile)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(800, 600)),
      profile_(profile) {
    auto* file = new wxMenu;
    file->Append(wxID_EXIT, wxS("E&xit"));
    auto* bar = new wxMenuBar;
    bar->Append(file, wxS("&File"));
    SetMenuBar(bar);
    CreateStatusBar();
    SetStatusText(wxS("Ready"));
    LoadFramePlacement(*this, profile_, "Settings");
    Bind(wxEVT_MENU, &SkeletonFrame::OnExit, this, wxID_EXIT);
    Bind(wxEVT_CLOSE_WINDOW, &SkeletonFrame::OnClose, this);
}

void SkeletonFrame::OnExit(wxCommandEvent&) { Close(); }

void SkeletonFrame::OnClose(wxCloseEvent& ev) {
    SaveFramePlacement(*this, profile_, "Settings");
    ev.Skip();
}

SkeletonApp::SkeletonApp(std::string program) : program_(std::move(program)) { InstallTerminateHandler(); }
SkeletonApp::~SkeletonApp() = default;

namespace {
std::atomic<bool> gTerminateRequested{false};
extern "C" void OnTerminateSignal(int) { gTerminateRequested.store(true); }
}  // namespace

void InstallTerminateHandler() {
    static const bool installed = [] {
        struct sigaction sa {};
        sa.sa_handler = OnTerminateSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        // A closed terminal or a lost login (SIGHUP) ends the program as a logout does.
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
        return true;
    }();
    (void)installed;
}

bool TakeTerminateRequest() { return gTerminateRequested.exchange(false); }

namespace {

// Every dialog in its modal loop, the one shown last at the back, as the
// toolkit announces them: its own message boxes and file dialogs included,
// which are not among its top-level windows.
class ModalDialogs : public wxModalDialogHook {
public:
    ModalDialogs() { Register(); }
    wxDialog* Innermost() const { return shown_.empty() ? nullptr : shown_.back(); }

protected:
    int Enter(wxDialog* dialog) override {
        shown_.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        const auto it = std::find(shown_.rbegin(), shown_.rend(), dialog);
        if (it != shown_.rend()) shown_.erase(std::next(it).base());
    }

private:
    std::vector<wxDialog*> shown_;
};

ModalDialogs& Modals() {
    static ModalDialogs modals;
    return modals;
}

// Whether the top-level window at `w` still exists (compared, never used).
bool StillThere(const void* w) {
    for (wxWindow* t : wxTopLevelWindows)
        if (t == w) return true;
    return false;
}

// The modal dialog shown last, or null.
wxDialog* InnermostModalDialog() {
    if (wxDialog* d = Modals().Innermost()) return d;
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) found = d;
    return found;
}

// A question with a No button (whether to save changes) is answered No,
// every other box ends as its Cancel.
bool AnswersNo(const wxDialog& d) {
    const auto* box = dynamic_cast<const wxMessageDialogBase*>(&d);
    return box && (box->GetMessageDialogStyle() & wxNO);
}

// Ends a dialog the toolkit shows natively (a message box, a file dialog:
// its own loop, outside the toolkit's windows) with the native answer; false
// when it is no such dialog.
bool AnswerNativeDialog(wxDialog& d) {
#ifdef __WXGTK__
    // The calls are looked up in the process, where the toolkit loaded them.
    using TypeFn = unsigned long (*)();
    using IsAFn = int (*)(void*, unsigned long);
    using RespondFn = void (*)(void*, int);
    static const auto dialogType = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_type"));
    static const auto isA = reinterpret_cast<IsAFn>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto respond = reinterpret_cast<RespondFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    void* widget = d.GetHandle();
    if (!dialogType || !isA || !respond || !widget || !isA(widget, dialogType())) return false;
    constexpr int kResponseCancel = -6, kResponseNo = -9;
    respond(widget, AnswersNo(d) ? kResponseNo : kResponseCancel);
    return true;
#else
    (void)d;
    return false;
#endif
}

// Looks at a dialog that did not end on its Cancel before it is ended directly.
constexpr int kCancelLooks = 10;
// Looks at an ended dialog that is not destroyed yet before the top window
// closes all the same; also the looks before a top window still there after
// its close (nothing modal up) is closed again.
constexpr int kGoneLooks = 10;

}  // namespace

// A modal window ends first, as its Cancel would, one per look so that its
// modal loop unwinds before the next, and the main frame closes once the
// last one is destroyed: closing the main frame under a modal dialog
// destroys what the dialog's loop and its caller still use. Nothing here
// waits: whatever may show a window of its own (a Cancel handler, the
// frame's close asking to save) runs as a posted event, so a window it shows
// is ended in turn at a later look.
TerminateWatcher::TerminateWatcher() : timer_(std::make_unique<wxTimer>()) {
    InstallTerminateHandler();
    Modals();
    timer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!wxTheApp) return;
        if (TakeTerminateRequest()) pending_ = true;
        if (!pending_) return;
        if (wxDialog* d = InnermostModalDialog()) {
            if (d != cancelled_) {
                cancelled_ = d;
                looks_ = 0;
                gone_ = 0;
            }
            if (!StillThere(d)) {
                // A native dialog is answered, again when its loop has not ended after a while.
                if (looks_++ % kCancelLooks == 0 && !AnswerNativeDialog(*d) && looks_ > kCancelLooks && d->IsModal())
                    d->EndModal(wxID_CANCEL);
            } else if (looks_++ == 0) {
                const int escape = d->GetEscapeId();
                auto* cancel = new wxCommandEvent(wxEVT_BUTTON, escape == wxID_ANY || escape == wxID_NONE ? wxID_CANCEL : escape);
                cancel->SetEventObject(d);
                d->GetEventHandler()->QueueEvent(cancel);
            } else if (looks_ > kCancelLooks && d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
            return;
        }
        // An ended dialog lives on until its modal loop has unwound and its
        // caller has let it go (often a window on the caller's stack, a
        // child of the main frame): destroying the frame first would
        // destroy it under its caller.
        if (cancelled_ && StillThere(cancelled_) && gone_++ < kGoneLooks) return;
        cancelled_ = nullptr;
        // The frame closes once, and again when it is still there a while
        // after its close returned (a question it asked was answered), until
        // the program ends.
        if (*closing_ || (closed_ && closeLooks_++ < kGoneLooks)) return;
        closed_ = true;
        closeLooks_ = 0;
        *closing_ = true;
        wxTheApp->CallAfter([closing = closing_] {
            if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close();
            else wxTheApp->ExitMainLoop();
            *closing = false;
        });
    });
    timer_->Start(200);
}

// The handler stays: a request while the program saves at exit must not kill it.
TerminateWatcher::~TerminateWatcher() { timer_->Stop(); }

bool SkeletonApp::OnInit() {
    InstallToolkitServices();
    terminate_ = std::make_unique<TerminateWatcher>();
    SetAppName(wxString::FromUTF8(program_));
    SetVendorName(wxString::FromUTF8(kCompanyKey));
    SetProgramName(program_);
    profile_ = std::make_unique<Profile>(kCompanyKey, program_);
    profile_->Load();
    SetAppProfile(profile_.get());
    auto* frame = new SkeletonFrame(program_, *profile_);
    frame->Show();
    SetTopWindow(frame);
    return true;
}

int SkeletonApp::OnExit() {
    terminate_.reset();
    if (profile_) profile_->SaveOrWarn();
    SetAppProfile(nullptr);
    return wxApp::OnExit();
}

}  // namespace plat
