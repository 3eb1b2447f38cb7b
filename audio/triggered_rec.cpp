#include "audio/triggered_rec.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "audio/sample_ring.h"

namespace {

void Move(float* dst, const float* src, int n) {
    if (n > 0) std::memmove(dst, src, sizeof(float) * static_cast<std::size_t>(n));
}

}  // namespace

TriggeredRecorder::TriggeredRecorder(float* scratch, float* result, Clock clock)
    : scratch_(scratch), result_(result), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

void TriggeredRecorder::Start(const TriggerSetup& setup, SampleRing* left, SampleRing* right) {
    setup_ = setup;
    setup_.length = std::max(setup_.length, 1);
    setup_.preDelay = std::clamp(setup_.preDelay, -kTriggerMaxPreDelay, kTriggerMaxPreDelay);
    setup_.averages = std::max(setup_.averages, 1);
    in_ = setup_.inputChannel == 1 ? right : left;
    trig_ = setup_.triggerChannel == 1 ? right : left;
    t_.assign(static_cast<std::size_t>(setup_.length), 0.0f);
    events_ = 0;
    gapSeen_ = -1;
    overrunMessages_ = 0;
    running_ = in_ && trig_ && scratch_ && result_;
    Restart();
}

// The state at Record: history cleared, pre-delay counts set, armed or recording.
void TriggeredRecorder::Restart() {
    const int p = setup_.preDelay;
    u_ = p > 0 ? p : 0;
    h_ = p > 0 ? 0 : -p;
    history_.assign(static_cast<std::size_t>(u_), 0.0f);
    pos_ = 0;
    hasPrev_ = false;
    state_ = setup_.waitForTrigger ? 1 : 0;
    if (trig_) trig_->RequestExtremesReset();
    armTime_ = clock_();
}

// After an event of an average: armed again with fresh extremes and the
// pre-delay's skip count of a new event.
void TriggeredRecorder::Rearm() {
    state_ = 1;
    pos_ = 0;
    h_ = setup_.preDelay < 0 ? -setup_.preDelay : 0;
    if (trig_) trig_->RequestExtremesReset();
    armTime_ = clock_();
}

void TriggeredRecorder::OnOverrun() {
    if (!running_) return;
    // Each block a ring dropped posts one message; those are handled at their
    // place in OnBlock. A message beyond them is a loss the rings never saw.
    ++overrunMessages_;
    if (overrunMessages_ <= in_->Drops()) return;
    Restart();
}

TriggeredRecorder::Outcome TriggeredRecorder::OnBlock() {
    Outcome out = Outcome::Waiting;
    while (running_) {
        int a = std::min(in_->Available(), trig_->Available());
        // Both rings drop together; the input ring tells where.
        const std::int64_t gap = in_->LastGapAt();
        if (gap > gapSeen_ && gap <= in_->ReadTotal() + a) {
            const std::int64_t before = gap - in_->ReadTotal();
            if (before <= 0) {
                gapSeen_ = gap;
                Restart();
                continue;
            }
            a = static_cast<int>(before);
        }
        if (a <= 0) break;
        const Outcome o = Step(a);
        if (o == Outcome::Finished) return o;
        if (o == Outcome::EventDone) out = o;
    }
    return out;
}

void TriggeredRecorder::ReadBoth(int c, float* dst) {
    trig_->Read(t_.data(), c);
    if (in_ == trig_) std::copy(t_.begin(), t_.begin() + c, dst);
    else in_->Read(dst, c);
}

void TriggeredRecorder::KeepHistory(const float* x, int c) {
    const int u = u_;
    if (u <= 0 || c <= 0) return;
    float* hist = history_.data();
    if (c >= u) {
        std::copy(x + (c - u), x + c, hist);
    } else {
        Move(hist, hist + c, u - c);
        std::copy(x, x + c, hist + (u - c));
    }
}

int TriggeredRecorder::Rising(float threshold, int from, int c) const {
    for (int o = std::max(from, hasPrev_ ? 0 : 1); o < c; ++o)
        if (T(o - 1) < threshold && threshold <= T(o)) return o;
    return -1;
}

int TriggeredRecorder::Falling(float threshold, int from, int c) const {
    for (int o = std::max(from, hasPrev_ ? 0 : 1); o < c; ++o)
        if (T(o - 1) > threshold && threshold >= T(o)) return o;
    return -1;
}

// The trigger at index o of this step's c input samples (now at scratch[0, c)):
// the start of the event at scratch index 0.
void TriggeredRecorder::Assemble(int o, int c) {
    const int L = setup_.length;
    float* x = scratch_;
    if (u_ == 0 && h_ == 0) {
        Move(x, x + o, c - o);
        pos_ = c - o;
    } else if (u_ == 0) {
        o += h_;
        if (o < c) {
            Move(x, x + o, c - o);
            pos_ = c - o;
            h_ = 0;
        } else {
            h_ = o - c;
            pos_ = 0;
        }
    } else if (u_ < o) {
        Move(x, x + (o - u_), c - o + u_);
        pos_ = c - o + u_;
    } else {
        // The event begins n samples before this step; a pre-delay longer
        // than the event fills it from the history alone (k = L, w = 0).
        const int n = u_ - o;
        const int k = std::min(n, L);
        const int w = std::min(c, L - k);
        Move(x + k, x, w);
        std::copy(history_.end() - n, history_.end() - n + k, x);
        pos_ = w + k;
    }
    state_ = 0;
}

TriggeredRecorder::Outcome TriggeredRecorder::Step(int a) {
    const int L = setup_.length;
    const int c = std::min(L - pos_, a);
    const float V = setup_.level;
    const float W = 0.99f * V;
    const bool minus = setup_.slopeMinus != 0;

    // Every waiting state ends after the waiting time; the event is then
    // recorded without trigger, starting with this block.
    if ((state_ == 1 || state_ >= 3) &&
        static_cast<double>(clock_() - armTime_) > static_cast<double>(setup_.waitSeconds))
        state_ = 0;
    if (state_ == 1) {
        if (V >= 0 && trig_->Largest() >= V) state_ = 3;
        else if (V < 0 && trig_->Smallest() <= V) state_ = 5;
    }

    if (state_ == 0) {
        float* dst = scratch_ + pos_;
        ReadBoth(c, dst);
        if (h_ > 0) {
            if (h_ < c) {
                Move(dst, dst + h_, c - h_);
                pos_ += c - h_;
                h_ = 0;
            } else {
                h_ -= c;
            }
        } else {
            pos_ += c;
        }
    } else if (state_ == 1) {
        ReadBoth(c, scratch_);
        KeepHistory(scratch_, c);
        prevT_ = t_[static_cast<std::size_t>(c - 1)];
        hasPrev_ = true;
        return Outcome::Waiting;
    } else {
        // States 3-6: search the trigger channel; the input channel's samples
        // go to the scratch after the search.
        trig_->Read(t_.data(), c);
        int o = -1;
        switch (state_) {
        case 3:
            o = Rising(V, 0, c);
            if (o >= 0 && minus) {
                o = Falling(W, o, c);
                if (o < 0) state_ = 4;
            }
            break;
        case 4: o = Falling(W, 0, c); break;
        case 5:
            o = Falling(V, 0, c);
            if (o >= 0 && !minus) {
                o = Rising(W, o, c);
                if (o < 0) state_ = 6;
            }
            break;
        default: o = Rising(W, 0, c); break;
        }
        if (in_ == trig_) std::copy(t_.begin(), t_.begin() + c, scratch_);
        else in_->Read(scratch_, c);
        prevT_ = t_[static_cast<std::size_t>(c - 1)];
        hasPrev_ = true;
        if (o < 0) {
            // Still waiting: these samples precede a trigger in a later block.
            KeepHistory(scratch_, c);
            return Outcome::Waiting;
        }
        Assemble(o, c);
    }
    if (c > 0) {
        prevT_ = t_[static_cast<std::size_t>(c - 1)];
        hasPrev_ = true;
    }

    if (pos_ < L) return Outcome::Waiting;
    ++events_;
    pos_ = 0;
    if (!setup_.waitForTrigger) {
        std::copy(scratch_, scratch_ + L, result_);
        return Outcome::Finished;
    }
    if (events_ == 1) std::copy(scratch_, scratch_ + L, result_);
    else
        for (int i = 0; i < L; ++i) result_[i] += scratch_[i];
    if (events_ >= setup_.averages) return Outcome::Finished;
    Rearm();
    return Outcome::EventDone;
}

int TriggeredRecorder::Finish(float fullScaleMv, float gain) {
    running_ = false;
    const int n = events_;
    events_ = 0;
    if (n <= 0) return 0;
    const float s = fullScaleMv / gain / 1000.0f / static_cast<float>(n);
    for (int i = 0; i < setup_.length; ++i) result_[i] *= s;
    return n;
}
