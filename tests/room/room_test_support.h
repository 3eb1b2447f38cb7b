// What the room tests share: a parameter block, the lines of a text file,
// records without a decay and a simulated room.
#pragma once

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "shell/core/pir_params.h"

namespace roomtest {

// A parameterised case's name from a family's name: its letters and digits.
struct FamilyName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        std::string name;
        for (const char* p = info.param.family; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    }
};

// An impulse response of n samples at fs.
inline PirParams Header(int fs, int n) {
    PirParams h;
    h.sampleRate = fs;
    h.sampleRateKhz = fs / 1000.0f;
    h.sampleCount = n;
    h.contentKind = 1;
    return h;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The lines of a text whose every line ends in CR LF (checked).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
        lines.push_back(text.substr(at, e - at));
    EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
    return lines;
}

// Records that hold no decay to evaluate, and two that do: what the room
// windows make of each. kind: what the windows say of it.
// kFloorOnly: signal whose decay ranges lie in its own floor (DC, noise):
// no decay time in any band, said as kNoDecay is (DC's step makes the band
// filters ring, which is no decay of the record); energy ratios kept.
enum class RecordKind { kNoDecay, kSilent, kValues, kFloorOnly };
struct ShortRecord {
    const char* name;
    std::vector<float> samples;
    RecordKind kind;
};
// At 48 kHz: an impulse at the last of 32,768 samples, an impulse at the
// first of 8 samples, one sample; one sample of 1e-30 in 32,768 and denormals
// only (silence to every room window); DC only and white noise only, which
// hold signal but no decay above their floor.
inline std::vector<ShortRecord> ShortRecords() {
    constexpr int n = 32768;
    std::vector<float> last(n, 0.0f), tiny(n, 0.0f), denormal(n), dc(n, 0.5f), noise(n), eight(8, 0.0f);
    last[n - 1] = 1.0f;
    tiny[300] = 1e-30f;
    for (int i = 0; i < n; ++i) denormal[std::size_t(i)] = (i % 2 ? -1.0f : 1.0f) * 1e-40f * float(1 + i % 7);
    std::mt19937 rng(11);
    std::normal_distribution<float> g(0.0f, 0.3f);
    for (float& v : noise) v = g(rng);
    eight[0] = 1.0f;
    return {{"an impulse at the last sample", last, RecordKind::kNoDecay},
            {"8 samples", eight, RecordKind::kNoDecay},
            {"1 sample", {1.0f}, RecordKind::kNoDecay},
            {"one sample of 1e-30", tiny, RecordKind::kSilent},
            {"denormals only", denormal, RecordKind::kSilent},
            {"DC only", dc, RecordKind::kFloorOnly},
            {"noise only", noise, RecordKind::kFloorOnly}};
}

// A clean room response as a room model gives it, with digital silence
// between its first reflections: the direct sound from a source r m away,
// then reflections at Poisson times whose rate grows as 4πc³t²/V (the image
// sources' count), each of random sign and of amplitude e^(−6.9·t/T60)/(c·t);
// seconds long at fs, no noise.
inline std::vector<float> SimulatedRoom(unsigned seed, int fs = 44100, double t60 = 3.2, double volume = 540.0,
                                        double r = 4.0, double seconds = 5.0) {
    constexpr double c = 343.0, pi = 3.14159265358979323846;
    const int n = int(seconds * fs);
    std::vector<float> x(std::size_t(n), 0.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double t = r / c;
    x[std::size_t(t * fs)] = float(1.0 / (c * t));
    while (true) {
        t += -std::log(1.0 - u(rng)) / (4 * pi * c * c * c * t * t / volume);
        if (t >= seconds) break;
        const double a = std::exp(-6.9 * t / t60) / (c * t);
        x[std::size_t(t * fs)] += float(u(rng) < 0.5 ? -a : a);
    }
    return x;
}

// A folder of the test's own, removed with everything in it.
struct TempFolder {
    explicit TempFolder(const std::string& name = "roomparm")
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

}  // namespace roomtest
