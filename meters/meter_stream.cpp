/*
 * Feeds the level meters with 100 ms blocks of calibrated input. Start sets the block length and
 * opens both channels, after which ReadBlock takes equal lengths from the two rings so that they
 * stay in step. MeterReadMeasuringBlock picks the microphone's channel and adds the offset that
 * MeterLevelDb needs to turn a mean square into decibels. The running flag gates that path, while
 * ReadBlock itself looks just at how much the rings hold.
 */
#include "meters/meter_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/bridge.h"
#include "audio/wave_device.h"
#include "platform/message_box.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_helpers.h"

// A rate outside the table does not survive the round trip: 88200 gives 2, which MeterRateOfIndex
// turns into 96000.
int MeterRateIndex(int rate) {
    if (rate == 44100) return 0;
    if (rate == 48000) return 1;
    return 2;
}

int MeterRateOfIndex(int index) {
    switch (index) {
    case 0: return 44100;
    case 1: return 48000;
    case 2: return 96000;
    default: return 48000;
    }
}

int MeterLetterIndex(const char* table, int letter) {
    if (letter == table[0]) return 0;
    if (letter == table[1]) return 1;
    return 2;
}

// With 1000 mV, gain 1 and 5 mV/Pa, the first term is 60 dB and the second −80 dB, so the offset
// is 140 dB.
float MeterSplOffsetDb(float fullScaleMv, float gain, float micSensMvPa) {
    const float ratio = fullScaleMv / gain;
    const float lg = std::log10(ratio);
    const float volts = 20.0f * lg;
    return static_cast<float>(double(volts) - 20.0 * std::log10(double(micSensMvPa) * 0.00002));
}

float MeterVoltOffsetDb(float fullScaleMv, float gain) {
    const float ratio = fullScaleMv / gain / 1000.0f;
    return 20.0f * std::log10(ratio);
}

double MeterHighPassPole(int fs) { return 1.0 - 31.4159265358979 / fs; }

// The logarithm of 0 would be −∞, so silence gets a finite floor. A mean square of 0.5 with offset
// 140 gives about 137 dB.
float MeterLevelDb(double meanSquare, float offsetDb) {
    if (meanSquare == 0) return -200.0f;
    return static_cast<float>(offsetDb + 10.0 * std::log10(meanSquare));
}

MeterInput MeterInputFrom(const SorvDeviceSetup& d) {
    MeterInput in;
    in.fullScaleMv[0] = d.lineInFullScaleMv;
    in.fullScaleMv[1] = d.lineIn2FullScaleMv;
    in.gain[0] = d.extLeftGain;
    in.gain[1] = d.extRightGain;
    in.micSensMvPa = d.micSensMvPa;
    in.micChannel = d.micChannel;
    in.sampleFormat = d.pcmFormat;
    return in;
}

MeterStream::MeterStream() : scratch_(new float[kMaxBlock]) {}

bool MeterStream::Start(int fs, int sampleFormat, plat::WindowHandle window) {
    if (audio::WaveIsInputOpen()) {
        audio::WaveInClose();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Cleared before the checks below, so a refused start leaves the stream idle.
    running_.store(false);
    skipped_ = 0;
    blockLength_ = fs / 10;
    // scratch_ holds kMaxBlock floats, so a longer block would overrun it. 96000 gives exactly
    // 9600; a rate under 10 gives 0 and is refused.
    if (blockLength_ < 1 || blockLength_ > kMaxBlock) return false;
    if (!AudioStreamStart(2, fs, sampleFormat, window, &left, &right, 0)) return false;
    running_.store(true);
    return true;
}

void MeterStream::Stop() {
    AudioRecStop();
    running_.store(false);
}

bool MeterStream::ReadBlock(int channel, float* block, float* other) {
    SampleRing& measured = channel == 0 ? left : right;
    SampleRing& second = channel == 0 ? right : left;
    // Both rings are tested before either is read; draining just one would shift the channels
    // against each other.
    if (measured.Available() < blockLength_ || second.Available() < blockLength_) return false;
    measured.Read(block, blockLength_);
    second.Read(other ? other : scratch_.get(), blockLength_);
    if (ArrayAllFinite(block, blockLength_) && (!other || ArrayAllFinite(other, blockLength_))) return true;
    // A level made of such a block would be no number for the rest of the run.
    if (++skipped_ == 1) plat::MessageBox(kMeterNonFiniteText, plat::kBoxOk | plat::kBoxIconWarning);
    // The bad block has already left both rings, so the next call goes on with fresh samples.
    return false;
}

bool MeterReadMeasuringBlock(MeterStream& s, const MeterInput& in, float left, float right, float& peakLeft,
                             float& peakRight, float* block, float* offsetDb) {
    if (!s.Running()) return false;
    // The peaks are stored before the rings are tried, so they move even when no block is ready.
    // The floor of 1e-5 is −100 dB re full scale.
    peakLeft = std::max(left, 1e-5f);
    peakRight = std::max(right, 1e-5f);
    const int channel = in.micChannel == 0 ? 0 : 1;
    if (!s.ReadBlock(channel, block, nullptr)) return false;
    *offsetDb = MeterSplOffsetDb(in.fullScaleMv[channel], in.gain[channel], in.micSensMvPa);
    return true;
}
