// Korvo's settings in its profile: the keys in order, a save and reload of
// every record, values refused on load, the device and format rules, and a
// hostile file.
#include "korvo/core/korvo_settings.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/fr_comp.h"
#include "korvo/core/korvo_records.h"
#include "platform/profile.h"
#include "tests/support/hostile_profile.h"

namespace fs = std::filesystem;

namespace {

// Builds the 28 colour key names of one scheme: 13 named ones, then 15 overlay ones. The result is
// compared as a vector with the profile's own key list, so the order here is part of the check,
// not only the spelling.
std::vector<std::string> ColourKeys(const std::string& prefix) {
    std::vector<std::string> k;
    for (const char* n : {"plot1Color", "plot2Color", "plot3Color", "plot4Color", "plot5Color", "plot6Color",
                          "gridColor", "subGridColor", "tickColor", "cursorColor", "markerColor", "graphBkgColor",
                          "graphTxtColor"})
        k.push_back(prefix + n);
    // The stored names change spelling at the eleventh overlay: "OvrlyColor10" is followed by
    // "OverlayColor11". Both forms must stay as they are to match the profile.
    for (int i = 1; i <= 10; ++i) k.push_back(prefix + "OvrlyColor" + std::to_string(i));
    for (int i = 11; i <= 15; ++i) k.push_back(prefix + "OverlayColor" + std::to_string(i));
    return k;
}

// The 60 keys of the Options section: 28 colours without a prefix, the same 28 with "BW" in front,
// then four plain options.
std::vector<std::string> OptionKeys() {
    std::vector<std::string> k = ColourKeys("");
    const auto bw = ColourKeys("BW");
    k.insert(k.end(), bw.begin(), bw.end());
    for (const char* n : {"useThickPen", "GridStyle", "plotViewType", "plotSPLunits"}) k.push_back(n);
    return k;
}

// "PcmFormat" here and "PCMformat" in the Settings section are two separate keys that differ in
// case as well as in section.
const std::vector<std::string> kDeviceKeys = {
    "InpDeviceNum", "OutDeviceNum", "InpDeviceName", "OutDeviceName", "PcmFormat", "UseWDM", "UseMic", "LineInFSmV", "LineOutFSmV", "LRdiffdB",
    "ExtLeftGain", "ExtRightGain", "MicSens", "PowerAmpGain", "UseMicComp", "MicCompPath"};

// The 71 keys in the order the save must write them. A key added to the save needs its place here
// and a new total in the order test.
const std::vector<std::string> kSettingsKeys = {
    "ResponseChannel", "NumChannels", "SampleRate", "PCMformat", "DitherLevel", "KorvoResolution",
    "KorvoStartFr", "KorvoStopFr", "KorvoIntgTime", "KorvoIOdelay", "KorvoIntraPause", "KorvoTransientTime",
    "KorvoGenLevel", "DecimalSeparatorChar",
    "VStepDistortionMode", "VStepDistNumSteps", "VStepDistLogSteps", "VStepDistRespCh", "VStepDistSampleRate",
    "VStepDistFo", "VStepDistStart", "VStepDistStop", "VStepDistIntgTime", "VStepDistTransTime",
    "VStepDistGrTop", "VStepDistVlow", "VStepDistVhigh", "VStepDistXmeasured", "VStepDistlogX", "VStepDistlogY",
    "VStepDistNumDecadesY",
    "LinearityNumSteps", "LinearityLogSteps", "LinearityRespX", "LinearityRespY", "LinearitySampleRate",
    "LinearityFo", "LinearityStart", "LinearityStop", "LinearityIntgTime", "LinearityTransTime",
    "LinearityDBymax", "LinearityDBymin", "LinearityDBxmax", "LinearityDBxmin", "LinearityRelResp",
    "LinearityLogLog",
    "DisplacementDisplTop", "DisplacementDistTop", "DisplacementVoltHigh", "DisplacementVoltLow",
    "DisplacementLogXaxis", "DisplacementLogYaxis", "DisplacementNumDecadesYaxis", "DisplacementShowD2D3",
    "DisplacementIntgTime", "DisplacementIntraDelay", "DisplacementTransitTime", "DisplacementIODelay",
    "DisplacementDoMeasure", "DisplacementLaserDistSensitivity", "DisplacementF1", "DisplacementMeasureIMD",
    "DisplacementTHDbreak", "DisplacementUseVoltageStep", "DisplacementNumVoltageSteps",
    "DisplacementVoltageStart", "DisplacementVoltageStop", "DisplacementResponseChannel",
    "DisplacementSamplerate", "DisplacementDitherLevel"};

// Every record and scalar the settings reach.
struct Snapshot {
    // These are copies by value, so resetting or reloading the program's records later leaves a
    // snapshot unchanged.
    KorvoColors normal, bw;
    int thick, grid, separator;
    KorvoDeviceSetup dev;
    KorvoRunSetup run;
    KorvoViewSetup view;
    DistVStepSetup vs;
    DistVStepViewSetup vv;
    LinearitySetup ls;
    LinearityViewSetup lv;
    DisplaceViewSetup dv;
    DisplaceSetup ds;
    // The values are matched to the members by position. A new member needs its getter at the same
    // place in this list.
    static Snapshot Take() {
        return {*KorvoColorsNormal(), *KorvoColorsBW(), KorvoThickPen(), KorvoGridStyle(), KorvoDecimalSep(),
                *KorvoDeviceSetupGet(), *KorvoRunSetupGet(), *KorvoViewSetupGet(), *DistVStepSetupGet(),
                *DistVStepViewSetupGet(), *LinearitySetupGet(), *LinearityViewSetupGet(),
                *DisplaceViewSetupGet(), *DisplaceSetupGet()};
    }
    // Compares member by member, floats exactly. A NaN that got into a record would make the
    // snapshots unequal, since NaN never equals itself.
    bool operator==(const Snapshot&) const = default;
};

// Fills in nothing but the two device counts, captured by value so the callbacks outlive this
// call. Tests that want to observe a setter or load a compensation file supply those services
// themselves.
SettingsServices Devices(int inputs, int outputs) {
    SettingsServices s;
    s.inputDeviceCount = [inputs] { return inputs; };
    s.outputDeviceCount = [outputs] { return outputs; };
    return s;
}

// The records are program-wide and outlive a test, so they are reset both before and after each
// one. Without that, values loaded by one test would become the "current" values of the next.
class KorvoSettings : public ::testing::Test {
protected:
    void SetUp() override {
        KorvoRecordsReset();
        KorvoSetRecordDefaults();
    }
    void TearDown() override { KorvoRecordsReset(); }
    // The random suffix keeps test runs at the same time out of each other's folder. It must be
    // declared before the profile, which is constructed from it; members are initialised in
    // declaration order.
    fs::path root = fs::temp_directory_path() / ("korvo-settings-" + std::to_string(std::random_device{}()));
    plat::Profile profile{plat::kCompanyKey, "Korvo", root};
    KorvoAppSettings app;
    void Load(const SettingsServices& s = Devices(2, 2)) { KorvoLoadSettings(profile, app, s); }
};

TEST_F(KorvoSettings, SavesTheKeysInTheirSectionsAndOrder) {
    app.micCompPath = "/tmp/a.mic";
    KorvoSaveSettings(profile, app, Devices(2, 2));
    EXPECT_EQ(profile.Keys("Options"), OptionKeys());
    EXPECT_EQ(profile.Keys("Devices"), kDeviceKeys);
    EXPECT_EQ(profile.Keys("Settings"), kSettingsKeys);
    // 60 + 16 + 71 = 147. The fixed total makes a key added to or dropped from the lists above a
    // deliberate change.
    EXPECT_EQ(OptionKeys().size() + kDeviceKeys.size() + kSettingsKeys.size(), 147u);
    // Floats as 4-byte binary values, integers as integers.
    EXPECT_TRUE(profile.GetBinaryAny("Settings", "KorvoTransientTime").has_value());
    EXPECT_EQ(profile.GetBinaryAny("Settings", "KorvoGenLevel")->size(), 4u);
    EXPECT_EQ(profile.GetInt("Settings", "KorvoResolution", 0), 12);
    EXPECT_EQ(profile.GetString("Devices", "MicCompPath"), "/tmp/a.mic");
}

// Korvo builds the same compensation curve: its settings load the saved .mic
// quietly and keep the switch while the file loads.
TEST_F(KorvoSettings, TheSavedCurveLoadsIntoTheProgramCurve) {
    // The profile is not written to disk in this test, so the folder for the .mic file has to be
    // made here.
    fs::create_directories(root);
    const fs::path mic = root / "mic.mic";
    std::ofstream(mic) << "20 1\n100 1\n1000 1\n10000 1\n20000 1\n";
    app.micCompPath = mic.string();
    app.useMicComp = 1;
    KorvoSaveSettings(profile, app, Devices(2, 2));
    // A fresh settings object, so that the path and the switch can come only from the profile.
    KorvoAppSettings loaded;
    SettingsServices services = KorvoDefaultServices();
    ASSERT_TRUE(services.loadMicComp);
    KorvoLoadSettings(profile, loaded, services);
    EXPECT_EQ(loaded.useMicComp, 1);
    EXPECT_EQ(theFrComp.fileName, mic.string());
    // 500 lies between the listed points 100 and 1000, which are both 1 dB, so the value read
    // between them is 1 dB too.
    EXPECT_FLOAT_EQ(theFrComp.DbAt(500), 1.0f);
    fs::remove(mic);
    // The profile still holds the switch as 1, and both the settings object and the curve are
    // still filled from the first load. The second load therefore has to clear them actively, not
    // just leave them alone.
    KorvoLoadSettings(profile, loaded, services);
    EXPECT_EQ(loaded.useMicComp, 0) << "a missing file switches the compensation off";
    EXPECT_FALSE(theFrComp.Loaded());
    fs::remove_all(root);
}

TEST_F(KorvoSettings, EveryRecordSurvivesASaveAndReload) {
    // A value other than the default in every stored field, all within their checks.
    KorvoColorsNormal()->words[0] = 0x123456;
    KorvoColorsNormal()->words[16] = 0x010203;
    KorvoColorsNormal()->words[31] = 0x0000FE;
    KorvoColorsBW()->words[11] = 0x654321;
    KorvoColorsBW()->words[17] = 0x777777;
    KorvoSetThickPen(0);
    KorvoSetGridStyle(2);
    KorvoSetDecimalSep(',');
    *KorvoDeviceSetupGet() = {1234.5f, 987.25f, -1.5f, 2, 3, 4, 12.5f, 1, 0, 1, 1, 5, 1};
    KorvoRunSetup& r = *KorvoRunSetupGet();
    // The last two fields have no key in the profile. They are handed back unchanged, at their
    // defaults, so that they still match after the reset and reload below.
    r = {1, 1, 96000, 4, 20, 36, -12.5f, 10, 40000, 0.5f, 0.125f, 0.01f, 1.5f, r.testFrequency, r.autoOverlay};
    KorvoViewSetupGet()->plotViewType = 3;
    KorvoViewSetupGet()->plotSPLunits = 2;
    DistVStepSetup& vs = *DistVStepSetupGet();
    // The delay and pause fields are not stored either and keep their defaults here, as they do in
    // the linearity record below.
    vs = {4, 2000, 0.01f, 10, 50, 0, 1, 44100, 1.25f, 0.5f, vs.ioDelay, vs.intraPause};
    *DistVStepViewSetupGet() = {40, 0.01f, 5, 0, 0, 0, 3};
    LinearitySetup& ls = *LinearitySetupGet();
    ls = {500, 0.2f, 2, 100, 0, 0, 1, 192000, 0.75f, 0.25f, ls.ioDelay, ls.intraPause};
    *LinearityViewSetupGet() = {10, -60, 0, -100, 1, 0};
    *DisplaceViewSetupGet() = {30, 5, 0.2f, 20, 4, 1, 1, 1};
    *DisplaceSetupGet() = {0.4f, 0.1f, 0.05f, 0.3f, 1, 20, 0.5f, 50, 5, 0, 10, 75, 0, 1, 88200, 20};
    app.micCompPath = "/some/where.mic";
    // Taken before the save, so a save that altered a record on its way out would show up as a
    // difference after the reload.
    const Snapshot saved = Snapshot::Take();
    KorvoSaveSettings(profile, app, Devices(2, 2));
    ASSERT_TRUE(profile.Save());

    // Back to the defaults, so that whatever matches afterwards was read from the file. A second
    // profile object on the same folder then reads what the first one wrote.
    KorvoRecordsReset();
    KorvoSetRecordDefaults();
    plat::Profile again(plat::kCompanyKey, "Korvo", root);
    ASSERT_TRUE(again.Load());
    KorvoAppSettings app2;
    KorvoLoadSettings(again, app2, Devices(2, 2));
    const Snapshot loaded = Snapshot::Take();
    EXPECT_EQ(loaded.normal, saved.normal);
    EXPECT_EQ(loaded.bw, saved.bw);
    EXPECT_EQ(loaded.dev, saved.dev);
    EXPECT_EQ(loaded.run, saved.run);
    EXPECT_EQ(loaded.view, saved.view);
    EXPECT_EQ(loaded.vs, saved.vs);
    EXPECT_EQ(loaded.vv, saved.vv);
    EXPECT_EQ(loaded.ls, saved.ls);
    EXPECT_EQ(loaded.lv, saved.lv);
    EXPECT_EQ(loaded.dv, saved.dv);
    EXPECT_EQ(loaded.ds, saved.ds);
    // The records are compared singly first so that a failure names the one at fault. This last
    // check adds the pen, the grid style and the decimal separator, which have no line of their
    // own.
    EXPECT_TRUE(loaded == saved);
    // The path is kept; the switch stays off while no compensation curve loads it.
    EXPECT_EQ(app2.micCompPath, "/some/where.mic");
    EXPECT_EQ(app2.useMicComp, 0);
    fs::remove_all(root);
}

TEST_F(KorvoSettings, AMisSizedFloatKeepsTheDefault) {
    // Two bytes where a float takes exactly four. The load must neither read past them nor use
    // them as part of a value.
    const std::uint16_t two = 0x3E4C;
    profile.SetBinary("Settings", "KorvoIntgTime", &two, sizeof two);
    // A number kept as text is not converted; the stop frequency stays at its default of 20000.
    profile.SetString("Settings", "KorvoStopFr", "30000");
    Load();
    EXPECT_EQ(KorvoRunSetupGet()->KorvoIntgTime, 0.2f);
    EXPECT_EQ(KorvoRunSetupGet()->KorvoStopFr, 20000.0f);
}

TEST_F(KorvoSettings, DeviceNumbersBeyondThePresentDevices) {
    struct Case {
        int stored, count, expected;
    };
    // A stored number that names a present device is kept: 2 of 3 stays 2. Otherwise the second
    // device is taken if there is one, else the first: -1 of 3 gives 1, not the last device, and 5
    // of 1 gives 0. With no devices the record holds 0.
    for (const Case c : {Case{5, 2, 1}, Case{5, 1, 0}, Case{5, 0, 0}, Case{-1, 3, 1}, Case{2, 3, 2}, Case{1, 2, 1}}) {
        profile.SetInt("Devices", "InpDeviceNum", c.stored);
        profile.SetInt("Devices", "OutDeviceNum", c.stored);
        // No case expects -7, so finding it afterwards means that the setter was not called.
        int givenIn = -7, givenOut = -7;
        SettingsServices s = Devices(c.count, c.count);
        s.setInputDevice = [&](int n) { givenIn = n; };
        s.setOutputDevice = [&](int n) { givenOut = n; };
        Load(s);
        EXPECT_EQ(KorvoDeviceSetupGet()->InpDeviceNum, c.expected) << c.stored << " of " << c.count;
        EXPECT_EQ(KorvoDeviceSetupGet()->OutDeviceNum, c.expected) << c.stored << " of " << c.count;
        // The wave layer gets the number only when devices exist.
        EXPECT_EQ(givenIn, c.count > 0 ? c.expected : -7);
        EXPECT_EQ(givenOut, c.count > 0 ? c.expected : -7);
    }
}

TEST_F(KorvoSettings, WideFormatsUseTheExtensibleHeader) {
    profile.SetInt("Devices", "PcmFormat", 4);
    // Contradicts the format above on purpose: format 4 needs the extensible header, so the load
    // has to override the stored 0.
    profile.SetInt("Devices", "UseWDM", 0);
    int extensible = -1;
    SettingsServices s = Devices(1, 1);
    s.setExtensible = [&](int on) { extensible = on; };
    Load(s);
    EXPECT_EQ(KorvoDeviceSetupGet()->UseWDM, 1);
    EXPECT_EQ(extensible, 1);
    // Saving writes the corrected switch over the stored 0. Reading it back with a default of 0
    // also catches a key that is not there.
    KorvoSaveSettings(profile, app, s);
    EXPECT_EQ(profile.GetInt("Devices", "UseWDM", 0), 1);
}

TEST_F(KorvoSettings, RefusedValuesKeepTheCurrentOnes) {
    struct IntCase {
        const char* section;
        const char* key;
        int value;
    };
    // Several values sit just outside a limit: 201 steps where 200 is the most, 1 step where 2 is
    // the least, device format 1 where the lowest is 2, and the colour 0x1000000, one above the
    // largest 24-bit value.
    const IntCase ints[] = {
        {"Settings", "KorvoResolution", 7},   {"Settings", "KorvoResolution", 0},
        {"Settings", "SampleRate", 12345},    {"Settings", "SampleRate", 0},
        {"Settings", "PCMformat", 6},         {"Devices", "PcmFormat", 1},
        {"Settings", "NumChannels", 3},       {"Settings", "ResponseChannel", 2},
        {"Settings", "VStepDistNumSteps", 201}, {"Settings", "LinearityNumSteps", 1},
        {"Settings", "DisplacementNumVoltageSteps", 100000},
        {"Settings", "VStepDistortionMode", 5}, {"Settings", "LinearityRespY", -1},
        {"Settings", "DisplacementSamplerate", 1}, {"Settings", "DecimalSeparatorChar", ';'},
        {"Options", "plotViewType", 4},       {"Options", "gridColor", -1},
        {"Options", "BWplot1Color", 0x1000000},
    };
    struct FloatCase {
        const char* key;
        float value;
    };
    // These have the right size and type, so the refusal has to come from the range checks: an
    // integration time of 100 against a limit of 2, for instance, or an I/O delay of 5 against 1.
    const FloatCase floats[] = {
        {"KorvoStartFr", 1e9f},  {"KorvoStopFr", 1.0f},   {"KorvoIntgTime", -1.0f},
        {"KorvoIntgTime", 100.0f}, {"KorvoIOdelay", 5.0f}, {"KorvoGenLevel", 10.0f},
        {"VStepDistFo", 0.0f},   {"LinearityStart", 0.0f}, {"DisplacementLaserDistSensitivity", 0.0f},
        {"DisplacementF1", -50.0f}, {"DisplacementTHDbreak", 0.0f}, {"DisplacementVoltageStop", 5000.0f},
    };
    const Snapshot before = Snapshot::Take();
    for (const IntCase& c : ints) profile.SetInt(c.section, c.key, c.value);
    for (const FloatCase& c : floats) profile.SetFloat("Settings", c.key, c.value);
    // The bit pattern of a float NaN. It passes the four-byte size check, and every ordered
    // comparison with it is false, so a range check must be written to refuse it.
    const std::uint32_t nan = 0x7FC00000;
    profile.SetBinary("Settings", "KorvoTransientTime", &nan, 4);
    Load();
    // Comparing everything also shows a refused value that disturbed some other field, and that
    // keys absent from the profile leave their fields alone.
    EXPECT_TRUE(Snapshot::Take() == before);
    EXPECT_EQ(KorvoRunSetupGet()->KorvoResolution, 12);
    EXPECT_EQ(KorvoRunSetupGet()->SampleRate, 48000);
    EXPECT_EQ(KorvoDecimalSep(), '.');
}

TEST_F(KorvoSettings, AHostileFileStartsWithValidValues) {
    // A fixed seed gives the same number sequence in each run, so a failing round can be repeated.
    std::mt19937 rng(11);
    std::vector<testprofile::SectionKey> keys;
    for (const auto& k : OptionKeys()) keys.emplace_back("Options", k);
    for (const auto& k : kDeviceKeys) keys.emplace_back("Devices", k);
    for (const auto& k : kSettingsKeys) keys.emplace_back("Settings", k);
    for (int round = 0; round < 20; ++round) {
        // Refused values leave the current ones in place, so each round starts from the defaults;
        // otherwise a value accepted in an earlier round could carry over into this one.
        KorvoRecordsReset();
        KorvoSetRecordDefaults();
        profile.Clear();
        testprofile::FillHostile(profile, keys, rng);
        // Between 0 and 2 devices on each side, which is why the input device number may be at
        // most 1 below.
        Load(Devices(static_cast<int>(rng() % 3), static_cast<int>(rng() % 3)));
        const KorvoRunSetup& r = *KorvoRunSetupGet();
        EXPECT_TRUE(r.KorvoResolution == 6 || r.KorvoResolution == 12 || r.KorvoResolution == 24 ||
                    r.KorvoResolution == 36);
        // Going to the table index and back returns the same number only for a rate that is in the
        // table.
        EXPECT_EQ(KorvoRateOfIndex(KorvoRateIndex(r.SampleRate)), r.SampleRate);
        EXPECT_TRUE(r.NumChannels == 1 || r.NumChannels == 2);
        EXPECT_TRUE(std::isfinite(r.KorvoStartFr) && r.KorvoStartFr >= 5 && r.KorvoStartFr <= 90000);
        EXPECT_TRUE(r.KorvoIntgTime >= 0 && r.KorvoIntgTime <= 2);
        EXPECT_TRUE(r.KorvoIOdelay >= 0 && r.KorvoIOdelay <= 1);
        EXPECT_GE(KorvoDeviceSetupGet()->PcmFormat, 2);
        EXPECT_LE(KorvoDeviceSetupGet()->PcmFormat, 5);
        EXPECT_GE(KorvoDeviceSetupGet()->InpDeviceNum, 0);
        EXPECT_LE(KorvoDeviceSetupGet()->InpDeviceNum, 1);
        EXPECT_GE(DistVStepSetupGet()->VStepDistNumSteps, 2);
        EXPECT_LE(LinearitySetupGet()->LinearityNumSteps, 200);
        EXPECT_GT(DisplaceSetupGet()->DisplacementLaserDistSensitivity, 0);
        EXPECT_TRUE(KorvoDecimalSep() == '.' || KorvoDecimalSep() == ',');
        for (std::uint32_t w : KorvoColorsNormal()->words) EXPECT_LE(w, 0xFFFFFFu);
        // Whatever the file says about the switch, these services load no compensation curve, so
        // it has to end up off.
        EXPECT_EQ(app.useMicComp, 0);
    }
}

TEST(KorvoProfileFloat, FourBytesOrTheDefault) {
    // The profile is used in memory only and is never saved, so nothing is created at this path.
    plat::Profile p(plat::kCompanyKey, "Korvo", fs::temp_directory_path() / "korvo-profile-float-unused");
    KorvoWriteProfileFloat(p, "S", "f", 0.1f);
    // Exact equality is right here: the four bytes are stored as they are, with no rounding
    // through decimal text.
    EXPECT_EQ(KorvoGetProfileFloat(p, "S", "f", 9.0f), 0.1f);
    // The same number as a double takes eight bytes. It is refused for its size, not narrowed to a
    // float.
    const double eight = 0.1;
    p.SetBinary("S", "d", &eight, 8);
    EXPECT_EQ(KorvoGetProfileFloat(p, "S", "d", 9.0f), 9.0f);
    EXPECT_EQ(KorvoGetProfileFloat(p, "S", "missing", 9.0f), 9.0f);
}

}  // namespace
