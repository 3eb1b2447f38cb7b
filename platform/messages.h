// Posted window messages: numbered messages sent from any thread to a window
// (or any event handler) and delivered later on the GUI thread, in the order
// they were posted. A target is named by a handle, never by a pointer, so a
// message posted to a window that has since been destroyed is simply dropped.
#pragma once

#include <cstdint>
#include <wx/event.h>

#include "platform/post.h"

namespace plat {

// A message as its target receives it. The event id is the message number, so
// a handler can be bound to one message:
//   Bind(plat::EVT_POSTED_MESSAGE, &MyWnd::OnBlockReady, this, UM_INPUT_BLOCK_READY);
class PostedMessageEvent : public wxEvent {
public:
    PostedMessageEvent(unsigned msg = 0, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    unsigned GetMessage() const { return static_cast<unsigned>(GetId()); }
    std::uintptr_t GetWParam() const { return wParam_; }
    std::intptr_t GetLParam() const { return lParam_; }
    wxEvent* Clone() const override { return new PostedMessageEvent(*this); }

private:
    std::uintptr_t wParam_;
    std::intptr_t lParam_;
};

wxDECLARE_EVENT(EVT_POSTED_MESSAGE, PostedMessageEvent);

// Registers a handler as a message target; unregisters it when destroyed. Make
// it a member of the window so the registration ends with the window.
class PostTarget {
public:
    explicit PostTarget(wxEvtHandler* handler);
    ~PostTarget();
    PostTarget(const PostTarget&) = delete;
    PostTarget& operator=(const PostTarget&) = delete;
    WindowHandle Handle() const { return handle_; }

private:
    WindowHandle handle_;
};

// Low-level registration, for targets whose lifetime a PostTarget cannot follow.
WindowHandle RegisterTarget(wxEvtHandler* handler);
void UnregisterTarget(WindowHandle handle);
bool IsTargetAlive(WindowHandle handle);

// Makes this the delivery of plat::PostMessage (platform/post.h); part of
// InstallToolkitServices(). Until then a post is dropped.
void InstallPostedMessageDelivery();

// Queue a command event (a menu command by default, or a button press such as
// wxID_OK to a dialog) for the target, delivered the same way.
bool PostCommand(WindowHandle target, int id, wxEventType type = wxEVT_MENU);

// Delivers every message queued so far, on the calling thread. The GUI event
// loop does this by itself; programs without one (tests) call it.
void DispatchPostedMessages();

}  // namespace plat
