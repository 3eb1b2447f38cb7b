// Each program ended from outside — SIGTERM (logout), SIGINT (Ctrl+C in its
// terminal), SIGHUP (its terminal closed) — in the states a user leaves it
// in: a message box over a dialog, File > Open's dialog, the box of a failed
// open, an unsaved document, Print Direct waiting for a print server that
// never answers. It ends within seconds, as File > Exit would,
// with exit code 0 and its settings written, answering nothing on screen.
// And a settings file that is no regular file (a named pipe) never holds a
// program up: File > Exit, and a measurement started on the virtual loopback.
// The toolkit's own windows too: the print and page set-up dialogs, the
// question whether to replace a file over Save As, a pop-up menu. Each state
// is reached with keys and clicks through the display server; no page goes to
// a printer (the print server named to the programs is a socket that is not
// there). A long print to a file, ended the same way, is cancelled first.
// And a drag still held, the mouse button down over a graph or an
// arrow button, or on a list's column divider (a capture the toolkit takes by
// itself), when File > Exit's key or a signal ends the program; and a dialog
// closed by the window manager while its divider is held, then a drag and
// an end request; the same with a table's cells dragged over.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "shell/core/pir_file.h"
#include "tests/support/program_runner.h"

// After the other headers: Xlib's macros (None, Status, Bool) clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

// "A few seconds" with room for a loaded machine under the sanitizers.
constexpr int kEndMs = 20000;

// Keys typed into the window whose title matches `into` ("" the main
// window); an entry "type:<text>" types the text ($ROOT: the test's folder),
// "click:<x>,<y>" clicks there in the window. Then the window titled `until`
// shows (with a leading '!': the window titled so is gone; "[TYPE]<title>":
// a window of the type _NET_WM_WINDOW_TYPE_TYPE so titled). With `again`,
// the keys go again now and then while it does not and the window they go
// into is still there (a file dialog's completion can take the Return).
struct Step {
    std::string into;
    std::vector<std::string> keys;
    std::string until;
    bool again = false;
};

struct StateCase {
    const char* program;
    const char* state;
    std::vector<Step> steps;
    // The program's print server (CUPS_SERVER) is a socket of the test's that
    // takes connections and never answers (so no page reaches a printer);
    // the request comes once the program has connected to it.
    bool silentPrintServer = false;
};

std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

fs::path NewRoot(const char* what) {
    return fs::temp_directory_path() / (std::string(what) + "-" + std::to_string(std::random_device{}()));
}

// The property `name` of window `w` as text, "" when it has none.
std::string Property(Display* display, Window w, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1024, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 8) value.assign(reinterpret_cast<const char*>(data), count);
        else if (format == 32 && count > 0)
            if (char* atom = XGetAtomName(display, *reinterpret_cast<Atom*>(data))) {
                value = atom;
                XFree(atom);
            }
        XFree(data);
    }
    return value;
}

// Whether the program shows a window of the type _NET_WM_WINDOW_TYPE_`type`
// (a pop-up menu, a dialog) whose title matches `title` (an untitled one, "^$").
bool ShowsWindowOfType(pid_t pid, const std::string& type, const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // A window may go between the listing and the look at it (a tooltip):
    // that error is no failure (Xlib's own handler would end the test).
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const std::regex pattern(title);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        Atom actual = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        long owner = -1;
        if (XGetWindowProperty(display, children[i], XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &actual, &format, &n, &after, &data) == Success &&
            data) {
            if (n == 1) owner = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        found = owner == pid &&
                Property(display, children[i], "_NET_WM_WINDOW_TYPE", XA_ATOM) == "_NET_WM_WINDOW_TYPE_" + type &&
                std::regex_search(Property(display, children[i], "_NET_WM_NAME",
                                           XInternAtom(display, "UTF8_STRING", False)),
                                  pattern);
    }
    if (children) XFree(children);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

// Whether the window `until` names shows (see Step).
bool Shows(pid_t pid, const std::string& until) {
    if (until.rfind('[', 0) == 0) {
        const auto end = until.find(']');
        return ShowsWindowOfType(pid, until.substr(1, end - 1), until.substr(end + 1));
    }
    return !testprog::FindWindow(pid, until, 0).empty();
}

// A file a program refuses to read, in the folder the test made.
fs::path Damaged(const fs::path& root, const std::string& name) {
    fs::create_directories(root);
    const fs::path p = root / name;
    std::ofstream(p, std::ios::binary) << std::string(64, '\x7f');
    return p;
}

// The program's main window once it handles the end request; "" when it never showed.
std::string StartAndFindMain(pid_t pid, const std::string& program) {
    if (!testprog::WaitUntilTerminateIsCaught(pid, testprog::kReadyWaitMs)) return {};
    const std::string main = testprog::FindWindow(pid, " - " + program + "$", 120000);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return main;
}

// Runs the steps; false (with the step said) when a window did not come or go.
bool Reach(pid_t pid, const std::string& main, const std::vector<Step>& steps, const fs::path& root) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const bool gone = !s.until.empty() && s.until[0] == '!';
        const std::string title = gone ? s.until.substr(1) : s.until;
        const auto done = [&] { return Shows(pid, title) != gone; };
        std::string window = main;
        if (!s.into.empty()) window = testprog::FindWindow(pid, s.into, 30000);
        if (window.empty()) {
            ADD_FAILURE() << "step " << i << ": no window " << s.into;
            return false;
        }
        bool reached = false;
        if (i == 0) {
            reached = testprog::TypeKeysUntil(window, s.keys, done, 60000, 10000);
        } else {
            bool clicked = false;  // keys after a click go to what it opened (a menu holds the keyboard)
            const auto typeAll = [&] {
                std::vector<std::string> keys;
                const auto flush = [&] {
                    if (keys.empty()) return;
                    if (clicked) {
                        std::vector<std::string> args = {"xdotool", "key", "--delay", "150"};
                        args.insert(args.end(), keys.begin(), keys.end());
                        testprog::CommandOutput(args);
                    } else {
                        testprog::TypeKeys(window, keys);
                    }
                    keys.clear();
                };
                for (const std::string& k : s.keys) {
                    if (k.rfind("type:", 0) == 0) {
                        flush();
                        std::string text = k.substr(5);
                        if (const auto at = text.find("$ROOT"); at != std::string::npos) text.replace(at, 5, root.string());
                        testprog::TypeText(window, text);
                    } else if (k.rfind("click:", 0) == 0) {
                        flush();
                        clicked = testprog::ClickAt(window, std::stoi(k.substr(6)), std::stoi(k.substr(k.find(',') + 1)));
                        std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    } else {
                        keys.push_back(k);
                    }
                }
                flush();
            };
            typeAll();
            for (int look = 1; look <= 150 && !(reached = done()); ++look) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (s.again && look % 15 == 0 && !testprog::FindWindow(pid, s.into, 0).empty()) typeAll();
            }
        }
        if (!reached) {
            ADD_FAILURE() << "step " << i << ": " << s.until << " did not come";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return true;
}

// A print server that takes connections (the system queues them) and never
// answers; closed with the object.
class SilentPrintServer {
public:
    explicit SilentPrintServer(const fs::path& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string p = path.string();
        if (fd_ < 0 || p.size() >= sizeof a.sun_path) return;
        p.copy(a.sun_path, p.size());
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 64) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~SilentPrintServer() {
        if (fd_ >= 0) close(fd_);
    }
    bool Listening() const { return fd_ >= 0; }
    // Whether a connection waits within limitMs.
    bool Called(int limitMs) const {
        pollfd p{fd_, POLLIN, 0};
        return fd_ >= 0 && poll(&p, 1, limitMs) == 1;
    }

private:
    int fd_;
};

// Expects an end within kEndMs, with exit code 0 and the settings written.
void ExpectEndedWithSettings(int status, const std::string& program, const fs::path& root) {
    ASSERT_NE(status, -1) << "still running " << kEndMs << " ms after the request";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << (WIFSIGNALED(status) ? " (signal)" : "");
    EXPECT_EQ(WEXITSTATUS(status), 0);
    plat::Profile saved(plat::kCompanyKey, program, root);
    EXPECT_TRUE(fs::is_regular_file(saved.FilePath())) << "the settings were not written";
    EXPECT_TRUE(saved.Load()) << saved.FilePath();
    EXPECT_TRUE(saved.Has("Settings", "MainFrmPos")) << "the settings were not written";
}

class ProgramsEndRequest : public ::testing::TestWithParam<std::tuple<StateCase, int>> {};

TEST_P(ProgramsEndRequest, EndsWithinSecondsWithExitCodeZeroAndItsSettings) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const auto& [c, sig] = GetParam();
    const fs::path root = NewRoot("end-request");
    Damaged(root, "damaged.hsw");
    Damaged(root, "damaged.spl");
    // Printing asks a print server that is not there (or the test's own that
    // never answers): no page reaches a printer.
    const fs::path printServer = root / "no-print-server";
    std::unique_ptr<SilentPrintServer> server;
    if (c.silentPrintServer) {
        server = std::make_unique<SilentPrintServer>(printServer);
        ASSERT_TRUE(server->Listening());
    }
    const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / Lower(c.program), root,
                                             {"CUPS_SERVER=" + printServer.string()});
    ASSERT_GT(pid, 0);
    const std::string main = StartAndFindMain(pid, c.program);
    bool reached = !main.empty() && Reach(pid, main, c.steps, root);
    if (reached && server) reached = server->Called(10000);
    EXPECT_TRUE(reached) << c.state << " was not reached";
    const int status = testprog::SignalAndWait(pid, sig, kEndMs);
    ExpectEndedWithSettings(status, c.program, root);
    fs::remove_all(root);
}

const char* const kMain = "";

std::string CaseName(const ::testing::TestParamInfo<std::tuple<StateCase, int>>& i) {
    const StateCase& c = std::get<0>(i.param);
    std::string name = std::string(c.program) + "_";
    for (char ch : std::string(c.state))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    const int sig = std::get<1>(i.param);
    return name + (sig == SIGTERM ? "_SIGTERM" : sig == SIGINT ? "_SIGINT" : "_SIGHUP");
}

INSTANTIATE_TEST_SUITE_P(
    States, ProgramsEndRequest,
    ::testing::Combine(
        ::testing::Values(
            // Reference Resistor -5, then Tab to OK and press it: the range
            // message over the dialog.
            StateCase{"Tumo", "Setup > Measurement, its range message",
                      {{kMain, {"alt+s", "m"}, "^Measurement Setup$"},
                       {"^Measurement Setup$",
                        {"Tab", "type:-5", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab",
                         "Tab", "Tab", "Tab", "space"},
                        "^Tumo$"}}},
            // Tools > Integrating SPL meter, its File > Open (a click on the
            // meter's File button) of a file it refuses: the box over the meter.
            StateCase{"Sorv", "the integrating SPL meter, its box of a refused file",
                      {{kMain, {"alt+t", "i"}, "^SPL meter"},
                       {"^SPL meter", {"click:20,10", "o"}, "^Open$"},
                       {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/damaged.spl", "Return"}, "^Sorv$", true}}},
            StateCase{"Korvo", "File > Open", {{kMain, {"ctrl+o"}, "^Open$"}}},
            StateCase{"Korvo", "the box of a failed open",
                      {{kMain, {"ctrl+o"}, "^Open$"},
                       {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/damaged.hsw", "Return"}, "^Korvo$", true}}},
            // A note typed into File > Info, then its OK: the document is changed.
            StateCase{"Tumo", "an unsaved document",
                      {{kMain, {"alt+f", "i"}, "^File Info$"},
                       {"^File Info$", {"Tab", "type:note", "ctrl+Tab", "Tab", "space"}, "!^File Info$"}}},
            // Mode > Single channel - frequency response, then File > Print
            // Direct: the request while it looks for the printer.
            StateCase{"Sorv", "Print Direct looking for the printer",
                      {{kMain, {"alt+m", "s"}, ""}, {kMain, {"alt+f", "d"}, ""}},
                      true}),
        ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
    CaseName);

// The toolkit's own windows, each run by the toolkit in a loop of its own,
// each with one signal.
INSTANTIATE_TEST_SUITE_P(
    ToolkitWindows, ProgramsEndRequest,
    ::testing::Values(
        std::tuple<StateCase, int>{StateCase{"Tumo", "File > Print, the print dialog",
                                             {{kMain, {"alt+f", "p"}, "^Print$"}}},
                                   SIGTERM},
        std::tuple<StateCase, int>{StateCase{"Korvo", "File > Print Setup, the page set-up",
                                             {{kMain, {"alt+f", "r"}, "^Page Setup$"}}},
                                   SIGINT},
        // Save As onto a file that exists: GTK's untitled question whether to replace it.
        std::tuple<StateCase, int>{
            StateCase{"Korvo", "Save As onto an existing file, the question whether to replace it",
                      {{kMain, {"alt+f", "a"}, "^Save As$"},
                       {"^Save As$", {"ctrl+a", "type:$ROOT/damaged.hsw", "Return"}, "[DIALOG]^$", true}}},
            SIGHUP},
        // Record > Linearity function, a click on the dialog's File button.
        std::tuple<StateCase, int>{StateCase{"Korvo", "the linearity dialog, its File menu popped up",
                                             {{kMain, {"alt+r", "l"}, "^Linearity Function"},
                                              {"^Linearity Function", {"click:20,10"}, "[POPUP_MENU]"}}},
                                   SIGTERM}),
    CaseName);

// A drag still held when the program ends: the first button pressed with the
// real pointer over a graph (or on an arrow button, or on the divider between
// two columns of a list's header, which the toolkit's header captures by
// itself), moved a little and kept down, then File > Exit by its key or a
// signal. The window holding the mouse is destroyed with the button down; the
// program ends with exit code 0, no assertion on its standard error and its
// settings written. One row per kind of window that captures the mouse, each
// way of ending at least once, and every window with a list header.
struct DragCase {
    const char* program;
    const char* state;
    std::vector<Step> steps;  // before the press
    std::string window;       // the window pressed in (kMain: the main window)
    int x = 0, y = 0;         // the press, in that window (the default window sizes)
    int end = 0;              // 0: Ctrl+Q typed into the main window; else the signal sent
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.program << ", " << c.state; }

// hall.pir in the test's folder, for Sorv's analysis windows to open on:
// exponentially decaying noise (T60 0.5 s at 48 kHz) after 200 samples of silence.
void WriteHall(const fs::path& root) {
    constexpr int kRate = 48000, kCount = 32768;
    std::vector<float> s(kCount, 0.0f);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    for (int i = 200; i < kCount; ++i) s[std::size_t(i)] = noise(rng) * float(std::pow(10.0, -6.0 * (i - 200) / kRate));
    PirParams p;
    p.sampleRateKhz = kRate / 1000.0f;
    p.sampleRate = kRate;
    p.sampleCount = kCount;
    p.contentKind = 1;
    const std::vector<std::uint8_t> bytes = PirEncode(p, s, "");
    std::ofstream(root / "hall.pir", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Expects no toolkit assertion and no sanitizer report in what the program
// wrote on its standard error (the file `errors`).
void ExpectNoReport(const fs::path& errors) {
    std::ifstream in(errors);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(std::regex_search(log, std::regex("assert \".*\" failed|AddressSanitizer|runtime error:"))) << log;
}

// Starts the program in `root`, its standard error going to the file
// `errors` and its print server a socket that is not there.
pid_t StartLogged(const std::string& program, const fs::path& root, const fs::path& errors) {
    return testprog::StartProgram(fs::path(SORV_BIN_DIR) / Lower(program), root,
                                  {"CUPS_SERVER=" + (root / "no-print-server").string()}, errors);
}

// A case's name: the program, then the letters and digits of the state.
std::string StateName(const char* program, const char* state) {
    std::string name = std::string(program) + "_";
    for (char ch : std::string(state))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

class ProgramsDragHeld : public ::testing::TestWithParam<DragCase> {};

// The button held through xdotool is let go however the case ends.
struct ButtonHeld {
    ~ButtonHeld() { testprog::ReleaseButton(); }
};

TEST_P(ProgramsDragHeld, EndsWithExitCodeZeroNoAssertionAndItsSettings) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const DragCase& c = GetParam();
    const fs::path root = NewRoot("drag-held");
    fs::create_directories(root);
    WriteHall(root);
    const fs::path errors = root / "stderr.txt";
    const pid_t pid = StartLogged(c.program, root, errors);
    ASSERT_GT(pid, 0);
    const std::string main = StartAndFindMain(pid, c.program);
    bool reached = !main.empty() && Reach(pid, main, c.steps, root);
    const std::string window = c.window.empty() ? main : testprog::FindWindow(pid, c.window, 30000);
    ButtonHeld held;
    reached = reached && !window.empty() && testprog::PressAndDragAt(window, c.x, c.y);
    EXPECT_TRUE(reached) << c.state << " was not reached";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int status = -1;
    if (c.end == 0) {
        testprog::TypeKeys(main, {"ctrl+q"});
        status = testprog::WaitForEnd(pid, kEndMs);
        if (status == -1) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } else {
        status = testprog::SignalAndWait(pid, c.end, kEndMs);
    }
    ExpectEndedWithSettings(status, c.program, root);
    ExpectNoReport(errors);
    fs::remove_all(root);
}

std::string DragCaseName(const ::testing::TestParamInfo<DragCase>& i) {
    const std::string name = StateName(i.param.program, i.param.state);
    const int end = i.param.end;
    return name + (end == 0 ? "_CtrlQ" : end == SIGTERM ? "_SIGTERM" : end == SIGINT ? "_SIGINT" : "_SIGHUP");
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ProgramsDragHeld,
    ::testing::Values(
        // The plots' middles: Tumo's window is 820 x 600, Korvo's 860 x 620,
        // Sorv's 900 x 650 at their first start.
        DragCase{"Tumo", "the impedance graph", {}, kMain, 350, 340, 0},
        DragCase{"Korvo", "the response graph", {}, kMain, 350, 350, SIGTERM},
        DragCase{"Sorv", "the impulse-response view", {}, kMain, 400, 360, 0},
        // Mode > Spectrum analyzer.
        DragCase{"Sorv", "the spectrum analyser", {{kMain, {"alt+m", "a"}, ""}}, kMain, 390, 360, SIGINT},
        // Tools > Integrating SPL meter: the upper arrow of its logging hours,
        // stepping while held.
        DragCase{"Sorv", "an arrow button of the SPL meter", {{kMain, {"alt+t", "i"}, "^SPL meter"}}, "^SPL meter",
                 61, 135, SIGHUP},
        // A list's column header, held on the divider right of its first
        // column: the overlay managers' (their first column ends 232 pixels
        // into the dialog, at the default size) and the directivity file
        // list's (after its Angle column). Overlay > Manage overlays by its key.
        DragCase{"Korvo", "the overlay manager's column header", {{kMain, {"ctrl+m"}, "^Overlay manager$"}},
                 "^Overlay manager$", 232, 20, SIGTERM},
        DragCase{"Korvo", "the overlay manager's column header", {{kMain, {"ctrl+m"}, "^Overlay manager$"}},
                 "^Overlay manager$", 232, 20, SIGINT},
        DragCase{"Korvo", "the overlay manager's column header", {{kMain, {"ctrl+m"}, "^Overlay manager$"}},
                 "^Overlay manager$", 232, 20, SIGHUP},
        // Record > Linearity function, its Overlay button.
        DragCase{"Korvo", "the linearity window's overlay manager's column header",
                 {{kMain, {"alt+r", "l"}, "^Linearity Function"},
                  {"^Linearity Function", {"click:402,496"}, "^Linearity Overlay$"}},
                 "^Linearity Overlay$", 232, 20, SIGINT},
        // Tools > Directivity Patterns, its File > Create directivity pattern file.
        DragCase{"Sorv", "the directivity file list's column header",
                 {{kMain, {"alt+t", "d"}, "^Directivity pattern"},
                  {"^Directivity pattern", {"click:20,10", "c"}, "^Directivity data definition$"}},
                 "^Directivity data definition$", 69, 61, SIGHUP},
        // File > Open of hall.pir, Analysis > Acoustical parameters (ISO 3382)
        // > Graphical presentation for 1/1 octave bands, its Overlay > Manage
        // overlays by its key.
        DragCase{"Sorv", "the ISO 3382 graph's overlay manager's column header",
                 {{kMain, {"ctrl+o"}, "^Open$"},
                  {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/hall.pir", "Return"}, "^hall.pir - Sorv$", true},
                  {kMain, {"alt+a", "a", "g"}, "^Room Acoustical Parameters"},
                  {"^Room Acoustical Parameters", {"ctrl+m"}, "^Acoustic parameters overlays manager$"}},
                 "^Acoustic parameters overlays manager$", 232, 20, SIGTERM},
        // The same file, Analysis > Single-gated smoothed Frequency response,
        // its Overlay > Manage overlays by its key.
        DragCase{"Sorv", "the smoothed FR window's overlay manager's column header",
                 {{kMain, {"ctrl+o"}, "^Open$"},
                  {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/hall.pir", "Return"}, "^hall.pir - Sorv$", true},
                  {kMain, {"alt+a", "f"}, "^Smoothed frequency response"},
                  {"^Smoothed frequency response", {"ctrl+m"}, "^FR Overlay Manager$"}},
                 "^FR Overlay Manager$", 232, 20, SIGINT}),
    DragCaseName);

// Sends the window the close request a window manager sends when the user
// closes it (its title bar's close button, Alt+F4): a WM_PROTOCOLS client
// message naming WM_DELETE_WINDOW. False when the display could not be opened.
bool SendCloseRequest(const std::string& window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window w = std::stoul(window);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, w, False, NoEventMask, &e) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

// A dialog closed by the window manager while the toolkit's own window in
// it holds the mouse by itself, through the real pointer (pressed, moved a
// little, kept down): the divider between two columns of a list header, or
// the cells of a table's grid dragged over (the grid keeps its own record of
// the drag). The button then comes up, a drag goes over a graph still on
// screen (pressed, moved, let go) and an end request (SIGTERM) comes: the
// program ends with exit code 0, its settings written, and no toolkit
// assertion or sanitizer report on its standard error.
struct ClosedCase {
    const char* program;
    const char* state;
    std::vector<Step> steps;  // up to the dialog
    std::string dialog;
    int x = 0, y = 0;            // the divider or the first cell, in the dialog (its default size)
    std::string graphWindow;     // the window of the graph dragged afterwards (kMain: the main window)
    int graphX = 0, graphY = 0;  // in that window
    bool acrossCells = false;    // the press drags on into the next cells (the grid holds the mouse from there)
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.program << ", " << c.state; }

class ProgramsDialogClosedWhileHeld : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ProgramsDialogClosedWhileHeld, NextDragAndEndRequestEndWithExitCodeZeroNoReport) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const ClosedCase& c = GetParam();
    const fs::path root = NewRoot("closed-while-held");
    fs::create_directories(root);
    WriteHall(root);
    const fs::path errors = root / "stderr.txt";
    const pid_t pid = StartLogged(c.program, root, errors);
    ASSERT_GT(pid, 0);
    const std::string main = StartAndFindMain(pid, c.program);
    bool reached = !main.empty() && Reach(pid, main, c.steps, root);
    const std::string dialog = reached ? testprog::FindWindow(pid, c.dialog, 30000) : std::string();
    {
        ButtonHeld held;
        reached = reached && !dialog.empty() && testprog::PressAndDragAt(dialog, c.x, c.y);
        for (int more = 0; reached && c.acrossCells && more < 2; ++more) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            reached = !testprog::CommandOutput({"xdotool", "mousemove_relative", "--sync", "12", "4", "getmouselocation"})
                           .empty();
        }
        EXPECT_TRUE(reached) << c.state << " was not reached";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        reached = reached && SendCloseRequest(dialog);
        bool gone = false;
        for (int look = 0; reached && look < 100 && !(gone = testprog::FindWindow(pid, c.dialog, 0).empty()); ++look)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(gone) << "the dialog did not close on the close request";
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string graph = c.graphWindow.empty() ? main : testprog::FindWindow(pid, c.graphWindow, 10000);
    EXPECT_FALSE(graph.empty()) << "no window " << c.graphWindow;
    if (!graph.empty()) {
        ButtonHeld held;
        EXPECT_TRUE(testprog::PressAndDragAt(graph, c.graphX, c.graphY));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int status = testprog::SignalAndWait(pid, SIGTERM, kEndMs);
    ExpectEndedWithSettings(status, c.program, root);
    ExpectNoReport(errors);
    fs::remove_all(root);
}

std::string ClosedCaseName(const ::testing::TestParamInfo<ClosedCase>& i) {
    return StateName(i.param.program, i.param.state);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ProgramsDialogClosedWhileHeld,
    ::testing::Values(
        // Overlay > Manage overlays by its key; then the response graph.
        ClosedCase{"Korvo", "the overlay manager", {{kMain, {"ctrl+m"}, "^Overlay manager$"}}, "^Overlay manager$",
                   232, 20, kMain, 350, 350},
        // Tools > Directivity Patterns, its File > Create directivity pattern
        // file; then the polar graph of the directivity window, still open.
        ClosedCase{"Sorv", "the directivity data definition",
                   {{kMain, {"alt+t", "d"}, "^Directivity pattern"},
                    {"^Directivity pattern", {"click:20,10", "c"}, "^Directivity data definition$"}},
                   "^Directivity data definition$", 69, 61, "^Directivity pattern", 260, 200},
        // File > Open of hall.pir, Analysis > Acoustical parameters (ISO 3382)
        // > Table presentation for 1/1 octave bands; its cells dragged over
        // from the first; then the impulse-response view.
        ClosedCase{"Sorv", "the ISO 3382 table",
                   {{kMain, {"ctrl+o"}, "^Open$"},
                    {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/hall.pir", "Return"}, "^hall.pir - Sorv$", true},
                    {kMain, {"alt+a", "a", "t"}, "^Room Acoustical Parameters"}},
                   "^Room Acoustical Parameters", 140, 45, kMain, 400, 360, true},
        // The same file, Analysis > Acoustical energy decay, its Log button:
        // the table of the decay's log; then the decay's graph, its window
        // still open.
        ClosedCase{"Sorv", "the energy decay window's log table",
                   {{kMain, {"ctrl+o"}, "^Open$"},
                    {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/hall.pir", "Return"}, "^hall.pir - Sorv$", true},
                    {kMain, {"alt+a", "g"}, "^Acoustical Energy Decay"},
                    {"^Acoustical Energy Decay", {"click:790,263"}, "^Room Acoustical Parameters"}},
                   "^Room Acoustical Parameters", 140, 45, "^Acoustical Energy Decay", 280, 200, true},
        // The same file, Analysis > Spatial acoustical parameters (no
        // overlay: the measurement's dialog and its table); then the
        // impulse-response view.
        ClosedCase{"Sorv", "the spatial parameters table",
                   {{kMain, {"ctrl+o"}, "^Open$"},
                    {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/hall.pir", "Return"}, "^hall.pir - Sorv$", true},
                    {kMain, {"alt+a", "l"}, "^Measurement of Spatial Acoustical Parameters$"}},
                   "^Measurement of Spatial Acoustical Parameters$", 175, 350, kMain, 400, 360, true},
        // The same file set as its own overlay (Overlay > Set as overlay),
        // then Analysis > Spatial acoustical parameters: the estimate's table.
        ClosedCase{"Sorv", "the spatial parameters table of a response and its overlay",
                   {{kMain, {"ctrl+o"}, "^Open$"},
                    {"^Open$", {"ctrl+l", "ctrl+a", "type:$ROOT/hall.pir", "Return"}, "^hall.pir - Sorv$", true},
                    {kMain, {"alt+o", "s"}, ""},
                    {kMain, {"alt+a", "l"}, "^Spatial acoustical parameters$"}},
                   "^Spatial acoustical parameters$", 148, 155, kMain, 400, 360, true}),
    ClosedCaseName);

// The program `pid` held (SIGSTOP) the moment it maps a top-level window so
// titled, before it draws on: the display server tells the maps as they
// happen (the program's windows are the root window's children, no window
// manager running). Whatever the program does then waits until Release().
class HeldAtMap {
public:
    HeldAtMap() : display_(XOpenDisplay(nullptr)) {}
    ~HeldAtMap() {
        Release();
        if (display_) XCloseDisplay(display_);
    }
    HeldAtMap(const HeldAtMap&) = delete;
    HeldAtMap& operator=(const HeldAtMap&) = delete;

    // Watches the maps from now on.
    bool Watch() {
        if (!display_) return false;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
        return true;
    }
    // Waits up to `limitMs` for `pid` to map a window titled `title` and give
    // it the keyboard's focus, and holds it there; false when it did not.
    // Each map holds the program at once: one of another window lets it go
    // on, and so does the window's own while the focus is not there yet.
    bool Hold(pid_t pid, const std::string& title, int limitMs) {
        if (!display_) return false;
        // A window gone meanwhile has no title: no error ends the test.
        const auto kept = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const bool held = Await(pid, title, limitMs);
        XSync(display_, False);
        XSetErrorHandler(kept);
        return held;
    }
    void Release() {
        if (pid_ > 0) kill(pid_, SIGCONT);
        pid_ = -1;
    }

private:
    bool Await(pid_t pid, const std::string& title, int limitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (display_ && std::chrono::steady_clock::now() < end) {
            if (!XPending(display_)) {
                pollfd p{ConnectionNumber(display_), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == FocusIn && e.xfocus.window == window_ && pid_ < 0) {
                kill(pid, SIGSTOP);
                pid_ = pid;
            }
            if (e.type == MapNotify && !window_) {
                kill(pid, SIGSTOP);
                pid_ = pid;
                if (Title(e.xmap.window) == title && PidOf(e.xmap.window) == pid) {
                    window_ = e.xmap.window;
                    XSelectInput(display_, window_, FocusChangeMask);
                } else {
                    Release();
                    continue;
                }
            }
            // Held with the keyboard's focus there, as the window takes it
            // (else it goes on until it has it).
            if (window_ && pid_ > 0) {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(display_, &focus, &revert);
                if (focus == window_) return true;
                Release();
            }
        }
        return false;
    }
    std::string Title(Window w) const {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display_, w, &name) && name) title = name;
        if (name) XFree(name);
        return title;
    }
    pid_t PidOf(Window w) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 32 && count == 1)
            pid = pid_t(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }

    Display* display_;
    pid_t pid_ = -1;
    Window window_ = 0;  // the window awaited, once mapped
};

// A long print: File > Print... to the toolkit's "Print to File" (Tab into
// the printer list, Home: its first and only printer) with 999 copies (the
// Copies field by its mnemonic), its file proposed in the home folder (the
// file dialogs' first folder), here the test's. The program is held as the
// window that tells the pages shows, at the first page, however fast it
// draws: the request comes while it is held, and it goes on a second later
// (it looks for requests more often than that), so the request finds the
// print under way. The print is cancelled (its pages dropped: no file is
// written, where a whole print writes 999 pages) and the program ends as
// usual. Starts `program` in `root` and reaches the long print: its pid, its
// main window ("" with a failure added when the print's window did not show).
std::pair<pid_t, std::string> StartLongPrint(const std::string& program, const fs::path& root, HeldAtMap& held) {
    fs::create_directories(root);
    const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / Lower(program), root,
                                             {"CUPS_SERVER=" + (root / "no-print-server").string(),
                                              "HOME=" + root.string()});
    if (pid <= 0) return {pid, {}};
    const std::string main = StartAndFindMain(pid, program);
    std::vector<Step> steps;
    // Sorv prints a view: Mode > Single channel - frequency response first.
    if (program == "Sorv") steps.push_back({kMain, {"alt+m", "s"}, ""});
    steps.push_back({kMain, {"alt+f", "p"}, "^Print$"});
    bool reached = !main.empty() && Reach(pid, main, steps, root);
    const std::string dialog = reached ? testprog::FindWindow(pid, "^Print$", 30000) : std::string();
    reached = !dialog.empty() && testprog::TypeKeys(dialog, {"Tab", "Home", "alt+s", "ctrl+a"}) &&
              testprog::TypeText(dialog, "999") && held.Watch() && testprog::TypeKeys(dialog, {"Return"}) &&
              held.Hold(pid, "Printing", 60000);
    EXPECT_TRUE(reached) << "the print's window did not show";
    return {pid, reached ? main : std::string()};
}

// The request sent while the program is held, which then goes on.
void RequestWhileHeld(HeldAtMap& held, const std::function<void()>& request) {
    request();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    held.Release();
}

class ProgramsEndRequestWhilePrinting : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(ProgramsEndRequestWhilePrinting, CancelsThePrintAndEndsWithinSeconds) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const auto& [program, sig] = GetParam();
    const fs::path root = NewRoot("end-request-print");
    HeldAtMap held;
    const pid_t pid = StartLongPrint(program, root, held).first;
    ASSERT_GT(pid, 0);
    RequestWhileHeld(held, [pid = pid, sig = sig] { kill(pid, sig); });
    int status = testprog::WaitForEnd(pid, kEndMs);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ExpectEndedWithSettings(status, program, root);
    EXPECT_FALSE(fs::exists(root / "output.pdf")) << testprog::PdfPages(root / "output.pdf") << " pages printed";
    fs::remove_all(root);
}

std::string PrintCaseName(const ::testing::TestParamInfo<std::tuple<const char*, int>>& i) {
    const int sig = std::get<1>(i.param);
    return std::string(std::get<0>(i.param)) + (sig == SIGTERM ? "_SIGTERM" : sig == SIGINT ? "_SIGINT" : "_SIGHUP");
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramsEndRequestWhilePrinting,
                         ::testing::Values(std::tuple<const char*, int>{"Sorv", SIGTERM},
                                           std::tuple<const char*, int>{"Sorv", SIGINT},
                                           std::tuple<const char*, int>{"Sorv", SIGHUP},
                                           std::tuple<const char*, int>{"Tumo", SIGTERM}),
                         PrintCaseName);

// The keys a user presses while the pages are drawn: the print's window
// has the input (the program's other windows are disabled). File >
// Exit's key (Ctrl+Q) cancels the print and ends the program as File > Exit
// does: exit 0 within seconds, the settings written, no file. Escape cancels
// the print as the window's Cancel does: the window goes, no file is written,
// and the program runs on, its File > Exit key ending it again.
class ProgramsKeyWhilePrinting : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(ProgramsKeyWhilePrinting, CancelsThePrint) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const auto& [program, key] = GetParam();
    const fs::path root = NewRoot("key-while-printing");
    HeldAtMap held;
    const auto [pid, main] = StartLongPrint(program, root, held);
    ASSERT_GT(pid, 0);
    // The key goes where the keyboard's focus is, as a user's does: the
    // print's window took it as it showed.
    if (!main.empty()) RequestWhileHeld(held, [key = key] { testprog::CommandOutput({"xdotool", "key", key}); });
    held.Release();
    int status = -1;
    if (std::string(key) == "Escape") {
        bool gone = false;
        for (int look = 0; look < kEndMs / 200 && !gone; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            gone = testprog::FindWindow(pid, "^Printing$", 0).empty();
        }
        EXPECT_TRUE(gone) << "the print's window is still there";
        EXPECT_EQ(testprog::WaitForEnd(pid, 1000), -1) << "the program ended";
        EXPECT_FALSE(fs::exists(root / "output.pdf")) << testprog::PdfPages(root / "output.pdf") << " pages printed";
        if (gone) testprog::TypeKeys(main, {"ctrl+q"});
    }
    status = testprog::WaitForEnd(pid, kEndMs);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ExpectEndedWithSettings(status, program, root);
    EXPECT_FALSE(fs::exists(root / "output.pdf")) << testprog::PdfPages(root / "output.pdf") << " pages printed";
    fs::remove_all(root);
}

std::string KeyCaseName(const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& i) {
    return std::string(std::get<0>(i.param)) + (std::string(std::get<1>(i.param)) == "Escape" ? "_Escape" : "_CtrlQ");
}

INSTANTIATE_TEST_SUITE_P(Keys, ProgramsKeyWhilePrinting,
                         ::testing::Values(std::tuple<const char*, const char*>{"Sorv", "ctrl+q"},
                                           std::tuple<const char*, const char*>{"Tumo", "ctrl+q"},
                                           std::tuple<const char*, const char*>{"Sorv", "Escape"},
                                           std::tuple<const char*, const char*>{"Tumo", "Escape"}),
                         KeyCaseName);

// A settings file that is a named pipe: nothing opens it to read, the program
// ends within its bound, and the settings are written as for a damaged file
// (the pipe kept aside, a regular file in its place).
void ExpectPipeSetAside(const std::string& program, const fs::path& root) {
    plat::Profile saved(plat::kCompanyKey, program, root);
    EXPECT_TRUE(fs::is_regular_file(saved.FilePath())) << "the settings were not written";
    EXPECT_TRUE(saved.Load());
    EXPECT_TRUE(fs::is_fifo(saved.BadFilePath())) << "the pipe was not kept aside";
}

TEST(ProgramsPipeSettings, SorvEndsOnFileExitWithinSeconds) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const fs::path root = NewRoot("pipe-settings");
    plat::Profile profile(plat::kCompanyKey, "Sorv", root);
    fs::create_directories(profile.FilePath().parent_path());
    ASSERT_EQ(mkfifo(profile.FilePath().c_str(), 0600), 0);
    const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / "sorv", root);
    ASSERT_GT(pid, 0);
    const std::string main = StartAndFindMain(pid, "Sorv");
    ASSERT_FALSE(main.empty()) << "no main window";
    testprog::TypeKeys(main, {"alt+f", "x"});  // File > Exit
    int status = testprog::WaitForEnd(pid, kEndMs);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ExpectEndedWithSettings(status, "Sorv", root);
    ExpectPipeSetAside("Sorv", root);
    fs::remove_all(root);
}

// The file becomes a pipe while the program runs (the loopback's section is
// edited by hand while it runs); each start on the loopback reads it again.
TEST(ProgramsPipeSettings, TumoEndsWithinSecondsAfterAMeasurementOnTheLoopback) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const fs::path root = NewRoot("pipe-loopback");
    plat::Profile profile(plat::kCompanyKey, "Tumo", root);
    profile.SetString("Settings", "InpDeviceName", "Virtual loopback");
    profile.SetString("Settings", "OutDeviceName", "Virtual loopback");
    ASSERT_TRUE(profile.Save());
    const pid_t pid = testprog::StartProgram(fs::path(SORV_BIN_DIR) / "tumo", root);
    ASSERT_GT(pid, 0);
    const std::string main = StartAndFindMain(pid, "Tumo");
    ASSERT_FALSE(main.empty()) << "no main window";
    fs::remove(profile.FilePath());
    ASSERT_EQ(mkfifo(profile.FilePath().c_str(), 0600), 0);
    testprog::TypeKeys(main, {"alt+r", "s"});  // Record > Start
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int status = testprog::SignalAndWait(pid, SIGTERM, kEndMs);
    ExpectEndedWithSettings(status, "Tumo", root);
    EXPECT_FALSE(fs::is_fifo(profile.FilePath()));
    fs::remove_all(root);
}

}  // namespace
