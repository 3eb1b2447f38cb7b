// Finds menu items, toolbar buttons and accelerators whose command reaches no
// handler. A command is sent the way the toolkit sends it (the menu's own
// dispatch, the toolbar's click event, the window's accelerator event), but
// while it travels every handler it reaches is only noted and skipped, never
// run: nothing opens and nothing changes. An item disabled by its update
// handler counts as handled.
//
// A window is covered with one line:
//     EXPECT_THAT(testgui::DeadCommands(*frame, "Sorv IR mode"), ::testing::IsEmpty());
// Modal windows opened by an action (an analysis window from a menu item) are
// walked with DeadCommandsInModals; dialogs that keep their menus out of a
// menu bar (popup menus on buttons) are found through a MenuSource.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxMenu;
class wxWindow;

namespace testgui {

// Commands a window answers besides its menu bar and toolbar: popup menus
// (for instance a graph dialog's menu buttons) and accelerators (toolkit ids).
struct WindowCommands {
    std::vector<wxMenu*> menus;
    std::vector<int> accelerators;
};
// What a kind of window keeps of those; empty for other windows.
using MenuSource = std::function<WindowCommands(wxWindow& window)>;
// Adds a source for the rest of the test program; every walk asks each one.
void AddMenuSource(MenuSource source);

// Commands of the walked window that no source names (its accelerators).
using WalkOptions = WindowCommands;

// One line per enabled command that reaches no handler:
// "<where>: <menu path> > <label> (id N)"; empty when all are handled.
// Walks the window's menu bar (every sub-menu), its toolbar, and the menus and
// accelerators of the sources and of the options.
std::vector<std::string> DeadCommands(wxWindow& window, const std::string& where, const WalkOptions& options = {});
// The same for one menu whose commands go to `target` (a popup menu).
std::vector<std::string> DeadMenuCommands(wxMenu& menu, wxWindow& target, const std::string& where);

// Runs `open`; every modal dialog that shows meanwhile is walked like
// DeadCommands (its title names it) and then ended with `endWith` (wxID_OK by
// default, so a setup dialog leads on to its window). `shown` counts the
// dialogs walked.
std::vector<std::string> DeadCommandsInModals(const std::function<void()>& open, const std::string& where,
                                              int* shown = nullptr, int endWith = 0);

// An enabled command of a window's menu bar or of its sources' popup menus:
// Send() gives it to the window as choosing the item does.
struct MenuCommand {
    wxMenu* menu = nullptr;
    wxMenu* top = nullptr;       // the popup or menu-bar menu it lies in
    wxWindow* target = nullptr;  // the window a popup menu's commands go to; null for a menu bar's
    int id = 0;
    std::string path;  // "File > Open..."
    void Send() const;
};
// Every enabled command of the window, sub-menus included, in menu order.
std::vector<MenuCommand> EnabledCommands(wxWindow& window);

// Runs `open`; every modal dialog that shows meanwhile is handed to `visit`
// from inside its modal loop, and one still modal after the visit is ended
// with `endWith` (wxID_OK by default, so a setup dialog leads on to its
// window). Returns how many dialogs showed.
int VisitModals(const std::function<void()>& open, const std::function<void(wxDialog&)>& visit, int endWith = 0);

// What a window's commands can change besides windows and message boxes,
// read before and after each command.
struct EffectProbe {
    // The program's state a command may change: the document's modified flag
    // and title, and how often the tests' file and print hooks were asked.
    std::function<std::string()> state;
    std::function<wxWindow*()> activeView;  // the window whose picture counts
    // After each command: back to the walked state (the mode, no open
    // device); a command that left it has had an effect.
    std::function<bool()> restore;
    // Before each command (Exit: a modified document, so that closing asks).
    std::function<void(int id)> before;
};
// Runs every enabled command of the window's menus (menu bar and sources, as
// DeadCommands finds them) for real, as a click on its item does, and lists
// those that show no effect: no top-level window opened or closed (modal
// dialogs that open are ended with Cancel), no message box, no change of the
// probe's state (the document and what it holds, the file and print
// dialogs asked through the tests' hooks), of a check mark or of an item's
// enabled state, of the clipboard or of the active view's picture. Choosing
// again the checked item of a choice (the current mode) is not reported.
// A modal dialog walked from inside its own loop (VisitModals) stays open.
// The commands in `last` (Exit) run after all others; `skip` are not run.
std::vector<std::string> IdleCommands(wxWindow& window, const std::string& where, const EffectProbe& probe,
                                      const WalkOptions& options = {}, const std::vector<int>& last = {},
                                      const std::vector<int>& skip = {});

namespace detail {
// Called by the test application for every handler an event reaches; true when
// a probe is running for this event: the handler is noted and not called.
bool ProbeHandler(const void* handler, const void* functor, int eventId, int eventType);
}  // namespace detail

}  // namespace testgui
