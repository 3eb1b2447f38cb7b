// Running wx windows inside GoogleTest: the application object, event pumping,
// driving a modal dialog, synthetic keys and mouse clicks, and saving a
// window's client area as a PNG for inspection.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/window.h>

namespace testgui {

// Processes pending and posted events for about `ms` milliseconds (at least once).
void Pump(int ms = 0);

// Pumps until pred() holds or timeoutMs passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

// The innermost modal dialog (the one shown last), or null.
wxDialog* InnermostModal();

// Runs action on the next modal dialog, from inside its modal loop. The action
// ends the dialog (EndModal) or the test does so after it.
void OnNextModal(std::function<void(wxDialog&)> action);

// What a modal dialog shows, read from inside its modal loop: its title, the
// labels of its static texts and whether it has an OK button.
struct ModalFace {
    std::string title;
    std::vector<std::string> texts;
    bool hasOk = false;
    int result = 0;  // what ShowModal returned
};
// Runs the dialog modally, reads it and ends it with OK.
ModalFace ShowModalAndRead(wxDialog& dlg);

// Synthetic key press and release delivered to the window's handlers.
void KeyDown(wxWindow* w, int keyCode, int modifiers = 0);
void KeyUp(wxWindow* w, int keyCode, int modifiers = 0);
void Char(wxWindow* w, int keyCode, int modifiers = 0);
// A press of the button `id` inside `parent`: the click goes to the button and
// on up to its parents. A missing button fails the test.
void Press(wxWindow& parent, int id);
// A left click at a client point.
void Click(wxWindow* w, wxPoint at, bool doubleClick = false);

// Real input through the display server (XTest), as a user's keyboard and
// mouse give it: the toolkit's own dispatch runs (accelerators first, then
// the focused control). RealKey first gives `w` the keyboard focus; RealClick
// presses the left button at a client point of `w`. Both pump the events.
void RealKey(wxWindow* w, int keyCode, int modifiers = 0);
void RealClick(wxWindow* w, wxPoint at);

// The toolkit's own print dialog (run by its print code, not a wx window)
// while it is shown; null otherwise.
void* ShownToolkitPrintDialog();
// The toolkit's shown window of the type named (its GType: "GtkPageSetupUnixDialog"); null if none.
void* ShownToolkitWindow(const char* typeName);
// Real input that pumps nothing, for timers inside the toolkit's own loops:
// a key (its X name: "Return", "Escape"; with modifiers held, "alt+s",
// "ctrl+a") into such a toolkit window (its widget), which first gets the
// display's keyboard focus; a click of the
// left button at a client point of `w`.
void RealKeyInto(void* toolkitWindow, const char* key);
void RealClickNow(wxWindow* w, wxPoint at);

// Makes `previous` the application's top window again while it is still a
// live top-level window, else none: a window deleted meanwhile must not stay
// the one a dialog without a parent is put over.
void RestoreTopWindow(wxWindow* previous);

// Draws the window's client area as it is on screen into a bitmap.
wxBitmap CaptureClient(wxWindow* w);
// True when a pixel within `radius` of (x, y) has about the colour (each
// component within 40).
bool ColourNear(const wxImage& img, int x, int y, const wxColour& c, int radius = 1);
// How many pixels of the image have about the colour (each component within `tolerance`).
int CountColourNear(const wxImage& img, const wxColour& c, int tolerance);
// Saves a bitmap as PNG under the test output folder ($TEST_OUTPUT_DIR or the
// temporary folder); returns the path written.
std::filesystem::path SavePng(const wxBitmap& bmp, const std::string& name);

// What another program reads from the clipboard as `type` (a MIME type or
// TARGETS): xclip in a child process, while this process's events are pumped
// so that the toolkit answers it. Empty when nothing came.
std::string ClipboardOfAnotherProcess(const std::string& type);
// The width and height in the header of a PNG file's bytes; (0, 0) when the
// bytes are not a PNG.
wxSize PngSize(const std::string& bytes);
// Whether another program that pastes the clipboard as a picture gets
// `expected`: image/png offered, and its bytes a PNG of expected's size and
// pixels.
::testing::AssertionResult AnotherProgramPastes(const wxBitmap& expected);

// Message boxes are recorded instead of shown while a test runs.
struct RecordedBox {
    std::string text, caption;
    long style;
};
std::vector<RecordedBox>& RecordedBoxes();
// The button the recorded boxes report (wxOK by default).
void SetBoxAnswer(int answer);

// While it lives, the print system's server (CUPS_SERVER) is a socket that
// does not exist in `folder`: no page can reach a printer of the machine.
class NoPrintServer {
public:
    explicit NoPrintServer(const std::filesystem::path& folder);
    ~NoPrintServer();
    NoPrintServer(const NoPrintServer&) = delete;
    NoPrintServer& operator=(const NoPrintServer&) = delete;

private:
    bool had_ = false;
    std::string kept_;
};

// While it lives, the toolkit's failed assertions are noted here instead of
// reaching the application (whose handler shows them and can stop the
// program); the handler before it is put back at its end.
class NotedAssertions {
public:
    NotedAssertions();
    ~NotedAssertions();
    NotedAssertions(const NotedAssertions&) = delete;
    NotedAssertions& operator=(const NotedAssertions&) = delete;
    // Each as "file(line): condition: message", in order.
    const std::vector<std::string>& Failed() const;

private:
    wxAssertHandler_t previous_;
};

// A fresh folder for profiles and files of one test; removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testgui
