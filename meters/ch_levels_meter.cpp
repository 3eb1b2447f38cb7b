/*
 * Turns blocks of two input channels into wideband and third-octave levels in dBV. Start has Setup
 * design and clear both chains before it opens the stream; each block message then reads both
 * inputs and hands them to ProcessBlock, which writes the levels into the caller's record. Filter
 * states, averagers and the decimator's phase carry over from block to block, so blocks must be
 * processed in order, and Setup begins a new sequence.
 */
#include "meters/ch_levels_meter.h"

#include <algorithm>
#include <cmath>

#include "meters/meter_text.h"
#include "meters/octave_spl_meter.h"
#include "audio/measure_start.h"

namespace {

// The meter's own bands: those of a new record.
const CThirdOct2ChData kMeterBands;

// A wideband level: −200 dB for a mean square of at most 1e-20.
float WidebandLevelDb(double meanSquare, float offsetDb) {
    // The negated test also sends NaN to the floor, and the floor ignores the offset. With offset
    // 0, a mean square of 0.5 gives 10·lg 0.5 = −3.01 dB.
    if (!(meanSquare > 1e-20)) return -200.0f;
    return static_cast<float>(offsetDb + 10.0 * std::log10(meanSquare));
}

}  // namespace

void ChLevelsEngine::Averagers::Set(double rate, double T) { SetTimeWeightingCoefficients(rate, T, &slow, &fast, &impulse, &linear); }

void ChLevelsEngine::Averagers::Reset() {
    slow.Reset();
    fast.Reset();
    impulse.Reset();
    linear.Reset();
}

// The result points into this object's own members, so a Channel's selected pointers hold only
// while it stays in place. An index of 7 is clamped to 3, the linear averager.
Averager* ChLevelsEngine::Averagers::Of(int index) {
    Averager* chosen[4] = {&slow, &fast, &impulse, &linear};
    return chosen[std::clamp(index, 0, 3)];
}

ChLevelsEngine::ChLevelsEngine()
    : left_(new float[MeterStream::kMaxBlock]), right_(new float[MeterStream::kMaxBlock]) {
    // Setup resets the decimators but doesn't design them, so this comes first.
    for (Channel& ch : ch_) ch.decimator.Design(5, false);
    Setup(fs);
}

void ChLevelsEngine::Setup(int rate) {
    fs = rate;
    // Needed before the band loop, since BandSampleRate compares with it. Without a band from 8000
    // Hz up it would stay 0 and every band would run at the full rate.
    k0 = 0;
    for (int b = 0; b < kBands; ++b)
        if (kMeterBands.bandFreqs[b] >= 8000) {
            k0 = b;
            break;
        }
    for (Channel& ch : ch_) {
        ch.wide.Set(fs, userTime);
        // The choice is fixed here: a later change of timeIndex waits for the next Setup, whereas
        // weightingIndex is read for each block.
        ch.wideSelected = ch.wide.Of(timeIndex);
        ch.a.Design('A', fs);
        ch.c.Design('C', fs);
        for (int b = 0; b < kBands; ++b) {
            const int r = BandSampleRate(b);
            ch.bandAvg[b].Set(r, userTime);
            ch.selected[b] = ch.bandAvg[b].Of(timeIndex);
            ch.bands[b].DesignBandPass(3, float(kMeterBands.bandFreqs[b]), float(r));
        }
        // The reset: filters, averagers, mean squares, decimator.
        ch.a.Reset();
        ch.c.Reset();
        ch.wide.Reset();
        for (int b = 0; b < kBands; ++b) {
            ch.bands[b].Reset();
            ch.bandAvg[b].Reset();
        }
        ch.decimator.Reset();
        ch.meanSquare = 0;
        ch.odd = false;
    }
    for (auto& channel : bandMeanSquare) std::fill(channel, channel + kBands, 0.0);
}

int ChLevelsEngine::BandSampleRate(int band) const { return band < k0 ? fs / 2 : fs; }

void ChLevelsEngine::Wideband(Channel& ch, int w, const float* x, int n) {
    Averager& avg = *ch.wideSelected;
    double ms = ch.meanSquare;
    for (int i = 0; i < n; ++i) {
        double v = x[i];
        if (w == 0) v = ch.a.Process(v);
        else if (w == 1) v = ch.c.Process(v);
        // Only the value after the last sample is kept; with n = 0 the previous mean square stays.
        ms = avg.Add(v * v);
    }
    ch.meanSquare = ms;
}

void ChLevelsEngine::Bands(Channel& ch, const float* x, int n, double* bandMs) {
    bool odd = ch.odd;
    for (int i = 0; i < n; ++i) {
        // The low-pass has to see every sample, though only every second output is used, because
        // its state spans the skipped ones.
        const float h = ch.decimator.Process(x[i]);
        for (int b = k0; b < kBands; ++b) bandMs[b] = ch.selected[b]->AddSquare(ch.bands[b].Process(x[i]));
        // The lower bands take every second low-passed sample, the odd ones of
        // the run (of every block, as a block is even).
        if (odd)
            for (int b = 0; b < k0; ++b) bandMs[b] = ch.selected[b]->AddSquare(ch.bands[b].Process(h));
        odd = !odd;
    }
    // Kept for the next call, so the rhythm holds even across an odd length: after a first block
    // of 3 samples the next sample counts as odd.
    ch.odd = odd;
}

void ChLevelsEngine::ProcessBlock(const float* left, const float* right, int n, float offL, float offR,
                                  CThirdOct2ChData& record) {
    const int w = std::clamp(weightingIndex, 0, 2);
    Wideband(ch_[0], w, left, n);
    Wideband(ch_[1], w, right, n);
    record.leftLevel = WidebandLevelDb(ch_[0].meanSquare, offL);
    record.rightLevel = WidebandLevelDb(ch_[1].meanSquare, offR);
    record.weighting = "ACZ"[w];

    Bands(ch_[0], left, n, bandMeanSquare[0]);
    Bands(ch_[1], right, n, bandMeanSquare[1]);
    for (int b = 0; b < kBands; ++b) {
        record.leftLevels[b] = MeterLevelDb(bandMeanSquare[0][b], offL);
        record.rightLevels[b] = MeterLevelDb(bandMeanSquare[1][b], offR);
    }
}

bool ChLevelsEngine::Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, CThirdOct2ChData& record) {
    // Clears what the previous run left in filters and averagers, and does so even if the device
    // then refuses to start.
    Setup(fs);
    // A record read from a file may hold other bands: a run that starts
    // measures the meter's own; one the device refuses leaves the record as it was.
    return audio::StartMeasurement([&] { return s.Start(fs, in.sampleFormat, w); }, [&] {
        record.bandCount = kBands;
        std::copy(kMeterBands.bandFreqs, kMeterBands.bandFreqs + kBands, record.bandFreqs);
        // From 0 the first block counts as 1, which is odd, so a new run repaints at once.
        blockCounter = 0;
        record.integrationTime = OctSplTimeConstant(timeIndex, userTime);
    });
}

void ChLevelsEngine::Stop(MeterStream& s) { s.Stop(); }

bool ChLevelsEngine::OnBlockMessage(MeterStream& s, const MeterInput& in, float left, float right,
                                    CThirdOct2ChData& record, bool* repaint) {
    if (repaint) *repaint = false;
    if (!s.Running()) return false;
    // Taken before the read, so the peaks move even when no block is ready.
    peakLeft = std::max(left, 1e-5f);
    peakRight = std::max(right, 1e-5f);
    if (!s.ReadBlock(0, left_.get(), right_.get())) return false;
    const float offL = MeterVoltOffsetDb(in.fullScaleMv[0], in.gain[0]);
    const float offR = MeterVoltOffsetDb(in.fullScaleMv[1], in.gain[1]);
    ProcessBlock(left_.get(), right_.get(), s.BlockLength(), offL, offR, record);
    ++blockCounter;
    if (repaint) *repaint = blockCounter % 2 == 1;
    return true;
}

std::string ChLevelsReadout(const CThirdOct2ChData& r, int channel) {
    const char w = static_cast<char>(r.weighting);
    return channel == 0 ? MeterFormat("L %.2f dBV(%c)", r.leftLevel, w) : MeterFormat("R %.2f dBV(%c)", r.rightLevel, w);
}

std::string ChLevelsInfoText(const CThirdOct2ChData& r) {
    const char w = static_cast<char>(r.weighting);
    std::string text = MeterFormat("Left input = %7.2f dBV(%c)\r\n", r.leftLevel, w);
    text += MeterFormat("Right input = %7.2f dBV(%c)\r\n", r.rightLevel, w);
    text += "Integration time:" + MeterIntegrationTimeText(r.integrationTime) + "\r\n";
    text += "Band(Hz)   Left(dBV) Rigtht(dBV) Left/Right(dB)\r\n";
    // A record read from a file may bring its own count; the clamp bounds the loop.
    const int n = std::clamp<int>(r.bandCount, 0, CThirdOct2ChData::kMaxBands);
    for (int b = 0; b < n; ++b)
        text += MeterFormat("%8.1f %10.3f  %10.3f   %10.3f\r\n", r.bandFreqs[b], r.leftLevels[b], r.rightLevels[b],
                            r.leftLevels[b] - r.rightLevels[b]);
    return text;
}
