/*
 * Hands each message box to the hook if one is set, else to the installed service, else to stderr.
 * The name and both callables are shared between threads under gMutex.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

namespace plat {

namespace {
std::mutex gMutex;
std::string gProgramName = "Sorv";
MessageBoxService gService;
MessageBoxHook gHook;
}  // namespace

void SetProgramName(std::string name) {
    std::lock_guard lock(gMutex);
    gProgramName = std::move(name);
}

std::string ProgramName() {
    std::lock_guard lock(gMutex);
    return gProgramName;
}

void SetMessageBoxService(MessageBoxService service) {
    std::lock_guard lock(gMutex);
    gService = std::move(service);
}

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(gMutex);
    gHook = std::move(hook);
}

int MessageBox(const std::string& text, long style, wxWindow* parent, const std::string& caption) {
    if (style == 0) style = kBoxOk | kBoxIconInformation;
    // ProgramName takes gMutex itself, so this must stay outside the locked block below.
    const std::string cap = caption.empty() ? ProgramName() : caption;
    MessageBoxHook hook;
    MessageBoxService service;
    {
        // Copies the callables and unlocks before calling either: the mutex is not recursive, so a
        // box whose code called back into these functions would deadlock.
        std::lock_guard lock(gMutex);
        hook = gHook;
        service = gService;
    }
    if (hook) return hook(text, cap, style);
    if (service) return service(text, cap, style, parent);
    std::fprintf(stderr, "%s: %s\n", cap.c_str(), text.c_str());
    if (style & kBoxCancel) return kBoxCancel;
    if (style & kBoxNo) return kBoxNo;
    return kBoxOk;
}

}  // namespace plat
