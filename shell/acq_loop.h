// The real-time acquisition loop of the spectrum analyser and the two
// frequency-response modes, without a window: Recorder Run (records, tables,
// generator, block input), Generator Run, the stops and the block handler
// (copy, averaging count, continue or stop, peaks, window, inversion, FFT).
// The main frame holds one and passes what it draws through the hooks.
// Everything runs on the GUI thread.
#pragma once

#include <atomic>
#include <functional>

#include "platform/messages.h"

struct AcqInfo;
struct AnalyzerSetup;
struct GenParams;

// The real-time modes the loop runs in.
enum class AcqMode { kSpectrum, kFr2, kFr1 };

// FFT lengths the input blocks, window and compensation tables can hold.
inline constexpr int kAcqMinFftLength = 4096;
inline constexpr int kAcqMaxFftLength = 131072;
inline constexpr const char* kAcqBadFftLengthText =
    "The FFT length must be a power of two from 4096 to 131072. Please choose another FFT size.";
inline constexpr const char* kAcqFr1GeneratorText = "You must use periodic noise signal in 1Ch TF moode";
inline constexpr const char* kAcqFr2GeneratorText = "You can't use sine signal in 2Ch TF mode";

// What the loop writes besides the program's records: the document's channel
// buffers and its copies of the records, and what the frame shows.
struct AcqLoopTarget {
    float* left = nullptr;  // the document's channel buffers (at least kAcqMaxFftLength floats)
    float* right = nullptr;
    AcqInfo* acquisition = nullptr;  // the document's copies
    GenParams* generator = nullptr;
    int* newData = nullptr;
    std::function<void(float peakLeft, float peakRight)> showLevels;
    std::function<void()> updateViews;  // the document's update of all views
    std::function<void()> resetView;    // the active view's Reset (1067)
};

class AcqLoop {
public:
    // The setup of a mode: the spectrum setup in the analyser, the FR setup otherwise.
    static AnalyzerSetup& SetupOf(AcqMode mode);
    // The generator kind of a mode.
    static int GeneratorKindOf(AcqMode mode);

    void SetTarget(AcqLoopTarget target) { target_ = std::move(target); }
    void SetWindow(plat::WindowHandle window) { window_ = window; }

    // Recorder Run: true when the block input started.
    bool RecorderRun(AcqMode mode);
    void GeneratorRun(AcqMode mode);
    // Recorder Stop: input, then output, when open.
    void RecorderStop();
    // Generator Stop: the output, then averaging reset.
    void GeneratorStop(AcqMode mode);
    // After a generator, FFT-size or rate change: a running input restarts
    // (Recorder Run and averaging reset); otherwise playing output restarts.
    void Restart(AcqMode mode, bool inputWasOpen, bool outputWasOpen);
    // Average count 1 and the view's Reset when the mode averages.
    void ResetAveraging(AcqMode mode);

    // UM_INPUT_BLOCK_READY.
    void OnInputBlockReady(AcqMode mode);

    int averageCount = 0;
    int unconvertedFr = 0;
    float lastPeakLeft = 0.0f;
    float lastPeakRight = 0.0f;
    // Blocks taken through the whole handler (tests, diagnostics).
    int blocksProcessed = 0;

private:
    std::atomic<int> busy_{0};
    AcqLoopTarget target_;
    plat::WindowHandle window_ = 0;
};

// True for a power of two from kAcqMinFftLength to kAcqMaxFftLength.
bool AcqFftLengthUsable(int n);
