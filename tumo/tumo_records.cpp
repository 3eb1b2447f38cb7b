/*
 * Keeps Tumo's records as file-level objects and hands out pointers to them. The defaults
 * functions assign whole records in place, so those pointers stay valid while the contents change.
 * The sample buffers live apart on the heap and their addresses do change: the generator and
 * calibration records each store one, so TumoBuffersAlloc has to run before TumoSetRecordDefaults.
 * The lookups at the end work on constant tables and touch no state.
 */
#include "tumo/tumo_records.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>

#include "korvo/core/korvo_records.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Owns the six arrays as one unit: assigning another Buffers releases the old arrays, and an empty
// one makes the buffer accessors return null.
struct Buffers {
    std::unique_ptr<float[]> gen, captureRight, captureLeft, stepRight, stepLeft, calSpectrum;
};
Buffers gBuffers;

TumoMeasureSetup gMeasure{}, gMeasureDefault{};
TumoDeviceSetup gDevice{};
TumoAcqInfo gAcq{};
TumoGenSetup gGen{}, gGenDefault{};
TumoTspSetup gTsp{};
TumoCalibration gCal{};
TumoGraphRange gRange{};
TumoClipOptions gClip{};
TumoColors gNormal{}, gBW{}, gNormalDefault{}, gBWDefault{};
int gGridStyle = 0;
int gThickPen = 1;
int gDecimalSep = '.';

// Returns null instead of throwing when memory runs out. Without zero the samples are
// indeterminate and must be written before they are read.
float* NewBuffer(int length, bool zero) {
    float* p = new (std::nothrow) float[static_cast<std::size_t>(length)];
    if (p && zero) std::fill(p, p + length, 0.0f);
    return p;
}

using Rgb = std::array<int, 3>;

// Writes from word 0 upwards and leaves the words after the list as they were; the list may hold
// at most kTumoColorWords colours.
void Fill(TumoColors& c, std::initializer_list<Rgb> colours) {
    int i = 0;
    for (const Rgb& rgb : colours) c.words[static_cast<std::size_t>(i++)] = MakeColorRef(rgb[0], rgb[1], rgb[2]);
}

// Words 9-12 of a normal scheme from the desktop's button colours.
void ApplyDesktop(TumoColors& c) {
    const KorvoDesktopColors d = KorvoDesktopColorsRead();
    c.words[TumoColors::kArea] = d.buttonFace;
    c.words[TumoColors::kAxisText] = d.buttonText;
    c.words[TumoColors::kTitleText] = d.buttonText;
    c.words[TumoColors::kLabelText] = KorvoDesktopLabelColor(d);
}

// Spin tables.
constexpr std::array<float, 38> kFreqSpin = {
    2,    5,    10,   20,   30,    40,    50,    60,    70,    80,    90,    100,   200,
    300,  400,  500,  600,  700,   800,   900,   1000,  2000,  3000,  4000,  5000,  6000,
    7000, 8000, 9000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 45000, 50000};
// Ascending, so that the first entry above x is also the nearest: from 100 the steps lead to 90
// and 200, from 150 to 100 and 200.
constexpr std::array<float, 46> kRangeSpin = {
    1,     2,     3,     4,     5,     6,     7,     8,     9,     10,    20,    30,
    40,    50,    60,    70,    80,    90,    100,   200,   300,   400,   500,   600,
    700,   800,   900,   1000,  2000,  3000,  4000,  5000,  6000,  7000,  8000,  9000,
    10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000};


}  // namespace

// ---------------------------------------------------------------- buffers

int TumoBuffersAlloc() {
    // The old set goes first, so two sets never exist together. A failed call therefore leaves no
    // buffers at all, and pointers fetched earlier are dead either way.
    TumoBuffersFree();
    Buffers b;
    b.gen.reset(NewBuffer(kTumoBufferLength, true));
    b.captureRight.reset(NewBuffer(kTumoBufferLength, true));
    b.captureLeft.reset(NewBuffer(kTumoBufferLength, true));
    b.stepRight.reset(NewBuffer(kTumoBufferLength, false));
    b.stepLeft.reset(NewBuffer(kTumoBufferLength, false));
    b.calSpectrum.reset(NewBuffer(kTumoCalSpectrumLength, true));
    // On a partial failure b goes out of scope here and releases the arrays it did get.
    if (!b.gen || !b.captureRight || !b.captureLeft || !b.stepRight || !b.stepLeft || !b.calSpectrum) return 0;
    gBuffers = std::move(b);
    return 1;
}

// Whatever fills or plays the buffers must have stopped before this; the addresses held in the
// generator and calibration records are not cleared here.
void TumoBuffersFree() { gBuffers = Buffers{}; }
float* TumoGenBuffer() { return gBuffers.gen.get(); }
float* TumoCaptureRight() { return gBuffers.captureRight.get(); }
float* TumoCaptureLeft() { return gBuffers.captureLeft.get(); }
float* TumoStepRight() { return gBuffers.stepRight.get(); }
float* TumoStepLeft() { return gBuffers.stepLeft.get(); }
float* TumoCalSpectrum() { return gBuffers.calSpectrum.get(); }

// ---------------------------------------------------------------- records

TumoMeasureSetup* TumoMeasureSetupGet() { return &gMeasure; }
TumoMeasureSetup* TumoMeasureSetupDefault() { return &gMeasureDefault; }
TumoDeviceSetup* TumoDeviceSetupGet() { return &gDevice; }
TumoAcqInfo* TumoAcqInfoGet() { return &gAcq; }
TumoGenSetup* TumoGenSetupGet() { return &gGen; }
TumoGenSetup* TumoGenSetupDefault() { return &gGenDefault; }
TumoTspSetup* TumoTspSetupGet() { return &gTsp; }
TumoCalibration* TumoCalibrationGet() { return &gCal; }
TumoGraphRange* TumoGraphRangeGet() { return &gRange; }
TumoClipOptions* TumoClipOptionsGet() { return &gClip; }

void TumoAcqInfoDefaults() {
    // Values go by position, in the field order of the header: format code 2 stands before the 16
    // bits here, while TumoGenSetup has the bits first.
    gAcq = TumoAcqInfo{44100, 2, 2, 16, 32768, 0, {1.0f, 1.0f, 1.0f}, {0, 0, 0}, 1};
}

void TumoMeasureSetupDefaults() {
    // FFT mode with a period of 32768 samples at 48000 Hz, about 0.68 s, no averaging and the
    // right channel as reference.
    gMeasure = TumoMeasureSetup{0,  100.0f, 32768, 100,   0,        1,    0,    1,    2,  48000,
                                16, 24,     -3.0f, 20.0f, 20000.0f, 0.2f, 0.1f, 0.1f, 16, 2};
    // Copied before the profile is loaded, so the copy holds the built-in values and not the
    // user's.
    gMeasureDefault = gMeasure;
}

void TumoCalibrationDefaults() { gCal = TumoCalibration{TumoCalSpectrum(), 1.0f, 44100, 0}; }

void TumoGenSetupDefaults() {
    // Takes the buffer's address at this moment, null when nothing is allocated. The period of
    // 32768 samples equals the default FFT length.
    gGenDefault = TumoGenSetup{TumoGenBuffer(), kTumoGenPinkPeriodic, 2, 48000, 16, 2, 0, 1, 262144, 32768,
                               0.0f, 3.5f, 100.0f, 1000.0f};
    gGen = gGenDefault;
}

void TumoDeviceSetupDefaults() { gDevice = TumoDeviceSetup{1000.0f, 1000.0f, 1.0f, 1.0f, 1.0f, 16, 2, 5.0f, 0, 0, 0}; }

void TumoGraphRangeDefaults() { gRange = TumoGraphRange{20000.0f, 20.0f, 0, 50.0f, 0.0f, 1}; }

void TumoColorsDefaults() {
    TumoColors& c = gNormalDefault;
    c = TumoColors{};
    Fill(c, {{0, 255, 0}, {128, 128, 128}, {192, 192, 0}, {0, 128, 0}, {0, 92, 16}, {0, 0, 0}, {192, 192, 0},
             {192, 0, 0}, {0, 0, 0}});
    ApplyDesktop(c);
    c.words[TumoColors::kSpare] = MakeColorRef(192, 192, 192);

    TumoColors& bw = gBWDefault;
    bw = TumoColors{};
    // Lists 14 colours, so this scheme is fixed throughout and takes nothing from the desktop.
    Fill(bw, {{0, 0, 0}, {128, 128, 128}, {0, 128, 128}, {160, 160, 160}, {160, 160, 160}, {0, 0, 0},
              {192, 192, 0}, {192, 0, 0}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {192, 0, 0},
              {0, 0, 0}});
    gNormal = gNormalDefault;
    gBW = gBWDefault;
}

void TumoTspSetupDefaults() { gTsp = TumoTspSetup{4.0f, 15.0f, 10.0f, 10.0f}; }

void TumoClipOptionsClear() { gClip = TumoClipOptions{0, 0}; }

void TumoSetRecordDefaults() {
    TumoAcqInfoDefaults();
    TumoMeasureSetupDefaults();
    TumoCalibrationDefaults();
    TumoGenSetupDefaults();
    TumoDeviceSetupDefaults();
    TumoGraphRangeDefaults();
    TumoColorsDefaults();
    TumoTspSetupDefaults();
    TumoClipOptionsClear();
}

// ---------------------------------------------------------------- colours

TumoColors* TumoColorsNormal() { return &gNormal; }
TumoColors* TumoColorsBW() { return &gBW; }
TumoColors* TumoColorsNormalDefault() { return &gNormalDefault; }
TumoColors* TumoColorsBWDefault() { return &gBWDefault; }
// The default copy is left alone and keeps the desktop colours read when the defaults were set.
void TumoColorsRefreshSystem() { ApplyDesktop(gNormal); }

// ---------------------------------------------------------------- options

int TumoGridStyle() { return gGridStyle; }
void TumoSetGridStyle(int style) { gGridStyle = style; }
int TumoThickPen() { return gThickPen; }
void TumoSetThickPen(int on) { gThickPen = on; }
int TumoDecimalSep() { return gDecimalSep; }
void TumoSetDecimalSep(int c) { gDecimalSep = c; }

void TumoRecordsReset() {
    TumoBuffersFree();
    // The empty records below also drop the buffer addresses in gGen and gCal, whose arrays were
    // just freed.
    gMeasure = gMeasureDefault = TumoMeasureSetup{};
    gDevice = TumoDeviceSetup{};
    gAcq = TumoAcqInfo{};
    gGen = gGenDefault = TumoGenSetup{};
    gTsp = TumoTspSetup{};
    gCal = TumoCalibration{};
    gRange = TumoGraphRange{};
    gClip = TumoClipOptions{};
    gNormal = gBW = gNormalDefault = gBWDefault = TumoColors{};
    gGridStyle = 0;
    gThickPen = 1;
    gDecimalSep = '.';
}

// ---------------------------------------------------------------- tables

int TumoRateToIndex(int rate) {
    // A missing entry gives end(), hence the table size: 44100 gives 5, 12000 gives 9. Index 9
    // leads back to 32000, so an unlisted rate does not survive the round trip.
    const auto it = std::find(kTumoRates.begin(), kTumoRates.end(), rate);
    return static_cast<int>(it - kTumoRates.begin());
}

int TumoIndexToRate(int index) {
    return index >= 0 && index < static_cast<int>(kTumoRates.size()) ? kTumoRates[static_cast<std::size_t>(index)]
                                                                      : 32000;
}

int TumoFftLenToIndex(int length) {
    const auto it = std::find(kTumoFftLengths.begin(), kTumoFftLengths.end(), length);
    return static_cast<int>(it - kTumoFftLengths.begin());
}

int TumoIndexToFftLen(int index) {
    return index >= 0 && index < static_cast<int>(kTumoFftLengths.size())
               ? kTumoFftLengths[static_cast<std::size_t>(index)]
               : 65536;
}

// The strict comparison makes a listed value move on: 50 goes down to 40 and up to 60. At the
// ends, 2 and 50000 stay.
float TumoFreqSpinLower(float x) { return StepDownInTable(kFreqSpin, x); }
float TumoFreqSpinHigher(float x) { return StepUpInTable(kFreqSpin, x); }
float TumoRangeSpinLower(float x) { return StepDownInTable(kRangeSpin, x); }
float TumoRangeSpinHigher(float x) { return StepUpInTable(kRangeSpin, x); }
int TumoFreqSpinSize() { return static_cast<int>(kFreqSpin.size()); }
const float* TumoFreqSpinTable() { return kFreqSpin.data(); }
int TumoRangeSpinSize() { return static_cast<int>(kRangeSpin.size()); }
const float* TumoRangeSpinTable() { return kRangeSpin.data(); }
