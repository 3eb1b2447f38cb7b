// The octave-band meter's processing, below its dialog's controls: a 5 Hz
// DC-blocking high-pass, ten octave band-pass filters 31.5 Hz … 16 kHz each
// with the chosen time weighting, and the broadband level with A, C or Z
// frequency weighting under all four time weightings. After every block the
// current record gets its band levels, its level and its noise ratings.
// Nothing allocates while it runs. GUI thread.
#pragma once

#include <memory>
#include <string>

#include "dsp/filters.h"
#include "meters/averagers.h"
#include "meters/band_filter_bank.h"
#include "meters/meter_stream.h"
#include "platform/post.h"

class COctaveSplData;

// The meter's ten band centres, Hz.
extern const double kOctaveSplBands[10];
// The record's time constant of a time-weighting index: 1.0 Slow, 0.125 Fast,
// 0.035 Impulse, T for "User def" (index 3).
double OctSplTimeConstant(int timeIndex, double userTime);

class OctaveSplEngine {
public:
    static constexpr int kBands = 10;

    OctaveSplEngine();
    OctaveSplEngine(const OctaveSplEngine&) = delete;
    OctaveSplEngine& operator=(const OctaveSplEngine&) = delete;

    // The high-pass pole and every averager's coefficients for fs and the time
    // settings; the bands then feed the averagers of the chosen time weighting.
    void SetCoefficients(int fs);
    // The A and C weighting filters and the ten band-pass filters for fs.
    void DesignFilters(int fs);
    // Clears filters, averagers and mean squares.
    void ResetMeasurement();
    // Runs the chain over n samples; offsetDb turns 10·lg of a mean square into
    // a level. The record gets the band levels, the ratings, the level of the
    // chosen time weighting and the weighting letter.
    void ProcessBlock(const float* x, int n, float offsetDb, COctaveSplData& record);

    // A run: the record gets the meter's ten bands, then coefficients, filters,
    // a reset and the stream. False when the stream could not start (the
    // engine has said why); the meter stays idle.
    bool Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, COctaveSplData& record);
    // Closes the input; the record and the levels keep their last values.
    void Stop(MeterStream& s);
    // One UM_INPUT_BLOCK_READY: the peaks (at least 1e-5) into peakLeft and
    // peakRight, then a block of the measuring channel when the rings hold one.
    // A message while the stream is idle does nothing. true when a block was
    // processed; *repaint after odd blocks.
    bool OnBlockMessage(MeterStream& s, const MeterInput& in, float peakLeft, float peakRight,
                        COctaveSplData& record, bool* repaint);

    int fs = 48000, weightingIndex = 0, timeIndex = 0;  // 0 A, 1 C, 2 Z; 0 Slow, 1 Fast, 2 Impulse, 3 User def
    double userTime = 10;
    float levelLinear = -200, levelImpulse = -200, levelFast = -200, levelSlow = -200;
    double bandMeanSquare[kBands] = {};
    unsigned blockCounter = 0;
    // The last block message's peaks, as the peak meter shows them.
    float peakLeft = 1e-5f, peakRight = 1e-5f;

private:
    double pole_ = 0, xPrev_ = 0, yPrev_ = 0;
    WeightingFilter aFilter_, cFilter_;
    BandFilterBank<kBands> bands_;
    LinAverager linear_;
    ImpulseAverager impulse_;
    ExpAverager fast_, slow_;
    double msLinear_ = 0, msImpulse_ = 0, msFast_ = 0, msSlow_ = 0;
    std::unique_ptr<float[]> block_;
};

// A band meter's level read-out: "L" and the weighting letter, the time
// letter S, F or I when the time constant is 1.0, 0.125 or 0.035 (none
// otherwise), then " %.2f dB".
std::string BandMeterLevelReadout(int weighting, double timeConstant, double level);
// The level read-out: "L" and the record's weighting letter, the time letter
// S, F or I when the time constant is 1.0, 0.125 or 0.035 (none otherwise),
// then " %.2f dB": "LAS 45.20 dB", "LZ 60.00 dB".
std::string OctSplLevelReadout(const COctaveSplData& r);
// The rating read-out of the chosen scheme (NoiseRatingType) for the record:
// "NR 35", "RC 30(RV)", "NC < 15", "...." for None.
std::string OctSplRatingReadout(const COctaveSplData& r, int scheme);
// The file information's text of the record: the band levels ("%7.1f%7.2f"),
// the integration time, the level and the five ratings, lines joined by CR LF
// with none after the last.
std::string OctSplInfoText(const COctaveSplData& r);
