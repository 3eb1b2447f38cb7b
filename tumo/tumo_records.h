// Tumo's process-wide state: the six sample buffers, every settings record
// with its built-in defaults (and, where a dialog restores it, its default
// copy), the two colour schemes, the scalar display options and the small
// lookup tables of the dialogs. Plain records of 32-bit integers and floats in
// a fixed field order, each reached through its accessor. GUI thread only,
// except the capture buffers, which the capture engine's callbacks fill (see
// tumo_capture.h).
#pragma once

#include <array>
#include <cstdint>

#include "shell/ui/graph_colors.h"

// ---- sample buffers
inline constexpr int kTumoBufferLength = 262144;       // generator, capture and step buffers
inline constexpr int kTumoCalSpectrumLength = 131072;  // the stored calibration spectrum

// Allocates the six buffers; the generator, both capture buffers and the
// calibration spectrum are zeroed. 1 when all six exist, else 0 (none kept).
int TumoBuffersAlloc();
void TumoBuffersFree();
float* TumoGenBuffer();
float* TumoCaptureRight();
float* TumoCaptureLeft();
float* TumoStepRight();
float* TumoStepLeft();
float* TumoCalSpectrum();

// ---- records
struct TumoMeasureSetup {
    std::int32_t SteppedSineMode;   // 1 stepped sine, 0 FFT mode with pink noise
    float ReferenceResistor;        // ohms
    std::int32_t FFTLength;         // 32768, 65536 or 131072: also the excitation period
    std::int32_t NumAverages;       // FFT mode stops after this many
    std::int32_t AvgType;           // 0 none, 1 linear, 2 exponential
    std::int32_t skipFirstPeriod;   // not in the profile
    std::int32_t FrAveraging;       // a new noise sequence for every average
    std::int32_t RefChannel;        // 0 left, 1 right
    std::int32_t channels;          // not read
    std::int32_t SampleRate;        // Hz
    std::int32_t DihterLevel;       // kept in the profile only
    std::int32_t SwResolution;      // stepped-sine points per octave: 24 or 48
    float GeneratorLevel;           // stepped-sine level, dB re full scale
    float LowCutOffHz;
    float HighCutOffHz;
    float IntgTime;                 // s
    float TransitTime;              // s
    float IntraDelay;               // s
    std::int32_t genBits;           // sample width of the FFT-mode excitation
    std::int32_t genFormat;         // sample-format code of the FFT-mode excitation
    bool operator==(const TumoMeasureSetup&) const = default;
};

struct TumoDeviceSetup {
    float inputFSmV;      // input full scale, mV
    float outputFSmV;     // output full scale, mV
    float gain1, gain2, gain3;
    std::int32_t bits;    // sample width
    std::int32_t format;  // sample-format code of every play and record start
    float micSens;        // mV/Pa
    std::int32_t useMic;
    std::int32_t InpDeviceNum;
    std::int32_t OutDeviceNum;
    bool operator==(const TumoDeviceSetup&) const = default;
};

// The acquisition record of FFT mode, copied whole into the document.
struct TumoAcqInfo {
    std::int32_t sampleRate;
    std::int32_t channels;
    std::int32_t format;
    std::int32_t bits;
    std::int32_t fftLength;
    // Copies of device values taken at each FFT-mode start, read by nothing.
    std::int32_t spare0;
    float spareGain[3];
    std::int32_t spareInt[3];
    std::int32_t spareFlag;
    bool operator==(const TumoAcqInfo&) const = default;
};
static_assert(sizeof(TumoAcqInfo) == 52, "13 words, 52 bytes");

// Generator types of TumoGenSetup::GeneratorType.
enum TumoGeneratorType {
    kTumoGenNone = 0,
    kTumoGenUniform = 1,       // continuous uniform noise
    kTumoGenPink = 2,          // continuous pink noise
    kTumoGenWhitePeriodic = 3,
    kTumoGenPinkPeriodic = 4,  // "Pink PN"
    kTumoGenSine = 5,          // stepped sine
};

struct TumoGenSetup {
    float* buffer;               // output buffer
    std::int32_t GeneratorType;  // TumoGeneratorType
    std::int32_t channels;
    std::int32_t sampleRate;
    std::int32_t bits;           // shown in the format message
    std::int32_t format;         // sample-format code
    std::int32_t unused1;
    std::int32_t unused2;
    std::int32_t unused3;
    std::int32_t sequenceLength;  // period of the periodic noise
    float GenLevel;               // dB, 0 to -20
    float unusedF;
    float PinkCutOff;             // Hz
    float sineFrequency;          // test sine of the generator dialog
    bool operator==(const TumoGenSetup&) const = default;
};

struct TumoTspSetup {
    float TspResistor;  // voice-coil DC resistance, ohms
    float TspDiameter;  // membrane diameter, cm
    float TspMass;      // added mass, g
    float boxVolume;    // closed-box volume, litres (not in the profile)
    bool operator==(const TumoTspSetup&) const = default;
};

// The stored channel calibration (not in the profile).
struct TumoCalibration {
    float* spectrum;          // TumoCalSpectrum: left/right per bin
    float ratio;              // linear channel ratio, 1 when not calibrated
    std::int32_t sampleRate;
    std::int32_t fftLength;   // 0: not calibrated
    bool operator==(const TumoCalibration&) const = default;
};

struct TumoGraphRange {
    float frHigh;
    float frLow;
    std::int32_t flag;
    float magTop;     // ohms
    float magBottom;  // ohms
    std::int32_t showPhase;
    bool operator==(const TumoGraphRange&) const = default;
};

struct TumoClipOptions {
    std::int32_t addFileNameAndDate;
    std::int32_t sizePreset;
    bool operator==(const TumoClipOptions&) const = default;
};

TumoMeasureSetup* TumoMeasureSetupGet();
TumoMeasureSetup* TumoMeasureSetupDefault();
TumoDeviceSetup* TumoDeviceSetupGet();
TumoAcqInfo* TumoAcqInfoGet();
TumoGenSetup* TumoGenSetupGet();
TumoGenSetup* TumoGenSetupDefault();
TumoTspSetup* TumoTspSetupGet();
TumoCalibration* TumoCalibrationGet();
TumoGraphRange* TumoGraphRangeGet();
TumoClipOptions* TumoClipOptionsGet();

// Built-in values into the live record (and its default copy where one exists).
void TumoAcqInfoDefaults();
void TumoMeasureSetupDefaults();
void TumoCalibrationDefaults();
void TumoGenSetupDefaults();
void TumoDeviceSetupDefaults();
void TumoGraphRangeDefaults();
void TumoColorsDefaults();
void TumoTspSetupDefaults();
void TumoClipOptionsClear();
// All of the above in start-up order.
void TumoSetRecordDefaults();

// ---- colour schemes
inline constexpr int kTumoColorWords = 14;

// 0 magnitude curve, 1 phase curve, 2 overlay, 3 grid, 4 sub-grid, 5 border,
// 6 cursor, 7 marker, 8 graph background, 9 area around the graph, 10 axis
// text, 11 title text, 12 label text, 13 spare. Colours are 0x00BBGGRR; words
// 9-12 of the normal scheme follow the desktop.
struct TumoColors {
    enum Word {
        kPlot1 = 0, kPlot2, kOverlay, kGrid, kSubGrid, kBorder, kCursor, kMarker, kGraphBkg,
        kArea, kAxisText, kTitleText, kLabelText, kSpare
    };
    std::array<std::uint32_t, kTumoColorWords> words{};
    bool operator==(const TumoColors&) const = default;
};
static_assert(sizeof(TumoColors) == kTumoColorWords * 4);

TumoColors* TumoColorsNormal();
TumoColors* TumoColorsBW();
TumoColors* TumoColorsNormalDefault();
TumoColors* TumoColorsBWDefault();
// After a change of the desktop's colours: words 9-12 of the current normal scheme.
void TumoColorsRefreshSystem();

// ---- scalar display options
int TumoGridStyle();
void TumoSetGridStyle(int style);  // 0 solid, 2 dotted
int TumoThickPen();
void TumoSetThickPen(int on);
int TumoDecimalSep();
void TumoSetDecimalSep(int c);

// Everything back to the values before start-up (tests).
void TumoRecordsReset();

// ---- tables of the dialogs
inline constexpr std::array<int, 9> kTumoRates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
inline constexpr std::array<int, 3> kTumoFftLengths{32768, 65536, 131072};
// Index of a rate, 9 when absent; the rate of an index, 32000 outside 0..8.
int TumoRateToIndex(int rate);
int TumoIndexToRate(int index);
// Index of an FFT length, 3 when absent; the length of an index, 65536 outside 0..2.
int TumoFftLenToIndex(int length);
int TumoIndexToFftLen(int index);

// Spin tables: the largest entry strictly below x (the first entry when none
// is), the first entry strictly above x (the last when none is).
// Start and stop frequencies of the dialog bar: 38 entries from 2 to 50000 Hz.
float TumoFreqSpinLower(float x);
float TumoFreqSpinHigher(float x);
// Frequency ranges of the view: 46 entries from 1 to 100000 Hz.
float TumoRangeSpinLower(float x);
float TumoRangeSpinHigher(float x);
int TumoFreqSpinSize();
const float* TumoFreqSpinTable();
int TumoRangeSpinSize();
const float* TumoRangeSpinTable();
