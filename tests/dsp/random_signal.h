// Reproducible random test signals.
#pragma once

#include <random>
#include <vector>

namespace dsptest {

// `count` values uniform in [−1, 1), the same for the same seed.
inline std::vector<float> Random(int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(static_cast<size_t>(count));
  for (float& x : v) x = dist(gen);
  return v;
}

}  // namespace dsptest
