/*
 * Sends a window's menu, toolbar and accelerator commands and judges what they do. For dead
 * commands, Reached sets activeProbe, the event is sent as usual, and ProbeHandler records the
 * bindings that match; Handled then discounts those that take every id. For idle commands, each
 * one is run between two snapshots of what a user could notice. Dialogs are handled by timers that
 * fire inside their modal loops, so a timer has to start before the call that opens the dialog.
 * Menus outside the menu bar come from the caller's options and the sources added with
 * AddMenuSource.
 */
#include "tests/support/menu_walk.h"

#include "tests/support/gui_harness.h"

#include <algorithm>
#include <utility>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

namespace testgui {

namespace {

// An id no window binds: the handlers it reaches catch every id of its event
// type, so reaching them says nothing about a particular command.
constexpr int kUnboundId = 0x7FF0;

using Binding = std::pair<const void*, const void*>;  // handler object, functor

struct Probe {
    int id = 0;
    int type = 0;
    std::vector<Binding> reached;
};
// Null except while Reached is sending, and then it points at that call's local probe.
Probe* activeProbe = nullptr;

// A local static is built on first use, so AddMenuSource can also be called during another unit's
// static initialisation.
std::vector<MenuSource>& Sources() {
    static std::vector<MenuSource> sources;
    return sources;
}

// The bindings the command reaches when `send` sends it with the id.
std::vector<Binding> Reached(int id, int type, const std::function<void(int id)>& send) {
    Probe probe;
    probe.id = id;
    probe.type = type;
    // A send may start another probe inside it; the outer one is put back afterwards, which also
    // keeps activeProbe from pointing at a probe that has gone out of scope.
    Probe* outer = activeProbe;
    activeProbe = &probe;
    send(id);
    activeProbe = outer;
    return probe.reached;
}

// True when the command reaches a handler that does not take every id.
bool Handled(int id, int type, const std::function<void(int id)>& send) {
    // The command is sent twice, first with the unbound id. If that reaches handler A and the real
    // id reaches A and B, B is specific to the command and the answer is true; if the real id
    // reaches only A, the command is dead.
    const std::vector<Binding> catchAll = Reached(kUnboundId, type, send);
    for (const Binding& b : Reached(id, type, send))
        if (std::find(catchAll.begin(), catchAll.end(), b) == catchAll.end()) return true;
    return false;
}

std::string Line(const std::string& where, const std::string& path, const std::string& label, int id) {
    return where + ": " + path + label + " (id " + std::to_string(id) + ")";
}

void WalkMenu(wxMenu& menu, const std::string& where, const std::string& path, std::vector<std::string>& dead) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const std::string label = item->GetItemLabelText().utf8_string();
        if (wxMenu* sub = item->GetSubMenu()) {
            if (item->IsEnabled()) WalkMenu(*sub, where, path + label + " > ", dead);
            continue;
        }
        if (!item->IsEnabled()) continue;
        // The mark is passed as it stands, not flipped, since this send only asks who would
        // answer. -1 is the toolkit's value for an item that cannot be checked.
        const int checked = item->IsCheckable() ? int(item->IsChecked()) : -1;
        if (!Handled(item->GetId(), wxEVT_MENU, [&menu, checked](int id) { menu.SendEvent(id, checked); }))
            dead.push_back(Line(where, path, label, item->GetId()));
    }
}

void WalkToolbar(wxToolBar& tb, const std::string& where, std::vector<std::string>& dead) {
    // Update handlers run first, as the enabled state tested below is theirs to set.
    tb.UpdateWindowUI(wxUPDATE_UI_NONE);
    for (std::size_t i = 0; i < tb.GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = tb.GetToolByPos(int(i));
        if (!tool || !tool->IsButton() || !tb.GetToolEnabled(tool->GetId())) continue;
        const int checked = tool->CanBeToggled() ? int(tool->IsToggled()) : 0;
        const bool ok = Handled(tool->GetId(), wxEVT_TOOL, [&tb, checked](int id) {
            // The event starts at the toolbar and climbs to its parents like a click, so a handler
            // bound on the frame is found too.
            wxCommandEvent e(wxEVT_TOOL, id);
            e.SetEventObject(&tb);
            e.SetInt(checked);
            tb.HandleWindowEvent(e);
        });
        if (!ok) dead.push_back(Line(where, "toolbar > ", tool->GetShortHelp().utf8_string(), tool->GetId()));
    }
}

// An accelerator is tried as a menu command and then as a button press, as
// the toolkit does; one whose menu item or update handler disables it does
// nothing.
void WalkAccelerators(wxWindow& window, const std::vector<int>& ids, const std::string& where,
                      std::vector<std::string>& dead) {
    auto* frame = dynamic_cast<wxFrame*>(&window);
    for (int command : ids) {
        if (wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr)
            if (wxMenuItem* item = bar->FindItem(command); item && !item->IsEnabled()) continue;
        wxUpdateUIEvent update(command);
        update.SetEventObject(&window);
        window.HandleWindowEvent(update);
        // GetSetEnabled is true only if an update handler gave a verdict; without one the
        // accelerator counts as enabled.
        if (update.GetSetEnabled() && !update.GetEnabled()) continue;
        bool ok = false;
        for (wxEventType type : {wxEVT_MENU, wxEVT_BUTTON}) {
            ok = ok || Handled(command, type, [&window, type](int id) {
                wxCommandEvent e(type, id);
                e.SetEventObject(&window);
                window.HandleWindowEvent(e);
            });
        }
        if (!ok) dead.push_back(Line(where, "accelerator ", "", command));
    }
}

}  // namespace

namespace detail {
// Records a binding when it is offered for the id and type being probed. Other events sent
// meanwhile, and all events while no probe runs, get false and leave nothing behind.
bool ProbeHandler(const void* handler, const void* functor, int eventId, int eventType) {
    if (!activeProbe || eventId != activeProbe->id || eventType != activeProbe->type) return false;
    activeProbe->reached.emplace_back(handler, functor);
    return true;
}
}  // namespace detail

void AddMenuSource(MenuSource source) { Sources().push_back(std::move(source)); }

std::vector<std::string> DeadMenuCommands(wxMenu& menu, wxWindow& target, const std::string& where) {
    std::vector<std::string> dead;
    // Commands of a popup menu go to the window it was popped up from.
    menu.SetInvokingWindow(&target);
    menu.UpdateUI(target.GetEventHandler());
    WalkMenu(menu, where, "", dead);
    menu.SetInvokingWindow(nullptr);
    return dead;
}

std::vector<std::string> DeadCommands(wxWindow& window, const std::string& where, const WalkOptions& options) {
    std::vector<std::string> dead;
    WindowCommands all = options;
    for (const MenuSource& source : Sources()) {
        WindowCommands more = source(window);
        all.menus.insert(all.menus.end(), more.menus.begin(), more.menus.end());
        all.accelerators.insert(all.accelerators.end(), more.accelerators.begin(), more.accelerators.end());
    }
    if (auto* frame = dynamic_cast<wxFrame*>(&window)) {
        if (wxMenuBar* bar = frame->GetMenuBar()) {
            // Menu states are normally refreshed when a menu opens; nothing opens here, so it is
            // done by hand, before the enabled tests.
            bar->UpdateMenus();
            for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
                if (bar->IsEnabledTop(i))
                    WalkMenu(*bar->GetMenu(i), where, bar->GetMenuLabelText(i).utf8_string() + " > ", dead);
        }
        if (wxToolBar* tb = frame->GetToolBar()) WalkToolbar(*tb, where, dead);
    }
    for (wxMenu* menu : all.menus) {
        std::vector<std::string> more = DeadMenuCommands(*menu, window, where);
        dead.insert(dead.end(), more.begin(), more.end());
    }
    WalkAccelerators(window, all.accelerators, where, dead);
    return dead;
}

namespace {

// Looks for a modal dialog every few milliseconds (a timer, so the modal
// loops wait instead of spinning) while the action runs.
class ModalWalk : public wxTimer {
public:
    std::string where;
    int endWith = wxID_OK;
    int shown = 0;
    std::vector<std::string> dead;

    void Notify() override {
        // A tick can arrive while a walk is still sending events, and the same dialog must not be
        // walked and ended twice.
        if (busy_) return;
        wxDialog* d = InnermostModal();
        if (!d) return;
        busy_ = true;
        ++shown;
        std::vector<std::string> more = DeadCommands(*d, where + " / " + d->GetTitle().utf8_string());
        dead.insert(dead.end(), more.begin(), more.end());
        // Ending the dialog lets the blocked open() call go on; if that shows another dialog, a
        // later tick finds it.
        d->EndModal(endWith);
        busy_ = false;
    }

private:
    bool busy_ = false;
};

}  // namespace

std::vector<std::string> DeadCommandsInModals(const std::function<void()>& open, const std::string& where, int* shown,
                                              int endWith) {
    ModalWalk walk;
    walk.where = where;
    if (endWith != 0) walk.endWith = endWith;
    walk.Start(10);
    open();
    walk.Stop();
    // A result without dead commands may also mean that no dialog appeared; the count tells the
    // two apart.
    if (shown) *shown = walk.shown;
    return walk.dead;
}

namespace {

// Carries both the menu that holds an item and the topmost menu: Send raises the event on the
// first but sets the invoking window on the second. The results hold plain pointers, usable only
// as long as the menus exist.
void CollectCommands(wxMenu& menu, wxMenu& top, wxWindow* target, const std::string& path,
                     std::vector<MenuCommand>& out) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator() || !item->IsEnabled()) continue;
        const std::string label = path + item->GetItemLabelText().utf8_string();
        if (wxMenu* sub = item->GetSubMenu()) CollectCommands(*sub, top, target, label + " > ", out);
        else out.push_back({&menu, &top, target, item->GetId(), label});
    }
}

// Like ModalWalk, and a dialog the visit opens is visited in turn.
class ModalVisit : public wxTimer {
public:
    std::function<void(wxDialog&)> visit;
    int endWith = wxID_OK;
    int shown = 0;

    void Notify() override {
        wxDialog* d = InnermostModal();
        // A list instead of ModalWalk's flag: while dialog A is being visited, a dialog B that the
        // visit opens is not in it and gets its own visit, but A is not entered again.
        if (!d || std::find(visiting_.begin(), visiting_.end(), d) != visiting_.end()) return;
        visiting_.push_back(d);
        ++shown;
        visit(*d);
        // The visit may have ended the dialog already; it must not have deleted it, since it is
        // still used here.
        if (d->IsModal()) d->EndModal(endWith);
        visiting_.pop_back();
    }

private:
    std::vector<wxDialog*> visiting_;
};

}  // namespace

void MenuCommand::Send() const {
    const wxMenuItem* item = menu->FindItem(id);
    // Passes the opposite of the present mark: an unchecked item sends 1, a checked one 0. The
    // mark itself is left alone.
    const int checked = item && item->IsCheckable() ? int(!item->IsChecked()) : -1;
    if (target) top->SetInvokingWindow(target);
    menu->SendEvent(id, checked);
    if (target) top->SetInvokingWindow(nullptr);
}

std::vector<MenuCommand> EnabledCommands(wxWindow& window) {
    std::vector<MenuCommand> out;
    if (auto* frame = dynamic_cast<wxFrame*>(&window)) {
        if (wxMenuBar* bar = frame->GetMenuBar()) {
            bar->UpdateMenus();
            for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
                if (bar->IsEnabledTop(i))
                    CollectCommands(*bar->GetMenu(i), *bar->GetMenu(i), nullptr,
                                    bar->GetMenuLabelText(i).utf8_string() + " > ", out);
        }
    }
    for (const MenuSource& source : Sources())
        for (wxMenu* menu : source(window).menus) {
            menu->UpdateUI(window.GetEventHandler());
            CollectCommands(*menu, *menu, &window, "", out);
        }
    return out;
}

int VisitModals(const std::function<void()>& open, const std::function<void(wxDialog&)>& visit, int endWith) {
    ModalVisit walk;
    walk.visit = visit;
    if (endWith != 0) walk.endWith = endWith;
    walk.Start(10);
    open();
    walk.Stop();
    return walk.shown;
}

namespace {

// Ends every modal dialog that shows while a command runs with Cancel; the
// one already modal when it starts (a walked dialog) stays.
class ModalCanceller : public wxTimer {
public:
    int ended = 0;
    // Read when the object is made, so it has to be created before the command is sent, or the
    // command's own dialog could be taken for the walked one.
    wxDialog* walked = InnermostModal();
    void Notify() override {
        if (wxDialog* d = InnermostModal(); d && d != walked) {
            ++ended;
            d->EndModal(wxID_CANCEL);
        }
    }
};

// The menus of the window: its menu bar's and the sources'.
std::vector<wxMenu*> WindowMenus(wxWindow& window, const WalkOptions& options) {
    std::vector<wxMenu*> menus = options.menus;
    for (const MenuSource& source : Sources()) {
        WindowCommands more = source(window);
        menus.insert(menus.end(), more.menus.begin(), more.menus.end());
    }
    if (auto* frame = dynamic_cast<wxFrame*>(&window))
        if (wxMenuBar* bar = frame->GetMenuBar()) {
            bar->UpdateMenus();
            for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
                if (bar->IsEnabledTop(i)) menus.push_back(bar->GetMenu(i));
        }
    for (wxMenu* m : menus)
        if (!dynamic_cast<wxFrame*>(&window) || !m->GetMenuBar()) m->UpdateUI(window.GetEventHandler());
    return menus;
}

// Every enabled command item under the menu, with its path.
void EnabledItems(wxMenu& menu, const std::string& path, std::vector<std::pair<int, std::string>>& out) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator() || !item->IsEnabled()) continue;
        const std::string label = item->GetItemLabelText().utf8_string();
        if (wxMenu* sub = item->GetSubMenu()) EnabledItems(*sub, path + label + " > ", out);
        else out.emplace_back(item->GetId(), path + label);
    }
}

// A disabled match does not end the search, as another menu may hold the same id enabled.
wxMenuItem* FindEnabled(const std::vector<wxMenu*>& menus, int id) {
    for (wxMenu* m : menus)
        if (wxMenuItem* item = m->FindItem(id); item && item->IsEnabled()) return item;
    return nullptr;
}

// Empty when the clipboard cannot be opened or holds neither kind. Pictures are kept as size and
// raw pixels, so two of equal size still compare unequal when their contents differ: a picture of
// 2 by 3 pixels adds 18 bytes after its size.
std::string ClipboardText() {
    std::string s;
    if (!wxTheClipboard->Open()) return s;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text)) s = "text:" + text.GetText().utf8_string();
    } else if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
        wxBitmapDataObject picture;
        if (wxTheClipboard->GetData(picture)) {
            const wxImage img = picture.GetBitmap().ConvertToImage();
            s = "bitmap:" + std::to_string(img.GetWidth()) + "x" + std::to_string(img.GetHeight());
            if (img.IsOk()) s.append(reinterpret_cast<const char*>(img.GetData()), std::size_t(img.GetWidth()) * std::size_t(img.GetHeight()) * 3);
        }
    }
    wxTheClipboard->Close();
    return s;
}

// What a user could notice, in a form that compares with ==. The window pointers serve as
// identities and are not followed after the snapshot, for the windows may be gone by then.
struct Snapshot {
    std::vector<const wxWindow*> windows;  // shown, not being deleted
    std::size_t boxes = 0;
    std::string state, clipboard;
    std::vector<std::pair<int, bool>> checks, enabled;
    std::string picture;

    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(wxWindow& window, const WalkOptions& options, const EffectProbe& probe) {
    Snapshot s;
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && !w->IsBeingDeleted()) s.windows.push_back(w);
    // Sorted so that a mere change of order in the toolkit's list does not pass for an effect.
    std::sort(s.windows.begin(), s.windows.end());
    s.boxes = RecordedBoxes().size();
    if (probe.state) s.state = probe.state();
    s.clipboard = ClipboardText();
    // Asking for the menus also runs their update handlers, so marks and enabled states are
    // current. Unchanged menus are visited in the same order each time, which the comparison of
    // the vectors relies on.
    for (wxMenu* m : WindowMenus(window, options)) {
        std::vector<wxMenu*> stack{m};
        while (!stack.empty()) {
            wxMenu* cur = stack.back();
            stack.pop_back();
            for (wxMenuItem* item : cur->GetMenuItems()) {
                if (wxMenu* sub = item->GetSubMenu()) stack.push_back(sub);
                else if (item->IsCheckable()) s.checks.emplace_back(item->GetId(), item->IsChecked());
                if (!item->IsSeparator()) s.enabled.emplace_back(item->GetId(), item->IsEnabled());
            }
        }
    }
    if (wxWindow* view = probe.activeView ? probe.activeView() : nullptr) {
        const wxImage img = CaptureClient(view).ConvertToImage();
        if (img.IsOk()) s.picture.assign(reinterpret_cast<const char*>(img.GetData()), std::size_t(img.GetWidth()) * std::size_t(img.GetHeight()) * 3);
    }
    return s;
}

}  // namespace

std::vector<std::string> IdleCommands(wxWindow& window, const std::string& where, const EffectProbe& probe,
                                      const WalkOptions& options, const std::vector<int>& last,
                                      const std::vector<int>& skip) {
    // Ids and paths are noted before anything runs, not item pointers, because a command may
    // rebuild the menus.
    std::vector<std::pair<int, std::string>> items;
    for (wxMenu* m : WindowMenus(window, options)) {
        std::string path;
        if (wxMenuBar* bar = m->GetMenuBar())
            for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
                if (bar->GetMenu(i) == m) path = bar->GetMenuLabelText(i).utf8_string() + " > ";
        EnabledItems(*m, path, items);
    }
    auto in = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // Moves the ids in last to the end and keeps the order otherwise: 1, 2, 3, 4 with last holding
    // 2 run as 1, 3, 4, 2.
    std::stable_partition(items.begin(), items.end(), [&](const auto& i) { return !in(last, i.first); });
    std::vector<std::string> idle;
    for (const auto& [id, path] : items) {
        if (in(skip, id)) continue;
        // Runs ahead of the snapshot, so what it changes is not credited to the command.
        if (probe.before) probe.before(id);
        const Snapshot before = Take(window, options, probe);
        // The item as it is now (an earlier command may have rebuilt the menus).
        wxMenuItem* item = FindEnabled(WindowMenus(window, options), id);
        if (!item) continue;
        wxMenu* menu = item->GetMenu();
        // Must be read before the mark is flipped below; the test at the end of the loop needs the
        // old state.
        const bool wasChecked = item->IsCheckable() && item->IsChecked();
        int checked = -1;
        if (item->IsCheckable()) {
            // A click flips the mark first, as the toolkit does.
            checked = item->IsRadio() ? 1 : int(!item->IsChecked());
            item->Check(checked != 0);
        }
        // A popup menu's commands go to the window it pops up from (set on
        // the popup itself, not on its sub-menu).
        wxMenu* top = menu;
        while (top->GetParent()) top = top->GetParent();
        const bool popup = !top->GetMenuBar() && !top->GetWindow();
        if (popup) top->SetInvokingWindow(&window);
        ModalCanceller canceller;
        canceller.Start(20);
        menu->SendEvent(id, checked);
        Pump(5);
        canceller.Stop();
        // If the command rebuilt the menus, the old popup may be deleted, so top is touched only
        // when the same item is found again. The old item pointer is compared here, not followed.
        if (popup && FindEnabled(WindowMenus(window, options), id) == item) top->SetInvokingWindow(nullptr);
        bool changed = canceller.ended > 0;
        // What shows at once, else what shows after a while (a device that
        // opens, a posted message).
        Snapshot after = Take(window, options, probe);
        if (!changed && after == before) {
            Pump(100);
            after = Take(window, options, probe);
        }
        if (probe.restore && probe.restore()) changed = true;
        // New windows are noted and closed; the walked window stays.
        bool closed = false;
        for (wxWindow* w : wxTopLevelWindows)
            if (w != &window && w->IsShown() && !w->IsBeingDeleted() &&
                std::find(before.windows.begin(), before.windows.end(), w) == before.windows.end()) {
                // Destroy only schedules a top-level window for deletion, so the loop can go on
                // over the list; the Pump below gives the deletion its time.
                w->Destroy();
                closed = true;
            }
        if (closed) Pump(5);
        // Compares with the snapshot taken before the new windows were closed, so a window that
        // opened counts.
        if (!changed && !(after == before)) changed = true;
        // A checked item that stays checked is the current choice: choosing
        // it again has nothing to do.
        if (!changed && wasChecked) {
            // With id 7 as the current radio choice, (7, true) is still among the checks
            // afterwards and the command is passed over. An item whose mark went off has already
            // counted as changed.
            const auto now = std::find(after.checks.begin(), after.checks.end(), std::make_pair(id, true));
            if (now != after.checks.end()) continue;
        }
        if (!changed) idle.push_back(Line(where, "", path, id));
    }
    return idle;
}

}  // namespace testgui
