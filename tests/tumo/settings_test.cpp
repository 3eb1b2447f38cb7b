// Tumo's settings in its profile: the 45 keys in order, a first run, a save
// and reload, values refused on load, the device rule and a hostile file.
#include "tumo/tumo_settings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/hostile_profile.h"
#include "tumo/tumo_records.h"

namespace fs = std::filesystem;

namespace {

// Drives TumoSaveSettings and TumoLoadSettings through a Profile and judges them by the
// process-wide records. The fixture sets the records to their defaults, and loops that need a
// clean start for each round repeat that themselves. The usual path is to change records or
// profile entries, load, and then either inspect the records or save them into a second Profile
// and read the key back. Device counts are faked through SettingsServices, so the outcome does not
// depend on the sound hardware. The key lists serve both as the expected order of a save and as
// the entries to spoil.
std::vector<std::string> OptionKeys() {
    std::vector<std::string> k;
    // The whole normal scheme comes before the BW one. The prefix is a std::string so that prefix
    // + n joins text instead of adding pointers.
    for (const std::string prefix : {"", "BW"})
        for (const char* n : {"plot1Color", "plot2Color", "mergeColor", "gridColor", "subGridColor", "tickColor",
                              "cursorColor", "markerColor", "graphBkgColor"})
            k.push_back(prefix + n);
    k.push_back("GridStyle");
    k.push_back("useThickPen");
    return k;
}

// Compared as a whole with the saved section, so order counts as much as content. Each name must
// match the stored key letter for letter, DihterLevel included; a renamed key would no longer find
// the value in an existing profile.
const std::vector<std::string> kSettingsKeys = {
    "FFTLength",   "SampleRate",   "ReferenceResistor", "LowCutOffHz",    "HighCutOffHz",
    "RefChannel",  "NumAverages",  "AvgType",           "FrAveraging",    "SteppedSineMode",
    "DihterLevel", "SwResolution", "IntgTime",          "IntraDelay",     "TransitTime",
    "GeneratorLevel", "TspResistor", "TspDiameter",     "TspMass",        "InpDeviceNum",
    "OutDeviceNum", "InpDeviceName", "OutDeviceName", "GeneratorType", "GenLevel",        "PinkCutOff",     "DecimalSeparatorChar"};

// The settings kept as 4-byte binary values. A new float setting belongs here as well as in
// kSettingsKeys, or its stored size goes unchecked.
const std::vector<std::string> kFloatKeys = {"ReferenceResistor", "LowCutOffHz", "HighCutOffHz", "IntgTime",
                                             "IntraDelay", "TransitTime", "GeneratorLevel", "TspResistor",
                                             "TspDiameter", "TspMass", "GenLevel", "PinkCutOff"};

// Every record and scalar the settings reach.
struct Snapshot {
    TumoColors normal, bw;
    int grid, thick, separator;
    TumoMeasureSetup measure;
    TumoTspSetup tsp;
    TumoDeviceSetup device;
    TumoGenSetup gen;
    // Copies the records by value, so a snapshot stays as it was when the records are reset or
    // loaded later. The initialisers follow the order of the fields above.
    static Snapshot Take() {
        return {*TumoColorsNormal(), *TumoColorsBW(), TumoGridStyle(),       TumoThickPen(),  TumoDecimalSep(),
                *TumoMeasureSetupGet(), *TumoTspSetupGet(), *TumoDeviceSetupGet(), *TumoGenSetupGet()};
    }
    bool operator==(const Snapshot&) const = default;
};

// Builds services that report the given device counts. Without setIn the setInputDevice hook stays
// unset, so a load has to work without it; with it, each number handed over is recorded, and the
// vector must outlive the services.
SettingsServices Devices(int inputs, int outputs, std::vector<int>* setIn = nullptr) {
    SettingsServices s;
    s.inputDeviceCount = [inputs] { return inputs; };
    s.outputDeviceCount = [outputs] { return outputs; };
    if (setIn) s.setInputDevice = [setIn](int n) { setIn->push_back(n); };
    return s;
}

class TumoSettings : public ::testing::Test {
protected:
    void SetUp() override {
        TumoRecordsReset();
        TumoSetRecordDefaults();
    }
    void TearDown() override {
        TumoRecordsReset();
        fs::remove_all(root);
    }
    // The random number keeps parallel runs apart. The member must stay declared before profile,
    // which is built from it, since members are initialised in the order of declaration.
    fs::path root = fs::temp_directory_path() / ("tumo-settings-" + std::to_string(std::random_device{}()));
    plat::Profile profile{plat::kCompanyKey, "Tumo", root};
    void Load(const SettingsServices& s = Devices(2, 2)) { TumoLoadSettings(profile, s); }
};

TEST_F(TumoSettings, SavesTheKeysInTheirSectionsAndOrder) {
    TumoSaveSettings(profile, Devices(2, 2));
    EXPECT_EQ(profile.Keys("Options"), OptionKeys());
    EXPECT_EQ(profile.Keys("Settings"), kSettingsKeys);
    // 20 option keys and 27 settings keys. Adding a setting means changing this sum and the counts
    // in the program test.
    EXPECT_EQ(OptionKeys().size() + kSettingsKeys.size(), 47u);
    // Floats as 4-byte binary values, integers as integers.
    for (const std::string& k : kFloatKeys) {
        const auto b = profile.GetBinaryAny("Settings", k);
        ASSERT_TRUE(b.has_value()) << k;
        EXPECT_EQ(b->size(), 4u) << k;
    }
    float f = 0;
    ASSERT_TRUE(profile.GetFloat("Settings", "IntgTime", f));
    EXPECT_EQ(f, 0.2f);
    EXPECT_EQ(profile.GetInt("Settings", "FFTLength", 0), 32768);
    EXPECT_EQ(profile.GetInt("Settings", "DecimalSeparatorChar", 0), '.');
    // The colour is an unsigned word and GetInt returns an int, hence the cast.
    EXPECT_EQ(profile.GetInt("Options", "mergeColor", 0), static_cast<int>(MakeColorRef(192, 192, 0)));
}

TEST_F(TumoSettings, AnEmptyProfileKeepsTheDefaults) {
    // A load that stored zero or an empty value for an absent key would make the two snapshots
    // differ.
    const Snapshot before = Snapshot::Take();
    Load();
    EXPECT_EQ(Snapshot::Take(), before);
}

TEST_F(TumoSettings, EveryValueSurvivesASaveAndReload) {
    TumoColorsNormal()->words[0] = MakeColorRef(1, 2, 3);
    TumoColorsBW()->words[8] = MakeColorRef(4, 5, 6);
    TumoSetGridStyle(2);
    TumoSetThickPen(0);
    TumoSetDecimalSep(',');
    TumoMeasureSetup& m = *TumoMeasureSetupGet();
    // Filled by position. The values for stored keys differ from the defaults, so a key that is
    // not saved or not loaded shows up. The last two, genBits and genFormat, have no key and keep
    // their defaults 16 and 2; other values would be lost on reload and break the comparison.
    m = TumoMeasureSetup{1, 8.2f, 131072, 250, 2, 1, 1, 0, 2, 44100, 3, 48, -11.4f, 15.5f, 18000.0f,
                         1.25f, 0.05f, 0.3f, 16, 2};
    *TumoTspSetupGet() = TumoTspSetup{6.3f, 20.5f, 12.25f, 10.0f};
    // Device numbers count from 0, so the 2 set below is valid only with three devices. That is
    // why this test saves and loads with Devices(3, 3); with two, it would come back as 1.
    TumoDeviceSetupGet()->InpDeviceNum = 1;
    TumoDeviceSetupGet()->OutDeviceNum = 2;
    // Only the three generator fields that have keys are changed. The others return to their
    // defaults on reload.
    TumoGenSetup& g = *TumoGenSetupGet();
    g.GeneratorType = 5;
    g.GenLevel = -7.0f;
    g.PinkCutOff = 250.0f;
    const Snapshot saved = Snapshot::Take();
    TumoSaveSettings(profile, Devices(3, 3));
    ASSERT_TRUE(profile.Save());

    // Back to the defaults first, so that the saved values can reach the records only through the
    // load.
    TumoRecordsReset();
    TumoSetRecordDefaults();
    // A second Profile reads the file from disk; reusing the first would test only what it holds
    // in memory.
    plat::Profile reread(plat::kCompanyKey, "Tumo", root);
    ASSERT_TRUE(reread.Load());
    TumoLoadSettings(reread, Devices(3, 3));
    EXPECT_EQ(Snapshot::Take(), saved);
}

TEST_F(TumoSettings, AFloatOfAnotherSizeIsIgnored) {
    // Two bytes and eight bytes stand on either side of the four that a float takes, and the
    // integer below has the wrong kind altogether.
    const std::uint16_t two = 7;
    const double eight = 55.0;
    profile.SetBinary("Settings", "ReferenceResistor", &two, sizeof two);
    profile.SetBinary("Settings", "IntgTime", &eight, sizeof eight);
    profile.SetInt("Settings", "TransitTime", 1);  // an integer is no float
    // A well-formed neighbour shows that entries are refused one by one: 33.0 is taken although
    // three others are not.
    profile.SetFloat("Settings", "LowCutOffHz", 33.0f);
    Load();
    EXPECT_EQ(TumoMeasureSetupGet()->ReferenceResistor, 100.0f);
    EXPECT_EQ(TumoMeasureSetupGet()->IntgTime, 0.2f);
    EXPECT_EQ(TumoMeasureSetupGet()->TransitTime, 0.1f);
    EXPECT_EQ(TumoMeasureSetupGet()->LowCutOffHz, 33.0f);
}

TEST_F(TumoSettings, RefusedValuesKeepTheCurrentOnes) {
    struct IntCase {
        const char* key;
        int value;
        bool taken;
    };
    // The rows stand at or near both sides of each limit. SampleRate is checked by range, 1 to
    // 384000, and not against the dialog's table, so 12345 is taken; FFTLength and SwResolution
    // must be among the listed choices, so 4096 and 12 are refused.
    const IntCase ints[] = {
        {"FFTLength", 65536, true},     {"FFTLength", 4096, false},     {"FFTLength", 0, false},
        {"SampleRate", 12345, true},    {"SampleRate", 384000, true},   {"SampleRate", 384001, false},
        {"SampleRate", 0, false},       {"SampleRate", -48000, false},  {"SwResolution", 48, true},
        {"SwResolution", 12, false},    {"NumAverages", 1, true},       {"NumAverages", 10000, true},
        {"NumAverages", 0, false},      {"NumAverages", 10001, false},  {"AvgType", 2, true},
        {"AvgType", 3, false},          {"AvgType", -1, false},         {"RefChannel", 0, true},
        {"RefChannel", 2, false},       {"GeneratorType", 0, true},     {"GeneratorType", 5, true},
        {"GeneratorType", 6, false},    {"GeneratorType", -1, false},   {"DecimalSeparatorChar", ',', true},
        {"DecimalSeparatorChar", ';', false}, {"FrAveraging", 7, false}, {"SteppedSineMode", 2, false},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        TumoRecordsReset();
        TumoSetRecordDefaults();
        profile.Clear();
        // Fills the profile with a full set of valid defaults, so that the one entry replaced
        // below is the only one in question.
        TumoSaveSettings(profile, Devices(2, 2));
        // The default as the program itself stores it, which a refused value must leave in place.
        // -99 is no value in the table and marks a missing key.
        const int before = profile.GetInt("Settings", c.key, -99);
        profile.SetInt("Settings", c.key, c.value);
        Load();
        // This Profile is never loaded and starts empty, so what is read from it came out of the
        // records. Reading the first profile would return the very value just set. For NumAverages
        // 10001 the record stays at 100, and 100 is what gets saved here.
        plat::Profile after(plat::kCompanyKey, "Tumo", root);
        TumoSaveSettings(after, Devices(2, 2));
        EXPECT_EQ(after.GetInt("Settings", c.key, -99), c.taken ? c.value : before);
    }
    struct FloatCase {
        const char* key;
        float value;
        bool taken;
    };
    // NaN fails every ordered comparison, so a check that refuses only what is below the minimum
    // or above the maximum would let it through; the NaN row guards against that. Zero is judged
    // key by key: taken for TransitTime, refused for IntgTime and the resistors.
    const FloatCase floats[] = {
        {"ReferenceResistor", 1.0f, true},  {"ReferenceResistor", 0.5f, false}, {"ReferenceResistor", 0.0f, false},
        {"LowCutOffHz", 2.0f, true},        {"LowCutOffHz", 60000.0f, false},   {"HighCutOffHz", 100000.0f, true},
        {"HighCutOffHz", 1.0f, false},      {"IntgTime", 4.0f, true},           {"IntgTime", 0.0f, false},
        {"TransitTime", 0.0f, true},        {"TransitTime", 2.5f, false},       {"IntraDelay", -0.1f, false},
        {"GeneratorLevel", -19.0f, true},   {"GeneratorLevel", 3.0f, false},    {"GenLevel", -20.0f, true},
        {"GenLevel", -21.0f, false},        {"PinkCutOff", 2000.0f, true},      {"PinkCutOff", 10.0f, false},
        {"TspResistor", 0.0f, false},       {"TspDiameter", 0.1f, true},        {"TspMass", 1001.0f, false},
        {"PinkCutOff", NAN, false},         {"LowCutOffHz", INFINITY, false},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        TumoRecordsReset();
        TumoSetRecordDefaults();
        profile.Clear();
        TumoSaveSettings(profile, Devices(2, 2));
        float before = 0;
        ASSERT_TRUE(profile.GetFloat("Settings", c.key, before));
        // Writes the raw bytes in the 4-byte form that a save produces, so NaN and infinity arrive
        // at the load just as they are.
        profile.SetBinary("Settings", c.key, &c.value, 4);
        Load();
        plat::Profile after(plat::kCompanyKey, "Tumo", root);
        TumoSaveSettings(after, Devices(2, 2));
        float v = 0;
        ASSERT_TRUE(after.GetFloat("Settings", c.key, v));
        // Exact equality is right here, as the value is only copied and never computed. NaN is
        // never a taken value, so it is not compared.
        EXPECT_EQ(v, c.taken ? c.value : before);
    }
}

TEST_F(TumoSettings, DeviceNumbersBeyondThePresentDevices) {
    struct Case {
        int stored, count, expected;
    };
    // A number from 0 to count - 1 is kept. Any other becomes 1 when there are at least two
    // devices, else 0: 5 of 3 gives 1, -1 of 2 gives 1, 5 of 1 gives 0, and 4 with no device gives
    // 0.
    const Case cases[] = {{5, 3, 1}, {2, 3, 2}, {5, 1, 0}, {1, 1, 0}, {-1, 2, 1}, {0, 2, 0}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " of " + std::to_string(c.count));
        profile.SetInt("Settings", "InpDeviceNum", c.stored);
        profile.SetInt("Settings", "OutDeviceNum", c.stored);
        // New for each case, so the comparison sees the calls of one load: exactly one with the
        // corrected number, not the stored one, or none when the count is 0.
        std::vector<int> handed;
        Load(Devices(c.count, c.count, &handed));
        EXPECT_EQ(TumoDeviceSetupGet()->InpDeviceNum, c.expected);
        EXPECT_EQ(TumoDeviceSetupGet()->OutDeviceNum, c.expected);
        // The wave layer gets the number only when devices exist.
        EXPECT_EQ(handed, c.count > 0 ? std::vector<int>{c.expected} : std::vector<int>{});
    }
}

TEST_F(TumoSettings, AHostileFileStartsWithValidValues) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(31);
    std::vector<testprofile::SectionKey> keys;
    for (const auto& k : OptionKeys()) keys.emplace_back("Options", k);
    for (const auto& k : kSettingsKeys) keys.emplace_back("Settings", k);
    for (int round = 0; round < 30; ++round) {
        // The records must be valid before the load, because a refused entry leaves the current
        // value in place; without the reset, a bad value from one round could be blamed on the
        // next.
        TumoRecordsReset();
        TumoSetRecordDefaults();
        profile.Clear();
        testprofile::FillHostile(profile, keys, rng);
        // Zero to two devices of each kind, so the case without devices is covered too.
        Load(Devices(static_cast<int>(rng() % 3), static_cast<int>(rng() % 3)));
        const TumoMeasureSetup& m = *TumoMeasureSetupGet();
        // Index 3 means an unknown length, so anything below it is one of the three allowed.
        EXPECT_LT(TumoFftLenToIndex(m.FFTLength), 3);
        EXPECT_TRUE(m.SampleRate > 0 && m.SampleRate <= 384000);
        EXPECT_TRUE(m.SwResolution == 24 || m.SwResolution == 48);
        EXPECT_TRUE(m.NumAverages >= 1 && m.NumAverages <= 10000);
        EXPECT_TRUE(m.AvgType >= 0 && m.AvgType <= 2);
        EXPECT_TRUE(m.RefChannel == 0 || m.RefChannel == 1);
        EXPECT_TRUE(m.ReferenceResistor >= 1 && m.ReferenceResistor <= 100000);
        EXPECT_TRUE(m.IntgTime > 0 && m.IntgTime <= 4);
        // The finite check is needed besides the lower limit, since infinity also passes ">= 2".
        EXPECT_TRUE(std::isfinite(m.LowCutOffHz) && m.LowCutOffHz >= 2);
        const TumoGenSetup& g = *TumoGenSetupGet();
        EXPECT_TRUE(g.GeneratorType >= 0 && g.GeneratorType <= 5);
        EXPECT_TRUE(g.GenLevel >= -20 && g.GenLevel <= 0);
        EXPECT_TRUE(g.PinkCutOff >= 20 && g.PinkCutOff <= 2000);
        EXPECT_GT(TumoTspSetupGet()->TspResistor, 0);
        // With at most two devices, 0 and 1 are the only numbers the device rule can give.
        EXPECT_TRUE(TumoDeviceSetupGet()->InpDeviceNum >= 0 && TumoDeviceSetupGet()->InpDeviceNum <= 1);
        EXPECT_TRUE(TumoDeviceSetupGet()->OutDeviceNum >= 0 && TumoDeviceSetupGet()->OutDeviceNum <= 1);
        EXPECT_TRUE(TumoDecimalSep() == '.' || TumoDecimalSep() == ',');
        EXPECT_TRUE(TumoGridStyle() == 0 || TumoGridStyle() == 2);
        // A colour uses the low three bytes, so the top byte must be clear.
        for (std::uint32_t w : TumoColorsNormal()->words) EXPECT_LE(w, 0xFFFFFFu);
        for (std::uint32_t w : TumoColorsBW()->words) EXPECT_LE(w, 0xFFFFFFu);
    }
    // A file of garbage bytes reads as nothing.
    fs::create_directories(profile.FilePath().parent_path());
    {
        // The block closes the stream, so all 5000 bytes are in the file before it is loaded.
        std::ofstream f(profile.FilePath(), std::ios::binary);
        for (int i = 0; i < 5000; ++i) f.put(static_cast<char>(rng()));
    }
    TumoRecordsReset();
    TumoSetRecordDefaults();
    plat::Profile garbage(plat::kCompanyKey, "Tumo", root);
    // The result is not checked: whether or not the load reports success, the settings read from
    // it must be valid.
    garbage.Load();
    TumoLoadSettings(garbage, Devices(2, 2));
    const Snapshot after = Snapshot::Take();
    EXPECT_LT(TumoFftLenToIndex(after.measure.FFTLength), 3);
    EXPECT_TRUE(after.measure.NumAverages >= 1 && after.measure.NumAverages <= 10000);
}

}  // namespace
