// Tumo's capture engine: the play/record core (korvo/core/play_record.h) over
// Tumo's capture buffers, plus the continuous-noise output and the
// period-synchronous summation of the channel calibration.
//
// Output: a float buffer played in a loop from its first sample (no silent
// block), or a new random value per frame. Input: the stepped-sine record, the
// FFT-mode record of one excitation period (the first period's blocks skipped
// on request, so output and input settle), the level monitor, and the
// calibration capture, which discards one period and then sums the following
// periods sample by sample into both capture buffers.
//
// Messages (korvo_messages.h), posted with both parameters 0 after the writes
// they announce: UM_RECORD_COMPLETE when a record is full or a calibration
// period has been summed, UM_CAPTURE_END when the calibration capture has
// ended (its input stops), UM_LEVELS_UPDATE after a block's peaks were stored.
// Peaks are the largest magnitude of a block, mono input giving both the left one.
//
// Threads: the callbacks run on the wave layer's worker threads; the flags,
// counters and peaks they share with the GUI thread are atomics.
#pragma once

#include <cstdint>

#include "korvo/core/korvo_messages.h"
#include "platform/post.h"

// Longest record or period, samples per channel (the capture buffers).
inline constexpr int kTumoMaxRecord = 262144;

// Plays buffer[0 ... length-1] in a loop, the same sample in both channels of
// a stereo output. 1 when playing; 0 after a message box, the output closed.
int TumoPlayLoop(int channels, int format, const float* buffer, int length, int rate);
// Continuous noise, a new value per frame in every channel: pink (RngPink)
// when pink is set, else uniform in [-0.5, 0.5). 1 when playing; 0 after a
// message box, the output closed.
int TumoPlayNoise(int pink, int format, int channels, int rate);
int TumoPlayNoiseFill(void* block, std::uint32_t bytes, int channels, int format);
// Closes the output when it is open.
void TumoPlayStop();

// Input-only level monitor on two channels. The result of the input start; 0
// after a message box.
int TumoMonitorStart(int format, int rate, plat::WindowHandle notify);
// The stepped-sine record of `length` samples per channel (1 ... 262,144),
// after one skipped block; the input format is queried first. 1 when
// recording; 0 after a message box, nothing left open.
int TumoRecStart(int length, int channels, int rate, int format, plat::WindowHandle notify);
// The FFT-mode record of one excitation period (1 ... 262,144 samples): with
// skipFirstPeriod the first period / 4096 blocks are skipped, else one.
int TumoRecBeginAveraged(int period, int channels, int rate, int format, plat::WindowHandle notify,
                         int skipFirstPeriod);
// The calibration capture on two channels: the first period is discarded,
// then `periods` (at least 1) periods of `period` samples (1 ... 262,144) are
// summed into both capture buffers. The result of the input start; 0 after a
// message box.
int TumoFftCaptureStart(int format, int rate, int period, int periods, plat::WindowHandle notify);
// The calibration capture ends after the current period, once at least two
// periods have been summed.
void TumoRequestCaptureStop();
// Input callback of the calibration capture.
int TumoFftCaptureInput(void* block, std::uint32_t bytes, int channels, int format);
// Closes the input when it is open.
void TumoRecStop();

void TumoRecSetActive(int on);
int TumoRecIsActive();
float TumoPeakLeft();
float TumoPeakRight();
