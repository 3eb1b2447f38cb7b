// Threads and synchronisation for the audio engine and its users.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

// The guard of a shared list: a plain mutex.
using CriticalSection = std::mutex;

// A signalled/non-signalled flag that threads wait on. An auto-reset event
// releases one waiter and turns itself off; a manual-reset event stays set
// until Reset().
class Event {
public:
    enum class Mode { AutoReset, ManualReset };
    explicit Event(Mode mode = Mode::AutoReset, bool initiallySet = false)
        : manual_(mode == Mode::ManualReset), set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits until set; timeoutMs < 0 waits for ever. True when the event was set.
    bool Wait(int timeoutMs = -1);
    bool IsSet() const;

private:
    const bool manual_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool set_;
};

// A joinable worker thread. Start() asks for the workers' real-time priority
// (a refusal is ignored). The destructor joins.
class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when the thread could not be created.
    bool Start(std::function<void()> body, bool highPriority = true);
    bool Running() const { return thread_.joinable(); }
    void Join();
    bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    std::thread thread_;
};

// The real-time (SCHED_FIFO) priority of the audio workers and notifiers. They
// run the user's fill and consume code, which may lock and allocate, so they
// stay below the sound servers' own threads (PulseAudio 5, JACK 10, PipeWire
// 20 and up) and above every normal thread.
inline constexpr int kWorkerRealTimePriority = 3;

// Best effort: the calling thread moves to SCHED_FIFO at
// kWorkerRealTimePriority. False when refused; it then keeps normal priority.
bool RaiseCurrentThreadPriority();

}  // namespace plat
