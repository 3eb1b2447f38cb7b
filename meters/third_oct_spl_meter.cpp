/*
 * Turns blocks of input samples into the values of a third-octave meter. Start designs the
 * averagers and filters before the stream opens; each block message then runs ProcessBlock, which
 * sends every sample through one high-pass and on to both the band filters and the weighted
 * wideband path. The running mean squares stay in the engine from block to block, while the record
 * receives the levels and the loudness. The text functions read nothing but the record.
 */
#include "meters/third_oct_spl_meter.h"

#include <algorithm>
#include <cmath>

#include "meters/loudness.h"
#include "meters/meter_text.h"
#include "meters/octave_spl_meter.h"
#include "meters/third_oct_spl_data.h"
#include "audio/measure_start.h"

ThirdOctSplEngine::ThirdOctSplEngine() : block_(new float[MeterStream::kMaxBlock]) {
    SetupAveragers(fs);
    DesignFilters(fs);
    ResetProcessing();
}

void ThirdOctSplEngine::SetupAveragers(int rate) {
    SetTimeWeightingCoefficients(rate, userTime, &slow_, &fast_, &impulse_, &linear_);
    slow_.Reset();
    fast_.Reset();
    impulse_.Reset();
    linear_.Reset();
    bands_.SetAveragers(rate, userTime, timeIndex);
}

void ThirdOctSplEngine::DesignFilters(int rate) {
    pole_ = MeterHighPassPole(rate);
    aFilter_.Design('A', rate);
    cFilter_.Design('C', rate);
    // A default-constructed record supplies the centres, and Start copies the same list into the
    // measured record, so filter k and bandFreqs[k] stay together.
    bands_.Design(CThirdOctSplData().bandFreqs, 3, rate);
}

void ThirdOctSplEngine::ResetProcessing() {
    xPrev_ = yPrev_ = 0;
    aFilter_.Reset();
    cFilter_.Reset();
    slow_.Reset();
    fast_.Reset();
    impulse_.Reset();
    linear_.Reset();
    bands_.Reset();
    std::fill(bandMeanSquare, bandMeanSquare + kBands, 0.0);
    widebandMeanSquare = 0;
}

void ThirdOctSplEngine::ProcessBlock(const float* x, int n, float offsetDb, CThirdOctSplData& record) {
    const int weighting = std::clamp(weightingIndex, 0, 2);
    Averager* const wideband[4] = {&slow_, &fast_, &impulse_, &linear_};
    Averager* const chosen = wideband[std::clamp(timeIndex, 0, 3)];
    // The high-pass state is worked on in locals and written back after the loop, so the next
    // block continues where this one ended.
    double xp = xPrev_, yp = yPrev_, ms = widebandMeanSquare;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        // A constant input cancels in xi - xp, leaving only the old output times the pole: a step
        // to 0.5 from rest gives 0.5, then 0.5 times the pole, and so on towards zero.
        const double y = pole_ * yp + xi - xp;
        xp = xi;
        yp = y;
        bands_.Process(static_cast<float>(y), bandMeanSquare);
        const double w = weighting == 0 ? aFilter_.Process(y) : weighting == 1 ? cFilter_.Process(y) : y;
        ms = chosen->Add(w * w);
    }
    xPrev_ = xp;
    yPrev_ = yp;
    widebandMeanSquare = ms;

    // At or below 1e-20 the level is a fixed -200 without the offset, which also keeps zero out of
    // the logarithm. A mean square of 0.01 with an offset of 100 gives -20 + 100 = 80 dB.
    record.spl = ms > 1e-20 ? 10 * std::log10(ms) + offsetDb : -200.0;
    record.weighting = "ACZ"[weighting];
    for (int k = 0; k < kBands; ++k) record.bandLevels[k] = MeterLevelDb(bandMeanSquare[k], offsetDb);
    // The call passes only the flag, so the band levels must already be in the record.
    record.ComputeLoudness(diffuseField);
}

bool ThirdOctSplEngine::Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, CThirdOctSplData& record) {
    // Rebuilt at every start, so a changed rate, time weighting or user time takes effect with the
    // next run.
    SetupAveragers(fs);
    DesignFilters(fs);
    // A record read from a file may hold other bands: a run that starts
    // measures the meter's own; one the device refuses leaves the record as it was.
    return audio::StartMeasurement([&] { return s.Start(fs, in.sampleFormat, w); }, [&] {
        ResetProcessing();
        const CThirdOctSplData own;
        record.bandCount = kBands;
        std::copy(own.bandFreqs, own.bandFreqs + kBands, record.bandFreqs);
        blockCounter = 0;
        record.timeConstant = OctSplTimeConstant(timeIndex, userTime);
    });
}

void ThirdOctSplEngine::Stop(MeterStream& s) { s.Stop(); }

bool ThirdOctSplEngine::OnBlockMessage(MeterStream& s, const MeterInput& in, float left, float right,
                                       CThirdOctSplData& record, bool* repaint) {
    return MeterBlockMessage(s, in, left, right, peakLeft, peakRight, block_.get(), blockCounter, repaint,
                             [&](const float* x, int n, float offset) { ProcessBlock(x, n, offset, record); });
}

std::string ThirdOctSplReadout(const CThirdOctSplData& r) {
    return BandMeterLevelReadout(r.weighting, r.timeConstant, r.spl);
}

std::string ThirdOctLoudnessReadout(const CThirdOctSplData& r) {
    return MeterFormat("N %.2f Sone\r\nLN %.2f Phon\n\r", r.loudness, SoneToPhon(r.loudness));
}

std::string ThirdOctSplInfoText(const CThirdOctSplData& r) {
    std::string text = MeterFormat("SPL = %7.2f (dB)\r\n", r.spl);
    text += "Integration time:" + MeterIntegrationTimeText(r.timeConstant) + "\r\n";
    text += MeterFormat("Loudness N = %7.2f (Sone)\r\n", r.loudness);
    text += MeterFormat("Loudness level LN = %7.2f (Phon)\r\n", SoneToPhon(r.loudness));
    text += "Band(Hz) L(dB)\r\n";
    // The clamp keeps the loop inside the record's arrays whatever count it carries.
    const int n = std::clamp<int>(r.bandCount, 0, CThirdOctSplData::kMaxBands);
    for (int b = 0; b < n; ++b) text += MeterFormat("%8.1f%7.2f\r\n", r.bandFreqs[b], r.bandLevels[b]);
    return text;
}
