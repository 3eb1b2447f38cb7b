#include "audio/sample_ring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<float> Block(int size, int first)
{
    std::vector<float> b(size);
    for (int k = 0; k < size; ++k) b[k] = static_cast<float>(first + k);
    return b;
}

// 17 blocks of 4096 into a ring of 16 with nothing read: 15 fit, the last two
// are dropped, and a read of 100,000 returns the first 61,440 samples in order.
TEST(SampleRing, OverrunDropsWholeBlocksAndKeepsUnreadData)
{
    SampleRing ring;
    ring.Init(4096, 16);
    int accepted = 0;
    for (int b = 0; b < 17; ++b)
        if (ring.WriteBlock(Block(4096, b * 4096).data())) ++accepted;
    EXPECT_EQ(accepted, 15);
    EXPECT_EQ(ring.Available(), 61440);
    EXPECT_EQ(ring.Largest(), 61439.0f);
    EXPECT_EQ(ring.Smallest(), 0.0f);
    std::vector<float> out(100000, -1.0f);
    ASSERT_EQ(ring.Read(out.data(), 100000), 61440);
    for (int k = 0; k < 61440; ++k) ASSERT_EQ(out[k], static_cast<float>(k));
    EXPECT_EQ(out[61440], -1.0f);
    EXPECT_EQ(ring.Read(out.data(), 10), 0);
}

// Reads that wrap at the end of external storage return the exact sequence.
TEST(SampleRing, WrappedReadsReturnTheSequence)
{
    std::vector<float> storage(4 * 8);
    SampleRing ring;
    ring.Init(4, 8, storage.data());
    int next = 0, expect = 0;
    std::vector<float> out(64);
    const int reads[] = {5, 3, 17, 1, 9, 30, 2};
    for (int round = 0; round < 7; ++round) {
        while (ring.HasRoomForBlock()) {
            ring.WriteBlock(Block(4, next).data());
            next += 4;
        }
        const int got = ring.Read(out.data(), reads[round]);
        ASSERT_EQ(got, std::min(reads[round], next - expect));
        for (int k = 0; k < got; ++k) ASSERT_EQ(out[k], static_cast<float>(expect++));
    }
    EXPECT_GT(next, 32);  // the writes wrapped
    // Blocks written in place through the writer's pointer.
    const int before = ring.Available();
    ring.Read(out.data(), before);
    float* p = ring.WritePointer();
    for (int k = 0; k < 4; ++k) p[k] = -2.0f - k;
    ring.CommitBlock(-5.0f, -2.0f);
    EXPECT_EQ(ring.Smallest(), -5.0f);
    ASSERT_EQ(ring.Read(out.data(), 10), 4);
    EXPECT_EQ(out[3], -5.0f);
}

// One writer thread, one reader thread: every sample arrives once, in order.
TEST(SampleRing, WriterAndReaderThreads)
{
    SampleRing ring;
    ring.Init(64, 8);
    const int blocks = 3000;
    std::thread writer([&] {
        for (int b = 0; b < blocks;) {
            if (ring.WriteBlock(Block(64, b * 64).data()))
                ++b;
            else
                std::this_thread::yield();
        }
    });
    std::vector<float> out(100);
    int expect = 0;
    while (expect < blocks * 64) {
        const int got = ring.Read(out.data(), 100);
        for (int k = 0; k < got; ++k) ASSERT_EQ(out[k], static_cast<float>(expect++));
        if (!got) std::this_thread::yield();
    }
    writer.join();
}

// The reader's reset of the extremes reads 0 at once and is carried out by
// the writer at its next block; a dropped block is marked after the samples
// written before it.
TEST(SampleRing, ExtremesResetAndGapPosition)
{
    SampleRing ring;
    ring.Init(4, 4);
    ring.WriteBlock(Block(4, -10).data());
    ring.WriteBlock(Block(4, 20).data());
    EXPECT_EQ(ring.Largest(), 23.0f);
    EXPECT_EQ(ring.Smallest(), -10.0f);
    ring.RequestExtremesReset();
    EXPECT_EQ(ring.Largest(), 0.0f);
    EXPECT_EQ(ring.Smallest(), 0.0f);
    ring.WriteBlock(Block(4, 1).data());
    EXPECT_EQ(ring.Largest(), 4.0f);
    EXPECT_EQ(ring.Smallest(), 0.0f);
    EXPECT_EQ(ring.LastGapAt(), -1);
    EXPECT_FALSE(ring.WriteBlock(Block(4, 100).data()));  // full: dropped
    EXPECT_EQ(ring.Drops(), 1);
    EXPECT_EQ(ring.LastGapAt(), 12);
    std::vector<float> out(12);
    EXPECT_EQ(ring.Read(out.data(), 12), 12);
    EXPECT_EQ(ring.ReadTotal(), 12);
    EXPECT_EQ(ring.WrittenTotal(), 12);
}

}  // namespace
