/*
 * An event is a flag under a mutex with a condition variable, so a Set() made before the Wait() is
 * not lost, and several Set() calls ahead of one auto-reset Wait() release it once. A thread tries
 * for real-time priority if asked, then runs its body. It stays joinable after the body returns,
 * so Running() stays true and Start() refuses until Join().
 */
#include "platform/sync.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <system_error>

namespace plat {

void Event::Set() {
    {
        std::lock_guard lock(m_);
        set_ = true;
    }
    if (manual_) cv_.notify_all();
    else cv_.notify_one();
}

void Event::Reset() {
    std::lock_guard lock(m_);
    set_ = false;
}

bool Event::IsSet() const {
    std::lock_guard lock(m_);
    return set_;
}

bool Event::Wait(int timeoutMs) {
    std::unique_lock lock(m_);
    auto ready = [this] { return set_; };
    if (timeoutMs < 0) cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return false;
    // Still under the lock, so of several woken waiters one takes the signal and the rest find the
    // flag off and wait on.
    if (!manual_) set_ = false;
    return true;
}

bool RaiseCurrentThreadPriority() {
    sched_param sp{};
    sp.sched_priority = std::clamp(kWorkerRealTimePriority, sched_get_priority_min(SCHED_FIFO),
                                   sched_get_priority_max(SCHED_FIFO));
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0;
}

bool Thread::Start(std::function<void()> body, bool highPriority) {
    if (thread_.joinable()) return false;
    try {
        thread_ = std::thread([body = std::move(body), highPriority] {
            if (highPriority) RaiseCurrentThreadPriority();
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::Join() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();  // a thread cannot join itself
    else thread_.join();
}

}  // namespace plat
