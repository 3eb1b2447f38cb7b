// What the room tests share: a parameter block and the lines of a text file.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "shell/core/pir_params.h"

namespace roomtest {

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
