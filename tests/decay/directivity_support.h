// Shared by the directivity tests: .pir files written by the document's own
// encoder into a fresh folder, and message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "decay/directivity_data.h"
#include "platform/message_box.h"
#include "shell/core/pir_file.h"
#include "shell/core/sorv_records.h"

namespace dirtest {

namespace fs = std::filesystem;

// A folder of its own, removed at the end; message boxes recorded meanwhile;
// the directivity settings back at their start-up values.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("dir_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            boxes.push_back(text);
            return int(plat::kBoxOk);
        });
        saved = *SorvDirectivityParamsGet();
        *SorvDirectivityParamsGet() = DirectivityParams{};
    }
    void TearDown() override {
        plat::SetMessageBoxHook({});
        *SorvDirectivityParamsGet() = saved;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A .pir of the samples at rate fs.
    fs::path Pir(const std::string& name, const std::vector<float>& samples, int fs = 48000) {
        PirParams p;
        p.sampleRate = fs;
        p.sampleRateKhz = fs / 1000.0f;
        p.sampleCount = int(samples.size());
        p.contentKind = 1;
        const auto bytes = PirEncode(p, samples, "");
        return Bytes(name, std::string(bytes.begin(), bytes.end()));
    }
    // A unit impulse of n samples scaled by gain, at sample `at`.
    fs::path Impulse(const std::string& name, float gain, int n = 4096, int fs = 48000, int at = 0) {
        std::vector<float> x(std::size_t(n), 0.0f);
        x[std::size_t(at)] = gain;
        return Pir(name, x, fs);
    }
    fs::path Bytes(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    fs::path dir;
    std::vector<std::string> boxes;
    DirectivityParams saved;
};

// Every field the file holds, compared one by one.
inline void ExpectSameStored(const CDirectivityData& a, const CDirectivityData& b) {
    EXPECT_EQ(a.frequencyCount, b.frequencyCount);
    EXPECT_EQ(a.thirdOctaveCount, b.thirdOctaveCount);
    EXPECT_EQ(a.octaveCount, b.octaveCount);
    EXPECT_EQ(a.responseCount, b.responseCount);
    EXPECT_EQ(a.smoothing, b.smoothing);
    EXPECT_EQ(a.frequencies, b.frequencies);
    EXPECT_EQ(a.note, b.note);
    for (int i = 0; i < std::min(a.thirdOctaveCount, b.thirdOctaveCount); ++i)
        EXPECT_EQ(a.thirdOctaveIndex[i], b.thirdOctaveIndex[i]);
    for (int i = 0; i < std::min(a.octaveCount, b.octaveCount); ++i) EXPECT_EQ(a.octaveIndex[i], b.octaveIndex[i]);
    for (int i = 0; i < std::min(a.responseCount, b.responseCount); ++i) {
        EXPECT_EQ(a.angles[i], b.angles[i]);
        EXPECT_EQ(a.responses[i], b.responses[i]);
    }
}

}  // namespace dirtest
