/*
 * Connects the general play/record core to Korvo's capture buffers. Each start configures the core
 * first; the other calls pass straight through. A successful recording start also notes its length
 * and rate in the records, where the time-record window finds them.
 */
#include "korvo/core/korvo_playrec.h"

#include <cmath>

#include "korvo/core/korvo_records.h"
#include "korvo/core/play_record.h"

namespace {
// Korvo's buffers, one silent output block, one skipped input block.
void Configure() {
    // The buffer addresses are fetched anew at each start because KorvoBuffersAlloc replaces the
    // buffers.
    playrec::Configure({KorvoCaptureLeft(), KorvoCaptureRight(), kKorvoBufferLength}, playrec::Options{});
}
}  // namespace

int KorvoPlayLoop(int channels, int format, float* buffer, int length, int rate) {
    Configure();
    return playrec::PlayLoop(channels, format, buffer, length, rate);
}

int KorvoPlayFill(void* block, std::uint32_t bytes, int channels, int format) {
    return playrec::PlayFill(block, bytes, channels, format);
}

void KorvoPlayStop() { playrec::PlayStop(); }

int KorvoRecStart(int length, int channels, int rate, int format, plat::WindowHandle notify, double delayMs,
                  int responseRight) {
    Configure();
    // To the nearest frame: a delay typed as 10 ms is 0.00999999977 s in the
    // record, which truncation would make one frame short.
    const double frames = delayMs * rate / 1000.0;
    // At 48,000 Hz, 9.99999977 ms gives 479.99999 frames, which rounds to 480. Zero, negative and
    // NaN delays give 0, and so does one too large for an int.
    const int delay = frames > 0.0 && frames < 2147483647.0 ? static_cast<int>(std::lround(frames)) : 0;
    const int started = playrec::RecStart(length, channels, rate, format, notify, delay, responseRight != 0);
    // Set when recording starts, before the samples have arrived; a failed start keeps the earlier
    // values.
    if (started) KorvoSetRecorded(length, rate);
    return started;
}

void KorvoRecStop() { playrec::RecStop(); }

int KorvoMonitorStart(int format, int rate, plat::WindowHandle notify) {
    Configure();
    return playrec::MonitorStart(format, rate, notify);
}

int KorvoMonitorInput(void* block, std::uint32_t bytes, int channels, int format) {
    return playrec::MonitorInput(block, bytes, channels, format);
}

int KorvoRecInput(void* block, std::uint32_t bytes, int channels, int format) {
    return playrec::RecInput(block, bytes, channels, format);
}

int KorvoRecInputDelayLeft(void* block, std::uint32_t bytes, int channels, int format) {
    return playrec::RecInputDelayLeft(block, bytes, channels, format);
}

int KorvoRecInputDelayRight(void* block, std::uint32_t bytes, int channels, int format) {
    return playrec::RecInputDelayRight(block, bytes, channels, format);
}

float KorvoPeakLeft() { return playrec::PeakLeft(); }
float KorvoPeakRight() { return playrec::PeakRight(); }
void KorvoRecSetActive(int on) { playrec::RecSetActive(on); }
int KorvoRecIsActive() { return playrec::RecIsActive(); }
void KorvoRecSetDelay(int samples) { playrec::RecSetDelay(samples); }
