// The play/record core shared by the stepped-sine and impedance programs: plays
// a float buffer in a loop on the output device, records a fixed number of
// frames of both input channels into capture buffers (one channel optionally
// taken D frames later than the other), runs an input-only level monitor,
// converts between the devices' sample formats and float and keeps the last
// block peaks. The window that started a record or monitor is told with posted
// messages (korvo_messages.h).
//
// What differs between the programs is passed in: the capture buffers and
// their capacity, the leading output blocks sent as silence, the leading input
// blocks not recorded, and whether the input format is queried before opening.
//
// Threads: the fill and consume callbacks run on the wave layer's worker
// threads; everything else on the GUI thread. The state they share is atomic;
// the recording flag is cleared (release) before UM_RECORD_COMPLETE is posted,
// so the receiver reads complete capture buffers. A start closes the device of
// its direction first, so no callback runs while the state is set up.
#pragma once

#include <cstdint>

#include "audio/wave_device.h"
#include "platform/post.h"

namespace playrec {

// Sample format codes: 2 16-bit, 3 packed 24-bit, 4 32-bit integer, 5 float.
// Bytes of one sample, 0 for an unknown code.
int BytesPerSample(int format);
// Device sample to float: 16-bit s / 32767, 24- and 32-bit s / 2^31 (24-bit
// bytes in the upper three bytes), float as it is.
float SampleToFloat(int format, const std::uint8_t* p);
// Float to device sample: 16-bit round(x * 32767), 24- and 32-bit
// round(x * 2147483392) (24-bit: its upper three bytes), float as it is.
// Integers saturate at the format's extremes.
void FloatToSample(int format, float x, std::uint8_t* p);

struct Capture {
    float* left = nullptr;
    float* right = nullptr;
    int capacity = 0;  // samples per channel
};

struct Options {
    int silentOutputBlocks = 1;  // leading output blocks of zeros at each play start
    int skippedInputBlocks = 1;  // leading input blocks not recorded at each record start
    bool queryInputFormat = false;  // ask the input device for the format before opening
};

// The capture buffers and options of the program (set at start-up).
void Configure(const Capture& capture, const Options& options);

// Plays buffer[0..length-1] cyclically (mono, or the same sample in both
// channels). Closes a still-open output first. 1 when playing; 0 after a
// message box with the wave layer's text (nothing left open), or with a
// message for a buffer shorter than one sample.
int PlayLoop(int channels, int format, const float* buffer, int length, int rate);
// Opens the output with a fill callback and starts it. 1 when playing; 0
// after a message box with the wave layer's text (the output closed).
int StartOutput(int channels, int format, int rate, audio::WaveFillProc fill);
// Output fill callback of PlayLoop.
int PlayFill(void* block, std::uint32_t bytes, int channels, int format);
// Closes the output when it is open.
void PlayStop();

// Records `length` frames (1 ... capacity) of both channels. delayFrames > 0
// takes the response channel (right when responseRight, else left) that many
// frames later than the other and opens two channels. 1 when recording; 0
// after a message box (nothing left open).
int RecStart(int length, int channels, int rate, int format, plat::WindowHandle notify, int delayFrames,
             bool responseRight);
// Input-only level monitor on two channels: every block's peaks, then
// UM_LEVELS_UPDATE. The result of the input start; 0 after a message box.
int MonitorStart(int format, int rate, plat::WindowHandle notify);
// Closes the input when it is open.
void RecStop();
// The start of an input with the program's own consume callback: peaks
// cleared, input closed, record disarmed, the window kept for the messages,
// the input opened and started (format query as configured). 1 when it runs;
// 0 after a message box (nothing left open).
int StartInputWith(int channels, int format, int rate, plat::WindowHandle notify, audio::WaveConsumeProc callback);
// A program callback's peaks, and the window its messages go to.
void StorePeaks(float left, float right);
plat::WindowHandle NotifyWindow();

// Input callbacks.
int MonitorInput(void* block, std::uint32_t bytes, int channels, int format);
int RecInput(void* block, std::uint32_t bytes, int channels, int format);
int RecInputDelayLeft(void* block, std::uint32_t bytes, int channels, int format);
int RecInputDelayRight(void* block, std::uint32_t bytes, int channels, int format);

// The last block peaks (largest magnitude, full-scale units).
float PeakLeft();
float PeakRight();
void RecSetActive(int on);
int RecIsActive();
void RecSetDelay(int frames);

}  // namespace playrec
