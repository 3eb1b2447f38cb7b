// The two-channel level meter's processing, below its dialog's controls: both
// inputs in dBV, each with its own A and C weighting filters and its wideband
// averager of the chosen time weighting, and each with 30 third-octave
// band-pass filters 20 Hz … 16 kHz. The bands below 8 kHz run at half the
// sample rate on every second sample of a half-band low-pass, so the low
// filters cost half. No DC-blocking high-pass and no microphone: a full-scale
// sample reads as the input's full-scale voltage. Nothing allocates while it
// runs. GUI thread.
#pragma once

#include <memory>
#include <string>

#include "dsp/filters.h"
#include "dsp/halfband.h"
#include "meters/averagers.h"
#include "meters/meter_stream.h"
#include "meters/third_oct_2ch_data.h"
#include "platform/post.h"

class ChLevelsEngine {
public:
    static constexpr int kBands = CThirdOct2ChData::kMaxBands;

    // Designs the two half-band decimators (order 5, not steep) once, and the
    // rest for the default rate.
    ChLevelsEngine();
    ChLevelsEngine(const ChLevelsEngine&) = delete;
    ChLevelsEngine& operator=(const ChLevelsEngine&) = delete;

    // For a run at fs: k0, every averager's coefficients (at fs, or fs / 2 for
    // the bands below k0) and the time weighting they feed, the weighting and
    // band filters, then everything cleared (the decimators too).
    void Setup(int fs);
    // Both channels through the chain; offL and offR turn 10·lg of a mean
    // square into dBV. The record gets the band levels, the wideband levels and
    // the weighting letter.
    void ProcessBlock(const float* left, const float* right, int n, float offL, float offR,
                      CThirdOct2ChData& record);

    // A run: the record gets the meter's 30 bands, then Setup and the stream;
    // after a good start the record's integration time. False when the stream
    // could not start (the engine has said why); the meter stays idle.
    bool Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, CThirdOct2ChData& record);
    // Closes the input; the record keeps its last levels.
    void Stop(MeterStream& s);
    // One UM_INPUT_BLOCK_READY: the peaks (at least 1e-5) into peakLeft and
    // peakRight, then a block of both rings when they hold one, each channel
    // offset by its own full scale and gain. A message while the stream is
    // idle does nothing. true when a block was processed; *repaint after odd
    // blocks.
    bool OnBlockMessage(MeterStream& s, const MeterInput& in, float peakLeft, float peakRight,
                        CThirdOct2ChData& record, bool* repaint);
    // The rate band `band` is filtered at: fs / 2 below k0, fs from k0 on.
    int BandSampleRate(int band) const;

    int fs = 48000, weightingIndex = 0, timeIndex = 0, k0 = 26;  // 0 A, 1 C, 2 Z; 0 Slow, 1 Fast, 2 Impulse, 3 User def
    double userTime = 10;
    double bandMeanSquare[2][kBands] = {};
    unsigned blockCounter = 0;
    // The last block message's peaks, as the peak meter shows them.
    float peakLeft = 1e-5f, peakRight = 1e-5f;

private:
    struct Averagers {
        ExpAverager slow, fast;
        ImpulseAverager impulse;
        LinAverager linear;
        void Set(double rate, double T);
        void Reset();
        Averager* Of(int timeIndex);
    };
    struct Channel {
        WeightingFilter a, c;
        HalfbandFilter decimator;
        Averagers wide;
        Averager* wideSelected = nullptr;
        BiquadCascade bands[kBands];
        Averagers bandAvg[kBands];
        Averager* selected[kBands] = {};
        double meanSquare = 0;
        bool odd = false;  // the next sample's position: odd ones feed the lower bands
    };
    // The channel's wideband mean square after x (weighted by w: 0 A, 1 C, 2 Z).
    static void Wideband(Channel& ch, int w, const float* x, int n);
    // The channel's bands over x; bandMs receives each band's mean square.
    void Bands(Channel& ch, const float* x, int n, double* bandMs);

    Channel ch_[2];
    std::unique_ptr<float[]> left_, right_;
};

// The wideband read-outs: "L %.2f dBV(%c)" (channel 0) and "R %.2f dBV(%c)"
// with the record's level and weighting letter.
std::string ChLevelsReadout(const CThirdOct2ChData& r, int channel);
// The file information's statistics: both wideband levels, the integration
// time by name (or " %.2f s"), and a line per band with left, right and their
// difference; lines end in CR LF.
std::string ChLevelsInfoText(const CThirdOct2ChData& r);
