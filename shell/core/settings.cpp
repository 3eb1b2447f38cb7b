/*
 * Moves Sorv's configuration between the global parameter records and a profile. One walk, Visit,
 * pairs key names with fields and hands them to a visitor: a Loader fills the fields from the
 * profile and a Saver writes them out, while the steps that suit one direction are gated on the
 * visitor's Loading state. The predicates at the top decide whether a stored number may enter a
 * record. While loading, the walk also pushes some values into optional service callbacks, so
 * those calls have to stay behind the reads they depend on.
 */
#include "shell/core/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/device_setup.h"
#include "platform/profile.h"
#include "shell/core/sorv_records.h"

namespace {

using settings::Check;
using settings::IsChannel;
using settings::IsColor;
using settings::IsSeparator;
using settings::Visitor;

// Checks of the values that size buffers or index tables.
bool IsGenKind(double v) { return v >= 0 && v < int{kGenKindCount}; }
// The lookup returns the table's length for a rate it does not hold, so a result below
// kSampleRateCount means the rate was found: 44100 gives 5 and passes, 44000 gives 10 and fails.
// The other table checks built on "less than the count" work the same way.
bool IsSampleRate(double v) { return SampleRateToIndex(static_cast<int>(v)) < kSampleRateCount; }
// The real-time buffers hold 131,072 samples per channel.
bool IsRealTimeFft(double v) { return FftSizeToIndex(static_cast<int>(v)) < kFftSizeCount && v <= 131072; }
bool IsAverages(double v) { return v >= 1 && v <= 100000; }
bool IsRealTimeWindow(double v) { return v >= 0 && v <= 6; }
bool IsAveragingType(double v) { return v >= 0 && v <= 3; }
bool IsChannelMode(double v) { return v >= 0 && v <= 3; }
// Accepts the table's entries 1, 3, 6, 12 and 24.
bool IsOctaveFraction(double v) { return OctaveFractionToIndex(static_cast<int>(v)) < kOctaveFractionCount; }
// The spectrum views and the smoothed frequency-response window also offer
// half and ninth octaves.
bool IsSpectrumOctaveFraction(double v) { return IsOctaveFraction(v) || v == 2 || v == 9; }
// Ranges of the device setup dialog: a full scale, gain or sensitivity of 0
// would make every level infinite.
bool IsLineInFullScale(double v) { return kLineInRange.Contains(v); }
bool IsExtGain(double v) { return kGainRange.Contains(v); }
bool IsMicSensitivity(double v) { return kMicSensRange.Contains(v); }
bool IsLineOutFullScale(double v) { return kLineOutRange.Contains(v); }
bool IsLrDiff(double v) { return kLrDiffRange.Contains(v); }
bool IsPowerAmpGain(double v) { return kPowerAmpRange.Contains(v); }
bool IsPressureUnits(double v) { return v >= 0 && v <= 2; }
bool IsSpectrumMode(double v) { return v >= 0 && v <= 2; }
bool IsUnitChoice(double v) { return v == 0 || v == 1; }
bool IsOnOff(double v) { return v == 0 || v == 1; }
bool IsFreqAxisType(double v) { return v >= 0 && v <= 3; }
bool IsWeighting(double v) { return v >= 0 && v <= 3; }
// Accepts the powers of two from 16384 to 262144.
bool IsPirLength(double v) { return PirLengthToIndex(static_cast<int>(v)) < kPirLengthCount; }
// MLS lengths are one below a power of two, so 32767 passes here and 32768 fails, the reverse of
// IsPirLength.
bool IsMlsLength(double v) { return MlsLengthToIndex(static_cast<int>(v)) < kMlsLengthCount; }
bool IsNoiseSpectrum(double v) { return v >= 0 && v <= 2; }
bool IsPirPinkCutOff(double v) { return v >= 20 && v <= 2000; }
bool IsOutVolume(double v) { return v >= -20 && v <= 0; }
bool IsTriggerWait(double v) { return v >= 0 && v <= 10000; }
// The trigger level is a fraction of full scale of either sign, hence the range from -1 to 1.
bool IsTriggerLevel(double v) { return v >= -1 && v <= 1; }
bool IsTriggerPreDelay(double v) { return v >= -2000 && v <= 2000; }
// AnalysisFftLenToIndex gives 0 both for 1024 and for a length it does not know, so 1024 has to be
// accepted on its own. 2048 maps to 1 and passes; 3000 maps to 0 and fails.
bool IsAnalysisFft(double v) { return v == 1024 || AnalysisFftLenToIndex(static_cast<int>(v)) != 0; }
bool IsGateWindow(double v) { return v >= 0 && v <= 3; }
bool IsEtcWindow(double v) { return v >= 0 && v <= 3; }
bool IsAnalysisWindow(double v) { return v >= 0 && v <= 7; }
// The same double meaning of index 0 as in IsAnalysisFft, here with 128 as the shortest length:
// 256 maps to 1 and passes, 300 maps to 0 and fails.
bool IsCsdFft(double v) { return v == 128 || CsdFftLenToIndex(static_cast<int>(v)) != 0; }
bool IsBurstPeriods(double v) { return v >= 20 && v <= 60; }
bool IsBurstSteps(double v) { return v >= 1 && v <= 10; }
bool IsTwoSineType(double v) { return v >= 0 && v <= 2; }
bool IsMultitoneType(double v) { return v >= 0 && v <= 4; }
bool IsPcmFormat(double v) { return v >= 2 && v <= 4; }
bool IsDirGateType(double v) { return v >= 0 && v <= 2; }
bool IsAcParType(double v) { return v >= 0 && v < int{kAcParTypeCount}; }
// An axis range of 0 or below would give an axis without height.
bool IsAxisRange(double v) { return v > 0; }

// The colour and the black-and-white palette both come through here and land in the same section,
// so the prefix is all that keeps their keys apart.
void VisitColors(Visitor& v, GraphColors& c, const std::string& prefix) {
    auto key = [&](std::string_view name) { return settings::Key(prefix, name); };
    v.Color(key("plot1Color"), c.plot1);
    v.Color(key("plot2Color"), c.plot2);
    v.Color(key("plot3Color"), c.plot3);
    v.Color(key("targetColor"), c.target);
    v.Color(key("gridColor"), c.grid);
    v.Color(key("subGridColor"), c.subgrid);
    v.Color(key("tickColor"), c.tick);
    v.Color(key("cursorColor"), c.cursor);
    v.Color(key("markerColor"), c.marker);
    v.Color(key("graphBkgColor"), c.graphBackground);
    // The keys count from 1 and the array from 0, so overlay[0] is stored under number 1. Raising
    // kOverlayColorCount adds keys at the end and leaves the stored numbers valid.
    for (int i = 0; i < kOverlayColorCount; ++i)
        v.Color(settings::Key(prefix, "OverlayColor", i + 1), c.overlay[static_cast<std::size_t>(i)]);
}

// The real-time frequency-response views index their axis and unit lists
// with the stored values, so those are checked too.
void VisitFrView(Visitor& v, FrViewParams& p, const std::string& prefix, bool (*isSmoothing)(double),
                 bool realTime) {
    // Two or more views share these key names, so each caller needs a prefix of its own or one
    // view would overwrite another's values.
    auto key = [&](std::string_view name) { return settings::Key(prefix, name); };
    v.Int(key("FilteredSmoothing"), p.filteredSmoothing);
    // A null check skips the range test. With realTime false the axis type and the APL unit are
    // therefore taken as stored, while the smoothing check comes from the caller in both cases.
    v.Int(key("AxisType"), p.axisType, nullptr, realTime ? IsFreqAxisType : nullptr);
    v.Int(key("Smoothing"), p.smoothing, nullptr, isSmoothing);
    v.Int(key("LevelUnits"), p.levelUnits);
    v.Int(key("APLunits"), p.apLevelUnits, nullptr, realTime ? IsPressureUnits : nullptr);
    v.Int(key("SPLref283V"), p.splRef283V);
}

// Serves both directions, so a new setting normally needs one line here. In Int and Float the
// third argument points to the fallback for a missing or refused value, where null keeps the field
// as it is, and the fourth is the check. Order matters where a later line uses a field read
// earlier.
void Visit(Visitor& v, AppSettings& app, const SettingsServices& s) {
    const bool load = v.Loading();

    v.Section("Options");
    VisitColors(v, *SorvGraphColorsGet(), "");
    VisitColors(v, *SorvBWGraphColorsGet(), "BW");
    // Scalar takes a getter and a setter because these values are reached through functions
    // instead of through a record the visitor could refer to.
    v.Scalar("GridStyle", SorvGridStyleGet, SorvGridStyleSet);
    v.Scalar("IsBWBkgColor", SorvIsBWBkgColorGet, SorvIsBWBkgColorSet);

    v.Section("Devices");
    SorvDeviceSetup& dev = *SorvDeviceSetupGet();
    settings::VisitDeviceKeys(v, {dev.inDeviceNum, dev.outDeviceNum, dev.pcmFormat, dev.useWdm}, s,
                              settings::FirstDevice, IsPcmFormat);
    v.Int("UseMic", dev.useMic);
    // Kept as a lambda because its place depends on the direction. Saving puts the two keys
    // directly after UseMic; loading runs it at the end of the section, so that loadMicComp is
    // called with the levels, gains and microphone sensitivity already read.
    auto micComp = [&] {
        v.Int("UseMicComp", app.useMicComp);
        v.String("MicCompPath", app.micCompPath);
        // False for an empty path, for a missing service and for a service that reports failure.
        // The switch is then cleared whatever the file said, so it is never left on by a load that
        // produced no curve. A later save writes that 0 together with the unchanged path.
        if (load) {
            // The path is kept even when it does not load, so it is not lost.
            const bool loaded = !app.micCompPath.empty() && s.loadMicComp && s.loadMicComp(app.micCompPath);
            if (!loaded) app.useMicComp = 0;
        }
    };
    if (!load) micComp();
    v.Float("LineInFSmV", dev.lineInFullScaleMv, nullptr, IsLineInFullScale);
    v.Float("LineOutFSmV", dev.lineOutFullScaleMv, nullptr, IsLineOutFullScale);
    v.Float("LRdiffdB", dev.lrDiffDb, nullptr, IsLrDiff);
    // The second input's full scale has no key of its own and is derived from two values that must
    // both have been read by now. A difference of 0 dB leaves the inputs equal; with 1000 mV and
    // 6.02 dB the divisor is about 2 and the result about 500 mV.
    if (load) dev.lineIn2FullScaleMv = dev.lineInFullScaleMv / std::pow(10.0f, dev.lrDiffDb / 20.0f);
    v.Float("ExtLeftGain", dev.extLeftGain, nullptr, IsExtGain);
    v.Float("ExtRightGain", dev.extRightGain, nullptr, IsExtGain);
    v.Float("MicSens", dev.micSensMvPa, nullptr, IsMicSensitivity);
    v.Float("PowerAmpGain", dev.powerAmpGain, nullptr, IsPowerAmpGain);
    if (load) micComp();

    v.Section("Settings");
    CsdParams& csd = *SorvCsdParamsGet();
    // The fields given a pointer into csdDef return to the default copy when the stored value is
    // missing or refused. Those without one, from CSDriseTime on, keep what the live record holds.
    const CsdParams& csdDef = *SorvCsdParamsDefaultsGet();
    v.Int("CSDmaxSlices", csd.maxSlices, &csdDef.maxSlices);
    v.Int("CSDshift", csd.shift, &csdDef.shift);
    v.Int("CSDfftlen", csd.fftLength, &csdDef.fftLength, IsCsdFft);
    v.Int("CSDbSmooth", csd.smooth, &csdDef.smooth);
    v.Int("CSDbLogFrAxis", csd.logFrAxis, &csdDef.logFrAxis);
    v.Int("CSDbRemoveAntialias", csd.removeAntialias, &csdDef.removeAntialias);
    v.Int("CSDsmoothingRes", csd.smoothingRes, &csdDef.smoothingRes);
    v.Float("CSDriseTime", csd.riseTime);
    v.Float("CSDdBrange", csd.dbRange);
    v.Int("CsdDrawMode", csd.drawMode);
    v.Int("CsdPaletteType", csd.paletteType);
    v.Int("CsdContouredColors", csd.contouredColors);
    v.Int("CsdColoredWaterfall", csd.coloredWaterfall);
    v.Int("CsdShowSonogramGrid", csd.showSonogramGrid);

    BurstDecayParams& bd = *SorvBurstDecayParamsGet();
    v.Int("BDDrawMode", bd.drawMode);
    v.Int("BDFrAxisRes", bd.frAxisRes);
    v.Int("BDUseFrComp", bd.useFrComp);
    v.Int("BDColoredWaterfall", bd.coloredWaterfall);
    v.Int("BDContouredColors", bd.contouredColors);
    v.Float("BDdBrange", bd.dbRange);
    v.Float("BDFrHigh", bd.frHigh);
    v.Float("BDFrLow", bd.frLow);
    // With the next check this bounds periods times steps: at most 60 * 10 = 600 steps in all.
    v.Int("BDNumPeriods", bd.numPeriods, nullptr, IsBurstPeriods);
    v.Int("BDStepsPerPeriod", bd.stepCountPerPeriod, nullptr, IsBurstSteps);
    v.Int("BDColorPallete", bd.colorPalette);
    v.Int("BDShowSonogramGrid", bd.showSonogramGrid);

    GenParams& gen = *SorvGenParamsGet();
    v.Int("SpectrumGenType", gen.spectrumGenType, nullptr, IsGenKind);
    // On a save this key is written a second time by the FR setup further down. What comes back
    // into gen.tfGenType at the next load is therefore the value tf.generatorType had.
    v.Int("TfGenType", gen.tfGenType, nullptr, IsGenKind);
    v.Int("DitherType", gen.ditherType);
    // Runs on each load that has the service, even when the key was absent, so the service and the
    // record agree afterwards.
    if (load && s.setDitherType) s.setDitherType(gen.ditherType);
    v.Int("MultitoneType", gen.multitoneType, nullptr, IsMultitoneType);
    v.Int("TwoSineType", gen.twoSineType, nullptr, IsTwoSineType);
    v.Float("GenSineFr", gen.sineFreq);
    v.Float("GenSineFr1User", gen.twoSineFreq1);
    v.Float("GenSineFr2User", gen.twoSineFreq2);
    v.Float("GenTwoSineRatioUser", gen.twoSineRatio);
    v.Float("GenSineFsMagn", gen.sineMagnitude);
    // This key is read before GenPinkCutOff but written after it, hence the two separate calls. It
    // has no check function: a level outside the limits is pulled to the nearest one by the clamp
    // instead of being dropped.
    if (load) {
        v.Float("GenPeakLevel", gen.peakLevelDb);
        // Held to the dialog's range: a stored +40 dB would clip full scale.
        gen.peakLevelDb = std::clamp(gen.peakLevelDb, kGenPeakLevelMinDb, kGenPeakLevelMaxDb);
    }
    v.Float("GenPinkCutOff", gen.pinkCutOff);
    if (!load) v.Float("GenPeakLevel", gen.peakLevelDb);
    // Has to follow the clamp, so that the service gets the limited level and not the stored one.
    if (load && s.setLevelDb) s.setLevelDb(gen.peakLevelDb);

    // The walk works on a local, so a save leaves app untouched and a load can judge the number
    // before storing it.
    std::int32_t lastMode = app.lastPirMeasurementMode;
    v.Int("LastPirMeasurementMode", lastMode);
    // An out-of-range page falls back to 0, not to the page held before: a stored 5 gives 0. A
    // missing key leaves lastMode at the current page, which passes if it lies within 0 to 3.
    if (load) app.lastPirMeasurementMode = lastMode >= 0 && lastMode <= 3 ? lastMode : 0;

    PirMeasParams& pm = *SorvPirMeasParamsGet();
    // This whole group falls back on its defaults copy, so a damaged entry does not leave a value
    // from an earlier load in place.
    const PirMeasParams& pd = *SorvPirMeasParamsDefaultsGet();
    v.Int("PirMlsLength", pm.mlsLength, &pd.mlsLength, IsMlsLength);
    v.Int("PirLength", pm.length, &pd.length, IsPirLength);
    v.Int("PirSampleRate", pm.sampleRate, &pd.sampleRate, IsSampleRate);
    v.Int("PirInputChannel", pm.inputChannel, &pd.inputChannel, IsChannel);
    v.Int("PirInvertPhase", pm.invertPhase, &pd.invertPhase);
    v.Int("Pir2Channel", pm.useSecondChannel, &pd.useSecondChannel);
    v.Int("PirFrAveraging", pm.frAveraging, &pd.frAveraging);
    v.Int("PirMsineType", pm.msineType, &pd.msineType, IsNoiseSpectrum);
    v.Int("PirLogFrSweep", pm.logSweep, &pd.logSweep);
    v.Int("PirSpeechActivation", pm.speechActivation, &pd.speechActivation);
    v.Float("PirPinkCuttOff", pm.pinkCutOff, &pd.pinkCutOff, IsPirPinkCutOff);
    v.Float("PirOutVolume", pm.outVolumeDb, &pd.outVolumeDb, IsOutVolume);
    // The triggered acquisition length is held to the same table as PirLength.
    v.Int("PirTrAcqLen", pm.trAcqLength, &pd.trAcqLength, IsPirLength);
    v.Int("PirTriggeredAcq", pm.triggeredAcq, &pd.triggeredAcq);
    v.Float("PirTriggerWaitTime", pm.triggerWaitTime, &pd.triggerWaitTime, IsTriggerWait);
    v.Int("PirTriggerChannel", pm.triggerChannel, &pd.triggerChannel, IsChannel);
    // The slope is a two-way choice and borrows the channel check.
    v.Int("PirTriggerSlope", pm.triggerSlope, &pd.triggerSlope, IsChannel);
    v.Float("PirTriggerValFS", pm.triggerValFs, &pd.triggerValFs, IsTriggerLevel);
    // A signed count of samples: negative values down to -2000 are accepted as well as positive
    // ones.
    v.Int("PirTriggerPreDelaySamples", pm.triggerPreDelaySamples, &pd.triggerPreDelaySamples, IsTriggerPreDelay);

    PirAnalysisParams& pa = *SorvPirAnalysisParamsGet();
    const PirAnalysisParams& pad = *SorvPirAnalysisParamsDefaultsGet();
    v.Int("PirAnalysisEtcWindow", pa.etcWindow, &pad.etcWindow, IsEtcWindow);
    // The spelling of this key, like that of PirPinkCuttOff or TranFiteredSmoothing, is part of
    // the file format. Correcting it would make the stored value unfindable, and the field would
    // fall back without any message.
    v.Int("PirAnalysisFftLenght", pa.fftLength, &pad.fftLength, IsAnalysisFft);
    v.Int("PirAnalysisGateWindow", pa.gateWindow, &pad.gateWindow, IsGateWindow);
    v.Int("PirAnalysisSpectrumWindow", pa.spectrumWindow, &pad.spectrumWindow, IsAnalysisWindow);
    v.Int("PirAnalysisGateWarning", pa.gateWarning, &pad.gateWarning);

    TranSpectrumViewParams& tr = *SorvTranSpectrumViewParamsGet();
    v.Int("TranSpectrumMode", tr.spectrumMode, nullptr, IsSpectrumMode);
    v.Int("TranLevelUnits", tr.levelUnits, nullptr, IsUnitChoice);
    v.Int("TranSPLunits", tr.splUnits, nullptr, IsUnitChoice);
    v.Int("TranStdWeighting", tr.stdWeighting, nullptr, IsWeighting);
    v.Int("TranShowRMS", tr.showRms);
    v.Int("TranFiteredSmoothing", tr.filteredSmoothing);
    v.Int("TranFrAxisType", tr.freqAxisType, nullptr, IsFreqAxisType);
    v.Int("TranFrSmoothing", tr.frSmoothing, nullptr, IsSpectrumOctaveFraction);

    // Repeats the Tran group's checks field by field under its own prefix, then adds the
    // distortion options. A change to a shared check reaches both views.
    VamViewParams& vam = *SorvVamViewParamsGet();
    v.Int("VamSpectrumMode", vam.spectrumMode, nullptr, IsSpectrumMode);
    v.Int("VamLevelUnits", vam.levelUnits, nullptr, IsUnitChoice);
    v.Int("VamSPLunits", vam.splUnits, nullptr, IsUnitChoice);
    v.Int("VamStdWeighting", vam.stdWeighting, nullptr, IsWeighting);
    v.Int("VamShowRMS", vam.showRms);
    v.Int("VamFiteredSmoothing", vam.filteredSmoothing);
    v.Int("VamFrAxisType", vam.freqAxisType, nullptr, IsFreqAxisType);
    v.Int("VamFrSmoothing", vam.frSmoothing, nullptr, IsSpectrumOctaveFraction);
    v.Int("VamShowTHD", vam.showThd);
    v.Int("VamNormalizeTHDFullPower", vam.normalizeThdFullPower);
    v.Int("VamShowTHDA", vam.showThdA);
    v.Int("VamShowIMD", vam.showImd);
    v.Int("VamShowLowOrdImd", vam.showLowOrderImd);
    v.Int("VamShowMultitoneDist", vam.showMultitoneDist);
    v.Int("VamDistFrWeightedt", vam.distFrWeighted);
    v.Float("VamThdnLowFr", vam.thdnLowFr);

    AnalyzerSetup& sp = *SorvSpectrumSetupGet();
    // The real-time limit excludes 262144, although the FFT size table holds it: a stored 262144
    // is refused and the current length stays.
    v.Int("VamFFTlen", sp.fftLength, nullptr, IsRealTimeFft);
    v.Int("VamInpCh", sp.inputChannel, nullptr, IsChannel);
    v.Int("VamSamplerate", sp.sampleRate, nullptr, IsSampleRate);
    v.Int("VamNumAvg", sp.maxAverages, nullptr, IsAverages);
    v.Int("VamWinType", sp.windowType, nullptr, IsRealTimeWindow);
    v.Int("VamGenType", sp.generatorType, nullptr, IsGenKind);

    // Uses the same record type as the spectrum setup above, but also stores the channel mode, the
    // averaging type and the averaging and phase options.
    AnalyzerSetup& tf = *SorvTfSetupGet();
    v.Int("TfChmode", tf.channelMode, nullptr, IsChannelMode);
    v.Int("TfFFTlen", tf.fftLength, nullptr, IsRealTimeFft);
    v.Int("TfInpCh", tf.inputChannel, nullptr, IsChannel);
    v.Int("TfSamplerate", tf.sampleRate, nullptr, IsSampleRate);
    v.Int("TfNumAvg", tf.maxAverages, nullptr, IsAverages);
    v.Int("TfWinType", tf.windowType, nullptr, IsRealTimeWindow);
    // The FR setup's generator overwrites the generator group's value in the
    // file; it is not read back and keeps its default.
    if (!load) v.Int("TfGenType", tf.generatorType);
    v.Int("TfAvgType", tf.averagingType, nullptr, IsAveragingType);
    v.Int("TfFRaveraging", tf.freqDomainAveraging);
    v.Int("TfPreaverage", tf.preAveraging);
    v.Int("TfInvertPhase", tf.invertPhase);

    // The real-time views' menus offer the seven fractions.
    VisitFrView(v, *SorvFour2ViewParamsGet(), "Four2View", IsSpectrumOctaveFraction, true);
    VisitFrView(v, *SorvFour1ViewParamsGet(), "Four1View", IsSpectrumOctaveFraction, true);
    // Passing false leaves this view's axis type and APL unit unchecked; its smoothing is still
    // limited to 1, 2, 3, 6, 9, 12 and 24.
    VisitFrView(v, *SorvFrViewParamsGet(), "FrView", IsSpectrumOctaveFraction, false);
    // Stored for this view alone, so it stays outside the shared helper.
    v.Int("FrThickLine", SorvFrViewParamsGet()->thickLine);

    // With a service present its state is the one that counts: a save writes it and
    // app.use64bitFft is ignored. On a load it is the starting value, so a missing key keeps the
    // precision the service already has. Without a service the app field takes over this part.
    std::int32_t use64 = s.isDoublePrecisionFft ? (s.isDoublePrecisionFft() ? 1 : 0) : app.use64bitFft;
    v.Int("Use64bitFFT", use64, nullptr, IsOnOff);
    if (load) {
        // Both holders are updated from the same number, so the app field and the service cannot
        // disagree after a load.
        app.use64bitFft = use64 != 0 ? 1 : 0;
        if (s.setDoublePrecisionFft) s.setDoublePrecisionFft(use64 != 0);
    }

    DirectivityParams& dir = *SorvDirectivityParamsGet();
    v.Float("DirDBrange", dir.dbRange);
    v.Float("DirGateStart", dir.gateStart);
    v.Float("DirGateLength", dir.gateLength);
    v.Int("DirGateType", dir.gateType, nullptr, IsDirGateType);
    v.Int("DirDrawMode", dir.drawMode);
    v.Int("DirPalette", dir.palette);
    v.Int("DirContouredColors", dir.contouredColors);
    v.Int("DirColouredWaterfall", dir.colouredWaterfall);
    v.Int("DirNormalizeZeroDeg", dir.normalizeZeroDeg);
    v.Int("DirPolarNormalizeZeroDeg", dir.polarNormalizeZeroDeg);
    v.Int("DirPolarSymetrical", dir.polarSymmetrical);
    v.Int("DirPolarThickLine", dir.polarThickLine);
    v.Int("DirShowDI", dir.showDi);
    v.Int("DirShowSonogramGrid", dir.showSonogramGrid);

    // The separator is checked because it is a character used in text; the two scalars after it
    // are taken without a check.
    v.Scalar("DecimalSeparatorChar", SorvDecimalSeparatorGet, SorvDecimalSeparatorSet, IsSeparator);
    v.Scalar("ImportWavToPirMode", SorvImportWavToPirModeGet, SorvImportWavToPirModeSet);
    v.Scalar("OnLoadCursorPosFlag", SorvOnLoadCursorPosGet, SorvOnLoadCursorPosSet);

    SplMeterParams& spl = *SorvSplMeterParamsGet();
    v.Int("SplStopOnLogged", spl.stopOnLogged);
    v.Int("SplShowLocalTime", spl.showLocalTime);
    v.Int("SplShowThickLine", spl.showThickLine);
    v.Float("SplMagnRange", spl.magnRange);
    v.Float("SplMagnTop", spl.magnTop);
    v.Int("SplWeightingChar", spl.weightingChar);
    v.Int("LeqWeightingChar", spl.leqWeightingChar);
    v.Int("SplIntgTimeChar", spl.intgTimeChar);
    // The only checked entry of this group, since a rate outside the table has no valid index in
    // the rate list.
    v.Int("SplSampleRate", spl.sampleRate, nullptr, IsSampleRate);

    OctSplParams& oct = *SorvOctSplParamsGet();
    v.Int("OctSplAvgMode", oct.avgMode);
    v.Int("OctSplbThickLine", oct.thickLine);
    v.Int("OctSplNRtype", oct.nrType);
    v.Int("OctSplWeightChar", oct.weightChar);
    v.Double("OctSplMagnTop", oct.magnTop);
    v.Double("OctSplMagnRange", oct.magnRange);
    v.Double("OctSplUsrIntgTime", oct.usrIntgTime);

    Oct3SplParams& oct3 = *SorvOct3SplParamsGet();
    v.Int("Oct3SplAvgMode", oct3.avgMode);
    v.Int("Oct3SplbThickLine", oct3.thickLine);
    v.Int("Oct3SplWeightChar", oct3.weightChar);
    v.Int("Oct3SplbDiffuseField", oct3.diffuseField);
    v.Int("Oct3SplShowSpecLoudness", oct3.showSpecLoudness);
    v.Double("Oct3SplMagnTop", oct3.magnTop);
    v.Double("Oct3SplMagnRange", oct3.magnRange);
    v.Double("Oct3SplUsrIntgTime", oct3.usrIntgTime);
    v.Double("Oct3SplSoneRange", oct3.soneRange);

    ChLevelsParams& ch = *SorvChLevelsParamsGet();
    v.Int("2Ch3OctAvgMode", ch.avgMode);
    v.Int("2Ch3OctThickLine", ch.thickLine);
    v.Int("2Ch3OctWeightChar", ch.weightChar);
    v.Double("2Ch3OctMagnTop", ch.magnTop);
    v.Double("2Ch3OctMagnRange", ch.magnRange);
    v.Double("2Ch3OctUsrIntgTime", ch.usrIntgTime);
    v.Int("2Ch3OctDisplayMode", ch.displayMode);

    AcEstParams& ac = *SorvAcEstParamsGet();
    v.Int("AcEstExtendedRange", ac.extendedRange, nullptr, IsOnOff);
    v.Int("AcEstMethod", ac.method, nullptr, IsOnOff);

    AcParGraphParams& apg = *SorvAcParGraphParamsGet();
    v.Int("AcParGraphType", apg.graphType, nullptr, IsAcParType);
    v.Int("AcParGraphStepped", apg.stepped);
    // Double takes its check directly after the field, with no fallback pointer in between as in
    // Int and Float. Only the ranges are tested; a minimum may be zero or negative, as a level in
    // dB often is.
    v.Double("AcParRangeSec", apg.rangeSec, IsAxisRange);
    v.Double("AcParMinSec", apg.minSec);
    v.Double("AcParRangeMS", apg.rangeMs, IsAxisRange);
    v.Double("AcParMinMS", apg.minMs);
    v.Double("AcParRangeDB", apg.rangeDb, IsAxisRange);
    v.Double("AcParMinDB", apg.minDb);
}

}  // namespace

// Values that are missing or refused mostly keep what the records hold, so fill the records first.
// SorvSetRecordDefaults has to run before this call: it overwrites the analyzer setups and the
// frequency-response views, and would discard what was loaded into them.
void LoadSettings(const plat::Profile& profile, AppSettings& app, const SettingsServices& services) {
    settings::Loader loader(profile);
    Visit(loader, app, services);
}

// Only app is copied, to satisfy the non-const parameter of Visit. All other values are taken from
// the live global records at the moment of the call.
void SaveSettings(plat::Profile& profile, const AppSettings& app, const SettingsServices& services) {
    settings::Saver saver(profile);
    AppSettings copy = app;  // the saver only reads it
    Visit(saver, copy, services);
}
