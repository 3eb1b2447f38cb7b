/*
 * Keeps the program's shared state: sample buffers, setup records, colour schemes, drawing options
 * and the measuring flag. Accessors hand out pointers to the live objects, so a change through one
 * is seen by all users at once. KorvoSetRecordDefaults fills the records, and KorvoRecordsReset
 * empties them again. Colours run from the desktop source into the default schemes, from there
 * into the current ones, and through KorvoPenRecipes to the pens.
 */
#include "korvo/core/korvo_records.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "shell/ui/graph_helpers.h"

namespace {

// The length and rate live beside the buffers they describe, so freeing or replacing the buffers
// also sets them to 0 and no stale record is reported.
struct Buffers {
    std::unique_ptr<float[]> gen, captureRight, captureLeft, analysisB, analysisA;
    int recordedLength = 0, recordedRate = 0;  // of what the capture buffers hold
};
Buffers gBuffers;

KorvoDeviceSetup gDevice;
// The second object of such a pair is a snapshot of the default values, which edits of the live
// record do not touch.
KorvoRunSetup gRun, gRunDefault;
KorvoViewSetup gView, gViewDefault;
DistGraphSetup gDistGraph;
DisplaceSetup gDisplace;
DisplaceViewSetup gDisplaceView, gDisplaceViewDefault;
LinearitySetup gLinearity;
LinearityViewSetup gLinearityView, gLinearityViewDefault;
DistVStepSetup gDistVStep;
DistVStepViewSetup gDistVStepView, gDistVStepViewDefault;
KorvoDiffrSetup gDiffr;
KorvoClipOptions gClip;
KorvoColors gNormal, gBW, gNormalDefault, gBWDefault;

int gBlackWhite = 0;
int gThickPen = 1;
int gGridStyle = 0;
int gDecimalSep = '.';
// Atomic, so it can be read and set from different threads without a data race.
std::atomic<int> gMeasuring{0};

// Used until a desktop source is set: light grey button faces with black text.
KorvoDesktopColors DefaultDesktop() { return {MakeColorRef(240, 240, 240), MakeColorRef(0, 0, 0)}; }
KorvoDesktopColors (*gDesktopSource)() = nullptr;

KorvoDesktopColors Desktop() { return gDesktopSource ? gDesktopSource() : DefaultDesktop(); }

// Returns null when memory is short instead of throwing, which lets KorvoBuffersAlloc report
// failure. Without zero the contents are undefined and must be written before they are read.
float* NewBuffer(bool zero) {
    float* p = new (std::nothrow) float[kKorvoBufferLength];
    if (p && zero) std::fill(p, p + kKorvoBufferLength, 0.0f);
    return p;
}

using Rgb = std::array<int, 3>;

// Writes consecutive words from first on, so the order of a list must follow the colour indexes:
// twelve colours from 0 fill words 0 to 11. The caller keeps the list within the array.
void Fill(KorvoColors& c, int first, std::initializer_list<Rgb> colours) {
    int i = first;
    for (const Rgb& rgb : colours) c.words[static_cast<std::size_t>(i++)] = MakeColorRef(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

// ---------------------------------------------------------------- buffers

int KorvoBuffersAlloc() {
    // The old set goes first, so the two never take memory together. It also means that a failure
    // leaves no buffers at all, not the previous ones.
    KorvoBuffersFree();
    Buffers b;
    b.gen.reset(NewBuffer(true));
    b.captureRight.reset(NewBuffer(true));
    b.captureLeft.reset(NewBuffer(true));
    b.analysisB.reset(NewBuffer(false));
    b.analysisA.reset(NewBuffer(false));
    if (!b.gen || !b.captureRight || !b.captureLeft || !b.analysisB || !b.analysisA) return 0;
    // Reached only with all five buffers present; on failure the local set frees whatever it had
    // got.
    gBuffers = std::move(b);
    return 1;
}

// Pointers obtained earlier from the buffer accessors become invalid here.
void KorvoBuffersFree() { gBuffers = Buffers{}; }

// Null before a successful allocation and after a free, as for the other four buffers.
float* KorvoGenBuffer() { return gBuffers.gen.get(); }
float* KorvoCaptureRight() { return gBuffers.captureRight.get(); }
float* KorvoCaptureLeft() { return gBuffers.captureLeft.get(); }
float* KorvoAnalysisB() { return gBuffers.analysisB.get(); }
float* KorvoAnalysisA() { return gBuffers.analysisA.get(); }

void KorvoSetRecorded(int length, int rate) {
    gBuffers.recordedLength = length;
    gBuffers.recordedRate = rate;
}
int KorvoRecordedLength() { return gBuffers.recordedLength; }
int KorvoRecordedRate() { return gBuffers.recordedRate; }

// ---------------------------------------------------------------- accessors

KorvoDeviceSetup* KorvoDeviceSetupGet() { return &gDevice; }
// Points to the live record and is never null; the setup accessors around it work the same way.
KorvoRunSetup* KorvoRunSetupGet() { return &gRun; }
KorvoRunSetup* KorvoRunSetupDefault() { return &gRunDefault; }
KorvoViewSetup* KorvoViewSetupGet() { return &gView; }
KorvoViewSetup* KorvoViewSetupDefault() { return &gViewDefault; }
DistGraphSetup* DistGraphSetupGet() { return &gDistGraph; }
DisplaceSetup* DisplaceSetupGet() { return &gDisplace; }
DisplaceViewSetup* DisplaceViewSetupGet() { return &gDisplaceView; }
DisplaceViewSetup* DisplaceViewSetupDefault() { return &gDisplaceViewDefault; }
LinearitySetup* LinearitySetupGet() { return &gLinearity; }
LinearityViewSetup* LinearityViewSetupGet() { return &gLinearityView; }
LinearityViewSetup* LinearityViewSetupDefault() { return &gLinearityViewDefault; }
DistVStepSetup* DistVStepSetupGet() { return &gDistVStep; }
DistVStepViewSetup* DistVStepViewSetupGet() { return &gDistVStepView; }
DistVStepViewSetup* DistVStepViewSetupDefault() { return &gDistVStepViewDefault; }
KorvoDiffrSetup* KorvoDiffrSetupGet() { return &gDiffr; }
KorvoClipOptions* KorvoClipOptionsGet() { return &gClip; }

// ---------------------------------------------------------------- defaults

void KorvoDeviceSetupDefaults() {
    // The values are matched to the fields by position, here and in the functions below, so a
    // field added or moved in the struct shifts the meaning of those after it.
    gDevice = KorvoDeviceSetup{1000.0f, 1000.0f, 0.0f, 1.0f, 1.0f, 1.0f, 5.0f, 0, 0, 0, 0, 2, 0};
}

void KorvoViewSetupDefaults() {
    gView = KorvoViewSetup{0, 20000.0f, 20.0f, 50.0f, 20.0f, 0, 0, 1, 1, 0, 0, 0};
    // Copied right after the live record is filled, so both start out equal.
    gViewDefault = gView;
}

void DistGraphSetupDefaults() {
    gDistGraph = DistGraphSetup{20000.0f, 20.0f, 100.0f, 0.00001f, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void KorvoColorsDefaults() {
    KorvoColors& c = gNormalDefault;
    c = KorvoColors{};
    Fill(c, 0, {{0, 255, 0}, {0, 192, 192}, {192, 0, 0}, {0, 255, 255}, {255, 128, 255}, {128, 0, 192},
                {0, 108, 32}, {0, 92, 16}, {0, 0, 0}, {192, 192, 0}, {192, 0, 0}, {0, 0, 0}});
    const KorvoDesktopColors desktop = Desktop();
    // Replaces the four window colours with those of the desktop; the black-and-white scheme below
    // keeps fixed colours instead.
    KorvoApplyDesktopColors(c, desktop);
    // Not among the colours KorvoApplyDesktopColors sets, so a later KorvoColorsRefreshSystem
    // leaves the graph text as it is.
    c.words[KorvoColors::kGraphText] = desktop.buttonText;
    Fill(c, KorvoColors::kOverlay1,
         {{192, 192, 0}, {255, 255, 129}, {192, 192, 192}, {255, 92, 192}, {255, 128, 64}, {128, 128, 255},
          {164, 32, 128}, {255, 0, 0}, {32, 192, 128}, {32, 164, 32}, {128, 128, 128}, {64, 128, 192},
          {0, 255, 255}, {255, 128, 255}, {128, 0, 192}});
    // A switch, not a colour, although it sits in the same array: 0 makes KorvoColors::Overlay
    // give one colour for all overlays.
    c.words[KorvoColors::kMultiColor] = 1;

    KorvoColors& bw = gBWDefault;
    bw = KorvoColors{};
    Fill(bw, 0, {{0, 0, 0}, {128, 128, 128}, {128, 0, 0}, {92, 0, 128}, {128, 128, 0}, {0, 255, 92},
                 {160, 160, 160}, {160, 160, 160}, {0, 0, 0}, {192, 192, 0}, {192, 0, 0}, {255, 255, 255},
                 {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {192, 0, 0}, {128, 64, 64}});
    Fill(bw, KorvoColors::kOverlay1,
         {{0, 128, 128}, {0, 128, 255}, {92, 0, 92}, {128, 64, 64}, {0, 192, 92}, {0, 92, 92}, {255, 0, 0},
          {92, 92, 128}, {192, 0, 92}, {0, 0, 255}, {92, 0, 128}, {128, 128, 0}, {0, 255, 92}, {128, 128, 128},
          {64, 64, 64}});
    bw.words[KorvoColors::kMultiColor] = 1;

    // The current schemes are copies, so editing them leaves the defaults available for restoring.
    KorvoColorsSetNormal(&gNormalDefault);
    KorvoColorsSetBW(&gBWDefault);
}

void KorvoRunSetupDefaults() {
    gRun = KorvoRunSetup{0, 2, 48000, 2, 16, 12, -3.0f, 20.0f, 20000.0f, 0.2f, 0.0f, 0.0f, 0.2f, 1000.0f, 0};
    gRunDefault = gRun;
}

void DisplaceSetupDefaults() {
    gDisplace = DisplaceSetup{0.3f, 0.05f, 0.0f, 0.2f, 0, 10, 0.1f, 10.0f, 15.0f, 1, 30.0f, 50.0f, 1, 0, 48000, 16};
}

void DisplaceViewSetupDefaults() {
    gDisplaceView = DisplaceViewSetup{20.0f, 10.0f, 0.1f, 10.0f, 3, 0, 0, 0};
    gDisplaceViewDefault = gDisplaceView;
}

void LinearitySetupDefaults() {
    gLinearity = LinearitySetup{1000.0f, 0.1f, 1.0f, 10, 1, 1, 0, 48000, 0.3f, 0.05f, 0.0f, 0.2f};
}

void LinearityViewSetupDefaults() {
    gLinearityView = LinearityViewSetup{20.0f, -80.0f, 20.0f, -80.0f, 0, 1};
    gLinearityViewDefault = gLinearityView;
}

void DistVStepSetupDefaults() {
    gDistVStep = DistVStepSetup{0, 1000.0f, 0.1f, 1.0f, 10, 1, 0, 48000, 0.3f, 0.05f, 0.0f, 0.2f};
}

void DistVStepViewSetupDefaults() {
    gDistVStepView = DistVStepViewSetup{20.0f, 0.1f, 1.0f, 1, 1, 1, 5};
    gDistVStepViewDefault = gDistVStepView;
}

void KorvoDiffrSetupDefaults() { gDiffr = KorvoDiffrSetup{0, 30.0f, 50.0f}; }

void KorvoClipOptionsDefaults() { gClip = KorvoClipOptions{0, 0}; }

// The desktop colours are read in here, so a desktop source has to be set beforehand to have an
// effect. The buffers, the drawing options and the measuring flag are not touched.
void KorvoSetRecordDefaults() {
    KorvoDeviceSetupDefaults();
    KorvoViewSetupDefaults();
    DistGraphSetupDefaults();
    KorvoColorsDefaults();
    KorvoRunSetupDefaults();
    DisplaceSetupDefaults();
    DisplaceViewSetupDefaults();
    LinearitySetupDefaults();
    LinearityViewSetupDefaults();
    DistVStepSetupDefaults();
    DistVStepViewSetupDefaults();
    KorvoDiffrSetupDefaults();
    KorvoClipOptionsDefaults();
}

// ---------------------------------------------------------------- colours

ColorRef KorvoColors::Overlay(int k) const {
    // Wraps any index into the palette. The remainder of a negative number is negative in C++, so
    // -1 stays -1 and the next line turns it into the last colour; an index equal to the palette
    // size gives the first.
    k %= kKorvoOverlayColors;
    if (k < 0) k += kKorvoOverlayColors;
    if (!words[kMultiColor]) k = 0;
    return words[static_cast<std::size_t>(kOverlay1 + k)];
}

KorvoColors* KorvoColorsNormal() { return &gNormal; }
KorvoColors* KorvoColorsBW() { return &gBW; }
KorvoColors* KorvoColorsDefaultNormal() { return &gNormalDefault; }
KorvoColors* KorvoColorsDefaultBW() { return &gBWDefault; }
void KorvoColorsSetNormal(const KorvoColors* c) {
    // A null pointer leaves the current scheme unchanged.
    if (c) gNormal = *c;
}
void KorvoColorsSetBW(const KorvoColors* c) {
    if (c) gBW = *c;
}

// Null goes back to the built-in colours. The source is called at each read, so it must stay
// callable; KorvoReadDesktopColors has the matching form.
void KorvoSetDesktopColorSource(KorvoDesktopColors (*source)()) { gDesktopSource = source; }
KorvoDesktopColors KorvoDesktopColorsRead() { return Desktop(); }
ColorRef KorvoDesktopLabelColor(const KorvoDesktopColors& d) {
    // Black button text gives dark red labels, which stand out from ordinary text; any other text
    // colour is used unchanged.
    return d.buttonText == 0 ? MakeColorRef(192, 0, 0) : d.buttonText;
}

void KorvoApplyDesktopColors(KorvoColors& c, const KorvoDesktopColors& d) {
    c.words[KorvoColors::kWindowBkg] = d.buttonFace;
    c.words[KorvoColors::kWindowText] = d.buttonText;
    c.words[KorvoColors::kWindowText2] = d.buttonText;
    c.words[KorvoColors::kHighlightText] = KorvoDesktopLabelColor(d);
}

// Changes only the current normal scheme. Pens already made keep their old colours until they are
// remade from it.
void KorvoColorsRefreshSystem() { KorvoApplyDesktopColors(gNormal, Desktop()); }

// ---------------------------------------------------------------- options

int KorvoIsBlackWhite() { return gBlackWhite; }
// Stores the choice only; pens follow when their owner makes them again.
void KorvoSetBlackWhite(int on) { gBlackWhite = on; }
int KorvoThickPen() { return gThickPen; }
void KorvoSetThickPen(int on) { gThickPen = on; }
int KorvoGridStyle() { return gGridStyle; }
void KorvoSetGridStyle(int style) { gGridStyle = style; }
int KorvoDecimalSep() { return gDecimalSep; }
void KorvoSetDecimalSep(int c) { gDecimalSep = c; }
// Rewrites the line in place with the chosen decimal separator.
void KorvoCsvLocalize(std::string& line) { CsvLocalizeNumber(line, gDecimalSep); }

int KorvoIsMeasuring() { return gMeasuring.load(); }
void KorvoSetMeasuring(int on) { gMeasuring.store(on); }

// Empties the records instead of giving them their defaults, so KorvoSetRecordDefaults has to
// follow before they are used. The desktop source is kept. Nothing here stops the audio devices,
// so they must be closed first: the core was given the addresses of the buffers freed here.
void KorvoRecordsReset() {
    gMeasuring.store(0);
    KorvoBuffersFree();
    gDevice = {};
    gRun = gRunDefault = {};
    gView = gViewDefault = {};
    gDistGraph = {};
    gDisplace = {};
    gDisplaceView = gDisplaceViewDefault = {};
    gLinearity = {};
    gLinearityView = gLinearityViewDefault = {};
    gDistVStep = {};
    gDistVStepView = gDistVStepViewDefault = {};
    gDiffr = {};
    gClip = {};
    gNormal = gBW = gNormalDefault = gBWDefault = {};
    gBlackWhite = 0;
    gThickPen = 1;
    gGridStyle = 0;
    gDecimalSep = '.';
}

int KorvoRateIndex(int rate) {
    for (int i = 0; i < kKorvoRateCount; ++i)
        if (kKorvoRates[static_cast<std::size_t>(i)] == rate) return i;
    // An unlisted rate also gives an index, so the caller cannot tell it from a match.
    return 3;
}

int KorvoRateOfIndex(int index) {
    // The range test comes first, so an index such as -1 gives 48000 without touching the table.
    return index >= 0 && index < kKorvoRateCount ? kKorvoRates[static_cast<std::size_t>(index)] : 48000;
}

std::array<PenRecipe, kKorvoPenCount> KorvoPenRecipes(const KorvoColors& c, int thickPen, int gridStyle) {
    // Thickness applies to the first six pens and the overlays; grid, tick, cursor and marker pens
    // ask for width 0 either way.
    const int curve = thickPen ? 2 : 0;
    std::array<PenRecipe, kKorvoPenCount> r{};
    // The first six pens take the first six colour words in the same order, so the two numberings
    // must stay aligned.
    for (int i = 0; i < 6; ++i) r[static_cast<std::size_t>(i)] = {c.words[static_cast<std::size_t>(i)], curve, 0};
    // The grid style reaches only this pen and the sub-grid's.
    r[kKorvoPenGrid] = {c.words[KorvoColors::kGrid], 0, gridStyle};
    r[kKorvoPenSubGrid] = {c.words[KorvoColors::kSubGrid], 0, gridStyle};
    r[kKorvoPenTick] = {c.words[KorvoColors::kTick], 0, 0};
    r[kKorvoPenCursor] = {c.words[KorvoColors::kCursor], 0, 0};
    r[kKorvoPenMarker] = {c.words[KorvoColors::kMarker], 0, 0, true};
    // Going through Overlay makes these pens follow the multi-colour switch: when it is 0 they all
    // get the first overlay colour.
    for (int k = 0; k < kKorvoOverlayColors; ++k)
        r[static_cast<std::size_t>(kKorvoPenOverlay1 + k)] = {c.Overlay(k), curve, 0};
    return r;
}
