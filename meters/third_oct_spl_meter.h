// The third-octave meter's processing, below its dialog's controls: a 5 Hz
// DC-blocking high-pass, 30 third-octave band-passes 20 Hz … 16 kHz at the
// full rate, each with the chosen time weighting, and the wideband level with
// A, C or Z frequency weighting under the chosen time weighting. After every
// block the current record gets its band levels, its level, its loudness and
// its specific loudness. Nothing allocates while it runs. GUI thread.
#pragma once

#include <memory>
#include <string>

#include "dsp/filters.h"
#include "meters/averagers.h"
#include "meters/band_filter_bank.h"
#include "meters/meter_stream.h"
#include "platform/post.h"

class CThirdOctSplData;

class ThirdOctSplEngine {
public:
    static constexpr int kBands = 30;

    ThirdOctSplEngine();
    ThirdOctSplEngine(const ThirdOctSplEngine&) = delete;
    ThirdOctSplEngine& operator=(const ThirdOctSplEngine&) = delete;

    // Every averager's coefficients for fs and the time settings, states
    // cleared; the bands then feed the averagers of the chosen time weighting.
    void SetupAveragers(int fs);
    // The high-pass pole, the A and C weighting filters and the 30 band-passes
    // at the record's nominal centres for fs.
    void DesignFilters(int fs);
    // Clears the high-pass, the weighting filters, every filter and averager,
    // and the mean squares.
    void ResetProcessing();
    // Runs the chain over n samples; offsetDb turns 10·lg of a mean square into
    // a level. The record gets the band levels, the wideband level and its
    // letter, and the loudness for the diffuse-field flag.
    void ProcessBlock(const float* x, int n, float offsetDb, CThirdOctSplData& record);

    // A run: the record gets the meter's 30 bands, then averagers, filters, a
    // reset and the stream; the record's time constant on success. False when
    // the stream could not start (the engine has said why); idle.
    bool Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, CThirdOctSplData& record);
    // Closes the input; the record keeps its last values.
    void Stop(MeterStream& s);
    // One UM_INPUT_BLOCK_READY: the peaks (at least 1e-5) into peakLeft and
    // peakRight, then a block of the measuring channel when the rings hold one.
    // A message while the stream is idle does nothing. true when a block was
    // processed; *repaint after odd blocks.
    bool OnBlockMessage(MeterStream& s, const MeterInput& in, float peakLeft, float peakRight,
                        CThirdOctSplData& record, bool* repaint);

    int fs = 48000, weightingIndex = 0, timeIndex = 0, diffuseField = 1;  // 0 A, 1 C, 2 Z; 0 S, 1 F, 2 I, 3 User def
    double userTime = 10;
    double widebandMeanSquare = 0, bandMeanSquare[kBands] = {};
    unsigned blockCounter = 0;
    // The last block message's peaks, as the peak meter shows them.
    float peakLeft = 1e-5f, peakRight = 1e-5f;

private:
    double pole_ = 0, xPrev_ = 0, yPrev_ = 0;
    WeightingFilter aFilter_, cFilter_;
    BandFilterBank<kBands> bands_;
    ExpAverager slow_, fast_;
    ImpulseAverager impulse_;
    LinAverager linear_;
    std::unique_ptr<float[]> block_;
};

// The level read-out: "L" and the record's weighting letter, the time letter
// S, F or I when the time constant is 1.0, 0.125 or 0.035 (none otherwise),
// then " %.2f dB": "LAF 63.21 dB", "LZ 55.00 dB".
std::string ThirdOctSplReadout(const CThirdOctSplData& r);
// The loudness read-out: "N %.2f Sone" CR LF "LN %.2f Phon" LF CR.
std::string ThirdOctLoudnessReadout(const CThirdOctSplData& r);
// The file information's text of the record: the SPL, the integration time,
// loudness and loudness level, and a line per band ("%8.1f%7.2f"); every line
// ends in CR LF.
std::string ThirdOctSplInfoText(const CThirdOctSplData& r);
