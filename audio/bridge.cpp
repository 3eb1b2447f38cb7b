/*
 * Plays and records audio through device callbacks that share one Bridge object, gB. A start
 * function resets the fields its run uses, opens the device with a fill or consume callback and
 * then starts it. The callbacks convert between device bytes and floats, carry their position from
 * buffer to buffer, and the recording ones post messages to the run's window when levels, a block
 * or a whole measurement are ready. They return 1 to go on and 0 once a limited run is over. As
 * positions, flags and peaks exist once, two recordings or two playbacks cannot overlap.
 */
#include "audio/bridge.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "audio/generator.h"
#include "audio/noise.h"
#include "audio/sample_convert.h"
#include "audio/sample_ring.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "platform/post.h"

namespace {

constexpr int kBufferFrames = audio::kWaveFramesPerBuffer;
constexpr int kRingBlocks = 16;
constexpr int kSweepLead = 4096;

// Everything the callbacks share with the start functions. Values a start
// sets before the device starts are plain; what crosses threads while a run
// goes on (flags, positions, counters, peaks) is atomic.
struct Bridge {
    // The record and signal buffers belong to the caller of AudioBridgeSetBuffers and must outlive
    // any run; the average arrays are owned here.
    float* recordLeft = nullptr;
    float* recordRight = nullptr;
    float* signal = nullptr;
    std::unique_ptr<float[]> averageLeft, averageRight;

    std::atomic<plat::WindowHandle> window{0};

    // Playback.
    const float* table = nullptr;
    int tableLength = 0;
    // Next table frame to play, kept between buffers so the table length need not be a multiple of
    // the buffer length.
    std::atomic<int> playPosition{0};
    std::atomic<int> periodsPlayed{0};
    int periodLimit = 0;

    // Recording.
    int recordLength = 0;  // block length N or period P
    // Next frame of the block or period; the delayed block input lets it run past the block
    // length, up to recordLength + delay.
    std::atomic<int> writePosition{0};
    // Periods completed. In periodic averaging, period 0 is a lead-in that is not summed; in a
    // sweep, period 0 already counts.
    std::atomic<int> periodCount{0};
    int averages = 1;
    std::atomic<bool> stopRequest{false};
    // Buffers still to be passed over after arming, before recording begins.
    std::atomic<int> skip{0};
    std::atomic<bool> armed{false};
    bool aligned = false;
    int ratio = 1;
    // Buffers that went by without being recorded; aligned block input takes its phase from this
    // count.
    std::atomic<int> bufferCount{0};
    int delay = 0;
    std::atomic<bool> finished{false};
    SampleRing* ringLeft = nullptr;
    SampleRing* ringRight = nullptr;
    // The overflow count last seen, so that a change, not the total, raises a message.
    std::uint32_t overflowBase = 0;

    // Peaks: the reader asks for a reset, the writer honours it before it
    // tracks the next block.
    std::atomic<float> peakLeft{0.0f};
    std::atomic<float> peakRight{0.0f};
    std::atomic<bool> peakReset{false};
    float trackLeft = 0.0f, trackRight = 0.0f;  // writer only

    // A recorded sample at full scale since the measurement's start.
    std::atomic<bool> fullScale{false};
};

Bridge gB;

void DefaultPost(plat::WindowHandle window, unsigned msg) { plat::PostMessage(window, msg, 0, 0); }
// Holds a callable function at all times, since AudioSetPostProc replaces null by the default;
// Post can therefore call it without a test.
std::atomic<AudioPostProc> gPost{&DefaultPost};

void Post(unsigned msg) { gPost.load()(gB.window.load(), msg); }

// Codes 2 to 4 are their own byte count; code 5 is a 4-byte float.
int BytesPerSample(int code) { return code == 5 ? 4 : code; }

int FramesIn(std::uint32_t bytes, int channels, int code) {
    const int frameBytes = BytesPerSample(code) * std::max(channels, 1);
    // A bad format gives 0 frames, so the callers' loops do not run. Bytes short of a full frame
    // are dropped: 1000 bytes of 3-byte stereo make 166 frames.
    if (code < 2 || code > 5 || channels < 1 || channels > 2) return 0;
    return static_cast<int>(bytes / static_cast<std::uint32_t>(frameBytes));
}

void RequestPeakReset() {
    gB.peakLeft.store(0.0f);
    gB.peakRight.store(0.0f);
    // The tracked maxima belong to the callback thread, so they are not touched here; the flag
    // asks BeginTracking to clear them.
    gB.peakReset.store(true);
}

// Writer side: starts a fresh tracking when a reset was asked for or `fresh`.
void BeginTracking(bool fresh) {
    // The exchange stands first so that a pending request is consumed even when `fresh` is true.
    // With the operands swapped it would stay set and clear the maxima in the middle of a later
    // block.
    if (gB.peakReset.exchange(false) || fresh) gB.trackLeft = gB.trackRight = 0.0f;
}

// Writer side: a recorded frame with a sample at full scale marks the run.
void NoteFullScale(float l, float r) {
    // Either polarity counts, and the flag stays set until the next recording start clears it.
    if (std::fabs(l) >= kAudioFullScale || std::fabs(r) >= kAudioFullScale) gB.fullScale.store(true);
}

void StorePeaks(int channels) {
    gB.peakLeft.store(gB.trackLeft);
    // A mono run shows its one level on both sides.
    gB.peakRight.store(channels == 1 ? gB.trackLeft : gB.trackRight);
}

// An input overflow the sound card reported since the run began counts like
// a full ring.
void CheckOverflow() {
    const std::uint32_t n = audio::WaveInOverflowCount();
    // Several overflows between two buffers give a single message, as the new count becomes the
    // base. Testing for inequality also holds when the counter wraps.
    if (n != gB.overflowBase) {
        gB.overflowBase = n;
        Post(UM_INPUT_OVERRUN);
    }
}

// The device of a run stopped: the run's window ends it (either side, since
// a run that plays and records needs both).
void DeviceStopped(bool) { Post(audio::UM_DEVICE_STOPPED); }

int ShowErrorAndFail(bool closeOut, bool closeIn) {
    // Returns 0 in the end so that a start function can close, report and fail in one statement.
    const std::string text = audio::WaveErrorText();  // before a close can replace it
    if (closeIn && audio::WaveIsInputOpen()) audio::WaveInClose();
    if (closeOut && audio::WaveIsOutputOpen()) audio::WaveOutClose();
    plat::MessageBox(text);
    return 0;
}

// Opens the input with a consume callback and starts it; on any failure shows
// the error, closes the input and returns 0.
int OpenAndStartInput(int channels, int code, int rate, audio::WaveConsumeProc consume, bool query) {
    // WaveInStart is left to the caller, through StartInput or directly, so that a run can be
    // armed or the output opened in between. Query and open report failure by a nonzero result.
    audio::WaveSetStoppedProc(&DeviceStopped);
    if (query && audio::WaveInQuery(channels, code, rate, 0)) return ShowErrorAndFail(false, true);
    if (audio::WaveInOpen(channels, code, rate, consume, 0)) return ShowErrorAndFail(false, true);
    // Taken after the open, so overflows from before this run are not reported in it.
    gB.overflowBase = audio::WaveInOverflowCount();
    return 1;
}

int StartInput() {
    // Unlike the open calls and WaveOutStart, this one reports failure by zero.
    if (!audio::WaveInStart()) {
        gB.armed.store(false);
        return ShowErrorAndFail(false, true);
    }
    return 1;
}

bool ValidFormat(int channels, int code) { return channels >= 1 && channels <= 2 && code >= 2 && code <= 5; }

}  // namespace

// ---- Buffers and posting ----------------------------------------------------------

bool AudioBridgeSetBuffers(float* recordLeft, float* recordRight, float* signal) {
    gB.recordLeft = recordLeft;
    gB.recordRight = recordRight;
    gB.signal = signal;
    // The average arrays are allocated once; later calls just exchange the caller's pointers.
    if (!gB.averageLeft) {
        try {
            gB.averageLeft = std::make_unique<float[]>(kAudioAverageFrames);
            gB.averageRight = std::make_unique<float[]>(kAudioAverageFrames);
        } catch (const std::bad_alloc&) {
            // If the second allocation throws, the first is given up too. The start functions test
            // averageLeft alone and rely on it standing for both.
            gB.averageLeft.reset();
            gB.averageRight.reset();
            return false;
        }
    }
    return true;
}

const float* AudioAverageLeft() { return gB.averageLeft.get(); }
const float* AudioAverageRight() { return gB.averageRight.get(); }

void AudioSetPostProc(AudioPostProc post) { gPost.store(post ? post : &DefaultPost); }

// ---- Conversion ---------------------------------------------------------------------

void AudioReadFrame(const std::uint8_t* buffer, int code, int channels, int frame, float& left, float& right) {
    const int b = BytesPerSample(code);
    // Widening the frame number first keeps the byte offset from overflowing an int.
    const std::uint8_t* p = buffer + static_cast<std::size_t>(frame) * b * channels;
    float v[2] = {0.0f, 0.0f};
    for (int c = 0; c < channels && c < 2; ++c, p += b) {
        switch (code) {
        case 2: v[c] = sample::FromS16(static_cast<std::int16_t>(sample::Get16(p))); break;
        case 3: v[c] = sample::FromS32(sample::Get24(p)); break;
        case 4: v[c] = sample::FromS32(static_cast<std::int32_t>(sample::Get32(p))); break;
        // memcpy avoids a misaligned read. Float samples are taken as they are, without a limit at
        // full scale.
        default: std::memcpy(&v[c], p, 4); break;
        }
    }
    left = v[0];
    // Mono is copied to the right, so callers can use both values whatever the channel count.
    right = channels == 1 ? v[0] : v[1];
}

namespace {
// One value to every channel of a frame. 16-bit values round unless
// `truncate16`; 24- and 32-bit values round when `round32`, else truncate.
void WriteFrame(std::uint8_t* buffer, int code, int channels, int frame, float x, bool truncate16, bool round32) {
    // The sample is converted once and its bytes are then repeated for each channel, which keeps
    // the channels identical.
    const int b = BytesPerSample(code);
    std::uint8_t bytes[4] = {};
    switch (code) {
    case 2: sample::Put16(bytes, truncate16 ? sample::ToS16Trunc(x) : sample::ToS16(x)); break;
    case 3: sample::Put24(bytes, round32 ? sample::ToS32Round(x) : sample::ToS32Trunc(x)); break;
    case 4: sample::Put32(bytes, static_cast<std::uint32_t>(round32 ? sample::ToS32Round(x) : sample::ToS32Trunc(x))); break;
    default: std::memcpy(bytes, &x, 4); break;
    }
    std::uint8_t* p = buffer + static_cast<std::size_t>(frame) * b * channels;
    for (int c = 0; c < channels; ++c, p += b) std::memcpy(p, bytes, static_cast<std::size_t>(b));
}
}  // namespace

void AudioWriteFrame(std::uint8_t* buffer, int code, int channels, int frame, float x, bool round) {
    // 16-bit output rounds here in any case; `round` decides for 24- and 32-bit values and has no
    // effect on floats.
    WriteFrame(buffer, code, channels, frame, x, false, round);
}

// ---- Playback ------------------------------------------------------------------------

int AudioPlayLoopFill(void* buffer, std::uint32_t bytes, int channels, int code) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    int pos = gB.playPosition.load();
    for (int i = 0; i < frames; ++i) {
        // Without a table this plays silence. With a table of 1000 frames, a buffer of 1024 plays
        // 0 to 999 and then 0 to 23, and the next one goes on at 24.
        AudioWriteFrame(out, code, channels, i, gB.tableLength > 0 ? gB.table[pos] : 0.0f, false);
        if (++pos >= gB.tableLength) pos = 0;
    }
    gB.playPosition.store(pos);
    return 1;
}

namespace {
// On-the-fly noise: every value truncated towards zero.
int NoiseFill(void* buffer, std::uint32_t bytes, int channels, int code, bool pink) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    // Read once per buffer, so a level change takes effect from the next buffer on.
    const float level = GenGetLevel();
    for (int i = 0; i < frames; ++i) {
        const float x = pink ? level * RngPink() : level * static_cast<float>(RngUniform() - 0.5);
        WriteFrame(out, code, channels, i, x, true, false);
    }
    return 1;
}
}  // namespace

int AudioPlayWhiteFill(void* buffer, std::uint32_t bytes, int channels, int code) {
    return NoiseFill(buffer, bytes, channels, code, false);
}

int AudioPlayPinkFill(void* buffer, std::uint32_t bytes, int channels, int code) {
    return NoiseFill(buffer, bytes, channels, code, true);
}

int AudioPlayPeriodsFill(void* buffer, std::uint32_t bytes, int channels, int code) {
    // The limit is tested at the start of a buffer, so the buffer that ends the last period is
    // filled up from the table's beginning. With 2 periods of 1000 and buffers of 1024, the second
    // buffer reaches 2048 frames and the third call ends playback.
    if (gB.periodsPlayed.load() >= gB.periodLimit || gB.tableLength < 1) {
        std::memset(buffer, 0, bytes);  // a prefill past the end plays silence
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    int pos = gB.playPosition.load();
    for (int i = 0; i < frames; ++i) {
        AudioWriteFrame(out, code, channels, i, gB.table[pos], true);
        if (++pos >= gB.tableLength) {
            pos = 0;
            gB.periodsPlayed.fetch_add(1);
        }
    }
    gB.playPosition.store(pos);
    return 1;
}

int AudioPlayLoop(int channels, int code, const float* table, int length, int rate) {
    if (!table || length < 1 || !ValidFormat(channels, code)) return 0;
    // The table is not copied, so it must stay in place while playing. These fields are set before
    // the open because the fill callback reads them.
    gB.table = table;
    gB.tableLength = length;
    gB.playPosition.store(0);
    audio::WaveSetStoppedProc(&DeviceStopped);
    if (audio::WaveOutOpen(channels, code, rate, &AudioPlayLoopFill, 0)) return ShowErrorAndFail(true, false);
    if (audio::WaveOutStart()) return ShowErrorAndFail(true, false);
    return 1;
}

int AudioPlayNoise(int pink, int code, int channels, int rate) {
    if (!ValidFormat(channels, code)) return 0;
    // Noise needs no table or position; the fill makes its samples as the device asks for them.
    audio::WaveSetStoppedProc(&DeviceStopped);
    if (audio::WaveOutOpen(channels, code, rate, pink ? &AudioPlayPinkFill : &AudioPlayWhiteFill, 0))
        return ShowErrorAndFail(true, false);
    if (audio::WaveOutStart()) return ShowErrorAndFail(true, false);
    return 1;
}

// ---- Level monitor -------------------------------------------------------------------

int AudioMonitorInput(void* buffer, std::uint32_t bytes, int channels, int code) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    // Starting afresh makes the posted peaks those of this buffer alone.
    BeginTracking(true);
    for (int i = 0; i < frames; ++i) {
        float l, r;
        AudioReadFrame(in, code, channels, i, l, r);
        gB.trackLeft = std::max(gB.trackLeft, l);
        gB.trackRight = std::max(gB.trackRight, r);
    }
    StorePeaks(channels);
    Post(UM_PEAK_LEVELS);
    return 1;
}

int AudioMonitorStart(int code, int rate, plat::WindowHandle window) {
    gB.window.store(window);
    RequestPeakReset();
    // Uses the same callback that other runs call for their lead-in levels; nothing is recorded.
    if (!OpenAndStartInput(2, code, rate, &AudioMonitorInput, false)) return 0;
    return StartInput();
}

// ---- Block input -----------------------------------------------------------------------

int AudioRecBlockInput(void* buffer, std::uint32_t bytes, int channels, int code) {
    CheckOverflow();
    if (!gB.armed.load()) {
        // Buffers that pass while disarmed are counted so that an aligned run knows how far it is
        // into the current block.
        gB.bufferCount.fetch_add(1);
        return 1;
    }
    if (gB.skip.load() > 0) {
        // A skipped buffer still updates the level display but writes nothing and is not counted
        // in bufferCount.
        gB.skip.fetch_sub(1);
        return AudioMonitorInput(buffer, bytes, channels, code);
    }
    // Keeps the gap between blocks a multiple of the block's buffers. With ratio 4 and one buffer
    // passed while disarmed, counts 1, 2 and 3 are passed over and recording starts at 4. Recorded
    // buffers do not raise the count, so the block then runs on without a gap.
    if (gB.aligned && gB.bufferCount.load() % gB.ratio != 0) {
        gB.bufferCount.fetch_add(1);
        return 1;
    }
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    int pos = gB.writePosition.load();
    // Tracking restarts at the first buffer of a block, so the peaks cover the block so far unless
    // a reset is asked for.
    BeginTracking(pos == 0);
    for (int i = 0; i < frames; ++i) {
        float l, r;
        AudioReadFrame(in, code, channels, i, l, r);
        gB.recordLeft[pos] = l;
        if (channels == 2) gB.recordRight[pos] = r;
        NoteFullScale(l, channels == 2 ? r : 0.0f);
        gB.trackLeft = std::max(gB.trackLeft, l);
        gB.trackRight = std::max(gB.trackRight, r);
        if (++pos >= gB.recordLength) {
            StorePeaks(channels);
            // Disarming and resetting come before the message. If the window re-armed in answer to
            // an earlier post, these stores would undo it, and the next buffer could overwrite the
            // block while it is being read.
            gB.armed.store(false);
            gB.writePosition.store(0);
            gB.bufferCount.store(0);
            Post(UM_INPUT_BLOCK_READY);
            return 1;  // the rest of the buffer is dropped
        }
    }
    gB.writePosition.store(pos);
    StorePeaks(channels);
    Post(UM_PEAK_LEVELS);
    return 1;
}

int AudioRecBlockInputDelayed(void* buffer, std::uint32_t bytes, int channels, int code) {
    CheckOverflow();
    if (!gB.armed.load()) {
        gB.bufferCount.fetch_add(1);
        return 1;
    }
    if (gB.skip.load() > 0) {
        gB.skip.fetch_sub(1);
        return 1;
    }
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    // Right takes frames 0 to n-1 and left frames d to n+d-1. With n = 1000 and d = 48, left[0] is
    // frame 48, and the block is complete after 1048 frames.
    const int n = gB.recordLength, d = gB.delay;
    int f = gB.writePosition.load();
    for (int i = 0; i < frames; ++i) {
        float l, r;
        AudioReadFrame(in, code, channels, i, l, r);
        if (f >= d && f - d < n) gB.recordLeft[f - d] = l;
        if (f < n) gB.recordRight[f] = r;
        // Frames outside a channel's window are passed as 0, so a sample that is not stored cannot
        // mark the run.
        NoteFullScale(f >= d && f - d < n ? l : 0.0f, f < n ? r : 0.0f);
        if (++f >= n + d) {
            gB.armed.store(false);
            gB.writePosition.store(0);
            Post(UM_INPUT_BLOCK_READY);
            return 1;
        }
    }
    gB.writePosition.store(f);
    return 1;
}

int AudioRecBlockStart(int blockLength, int channels, int rate, int code, plat::WindowHandle window, int aligned,
                       int preAveraging, double delayMs) {
    if (blockLength < 1 || blockLength > kAudioRecordFrames || !gB.recordLeft || !ValidFormat(channels, code))
        return 0;
    gB.window.store(window);
    gB.recordLength = blockLength;
    // At least 1, because the callback takes a remainder by it; a block of four buffers gives 4
    // and one shorter than a buffer gives 1.
    gB.ratio = std::max(1, blockLength / kBufferFrames);
    gB.aligned = aligned != 0;
    RequestPeakReset();
    gB.fullScale.store(false);
    // Pre-averaging passes over about one block's worth of buffers; otherwise one buffer goes by.
    gB.skip.store(preAveraging ? gB.ratio : 1);
    gB.bufferCount.store(0);
    gB.writePosition.store(0);
    gB.finished.store(false);
    gB.delay = 0;
    audio::WaveConsumeProc consume = &AudioRecBlockInput;
    if (delayMs != 0.0 && channels == 2) {
        // The sign is dropped and fractions of a frame are cut: 1 ms or -1 ms at 48000 Hz gives
        // 48.
        const double frames = std::fabs(std::trunc(delayMs * rate / 1000.0));
        // The comparison is made in double, before the cast, so a huge delay cannot overflow; it
        // is held below the block length.
        gB.delay = frames >= blockLength ? blockLength - 1 : static_cast<int>(frames);
        consume = &AudioRecBlockInputDelayed;
    }
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    gB.armed.store(false);
    if (!OpenAndStartInput(channels, code, rate, consume, true)) return 0;
    // Armed between open and start, so the callback sees the run ready from its first buffer;
    // StartInput disarms again on failure.
    gB.armed.store(true);
    return StartInput();
}

// Arming again after a finished block records the next one on the input that is still open,
// without a new start.
void AudioRecSetArmed(int armed) { gB.armed.store(armed != 0); }

// In frames, after the limit to the block length; 0 when both channels are taken from the same
// frames.
int AudioRecBlockDelay() { return gB.delay; }

// ---- Periodic averaging ----------------------------------------------------------------

namespace {
// Ends a period: 1 to go on, 0 when the run has its last period.
bool PeriodEnd(int k) {
    // k is the number of summed periods. A stop request is honoured from k = 2 on, so it never
    // ends a run after a single period.
    if (k >= gB.averages || (gB.stopRequest.load() && k > 1)) {
        // Set before the message, so AudioRecFinished is already true when the window handles it.
        gB.finished.store(true);
        Post(UM_MEASUREMENT_DONE);
        return false;
    }
    Post(UM_INPUT_BLOCK_READY);
    return true;
}
}  // namespace

int AudioRecPeriodicInput(void* buffer, std::uint32_t bytes, int channels, int code) {
    // Buffers that arrive after the last period must not add to the finished sums.
    if (gB.finished.load()) return 0;
    CheckOverflow();
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    if (gB.periodCount.load() == 0) AudioMonitorInput(buffer, bytes, channels, code);
    BeginTracking(true);
    bool summed = false;
    int p = gB.writePosition.load();
    float* left = gB.averageLeft.get();
    float* right = gB.averageRight.get();
    for (int i = 0; i < frames; ++i) {
        float l, r;
        AudioReadFrame(in, code, channels, i, l, r);
        if (gB.periodCount.load() == 0) {
            // The lead-in period zeroes the sums as it goes, which saves a separate clearing pass
            // before the run.
            left[p] = 0.0f;
            right[p] = 0.0f;
        } else {
            // These are sums; the division by the number of periods is left to whoever reads the
            // arrays.
            left[p] += l;
            right[p] += r;
            gB.trackLeft = std::max(gB.trackLeft, l);
            gB.trackRight = std::max(gB.trackRight, r);
            NoteFullScale(l, r);
            summed = true;
        }
        if (++p >= gB.recordLength) {
            p = 0;
            gB.writePosition.store(0);
            // Passes the count before it is raised, as the lead-in does not count: with 4 averages
            // the calls get 0, 1, 2, 3 and 4, and the last ends the run.
            if (!PeriodEnd(gB.periodCount.load())) return 0;
            gB.periodCount.fetch_add(1);
        }
    }
    gB.writePosition.store(p);
    if (summed) {
        StorePeaks(2);
        Post(UM_PEAK_LEVELS);
    }
    return 1;
}

int AudioRecPeriodicStart(int code, const AudioRunParams& params, plat::WindowHandle window) {
    // One period has to fit the average arrays, since they are written at the frame's position
    // within the period.
    if (params.length < 1 || params.length > kAudioAverageFrames || params.averages < 1 || !gB.averageLeft ||
        !ValidFormat(2, code))
        return 0;
    gB.window.store(window);
    gB.recordLength = params.length;
    gB.averages = params.averages;
    RequestPeakReset();
    gB.fullScale.store(false);
    gB.writePosition.store(0);
    gB.periodCount.store(0);
    gB.stopRequest.store(false);
    gB.finished.store(false);
    if (!OpenAndStartInput(2, code, params.sampleRate, &AudioRecPeriodicInput, false)) return 0;
    return StartInput();
}

// Takes effect at a period end, so the sums hold whole periods.
void AudioRequestAvgStop() { gB.stopRequest.store(true); }

// ---- Sweep measurement -------------------------------------------------------------------

int AudioRecSweepInput(void* buffer, std::uint32_t bytes, int channels, int code) {
    if (gB.finished.load()) return 0;
    CheckOverflow();
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const int frames = FramesIn(bytes, channels, code);
    BeginTracking(true);
    int p = gB.writePosition.load();
    float* left = gB.averageLeft.get();
    float* right = gB.averageRight.get();
    bool ended = false;
    for (int i = 0; i < frames; ++i) {
        float l, r;
        AudioReadFrame(in, code, channels, i, l, r);
        if (gB.periodCount.load() == 0) {
            // The first period overwrites what an earlier run left, so no lead-in is needed here.
            left[p] = l;
            right[p] = r;
        } else {
            left[p] += l;
            right[p] += r;
        }
        gB.trackLeft = std::max(gB.trackLeft, l);
        gB.trackRight = std::max(gB.trackRight, r);
        NoteFullScale(l, r);
        if (++p >= gB.recordLength) {
            p = 0;
            gB.writePosition.store(0);
            // Raised before PeriodEnd, unlike in periodic averaging, because the first period
            // already counts: 3 averages end the run at k = 3.
            const int k = gB.periodCount.fetch_add(1) + 1;
            if (!PeriodEnd(k)) return 0;
            ended = true;
        }
    }
    gB.writePosition.store(p);
    if (!ended) {
        StorePeaks(2);
        Post(UM_PEAK_LEVELS);
    }
    return 1;
}

int AudioSweepMeasureStart(int code, const AudioRunParams& params, plat::WindowHandle window, int pulse) {
    // Computed in long long so that a large length fails the check below instead of overflowing an
    // int.
    const long long period = 2LL * params.length;
    if (params.length < 1 || period > kAudioAverageFrames || params.averages < 1 || !gB.averageLeft || !gB.signal ||
        !ValidFormat(2, code))
        return 0;
    gB.window.store(window);
    gB.averages = params.averages;
    gB.periodLimit = params.averages;
    gB.recordLength = static_cast<int>(period);
    gB.writePosition.store(0);
    gB.periodCount.store(0);
    gB.periodsPlayed.store(0);
    gB.playPosition.store(0);
    gB.stopRequest.store(false);
    gB.finished.store(false);
    RequestPeakReset();
    gB.fullScale.store(false);
    // The sweep is written before either device opens, since the fill callback plays straight from
    // this buffer.
    if (params.excitation == 11)
        GenSweepLinear(static_cast<int>(period), kSweepLead, gB.signal, params.sampleRate, pulse);
    else
        GenSweepLog(static_cast<int>(period), kSweepLead, gB.signal, params.sampleRate, pulse);
    gB.table = gB.signal;
    gB.tableLength = static_cast<int>(period);
    if (!OpenAndStartInput(2, code, params.sampleRate, &AudioRecSweepInput, false)) return 0;
    if (audio::WaveOutOpen(2, code, params.sampleRate, &AudioPlayPeriodsFill, 0)) return ShowErrorAndFail(true, true);
    // The input starts before the output, so recording has been started by the time the sweep is.
    // From here on a failure closes both devices.
    if (!audio::WaveInStart()) return ShowErrorAndFail(true, true);
    if (audio::WaveOutStart()) return ShowErrorAndFail(true, true);
    return 1;
}

// Compares playback with its own limit; recording ends separately and is reported by
// AudioRecFinished.
int AudioPlayPeriodsLeft() { return gB.periodsPlayed.load() < gB.periodLimit ? 1 : 0; }
int AudioRecFinished() { return gB.finished.load() ? 1 : 0; }

// ---- Streaming -------------------------------------------------------------------------------

namespace {
int StreamInput(void* buffer, std::uint32_t bytes, int channels, int code, bool invert) {
    CheckOverflow();
    SampleRing* lr = gB.ringLeft;
    SampleRing* rr = gB.ringRight;
    // If either ring is full the block is dropped from both, which keeps left and right in step.
    // The run itself goes on.
    if (!lr->HasRoomForBlock() || !rr->HasRoomForBlock()) {
        lr->NoteDropped();
        rr->NoteDropped();
        Post(UM_INPUT_OVERRUN);
        return 1;
    }
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    // Limited to one ring block, so a longer device buffer cannot write past it.
    const int frames = std::min(FramesIn(bytes, channels, code), lr->BlockSize());
    float* dl = lr->WritePointer();
    float* dr = rr->WritePointer();
    // Starting from 0 keeps the minimum at or below zero and the maximum at or above it.
    float minL = 0.0f, maxL = 0.0f, minR = 0.0f, maxR = 0.0f;
    for (int i = 0; i < frames; ++i) {
        float l, r;
        AudioReadFrame(in, code, channels, i, l, r);
        if (invert) {
            l = -l;
            r = -r;
        }
        dl[i] = l;
        minL = std::min(minL, l);
        maxL = std::max(maxL, l);
        if (channels == 2) {
            dr[i] = r;
            minR = std::min(minR, r);
            maxR = std::max(maxR, r);
        }
    }
    std::fill(dl + frames, dl + lr->BlockSize(), 0.0f);  // a short buffer: the rest is silence
    if (channels == 2) std::fill(dr + frames, dr + rr->BlockSize(), 0.0f);
    // The right ring is still committed in mono, with the left's extremes, so both rings advance
    // together.
    if (channels == 1) {
        minR = minL;
        maxR = maxL;
    }
    // The larger magnitude of the two: a minimum of -0.8 and a maximum of 0.5 give 0.8.
    gB.peakLeft.store(std::max(maxL, -minL));
    gB.peakRight.store(std::max(maxR, -minR));
    NoteFullScale(std::max(maxL, -minL), std::max(maxR, -minR));
    // Committed after the samples and the padding are written, and posted after both commits, so
    // the window finds the pair complete.
    lr->CommitBlock(minL, maxL);
    rr->CommitBlock(minR, maxR);
    Post(UM_INPUT_BLOCK_READY);
    return 1;
}
}  // namespace

int AudioStreamInput(void* buffer, std::uint32_t bytes, int channels, int code) {
    return StreamInput(buffer, bytes, channels, code, false);
}

int AudioStreamInputInverted(void* buffer, std::uint32_t bytes, int channels, int code) {
    return StreamInput(buffer, bytes, channels, code, true);
}

int AudioStreamStart(int channels, int rate, int code, plat::WindowHandle window, SampleRing* left,
                     SampleRing* right, int invert) {
    if (!left || !right || !gB.recordLeft || !ValidFormat(channels, code)) return 0;
    // An earlier input run is closed before the rings are set up again, as its callback may still
    // be using them.
    if (audio::WaveIsInputOpen()) {
        audio::WaveInClose();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    gB.window.store(window);
    RequestPeakReset();
    gB.fullScale.store(false);
    gB.finished.store(false);
    gB.ringLeft = left;
    gB.ringRight = right;
    // The rings use the record buffers as storage, so a stream overwrites an earlier recorded
    // block. The ring objects stay the caller's and must outlive the run.
    left->Init(kBufferFrames, kRingBlocks, gB.recordLeft);
    right->Init(kBufferFrames, kRingBlocks, gB.recordRight);
    gB.armed.store(false);
    if (!OpenAndStartInput(channels, code, rate, invert ? &AudioStreamInputInverted : &AudioStreamInput, true))
        return 0;
    gB.armed.store(true);
    return StartInput();
}

// ---- Stop and peaks ------------------------------------------------------------------------

void AudioRecStop() {
    // Playback is not touched, and the recorded data, peaks and flags stay readable.
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
}

int AudioInputReachedFullScale() { return gB.fullScale.load() ? 1 : 0; }

// The last published values, which a start or a reset puts back to 0.
float AudioPeakLeft() { return gB.peakLeft.load(); }
float AudioPeakRight() { return gB.peakRight.load(); }
