// Audio bridge: the fill and consume callbacks of the wave device layer for
// every kind of run Sorv makes, the sample conversions between the sound
// card's formats and float, the block peaks, and the engine messages posted to
// the window that started a run.
//
// Plain functions over module state: one playback and one recording run at a
// time. The start functions run on the GUI thread; the callbacks run on the
// layer's worker threads and hand results over by posted messages, the armed
// flag and the ring buffers.
//
// Buffers: block and streaming input fill the record buffers given to
// AudioBridgeSetBuffers from index 0 (at most 262,144 frames, the lower
// halves). Periodic and sweep input (up to 524,288 frames) go to two
// averaging buffers the bridge owns (AudioAverageLeft / AudioAverageRight),
// so a measurement never writes the document's channels in the upper halves.
#pragma once

#include <cstdint>

#include "platform/post.h"

class SampleRing;

// Engine messages, both parameters 0.
inline constexpr unsigned UM_INPUT_BLOCK_READY = 0x713;  // a block or a period is complete
inline constexpr unsigned UM_MEASUREMENT_DONE = 0x714;   // the last period is in; input stopped
inline constexpr unsigned UM_PEAK_LEVELS = 0x715;        // new AudioPeakLeft / AudioPeakRight
// A streaming block was dropped (a ring was full), or the sound card lost
// input during a run (an input overflow).
inline constexpr unsigned UM_INPUT_OVERRUN = 0x716;

// Frames of the record buffers a block or streaming run may fill, and of the
// averaging buffers.
inline constexpr int kAudioRecordFrames = 262144;
inline constexpr int kAudioAverageFrames = 524288;

// The fields of a measurement's parameter block the periodic and sweep runs read.
struct AudioRunParams {
    std::int32_t sampleRate = 48000;
    std::int32_t length = 0;      // MLS or noise period P, or the sweep's base length L
    std::int32_t averages = 1;    // A
    std::int32_t excitation = 0;  // 11 = linear sweep; the sweep start takes any other as logarithmic
};

// The program's buffers, given once at start-up: the record buffers (at
// least kAudioRecordFrames floats each) and the signal buffer (the sweep
// table, at least kAudioAverageFrames floats). Also allocates the averaging
// buffers (zeroed) the first time; false when that fails.
bool AudioBridgeSetBuffers(float* recordLeft, float* recordRight, float* signal);
const float* AudioAverageLeft();
const float* AudioAverageRight();

// Replaces the message poster (tests); nullptr restores plat::PostMessage.
using AudioPostProc = void (*)(plat::WindowHandle window, unsigned msg);
void AudioSetPostProc(AudioPostProc post);

// ---- Sample conversion (channels 1 or 2, interleaved, left first)
// Frame i of a buffer in format code 2-5 to float; the right value equals the
// left one for one channel.
void AudioReadFrame(const std::uint8_t* buffer, int code, int channels, int frame, float& left, float& right);
// One value to every channel of frame i. The looped-table fill truncates the
// 24- and 32-bit values, the counted-period fill rounds them (round = true);
// 16-bit rounds always. Every conversion saturates.
void AudioWriteFrame(std::uint8_t* buffer, int code, int channels, int frame, float x, bool round);

// ---- Start functions (GUI thread). Each failing start shows the layer's
// error text, closes what it opened and returns 0.
int AudioPlayLoop(int channels, int code, const float* table, int length, int rate);
int AudioPlayNoise(int pink, int code, int channels, int rate);
int AudioMonitorStart(int code, int rate, plat::WindowHandle window);
int AudioRecBlockStart(int blockLength, int channels, int rate, int code, plat::WindowHandle window, int aligned,
                       int preAveraging, double delayMs);
void AudioRecSetArmed(int armed);
// The samples by which the last AudioRecBlockStart moved the left input earlier
// (its delay, 0 without one).
int AudioRecBlockDelay();
int AudioRecPeriodicStart(int code, const AudioRunParams& params, plat::WindowHandle window);
int AudioSweepMeasureStart(int code, const AudioRunParams& params, plat::WindowHandle window, int pulse);
void AudioRequestAvgStop();
int AudioStreamStart(int channels, int rate, int code, plat::WindowHandle window, SampleRing* left,
                     SampleRing* right, int invert);
void AudioRecStop();
float AudioPeakLeft();
float AudioPeakRight();

// A recorded sample of magnitude kAudioFullScale or more (the converter's
// limit, within 0.001 dB) since the last block, periodic, sweep or stream
// start: the input was clipped and the measurement may be distorted. 1 when
// it was.
inline constexpr float kAudioFullScale = 0.9999f;
int AudioInputReachedFullScale();
inline constexpr const char* kAudioFullScaleText =
    "The input reached full scale during the measurement: the result may be distorted.\n"
    "Lower the output level or the input gain and measure again.";

// Run state: whether a counted (sweep) playback still has periods to play,
// and whether the periodic or sweep input has taken its last period.
int AudioPlayPeriodsLeft();
int AudioRecFinished();

// ---- Callbacks of the layer. Public, so tests can start a run on a device
// that is not pumped and feed the callbacks buffers themselves.
int AudioPlayLoopFill(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioPlayWhiteFill(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioPlayPinkFill(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioPlayPeriodsFill(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioMonitorInput(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioRecBlockInput(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioRecBlockInputDelayed(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioRecPeriodicInput(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioRecSweepInput(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioStreamInput(void* buffer, std::uint32_t bytes, int channels, int code);
int AudioStreamInputInverted(void* buffer, std::uint32_t bytes, int channels, int code);

