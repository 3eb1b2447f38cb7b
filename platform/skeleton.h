// A minimal main frame for a program whose own frame is not written yet: a
// File menu with Exit, a status bar, and its placement kept in the profile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "platform/placement.h"

namespace plat {

class Profile;

// Reads "MainFrmPos" (a 16-byte rectangle: left, top, right, bottom) and
// "MainFrmMax" from the section and applies them. The rectangle is restored
// only where the user can grab and use the window (FramePlacementUsable over
// the displays' work areas), and then as PlaceOnDisplays puts it: as saved
// when it lies wholly on the displays, else no larger than the display it
// opens on and inside it. Otherwise, and for a value of another size, the
// frame keeps the place and size it was made with, as at the first start.
// Called before the frame is first shown.
void LoadFramePlacement(wxFrame& frame, const Profile& profile, const std::string& section);
// Writes the frame's normal-position rectangle and its maximised state.
void SaveFramePlacement(const wxFrame& frame, Profile& profile, const std::string& section);
// The work areas of the connected displays (each display less the desktop's
// panels), one for each, the first display first.
std::vector<ScreenRect> DisplayAreas();
// The window's minimum size as the toolkit holds it to (0 where it has none).
MinimumSize LeastSize(const wxWindow& window);
// Gives a top-level window the rectangle `r`, its place sent to the display
// server also where the toolkit believes the window stands already: a window
// made at the default place, or one just shown that has not yet heard where
// the display server put it, is at 0,0 in the toolkit's eyes, and a move
// there would otherwise leave it where the display server (or the window
// manager) puts it.
void SetWindowRect(wxTopLevelWindow& window, const ScreenRect& r);

// Catches SIGTERM, SIGINT and SIGHUP (the end of a desktop session, Ctrl+C in
// the terminal, a closed terminal) for the rest of the process: a request
// only raises a flag. Programs call it from their application object's
// constructor, before the toolkit starts, so a request that comes early is
// never lost. Calling it again does nothing.
void InstallTerminateHandler();
// True once for each request received (the flag is cleared).
bool TakeTerminateRequest();

// Watches for a termination request and then closes the top window the
// ordinary way, so the program saves its settings; every window that holds
// a loop of its own at that moment ends first, innermost first: a menu
// popped up or dropped down is cancelled, then each modal dialog ends as
// its Cancel would (or, when Cancel does not end it within two seconds, with
// the Cancel result): the toolkit's native message boxes, file dialogs and
// colour chooser too, and the dialogs GTK makes and runs itself (printing,
// page set-up, the question whether to replace a file), a question with a
// No button (whether to save changes) answered No. The top window closes once
// the last of them is destroyed (or two seconds after it ended); a question
// its close asks is answered the same way, and a top window still there
// two seconds after its close returned is closed again. The application
// object owns one from OnInit to OnExit; a request that came before it is
// handled at its first look. Before anything ends, whatever window holds the
// mouse lets it go (ReleaseEveryMouseCapture), the toolkit's own included.
// Work that runs in a loop without a dialog of its own (a print drawing its
// pages) is cancelled before anything else, and the rest waits until it has
// returned (see EndRequestCancel).
class TerminateWatcher {
public:
    TerminateWatcher();
    ~TerminateWatcher();
    TerminateWatcher(const TerminateWatcher&) = delete;
    TerminateWatcher& operator=(const TerminateWatcher&) = delete;

private:
    std::unique_ptr<wxTimer> timer_;
    bool pending_ = false;              // a request waits for the modal dialogs to end
    const void* cancelled_ = nullptr;   // the dialog last sent Cancel
    int looks_ = 0;                     // looks since then
    int gone_ = 0;                      // looks since it ended, waiting for it to be destroyed
    bool closed_ = false;               // the top window was asked to close
    int closeLooks_ = 0;                // looks since then with nothing modal up
    // While the posted close runs (it may ask a question of its own).
    std::shared_ptr<bool> closing_ = std::make_shared<bool>(false);
};

// Work that runs inside a loop the toolkit or GTK runs itself and that no
// dialog ends (a print drawing its pages): while the object lives, an end
// request calls `cancel` (again at each look, so it must be harmless to
// repeat) and waits for the work to return before it ends any dialog or
// closes the top window.
class EndRequestCancel {
public:
    explicit EndRequestCancel(std::function<void()> cancel);
    ~EndRequestCancel();
    EndRequestCancel(const EndRequestCancel&) = delete;
    EndRequestCancel& operator=(const EndRequestCancel&) = delete;

private:
    std::function<void()> cancel_;
};

// File > Exit asked while work registered with EndRequestCancel runs (the
// program's windows are disabled meanwhile): the work is cancelled as by an
// end request, and once the last of it has returned and no modal dialog is
// up, File > Exit (wxID_EXIT) goes to the top window, which ends the program
// its ordinary way (its own questions asked, its settings written). Without
// such work it goes there at once. Needs the application's TerminateWatcher.
void RequestExit();

// Makes the key of the top window's File > Exit (its menu item's, else the
// toolkit's stock key for Exit, Ctrl+Q) typed in `window` a RequestExit():
// for a window that takes the input alone while the top window is disabled.
void TakeExitKey(wxWindow& window);

class SkeletonFrame : public wxFrame {
public:
    SkeletonFrame(const std::string& title, Profile& profile);

private:
    void OnExit(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    Profile& profile_;
};

// Start-up of a skeleton program: loads <company>/<program>.conf, installs it
// as the application profile, shows the frame, and saves the profile at exit.
class SkeletonApp : public wxApp {
public:
    explicit SkeletonApp(std::string program);
    ~SkeletonApp() override;
    bool OnInit() override;
    int OnExit() override;

private:
    std::string program_;
    std::unique_ptr<Profile> profile_;
    std::unique_ptr<TerminateWatcher> terminate_;
};

}  // namespace plat
