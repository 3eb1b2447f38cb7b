/*
 * Checks events on one thread first, then a handshake between two threads, then the scheduling a
 * worker gets. The priority tests read policy and priority inside the worker, since they belong to
 * the calling thread, and compare them after Join, because the results are plain variables. Either
 * answer to a real-time request passes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>

#include "platform/sync.h"

TEST(Sync, AutoResetReleasesOneWaitAndManualStaysSet) {
    plat::Event autoEv(plat::Event::Mode::AutoReset);
    autoEv.Set();
    EXPECT_TRUE(autoEv.Wait(0));
    // The first wait used up the signal, so this one runs into its timeout.
    EXPECT_FALSE(autoEv.Wait(10));

    plat::Event manual(plat::Event::Mode::ManualReset);
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
}

TEST(Sync, WorkerThreadWakesOnEventAndJoins) {
    plat::Event go, done;
    std::atomic<int> seen{0};
    {
        // The inner scope destroys the thread before the events and the flag its lambda holds by
        // reference.
        plat::Thread t;
        ASSERT_TRUE(t.Start([&] {
            go.Wait();
            seen = 1;
            done.Set();
        }));
        // The worker cannot have finished yet: it waits for go, which is set on the next line.
        EXPECT_TRUE(t.Running());
        go.Set();
        EXPECT_TRUE(done.Wait(5000));
    }
    EXPECT_EQ(seen, 1);
}

// A worker asks for a moderate real-time priority, below the sound servers'
// threads; where real-time scheduling is refused it runs at normal priority.
TEST(Sync, WorkerPriorityIsModerateRealTimeOrNormal) {
    struct Seen {
        int policy = -1;
        int priority = -1;
    };
    for (const bool high : {true, false}) {
        SCOPED_TRACE(high);
        Seen seen;
        plat::Thread t;
        ASSERT_TRUE(t.Start(
            [&] {
                sched_param sp{};
                pthread_getschedparam(pthread_self(), &seen.policy, &sp);
                seen.priority = sp.sched_priority;
            },
            high));
        t.Join();
        // A worker started without the request lands in the else branch even if it got SCHED_FIFO,
        // and fails there.
        if (high && seen.policy == SCHED_FIFO) {
            EXPECT_EQ(seen.priority, plat::kWorkerRealTimePriority);
            EXPECT_LT(seen.priority, 5);  // below the lowest common sound server's
        } else {
            EXPECT_EQ(seen.policy, SCHED_OTHER);
        }
    }
    // Refused or granted, the answer matches what the thread got.
    Seen direct;
    plat::Thread t;
    bool granted = false;
    ASSERT_TRUE(t.Start(
        [&] {
            granted = plat::RaiseCurrentThreadPriority();
            sched_param sp{};
            pthread_getschedparam(pthread_self(), &direct.policy, &sp);
            direct.priority = sp.sched_priority;
        },
        false));
    t.Join();
    EXPECT_EQ(granted, direct.policy == SCHED_FIFO);
    // This holds for a refusal too: SCHED_OTHER reports priority 0, below the real-time maximum.
    EXPECT_NE(direct.priority, sched_get_priority_max(SCHED_FIFO));
}
