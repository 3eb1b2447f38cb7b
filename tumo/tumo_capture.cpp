/*
 * Drives the play/record core with Tumo's two capture buffers and adds two callbacks: one fills
 * output blocks with noise, the other sums excitation periods for the calibration. The loop,
 * monitor and record starts set the core's options through Configure before they begin. For the
 * calibration the GUI thread fills gSum and starts the input; the callback then advances the
 * counters, adds to the buffers on a worker thread and posts messages about progress and the end.
 * Records and calibration share the same buffers, so each overwrites what the other left.
 */
#include "tumo/tumo_capture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "audio/noise.h"
#include "audio/wave_device.h"
#include "korvo/core/play_record.h"
#include "platform/message_box.h"
#include "tumo/tumo_records.h"

namespace {

// Tumo's capture buffers; output from the first sample; `skipped` leading
// input blocks; the input format queried before a record.
void Configure(int skipped, bool query) {
    playrec::Options options;
    options.silentOutputBlocks = 0;
    options.skippedInputBlocks = skipped;
    options.queryInputFormat = query;
    playrec::Configure({TumoCaptureLeft(), TumoCaptureRight(), kTumoBufferLength}, options);
}

std::atomic<bool> gPinkNoise{false};

// The calibration capture.
struct Summation {
    std::atomic<int> period{0};     // samples per period
    std::atomic<int> requested{0};  // periods to sum
    std::atomic<int> counter{0};    // 0 while the first period is discarded, then 1 + periods summed
    std::atomic<int> index{0};      // sample index within the period
    std::atomic<bool> stopRequest{false};
};
// One instance serves the current capture: TumoFftCaptureStart resets it, the callback advances
// counter and index, and stopRequest is the only field set from outside while the input runs.
Summation gSum;

}  // namespace

// ---------------------------------------------------------------- output

int TumoPlayLoop(int channels, int format, const float* buffer, int length, int rate) {
    Configure(1, false);
    return playrec::PlayLoop(channels, format, buffer, length, rate);
}

int TumoPlayNoise(int pink, int format, int channels, int rate) {
    // The old output is closed before the flag changes, so noise that is already playing does not
    // switch its kind halfway.
    TumoPlayStop();
    gPinkNoise.store(pink != 0);
    return playrec::StartOutput(channels, format, rate, TumoPlayNoiseFill);
}

int TumoPlayNoiseFill(void* block, std::uint32_t bytes, int channels, int format) {
    const int bps = playrec::BytesPerSample(format);
    auto* p = static_cast<std::uint8_t*>(block);
    // The frame count below divides by bps * channels, so a format without a sample size gets a
    // block of zeros instead.
    if (bps == 0 || channels < 1) {
        std::fill(p, p + bytes, std::uint8_t{0});
        return 1;
    }
    const bool pink = gPinkNoise.load(std::memory_order_relaxed);
    const std::uint32_t frames = bytes / static_cast<std::uint32_t>(bps * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // One draw per frame goes to all channels, which makes them identical; subtracting 0.5
        // centres the uniform noise on 0.
        const float x = pink ? RngPink() : static_cast<float>(RngUniform() - 0.5);
        for (int c = 0; c < channels; ++c) {
            playrec::FloatToSample(format, x, p);
            p += bps;
        }
    }
    return 1;
}

void TumoPlayStop() { playrec::PlayStop(); }

// ---------------------------------------------------------------- input

int TumoMonitorStart(int format, int rate, plat::WindowHandle notify) {
    Configure(1, false);
    return playrec::MonitorStart(format, rate, notify);
}

int TumoRecStart(int length, int channels, int rate, int format, plat::WindowHandle notify) {
    Configure(1, true);
    return playrec::RecStart(length, channels, rate, format, notify, 0, false);
}

int TumoRecBeginAveraged(int period, int channels, int rate, int format, plat::WindowHandle notify,
                         int skipFirstPeriod) {
    // Whole buffers are skipped: a period of 65536 samples at 4096 frames per buffer gives 16
    // blocks, exactly one period.
    const int blocks = period / audio::WaveInFramesPerBuffer();
    Configure(skipFirstPeriod ? blocks : 1, true);
    return playrec::RecStart(period, channels, rate, format, notify, 0, false);
}

int TumoFftCaptureStart(int format, int rate, int period, int periods, plat::WindowHandle notify) {
    // An input still running could go on adding to the buffers and moving the counters, so it is
    // closed before the reset. A call refused by the checks below therefore also leaves the input
    // closed.
    TumoRecStop();
    if (period < 1 || period > kTumoBufferLength || !TumoCaptureLeft() || !TumoCaptureRight()) {
        plat::MessageBox("The period length must be 1 to " + std::to_string(kTumoBufferLength) + " samples.",
                         plat::kBoxOk | plat::kBoxIconError);
        return 0;
    }
    if (periods < 1) {
        plat::MessageBox("At least one period must be summed.", plat::kBoxOk | plat::kBoxIconError);
        return 0;
    }
    Configure(1, false);
    // These values are in place before the input starts, because the callback reads them from its
    // first block on.
    gSum.period.store(period);
    gSum.requested.store(periods);
    gSum.counter.store(0);
    gSum.index.store(0);
    gSum.stopRequest.store(false);
    return playrec::StartInputWith(2, format, rate, notify, TumoFftCaptureInput);
}

// Takes effect at a period boundary, where the callback tests the flag, so the buffers end up
// holding whole periods.
void TumoRequestCaptureStop() { gSum.stopRequest.store(true); }

int TumoFftCaptureInput(void* block, std::uint32_t bytes, int channels, int format) {
    const int bps = playrec::BytesPerSample(format);
    if (bps == 0 || channels < 1) return 1;
    const int frames = static_cast<int>(bytes / static_cast<std::uint32_t>(bps * channels));
    if (frames == 0) return 1;
    int counter = gSum.counter.load(std::memory_order_relaxed);
    if (counter == 0) playrec::MonitorInput(block, bytes, channels, format);
    float* left = TumoCaptureLeft();
    float* right = TumoCaptureRight();
    const int period = gSum.period.load(std::memory_order_relaxed);
    const int requested = gSum.requested.load(std::memory_order_relaxed);
    const plat::WindowHandle notify = playrec::NotifyWindow();
    const auto* p = static_cast<const std::uint8_t*>(block);
    // Position and counter are kept in locals during the block and carried over in gSum, so a
    // period may begin or end anywhere inside a block.
    int index = gSum.index.load(std::memory_order_relaxed);
    float peakLeft = 0.0f, peakRight = 0.0f;
    for (int i = 0; i < frames; ++i) {
        const std::uint8_t* frame = p + static_cast<std::size_t>(i) * bps * channels;
        const float l = playrec::SampleToFloat(format, frame);
        const float r = channels > 1 ? playrec::SampleToFloat(format, frame + bps) : l;
        if (counter == 0) {  // the first period settles and is discarded
            // Writing zeros through the discarded period clears exactly the samples that are
            // summed later, so the first += starts from 0.
            left[index] = 0.0f;
            right[index] = 0.0f;
        } else {
            left[index] += l;
            right[index] += r;
        }
        peakLeft = std::max(peakLeft, std::fabs(l));
        peakRight = std::max(peakRight, std::fabs(r));
        if (++index < period) continue;
        index = 0;
        // With requested = 2, the discarded period ends with counter 0 and raises it to 1, the
        // first summed period raises it to 2, and the second one ends the capture. On exit the
        // counter thus equals the number of periods summed, and the last period posts
        // UM_CAPTURE_END instead of UM_RECORD_COMPLETE. The rest of the block is dropped.
        if (counter >= requested || (counter > 1 && gSum.stopRequest.load())) {
            gSum.index.store(0, std::memory_order_relaxed);
            gSum.counter.store(counter, std::memory_order_relaxed);
            plat::PostMessage(notify, UM_CAPTURE_END);
            return 0;  // the input stops
        }
        ++counter;
        gSum.counter.store(counter, std::memory_order_relaxed);
        plat::PostMessage(notify, UM_RECORD_COMPLETE);
    }
    gSum.index.store(index, std::memory_order_relaxed);
    // A block that still held part of the discarded period is left out of the peaks: if 1000 of
    // 4096 frames belonged to it, index ends at 3096, below the frame count.
    if (counter > 1 || (counter == 1 && index > frames)) {
        playrec::StorePeaks(peakLeft, peakRight);
        plat::PostMessage(notify, UM_LEVELS_UPDATE);
    }
    return 1;
}

void TumoRecStop() { playrec::RecStop(); }

void TumoRecSetActive(int on) { playrec::RecSetActive(on); }
int TumoRecIsActive() { return playrec::RecIsActive(); }
float TumoPeakLeft() { return playrec::PeakLeft(); }
float TumoPeakRight() { return playrec::PeakRight(); }
