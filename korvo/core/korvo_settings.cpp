/*
 * Moves Korvo's settings between the profile and the process-wide records, and brings the program
 * to its start-up state. One function, Visit, names the keys for both directions: a Loader or a
 * Saver is passed to it and decides which way the values go. Most values live in records reached
 * through their accessors, so loading changes them for the whole program; only the microphone
 * compensation's flag and path travel in KorvoAppSettings. At start-up the buffers come first,
 * then the built-in defaults, then the profile, and last the compensation flag.
 */
#include "korvo/core/korvo_settings.h"

#include <cmath>
#include <string>

#include "audio/fr_comp.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "korvo/core/korvo_records.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shell/ui/graph_colors.h"

namespace {

using settings::Check;
using settings::IsChannel;
using settings::Visitor;

// Checks of the values that size buffers, index tables or divide.
bool IsPcmFormat(double v) { return v >= 2 && v <= 5; }
// The comparison is exact, so 48000 passes and 48000.5 does not. The table is the one the setup
// dialogs use, so a rate that passes also has an index there.
bool IsRate(double v) {
    for (int r : kKorvoRates)
        if (v == r) return true;
    return false;
}
bool IsResolution(double v) { return v == 6 || v == 12 || v == 24 || v == 36; }
bool IsChannelCount(double v) { return v == 1 || v == 2; }
bool IsPlotViewType(double v) { return v >= 0 && v <= 3; }
bool IsSplUnits(double v) { return v >= 0 && v <= 2; }
bool IsDistortionMode(double v) { return v >= 0 && v <= 4; }
bool IsStepCount(double v) { return v >= 2 && v <= 200; }
// Range checks of this form also refuse a NaN, because each comparison with it is false.
bool IsSweepFrequency(double v) { return v >= 5 && v <= 90000; }
bool IsToneFrequency(double v) { return v >= 10 && v <= 100000; }
bool IsF1(double v) { return v >= 1 && v <= 100000; }
bool IsGenLevel(double v) { return v >= -99 && v <= 0; }
bool IsTime(double v) { return v >= 0 && v <= 2; }           // s: integration, transient, pauses
bool IsDelay(double v) { return v >= 0 && v <= 1; }          // s: input/output delay
// Zero and negative values fail, so a ratio or logarithm of voltages that pass is defined.
bool IsVoltage(double v) { return v >= 1e-10 && v <= 1000; }  // V rms
bool IsDisplaceVoltage(double v) { return v >= 0.001 && v <= 1000; }
bool IsSensitivity(double v) { return v >= 0.001 && v <= 10000; }
bool IsThdBreak(double v) { return v >= 0.01 && v <= 100; }

// Words 0-11 and 16-31 of a scheme; 12-15 follow the desktop and 32 is fixed.
void VisitColors(Visitor& v, KorvoColors& c, const std::string& prefix) {
    // The names stand in the order of words 0 to 11, and the loop below pairs them by index. A
    // changed order would read stored colours into the wrong words.
    static const char* const kNames[] = {"plot1Color", "plot2Color",  "plot3Color",   "plot4Color",
                                         "plot5Color", "plot6Color",  "gridColor",    "subGridColor",
                                         "tickColor",  "cursorColor", "markerColor", "graphBkgColor"};
    for (int i = 0; i < 12; ++i) v.Color(settings::Key(prefix, kNames[i]), c.words[static_cast<std::size_t>(i)]);
    v.Color(settings::Key(prefix, "graphTxtColor"), c.words[KorvoColors::kGraphText]);
    // The key's spelling changes with the number: overlays 1 to 10 use "OvrlyColor" and 11 to 15
    // "OverlayColor". Both must stay as they are, or colours in existing profiles are no longer
    // found.
    for (int i = 0; i < kKorvoOverlayColors; ++i)
        v.Color(settings::Key(prefix, i < 10 ? "OvrlyColor" : "OverlayColor", i + 1),
                c.words[static_cast<std::size_t>(KorvoColors::kOverlay1 + i)]);
}

// Serves loading and saving alike, so a key added here is handled in both directions and its name
// cannot differ between them. Record fields that are not named here, such as testFrequency,
// autoOverlay and the ioDelay of the stepped measurements, stay out of the profile, as do the
// distortion graph, diffraction and clip records. The check passed with a value states which
// values are acceptable for it.
void Visit(Visitor& v, KorvoAppSettings& app, const SettingsServices& s) {
    const bool load = v.Loading();

    v.Section("Options");
    // Both schemes go into the same section, so the prefix is what keeps their keys apart.
    VisitColors(v, *KorvoColorsNormal(), "");
    VisitColors(v, *KorvoColorsBW(), "BW");
    // The scalar options have no record to refer to, so the visitor gets their getter and setter
    // instead.
    v.Scalar("useThickPen", KorvoThickPen, KorvoSetThickPen);
    v.Scalar("GridStyle", KorvoGridStyle, KorvoSetGridStyle);
    // Of the view record only the view type and the units are kept; its axis limits and distortion
    // flags are not visited.
    KorvoViewSetup& view = *KorvoViewSetupGet();
    v.Int("plotViewType", view.plotViewType, nullptr, IsPlotViewType);
    v.Int("plotSPLunits", view.plotSPLunits, nullptr, IsSplUnits);

    v.Section("Devices");
    KorvoDeviceSetup& dev = *KorvoDeviceSetupGet();
    settings::VisitDeviceKeys(v, {dev.InpDeviceNum, dev.OutDeviceNum, dev.PcmFormat, dev.UseWDM}, s,
                              settings::SecondOrOnlyDevice, IsPcmFormat);
    v.Int("UseMic", dev.UseMic);
    v.Float("LineInFSmV", dev.LineInFSmV);
    v.Float("LineOutFSmV", dev.LineOutFSmV);
    v.Float("LRdiffdB", dev.LRdiffdB);
    v.Float("ExtLeftGain", dev.ExtLeftGain);
    v.Float("ExtRightGain", dev.ExtRightGain);
    v.Float("MicSens", dev.MicSens);
    v.Float("PowerAmpGain", dev.PowerAmpGain);
    // The flag goes through a local copy, because on loading it may take effect only once the
    // curve is known to be there. On saving the copy just carries the current value to the
    // visitor.
    std::int32_t useMicComp = app.useMicComp;
    v.Int("UseMicComp", useMicComp);
    v.String("MicCompPath", app.micCompPath);
    // Must follow the visit of the path, which it uses. Saving skips it, so writing the profile
    // does not load the curve again.
    if (load) {
        // The path is kept even when it does not load, so it is not lost.
        const bool loaded = !app.micCompPath.empty() && s.loadMicComp && s.loadMicComp(app.micCompPath);
        // A stored 1 with an empty path, no loader service or a failed load becomes 0. A stored 0
        // stays 0 even when the curve loads, so the curve is then present but switched off.
        app.useMicComp = loaded ? useMicComp : 0;
    }

    v.Section("Settings");
    // The run's values are checked one by one, each against a fixed range or list, without regard
    // to the others.
    KorvoRunSetup& run = *KorvoRunSetupGet();
    v.Int("ResponseChannel", run.ResponseChannel, nullptr, IsChannel);
    v.Int("NumChannels", run.NumChannels, nullptr, IsChannelCount);
    v.Int("SampleRate", run.SampleRate, nullptr, IsRate);
    v.Int("PCMformat", run.PCMformat, nullptr, IsPcmFormat);
    v.Int("DitherLevel", run.DitherLevel);
    v.Int("KorvoResolution", run.KorvoResolution, nullptr, IsResolution);
    v.Float("KorvoStartFr", run.KorvoStartFr, nullptr, IsSweepFrequency);
    v.Float("KorvoStopFr", run.KorvoStopFr, nullptr, IsSweepFrequency);
    v.Float("KorvoIntgTime", run.KorvoIntgTime, nullptr, IsTime);
    v.Float("KorvoIOdelay", run.KorvoIOdelay, nullptr, IsDelay);
    v.Float("KorvoIntraPause", run.KorvoIntraPause, nullptr, IsTime);
    v.Float("KorvoTransientTime", run.KorvoTransientTime, nullptr, IsTime);
    v.Float("KorvoGenLevel", run.KorvoGenLevel, nullptr, IsGenLevel);

    // Stored among the run's settings although it is a display option; the key belongs to this
    // section and would not be found under another.
    v.Scalar("DecimalSeparatorChar", KorvoDecimalSep, KorvoSetDecimalSep, settings::IsSeparator);

    // The records from here on share the section with the run, so their keys are told apart only
    // by the prefix in each name.
    DistVStepSetup& ds = *DistVStepSetupGet();
    v.Int("VStepDistortionMode", ds.VStepDistortionMode, nullptr, IsDistortionMode);
    v.Int("VStepDistNumSteps", ds.VStepDistNumSteps, nullptr, IsStepCount);
    v.Int("VStepDistLogSteps", ds.VStepDistLogSteps);
    v.Int("VStepDistRespCh", ds.VStepDistRespCh, nullptr, IsChannel);
    v.Int("VStepDistSampleRate", ds.VStepDistSampleRate, nullptr, IsRate);
    v.Float("VStepDistFo", ds.VStepDistFo, nullptr, IsToneFrequency);
    v.Float("VStepDistStart", ds.VStepDistStart, nullptr, IsVoltage);
    v.Float("VStepDistStop", ds.VStepDistStop, nullptr, IsVoltage);
    v.Float("VStepDistIntgTime", ds.VStepDistIntgTime, nullptr, IsTime);
    v.Float("VStepDistTransTime", ds.VStepDistTransTime, nullptr, IsTime);

    DistVStepViewSetup& dv = *DistVStepViewSetupGet();
    v.Float("VStepDistGrTop", dv.VStepDistGrTop);
    v.Float("VStepDistVlow", dv.VStepDistVlow);
    v.Float("VStepDistVhigh", dv.VStepDistVhigh);
    v.Int("VStepDistXmeasured", dv.VStepDistXmeasured);
    v.Int("VStepDistlogX", dv.VStepDistlogX);
    v.Int("VStepDistlogY", dv.VStepDistlogY);
    v.Int("VStepDistNumDecadesY", dv.VStepDistNumDecadesY);

    // Both channel choices are limited to left or right, and each is checked without regard to the
    // other, so X and Y may name the same channel.
    LinearitySetup& ls = *LinearitySetupGet();
    v.Int("LinearityNumSteps", ls.LinearityNumSteps, nullptr, IsStepCount);
    v.Int("LinearityLogSteps", ls.LinearityLogSteps);
    v.Int("LinearityRespX", ls.LinearityRespX, nullptr, IsChannel);
    v.Int("LinearityRespY", ls.LinearityRespY, nullptr, IsChannel);
    v.Int("LinearitySampleRate", ls.LinearitySampleRate, nullptr, IsRate);
    v.Float("LinearityFo", ls.LinearityFo, nullptr, IsToneFrequency);
    v.Float("LinearityStart", ls.LinearityStart, nullptr, IsVoltage);
    v.Float("LinearityStop", ls.LinearityStop, nullptr, IsVoltage);
    v.Float("LinearityIntgTime", ls.LinearityIntgTime, nullptr, IsTime);
    v.Float("LinearityTransTime", ls.LinearityTransTime, nullptr, IsTime);

    LinearityViewSetup& lv = *LinearityViewSetupGet();
    v.Float("LinearityDBymax", lv.LinearityDBymax);
    v.Float("LinearityDBymin", lv.LinearityDBymin);
    v.Float("LinearityDBxmax", lv.LinearityDBxmax);
    v.Float("LinearityDBxmin", lv.LinearityDBxmin);
    v.Int("LinearityRelResp", lv.LinearityRelResp);
    v.Int("LinearityLogLog", lv.LinearityLogLog);

    DisplaceViewSetup& pv = *DisplaceViewSetupGet();
    v.Float("DisplacementDisplTop", pv.DisplacementDisplTop);
    v.Float("DisplacementDistTop", pv.DisplacementDistTop);
    v.Float("DisplacementVoltHigh", pv.DisplacementVoltHigh);
    v.Float("DisplacementVoltLow", pv.DisplacementVoltLow);
    v.Int("DisplacementLogXaxis", pv.DisplacementLogXaxis);
    v.Int("DisplacementLogYaxis", pv.DisplacementLogYaxis);
    v.Int("DisplacementNumDecadesYaxis", pv.DisplacementNumDecadesYaxis);
    v.Int("DisplacementShowD2D3", pv.DisplacementShowD2D3);

    // The displacement voltages have their own check with a floor of 0.001 V, where the other
    // stepped measurements go down to 1e-10 V.
    DisplaceSetup& ps = *DisplaceSetupGet();
    v.Float("DisplacementIntgTime", ps.DisplacementIntgTime, nullptr, IsTime);
    v.Float("DisplacementIntraDelay", ps.DisplacementIntraDelay, nullptr, IsTime);
    v.Float("DisplacementTransitTime", ps.DisplacementTransitTime, nullptr, IsTime);
    v.Float("DisplacementIODelay", ps.DisplacementIODelay, nullptr, IsDelay);
    v.Int("DisplacementDoMeasure", ps.DisplacementDoMeasure);
    v.Float("DisplacementLaserDistSensitivity", ps.DisplacementLaserDistSensitivity, nullptr, IsSensitivity);
    v.Float("DisplacementF1", ps.DisplacementF1, nullptr, IsF1);
    v.Int("DisplacementMeasureIMD", ps.DisplacementMeasureIMD);
    v.Float("DisplacementTHDbreak", ps.DisplacementTHDbreak, nullptr, IsThdBreak);
    v.Int("DisplacementUseVoltageStep", ps.DisplacementUseVoltageStep);
    v.Int("DisplacementNumVoltageSteps", ps.DisplacementNumVoltageSteps, nullptr, IsStepCount);
    v.Float("DisplacementVoltageStart", ps.DisplacementVoltageStart, nullptr, IsDisplaceVoltage);
    v.Float("DisplacementVoltageStop", ps.DisplacementVoltageStop, nullptr, IsDisplaceVoltage);
    v.Int("DisplacementResponseChannel", ps.DisplacementResponseChannel, nullptr, IsChannel);
    v.Int("DisplacementSamplerate", ps.DisplacementSamplerate, nullptr, IsRate);
    v.Int("DisplacementDitherLevel", ps.DisplacementDitherLevel);
}

}  // namespace

// Writes straight into the live records, so the defaults must be set before this call: a later
// KorvoSetRecordDefaults would overwrite what was loaded.
void KorvoLoadSettings(const plat::Profile& profile, KorvoAppSettings& app, const SettingsServices& services) {
    settings::Loader loader(profile);
    Visit(loader, app, services);
}

void KorvoSaveSettings(plat::Profile& profile, const KorvoAppSettings& app, const SettingsServices& services) {
    settings::Saver saver(profile);
    // Visit takes the settings by non-const reference to serve loading too, hence the copy of the
    // const argument.
    KorvoAppSettings copy = app;  // the saver only reads it
    Visit(saver, copy, services);
}

// Returns def whenever GetFloat reports failure, whatever it may have left in v.
float KorvoGetProfileFloat(const plat::Profile& profile, const char* section, const char* key, float def) {
    float v = def;
    return profile.GetFloat(section, key, v) ? v : def;
}

void KorvoWriteProfileFloat(plat::Profile& profile, const char* section, const char* key, float value) {
    profile.SetFloat(section, key, value);
}

// Binds the services to the real wave devices and the global compensation curve. Visit reaches the
// curve only through these functions, so a caller can pass others in their place.
SettingsServices KorvoDefaultServices() {
    SettingsServices s;
    s.inputDeviceCount = [] { return audio::WaveInGetNumDevs(); };
    s.outputDeviceCount = [] { return audio::WaveOutGetNumDevs(); };
    s.inputDeviceName = [](int n) { return audio::WaveInDeviceName(n); };
    s.outputDeviceName = [](int n) { return audio::WaveOutDeviceName(n); };
    s.setInputDevice = [](int n) { audio::WaveSetInDevice(n); };
    s.setOutputDevice = [](int n) { audio::WaveSetOutDevice(n); };
    s.setExtensible = [](int on) { audio::WaveSetExtensible(on); };
    // The program-wide compensation curve, loaded without messages.
    s.loadMicComp = [](const std::string& path) { return theFrComp.LoadMic(path) != 0; };
    return s;
}

// Returns false only when the allocation fails, and then no record, graph colour or generator
// setting has been touched. An empty allocate function means the normal KorvoBuffersAlloc; a given
// one replaces it and must return nonzero for success.
bool KorvoStartUpState(const plat::Profile& profile, KorvoAppSettings& app, const SettingsServices& services,
                       const std::function<int()>& allocate) {
    if (!(allocate ? allocate() : KorvoBuffersAlloc())) {
        plat::MessageBox(kKorvoNotEnoughMemoryText, plat::kBoxOk | plat::kBoxIconError);
        return false;
    }
    // Has to come before the profile is read, since it fills the same records. It also gives
    // values to the fields that have no key in the profile.
    KorvoSetRecordDefaults();
    // The shared graphs drawn in the factory scheme (the compensation curve's).
    const KorvoDesktopColors desktop = KorvoDesktopColorsRead();
    SorvGraphColorsSetDefaults(desktop.buttonFace, desktop.buttonText);
    // Every tone Korvo makes carries dither of this amount; no command changes it.
    GenSetDither(1);
    GenSetDitherAmount(1.0f / 65534.0f);
    KorvoLoadSettings(profile, app, services);
    // Only after the load is the flag final, because Visit clears it when the curve could not be
    // loaded.
    theFrComp.useComp = app.useMicComp;
    return true;
}
