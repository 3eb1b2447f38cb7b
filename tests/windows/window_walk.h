// The layout walk of a program's windows: each main-frame menu command runs
// for real, and every modal window it opens is checked by the layout rules at
// its sizes (tests/support/layout_walk.h), each kind of window once; a setup
// dialog is ended with OK, so the window it leads to is walked too. Commands
// that print, leave the program, open the manual, empty the document or start,
// stop or repeat a measurement are left out. Header-only.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include "tests/support/layout_walk.h"
#include "tests/support/menu_walk.h"

namespace windowwalk {

inline bool LeftOut(const std::string& path) {
    static const char* const kWords[] = {"Print", "Exit", "New", "User Manual", "Run", "Stop", "Start", "Record", "Repeat"};
    const std::size_t last = path.rfind("> ");
    const std::string label = last == std::string::npos ? path : path.substr(last + 2);
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return label.rfind(w, 0) == 0; });
}

class Walk {
public:
    std::vector<std::string> faults;
    // What opens a window's own dialogs (a Setup button), run after the
    // window was checked, while it is still up.
    std::function<void(wxDialog&)> more;

    // Every command of the window that is not left out, each found again by
    // its path (some commands rebuild the menus); `after` runs after each.
    void RunCommands(wxWindow& window, const std::function<void()>& after = {}) {
        std::vector<std::string> paths;
        for (const testgui::MenuCommand& c : testgui::EnabledCommands(window))
            if (!LeftOut(c.path)) paths.push_back(c.path);
        for (const std::string& path : paths) {
            for (const testgui::MenuCommand& c : testgui::EnabledCommands(window))
                if (c.path == path) {
                    testgui::VisitModals([&] { c.Send(); }, [this](wxDialog& d) { Visit(d); });
                    break;
                }
            if (after) after();
        }
    }
    // The one command of the window at `path` ("Analysis > ..."), walked as
    // RunCommands walks each; a command the window does not offer enabled, or
    // that opens no window, is a failure.
    void RunCommand(wxWindow& window, const std::string& path) {
        for (const testgui::MenuCommand& c : testgui::EnabledCommands(window))
            if (c.path == path) {
                if (testgui::VisitModals([&] { c.Send(); }, [this](wxDialog& d) { Visit(d); }) == 0)
                    ADD_FAILURE() << "\"" << path << "\" opened no window";
                return;
            }
        ADD_FAILURE() << "no enabled command \"" << path << "\"";
    }
    void Check(wxTopLevelWindow& window, const std::string& where) {
        std::vector<std::string> more = testgui::LayoutFaultsAtSizes(window, where);
        faults.insert(faults.end(), more.begin(), more.end());
    }
    // A main frame keeps the fixed smallest size of its program, narrower than
    // its bars: it is checked at the size it opens with.
    void CheckAsShown(wxWindow& window, const std::string& where) {
        std::vector<std::string> more = testgui::LayoutFaults(window, where);
        faults.insert(faults.end(), more.begin(), more.end());
    }
    // Each fault as a failure of its own, printed whole.
    void Report() const {
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }

private:
    void Visit(wxDialog& d) {
        const std::string kind =
            wxString(d.GetClassInfo()->GetClassName()).utf8_string() + " \"" + d.GetTitle().utf8_string() + "\"";
        if (!seen_.insert(kind).second) return;
        Check(d, kind);
        if (more && d.IsModal()) more(d);
    }

    std::set<std::string> seen_;
};

}  // namespace windowwalk
