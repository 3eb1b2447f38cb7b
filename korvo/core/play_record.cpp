/*
 * Streams samples between float buffers and the wave devices through callbacks that share one
 * static set of atomics with the GUI thread. Configure supplies the capture buffers; PlayLoop and
 * RecStart then close the old device, set up the state and open the new one. From there PlayFill
 * walks the loop buffer block by block, while the record callbacks convert frames, count them
 * across blocks and disarm themselves at the target. No callback closes its device: that takes
 * PlayStop, RecStop or the next start.
 */
#include "korvo/core/play_record.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "audio/sample_convert.h"
#include "audio/wave_device.h"
#include "korvo/core/korvo_messages.h"
#include "platform/message_box.h"

namespace playrec {

namespace {

struct State {
    // configuration (GUI thread, set while no device is open)
    std::atomic<float*> captureLeft{nullptr}, captureRight{nullptr};
    std::atomic<int> capacity{0};
    // Per-start settings; each start copies them into the countdowns silentBlocks and
    // skippedBlocks, which the callbacks use up.
    std::atomic<int> silentBlocksPerStart{1}, skippedBlocksPerStart{1};
    std::atomic<bool> queryInput{false};
    // output
    std::atomic<const float*> playBuffer{nullptr};
    // playPosition is the index of the next sample to send, kept between blocks.
    std::atomic<int> playLength{0}, playPosition{0}, silentBlocks{0};
    // input
    std::atomic<bool> recording{false};
    // In frames except skippedBlocks: target is the length wanted, taken the frames seen so far,
    // delay the D of the delayed record.
    std::atomic<int> skippedBlocks{0}, target{0}, taken{0}, delay{0};
    std::atomic<plat::WindowHandle> notify{plat::kNoWindow};
    // peaks
    std::atomic<float> peakLeft{0.0f}, peakRight{0.0f};
};

// A function-local static is built at the first call, and the language makes that safe when
// several threads call at once.
State& S() {
    static State state;
    return state;
}

// The device of a run stopped: the window that started it ends it.
void DeviceStopped(bool) { plat::PostMessage(S().notify.load(), audio::UM_DEVICE_STOPPED); }

void ShowWaveError() { plat::MessageBox(audio::WaveErrorText(), plat::kBoxOk | plat::kBoxIconError); }

// Frames in a block of the given size, 0 for an unknown format.
int FramesIn(std::uint32_t bytes, int channels, int format) {
    // An incomplete frame at the end is dropped: 4096 bytes of 24-bit stereo give 4096 / 6 = 682
    // frames.
    const int b = BytesPerSample(format);
    if (b == 0 || channels < 1) return 0;
    return static_cast<int>(bytes / static_cast<std::uint32_t>(b * channels));
}

void ClearPeaks() { StorePeaks(0.0f, 0.0f); }

// The record is complete: the flag goes down before the message goes out.
void Complete() {
    // Runs inside a record callback. The release store pairs with the acquire load in RecIsActive,
    // so a thread that sees the flag down also sees the captured samples.
    State& s = S();
    s.taken.store(0, std::memory_order_relaxed);
    s.recording.store(false, std::memory_order_release);
    plat::PostMessage(s.notify.load(), UM_RECORD_COMPLETE);
}

// The delayed record: frame n's delayed channel goes to n - D, the other to n.
int RecInputDelayed(void* block, std::uint32_t bytes, int channels, int format, bool delayRight) {
    State& s = S();
    // Blocks still arrive after the record is complete; this test keeps them out of the capture
    // buffers.
    if (!s.recording.load(std::memory_order_acquire)) return 1;
    if (BytesPerSample(format) == 0) return 1;
    if (s.skippedBlocks.load(std::memory_order_relaxed) > 0) {
        s.skippedBlocks.fetch_sub(1, std::memory_order_relaxed);
        return 1;
    }
    float* delayed = delayRight ? s.captureRight.load() : s.captureLeft.load();
    float* direct = delayRight ? s.captureLeft.load() : s.captureRight.load();
    const int target = s.target.load(std::memory_order_relaxed);
    const int d = s.delay.load(std::memory_order_relaxed);
    const int bps = BytesPerSample(format);
    const int frames = FramesIn(bytes, channels, format);
    const auto* p = static_cast<const std::uint8_t*>(block);
    int n = s.taken.load(std::memory_order_relaxed);
    // With target 4 and D 2, six frames are used. The direct channel stores frames 0 to 3 at 0 to
    // 3, the delayed one frames 2 to 5 at 0 to 3. At n = 5 the test n + 1 >= 6 completes the
    // record.
    for (int i = 0; i < frames; ++i, ++n) {
        const std::uint8_t* frame = p + static_cast<std::size_t>(i) * bps * channels;
        const float left = SampleToFloat(format, frame);
        // A one-channel block supplies its sample for both sides.
        const float right = channels > 1 ? SampleToFloat(format, frame + bps) : left;
        const float later = delayRight ? right : left;
        const float now = delayRight ? left : right;
        if (n >= d) delayed[n - d] = later;
        if (n < target) direct[n] = now;
        if (n + 1 >= target + d) {
            Complete();
            return 1;
        }
    }
    // Reached when the block ran out before the target; the next block goes on from frame n.
    s.taken.store(n, std::memory_order_relaxed);
    return 1;
}

// Opens and starts the input with a callback; 1 when it runs.
int StartInput(int channels, int format, int rate, audio::WaveConsumeProc callback, bool arm) {
    State& s = S();
    // Set before the open so that a device stopping early is already reported to the window.
    audio::WaveSetStoppedProc(&DeviceStopped);
    if (s.queryInput.load() && audio::WaveInQuery(channels, format, rate, 0) != 0) {
        ShowWaveError();
        return 0;
    }
    if (audio::WaveInOpen(channels, format, rate, callback, 0) != 0) {
        ShowWaveError();
        return 0;
    }
    // Armed after the open but before the start, so the first block already counts. Arming later
    // could lose blocks.
    if (arm) s.recording.store(true, std::memory_order_release);
    // WaveInStart reports success with 1, whereas the open and query calls, and WaveOutStart,
    // report it with 0.
    if (audio::WaveInStart() != 1) {
        s.recording.store(false, std::memory_order_release);
        ShowWaveError();
        audio::WaveInClose();
        return 0;
    }
    return 1;
}

}  // namespace

int BytesPerSample(int format) {
    switch (format) {
    case 2: return 2;
    case 3: return 3;
    case 4:
    case 5: return 4;
    default: return 0;
    }
}

float SampleToFloat(int format, const std::uint8_t* p) {
    switch (format) {
    // Full scale is 32767, so 32767 gives exactly 1.0 and -32768 slightly less than -1.0.
    case 2: return static_cast<float>(static_cast<std::int16_t>(sample::Get16(p)) / 32767.0);
    // Get24 delivers the sample in the upper three bytes, hence the 32-bit divisor: 0x400000
    // becomes 0x40000000 and gives 0.5.
    case 3: return static_cast<float>(sample::Get24(p) / 2147483648.0);
    case 4: return static_cast<float>(static_cast<std::int32_t>(sample::Get32(p)) / 2147483648.0);
    case 5: {
        float v;
        // Copied bytewise because p need not be aligned for a float.
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0.0f;
    }
}

void FloatToSample(int format, float x, std::uint8_t* p) {
    switch (format) {
    case 2: sample::Put16(p, sample::ToS16(x)); break;
    case 3: sample::Put24(p, sample::ToS32Near(x)); break;
    case 4: sample::Put32(p, static_cast<std::uint32_t>(sample::ToS32Near(x))); break;
    case 5: std::memcpy(p, &x, 4); break;
    default: break;
    }
}

void Configure(const Capture& capture, const Options& options) {
    State& s = S();
    s.captureLeft.store(capture.left);
    s.captureRight.store(capture.right);
    // Without both buffers the capacity is 0 and RecStart refuses every length, so RecInput needs
    // no null test of its own.
    s.capacity.store(capture.left && capture.right ? std::max(0, capture.capacity) : 0);
    s.silentBlocksPerStart.store(std::max(0, options.silentOutputBlocks));
    s.skippedBlocksPerStart.store(std::max(0, options.skippedInputBlocks));
    s.queryInput.store(options.queryInputFormat);
}

// ---------------------------------------------------------------- output

int PlayLoop(int channels, int format, const float* buffer, int length, int rate) {
    // Comes before the checks, so a refused buffer also ends what was playing.
    PlayStop();
    if (!buffer || length < 1) {
        plat::MessageBox("Nothing to play: the signal is shorter than one sample.", plat::kBoxOk | plat::kBoxIconError);
        return 0;
    }
    State& s = S();
    // Just the pointer is kept: the buffer must stay alive and in place until the output is
    // closed.
    s.playBuffer.store(buffer);
    s.playLength.store(length);
    s.playPosition.store(0);
    s.silentBlocks.store(s.silentBlocksPerStart.load());
    return StartOutput(channels, format, rate, PlayFill);
}

int StartOutput(int channels, int format, int rate, audio::WaveFillProc fill) {
    audio::WaveSetStoppedProc(&DeviceStopped);
    if (audio::WaveOutOpen(channels, format, rate, fill, 0) != 0) {
        ShowWaveError();
        return 0;
    }
    // Here 0 means started. On failure the opened device is closed again, so the caller has
    // nothing to undo.
    if (audio::WaveOutStart() != 0) {
        ShowWaveError();
        audio::WaveOutClose();
        return 0;
    }
    return 1;
}

int PlayFill(void* block, std::uint32_t bytes, int channels, int format) {
    State& s = S();
    auto* p = static_cast<std::uint8_t*>(block);
    const int frames = FramesIn(bytes, channels, format);
    const float* buffer = s.playBuffer.load(std::memory_order_relaxed);
    const int length = s.playLength.load(std::memory_order_relaxed);
    // Silent blocks leave playPosition alone, so the signal still begins at its first sample
    // afterwards.
    if (s.silentBlocks.load(std::memory_order_relaxed) > 0) {
        s.silentBlocks.fetch_sub(1, std::memory_order_relaxed);
        std::memset(block, 0, bytes);
        return 1;
    }
    if (frames == 0 || !buffer || length < 1) {
        // All-zero bytes are silence in the integer formats and in float alike.
        std::memset(block, 0, bytes);
        return 1;
    }
    const int bps = BytesPerSample(format);
    int pos = s.playPosition.load(std::memory_order_relaxed);
    if (pos < 0 || pos >= length) pos = 0;
    // The position wraps inside a block as often as needed: length 3, position 1 and five frames
    // send samples 1, 2, 0, 1, 2, and the next block starts at 0.
    for (int i = 0; i < frames; ++i) {
        const float x = buffer[pos];
        for (int c = 0; c < channels; ++c) {
            FloatToSample(format, x, p);
            p += bps;
        }
        if (++pos >= length) pos = 0;
    }
    s.playPosition.store(pos, std::memory_order_relaxed);
    return 1;
}

void PlayStop() {
    if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
}

// ---------------------------------------------------------------- input

int RecStart(int length, int channels, int rate, int format, plat::WindowHandle notify, int delayFrames,
             bool responseRight) {
    State& s = S();
    ClearPeaks();
    // The input must be closed before the fields below change, as a running callback reads them.
    RecStop();
    s.recording.store(false);
    const int capacity = s.capacity.load();
    // This bound is what keeps the callbacks' writes inside the capture buffers.
    if (length < 1 || length > capacity) {
        plat::MessageBox("The record length must be 1 to " + std::to_string(capacity) + " samples.",
                         plat::kBoxOk | plat::kBoxIconError);
        return 0;
    }
    s.skippedBlocks.store(s.skippedBlocksPerStart.load());
    s.notify.store(notify);
    s.taken.store(0);
    s.target.store(length);
    s.delay.store(std::max(0, delayFrames));
    audio::WaveConsumeProc callback = RecInput;
    // A delay of 0 or less takes the plain callback, which keeps the caller's channel count and
    // reports levels as it records.
    if (delayFrames > 0) {
        callback = responseRight ? RecInputDelayRight : RecInputDelayLeft;
        channels = 2;  // both channels are taken
    }
    return StartInput(channels, format, rate, callback, true);
}

int MonitorStart(int format, int rate, plat::WindowHandle notify) {
    return StartInputWith(2, format, rate, notify, MonitorInput);
}

int StartInputWith(int channels, int format, int rate, plat::WindowHandle notify, audio::WaveConsumeProc callback) {
    State& s = S();
    ClearPeaks();
    RecStop();
    s.recording.store(false);
    s.notify.store(notify);
    // Not armed: a callback that should run here must not depend on the recording flag, as
    // RecInput does. MonitorInput ignores it.
    return StartInput(channels, format, rate, callback, false);
}

void StorePeaks(float left, float right) {
    S().peakLeft.store(left, std::memory_order_relaxed);
    S().peakRight.store(right, std::memory_order_relaxed);
}

plat::WindowHandle NotifyWindow() { return S().notify.load(); }

void RecStop() {
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
}

int MonitorInput(void* block, std::uint32_t bytes, int channels, int format) {
    const int bps = BytesPerSample(format);
    const int frames = FramesIn(bytes, channels, format);
    if (frames == 0) return 1;
    const auto* p = static_cast<const std::uint8_t*>(block);
    // Peaks start at zero for each block, so they show the latest block and hold no earlier
    // maximum.
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < frames; ++i) {
        const std::uint8_t* frame = p + static_cast<std::size_t>(i) * bps * channels;
        left = std::max(left, std::fabs(SampleToFloat(format, frame)));
        if (channels > 1) right = std::max(right, std::fabs(SampleToFloat(format, frame + bps)));
    }
    // With one channel both meters show the same peak.
    StorePeaks(left, channels > 1 ? right : left);
    plat::PostMessage(S().notify.load(), UM_LEVELS_UPDATE);
    return 1;
}

int RecInput(void* block, std::uint32_t bytes, int channels, int format) {
    State& s = S();
    if (!s.recording.load(std::memory_order_acquire)) return 1;
    // Skipped blocks are not stored but still update the levels, so the meters move before the
    // record begins.
    if (s.skippedBlocks.load(std::memory_order_relaxed) > 0) {
        s.skippedBlocks.fetch_sub(1, std::memory_order_relaxed);
        return MonitorInput(block, bytes, channels, format);
    }
    const int bps = BytesPerSample(format);
    const int frames = FramesIn(bytes, channels, format);
    if (frames == 0) return 1;
    float* capLeft = s.captureLeft.load();
    float* capRight = s.captureRight.load();
    const int target = s.target.load(std::memory_order_relaxed);
    const auto* p = static_cast<const std::uint8_t*>(block);
    int n = s.taken.load(std::memory_order_relaxed);
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < frames; ++i) {
        const std::uint8_t* frame = p + static_cast<std::size_t>(i) * bps * channels;
        const float l = SampleToFloat(format, frame);
        capLeft[n] = l;
        left = std::max(left, std::fabs(l));
        // A one-channel record leaves the right capture buffer untouched.
        if (channels > 1) {
            const float r = SampleToFloat(format, frame + bps);
            capRight[n] = r;
            right = std::max(right, std::fabs(r));
        }
        // The rest of the block is dropped: with target 1000 and blocks of 512 frames, the second
        // block stops after 488. This last block sends the completion message and no level update.
        if (++n >= target) {
            Complete();
            return 1;
        }
    }
    s.taken.store(n, std::memory_order_relaxed);
    StorePeaks(left, channels > 1 ? right : left);
    plat::PostMessage(s.notify.load(), UM_LEVELS_UPDATE);
    return 1;
}

// The callback type has no argument for the side, so each side gets its own function.
int RecInputDelayLeft(void* block, std::uint32_t bytes, int channels, int format) {
    return RecInputDelayed(block, bytes, channels, format, false);
}

int RecInputDelayRight(void* block, std::uint32_t bytes, int channels, int format) {
    return RecInputDelayed(block, bytes, channels, format, true);
}

float PeakLeft() { return S().peakLeft.load(std::memory_order_relaxed); }
float PeakRight() { return S().peakRight.load(std::memory_order_relaxed); }
// Clearing the flag makes the record callbacks ignore further blocks but keeps the frame count, so
// setting it again continues at the same place.
void RecSetActive(int on) { S().recording.store(on != 0, std::memory_order_release); }
int RecIsActive() { return S().recording.load(std::memory_order_acquire) ? 1 : 0; }
// Holds until the next RecStart, which sets the delay from its own argument. It does not choose
// the callback, so a plain record stays undelayed.
void RecSetDelay(int frames) { S().delay.store(std::max(0, frames)); }

}  // namespace playrec
