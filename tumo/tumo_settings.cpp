/*
 * Moves the settings between the profile and the live records of tumo_records.h. Visit names each
 * key once, together with its field and its check; the visitor passed in, a Loader or a Saver,
 * decides the direction, so a new setting needs one line there. TumoStartUpState runs its steps in
 * a fixed order and loads at the end, because a value the profile lacks leaves the field as it
 * finds it.
 */
#include "tumo/tumo_settings.h"

#include <string>

#include "audio/wave_device.h"
#include "platform/profile.h"
#include "tumo/tumo_records.h"

namespace {

using settings::Visitor;

// Checks of the values that size buffers, index tables, divide or reach the
// devices, with the ranges of the setup dialogs.
bool IsFftLength(double v) { return v == 32768 || v == 65536 || v == 131072; }
// A rate outside the dialog's table is kept (the dialog shows it as absent).
bool IsSampleRate(double v) { return v > 0 && v <= 384000; }
// The checks take a double so that integer and float settings share one signature. A NaN fails
// them, since its comparisons are false.
bool IsResolution(double v) { return v == 24 || v == 48; }
bool IsAverages(double v) { return v >= 1 && v <= 10000; }
bool IsAvgType(double v) { return v >= 0 && v <= 2; }
bool IsGeneratorType(double v) { return v >= 0 && v <= 5; }
bool IsResistor(double v) { return v >= 1 && v <= 100000; }
bool IsLowCutOff(double v) { return v >= 2 && v <= 50000; }
bool IsHighCutOff(double v) { return v >= 2 && v <= 100000; }
// The record holds seconds where the setup dialog shows milliseconds: 0.001 to 4 is 1 to 4000 ms.
bool IsIntegration(double v) { return v >= 0.001 && v <= 4; }  // s
bool IsPause(double v) { return v >= 0 && v <= 2; }            // s: transient time, pause
bool IsStepLevel(double v) { return v >= -20 && v <= 0; }      // dB: 0.95 times the generator level
bool IsGenLevel(double v) { return v >= -20 && v <= 0; }
bool IsPinkCutOff(double v) { return v >= 20 && v <= 2000; }
bool IsTspResistor(double v) { return v >= 0.01 && v <= 10000; }
bool IsTspDiameter(double v) { return v >= 0.1 && v <= 10000; }
bool IsTspMass(double v) { return v >= 0.01 && v <= 1000; }
bool IsGridStyle(double v) { return v == 0 || v == 2; }

// Words 0-8 of a scheme; the rest follow the desktop or are fixed.
void VisitColors(Visitor& v, TumoColors& c, const std::string& prefix) {
    // In the order of TumoColors::Word, since the position is the word index: mergeColor is word
    // 2, kOverlay, and tickColor is word 5, kBorder.
    static const char* const kNames[] = {"plot1Color",  "plot2Color", "mergeColor",  "gridColor",    "subGridColor",
                                         "tickColor",   "cursorColor", "markerColor", "graphBkgColor"};
    for (int i = 0; i < 9; ++i) v.Color(settings::Key(prefix, kNames[i]), c.words[static_cast<std::size_t>(i)]);
}

// The references below bind to the live records. The default copies are not part of the walk, so
// the setup dialog's Default button still brings the built-in values after a load.
void Visit(Visitor& v, const SettingsServices& s) {
    v.Section("Options");
    VisitColors(v, *TumoColorsNormal(), "");
    VisitColors(v, *TumoColorsBW(), "BW");
    v.Scalar("GridStyle", TumoGridStyle, TumoSetGridStyle, IsGridStyle);
    v.Scalar("useThickPen", TumoThickPen, TumoSetThickPen, settings::IsFlag);

    v.Section("Settings");
    TumoMeasureSetup& m = *TumoMeasureSetupGet();
    v.Int("FFTLength", m.FFTLength, nullptr, IsFftLength);
    v.Int("SampleRate", m.SampleRate, nullptr, IsSampleRate);
    v.Float("ReferenceResistor", m.ReferenceResistor, nullptr, IsResistor);
    v.Float("LowCutOffHz", m.LowCutOffHz, nullptr, IsLowCutOff);
    v.Float("HighCutOffHz", m.HighCutOffHz, nullptr, IsHighCutOff);
    v.Int("RefChannel", m.RefChannel, nullptr, settings::IsChannel);
    v.Int("NumAverages", m.NumAverages, nullptr, IsAverages);
    v.Int("AvgType", m.AvgType, nullptr, IsAvgType);
    v.Int("FrAveraging", m.FrAveraging, nullptr, settings::IsFlag);
    v.Int("SteppedSineMode", m.SteppedSineMode, nullptr, settings::IsFlag);
    // Has no check, as the value is kept in the profile only.
    v.Int("DihterLevel", m.DihterLevel);
    v.Int("SwResolution", m.SwResolution, nullptr, IsResolution);
    v.Float("IntgTime", m.IntgTime, nullptr, IsIntegration);
    v.Float("IntraDelay", m.IntraDelay, nullptr, IsPause);
    v.Float("TransitTime", m.TransitTime, nullptr, IsPause);
    v.Float("GeneratorLevel", m.GeneratorLevel, nullptr, IsStepLevel);

    // boxVolume is left out of the walk and so starts at its default of 10 litres in each session.
    TumoTspSetup& t = *TumoTspSetupGet();
    v.Float("TspResistor", t.TspResistor, nullptr, IsTspResistor);
    v.Float("TspDiameter", t.TspDiameter, nullptr, IsTspDiameter);
    v.Float("TspMass", t.TspMass, nullptr, IsTspMass);

    TumoDeviceSetup& d = *TumoDeviceSetupGet();
    settings::VisitDeviceNumbers(v, d.InpDeviceNum, d.OutDeviceNum, s, settings::SecondOrOnlyDevice);

    TumoGenSetup& g = *TumoGenSetupGet();
    v.Int("GeneratorType", g.GeneratorType, nullptr, IsGeneratorType);
    v.Float("GenLevel", g.GenLevel, nullptr, IsGenLevel);
    v.Float("PinkCutOff", g.PinkCutOff, nullptr, IsPinkCutOff);
    v.Scalar("DecimalSeparatorChar", TumoDecimalSep, TumoSetDecimalSep, settings::IsSeparator);
}

}  // namespace

void TumoLoadSettings(const plat::Profile& profile, const SettingsServices& services) {
    settings::Loader loader(profile);
    Visit(loader, services);
}

void TumoSaveSettings(plat::Profile& profile, const SettingsServices& services) {
    settings::Saver saver(profile);
    Visit(saver, services);
}

bool TumoStartUpState(const plat::Profile& profile, const SettingsServices& services,
                      const std::function<int()>& allocate) {
    // The buffers come first because the record defaults store their addresses; a failure returns
    // before a record is changed.
    if (!(allocate ? allocate() : TumoBuffersAlloc())) return false;
    TumoSetRecordDefaults();
    audio::WaveSetExtensible(0);
    // Loaded over the defaults; the other way round the defaults would wipe the user's values.
    TumoLoadSettings(profile, services);
    return true;
}
