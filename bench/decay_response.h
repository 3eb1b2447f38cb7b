// The response the decay benchmarks analyse: a decaying noise burst with its
// peak near the start, like a measured response.
#pragma once

#include <cmath>
#include <random>
#include <vector>

inline std::vector<float> DecayBenchResponse(int n) {
    std::mt19937 gen(77);
    std::normal_distribution<float> dist(0.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = dist(gen) * std::exp(-static_cast<float>(i) / 2400.0f);
    v[40] = 8.0f;
    return v;
}
