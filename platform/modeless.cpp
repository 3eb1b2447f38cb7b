#include "platform/modeless.h"

#include <dlfcn.h>

#include <wx/window.h>

namespace plat {

// With GTK the grab of a modal window holds for the windows of its window
// group and for the windows transient for it; a window in a group of its own,
// no longer transient, is outside it. The calls are looked up in the toolkit
// already loaded by the program (no headers needed).
bool ExemptFromModalGrab(wxWindow* topLevel) {
#ifdef __WXGTK__
    using NewGroup = void* (*)();
    using AddWindow = void (*)(void*, void*);
    using Unref = void (*)(void*);
    static const auto newGroup = reinterpret_cast<NewGroup>(dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
    static const auto addWindow = reinterpret_cast<AddWindow>(dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
    static const auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    using Transient = void (*)(void*, void*);
    static const auto transient = reinterpret_cast<Transient>(dlsym(RTLD_DEFAULT, "gtk_window_set_transient_for"));
    if (!topLevel || !newGroup || !addWindow || !unref || !transient) return false;
    void* widget = topLevel->GetHandle();
    if (!widget) return false;
    void* group = newGroup();
    if (!group) return false;
    // A window kept transient for the modal one stays under its grab.
    transient(widget, nullptr);
    addWindow(group, widget);
    unref(group);  // the window keeps its group alive
    return true;
#else
    (void)topLevel;
    return false;
#endif
}

}  // namespace plat
