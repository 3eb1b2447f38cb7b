// What the four level meters share: the rate and letter choices, the
// calibration offsets, and the two-channel input stream they read in blocks of
// 100 ms. GUI thread only; the engine's input callback writes the rings.
#pragma once

#include <atomic>
#include <memory>

#include "audio/sample_ring.h"
#include "platform/post.h"

struct SorvDeviceSetup;

// 44100 → 0, 48000 → 1, any other → 2.
int MeterRateIndex(int rate);
// 0, 1, 2 → 44100, 48000, 96000; any other → 48000.
int MeterRateOfIndex(int index);
// The index of `letter` in a three-letter table ("ACZ", "SFI"): first → 0,
// second → 1, any other → 2.
int MeterLetterIndex(const char* table, int letter);

// What a meter says, once per run, when it skips a block of its input.
inline constexpr const char* kMeterNonFiniteText =
    "The input delivered samples that are not numbers: the meter skips every block that holds one.";

// dB to add to 10·lg of a mean square (full scale 1.0) for a sound pressure
// level re 20 µPa: 20·lg(FS / G) in single precision minus 20·lg(S · 0.00002)
// in double, rounded to float. FS in mV peak, G the external gain, S in mV/Pa.
float MeterSplOffsetDb(float fullScaleMv, float gain, float micSensMvPa);
// dB to add for a level re 1 V: 20·lg(FS / G / 1000), single precision.
float MeterVoltOffsetDb(float fullScaleMv, float gain);
// The pole of the meters' 5 Hz DC-blocking high-pass
// y[n] = x[n] − x[n−1] + p·y[n−1] at fs: p = 1 − 2π·5 / fs.
double MeterHighPassPole(int fs);
// 10·lg(meanSquare) + offsetDb as a float, or −200 dB for a mean square of 0.
float MeterLevelDb(double meanSquare, float offsetDb);

// The device setup as the meters read it: [0] left input, [1] right input.
struct MeterInput {
    float fullScaleMv[2] = {1000.0f, 1000.0f};
    float gain[2] = {1.0f, 1.0f};
    float micSensMvPa = 5.0f;
    int micChannel = 0;  // 0 left, otherwise right
    int sampleFormat = 2;
};
MeterInput MeterInputFrom(const SorvDeviceSetup& d);

class MeterStream;
// A band meter's UM_INPUT_BLOCK_READY while its stream runs: the peaks raised
// to at least 1e-5 into peakLeft and peakRight, then a block of
// the measuring channel into block and its calibration offset into *offsetDb.
// False while the stream is idle (nothing touched) or the rings hold less than
// a block.
bool MeterReadMeasuringBlock(MeterStream& s, const MeterInput& in, float left, float right, float& peakLeft,
                             float& peakRight, float* block, float* offsetDb);

// The whole block message of a band meter: MeterReadMeasuringBlock, then
// process(block, length, offsetDb), one more block counted, and *repaint set
// after odd blocks (the first, third …). True when a block was processed.
template <class Process>
bool MeterBlockMessage(MeterStream& s, const MeterInput& in, float left, float right, float& peakLeft,
                       float& peakRight, float* block, unsigned& blockCounter, bool* repaint, Process process);

// The meters' two-channel stream into two rings, read in whole blocks of
// fs / 10 samples.
class MeterStream {
public:
    // Blocks up to 96 kHz / 10; the scratch of a dropped block.
    static constexpr int kMaxBlock = 9600;

    MeterStream();
    MeterStream(const MeterStream&) = delete;
    MeterStream& operator=(const MeterStream&) = delete;

    // Closes a running input first (then waits 50 ms), then starts the stream
    // of both channels at fs in the sample format, posting to `window`. On
    // failure the engine has shown its message; false, idle.
    bool Start(int fs, int sampleFormat, plat::WindowHandle window);
    // Closes the input; idle. The rings keep what they hold.
    void Stop();
    bool Running() const { return running_.load(); }
    int BlockLength() const { return blockLength_; }

    // A block of `channel` (0 left, otherwise right) into block and one of the
    // other ring into other (nullptr: dropped). Both rings are read every time,
    // so the stream never stops on a ring left full. False, nothing read, while
    // either ring holds less than a block. A block read that holds a sample
    // that is not a finite number (in `block`, or in `other` when asked for)
    // is skipped: false, counted, and the first of a run is said in a box.
    bool ReadBlock(int channel, float* block, float* other);
    // The blocks skipped since the last Start for samples that are not
    // finite numbers.
    int SkippedBlocks() const { return skipped_; }

    SampleRing left, right;

private:
    std::atomic<bool> running_{false};
    int blockLength_ = 4800;
    int skipped_ = 0;
    std::unique_ptr<float[]> scratch_;
};

template <class Process>
bool MeterBlockMessage(MeterStream& s, const MeterInput& in, float left, float right, float& peakLeft,
                       float& peakRight, float* block, unsigned& blockCounter, bool* repaint, Process process) {
    if (repaint) *repaint = false;
    float offset = 0;
    if (!MeterReadMeasuringBlock(s, in, left, right, peakLeft, peakRight, block, &offset)) return false;
    process(block, s.BlockLength(), offset);
    ++blockCounter;
    if (repaint) *repaint = blockCounter % 2 == 1;
    return true;
}
