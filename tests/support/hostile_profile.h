// Hostile profile values for settings tests: every key gets, at random, an
// integer, a binary value of 0 to 8 bytes, a long string, or nothing.
// Header-only, no toolkit.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"

namespace testprofile {

using SectionKey = std::pair<std::string, std::string>;

inline void FillHostile(plat::Profile& profile, const std::vector<SectionKey>& keys, std::mt19937& rng) {
    for (const auto& [section, key] : keys) {
        switch (rng() % 4) {
        case 0: profile.SetInt(section, key, static_cast<int>(rng())); break;
        case 1: {
            std::vector<std::uint8_t> b(rng() % 9);
            for (auto& v : b) v = static_cast<std::uint8_t>(rng());
            profile.SetBinary(section, key, b.data(), b.size());
            break;
        }
        case 2: profile.SetString(section, key, std::string(rng() % 300, static_cast<char>(rng()))); break;
        default: break;
        }
    }
}

}  // namespace testprofile
