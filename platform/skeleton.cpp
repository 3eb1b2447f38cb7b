#include "platform/skeleton.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include <dlfcn.h>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>

#include "platform/mouse_capture.h"
#include "platform/placement.h"
#include "platform/profile.h"
#include "platform/ui.h"

namespace plat {

void LoadFramePlacement(wxFrame& frame, const Profile& profile, const std::string& section) {
    std::int32_t r[4];
    if (profile.GetBinary(section, "MainFrmPos", r, sizeof r)) {
        // Only where the user can grab and use it on a display there now, and
        // no larger than that display unless it lay wholly on the displays;
        // else the frame stays where and as large as it was made (the first
        // start's). Sized here, before it is shown: no larger window is ever made.
        // A rectangle below the frame's minimum size grows to it first, so
        // the frame the toolkit makes is the one put on the displays.
        if (const auto r2 = RestoredFrameRect({r[0], r[1], r[2], r[3]}, DisplayAreas(), LeastSize(frame)))
            SetWindowRect(frame, *r2);
    }
    if (profile.GetInt(section, "MainFrmMax", 0) != 0) frame.Maximize(true);
}

std::vector<ScreenRect> DisplayAreas() {
    std::vector<ScreenRect> out;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect d = wxDisplay(i).GetClientArea();
        out.push_back({d.x, d.y, d.x + d.width, d.y + d.height});
    }
    return out;
}

MinimumSize LeastSize(const wxWindow& window) {
    const wxSize least = window.GetMinSize();
    return {std::max(least.x, 0), std::max(least.y, 0)};
}

void SetWindowRect(wxTopLevelWindow& window, const ScreenRect& r) {
    const wxRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The toolkit sends a move only to a place other than the one it
    // believes the window holds: a pixel aside first, so the move to the
    // place asked for is sent. Coordinates of -1 are places, not "as is".
    if (window.GetPosition() == rect.GetPosition())
        window.SetSize(rect.x == std::numeric_limits<int>::max() ? rect.x - 1 : rect.x + 1, rect.y, rect.width,
                       rect.height, wxSIZE_ALLOW_MINUS_ONE);
    window.SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_ALLOW_MINUS_ONE);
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
    const std::vector<wxDialog*>& Shown() const { return shown_; }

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

// The toolkit's own windows as GTK has them: its native dialogs (message
// boxes, file dialogs, the colour chooser), the dialogs GTK makes and runs
// itself inside a call (printing, page set-up, the question whether to
// replace an existing file) and the menus it pops up. The calls are looked
// up in the process, where the toolkit loaded them; none is found where the
// toolkit is no GTK one.
class GtkWindows {
public:
    static const GtkWindows& Get() {
        static const GtkWindows gtk;
        return gtk;
    }

    // The top-level windows shown.
    std::vector<void*> Shown() const {
        std::vector<void*> shown;
        if (!usable_) return shown;
        ListNode* list = listToplevels_();
        for (const ListNode* n = list; n; n = n->next)
            if (visible_(n->data)) shown.push_back(n->data);
        listFree_(list);
        return shown;
    }
    bool Modal(void* window) const { return usable_ && getModal_(window); }
    bool IsDialog(void* window) const { return usable_ && window && isA_(window, dialogType_()); }
    // Whether `above` stands on `below` through its chain of windows it is transient for.
    bool StandsOn(void* above, void* below) const {
        for (void* w = usable_ ? transientFor_(above) : nullptr; w; w = transientFor_(w))
            if (w == below) return true;
        return false;
    }
    // Answers a dialog as its Cancel; a question with a No button: No.
    void Answer(void* dialog) const {
        constexpr int kResponseCancel = -6, kResponseNo = -9;
        respond_(dialog, widgetForResponse_(dialog, kResponseNo) ? kResponseNo : kResponseCancel);
    }
    // Cancels every menu popped up (a menu of the menu bar, one a window
    // pops up in a loop of its own, a list's), as Escape does: the menu
    // each belongs to from its root. True when one was up.
    bool CancelMenus() const {
        bool any = false;
        for (void* w : Shown()) {
            void* menu = binChild_(w);
            if (!menu || !isA_(menu, menuShellType_())) continue;
            while (void* parent = parentShell_(menu)) menu = parent;
            cancelShell_(menu);
            any = true;
        }
        return any;
    }

private:
    struct ListNode {
        void* data;
        ListNode* next;
        ListNode* prev;
    };
    template <class Fn>
    static void Find(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
    }
    GtkWindows() {
#ifdef __WXGTK__
        Find(listToplevels_, "gtk_window_list_toplevels");
        Find(listFree_, "g_list_free");
        Find(visible_, "gtk_widget_get_visible");
        Find(getModal_, "gtk_window_get_modal");
        Find(transientFor_, "gtk_window_get_transient_for");
        Find(isA_, "g_type_check_instance_is_a");
        Find(dialogType_, "gtk_dialog_get_type");
        Find(respond_, "gtk_dialog_response");
        Find(widgetForResponse_, "gtk_dialog_get_widget_for_response");
        Find(binChild_, "gtk_bin_get_child");
        Find(menuShellType_, "gtk_menu_shell_get_type");
        Find(parentShell_, "gtk_menu_shell_get_parent_shell");
        Find(cancelShell_, "gtk_menu_shell_cancel");
        usable_ = listToplevels_ && listFree_ && visible_ && getModal_ && transientFor_ && isA_ && dialogType_ &&
                  respond_ && widgetForResponse_ && binChild_ && menuShellType_ && parentShell_ && cancelShell_;
#endif
    }
    ListNode* (*listToplevels_)() = nullptr;
    void (*listFree_)(ListNode*) = nullptr;
    int (*visible_)(void*) = nullptr;
    int (*getModal_)(void*) = nullptr;
    void* (*transientFor_)(void*) = nullptr;
    int (*isA_)(void*, unsigned long) = nullptr;
    unsigned long (*dialogType_)() = nullptr;
    void (*respond_)(void*, int) = nullptr;
    void* (*widgetForResponse_)(void*, int) = nullptr;
    void* (*binChild_)(void*) = nullptr;
    unsigned long (*menuShellType_)() = nullptr;
    void* (*parentShell_)(void*) = nullptr;
    void (*cancelShell_)(void*) = nullptr;
    bool usable_ = false;
};

// A window in a modal loop of its own, as the watcher ends it.
struct LoopWindow {
    wxDialog* dialog = nullptr;  // the toolkit's dialog object, when it has one
    void* native = nullptr;      // a GTK dialog, answered through GTK
    const void* Id() const { return dialog ? static_cast<const void*>(dialog) : native; }
};

// The window in a modal loop shown last, on screen: of the modal windows
// shown, one no other stands on; where several stand side by side, a GTK
// dialog no toolkit dialog owns first (it is asked inside a call made in
// the loop of the dialog announced last), else the dialog announced last.
// Then, when none is on screen, the dialog announced last (one ended whose
// loop has not unwound yet, or one whose window GTK makes itself: printing,
// page set-up), and a modal dialog among the toolkit's top-level windows.
LoopWindow InnermostLoopWindow() {
    const GtkWindows& gtk = GtkWindows::Get();
    const std::vector<wxDialog*>& announced = Modals().Shown();
    std::vector<void*> modal;
    for (void* w : gtk.Shown())
        if (gtk.Modal(w)) modal.push_back(w);
    std::vector<void*> innermost;
    for (void* w : modal)
        if (std::none_of(modal.begin(), modal.end(), [&](void* above) { return gtk.StandsOn(above, w); }))
            innermost.push_back(w);
    const auto owner = [&](const void* w) -> wxDialog* {
        for (auto it = announced.rbegin(); it != announced.rend(); ++it)
            if ((*it)->GetHandle() == w) return *it;
        return nullptr;
    };
    for (auto it = innermost.rbegin(); it != innermost.rend(); ++it)
        if (gtk.IsDialog(*it) && !owner(*it)) return {nullptr, *it};
    for (auto it = announced.rbegin(); it != announced.rend(); ++it)
        if (std::find(innermost.begin(), innermost.end(), (*it)->GetHandle()) != innermost.end())
            return {*it, gtk.IsDialog((*it)->GetHandle()) ? static_cast<void*>((*it)->GetHandle()) : nullptr};
    if (!announced.empty()) return {announced.back(), nullptr};
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) found = d;
    return {found, nullptr};
}

// The work an end request cancels first, the one registered last at the back.
std::vector<const std::function<void()>*>& CancellableWork() {
    static std::vector<const std::function<void()>*> work;
    return work;
}

// Cancels the registered work (a cancel may register or end work: a copy is walked).
void CancelWork() {
    for (const std::function<void()>* cancel : std::vector(CancellableWork())) (*cancel)();
}

// File > Exit asked while registered work ran: it goes to the top window
// once the work has returned (RequestExit).
bool gExitAsked = false;

// File > Exit for the top window, posted: its close may ask questions.
void PostExit() {
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
        auto* exit = new wxCommandEvent(wxEVT_MENU, wxID_EXIT);
        exit->SetEventObject(top);
        top->GetEventHandler()->QueueEvent(exit);
    }
}

// Whether `key` is the top window's File > Exit key: its menu item's own,
// else Ctrl+Q, the stock key GTK gives an Exit item without one.
bool IsExitKey(const wxKeyEvent& key) {
    auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    const wxMenuItem* item = bar ? bar->FindItem(wxID_EXIT) : nullptr;
    if (!item) return false;
    const std::unique_ptr<wxAcceleratorEntry> own(item->GetAccel());
    const int flags = own ? own->GetFlags() : wxACCEL_CTRL;
    const int code = own ? own->GetKeyCode() : 'Q';
    constexpr int kModifiers = wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT;
    return (key.GetModifiers() & kModifiers) == (flags & kModifiers) &&
           wxToupper(key.GetKeyCode()) == wxToupper(code);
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
        // File > Exit waits until the work it cancelled has returned and
        // the dialog calls around it have unwound; an end request ends the
        // program its own way.
        if (gExitAsked && CancellableWork().empty() && Modals().Shown().empty()) {
            gExitAsked = false;
            if (!pending_) PostExit();
        }
        if (!pending_) return;
        // Whatever window holds the mouse lets it go before any window ends,
        // at each look (a drag may begin while dialogs end): a window
        // destroyed while in the toolkit's capture stack stops a debug build
        // and stays there as a dangling pointer in a release build.
        ReleaseEveryMouseCapture();
        // A menu pops up over every window and holds the input: it goes first.
        if (GtkWindows::Get().CancelMenus()) return;
        // Work running in a loop no dialog ends is cancelled, and everything
        // else waits until it has returned: its loop (and the dialog call
        // around it) unwinds first.
        if (!CancellableWork().empty()) {
            CancelWork();
            return;
        }
        if (const LoopWindow w = InnermostLoopWindow(); w.Id()) {
            if (w.Id() != cancelled_) {
                cancelled_ = w.Id();
                looks_ = 0;
                gone_ = 0;
            }
            wxDialog* d = w.dialog;
            if (w.native) {
                // Answered, again when its loop has not ended after a while.
                if (looks_++ % kCancelLooks == 0) GtkWindows::Get().Answer(w.native);
            } else if (!StillThere(d)) {
                // A native dialog answered, its loop unwinding.
                if (looks_++ > kCancelLooks && d->IsModal()) d->EndModal(wxID_CANCEL);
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
            ReleaseEveryMouseCapture();
            if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close();
            else wxTheApp->ExitMainLoop();
            *closing = false;
        });
    });
    timer_->Start(200);
}

// The handler stays: a request while the program saves at exit must not kill it.
TerminateWatcher::~TerminateWatcher() { timer_->Stop(); }

EndRequestCancel::EndRequestCancel(std::function<void()> cancel) : cancel_(std::move(cancel)) {
    CancellableWork().push_back(&cancel_);
}

EndRequestCancel::~EndRequestCancel() {
    auto& work = CancellableWork();
    work.erase(std::remove(work.begin(), work.end(), &cancel_), work.end());
}

void RequestExit() {
    // Asked again while the work unwinds: it goes once.
    if (gExitAsked) return;
    if (CancellableWork().empty()) {
        PostExit();
        return;
    }
    gExitAsked = true;
    CancelWork();
}

void TakeExitKey(wxWindow& window) {
    window.Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& key) {
        if (IsExitKey(key)) RequestExit();
        else key.Skip();
    });
}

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
