// Korvo's play/record layer: the play/record core (play_record.h) over Korvo's
// capture buffers (KorvoCaptureLeft/Right, 262,144 samples), with one silent
// output block and one skipped input block at each start.
#pragma once

#include <cstdint>

#include "korvo/core/korvo_messages.h"
#include "platform/post.h"

// Plays buffer[0..length-1] in a loop; 1 when playing, 0 after a message box.
int KorvoPlayLoop(int channels, int format, float* buffer, int length, int rate);
int KorvoPlayFill(void* block, std::uint32_t bytes, int channels, int format);
void KorvoPlayStop();
// Records `length` samples per channel (1 ... 262,144); a non-zero delayMs takes
// the response channel (right when responseRight, else left) delayMs later.
// 1 when recording, 0 after a message box.
int KorvoRecStart(int length, int channels, int rate, int format, plat::WindowHandle notify, double delayMs,
                  int responseRight);
void KorvoRecStop();
int KorvoMonitorStart(int format, int rate, plat::WindowHandle notify);
int KorvoMonitorInput(void* block, std::uint32_t bytes, int channels, int format);
int KorvoRecInput(void* block, std::uint32_t bytes, int channels, int format);
int KorvoRecInputDelayLeft(void* block, std::uint32_t bytes, int channels, int format);
int KorvoRecInputDelayRight(void* block, std::uint32_t bytes, int channels, int format);
float KorvoPeakLeft();
float KorvoPeakRight();
void KorvoRecSetActive(int on);
int KorvoRecIsActive();
void KorvoRecSetDelay(int samples);
