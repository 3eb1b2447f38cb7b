/*
 * Checks how the global records and AppSettings are written to a profile's "Options", "Devices"
 * and "Settings" sections and read back. The fixture gives a test its own temporary folder and
 * puts the records into their start-up state. A test then fills a profile by hand or through
 * SaveSettings, runs LoadSettings, and compares the records directly or through a Snapshot.
 * Depending on the field, a missing or refused value leaves the current one or brings back the
 * defaults copy, while the generator's peak level is clamped. SettingsServices carries the effects
 * on devices and generator as callbacks, and it may be passed empty.
 */
#include "shell/core/settings.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "shell/core/sorv_records.h"

namespace fs = std::filesystem;

namespace {

// The records as start-up leaves them before the settings are read.
void StartUpDefaults() {
    SorvRecordsReset();
    // The reset comes first because it leaves the analyzer setups at zero; this call then fills
    // them. In the other order the FFT lengths would be 0 instead of 8192 and 16384.
    SorvSetRecordDefaults(0xC8D0D4, 0x000000);
}

// Every saved record and scalar, for field-by-field comparison.
struct Snapshot {
    // The records are held by value, so a later load cannot change a snapshot already taken. A new
    // saved record needs an entry here, in Take() and in ExpectSame; one left out of ExpectSame is
    // simply not compared.
    GraphColors colors, bwColors;
    int gridStyle, isBw, separator, importWav, onLoadCursor;
    SorvDeviceSetup dev;
    AnalyzerSetup spectrum, tf;
    FrViewParams frView, four1, four2;
    VamViewParams vam;
    TranSpectrumViewParams tran;
    GenParams gen;
    PirMeasParams pirMeas;
    PirAnalysisParams pirAnalysis;
    CsdParams csd;
    BurstDecayParams bd;
    DirectivityParams dir;
    SplMeterParams spl;
    OctSplParams oct;
    Oct3SplParams oct3;
    ChLevelsParams ch;
    AcEstParams acEst;
    AcParGraphParams acPar;

    static Snapshot Take() {
        // The list fills the members by position, so it must keep the order of their declaration.
        // Swapping two records of the same type, such as four1 and four2, still compiles and would
        // mislabel a failure.
        return {*SorvGraphColorsGet(), *SorvBWGraphColorsGet(), SorvGridStyleGet(), SorvIsBWBkgColorGet(),
                SorvDecimalSeparatorGet(), SorvImportWavToPirModeGet(), SorvOnLoadCursorPosGet(),
                *SorvDeviceSetupGet(), *SorvSpectrumSetupGet(), *SorvTfSetupGet(), *SorvFrViewParamsGet(),
                *SorvFour1ViewParamsGet(), *SorvFour2ViewParamsGet(), *SorvVamViewParamsGet(),
                *SorvTranSpectrumViewParamsGet(), *SorvGenParamsGet(), *SorvPirMeasParamsGet(),
                *SorvPirAnalysisParamsGet(), *SorvCsdParamsGet(), *SorvBurstDecayParamsGet(),
                *SorvDirectivityParamsGet(), *SorvSplMeterParamsGet(), *SorvOctSplParamsGet(),
                *SorvOct3SplParamsGet(), *SorvChLevelsParamsGet(), *SorvAcEstParamsGet(),
                *SorvAcParGraphParamsGet()};
    }
};

void ExpectSame(const Snapshot& a, const Snapshot& b) {
// The macro turns the member name into the failure text. EXPECT_TRUE on the comparison reports
// that name, without needing a way to print a whole record.
#define SAME(f) EXPECT_TRUE(a.f == b.f) << #f
    SAME(colors); SAME(bwColors); SAME(gridStyle); SAME(isBw); SAME(separator); SAME(importWav);
    SAME(onLoadCursor); SAME(dev); SAME(spectrum); SAME(tf); SAME(frView); SAME(four1); SAME(four2);
    SAME(vam); SAME(tran); SAME(gen); SAME(pirMeas); SAME(pirAnalysis); SAME(csd); SAME(bd); SAME(dir);
    SAME(spl); SAME(oct); SAME(oct3); SAME(ch); SAME(acEst); SAME(acPar);
#undef SAME
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps runs that happen at the same time out of each other's folders.
        root_ = fs::temp_directory_path() / ("settings-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
        // The records are global and outlive the fixture, so they are set up again for each test;
        // TearDown resets them for whatever test runs next.
        StartUpDefaults();
    }
    void TearDown() override {
        fs::remove_all(root_);
        SorvRecordsReset();
    }
    // Profiles made here share root_, so what one writes with Save() another one can read with
    // Load().
    plat::Profile Make() { return plat::Profile(plat::kCompanyKey, "Sorv", root_); }
    fs::path root_;
};

// Built by a lambda that is called once. Each prefix gives 10 named colours and 15 overlay
// colours, so the two prefixes give 50 keys, and the two appended at the end make 52.
const std::vector<std::string> kOptionsKeys = [] {
    std::vector<std::string> keys;
    for (std::string prefix : {"", "BW"}) {
        for (const char* k : {"plot1Color", "plot2Color", "plot3Color", "targetColor", "gridColor", "subGridColor",
                              "tickColor", "cursorColor", "markerColor", "graphBkgColor"})
            keys.push_back(prefix + k);
        // Key numbers start at 1 while the overlay array starts at 0, so overlay[14] is stored
        // under "OverlayColor15".
        for (int i = 1; i <= 15; ++i) keys.push_back(prefix + "OverlayColor" + std::to_string(i));
    }
    keys.push_back("GridStyle");
    keys.push_back("IsBWBkgColor");
    return keys;
}();

const std::vector<std::string> kDevicesKeys = {
    "InpDeviceNum", "OutDeviceNum", "InpDeviceName", "OutDeviceName", "PcmFormat", "UseWDM", "UseMic", "UseMicComp", "MicCompPath",
    "LineInFSmV", "LineOutFSmV", "LRdiffdB", "ExtLeftGain", "ExtRightGain", "MicSens", "PowerAmpGain"};

// These strings are compared letter by letter with the stored keys, so unusual spellings such as
// "PirPinkCuttOff" have to stay as they are. "TfGenType" is saved from two records but appears
// once, among the generator keys.
const std::vector<std::string> kSettingsKeys = {
    "CSDmaxSlices", "CSDshift", "CSDfftlen", "CSDbSmooth", "CSDbLogFrAxis", "CSDbRemoveAntialias",
    "CSDsmoothingRes", "CSDriseTime", "CSDdBrange", "CsdDrawMode", "CsdPaletteType", "CsdContouredColors",
    "CsdColoredWaterfall", "CsdShowSonogramGrid",
    "BDDrawMode", "BDFrAxisRes", "BDUseFrComp", "BDColoredWaterfall", "BDContouredColors", "BDdBrange",
    "BDFrHigh", "BDFrLow", "BDNumPeriods", "BDStepsPerPeriod", "BDColorPallete", "BDShowSonogramGrid",
    "SpectrumGenType", "TfGenType", "DitherType", "MultitoneType", "TwoSineType", "GenSineFr",
    "GenSineFr1User", "GenSineFr2User", "GenTwoSineRatioUser", "GenSineFsMagn", "GenPinkCutOff",
    "GenPeakLevel",
    "LastPirMeasurementMode",
    "PirMlsLength", "PirLength", "PirSampleRate", "PirInputChannel", "PirInvertPhase", "Pir2Channel",
    "PirFrAveraging", "PirMsineType", "PirLogFrSweep", "PirSpeechActivation", "PirPinkCuttOff",
    "PirOutVolume", "PirTrAcqLen", "PirTriggeredAcq", "PirTriggerWaitTime", "PirTriggerChannel",
    "PirTriggerSlope", "PirTriggerValFS", "PirTriggerPreDelaySamples",
    "PirAnalysisEtcWindow", "PirAnalysisFftLenght", "PirAnalysisGateWindow", "PirAnalysisSpectrumWindow",
    "PirAnalysisGateWarning",
    "TranSpectrumMode", "TranLevelUnits", "TranSPLunits", "TranStdWeighting", "TranShowRMS",
    "TranFiteredSmoothing", "TranFrAxisType", "TranFrSmoothing",
    "VamSpectrumMode", "VamLevelUnits", "VamSPLunits", "VamStdWeighting", "VamShowRMS", "VamFiteredSmoothing",
    "VamFrAxisType", "VamFrSmoothing", "VamShowTHD", "VamNormalizeTHDFullPower", "VamShowTHDA", "VamShowIMD",
    "VamShowLowOrdImd", "VamShowMultitoneDist", "VamDistFrWeightedt", "VamThdnLowFr",
    "VamFFTlen", "VamInpCh", "VamSamplerate", "VamNumAvg", "VamWinType", "VamGenType",
    "TfChmode", "TfFFTlen", "TfInpCh", "TfSamplerate", "TfNumAvg", "TfWinType", "TfAvgType", "TfFRaveraging",
    "TfPreaverage", "TfInvertPhase",
    "Four2ViewFilteredSmoothing", "Four2ViewAxisType", "Four2ViewSmoothing", "Four2ViewLevelUnits",
    "Four2ViewAPLunits", "Four2ViewSPLref283V",
    "Four1ViewFilteredSmoothing", "Four1ViewAxisType", "Four1ViewSmoothing", "Four1ViewLevelUnits",
    "Four1ViewAPLunits", "Four1ViewSPLref283V",
    "FrViewFilteredSmoothing", "FrViewAxisType", "FrViewSmoothing", "FrViewLevelUnits", "FrViewAPLunits",
    "FrViewSPLref283V", "FrThickLine",
    "Use64bitFFT",
    "DirDBrange", "DirGateStart", "DirGateLength", "DirGateType", "DirDrawMode", "DirPalette",
    "DirContouredColors", "DirColouredWaterfall", "DirNormalizeZeroDeg", "DirPolarNormalizeZeroDeg",
    "DirPolarSymetrical", "DirPolarThickLine", "DirShowDI", "DirShowSonogramGrid",
    "DecimalSeparatorChar", "ImportWavToPirMode", "OnLoadCursorPosFlag",
    "SplStopOnLogged", "SplShowLocalTime", "SplShowThickLine", "SplMagnRange", "SplMagnTop",
    "SplWeightingChar", "LeqWeightingChar", "SplIntgTimeChar", "SplSampleRate",
    "OctSplAvgMode", "OctSplbThickLine", "OctSplNRtype", "OctSplWeightChar", "OctSplMagnTop",
    "OctSplMagnRange", "OctSplUsrIntgTime",
    "Oct3SplAvgMode", "Oct3SplbThickLine", "Oct3SplWeightChar", "Oct3SplbDiffuseField",
    "Oct3SplShowSpecLoudness", "Oct3SplMagnTop", "Oct3SplMagnRange", "Oct3SplUsrIntgTime", "Oct3SplSoneRange",
    "2Ch3OctAvgMode", "2Ch3OctThickLine", "2Ch3OctWeightChar", "2Ch3OctMagnTop", "2Ch3OctMagnRange",
    "2Ch3OctUsrIntgTime", "2Ch3OctDisplayMode",
    "AcEstExtendedRange", "AcEstMethod",
    "AcParGraphType", "AcParGraphStepped", "AcParRangeSec", "AcParMinSec", "AcParRangeMS", "AcParMinMS",
    "AcParRangeDB", "AcParMinDB"};

TEST_F(SettingsTest, EveryKeyNameInOrder) {
    plat::Profile p = Make();
    SaveSettings(p, AppSettings{}, {});
    // Vector equality checks the names, their order and their number together, so a key that is
    // added, renamed or moved in SaveSettings needs the same change in these lists.
    EXPECT_EQ(p.Keys("Options"), kOptionsKeys);
    EXPECT_EQ(p.Keys("Devices"), kDevicesKeys);
    EXPECT_EQ(p.Keys("Settings"), kSettingsKeys);
    // 52 + 16 + 182 keys. The sum guards the lists themselves, which the comparisons above check
    // only against the saved profile.
    EXPECT_EQ(kOptionsKeys.size() + kDevicesKeys.size() + kSettingsKeys.size(), 250u);
    // Floats and doubles are stored with their exact size.
    EXPECT_EQ(p.GetBinaryAny("Devices", "LineInFSmV")->size(), 4u);
    EXPECT_EQ(p.GetBinaryAny("Settings", "OctSplMagnTop")->size(), 8u);
    // -1 is what GetInt returns when the key is missing, so it cannot be mistaken for the default
    // colour.
    EXPECT_EQ(p.GetInt("Options", "plot1Color", -1), 0x00FF00);
}

TEST_F(SettingsTest, EmptyProfileKeepsTheDefaults) {
    const Snapshot before = Snapshot::Take();
    AppSettings app;
    // Nothing was put into this profile, so each key is missing. The empty services also show that
    // LoadSettings copes with callbacks that are not set.
    LoadSettings(Make(), app, {});
    ExpectSame(Snapshot::Take(), before);
    EXPECT_EQ(SorvTfSetupGet()->generatorType, 4);
    EXPECT_EQ(SorvGenParamsGet()->tfGenType, 4);
    EXPECT_EQ(app.lastPirMeasurementMode, 0);
}

TEST_F(SettingsTest, EveryRecordSurvivesSaveAndLoad) {
    // A non-default, valid value in every saved field.
    GraphColors& c = *SorvGraphColorsGet();
    // The values from here on must lie inside the rules LoadSettings applies. One outside them
    // would be refused on loading, and the comparison at the end would fail for a reason that has
    // nothing to do with saving.
    c.plot2 = 0x123456;
    c.overlay[14] = 0x010203;
    SorvBWGraphColorsGet()->graphBackground = 0xEEEEEE;
    SorvGridStyleSet(2);
    SorvIsBWBkgColorSet(1);
    SorvDeviceSetup& d = *SorvDeviceSetupGet();
    d.pcmFormat = 3;
    d.useWdm = 1;
    d.useMic = 1;
    d.lineInFullScaleMv = 1234.5f;
    d.lineOutFullScaleMv = 777.0f;
    d.lrDiffDb = 6.0f;
    // This field has no key of its own; loading derives it from the left full scale and the
    // difference in dB. The test uses the same formula so that the records compare equal: 1234.5 /
    // 10^(6/20) is about 618.7.
    d.lineIn2FullScaleMv = d.lineInFullScaleMv / std::pow(10.0f, 6.0f / 20.0f);
    d.extLeftGain = 2.0f;
    d.extRightGain = 3.0f;
    d.micSensMvPa = 12.5f;
    d.powerAmpGain = 20.0f;
    CsdParams& csd = *SorvCsdParamsGet();
    csd.maxSlices = 40;
    csd.fftLength = 1024;
    csd.riseTime = 0.5f;
    csd.paletteType = 2;
    BurstDecayParams& bd = *SorvBurstDecayParamsGet();
    bd.numPeriods = 45;
    bd.stepCountPerPeriod = 7;
    bd.frHigh = 15000.0f;
    bd.colorPalette = 3;
    GenParams& g = *SorvGenParamsGet();
    g.spectrumGenType = 7;
    g.ditherType = 3;
    g.multitoneType = 4;
    g.twoSineType = 2;
    g.sineFreq = 997.0f;
    g.twoSineRatio = 4.0f;
    g.peakLevelDb = -6.0f;
    g.pinkCutOff = 30.0f;
    PirMeasParams& pm = *SorvPirMeasParamsGet();
    pm.mlsLength = 131071;
    pm.length = 262144;
    pm.sampleRate = 96000;
    pm.pinkCutOff = 100.0f;
    pm.outVolumeDb = -12.0f;
    pm.trAcqLength = 16384;
    pm.triggerValFs = -0.5f;
    pm.triggerPreDelaySamples = -1500;
    pm.triggerSlope = 1;
    PirAnalysisParams& pa = *SorvPirAnalysisParamsGet();
    pa.fftLength = 262144;
    pa.etcWindow = 3;
    pa.spectrumWindow = 7;
    SorvTranSpectrumViewParamsGet()->frSmoothing = 24;
    VamViewParams& v = *SorvVamViewParamsGet();
    v.spectrumMode = 2;
    v.frSmoothing = 12;
    v.showMultitoneDist = 1;
    v.thdnLowFr = 40.0f;
    AnalyzerSetup& sp = *SorvSpectrumSetupGet();
    sp.fftLength = 131072;
    // 100000 averages are accepted, whereas the hostile-values test shows 2000000 being refused.
    sp.maxAverages = 100000;
    sp.sampleRate = 44100;
    sp.generatorType = 9;
    AnalyzerSetup& tf = *SorvTfSetupGet();
    tf.channelMode = 3;
    tf.fftLength = 4096;
    tf.averagingType = 3;
    tf.invertPhase = 1;
    SorvFour2ViewParamsGet()->smoothing = 6;
    SorvFour1ViewParamsGet()->apLevelUnits = 1;
    SorvFrViewParamsGet()->thickLine = 1;
    SorvFrViewParamsGet()->splRef283V = 1;
    DirectivityParams& dir = *SorvDirectivityParamsGet();
    dir.gateLength = 12.5f;
    dir.gateType = 2;
    dir.showDi = 0;
    SorvDecimalSeparatorSet(',');
    SorvImportWavToPirModeSet(1);
    SorvOnLoadCursorPosSet(2);
    SplMeterParams& spl = *SorvSplMeterParamsGet();
    spl.magnTop = 130.0f;
    spl.weightingChar = 'C';
    spl.sampleRate = 44100;
    SorvOctSplParamsGet()->usrIntgTime = 30.0;
    SorvOctSplParamsGet()->nrType = 2;
    SorvOct3SplParamsGet()->soneRange = 8.0;
    SorvChLevelsParamsGet()->displayMode = 1;
    SorvChLevelsParamsGet()->magnRange = 60.0;
    SorvAcEstParamsGet()->method = 1;
    AcParGraphParams& apg = *SorvAcParGraphParamsGet();
    apg.graphType = 7;
    apg.rangeDb = 25.0;
    apg.minMs = 5.0;
    // The FR setup's generator is the one the file keeps under "TfGenType".
    tf.generatorType = 2;
    // With 5 here and 2 in the line above, the loaded value tells which of the two records the
    // shared key was last written from.
    g.tfGenType = 5;

    AppSettings app;
    app.lastPirMeasurementMode = 3;
    app.useMicComp = 1;
    app.micCompPath = "/data/mic.mic";
    app.use64bitFft = 1;
    // Taken before saving and not const, because two fields are corrected below to what loading is
    // expected to give.
    Snapshot saved = Snapshot::Take();
    plat::Profile p = Make();
    SaveSettings(p, app, {});
    ASSERT_TRUE(p.Save());

    // Puts the defaults back before loading. Without it the records would still hold the saved
    // values, and a load that did nothing would pass.
    StartUpDefaults();
    plat::Profile q = Make();
    ASSERT_TRUE(q.Load());
    AppSettings loaded;
    std::string micLoaded;
    SettingsServices services;
    // Returning true reports that the curve was loaded, which lets useMicComp stay 1; the next
    // test returns false and sees it cleared.
    services.loadMicComp = [&](const std::string& path) {
        micLoaded = path;
        return true;
    };
    LoadSettings(q, loaded, services);

    // Traced through: gen.tfGenType was 5 and tf.generatorType was 2, and both go to one key,
    // which ends up as 2. Loading puts that 2 into gen.tfGenType and leaves tf.generatorType at
    // its start-up value 4.
    saved.gen.tfGenType = 2;    // the second "TfGenType" wins
    saved.tf.generatorType = 4; // and is never read back into the FR setup
    ExpectSame(Snapshot::Take(), saved);
    EXPECT_EQ(loaded.lastPirMeasurementMode, 3);  // the external-excitation page
    EXPECT_EQ(loaded.useMicComp, 1);
    EXPECT_EQ(loaded.micCompPath, "/data/mic.mic");
    EXPECT_EQ(micLoaded, "/data/mic.mic");
    EXPECT_EQ(loaded.use64bitFft, 1);
}

TEST_F(SettingsTest, LoadRulesOfTheDevicesAndGenerator) {
    plat::Profile p = Make();
    const double eight = 500.0;
    // A double takes 8 bytes, but this key holds a 4-byte float. The mismatch makes the entry
    // count as missing, so the default of 1000 mV stays.
    p.SetBinary("Devices", "LineInFSmV", &eight, sizeof eight);  // wrong size: ignored
    p.SetFloat("Devices", "LRdiffdB", 6.0f);
    p.SetInt("Devices", "InpDeviceNum", 5);
    p.SetInt("Devices", "OutDeviceNum", 1);
    p.SetInt("Devices", "PcmFormat", 3);
    p.SetInt("Devices", "UseWDM", 0);
    // 4 is past the last accepted page, as 3 still loads in the test above; it comes back as 0.
    p.SetInt("Settings", "LastPirMeasurementMode", 4);
    p.SetInt("Settings", "DitherType", 2);
    p.SetFloat("Settings", "GenPeakLevel", -3.0f);
    p.SetInt("Settings", "Use64bitFFT", 1);
    p.SetInt("Devices", "UseMicComp", 1);
    p.SetString("Devices", "MicCompPath", "/nowhere.mic");

    // The callbacks append to one list, so the test sees their order and arguments as well as
    // whether they were called.
    std::vector<std::string> calls;
    SettingsServices s;
    // With no input devices the stored number 5 becomes 0 and setInputDevice is not called. The
    // two output devices make 0 and 1 the valid numbers.
    s.inputDeviceCount = [] { return 0; };
    s.outputDeviceCount = [] { return 2; };
    s.setInputDevice = [&](int n) { calls.push_back("in " + std::to_string(n)); };
    s.setOutputDevice = [&](int n) { calls.push_back("out " + std::to_string(n)); };
    s.setExtensible = [&](int on) { calls.push_back("ext " + std::to_string(on)); };
    s.setDitherType = [&](int type) { calls.push_back("dither " + std::to_string(type)); };
    float level = 0;
    s.setLevelDb = [&](float l) { level = l; };
    s.loadMicComp = [](const std::string&) { return false; };
    bool precision = false;
    s.setDoublePrecisionFft = [&](bool on) { precision = on; };

    AppSettings app;
    LoadSettings(p, app, s);
    const SorvDeviceSetup& d = *SorvDeviceSetupGet();
    EXPECT_EQ(d.lineInFullScaleMv, 1000.0f);
    // The second channel's full scale follows from the kept 1000 mV and the loaded 6 dB: 10^(6/20)
    // = 10^0.3 is about 1.995, which gives about 501.2 mV.
    EXPECT_NEAR(d.lineIn2FullScaleMv, 1000.0 / std::pow(10.0, 0.3), 1e-3);
    EXPECT_EQ(d.inDeviceNum, 0);  // no input device at all
    EXPECT_EQ(d.outDeviceNum, 1);  // below the count: kept
    EXPECT_EQ(d.useWdm, 1);        // 24-bit needs the extensible format
    EXPECT_EQ(app.lastPirMeasurementMode, 0);
    EXPECT_EQ(app.useMicComp, 0);  // the curve did not load
    // The path is kept although the curve failed to load; only the switch is turned off.
    EXPECT_EQ(app.micCompPath, "/nowhere.mic");
    EXPECT_EQ(level, -3.0f);
    EXPECT_TRUE(precision);
    // The output device is set first, then the extensible format, then the dither. There is no
    // "in" entry because no input device exists.
    EXPECT_EQ(calls, (std::vector<std::string>{"out 1", "ext 1", "dither 2"}));

    // A number at or past the devices present becomes the first device.
    p.SetInt("Devices", "OutDeviceNum", 2);
    // The log is emptied so that front() refers to the second load and not to the "out 1" of the
    // first.
    calls.clear();
    LoadSettings(p, app, s);
    EXPECT_EQ(SorvDeviceSetupGet()->outDeviceNum, 0);
    EXPECT_EQ(calls.front(), "out 0");

    // The peak level is held to the generator dialog's -50 ... 0 dB.
    for (const auto& [stored, loaded] : {std::pair{40.0f, 0.0f}, {-80.0f, -50.0f}, {-0.5f, -0.5f}}) {
        // This value is clamped rather than refused: 40 becomes 0, -80 becomes -50, and -0.5
        // passes unchanged. The record and the setLevelDb callback have to receive the same
        // clamped number.
        p.SetFloat("Settings", "GenPeakLevel", stored);
        LoadSettings(p, app, s);
        EXPECT_EQ(SorvGenParamsGet()->peakLevelDb, loaded) << stored;
        EXPECT_EQ(level, loaded) << stored;
    }
}

TEST_F(SettingsTest, HostileValuesStartWithSafeOnes) {
    plat::Profile p = Make();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    // Writes exactly 4 bytes, so NaN and infinity pass the size check and have to be refused for
    // their value.
    auto rawFloat = [&](const char* section, const char* key, float v) { p.SetBinary(section, key, &v, 4); };
    auto rawDouble = [&](const char* key, double v) { p.SetBinary("Settings", key, &v, 8); };
    // Each row is a value its own field refuses, even where another field takes it: 262144 is
    // refused as "VamFFTlen" but loads as the PIR analysis length. Some are one past the largest
    // value loaded elsewhere in these tests, such as generator type 10 after 9.
    struct {
        const char* key;
        int value;
    } ints[] = {
        {"VamFFTlen", 262144},     {"TfFFTlen", 1000},           {"VamFrSmoothing", 100},
        {"TranFrSmoothing", 0},    {"Four2ViewSmoothing", -3},   {"FrViewSmoothing", 7},
        {"PirLength", 999999999},  {"PirMlsLength", -5},         {"PirTrAcqLen", 1 << 30},
        {"PirAnalysisFftLenght", 3}, {"CSDfftlen", 1 << 20},     {"VamSamplerate", 0},
        {"TfSamplerate", 12345},   {"PirSampleRate", -1},        {"VamNumAvg", 0},
        {"TfNumAvg", 2000000},     {"VamInpCh", 7},              {"PirInputChannel", -1},
        {"SpectrumGenType", 99},   {"TfGenType", -2},            {"VamGenType", 10},
        {"VamWinType", 9},         {"PirAnalysisSpectrumWindow", 8}, {"PirAnalysisGateWindow", 4},
        {"DecimalSeparatorChar", 0}, {"BDNumPeriods", 100000},   {"BDStepsPerPeriod", 0},
        {"AcParGraphType", 99},    {"TwoSineType", 3},           {"MultitoneType", 5},
        {"PirTriggerPreDelaySamples", 1 << 30}, {"SplSampleRate", 1}, {"VamSpectrumMode", 3},
        {"VamFrAxisType", 4},      {"TfAvgType", -1},            {"PirMsineType", 3},
    };
    for (const auto& i : ints) p.SetInt("Settings", i.key, i.value);
    p.SetInt("Options", "plot1Color", -1);
    p.SetInt("Devices", "PcmFormat", 9);
    rawFloat("Devices", "ExtLeftGain", nan);
    rawFloat("Devices", "LineInFSmV", inf);
    rawFloat("Devices", "MicSens", -nan);
    rawFloat("Settings", "GenSineFr", inf);
    rawFloat("Settings", "PirTriggerValFS", 1e30f);
    rawFloat("Settings", "PirPinkCuttOff", nan);
    // A positive output volume is refused and the old value kept, unlike "GenPeakLevel", which is
    // pulled back to 0.
    rawFloat("Settings", "PirOutVolume", 5.0f);
    rawFloat("Settings", "VamThdnLowFr", nan);
    rawDouble("OctSplMagnTop", dnan);
    rawDouble("AcParRangeSec", -std::numeric_limits<double>::infinity());
    // The values go through the file on disk, so the refusal is tested on what Load() brings back,
    // odd bit patterns included.
    ASSERT_TRUE(p.Save());

    plat::Profile q = Make();
    ASSERT_TRUE(q.Load());
    const Snapshot before = Snapshot::Take();
    AppSettings app;
    LoadSettings(q, app, {});
    // Equality with the earlier snapshot means that none of the bad values reached a record, and
    // that none of them disturbed a neighbouring field.
    ExpectSame(Snapshot::Take(), before);
    // The literal numbers below guard against the case where the snapshot itself was wrong: two
    // sets of zeroed records would also compare equal.
    EXPECT_EQ(SorvSpectrumSetupGet()->fftLength, 8192);
    EXPECT_EQ(SorvTfSetupGet()->fftLength, 16384);
    EXPECT_EQ(SorvVamViewParamsGet()->frSmoothing, 3);
    EXPECT_EQ(SorvPirMeasParamsGet()->length, 32768);
    EXPECT_EQ(SorvDeviceSetupGet()->extLeftGain, 1.0f);
}

// The spectrum views, the smoothed frequency-response window and the
// real-time frequency-response views offer half and ninth octaves, so the
// choice survives a restart.
TEST_F(SettingsTest, SpectrumViewsKeepHalfAndNinthOctaves) {
    for (int fraction : {2, 9}) {
        // A fresh profile for each fraction, while the records carry over, so the second pass
        // starts from 2 and has to change to 9.
        plat::Profile p = Make();
        p.SetInt("Settings", "VamFrSmoothing", fraction);
        p.SetInt("Settings", "TranFrSmoothing", fraction);
        p.SetInt("Settings", "FrViewSmoothing", fraction);
        p.SetInt("Settings", "Four2ViewSmoothing", fraction);
        p.SetInt("Settings", "Four1ViewSmoothing", fraction);
        AppSettings app;
        LoadSettings(p, app, {});
        EXPECT_EQ(SorvVamViewParamsGet()->frSmoothing, fraction);
        EXPECT_EQ(SorvTranSpectrumViewParamsGet()->frSmoothing, fraction);
        EXPECT_EQ(SorvFrViewParamsGet()->smoothing, fraction);
        EXPECT_EQ(SorvFour2ViewParamsGet()->smoothing, fraction);
        EXPECT_EQ(SorvFour1ViewParamsGet()->smoothing, fraction);
        // q starts without the keys set by hand above, so the values read from it must come from
        // SaveSettings. The default 0 passed to GetInt would expose a missing key.
        plat::Profile q = Make();
        SaveSettings(q, app, {});
        EXPECT_EQ(q.GetInt("Settings", "VamFrSmoothing", 0), fraction);
        EXPECT_EQ(q.GetInt("Settings", "FrViewSmoothing", 0), fraction);
        EXPECT_EQ(q.GetInt("Settings", "Four1ViewSmoothing", 0), fraction);
    }
}

// The real-time frequency-response views take an axis type 0-3, pressure
// units 0-2 and the seven fractions; other values keep the current ones.
TEST_F(SettingsTest, FrequencyResponseViewsRefuseValuesOffTheirLists) {
    for (FrViewParams* r : {SorvFour1ViewParamsGet(), SorvFour2ViewParamsGet()}) {
        // Known valid values to fall back on: a refused entry must leave exactly these, not the
        // values of the defaults copy.
        r->axisType = 2;
        r->apLevelUnits = 1;
        r->smoothing = 6;
    }
    struct Case {
        const char* key;
        int value;
        bool loads;
        // A pointer to member lets one table check different fields; r.*c.field picks the field
        // named by the row.
        std::int32_t FrViewParams::*field;
    };
    // The axis and unit rows test the ends of their ranges and the first values outside them. The
    // fractions form a list, not a range: 4 lies between the valid 3 and 6 and is still refused.
    const Case cases[] = {
        {"AxisType", 0, true, &FrViewParams::axisType},      {"AxisType", 3, true, &FrViewParams::axisType},
        {"AxisType", 4, false, &FrViewParams::axisType},     {"AxisType", -1, false, &FrViewParams::axisType},
        {"APLunits", 2, true, &FrViewParams::apLevelUnits},  {"APLunits", 3, false, &FrViewParams::apLevelUnits},
        {"APLunits", -1, false, &FrViewParams::apLevelUnits}, {"Smoothing", 24, true, &FrViewParams::smoothing},
        {"Smoothing", 4, false, &FrViewParams::smoothing},   {"Smoothing", 0, false, &FrViewParams::smoothing},
    };
    for (const char* view : {"Four1View", "Four2View"}) {
        // A reference to the live record, so it shows what LoadSettings changed without fetching
        // it again.
        FrViewParams& r = std::string(view) == "Four1View" ? *SorvFour1ViewParamsGet() : *SorvFour2ViewParamsGet();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << view << c.key << " " << c.value);
            const FrViewParams before = r;
            plat::Profile p = Make();
            // The key is the view name followed by the row's suffix, for example "Four1View" +
            // "AxisType".
            p.SetInt("Settings", (std::string(view) + c.key).c_str(), c.value);
            AppSettings app;
            LoadSettings(p, app, {});
            EXPECT_EQ(r.*c.field, c.loads ? c.value : before.*c.field);
            // Puts the record back so that the next row starts from 2, 1 and 6 even after a value
            // that loaded.
            r = before;
        }
    }
}

// Full scales, gains and sensitivities outside the device setup's ranges
// (0 among them: it makes every level infinite) keep the current values;
// the ends of the ranges load.
TEST_F(SettingsTest, DeviceValuesOutsideTheirRangesAreRefused) {
    // low and high are the end values that still load; tooLow and tooHigh lie outside them and
    // must leave the field alone.
    struct Case {
        const char* key;
        float low, high, tooLow, tooHigh;
        float SorvDeviceSetup::*field;
    };
    const Case cases[] = {
        {"LineInFSmV", 1, 100000, 0, 100001, &SorvDeviceSetup::lineInFullScaleMv},
        {"ExtLeftGain", 1e-7f, 1e7f, 0, 2e7f, &SorvDeviceSetup::extLeftGain},
        {"ExtRightGain", 1e-7f, 1e7f, -1, 2e7f, &SorvDeviceSetup::extRightGain},
        {"MicSens", 0.0001f, 10000, 0, 10001, &SorvDeviceSetup::micSensMvPa},
        {"LineOutFSmV", 0.1f, 100000, 0, 100001, &SorvDeviceSetup::lineOutFullScaleMv},
        {"PowerAmpGain", 0.0001f, 10000, 0, 10001, &SorvDeviceSetup::powerAmpGain},
        {"LRdiffdB", -50, 50, -51, 51, &SorvDeviceSetup::lrDiffDb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (float v : {c.low, c.high}) {
            plat::Profile p = Make();
            p.SetFloat("Devices", c.key, v);
            AppSettings app;
            LoadSettings(p, app, {});
            // Exact comparison works because the profile keeps the float's own 4 bytes, with no
            // conversion to text and back.
            EXPECT_EQ(SorvDeviceSetupGet()->*c.field, v);
        }
        // 7 lies inside the range of every row and is not one of its ends. Finding it unchanged
        // shows that the bad value was refused: clamping 100001 would have given 100000, and a
        // fallback to the defaults would have given the default.
        SorvDeviceSetupGet()->*c.field = 7.0f;
        for (float v : {c.tooLow, c.tooHigh}) {
            plat::Profile p = Make();
            p.SetFloat("Devices", c.key, v);
            AppSettings app;
            LoadSettings(p, app, {});
            EXPECT_EQ(SorvDeviceSetupGet()->*c.field, 7.0f) << v;
        }
    }
}

TEST_F(SettingsTest, DefaultsCopyGroupsFallBackToTheCopy) {
    // A live value that differs from the factory copy is replaced by the copy
    // when the stored value is missing or refused.
    SorvPirMeasParamsGet()->length = 65536;
    // The defaults copies stay untouched, as the getters used here return the live records; that
    // difference makes the fallback visible.
    SorvPirAnalysisParamsGet()->fftLength = 8192;
    SorvCsdParamsGet()->fftLength = 512;
    SorvVamViewParamsGet()->frSmoothing = 6;  // a "current" group keeps its value
    plat::Profile p = Make();
    // The one key in the profile, and its value is refused. The other fields are missing
    // altogether, so a single load covers both ways into the fallback.
    p.SetInt("Settings", "PirAnalysisFftLenght", 5);
    AppSettings app;
    LoadSettings(p, app, {});
    EXPECT_EQ(SorvPirMeasParamsGet()->length, 32768);
    // The refused 5 gives the copy's 4096, not the live 8192 set above.
    EXPECT_EQ(SorvPirAnalysisParamsGet()->fftLength, 4096);
    EXPECT_EQ(SorvCsdParamsGet()->fftLength, 256);
    // No key was stored for it and its group falls back to the current value, so 6 stays although
    // the default is 3.
    EXPECT_EQ(SorvVamViewParamsGet()->frSmoothing, 6);
}

}  // namespace

// The estimation setup takes 0 or 1 only; an axis range must be above 0 (the
// Range spin itself stores ranges beyond the setup's limits, which load).
TEST_F(SettingsTest, RoomAcousticsValuesOutsideTheirRulesAreRefused) {
    *SorvAcEstParamsGet() = AcEstParams{};
    *SorvAcParGraphParamsGet() = AcParGraphParams{};
    plat::Profile p = Make();
    p.SetInt("Settings", "AcEstMethod", 2);
    p.SetInt("Settings", "AcEstExtendedRange", -1);
    // 0 is refused as well as negative numbers: the range has to be strictly above 0, since an
    // axis of no length cannot be drawn.
    p.SetDouble("Settings", "AcParRangeSec", 0.0);
    p.SetDouble("Settings", "AcParRangeMS", 500.0);
    p.SetDouble("Settings", "AcParRangeDB", -20.0);
    AppSettings app;
    LoadSettings(p, app, {});
    EXPECT_EQ(*SorvAcEstParamsGet(), AcEstParams{});
    const AcParGraphParams& g = *SorvAcParGraphParamsGet();
    // Of the three stored ranges, 0 and -20 are refused and leave the defaults 2 and 50, while 500
    // loads. Each range is judged on its own, so a bad one does not block its neighbours.
    EXPECT_EQ(g.rangeSec, 2.0);
    EXPECT_EQ(g.rangeMs, 500.0);
    EXPECT_EQ(g.rangeDb, 50.0);
    // The same profile is used again with these two keys overwritten, now with the two values the
    // setup accepts, 1 and 0.
    p.SetInt("Settings", "AcEstMethod", 1);
    p.SetInt("Settings", "AcEstExtendedRange", 0);
    LoadSettings(p, app, {});
    EXPECT_EQ(SorvAcEstParamsGet()->method, 1);
    EXPECT_EQ(SorvAcEstParamsGet()->extendedRange, 0);
}
