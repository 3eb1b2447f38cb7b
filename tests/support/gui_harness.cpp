/*
 * Drives the program's windows from inside the test process on X11 and reads back what they show,
 * record or put on the clipboard. Input takes two ways: events built by hand go straight to a
 * window's handler and are dealt with before the call returns, while real keys and clicks pass
 * through the display server and arrive only when the event loop runs. Pump is that loop, and the
 * waiting helpers are built on it. A modal dialog blocks its caller, so the action for it must be
 * queued before it is shown. The box record, the box answer and the noted assertions are shared by
 * the whole process.
 */
#include "tests/support/gui_harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "platform/messages.h"

// After the toolkit's headers: Xlib's macros (None, Status, ...) clash with them.
#include <X11/Xlib.h>

namespace testgui {

namespace fs = std::filesystem;

// The body runs before the clock is read, so Pump(0) still makes one burst of 50 passes. Work
// handled in one pass may post more work, which a later pass picks up.
void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        for (int i = 0; i < 50; ++i) {
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            plat::DispatchPostedMessages();
            if (wxTheApp) wxTheApp->Yield(true);
        }
        // Only a timed pump sleeps between bursts, which leaves the processor to other threads and
        // processes.
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

// The condition is asked before any event is handled, so one that already holds returns at once
// without pumping.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        // Asked once more at the deadline, since the last pump may have made it true.
        if (std::chrono::steady_clock::now() >= end) return pred();
        Pump(5);
    }
    return true;
}

// Newer windows stand later in the toolkit's list, so walking it backwards meets a nested dialog
// before the one that opened it.
wxDialog* InnermostModal() {
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* d = dynamic_cast<wxDialog*>(node->GetData());
        if (d && d->IsModal()) return d;
    }
    return nullptr;
}

namespace {

// Runs the action on the innermost modal dialog, or queues another look. The action runs within
// that dialog's own event loop, so it can press buttons and end it.
void TryModal(std::function<void(wxDialog&)> action, int triesLeft) {
    if (wxDialog* d = InnermostModal()) {
        action(*d);
        return;
    }
    if (triesLeft > 0)
        wxTheApp->CallAfter([action = std::move(action), triesLeft] { TryModal(action, triesLeft - 1); });
}

// The handler is called directly, so the window needs no focus. A key-down sent this way brings no
// character event after it; a test that needs both sends both.
void SendKey(wxWindow* w, wxEventType type, int keyCode, int modifiers) {
    wxKeyEvent ev(type);
    ev.m_keyCode = keyCode;
    ev.m_controlDown = modifiers & wxMOD_CONTROL;
    ev.m_shiftDown = modifiers & wxMOD_SHIFT;
    ev.m_altDown = modifiers & wxMOD_ALT;
    ev.SetEventObject(w);
    ev.SetId(w->GetId());
    w->GetEventHandler()->ProcessEvent(ev);
}

}  // namespace

// Call this before the code that opens the dialog. Counting down from 1000 to 0 gives up to 1001
// looks, after which the action is dropped.
void OnNextModal(std::function<void(wxDialog&)> action) {
    wxTheApp->CallAfter([action = std::move(action)] { TryModal(action, 1000); });
}

void KeyDown(wxWindow* w, int keyCode, int modifiers) { SendKey(w, wxEVT_KEY_DOWN, keyCode, modifiers); }
void KeyUp(wxWindow* w, int keyCode, int modifiers) { SendKey(w, wxEVT_KEY_UP, keyCode, modifiers); }
void Char(wxWindow* w, int keyCode, int modifiers) { SendKey(w, wxEVT_CHAR, keyCode, modifiers); }


namespace {

// Gives the display's keyboard focus to a top-level window, as a click on it
// under a window manager does (none runs under Xvfb, and the display keeps
// the focus where the toolkit last put it). The window is found among the
// display's top levels by its title and place.
bool FocusTopLevel(const wxWindow& top) {
    // A connection of its own, apart from the toolkit's, closed again before returning.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const std::string title = top.GetLabel().utf8_string();
    const wxPoint at = top.GetScreenPosition();
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    // Lists only the root's direct children, which is where a top-level window sits when no window
    // manager has put a frame around it.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            // Stays null when an earlier test in the condition fails and the name is never
            // fetched, so the release below can tell.
            char* name = nullptr;
            // The display refuses the focus to a window that is not viewable, hence the map state
            // test. The place may differ by less than 40 pixels each way: a window expected at x =
            // 100 matches from 61 to 139.
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                XFetchName(display, children[i], &name) && name && title == name && std::abs(a.x - at.x) < 40 &&
                std::abs(a.y - at.y) < 40)
                found = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    if (found) {
        XRaiseWindow(display, found);
        XSetInputFocus(display, found, RevertToParent, CurrentTime);
    }
    // Waits until the server has carried out the focus change, because the keys that follow come
    // over another connection.
    XSync(display, False);
    XCloseDisplay(display);
    return found != 0;
}

}  // namespace

// The display sends a key to whichever window holds its focus. So the top-level window gets the
// display's focus first, then the control gets the toolkit's, and only then is the key sent.
void RealKey(wxWindow* w, int keyCode, int modifiers) {
    if (wxWindow* top = wxGetTopLevelParent(w)) {
        top->Raise();
        Pump(20);
        if (!FocusTopLevel(*top)) ADD_FAILURE() << "the display shows no window \"" << top->GetLabel() << "\"";
    }
    w->SetFocus();
    PumpUntil([w] { return wxWindow::FindFocus() == w; }, 2000);
    Pump(30);
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    // The key comes back as an event from the display, so the loop must run for the program to see
    // it before this returns.
    Pump(100);
}

void RealClick(wxWindow* w, wxPoint at) {
    wxUIActionSimulator sim;
    const wxPoint screen = w->ClientToScreen(at);
    sim.MouseMove(screen.x, screen.y);
    // Lets the program handle the pointer's arrival before the button goes down.
    Pump(50);
    sim.MouseClick();
    Pump(100);
}

void* ShownToolkitPrintDialog() { return ShownToolkitWindow("GtkPrintUnixDialog"); }

// Gives the last visible top-level window whose type is, or derives from, the named one. Null
// means that none is shown or that the toolkit's functions were not found.
void* ShownToolkitWindow(const char* typeName) {
    // Looked up in the toolkit the program loaded.
    using ListFn = void* (*)();
    using FreeFn = void (*)(void*);
    using TypeFn = unsigned long (*)(const char*);
    using IsAFn = int (*)(void*, unsigned long);
    using VisibleFn = int (*)(void*);
    static const auto list = reinterpret_cast<ListFn>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    static const auto freeList = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "g_list_free"));
    static const auto typeNamed = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "g_type_from_name"));
    static const auto isA = reinterpret_cast<IsAFn>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto visible = reinterpret_cast<VisibleFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    if (!list || !freeList || !typeNamed || !isA || !visible) return nullptr;
    const unsigned long type = typeNamed(typeName);
    // The toolkit registers a type on first use, so zero means that no window of it has been made
    // yet.
    if (!type) return nullptr;
    // Mirrors the memory layout of GLib's list node; the order of the fields must stay.
    struct Node {
        void* data;
        Node* next;
        Node* prev;
    };
    void* found = nullptr;
    auto* all = static_cast<Node*>(list());
    for (Node* n = all; n; n = n->next)
        if (n->data && isA(n->data, type) && visible(n->data)) found = n->data;
    // Frees the list's nodes only; the windows still belong to the toolkit.
    freeList(all);
    return found;
}

namespace {

// The display's test extension, as the toolkit loaded it.
using FakeKeyFn = int (*)(Display*, unsigned, int, unsigned long);
using FakeButtonFn = int (*)(Display*, unsigned, int, unsigned long);
using FakeMotionFn = int (*)(Display*, int, int, int, unsigned long);

}  // namespace

// Sends the keys without running the event loop, so the program handles them only once its own
// loop goes on.
void RealKeyInto(void* toolkitWindow, const char* key) {
    using WindowFn = void* (*)(void*);
    using XidFn = unsigned long (*)(void*);
    static const auto gdkWindow = reinterpret_cast<WindowFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto xid = reinterpret_cast<XidFn>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    static const auto fakeKey = reinterpret_cast<FakeKeyFn>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    // A widget has no window of the display's until it is realized, so null here also covers one
    // that is not yet up.
    void* w = toolkitWindow && gdkWindow ? gdkWindow(toolkitWindow) : nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!w || !xid || !fakeKey || !display) {
        ADD_FAILURE() << "no window to type into";
        if (display) XCloseDisplay(display);
        return;
    }
    XRaiseWindow(display, xid(w));
    XSetInputFocus(display, xid(w), RevertToParent, CurrentTime);
    // "alt+s": the modifiers held while the last key goes down and up.
    std::vector<unsigned> codes;
    const std::string keys = key;
    // For "alt+s" the first search finds the plus at 3 and yields "alt", which becomes Alt_L; the
    // next name starts at 4 and runs to the end, "s". Other names go to Xlib as they are, such as
    // "Return".
    for (std::size_t from = 0;;) {
        const std::size_t plus = keys.find('+', from + 1);
        std::string name = keys.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        if (name == "alt") name = "Alt_L";
        else if (name == "ctrl") name = "Control_L";
        else if (name == "shift") name = "Shift_L";
        // A key code names the physical key, so a capital letter needs "shift" spelled out.
        codes.push_back(XKeysymToKeycode(display, XStringToKeysym(name.c_str())));
        if (plus == std::string::npos) break;
        from = plus + 1;
    }
    for (const unsigned code : codes) fakeKey(display, code, True, CurrentTime);
    // Released in reverse, so the modifiers are still down when the last key comes up.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) fakeKey(display, *it, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

// Unlike RealClick this never pumps: it returns with the click still waiting for the program's
// event loop, so the caller decides when it is handled.
void RealClickNow(wxWindow* w, wxPoint at) {
    static const auto fakeButton = reinterpret_cast<FakeButtonFn>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    static const auto fakeMotion = reinterpret_cast<FakeMotionFn>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
    Display* display = XOpenDisplay(nullptr);
    if (!fakeButton || !fakeMotion || !display) {
        ADD_FAILURE() << "no display to click on";
        if (display) XCloseDisplay(display);
        return;
    }
    const wxPoint screen = w->ClientToScreen(at);
    // Screen -1 means the one the pointer is on.
    fakeMotion(display, -1, screen.x, screen.y, CurrentTime);
    XSync(display, False);
    // The 20 is a delay in milliseconds before each button event.
    fakeButton(display, 1, True, 20);
    fakeButton(display, 1, False, 20);
    XSync(display, False);
    XCloseDisplay(display);
}

// The old value is copied before the variable is overwritten, as setenv may invalidate the pointer
// from getenv. The flag tells a variable set to empty from one not set at all.
NoPrintServer::NoPrintServer(const std::filesystem::path& folder) {
    if (const char* server = std::getenv("CUPS_SERVER")) {
        had_ = true;
        kept_ = server;
    }
    // CUPS takes a name that starts with a slash as a local socket's path.
    setenv("CUPS_SERVER", (folder / "no-print-server.sock").c_str(), 1);
}

NoPrintServer::~NoPrintServer() {
    if (had_) setenv("CUPS_SERVER", kept_.c_str(), 1);
    else unsetenv("CUPS_SERVER");
}

// A command event travels up from the button to its parents, so a handler bound on the dialog sees
// it too.
void Press(wxWindow& parent, int id) {
    wxWindow* button = parent.FindWindow(id);
    if (!button) {
        ADD_FAILURE() << "no control " << id << " to press";
        return;
    }
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}
void Click(wxWindow* w, wxPoint at, bool doubleClick) {
    for (wxEventType t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent ev(t);
        ev.SetPosition(at);
        ev.SetEventObject(w);
        // The button counts as held during the down event only.
        ev.m_leftDown = t == wxEVT_LEFT_DOWN;
        w->GetEventHandler()->ProcessEvent(ev);
    }
    // The double-click event follows a whole single click, as a handler meets it in real use.
    if (doubleClick) {
        wxMouseEvent ev(wxEVT_LEFT_DCLICK);
        ev.SetPosition(at);
        ev.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(ev);
    }
}

// Looks through a square of 2 · radius + 1 pixels a side, 25 pixels for radius 2. Each channel
// must differ by less than 40.
bool ColourNear(const wxImage& img, int x, int y, const wxColour& c, int radius) {
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx) {
            if (xx < 0 || yy < 0 || xx >= img.GetWidth() || yy >= img.GetHeight()) continue;
            if (std::abs(img.GetRed(xx, yy) - c.Red()) < 40 && std::abs(img.GetGreen(xx, yy) - c.Green()) < 40 &&
                std::abs(img.GetBlue(xx, yy) - c.Blue()) < 40)
                return true;
        }
    return false;
}

// The comparison is strict: a tolerance of 1 counts exact matches and 0 counts nothing.
int CountColourNear(const wxImage& img, const wxColour& c, int tolerance) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (std::abs(img.GetRed(x, y) - c.Red()) < tolerance && std::abs(img.GetGreen(x, y) - c.Green()) < tolerance &&
                std::abs(img.GetBlue(x, y) - c.Blue()) < tolerance)
                ++n;
    return n;
}

// The previous window may be gone by now, so its pointer is only compared with the live windows
// and never followed.
void RestoreTopWindow(wxWindow* previous) {
    bool live = false;
    for (wxWindow* w : wxTopLevelWindows) live = live || (w == previous && !w->IsBeingDeleted());
    wxTheApp->SetTopWindow(live ? previous : nullptr);
}

wxBitmap CaptureClient(wxWindow* w) {
    // Pending repaints are carried out and pumped first, so the copy shows the current state.
    w->Update();
    Pump(20);
    const wxSize size = w->GetClientSize();
    // A bitmap needs at least one pixel each way, even for a window with an empty client area.
    wxBitmap bmp(std::max(1, size.x), std::max(1, size.y), 24);
    wxClientDC src(w);
    wxMemoryDC dst(bmp);
    dst.Blit(0, 0, size.x, size.y, &src, 0, 0);
    // The bitmap must leave the device context before others may use it.
    dst.SelectObject(wxNullBitmap);
    return bmp;
}

fs::path SavePng(const wxBitmap& bmp, const std::string& name) {
    fs::path dir;
    if (const char* d = std::getenv("TEST_OUTPUT_DIR"); d && *d) dir = d;
    else dir = fs::temp_directory_path() / "sorv-test-output";
    std::error_code ec;
    // The error code form keeps a failure here from throwing.
    fs::create_directories(dir, ec);
    fs::path file = dir / (name + ".png");
    bmp.ConvertToImage().SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
    return file;
}

std::string ClipboardOfAnotherProcess(const std::string& type) {
    // The reader runs on a thread of its own: the clipboard's owner is this
    // process, whose events must go on while the reader waits for its answer.
    const std::string command = "timeout 20 xclip -selection clipboard -o -t '" + type + "'";
    std::string bytes;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[65536];
            // Appended by length, since picture data holds zero bytes.
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
            ::pclose(pipe);
        }
        done = true;
    });
    // The command is ended after 20 seconds, before this wait of 30 runs out, so the join below is
    // not left waiting on a stuck reader.
    PumpUntil([&] { return done.load(); }, 30000);
    reader.join();
    return bytes;
}

wxSize PngSize(const std::string& bytes) {
    // The signature, then the IHDR chunk: length, type, width and height big-endian.
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // Width and height end at byte 24: 8 of signature, 4 of length, 4 of type, then 4 each.
    // Anything shorter or different gives 0 x 0.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // Bytes 00 00 01 40 give 1 · 256 + 64 = 320. The cast keeps a byte of 0x80 or more from
    // turning negative.
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

::testing::AssertionResult AnotherProgramPastes(const wxBitmap& expected) {
    const std::string targets = ClipboardOfAnotherProcess("TARGETS");
    if (targets.find("image/png") == std::string::npos)
        return ::testing::AssertionFailure() << "no image/png among the targets: " << targets;
    const std::string png = ClipboardOfAnotherProcess("image/png");
    const wxSize size = PngSize(png);
    // Equal sizes are also what lets the byte comparison below run over both pictures with one
    // length.
    if (size != expected.GetSize())
        return ::testing::AssertionFailure() << png.size() << " bytes of a PNG of " << size.x << " x " << size.y
                                             << " for a picture of " << expected.GetWidth() << " x "
                                             << expected.GetHeight();
    wxMemoryInputStream in(png.data(), png.size());
    wxImage got;
    if (!got.LoadFile(in, wxBITMAP_TYPE_PNG)) return ::testing::AssertionFailure() << "the PNG does not decode";
    const wxImage want = expected.ConvertToImage();
    // Three bytes a pixel, red, green and blue; wxImage keeps transparency apart, so it is not
    // compared.
    const std::size_t bytes = 3 * std::size_t(want.GetWidth()) * std::size_t(want.GetHeight());
    if (!std::equal(got.GetData(), got.GetData() + bytes, want.GetData()))
        return ::testing::AssertionFailure() << "the pasted picture differs from the copied one";
    return ::testing::AssertionSuccess();
}

namespace {
std::vector<RecordedBox> gBoxes;
// Stays as last set, so an answer given in one test holds for later ones in the same process.
std::atomic<int> gAnswer{wxOK};
}  // namespace

std::vector<RecordedBox>& RecordedBoxes() { return gBoxes; }
void SetBoxAnswer(int answer) { gAnswer = answer; }
int BoxAnswer() { return gAnswer; }

TempDir::TempDir() {
    std::random_device rd;
    // Two random numbers keep test processes that run side by side out of each other's folders.
    path_ = fs::temp_directory_path() / ("sorv-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // A destructor must not throw, so a failed removal is passed over.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The reading is queued first because ShowModal returns only after the dialog has ended. The
// queued action writes into the local result, which outlives it for that reason. Only texts that
// are direct children of the dialog are read.
ModalFace ShowModalAndRead(wxDialog& dlg) {
    ModalFace face;
    OnNextModal([&face](wxDialog& shown) {
        face.title = shown.GetTitle().utf8_string();
        for (wxWindow* w : shown.GetChildren())
            if (auto* t = dynamic_cast<wxStaticText*>(w)) face.texts.push_back(t->GetLabel().utf8_string());
        face.hasOk = dynamic_cast<wxButton*>(shown.FindWindow(wxID_OK)) != nullptr;
        shown.EndModal(wxID_OK);
    });
    face.result = dlg.ShowModal();
    return face;
}

namespace {
// The toolkit's assert handler is a plain function with no object to write to, so the list is
// static.
std::vector<std::string>& FailedAssertions() {
    static std::vector<std::string> failed;
    return failed;
}
// Only notes the assertion and returns, so the program runs on past it.
void NoteAssertion(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    FailedAssertions().push_back(file.utf8_string() + "(" + std::to_string(line) + "): " + cond.utf8_string() + ": " +
                                 msg.utf8_string());
}
}  // namespace

// The list is shared, so creating a second object also clears what an earlier one has noted.
NotedAssertions::NotedAssertions() : previous_(wxSetAssertHandler(&NoteAssertion)) { FailedAssertions().clear(); }

NotedAssertions::~NotedAssertions() { wxSetAssertHandler(previous_); }

const std::vector<std::string>& NotedAssertions::Failed() const { return FailedAssertions(); }

}  // namespace testgui
