// The device keys of every program's settings: devices are kept by number and
// by name, and a name found in the list wins over the number when the list
// has changed (a sound server came or went) between two runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "shell/ui/settings_walk.h"

namespace {

namespace fs = std::filesystem;

struct Devices {
    std::vector<std::string> in, out;
    int setIn = -1, setOut = -1;
    SettingsServices Services() {
        SettingsServices s;
        s.inputDeviceCount = [this] { return int(in.size()); };
        s.outputDeviceCount = [this] { return int(out.size()); };
        s.inputDeviceName = [this](int i) { return in.at(std::size_t(i)); };
        s.outputDeviceName = [this](int i) { return out.at(std::size_t(i)); };
        s.setInputDevice = [this](int i) { setIn = i; };
        s.setOutputDevice = [this](int i) { setOut = i; };
        return s;
    }
};

struct Keys {
    std::int32_t in = 0, out = 0, pcm = 2, wdm = 0;
    void Visit(settings::Visitor& v, Devices& d) {
        v.Section("Devices");
        settings::VisitDeviceKeys(v, {in, out, pcm, wdm}, d.Services(), settings::FirstDevice, nullptr);
    }
};

struct DeviceKeys : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("device-keys-" + std::to_string(std::random_device{}()));
    void TearDown() override { fs::remove_all(dir); }
    // Saves `saved` under the list `before`, loads it under `after`.
    Keys RoundTrip(Keys saved, Devices before, Devices& after) {
        fs::create_directories(dir);
        plat::Profile p(plat::kCompanyKey, "DeviceKeys", dir);
        settings::Saver saver(p);
        saved.Visit(saver, before);
        EXPECT_TRUE(p.Save());
        plat::Profile q(plat::kCompanyKey, "DeviceKeys", dir);
        EXPECT_TRUE(q.Load());
        settings::Loader loader(q);
        Keys loaded;
        loaded.Visit(loader, after);
        return loaded;
    }
};

TEST_F(DeviceKeys, TheLoopbackStaysChosenWhenAServerAddsDevicesBeforeIt) {
    Devices before{{"ALSA: hw", "Virtual loopback"}, {"Virtual loopback"}};
    Devices after{{"JACK Audio Connection Kit: system", "ALSA: hw", "Virtual loopback"},
                  {"JACK Audio Connection Kit: system", "Virtual loopback"}};
    Keys saved;
    saved.in = 1;
    saved.out = 0;
    const Keys loaded = RoundTrip(saved, before, after);
    EXPECT_EQ(loaded.in, 2);
    EXPECT_EQ(loaded.out, 1);
    EXPECT_EQ(after.setIn, 2);
    EXPECT_EQ(after.setOut, 1);
    EXPECT_EQ(settings::DeviceNotice(), "");
}

TEST_F(DeviceKeys, ADeviceNoLongerListedFallsBackToTheNumberAndIsSaid) {
    Devices before{{"JACK Audio Connection Kit: system", "Virtual loopback"}, {"Virtual loopback"}};
    Devices after{{"Virtual loopback"}, {"Virtual loopback"}};
    Keys saved;
    saved.in = 0;  // the server's device, gone at the next start
    const Keys loaded = RoundTrip(saved, before, after);
    EXPECT_EQ(loaded.in, 0);
    EXPECT_EQ(loaded.out, 0);
    EXPECT_EQ(settings::DeviceNotice(),
              "The input device \"JACK Audio Connection Kit: system\" is not listed; \"Virtual loopback\" is used "
              "instead.");

    // A number beyond the list and a name not listed: the number's rule (the first device).
    Devices shorter{{"ALSA: hw"}, {"ALSA: hw"}};
    Keys far;
    far.in = 1;
    Devices two{{"ALSA: hw", "Virtual loopback"}, {"Virtual loopback"}};
    EXPECT_EQ(RoundTrip(far, two, shorter).in, 0);
    EXPECT_NE(settings::DeviceNotice().find("\"Virtual loopback\" is not listed; \"ALSA: hw\" is used instead."),
              std::string::npos);
}

// A profile of an earlier version holds numbers only: they keep their rule.
TEST_F(DeviceKeys, NumbersWithoutNamesKeepTheirRule) {
    fs::create_directories(dir);
    plat::Profile p(plat::kCompanyKey, "DeviceKeys", dir);
    p.SetInt("Devices", "InpDeviceNum", 1);
    p.SetInt("Devices", "OutDeviceNum", 5);
    Devices d{{"a", "b"}, {"a", "b"}};
    settings::Loader loader(p);
    Keys k;
    k.Visit(loader, d);
    EXPECT_EQ(k.in, 1);
    EXPECT_EQ(k.out, 0);
    EXPECT_EQ(settings::DeviceNotice(), "");
}

}  // namespace
