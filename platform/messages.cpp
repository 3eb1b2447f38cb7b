#include "platform/messages.h"

#include <mutex>
#include <unordered_map>

namespace plat {

wxDEFINE_EVENT(EVT_POSTED_MESSAGE, PostedMessageEvent);

PostedMessageEvent::PostedMessageEvent(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
    : wxEvent(static_cast<int>(msg), EVT_POSTED_MESSAGE), wParam_(wParam), lParam_(lParam) {}

namespace {

struct Posted {
    WindowHandle target = kNoWindow;
    bool isCommand = false;
    unsigned msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    wxEventType cmdType = wxEVT_NULL;
    int cmdId = 0;
};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<WindowHandle, wxEvtHandler*>& Registry() {
    static std::unordered_map<WindowHandle, wxEvtHandler*> r;
    return r;
}

WindowHandle gNextHandle = 1;  // guarded by RegistryMutex; handles are never reused

wxEvtHandler* Lookup(WindowHandle h) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(h);
    return it == Registry().end() ? nullptr : it->second;
}

// All posts go through one handler, so they keep one FIFO order, and reach
// the target only after a lookup on the delivering thread.
class Dispatcher : public wxEvtHandler {
public:
    Dispatcher() { Bind(wxEVT_THREAD, &Dispatcher::OnPosted, this); }
    bool Pending() {
        wxCriticalSectionLocker lock(m_pendingEventsLock);
        return m_pendingEvents && !m_pendingEvents->IsEmpty();
    }

private:
    void OnPosted(wxThreadEvent& ev) {
        const Posted p = ev.GetPayload<Posted>();
        wxEvtHandler* target = Lookup(p.target);
        if (!target) return;
        if (p.isCommand) {
            wxCommandEvent cmd(p.cmdType, p.cmdId);
            cmd.SetEventObject(target);
            target->ProcessEvent(cmd);
        } else {
            PostedMessageEvent msg(p.msg, p.wParam, p.lParam);
            target->ProcessEvent(msg);
        }
    }
};

Dispatcher& TheDispatcher() {
    // Deliberately never destroyed: a worker may post during shutdown.
    static Dispatcher* d = new Dispatcher;
    return *d;
}

bool Enqueue(const Posted& p) {
    // The lookup and the queueing happen under the registry lock, so a target
    // that unregisters concurrently either gets the message checked again at
    // delivery or never sees it queued.
    std::lock_guard lock(RegistryMutex());
    if (Registry().find(p.target) == Registry().end()) return false;
    auto* ev = new wxThreadEvent(wxEVT_THREAD);
    ev->SetPayload(p);
    TheDispatcher().QueueEvent(ev);
    return true;
}

}  // namespace

WindowHandle RegisterTarget(wxEvtHandler* handler) {
    TheDispatcher();
    std::lock_guard lock(RegistryMutex());
    WindowHandle h = gNextHandle++;
    Registry()[h] = handler;
    return h;
}

void UnregisterTarget(WindowHandle handle) {
    std::lock_guard lock(RegistryMutex());
    Registry().erase(handle);
}

bool IsTargetAlive(WindowHandle handle) { return Lookup(handle) != nullptr; }

PostTarget::PostTarget(wxEvtHandler* handler) : handle_(RegisterTarget(handler)) {}
PostTarget::~PostTarget() { UnregisterTarget(handle_); }

namespace {

class ToolkitPoster : public MessagePoster {
public:
    bool Post(WindowHandle target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        return Enqueue({.target = target, .msg = msg, .wParam = wParam, .lParam = lParam});
    }
};

}  // namespace

void InstallPostedMessageDelivery() {
    static ToolkitPoster* poster = new ToolkitPoster;  // a worker may post during shutdown
    TheDispatcher();
    SetMessagePoster(poster);
}

bool PostCommand(WindowHandle target, int id, wxEventType type) {
    return Enqueue({.target = target, .isCommand = true, .cmdType = type, .cmdId = id});
}

void DispatchPostedMessages() {
    Dispatcher& d = TheDispatcher();
    while (d.Pending()) d.ProcessPendingEvents();
}

}  // namespace plat
