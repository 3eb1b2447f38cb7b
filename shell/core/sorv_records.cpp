/*
 * Owns the process-wide state: seven sample buffers and the parameter records, many of them paired
 * with a defaults copy. Callers get plain pointers into this storage and read or write it in
 * place, so a change is seen at once by everyone who holds the same pointer. The expected order is
 * to allocate the buffers, then set the record defaults, which also attaches the signal buffer to
 * the generator records, and then load stored settings over them. The index maps at the end
 * translate between stored values and list positions.
 */
#include "shell/core/sorv_records.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

namespace {

// Buffers: allocated once, kept for the whole run.
std::unique_ptr<float[]> gSignal, gRecordLeft, gRecordRight, gInputLeft, gInputRight, gWindowTable,
    gMicCompTable;
// Borrowed pointers into the middle of the three big buffers. They are null until an allocation
// has fully succeeded and again after a free.
float* gSignalHalf2 = nullptr;
float* gRecordLeftHalf2 = nullptr;
float* gRecordRightHalf2 = nullptr;

int gImportWavToPirMode = 0;
int gOnLoadCursorPosFlag = 0;
int gGateInMeters = 0;

SorvDeviceSetup gDeviceSetup;
AcqInfo gAcqInfo;
AnalyzerSetup gSpectrumSetup, gSpectrumSetupDefaults, gTfSetup, gTfSetupDefaults;
FrViewParams gFrView, gFrViewDefaults, gFour1View, gFour1ViewDefaults, gFour2View, gFour2ViewDefaults;
VamViewParams gVamView, gVamViewDefaults;
TranSpectrumViewParams gTranView, gTranViewDefaults;
PirMeasParams gPirMeas, gPirMeasDefaults;
PirAnalysisParams gPirAnalysis, gPirAnalysisDefaults;
CsdParams gCsd, gCsdDefaults;
BurstDecayParams gBurstDecay, gBurstDecayDefaults;
DirectivityParams gDirectivity, gDirectivityCopy;
FiltRespParams gFiltResp, gFiltRespCopy;
DiffrEqParams gDiffrEq;
SplMeterParams gSplMeter, gSplMeterDefaults;
OctSplParams gOctSpl, gOctSplCopy;
Oct3SplParams gOct3Spl, gOct3SplDefaults;
ChLevelsParams gChLevels, gChLevelsDefaults;
AcEstParams gAcEst, gAcEstCopy;
AcParGraphParams gAcParGraph, gAcParGraphDefaults;

// Records whose constructors read other state come after it.
GenParams gGen, gGenDefaults;
SpatialMeasParams gSpatial, gSpatialDefaults;

// The total is derived from the live record but stored only in the defaults copy: 30 periods of 5
// steps give 150.
void SetBurstDecayDefaultSteps() {
    gBurstDecayDefaults.totalStepCount = gBurstDecay.numPeriods * gBurstDecay.stepCountPerPeriod;
}
// Runs the helper during static initialisation. Objects in one source file are initialised in the
// order they are written, so this line must stay below both burst decay records.
[[maybe_unused]] const bool gBurstDecayStepsSet = (SetBurstDecayDefaultSteps(), true);

}  // namespace

SpatialMeasParams::SpatialMeasParams() = default;

// ---- Buffers ------------------------------------------------------------------

int SorvBuffersAlloc(const std::function<float*(std::size_t)>& allocate) {
    // Once all seven buffers exist, another call succeeds without touching them or calling
    // allocate.
    if (gSignal && gRecordRight && gRecordLeft && gInputLeft && gInputRight && gWindowTable && gMicCompTable)
        return 1;
    struct Slot {
        std::unique_ptr<float[]>* buffer;
        std::size_t floats;
    };
    // The signal and the two records get the big size, the input blocks and the two tables the
    // block size.
    const Slot slots[] = {{&gSignal, kBigBufferFloats},       {&gRecordRight, kBigBufferFloats},
                          {&gRecordLeft, kBigBufferFloats},   {&gInputLeft, kBlockBufferFloats},
                          {&gInputRight, kBlockBufferFloats}, {&gWindowTable, kBlockBufferFloats},
                          {&gMicCompTable, kBlockBufferFloats}};
    // Turns an allocation that throws into the same result 0 as one that returns null, so callers
    // have one failure to handle.
    try {
        for (const Slot& s : slots) {
            // Buffers left by an earlier, partly failed call are kept with their contents; a retry
            // asks only for those still missing.
            if (*s.buffer) continue;
            float* p = allocate(s.floats);
            if (!p) return 0;
            // Ownership passes to the unique_ptr, which releases with delete[]. A custom allocate
            // must therefore return memory from new float[], with room for at least the requested
            // count.
            s.buffer->reset(p);
            // Every buffer starts silent, the tables included.
            std::fill(p, p + s.floats, 0.0f);
        }
    } catch (const std::bad_alloc&) {
        // What was obtained so far stays allocated and the half pointers stay null. Either call
        // again or use SorvBuffersFree.
        return 0;
    }
    // Set only after every buffer exists, because the additions need a valid base. Each big buffer
    // must hold more than 262144 floats.
    gSignalHalf2 = gSignal.get() + 262144;
    gRecordLeftHalf2 = gRecordLeft.get() + 262144;
    gRecordRightHalf2 = gRecordRight.get() + 262144;
    return 1;
}

int SorvBuffersAlloc() {
    // Plain new throws when memory runs out; the overload above catches that and returns 0.
    return SorvBuffersAlloc([](std::size_t n) { return new float[n]; });
}

// Clears the borrowed pointers along with the buffers, since they would otherwise point to
// released memory. Pointers that callers got from the getters become invalid too. After a new
// allocation SorvGenParamsAttachBuffer must run again, as allocating does not restore the
// generator's signal pointer.
void SorvBuffersFree() {
    for (auto* b : {&gSignal, &gRecordRight, &gRecordLeft, &gInputLeft, &gInputRight, &gWindowTable, &gMicCompTable})
        b->reset();
    gSignalHalf2 = gRecordLeftHalf2 = gRecordRightHalf2 = nullptr;
    gGen.signal = gGenDefaults.signal = nullptr;
}

namespace {
// Gives null for a missing buffer instead of an offset from null, so a caller can test the result
// as with the whole-buffer getters.
float* Offset(const std::unique_ptr<float[]>& b, std::size_t offset) {
    return b ? b.get() + offset : nullptr;
}
}  // namespace

float* SorvSignalBufferGet() { return gSignal.get(); }
float* SorvSignalBufferHalf2Get() { return gSignalHalf2; }
float* SorvSignalBufferQuarter2Get() { return Offset(gSignal, 131072); }
// 393216 is 3 * 131072, the start of the fourth quarter; the third quarter begins at the half
// pointer.
float* SorvSignalBufferQuarter4Get() { return Offset(gSignal, 393216); }
float* SorvRecordLeftGet() { return gRecordLeft.get(); }
float* SorvRecordRightGet() { return gRecordRight.get(); }
float* SorvRecordLeftHalf2Get() { return gRecordLeftHalf2; }
float* SorvRecordRightHalf2Get() { return gRecordRightHalf2; }
float* SorvRecordLeftQuarter2Get() { return Offset(gRecordLeft, 131072); }
float* SorvRecordRightQuarter2Get() { return Offset(gRecordRight, 131072); }
float* SorvInputBlockLeftGet() { return gInputLeft.get(); }
float* SorvInputBlockRightGet() { return gInputRight.get(); }
float* SorvWindowTableGet() { return gWindowTable.get(); }
float* SorvMicCompTableGet() { return gMicCompTable.get(); }

// ---- Scalars ------------------------------------------------------------------

int SorvImportWavToPirModeGet() { return gImportWavToPirMode; }
void SorvImportWavToPirModeSet(int v) { gImportWavToPirMode = v; }
int SorvOnLoadCursorPosGet() { return gOnLoadCursorPosFlag; }
void SorvOnLoadCursorPosSet(int v) { gOnLoadCursorPosFlag = v; }
int SorvGateInMetersGet() { return gGateInMeters; }
void SorvGateInMetersSet(int v) { gGateInMeters = v; }

// ---- Accessors ----------------------------------------------------------------

SorvDeviceSetup* SorvDeviceSetupGet() { return &gDeviceSetup; }
AcqInfo* SorvAcqInfoGet() { return &gAcqInfo; }
// These accessors return addresses of globals: they are not null, stay valid for the whole run and
// must not be deleted. Resets and default setters assign into the same objects, so a held pointer
// then shows the new values.
AnalyzerSetup* SorvSpectrumSetupGet() { return &gSpectrumSetup; }
AnalyzerSetup* SorvSpectrumSetupDefaultsGet() { return &gSpectrumSetupDefaults; }
AnalyzerSetup* SorvTfSetupGet() { return &gTfSetup; }
AnalyzerSetup* SorvTfSetupDefaultsGet() { return &gTfSetupDefaults; }
FrViewParams* SorvFrViewParamsGet() { return &gFrView; }
FrViewParams* SorvFrViewParamsDefaultsGet() { return &gFrViewDefaults; }
FrViewParams* SorvFour1ViewParamsGet() { return &gFour1View; }
FrViewParams* SorvFour1ViewParamsDefaultsGet() { return &gFour1ViewDefaults; }
FrViewParams* SorvFour2ViewParamsGet() { return &gFour2View; }
FrViewParams* SorvFour2ViewParamsDefaultsGet() { return &gFour2ViewDefaults; }
VamViewParams* SorvVamViewParamsGet() { return &gVamView; }
VamViewParams* SorvVamViewParamsDefaultsGet() { return &gVamViewDefaults; }
TranSpectrumViewParams* SorvTranSpectrumViewParamsGet() { return &gTranView; }
TranSpectrumViewParams* SorvTranSpectrumViewParamsDefaultsGet() { return &gTranViewDefaults; }
GenParams* SorvGenParamsGet() { return &gGen; }
GenParams* SorvGenParamsDefaultsGet() { return &gGenDefaults; }
PirMeasParams* SorvPirMeasParamsGet() { return &gPirMeas; }
PirMeasParams* SorvPirMeasParamsDefaultsGet() { return &gPirMeasDefaults; }
PirAnalysisParams* SorvPirAnalysisParamsGet() { return &gPirAnalysis; }
PirAnalysisParams* SorvPirAnalysisParamsDefaultsGet() { return &gPirAnalysisDefaults; }
CsdParams* SorvCsdParamsGet() { return &gCsd; }
CsdParams* SorvCsdParamsDefaultsGet() { return &gCsdDefaults; }
BurstDecayParams* SorvBurstDecayParamsGet() { return &gBurstDecay; }
BurstDecayParams* SorvBurstDecayParamsDefaultsGet() { return &gBurstDecayDefaults; }
DirectivityParams* SorvDirectivityParamsGet() { return &gDirectivity; }
FiltRespParams* SorvFiltRespParamsGet() { return &gFiltResp; }
DiffrEqParams* SorvDiffrEqParamsGet() { return &gDiffrEq; }
SplMeterParams* SorvSplMeterParamsGet() { return &gSplMeter; }
SplMeterParams* SorvSplMeterParamsDefaultsGet() { return &gSplMeterDefaults; }
OctSplParams* SorvOctSplParamsGet() { return &gOctSpl; }
Oct3SplParams* SorvOct3SplParamsGet() { return &gOct3Spl; }
Oct3SplParams* SorvOct3SplParamsDefaultsGet() { return &gOct3SplDefaults; }
ChLevelsParams* SorvChLevelsParamsGet() { return &gChLevels; }
ChLevelsParams* SorvChLevelsParamsDefaultsGet() { return &gChLevelsDefaults; }
AcEstParams* SorvAcEstParamsGet() { return &gAcEst; }
AcParGraphParams* SorvAcParGraphParamsGet() { return &gAcParGraph; }
AcParGraphParams* SorvAcParGraphParamsDefaultsGet() { return &gAcParGraphDefaults; }
SpatialMeasParams* SorvSpatialMeasParamsGet() { return &gSpatial; }
SpatialMeasParams* SorvSpatialMeasParamsDefaultsGet() { return &gSpatialDefaults; }

// Seven types share three stored ranges, so a change for kAcT30 also changes kAcT20, kAcT10 and
// kAcEdt. The numbers are stored unchecked; a range must be above 0 to be accepted at the next
// settings load.
void SorvAcParGraphRangeSet(int type, double range, double minimum) {
    AcParGraphParams& p = gAcParGraph;
    switch (type) {
    case kAcT30: case kAcT20: case kAcT10: case kAcEdt: p.rangeSec = range; p.minSec = minimum; break;
    case kAcC80: case kAcC50: p.rangeDb = range; p.minDb = minimum; break;
    case kAcTs: p.rangeMs = range; p.minMs = minimum; break;
    default: break;  // D50 is fixed; unknown types are ignored
    }
}

// Either output may be null when only the other is wanted. For an unknown type both are left
// untouched, so callers should initialise them.
void SorvAcParGraphRangeGet(int type, double* range, double* minimum) {
    const AcParGraphParams& p = gAcParGraph;
    double r, m;
    switch (type) {
    case kAcT30: case kAcT20: case kAcT10: case kAcEdt: r = p.rangeSec; m = p.minSec; break;
    case kAcC80: case kAcC50: r = p.rangeDb; m = p.minDb; break;
    case kAcTs: r = p.rangeMs; m = p.minMs; break;
    // The D50 axis is fixed at 0 to 100 and has no stored field.
    case kAcD50: r = 100.0; m = 0.0; break;
    default: return;
    }
    if (range) *range = r;
    if (minimum) *minimum = m;
}

// ---- Defaults -----------------------------------------------------------------

void SorvGenParamsAttachBuffer() {
    // Lends the signal buffer to both generator records without giving up ownership. Before
    // allocation this stores null, so the buffers should exist first.
    gGen.signal = gSignal.get();
    gGenDefaults.signal = gSignal.get();
}

namespace {
// Starts from a freshly constructed record, so the fields not named here, such as channelMode and
// invertPhase, keep their member defaults. The flag selects the spectrum setup or the transfer
// function setup.
AnalyzerSetup MakeAnalyzerDefaults(bool spectrum) {
    AnalyzerSetup s;
    s.inputChannel = 0;
    s.sampleRate = 48000;
    // At 48000 Hz, 8192 points give bins of about 5.9 Hz and 16384 points about 2.9 Hz.
    s.fftLength = spectrum ? 8192 : 16384;
    s.maxAverages = spectrum ? 100 : 1000;
    s.averagingType = 0;
    s.windowType = spectrum ? 1 : 0;
    s.generatorType = spectrum ? kGenSine : kGenPnPink;
    s.delayMs = 0.0;
    s.freqDomainAveraging = spectrum ? 0 : 1;
    s.preAveraging = spectrum ? 0 : 1;
    return s;
}

// The flag selects the frequency-response window's scale or that of the two real-time views, which
// get 100 dB of magnitude instead of 50 and no harmonic or distortion scale.
FrViewParams MakeFrViewDefaults(bool frWindows) {
    FrViewParams p;
    p.displayMode = 1;
    p.freqHigh = 20000.0f;
    p.freqLow = 20.0f;
    p.magnRange = frWindows ? 50.0f : 100.0f;
    p.magnTop = 20.0f;
    p.gdRange = 100.0f;
    p.gdTop = 50.0f;
    // A top of 180 and a range of 360 span -180 to 180 degrees; the group delay pair above
    // likewise spans -50 to 50.
    p.phaseRange = 360.0f;
    p.phaseTop = 180.0f;
    p.phaseRange2 = 360.0f;
    p.phaseTop2 = 180.0f;
    p.axisType = 1;
    p.smoothing = 3;
    const int harmonics = frWindows ? 1 : 0;
    p.showHarmonic2 = p.showHarmonic3 = p.showHarmonic4 = harmonics;
    p.distMagnRange = frWindows ? 80.0f : 0.0f;
    p.distMagnTop = frWindows ? 20.0f : 0.0f;
    return p;
}
}  // namespace

// The chain assigns the live record first and then the copy, so this also discards the current
// settings. The four setters below do the same for their own pairs.
void SorvSpectrumSetupSetDefaults() { gSpectrumSetupDefaults = gSpectrumSetup = MakeAnalyzerDefaults(true); }
void SorvTfSetupSetDefaults() { gTfSetupDefaults = gTfSetup = MakeAnalyzerDefaults(false); }
void SorvFrViewParamsSetDefaults() { gFrViewDefaults = gFrView = MakeFrViewDefaults(true); }
void SorvFour2ViewParamsSetDefaults() { gFour2ViewDefaults = gFour2View = MakeFrViewDefaults(false); }
void SorvFour1ViewParamsSetDefaults() { gFour1ViewDefaults = gFour1View = MakeFrViewDefaults(false); }

// Expects allocated buffers, since its first step lends out the signal buffer. Records not named
// here, such as those for CSD and burst decay, keep the values they hold.
void SorvSetRecordDefaults(ColorRef buttonFace, ColorRef buttonText) {
    SorvGenParamsAttachBuffer();
    SorvGraphColorsSetDefaults(buttonFace, buttonText);
    SorvSpectrumSetupSetDefaults();
    SorvTfSetupSetDefaults();
    SorvFrViewParamsSetDefaults();
    SorvFour2ViewParamsSetDefaults();
    SorvFour1ViewParamsSetDefaults();
}

// Returns the records to their constructed state, which is not that of SorvSetRecordDefaults: the
// analyzer and view values from the Make functions are gone until that is called again. Sample
// data in the buffers is left as it is.
void SorvRecordsReset() {
    gImportWavToPirMode = gOnLoadCursorPosFlag = gGateInMeters = 0;
    SorvIsBWBkgColorSet(0);
    SorvGridStyleSet(0);
    SorvDecimalSeparatorSet('.');
    *SorvUserInpTextGet() = {};
    *SorvFrDistParamsGet() = {};
    *SorvGraphColorsGet() = *SorvBWGraphColorsGet() = {};
    *SorvGraphColorsDefaultsGet() = *SorvBWGraphColorsDefaultsGet() = {};
    gDeviceSetup = {};
    gAcqInfo = {};
    gSpectrumSetup = gSpectrumSetupDefaults = gTfSetup = gTfSetupDefaults = {};
    gFrView = gFrViewDefaults = gFour1View = gFour1ViewDefaults = gFour2View = gFour2ViewDefaults = {};
    gVamView = gVamViewDefaults = {};
    gTranView = gTranViewDefaults = {};
    gGen = gGenDefaults = GenParams();
    gGen.signal = gGenDefaults.signal = gSignal.get();  // the buffers outlive a reset
    gPirMeas = gPirMeasDefaults = {};
    gPirAnalysis = gPirAnalysisDefaults = {};
    gCsd = gCsdDefaults = {};
    gBurstDecay = gBurstDecayDefaults = {};
    // The assignment above wiped the derived total, so it has to be computed again after both
    // records are reset.
    SetBurstDecayDefaultSteps();
    gDirectivity = gDirectivityCopy = {};
    gFiltResp = gFiltRespCopy = {};
    gDiffrEq = {};
    gSplMeter = gSplMeterDefaults = {};
    gOctSpl = gOctSplCopy = {};
    gOct3Spl = gOct3SplDefaults = {};
    gChLevels = gChLevelsDefaults = {};
    gAcEst = gAcEstCopy = {};
    gAcParGraph = gAcParGraphDefaults = {};
    gSpatial = gSpatialDefaults = SpatialMeasParams();
}

// ---- Index maps ---------------------------------------------------------------

namespace {
// The position in each table is the list index, so inserting or reordering entries shifts the
// meaning of the indexes that follow.
constexpr int kFftSizes[] = {4096, 8192, 16384, 32768, 65536, 131072, 262144};
constexpr int kMlsLengths[] = {16383, 32767, 65535, 131071, 262143};
constexpr int kPirLengths[] = {16384, 32768, 65536, 131072, 262144};
constexpr int kSampleRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
constexpr int kOctaveFractions[] = {1, 3, 6, 12, 24};
// The counts double as the "not found" result of the lookups, so a table that grew without its
// constant would make valid entries look unknown.
static_assert(std::size(kFftSizes) == kFftSizeCount && std::size(kMlsLengths) == kMlsLengthCount &&
              std::size(kPirLengths) == kPirLengthCount && std::size(kSampleRates) == kSampleRateCount &&
              std::size(kOctaveFractions) == kOctaveFractionCount);

template <std::size_t N>
int ToIndex(const int (&table)[N], int value) {
    // std::find returns the end for an unknown value, which makes the result N: among the sample
    // rates 48000 gives 6 and 47000 gives 10. Test the result before using it as an index.
    return static_cast<int>(std::find(table, table + N, value) - table);
}

template <std::size_t N>
int ToValue(const int (&table)[N], int index, int fallback) {
    // The cast turns a negative index into a very large number, so one comparison rejects both
    // ends: -1 becomes 4294967295 and yields the fallback.
    return static_cast<unsigned>(index) < N ? table[index] : fallback;
}
}  // namespace

int FftSizeToIndex(int v) { return ToIndex(kFftSizes, v); }
// An unknown size does not survive the round trip: 5000 maps to index 7, which is past the table
// and comes back as 8192.
int IndexToFftSize(int i) { return ToValue(kFftSizes, i, 8192); }
int MlsLengthToIndex(int v) { return ToIndex(kMlsLengths, v); }
int IndexToMlsLength(int i) { return ToValue(kMlsLengths, i, 32767); }
int PirLengthToIndex(int v) { return ToIndex(kPirLengths, v); }
int IndexToPirLength(int i) { return ToValue(kPirLengths, i, 32768); }
int SampleRateToIndex(int v) { return ToIndex(kSampleRates, v); }
int IndexToSampleRate(int i) { return ToValue(kSampleRates, i, 32000); }
int OctaveFractionToIndex(int v) { return ToIndex(kOctaveFractions, v); }
int IndexToOctaveFraction(int i) { return ToValue(kOctaveFractions, i, 3); }

// Index 0 stands for 128 and also for any length not listed. A caller that must tell them apart
// has to compare with 128 itself, as the settings check does.
int CsdFftLenToIndex(int v) {
    switch (v) {
    case 256: return 1;
    case 512: return 2;
    case 1024: return 3;
    case 2048: return 4;
    default: return 0;
    }
}

int IndexToCsdFftLen(int i) {
    // Doubles 128 once per step, so index 3 gives 1024. Indexes outside 1 to 4 give 128, which
    // also keeps the shift within bounds.
    return i >= 1 && i <= 4 ? 128 << i : 128;
}

int AnalysisFftLenToIndex(int v) {
    // Tries 2048, 4096 and so on up to 1024 << 8 = 262144. As with the CSD lengths, 0 means either
    // the shortest length, 1024, or no match.
    for (int i = 1; i <= 8; ++i)
        if (v == (1024 << i)) return i;
    return 0;
}

int IndexToAnalysisFftLen(int i) {
    // The inverse of the search above: index 2 gives 4096, and anything outside 1 to 8 gives 1024.
    return i >= 1 && i <= 8 ? 1024 << i : 1024;
}
