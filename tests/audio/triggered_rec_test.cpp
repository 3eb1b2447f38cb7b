// The triggered recorder over hand-made blocks written into two rings, with a
// clock the test sets. The input channel (right) carries its own sample index,
// so the first sample of an event tells where the event began; the trigger
// channel (left) carries the crossings.
#include "audio/triggered_rec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/sample_ring.h"

namespace {

struct Feed {
    explicit Feed(int blockSize, int totalBlocks, int length = 1000)
        : block(blockSize), scratch(static_cast<std::size_t>(length)), result(static_cast<std::size_t>(length)),
          rec(scratch.data(), result.data(), [this] { return now; }) {
        left.Init(blockSize, 16);
        right.Init(blockSize, 16);
        trigger.assign(static_cast<std::size_t>(blockSize * totalBlocks), 0.0f);
        setup.length = length;
        setup.inputChannel = 1;
        setup.triggerChannel = 0;
        setup.level = 0.1f;
        setup.waitSeconds = 100.0f;
    }
    void Start() { rec.Start(setup, &left, &right); }
    // The trigger channel steps to each value at its index and holds it, as a
    // real signal does; 0 before the first step.
    void Hold(const std::map<int, float>& steps) {
        for (auto [i, v] : steps)
            for (std::size_t k = static_cast<std::size_t>(i); k < trigger.size(); ++k) trigger[k] = v;
    }
    // Writes block b of both channels and lets the recorder read it.
    TriggeredRecorder::Outcome Block(int b) {
        std::vector<float> in(static_cast<std::size_t>(block));
        for (int k = 0; k < block; ++k) in[static_cast<std::size_t>(k)] = static_cast<float>(b * block + k);
        EXPECT_TRUE(left.WriteBlock(trigger.data() + static_cast<std::size_t>(b * block)));
        EXPECT_TRUE(right.WriteBlock(in.data()));
        return rec.OnBlock();
    }
    // Feeds blocks from `first` until the recorder finishes; the block count fed.
    int RunUntilFinished(int first = 0) {
        const int blocks = static_cast<int>(trigger.size()) / block;
        for (int b = first; b < blocks; ++b)
            if (Block(b) == TriggeredRecorder::Outcome::Finished) return b + 1;
        return -1;
    }
    // The event is a run of consecutive indices: its first one, or -1.
    float EventStart() const {
        for (int k = 1; k < setup.length; ++k)
            if (result[static_cast<std::size_t>(k)] != result[0] + static_cast<float>(k)) return -1.0f;
        return result[0];
    }

    int block;
    std::vector<float> trigger;
    std::vector<float> scratch, result;  // exactly one event each: a write past it is an overrun
    std::int64_t now = 0;
    TriggeredRecorder rec;
    SampleRing left, right;
    TriggerSetup setup;
};

struct TriggerCase {
    std::string name;
    float level;
    int slopeMinus;
    int preDelay;
    std::map<int, float> trigger;  // index -> value; 0 elsewhere
    float expectedStart;
};

// Level, slope and hysteresis (0.99 of the level) and the pre-delay, each
// start worked out by hand. Blocks of 1024; the event is 1000 samples.
TEST(TriggeredRecorder, StartsTheEventWhereTheTriggerAndPreDelaySay) {
    const std::vector<TriggerCase> cases = {
        {"0.1 Plus: first sample at or above the level", 0.1f, 0, 0, {{1300, 0.05f}, {1301, 0.1f}}, 1301},
        // After the rise, 0.0995 is still above 0.099; 0.0985 is the falling crossing.
        {"0.1 Minus: falls through the hysteresis", 0.1f, 1, 0,
         {{1301, 0.2f}, {1302, 0.2f}, {2100, 0.0995f}, {2101, 0.0985f}}, 2101},
        {"-0.1 Minus: first sample at or below the level", -0.1f, 1, 0, {{1301, -0.1f}}, 1301},
        {"-0.1 Plus: rises through the hysteresis", -0.1f, 0, 0,
         {{1301, -0.2f}, {1302, -0.2f}, {2100, -0.0995f}, {2101, -0.0985f}}, 2101},
        // Pre-delay 500, trigger at index 200 of block 1: 300 samples of history first.
        {"pre-delay 500, trigger at 200 of a block", 0.1f, 0, 500, {{1224, 0.5f}}, 724},
        {"pre-delay 500, trigger at 800 of a block", 0.1f, 0, 500, {{1824, 0.5f}}, 1324},
        // The 500 samples dropped after the trigger run into the next block.
        {"pre-delay -500 across a block boundary", 0.1f, 0, -500, {{1824, 0.5f}}, 2324},
        {"crossing between two blocks", 0.1f, 0, 0, {{1023, 0.0f}, {1024, 0.5f}}, 1024},
        {"crossing between two blocks, with history", 0.1f, 0, 100, {{2047, 0.0f}, {2048, 0.5f}}, 1948},
        // The falling crossing comes a block after the rising one: the history
        // holds the samples just before it, read while searching.
        {"0.1 Minus with history across blocks", 0.1f, 1, 100,
         {{1301, 0.2f}, {2100, 0.0995f}, {2101, 0.0985f}}, 2001},
        // A pre-delay longer than the event: the event is the first 1000 of
        // the 1500 samples before the trigger, and nothing is written past it.
        {"pre-delay 1500 > event, trigger at 0 of a block", 0.1f, 0, 1500, {{3072, 0.5f}}, 1572},
        {"pre-delay 1500 > event, trigger at 952 of a block", 0.1f, 0, 1500, {{3000, 0.5f}}, 1500},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Feed f(1024, 8);
        f.Hold(tc.trigger);
        f.setup.level = tc.level;
        f.setup.slopeMinus = tc.slopeMinus;
        f.setup.preDelay = tc.preDelay;
        f.Start();
        ASSERT_GT(f.RunUntilFinished(), 0);
        EXPECT_EQ(f.rec.Finish(1000.0f, 1.0f), 1);
        EXPECT_EQ(f.EventStart(), tc.expectedStart);
    }
}

// A pre-delay longer than the samples read before the trigger takes the
// history of several blocks, in time order.
TEST(TriggeredRecorder, HistorySpansSmallBlocks) {
    Feed f(256, 16);
    f.Hold({{1500, 0.5f}});
    f.setup.preDelay = 700;
    f.Start();
    ASSERT_GT(f.RunUntilFinished(), 0);
    f.rec.Finish(1000.0f, 1.0f);
    EXPECT_EQ(f.EventStart(), 800.0f);
}

// The waiting time counts whole seconds and ends every waiting state: armed
// below the level (1); a level reached but never crossed, held by a DC offset
// (3, 5); a first crossing whose return through the hysteresis never comes
// (4, 6). Blocks of 256; the steps at 300 fall in the second block.
TEST(TriggeredRecorder, TimeOutRecordsUntriggeredInEveryWaitingState) {
    struct Case {
        std::string name;
        float level;
        int slopeMinus;
        std::map<int, float> trigger;
        int state;  // held after two blocks
    };
    const std::vector<Case> cases = {
        {"armed below the level", 0.1f, 0, {}, 1},
        {"0.1 Plus, held at 0.5 from the start", 0.1f, 0, {{0, 0.5f}}, 3},
        {"0.1 Minus, risen to 0.2 and held there", 0.1f, 1, {{300, 0.2f}}, 4},
        {"-0.1 Minus, held at -0.5 from the start", -0.1f, 1, {{0, -0.5f}}, 5},
        {"-0.1 Plus, fallen to -0.2 and held there", -0.1f, 0, {{300, -0.2f}}, 6},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Feed f(256, 16);
        f.Hold(tc.trigger);
        f.setup.level = tc.level;
        f.setup.slopeMinus = tc.slopeMinus;
        f.setup.waitSeconds = 5.0f;
        f.Start();
        f.Block(0);
        f.Block(1);
        EXPECT_EQ(f.rec.State(), tc.state);
        f.now = 5;  // not more than the waiting time
        EXPECT_EQ(f.Block(2), TriggeredRecorder::Outcome::Waiting);
        EXPECT_EQ(f.rec.State(), tc.state);
        f.now = 6;
        EXPECT_EQ(f.RunUntilFinished(3), 7);  // blocks 3-6 hold the 1000 samples
        EXPECT_EQ(f.rec.Finish(1000.0f, 1.0f), 1);
        EXPECT_EQ(f.EventStart(), 768.0f);
    }
}

// Without "Wait for trigger" one event is taken from the first block on, and
// the number of averages is ignored.
TEST(TriggeredRecorder, WithoutTriggerOneEventFromTheFirstBlock) {
    Feed f(256, 16);
    f.setup.waitForTrigger = 0;
    f.setup.averages = 3;
    f.Start();
    EXPECT_EQ(f.rec.State(), 0);
    EXPECT_EQ(f.RunUntilFinished(), 4);
    EXPECT_EQ(f.rec.Finish(1000.0f, 1.0f), 1);
    EXPECT_EQ(f.EventStart(), 0.0f);
}

// Averages 3, stopped after two events: (sum / 2) x F / G / 1000. Each event
// is re-armed with fresh extremes and its own skip count.
TEST(TriggeredRecorder, AveragesTheEventsTakenAndScalesToVolts) {
    Feed f(256, 40);
    for (std::size_t k = 1000; k < 1100; ++k) f.trigger[k] = 0.5f;
    for (std::size_t k = 5000; k < 5100; ++k) f.trigger[k] = 0.5f;
    f.setup.averages = 3;
    f.setup.preDelay = -20;
    f.Start();
    std::vector<TriggeredRecorder::Outcome> outcomes;
    for (int b = 0; b < 40; ++b) {
        const auto o = f.Block(b);
        if (o != TriggeredRecorder::Outcome::Waiting) outcomes.push_back(o);
    }
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1], TriggeredRecorder::Outcome::EventDone);
    EXPECT_EQ(f.rec.State(), 1);
    EXPECT_EQ(f.rec.Finish(2000.0f, 2.0f), 2);
    // Events from 1020 and 5020: ((1020 + k) + (5020 + k)) / 2 x 2000 / 2 / 1000.
    for (int k : {0, 1, 500, 999}) EXPECT_FLOAT_EQ(f.result[static_cast<std::size_t>(k)], (6040.0f + 2 * k) / 2);
    EXPECT_EQ(f.rec.Finish(2000.0f, 2.0f), 0);  // nothing left to hand over
}

// A block the ring dropped inside an event: the event is dropped and the
// next trigger begins it again, so no record holds the splice. Its message
// is then not taken for a second loss.
TEST(TriggeredRecorder, DroppedBlockInsideAnEventYieldsNoSplicedRecord) {
    Feed f(256, 40);
    for (std::size_t k = 300; k < 400; ++k) f.trigger[k] = 0.5f;
    for (std::size_t k = 3000; k < 3100; ++k) f.trigger[k] = 0.5f;
    f.Start();
    f.Block(0);
    f.Block(1);
    f.Block(2);
    EXPECT_EQ(f.rec.State(), 0);  // assembling
    // The writer finds no room for block 3: both rings drop it, as the bridge does.
    f.left.NoteDropped();
    f.right.NoteDropped();
    EXPECT_EQ(f.RunUntilFinished(4), 16);
    f.rec.OnOverrun();
    f.rec.Finish(1000.0f, 1.0f);
    EXPECT_EQ(f.EventStart(), 3000.0f);
}

// A loss the rings never saw (the sound card's own overflow) drops the event
// being assembled: armed again, or recording again from the next block.
TEST(TriggeredRecorder, OverrunMessageRestartsTheEvent) {
    for (const int wait : {1, 0}) {
        SCOPED_TRACE(wait);
        Feed f(256, 40);
        for (std::size_t k = 300; k < 400; ++k) f.trigger[k] = 0.5f;
        for (std::size_t k = 3000; k < 3100; ++k) f.trigger[k] = 0.5f;
        f.setup.waitForTrigger = wait;
        f.Start();
        f.Block(0);
        f.Block(1);
        f.Block(2);
        f.rec.OnOverrun();
        EXPECT_EQ(f.rec.State(), wait ? 1 : 0);
        EXPECT_GT(f.RunUntilFinished(3), 0);
        f.rec.Finish(1000.0f, 1.0f);
        EXPECT_EQ(f.EventStart(), wait ? 3000.0f : 768.0f);
    }
}

}  // namespace
