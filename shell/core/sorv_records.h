// Sorv's process-wide state: the big sample buffers, one parameter record per
// dialog or feature (most with a factory copy that Default buttons load), the
// combo-box index maps, and the functions that give the records their
// defaults at start-up. Other modules reach every record through its accessor.
// GUI thread only.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

// The graph colour schemes and display flags live with the graph helpers
// (plain data; the drawing side is shell/ui/graph_style.h).
#include "shell/ui/graph_helpers.h"
#include "shell/ui/graph_colors.h"
#include "audio/gen_params.h"

// ---- Sample buffers ----------------------------------------------------------

inline constexpr std::size_t kBigBufferFloats = 524288;    // signal and record buffers
inline constexpr std::size_t kBlockBufferFloats = 131072;  // input blocks, window and compensation tables

// Allocates the seven buffers once, all zeroed; 1 on success (or when they
// exist already), 0 when an allocation failed. `allocate` stands in for the
// allocation in tests (nullptr or a throw counts as failure).
int SorvBuffersAlloc();
int SorvBuffersAlloc(const std::function<float*(std::size_t)>& allocate);
// Frees the seven buffers, so the next SorvBuffersAlloc allocates again
// (tests of a failed allocation); the generator record forgets its buffer.
void SorvBuffersFree();

float* SorvSignalBufferGet();
float* SorvSignalBufferHalf2Get();    // + 262,144: FFT scratch of the analysis windows
float* SorvSignalBufferQuarter2Get(); // + 131,072
float* SorvSignalBufferQuarter4Get(); // + 393,216
float* SorvRecordLeftGet();
float* SorvRecordRightGet();
float* SorvRecordLeftHalf2Get();      // the document's channel buffers
float* SorvRecordRightHalf2Get();
float* SorvRecordLeftQuarter2Get();   // scratch of the real-time views
float* SorvRecordRightQuarter2Get();
float* SorvInputBlockLeftGet();
float* SorvInputBlockRightGet();
float* SorvWindowTableGet();
float* SorvMicCompTableGet();

// ---- Global scalars (those graphs need are in shell/ui/graph_colors.h) --------

int SorvImportWavToPirModeGet();
void SorvImportWavToPirModeSet(int value);
int SorvOnLoadCursorPosGet();
void SorvOnLoadCursorPosSet(int value);
int SorvGateInMetersGet();
void SorvGateInMetersSet(int value);

// ---- Records -----------------------------------------------------------------

struct SorvDeviceSetup {
    float lineInFullScaleMv = 1000.0f;   // mV peak of a full-scale sample, first input
    float lineIn2FullScaleMv = 1000.0f;  // second input, from lrDiffDb
    float lineOutFullScaleMv = 1000.0f;
    float lrDiffDb = 0.0f;
    float extLeftGain = 1.0f;
    float extRightGain = 1.0f;
    float powerAmpGain = 1.0f;
    float micSensMvPa = 5.0f;
    std::int32_t useMic = 0;
    std::int32_t micChannel = 0;
    std::int32_t inDeviceNum = 0;
    std::int32_t outDeviceNum = 0;
    std::int32_t pcmFormat = 2;  // 2 16-bit, 3 24-bit, 4 32-bit integer
    std::int32_t useWdm = 0;
    bool operator==(const SorvDeviceSetup&) const = default;
};

struct AcqInfo {
    float sampleRateKhz = 48.0f;
    std::int32_t sampleRate = 48000;
    std::int32_t blockLength = 8192;
    float inFullScaleV = 1.0f;
    float in2FullScaleV = 0.0f;
    float outFullScaleV = 1.0f;
    float extLeftGain = 1.0f;
    float extRightGain = 1.0f;
    std::int32_t micUsed = 0;
    std::int32_t inputChannel = 0;
    float micSensVPa = 1.0f;
    std::int32_t micChannel = 0;
    float powerAmpGain = 1.0f;
    std::int32_t sampleFormat = 2;
    float peakLeft = 0.0f;
    float peakRight = 0.0f;
    std::int32_t generatorType = 0;
    std::int32_t channels = 2;
    bool operator==(const AcqInfo&) const = default;
};

struct AnalyzerSetup {
    std::int32_t inputChannel = 0;
    std::int32_t sampleRate = 0;
    std::int32_t fftLength = 0;
    std::int32_t maxAverages = 0;  // 1 to 100,000
    std::int32_t averagingType = 0;  // 0 None, 1 Linear, 2 Exp, 3 Peak Hold
    std::int32_t windowType = 0;
    std::int32_t generatorType = 0;
    double delayMs = 0.0;
    std::int32_t freqDomainAveraging = 0;
    std::int32_t preAveraging = 0;
    std::int32_t invertPhase = 0;
    std::int32_t channelMode = 0;  // bit 0 phase, bit 1 coherence
    std::int32_t showDifferenceFr1 = 0;
    std::int32_t showDifferenceFr2 = 0;
    std::int32_t showDifferenceSpectrum = 0;
    bool operator==(const AnalyzerSetup&) const = default;
};

struct FrViewParams {
    std::int32_t displayMode = 0;  // FR windows: 1 magnitude, 2 phase, 3 both, 4 group delay
    float freqHigh = 0.0f, freqLow = 0.0f;
    float magnRange = 0.0f, magnTop = 0.0f;
    float gdRange = 0.0f, gdTop = 0.0f;
    float phaseRange = 0.0f, phaseTop = 0.0f;
    float phaseRange2 = 0.0f, phaseTop2 = 0.0f;
    std::int32_t axisType = 0;
    std::int32_t smoothing = 0;  // octave fraction 1, 3, 6, 12, 24
    std::int32_t levelUnits = 0;
    std::int32_t apLevelUnits = 0;
    std::int32_t filteredSmoothing = 0;
    std::int32_t splRef283V = 0;
    std::int32_t timeBandwidth = 0;
    std::int32_t thickLine = 0;
    std::int32_t phaseKind = 0;  // 0 measured, 1 minimum, 2 excess
    std::int32_t excessGroupDelay = 0;
    std::int32_t unwrapPhase = 0;
    std::int32_t showHarmonic2 = 0, showHarmonic3 = 0, showHarmonic4 = 0;
    float distMagnRange = 0.0f, distMagnTop = 0.0f;
    bool operator==(const FrViewParams&) const = default;
};

struct VamViewParams {
    std::int32_t spectrumMode = 0;   // 0 dB FS, 1 dB (V, SPL), 2 PSD
    std::int32_t levelUnits = 0;     // 0 dBV, 1 dBu
    std::int32_t splUnits = 0;       // 0 re 20 uPa, 1 re 1 Pa
    std::int32_t freqAxisType = 1;   // 0 linear, 1 log, 2 octave smoothing, 3 octave bands
    std::int32_t frSmoothing = 3;    // octave fraction 1, 3, 6, 12, 24
    std::int32_t stdWeighting = 0;   // 0 none, 1 A, 2 B, 3 C
    float freqHigh = 20000.0f;
    float freqLow = 20.0f;
    float levelRange = 140.0f;
    float levelTop = 0.0f;
    std::int32_t filteredSmoothing = 0;
    std::int32_t showRms = 1;
    std::int32_t showThd = 0;
    std::int32_t showThdA = 0;
    std::int32_t showImd = 0;
    std::int32_t showLowOrderImd = 0;
    std::int32_t showMultitoneDist = 0;
    std::int32_t normalizeThdFullPower = 0;
    std::int32_t distFrWeighted = 0;
    float thdnLowFr = 20.0f;
    bool operator==(const VamViewParams&) const = default;
};

struct TranSpectrumViewParams {
    std::int32_t spectrumMode = 0;
    std::int32_t levelUnits = 0;
    std::int32_t splUnits = 0;
    std::int32_t freqAxisType = 1;
    std::int32_t frSmoothing = 3;
    std::int32_t stdWeighting = 0;
    float freqHigh = 20000.0f;
    float freqLow = 20.0f;
    float levelRange = 140.0f;
    float levelTop = 0.0f;
    std::int32_t filteredSmoothing = 0;
    std::int32_t showRms = 1;
    bool operator==(const TranSpectrumViewParams&) const = default;
};

// The generator record's type (GenParams, the generator kinds) lives with the
// generator, which reads it; the instance and its defaults copy are here.

// The generator's peak level as its dialog offers it, in dB re full scale.
inline constexpr float kGenPeakLevelMinDb = -50.0f;
inline constexpr float kGenPeakLevelMaxDb = 0.0f;

struct PirMeasParams {
    std::int32_t inputChannel = 0;
    std::int32_t sampleRate = 48000;
    float outVolumeDb = 0.0f;  // whole dB, 0 to -20
    float outLevel = 0.25f;
    std::int32_t length = 32768;     // 16,384 to 262,144
    std::int32_t mlsLength = 32767;  // 16,383 to 262,143
    std::int32_t averages = 1;
    std::int32_t useSecondChannel = 0;
    std::int32_t invertPhase = 0;
    std::int32_t filterDualIr = 0;
    std::int32_t option2 = 1;
    std::int32_t msineType = 1;  // 0 white, 1 pink, 2 speech
    float pinkCutOff = 50.0f;    // 20 to 2000 Hz
    std::int32_t frAveraging = 0;
    std::int32_t logSweep = 1;
    std::int32_t centerPeak = 0;
    std::int32_t speechActivation = 0;
    std::int32_t trAcqLength = 65536;
    std::int32_t option4 = 1;  // triggered events to average, 1 to 1000
    std::int32_t triggeredAcq = 1;
    std::int32_t triggerChannel = 0;
    std::int32_t triggerPreDelaySamples = 0;  // -2000 to 2000
    float triggerWaitTime = 5.0f;             // 0 to 10,000 s
    float triggerValFs = 0.001f;              // -1 to 1
    std::int32_t triggerSlope = 0;            // 0 Plus, 1 Minus
    std::int32_t closeAfterRecording = 1;
    bool operator==(const PirMeasParams&) const = default;
};

struct PirAnalysisParams {
    std::int32_t fftLength = 4096;  // 1024 to 262,144
    std::int32_t gatedLength = 4096;
    std::int32_t minGateLength = 128;
    std::int32_t gateWarning = 1;
    std::int32_t gateWindow = 0;  // 0 uniform, 1-3 Hann over 12.5, 25, 50 %
    float phaseDelayMs = 0.0f;
    std::int32_t etcWindow = 1;   // 0 uniform, 1 half-Hann, 2 speech, 3 causal
    std::int32_t dualGate = 0;
    std::int32_t dualFftLength = 32768;
    float gate1Ms = 20.0f;
    float gate2Ms = 200.0f;
    std::int32_t spectrumWindow = 1;  // 0 to 7
    std::int32_t stepZoomOut = 4;
    std::int32_t stepZoomIn = 1;
    std::int32_t etcZoomOut = 16;
    std::int32_t etcZoomIn = 1;
    bool operator==(const PirAnalysisParams&) const = default;
};

struct CsdParams {
    std::int32_t drawMode = 0;
    std::int32_t maxSlices = 60;
    std::int32_t shift = 2;
    std::int32_t fftLength = 256;
    float riseTime = 0.2f;
    float dbRange = 25.0f;
    float maxFrequency = 20000.0f;
    std::int32_t smoothingRes = 3;
    std::int32_t smooth = 0;
    std::int32_t logFrAxis = 1;
    std::int32_t removeAntialias = 1;
    // Handed over by the impulse-response view before the decay window opens.
    std::int32_t useFrComp = 0;
    std::int32_t analysisMode = 0;
    std::int32_t shortGate = 0;
    float sampleRate = 0.0f;
    const float* firstSample = nullptr;
    std::int32_t gatedLength = 0;
    std::int32_t paletteType = 0;
    std::int32_t contouredColors = 0;
    std::int32_t coloredWaterfall = 1;
    std::int32_t showSonogramGrid = 0;
    bool operator==(const CsdParams&) const = default;
};

struct BurstDecayParams {
    std::int32_t drawMode = 0;
    std::int32_t totalStepCount = 90;  // numPeriods x stepCountPerPeriod
    std::int32_t option2 = 14;
    std::int32_t numPeriods = 30;         // 20 to 60
    std::int32_t stepCountPerPeriod = 3;  // 1 to 10
    std::int32_t tfResolution = 5;
    std::int32_t frAxisRes = 12;
    float frLow = 40.0f;
    float frHigh = 20000.0f;
    float dbRange = 30.0f;
    // Handed over by the impulse-response view before the window opens.
    float sampleRate = 0.0f;
    const float* firstSample = nullptr;
    std::int32_t gatedLength = 0;
    std::int32_t markerGate = 0;
    std::int32_t useFrComp = 0;
    std::int32_t computeMode = 0;
    std::int32_t colorPalette = 0;
    std::int32_t contouredColors = 0;
    std::int32_t coloredWaterfall = 1;
    std::int32_t showSonogramGrid = 0;
    bool operator==(const BurstDecayParams&) const = default;
};

struct DirectivityParams {
    std::int32_t drawMode = 0;
    std::int32_t palette = 0;
    std::int32_t contouredColors = 0;
    std::int32_t colouredWaterfall = 1;
    std::int32_t smoothing = 3;  // 1 to 12
    float dbRange = 25.0f;
    float freqLow = 50.0f;
    float freqHigh = 20000.0f;
    float gateStart = 0.0f;
    float gateLength = 50.0f;
    std::int32_t normalizeZeroDeg = 0;
    std::int32_t polarNormalizeZeroDeg = 0;
    std::int32_t polarSymmetrical = 1;
    std::int32_t gateType = 0;  // 0 from the peak, 1 from the start, 2 gated
    float polarFrequency = 1000.0f;
    std::int32_t polarThickLine = 1;
    std::int32_t showDi = 1;
    std::int32_t showSonogramGrid = 1;
    bool operator==(const DirectivityParams&) const = default;
};

// Settings of the target-filter dialog; its users give the words their meaning.
struct FiltRespParams {
    std::int32_t filterType = 0;  // 0 low-pass, 1 high-pass, 2 band-pass, 3 high-pass plus low-pass
    std::int32_t filterKind = 0;  // prototype 0 … 14
    float levelDb = 0.0f, lowerHz = 500.0f, upperHz = 1000.0f, q = 1.0f;
    bool operator==(const FiltRespParams&) const = default;
};

struct DiffrEqParams {
    std::int32_t boxForm = 0;  // 0 spherical, 1 squared, 2 rectangular
    float baffleWidthCm = 30.0f;
    float baffleHeightCm = 50.0f;
    bool operator==(const DiffrEqParams&) const = default;
};

// The integrating level meter's settings and its history graph's.
struct SplMeterParams {
    std::int32_t displayMode = 0;  // graph: 0 history, 1-5 a level in large figures
    double timeStart = 0.0;        // s, the graph's time window
    double timeSpan = 60.0;
    float magnTop = 120.0f;
    float magnRange = 100.0f;
    std::int32_t showThickLine = 0;
    std::int32_t showLeq = 1, showLS = 1, showLF = 1, showLI = 1, showLCpk = 1;
    std::int32_t recordHistory = 1;
    std::int32_t showLocalTime = 0;
    std::int32_t stopOnLogged = 0;
    std::int32_t weightingChar = 'A';
    std::int32_t intgTimeChar = 'F';
    std::int32_t leqWeightingChar = 'A';
    std::int32_t sampleRate = 48000;
    bool operator==(const SplMeterParams&) const = default;
};

struct OctSplParams {
    std::int32_t avgMode = 0;
    double magnTop = 100.0;
    double magnRange = 100.0;
    std::int32_t thickLine = 0;
    std::int32_t nrType = 1;
    std::int32_t weightChar = 'A';
    double usrIntgTime = 10.0;
    std::int32_t sampleRate = 48000;
    bool operator==(const OctSplParams&) const = default;
};

struct Oct3SplParams {
    std::int32_t avgMode = 0;
    double magnTop = 100.0;
    double magnRange = 100.0;
    std::int32_t thickLine = 0;
    std::int32_t weightChar = 'A';
    double usrIntgTime = 10.0;
    std::int32_t sampleRate = 48000;
    std::int32_t diffuseField = 1;
    std::int32_t showSpecLoudness = 0;
    double soneRange = 2.0;
    bool operator==(const Oct3SplParams&) const = default;
};

struct ChLevelsParams {
    std::int32_t avgMode = 0;
    double magnTop = 10.0;
    double magnRange = 100.0;
    std::int32_t thickLine = 0;
    std::int32_t displayMode = 2;
    std::int32_t weightChar = 'A';
    double usrIntgTime = 10.0;
    std::int32_t sampleRate = 48000;
    bool operator==(const ChLevelsParams&) const = default;
};

struct AcEstParams {
    std::int32_t method = 0;
    std::int32_t extendedRange = 1;
    bool operator==(const AcEstParams&) const = default;
};

// Room-acoustic parameter types of the parameter graph.
enum AcParType { kAcT30, kAcT20, kAcT10, kAcEdt, kAcC80, kAcC50, kAcD50, kAcTs, kAcParTypeCount };

struct AcParGraphParams {
    std::int32_t graphType = 0;  // an AcParType
    std::int32_t stepped = 1;
    double rangeSec = 2.0, minSec = 0.0;
    double rangeMs = 100.0, minMs = 0.0;
    double rangeDb = 50.0, minDb = 0.0;
    bool operator==(const AcParGraphParams&) const = default;
};
// Range and bottom of the graph by parameter type and unit: T30 to EDT in
// seconds, C80 and C50 in dB, Ts in ms; D50 is in percent and fixed at 0 to
// 100. Types outside 0..7 are ignored (Get leaves its outputs alone).
void SorvAcParGraphRangeSet(int type, double range, double minimum);
void SorvAcParGraphRangeGet(int type, double* range, double* minimum);

struct SpatialMeasParams {
    SpatialMeasParams();
    std::int32_t sampleRate = 48000;   // Hz
    float outputLevelDb = 0.0f;        // dBFS, 0 … −20
    float generatorScale = 0.25f;      // the noise's peak = scale·10^(level/20)
    std::int32_t sequenceLength = 65536;
    float channelDifferenceDb = 0.0f;  // −50 … 50; divides the right response
    std::int32_t averages = 1;
    std::int32_t flag0 = 1, flag1 = 1;
    float pinkCutoffHz = 50.0f;        // 20 … 2000
    std::int32_t spare = 0;
    double limit0 = 0.08, limit1 = 1.0;
    bool operator==(const SpatialMeasParams&) const = default;
};
static_assert(sizeof(SpatialMeasParams) == 56, "fourteen 32-bit words");

// ---- Accessors -----------------------------------------------------------------

SorvDeviceSetup* SorvDeviceSetupGet();
AcqInfo* SorvAcqInfoGet();
AnalyzerSetup* SorvSpectrumSetupGet();
AnalyzerSetup* SorvSpectrumSetupDefaultsGet();
AnalyzerSetup* SorvTfSetupGet();
AnalyzerSetup* SorvTfSetupDefaultsGet();
FrViewParams* SorvFrViewParamsGet();
FrViewParams* SorvFrViewParamsDefaultsGet();
FrViewParams* SorvFour1ViewParamsGet();
FrViewParams* SorvFour1ViewParamsDefaultsGet();
FrViewParams* SorvFour2ViewParamsGet();
FrViewParams* SorvFour2ViewParamsDefaultsGet();
VamViewParams* SorvVamViewParamsGet();
VamViewParams* SorvVamViewParamsDefaultsGet();
TranSpectrumViewParams* SorvTranSpectrumViewParamsGet();
TranSpectrumViewParams* SorvTranSpectrumViewParamsDefaultsGet();
GenParams* SorvGenParamsGet();
GenParams* SorvGenParamsDefaultsGet();
PirMeasParams* SorvPirMeasParamsGet();
PirMeasParams* SorvPirMeasParamsDefaultsGet();
PirAnalysisParams* SorvPirAnalysisParamsGet();
PirAnalysisParams* SorvPirAnalysisParamsDefaultsGet();
CsdParams* SorvCsdParamsGet();
CsdParams* SorvCsdParamsDefaultsGet();
BurstDecayParams* SorvBurstDecayParamsGet();
BurstDecayParams* SorvBurstDecayParamsDefaultsGet();
DirectivityParams* SorvDirectivityParamsGet();
FiltRespParams* SorvFiltRespParamsGet();
DiffrEqParams* SorvDiffrEqParamsGet();
SplMeterParams* SorvSplMeterParamsGet();
SplMeterParams* SorvSplMeterParamsDefaultsGet();
OctSplParams* SorvOctSplParamsGet();
Oct3SplParams* SorvOct3SplParamsGet();
Oct3SplParams* SorvOct3SplParamsDefaultsGet();
ChLevelsParams* SorvChLevelsParamsGet();
ChLevelsParams* SorvChLevelsParamsDefaultsGet();
AcEstParams* SorvAcEstParamsGet();
AcParGraphParams* SorvAcParGraphParamsGet();
AcParGraphParams* SorvAcParGraphParamsDefaultsGet();
SpatialMeasParams* SorvSpatialMeasParamsGet();
SpatialMeasParams* SorvSpatialMeasParamsDefaultsGet();

// ---- Defaults set at start-up ------------------------------------------------

void SorvGenParamsAttachBuffer();
void SorvSpectrumSetupSetDefaults();
void SorvTfSetupSetDefaults();
void SorvFrViewParamsSetDefaults();
void SorvFour2ViewParamsSetDefaults();
void SorvFour1ViewParamsSetDefaults();
// Every record default of start-up, in start-up order, with the desktop's
// button face and text colours given (the colour schemes follow them).
void SorvSetRecordDefaults(ColorRef buttonFace, ColorRef buttonText);

// Puts every record, scalar and colour scheme back to its value before
// start-up (the set-defaults records to zero). For tests and restarts.
void SorvRecordsReset();

// ---- Combo-box index maps ------------------------------------------------------
// Value to index: the position in the table, or the table's length when absent.
// Index to value: the entry, or the fallback for an index outside the table.

int FftSizeToIndex(int value);
int IndexToFftSize(int index);
int MlsLengthToIndex(int value);
int IndexToMlsLength(int index);
int PirLengthToIndex(int value);
int IndexToPirLength(int index);
int SampleRateToIndex(int value);
int IndexToSampleRate(int index);
int OctaveFractionToIndex(int value);
int IndexToOctaveFraction(int index);
int CsdFftLenToIndex(int value);
int IndexToCsdFftLen(int index);
int AnalysisFftLenToIndex(int value);
int IndexToAnalysisFftLen(int index);

inline constexpr int kFftSizeCount = 7, kMlsLengthCount = 5, kPirLengthCount = 5, kSampleRateCount = 10,
                     kOctaveFractionCount = 5;
