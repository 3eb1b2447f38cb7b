#include <gtest/gtest.h>

#include <atomic>

#include "platform/sync.h"

TEST(Sync, AutoResetReleasesOneWaitAndManualStaysSet) {
    plat::Event autoEv(plat::Event::Mode::AutoReset);
    autoEv.Set();
    EXPECT_TRUE(autoEv.Wait(0));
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
        plat::Thread t;
        ASSERT_TRUE(t.Start([&] {
            go.Wait();
            seen = 1;
            done.Set();
        }));
        EXPECT_TRUE(t.Running());
        go.Set();
        EXPECT_TRUE(done.Wait(5000));
    }
    EXPECT_EQ(seen, 1);
}
