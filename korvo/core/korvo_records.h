// Korvo's process-wide state: the five sample buffers, every settings record
// with its built-in defaults and (where the dialogs restore it) its default
// copy, the colour schemes and the scalar display options. Plain records of
// 32-bit integers and floats in a fixed field order; other modules reach each
// one through its accessor. GUI thread only, except the buffers, which the
// play/record layer's callbacks fill (see korvo_playrec.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/ui/graph_colors.h"

// ---- sample buffers
inline constexpr int kKorvoBufferLength = 262144;

// Allocates the five buffers (generator, capture right, capture left, analysis
// B, analysis A); the generator and capture buffers are zeroed. 1 when all
// five exist, else 0 (and none is kept).
int KorvoBuffersAlloc();
void KorvoBuffersFree();
float* KorvoGenBuffer();
float* KorvoCaptureRight();
float* KorvoCaptureLeft();
float* KorvoAnalysisB();
float* KorvoAnalysisA();
// Length (samples per channel) and rate of the record the capture buffers
// hold, whoever recorded it (the run or a measuring window); 0 after the
// allocation.
void KorvoSetRecorded(int length, int rate);
int KorvoRecordedLength();
int KorvoRecordedRate();

// ---- records
struct KorvoDeviceSetup {
    float LineInFSmV;     // input full scale, mV peak
    float LineOutFSmV;    // output full scale, mV peak
    float LRdiffdB;       // right input gain relative to the left, dB
    float ExtLeftGain;
    float ExtRightGain;
    float PowerAmpGain;
    float MicSens;        // mV/Pa
    std::int32_t UseMic;
    std::int32_t micChannel;  // 0 left, 1 right; not in the profile
    std::int32_t InpDeviceNum;
    std::int32_t OutDeviceNum;
    std::int32_t PcmFormat;   // 2, 3, 4 bytes per integer sample, 5 float
    std::int32_t UseWDM;
    bool operator==(const KorvoDeviceSetup&) const = default;
};

struct KorvoRunSetup {
    std::int32_t ResponseChannel;  // 0 left, 1 right
    std::int32_t NumChannels;      // 1 level only, 2 response / reference
    std::int32_t SampleRate;
    std::int32_t PCMformat;
    std::int32_t DitherLevel;
    std::int32_t KorvoResolution;  // steps per octave: 6, 12, 24, 36
    float KorvoGenLevel;           // dB re full scale
    float KorvoStartFr;
    float KorvoStopFr;
    float KorvoIntgTime;           // s
    float KorvoTransientTime;      // s
    float KorvoIOdelay;            // s
    float KorvoIntraPause;         // s
    float testFrequency;           // not in the profile
    std::int32_t autoOverlay;      // not in the profile
    bool operator==(const KorvoRunSetup&) const = default;
};

struct KorvoViewSetup {
    std::int32_t plotViewType;  // 0 magnitude, 1 phase, 2 both, 3 magnitude + distortion
    float frHigh;
    float frLow;
    float magRange;
    float magTop;
    std::int32_t plotSPLunits;  // 0 dB re 20 uPa/V, 1 re 20 uPa/2.83 V, 2 re 1 Pa/V
    std::int32_t showThd, showD2, showD3, showD4, showD5, showD6;
    bool operator==(const KorvoViewSetup&) const = default;
};

struct DistGraphSetup {
    float frHigh;
    float frLow;
    float pctTop;
    float pctBottom;
    std::int32_t showThd, showD2, showD3, showD4, showD5, showD6;
    std::int32_t showThdOvr, showD2Ovr, showD3Ovr, showD4Ovr, showD5Ovr, showD6Ovr;
    bool operator==(const DistGraphSetup&) const = default;
};

struct DisplaceSetup {
    float DisplacementIntgTime;
    float DisplacementTransitTime;
    float DisplacementIODelay;
    float DisplacementIntraDelay;
    std::int32_t DisplacementUseVoltageStep;
    std::int32_t DisplacementNumVoltageSteps;
    float DisplacementVoltageStart;
    float DisplacementVoltageStop;
    float DisplacementTHDbreak;
    std::int32_t DisplacementDoMeasure;
    float DisplacementLaserDistSensitivity;
    float DisplacementF1;
    std::int32_t DisplacementMeasureIMD;
    std::int32_t DisplacementResponseChannel;
    std::int32_t DisplacementSamplerate;
    std::int32_t DisplacementDitherLevel;
    bool operator==(const DisplaceSetup&) const = default;
};

struct DisplaceViewSetup {
    float DisplacementDistTop;
    float DisplacementDisplTop;
    float DisplacementVoltLow;
    float DisplacementVoltHigh;
    std::int32_t DisplacementNumDecadesYaxis;
    std::int32_t DisplacementLogXaxis;
    std::int32_t DisplacementLogYaxis;
    std::int32_t DisplacementShowD2D3;
    bool operator==(const DisplaceViewSetup&) const = default;
};

struct LinearitySetup {
    float LinearityFo;
    float LinearityStart;
    float LinearityStop;
    std::int32_t LinearityNumSteps;
    std::int32_t LinearityLogSteps;
    std::int32_t LinearityRespX;
    std::int32_t LinearityRespY;
    std::int32_t LinearitySampleRate;
    float LinearityIntgTime;
    float LinearityTransTime;
    float ioDelay;     // not in the profile
    float intraPause;  // not in the profile
    bool operator==(const LinearitySetup&) const = default;
};

struct LinearityViewSetup {
    float LinearityDBymax;
    float LinearityDBymin;
    float LinearityDBxmax;
    float LinearityDBxmin;
    std::int32_t LinearityRelResp;
    std::int32_t LinearityLogLog;
    bool operator==(const LinearityViewSetup&) const = default;
};

struct DistVStepSetup {
    std::int32_t VStepDistortionMode;
    float VStepDistFo;
    float VStepDistStart;
    float VStepDistStop;
    std::int32_t VStepDistNumSteps;
    std::int32_t VStepDistLogSteps;
    std::int32_t VStepDistRespCh;
    std::int32_t VStepDistSampleRate;
    float VStepDistIntgTime;
    float VStepDistTransTime;
    float ioDelay;     // not in the profile
    float intraPause;  // not in the profile
    bool operator==(const DistVStepSetup&) const = default;
};

struct DistVStepViewSetup {
    float VStepDistGrTop;
    float VStepDistVlow;
    float VStepDistVhigh;
    std::int32_t VStepDistXmeasured;
    std::int32_t VStepDistlogX;
    std::int32_t VStepDistlogY;
    std::int32_t VStepDistNumDecadesY;
    bool operator==(const DistVStepViewSetup&) const = default;
};

struct KorvoDiffrSetup {
    std::int32_t boxForm;  // 0 spherical, 1 squared, 2 rectangular
    float widthCm;
    float heightCm;
    bool operator==(const KorvoDiffrSetup&) const = default;
};

struct KorvoClipOptions {
    std::int32_t addFileNameAndDate;
    std::int32_t sizePreset;
    bool operator==(const KorvoClipOptions&) const = default;
};

KorvoDeviceSetup* KorvoDeviceSetupGet();
KorvoRunSetup* KorvoRunSetupGet();
KorvoRunSetup* KorvoRunSetupDefault();
KorvoViewSetup* KorvoViewSetupGet();
KorvoViewSetup* KorvoViewSetupDefault();
DistGraphSetup* DistGraphSetupGet();
DisplaceSetup* DisplaceSetupGet();
DisplaceViewSetup* DisplaceViewSetupGet();
DisplaceViewSetup* DisplaceViewSetupDefault();
LinearitySetup* LinearitySetupGet();
LinearityViewSetup* LinearityViewSetupGet();
LinearityViewSetup* LinearityViewSetupDefault();
DistVStepSetup* DistVStepSetupGet();
DistVStepViewSetup* DistVStepViewSetupGet();
DistVStepViewSetup* DistVStepViewSetupDefault();
KorvoDiffrSetup* KorvoDiffrSetupGet();
KorvoClipOptions* KorvoClipOptionsGet();

// Built-in values into the live record, then (where one exists) into its
// default copy.
void KorvoDeviceSetupDefaults();
void KorvoViewSetupDefaults();
void DistGraphSetupDefaults();
void KorvoColorsDefaults();
void KorvoRunSetupDefaults();
void DisplaceSetupDefaults();
void DisplaceViewSetupDefaults();
void LinearitySetupDefaults();
void LinearityViewSetupDefaults();
void DistVStepSetupDefaults();
void DistVStepViewSetupDefaults();
void KorvoDiffrSetupDefaults();
void KorvoClipOptionsDefaults();
// All of the above in start-up order.
void KorvoSetRecordDefaults();

// ---- colour schemes
inline constexpr int kKorvoColorWords = 33;
inline constexpr int kKorvoOverlayColors = 15;

// 33 words: 0-5 curves, 6 grid, 7 sub-grid, 8 tick, 9 cursor, 10 marker,
// 11 graph background, 12 window background, 13 window text, 14 second
// window text, 15 highlight text, 16 graph text, 17-31 overlays 1-15, and
// word 32 the multi-colour flag (1 every overlay its own colour, 0 all take
// overlay 1's). Colours are 0x00BBGGRR.
struct KorvoColors {
    enum Word {
        kPlot1 = 0, kGrid = 6, kSubGrid = 7, kTick = 8, kCursor = 9, kMarker = 10, kGraphBkg = 11,
        kWindowBkg = 12, kWindowText = 13, kWindowText2 = 14, kHighlightText = 15, kGraphText = 16,
        kOverlay1 = 17, kMultiColor = 32
    };
    std::array<std::uint32_t, kKorvoColorWords> words{};
    // Overlay colour k (0-based, taken mod 15) as pens draw it.
    ColorRef Overlay(int k) const;
    bool operator==(const KorvoColors&) const = default;
};
static_assert(sizeof(KorvoColors) == kKorvoColorWords * 4);

KorvoColors* KorvoColorsNormal();
KorvoColors* KorvoColorsBW();
KorvoColors* KorvoColorsDefaultNormal();
KorvoColors* KorvoColorsDefaultBW();
void KorvoColorsSetNormal(const KorvoColors* c);
void KorvoColorsSetBW(const KorvoColors* c);

// The desktop's button face and button text colours, which words 12-16 of the
// normal scheme follow. The GUI installs a source that reads the desktop;
// without one, (240, 240, 240) and black.
struct KorvoDesktopColors {
    ColorRef buttonFace;
    ColorRef buttonText;
};
void KorvoSetDesktopColorSource(KorvoDesktopColors (*source)());
// The desktop colours from the installed source (the defaults without one).
KorvoDesktopColors KorvoDesktopColorsRead();
// The label colour that follows the button text: (192, 0, 0) when that is black.
ColorRef KorvoDesktopLabelColor(const KorvoDesktopColors& desktop);
// Words 12-15 of a normal scheme from the desktop colours (word 15 is
// (192, 0, 0) when the button text is black).
void KorvoApplyDesktopColors(KorvoColors& c, const KorvoDesktopColors& desktop);
// After a change of the desktop's colours: words 12-15 of the current normal scheme.
void KorvoColorsRefreshSystem();

// ---- scalar display options
int KorvoIsBlackWhite();
void KorvoSetBlackWhite(int on);
int KorvoThickPen();
void KorvoSetThickPen(int on);
int KorvoGridStyle();
void KorvoSetGridStyle(int style);
int KorvoDecimalSep();
void KorvoSetDecimalSep(int c);
// The CSV rule of Korvo's exports: with ',' as the chosen separator every ','
// of the line becomes ';' and then every '.' becomes ','.
void KorvoCsvLocalize(std::string& line);

// The measurement-running flag: set while the stepped-sine run or a measuring
// window measures; the measuring and editing commands are disabled meanwhile.
int KorvoIsMeasuring();
void KorvoSetMeasuring(int on);

// Everything back to the values before start-up (tests).
void KorvoRecordsReset();

// ---- sample rates of the setup dialogs
inline constexpr int kKorvoRateCount = 7;
inline constexpr std::array<int, kKorvoRateCount> kKorvoRates{11025, 22050, 44100, 48000, 88200, 96000, 192000};
// Index of a rate in the table, 3 (48000) for a rate not in it.
int KorvoRateIndex(int rate);
// The table's rate, 48000 for an index outside 0..6.
int KorvoRateOfIndex(int index);

// ---- graph pens: plot 1-6, grid, sub-grid, tick, cursor, marker, overlays 1-15
inline constexpr int kKorvoPenCount = 26;
enum KorvoPenIndex {
    kKorvoPenPlot1 = 0, kKorvoPenGrid = 6, kKorvoPenSubGrid, kKorvoPenTick, kKorvoPenCursor, kKorvoPenMarker,
    kKorvoPenOverlay1
};
// How each pen is made from a scheme: grid and sub-grid in the grid style,
// width 0; tick and cursor solid, width 0; curves and overlays solid, width 2
// with the thick pen, else 0; overlay i in overlay colour i, or overlay 1's
// without the multi-colour flag. The marker pen is kept as it is.
std::array<PenRecipe, kKorvoPenCount> KorvoPenRecipes(const KorvoColors& c, int thickPen, int gridStyle);
