// The integrating sound level meter's processing, below its dialog's controls:
// a 5 Hz DC-blocking high-pass, A and C frequency weighting, Fast, Slow and
// Impulse time weighting, Leq and LIeq, the C-weighted peak, the running
// extremes, and the cadence at which the level history and the graph are fed.
// Block buffers are its own, so nothing allocates while it runs. GUI thread.
#pragma once

#include <memory>

#include "dsp/filters.h"
#include "meters/averagers.h"
#include "meters/meter_stream.h"
#include "platform/post.h"

class CSplHistory;
class SplViewModel;

class SplMeterEngine {
public:
    SplMeterEngine();
    SplMeterEngine(const SplMeterEngine&) = delete;
    SplMeterEngine& operator=(const SplMeterEngine&) = delete;

    // The high-pass pole and the five averagers' coefficients for fs.
    void SetCoefficients(int fs);
    void DesignWeightingFilters(int fs);
    // Clears filters, averagers, levels (−200 dB), extremes and the elapsed time.
    void ResetMeasurement();
    // Runs the chain over n samples; offsetDb turns 10·lg of a mean square
    // into a level. Levels and extremes follow.
    void ProcessBlock(const float* x, int n, float offsetDb);
    // The measuring channel's peak of a block message: above 0.98 the
    // overload flag of the current second is set.
    void NotePeak(float measuringPeak);
    // After a block: the history's entries, the graph's levels and the elapsed
    // time. True when the graph is to be repainted. After each tenth block
    // lcpkSecond keeps the ended second's peak (the read-outs, shown after
    // the cadence, show it) until the next block starts it again.
    bool Cadence(CSplHistory* history, SplViewModel* graph);

    // A logging run (fs, letters and logging time as set): coefficients,
    // filters, a reset, the history begun (when recordHistory and one is given;
    // a failure says so and clears recordHistory), then the stream. False when
    // the stream could not start (the engine has said why; the history is
    // freed).
    bool Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, CSplHistory* history);
    // Rec/Reset while logging: the measurement and the history start again at
    // 0 without touching the stream (and without the warm-up).
    void RestartLogging(CSplHistory& history);
    // Closes the input; a logging history is finished.
    void Stop(MeterStream& s, CSplHistory* history);

    // One block message with the engine's last peaks. A message while the
    // stream is idle does nothing. true when a block was processed; *repaint
    // asks for the graph's repaint, *stopped tells that the logging time has
    // ended the run (the message's block is still shown).
    bool OnBlockMessage(MeterStream& s, const MeterInput& in, float peakLeft, float peakRight,
                        CSplHistory* history, SplViewModel* graph, bool* repaint, bool* stopped);

    int fs = 48000, levelLetter = 'A', leqLetter = 'A', timeLetter = 'F';
    bool recordHistory = true, stopOnLogged = false;
    double loggingTime = 630;
    // lcpkSecond: the largest LCpk of the current second, or of the second
    // just ended until the next block.
    float leq = -200, lieq = -200, li = -200, lf = -200, ls = -200, lcpk = -200, lcpkSecond = -200, lcpkMax = -200;
    float liMin = 200, liMax = -100, lfMin = 200, lfMax = -100, lsMin = 200, lsMax = -100;
    double elapsed = 0;
    unsigned blockCounter = 0;
    bool overload = false;  // of the current second
    // Both inputs' peaks of the last block message (at least 1e-5), for the peak meter.
    float peakLeft = 1e-5f, peakRight = 1e-5f;

    // The latest averager outputs (mean squares) and the block's largest C square.
    double msLeq = 0, msLieq = 0, msI = 0, msF = 0, msS = 0, cPeakSquare = 0;

private:
    double BlockDuration() const;

    long long elapsedBlocks_ = 0;  // elapsed = blocks × Δ, free of a running sum's drift
    bool secondEnded_ = false;     // the next block begins the second's peak anew
    double pole_ = 0, xPrev_ = 0, yPrev_ = 0;
    WeightingFilter aFilter_, cFilter_;
    LinAverager leqAvg_, lieqAvg_;
    ImpulseAverager impulse_;
    ExpAverager fast_, slow_;
    std::unique_ptr<float[]> block_;
};
