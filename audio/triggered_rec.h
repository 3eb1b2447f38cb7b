// Triggered recording of a fixed length of one input channel, window-free:
// the streaming input fills two SampleRings (left, right), and on every
// UM_INPUT_BLOCK_READY the owner calls OnBlock, which reads what the rings
// hold and decides which samples become the event. An event starts at a
// trigger on either channel (level, slope, a 0.99 hysteresis for the second
// crossing), optionally with a pre-delay (a history of the samples before the
// trigger, or a number of samples skipped after it), or untriggered after a
// waiting time in whole seconds. Several events are averaged; Finish scales
// the sum to volts at the input.
//
// The clock is passed in (whole seconds), so tests never wait. The history
// belongs to the recorder; the scratch (one event) and the result (the sum)
// are buffers the owner passes, each at least `length` floats.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class SampleRing;

struct TriggerSetup {
    int length = 65536;        // samples of one event, 1 ... scratch size
    int inputChannel = 0;      // 0 left, 1 right
    int triggerChannel = 0;    // 0 left, 1 right
    int slopeMinus = 0;        // 0 "Plus", 1 "Minus"
    float level = 0.001f;      // trigger level, fraction of full scale, -1 ... 1
    int preDelay = 0;          // samples, -2000 ... 2000 (longer than length: the event ends before the trigger)
    float waitSeconds = 5.0f;  // an armed wait ends after more whole seconds than this
    int waitForTrigger = 1;
    int averages = 1;          // events to average, 1 ... 1000
};

inline constexpr int kTriggerMaxPreDelay = 2000;

class TriggeredRecorder {
public:
    using Clock = std::function<std::int64_t()>;  // whole seconds
    enum class Outcome { Waiting, EventDone, Finished };

    // An empty clock reads the system's time.
    TriggeredRecorder(float* scratch, float* result, Clock clock = {});

    // Begins a run over the rings of the streaming input (left, right). The
    // rings may be (re)initialised by the stream's start after this.
    void Start(const TriggerSetup& setup, SampleRing* left, SampleRing* right);
    // Reads everything the rings hold. Finished: the last event is in (one
    // event without "Wait for trigger", else the set number of averages); the
    // owner then calls Finish. EventDone: an event was added, more to come.
    Outcome OnBlock();
    // UM_INPUT_OVERRUN: input was lost. A block the ring dropped is found at
    // its place by OnBlock; any other loss drops the event being assembled and
    // begins it again (armed, or from the next block without trigger).
    void OnOverrun();
    // Scales the result to volts at the input: x (fullScaleMv / gain / 1000 /
    // events), single precision; ends the run. Returns the number of events
    // averaged (0: nothing to hand over, the result untouched).
    int Finish(float fullScaleMv, float gain);
    // Ends the run without a result (an unfinished event is lost).
    void Stop() { running_ = false; }

    bool Running() const { return running_; }
    int Events() const { return events_; }
    // 0 recording, 1 armed, 3 ... 6 searching a crossing (2 is transient).
    int State() const { return state_; }
    const TriggerSetup& Setup() const { return setup_; }

private:
    Outcome Step(int available);
    void Restart();
    void Rearm();
    // Reads c samples of the trigger channel into t_ and of the input channel
    // to dst (the same samples when the channels agree).
    void ReadBoth(int c, float* dst);
    void KeepHistory(const float* x, int c);
    float T(int i) const { return i < 0 ? prevT_ : t_[static_cast<std::size_t>(i)]; }
    int Rising(float threshold, int from, int c) const;
    int Falling(float threshold, int from, int c) const;
    void Assemble(int o, int c);

    float* scratch_;
    float* result_;
    Clock clock_;
    TriggerSetup setup_;
    SampleRing* in_ = nullptr;
    SampleRing* trig_ = nullptr;
    std::vector<float> history_;  // the last u samples of the input channel, in time order
    std::vector<float> t_;        // the trigger channel's samples of one step
    int u_ = 0, h_ = 0, pos_ = 0, events_ = 0, state_ = 0;
    std::int64_t armTime_ = 0;
    float prevT_ = 0.0f;  // the trigger channel's last sample before this step
    bool hasPrev_ = false;
    bool running_ = false;
    std::int64_t gapSeen_ = -1;
    int overrunMessages_ = 0;
};
