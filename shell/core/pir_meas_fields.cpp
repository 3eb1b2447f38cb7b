/*
 * Turns what is typed or set on a measurement page into usable values: a period label, a count of
 * averages of at least 1 and a cut-off within its range, with bad input replaced rather than
 * refused.
 */
#include "shell/core/pir_meas_fields.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

std::string PirPeriodLabel(int length, int sampleRate) {
  char text[64];
  const double ms = sampleRate > 0 ? double(length) * 1000.0 / sampleRate : 0.0;
  std::snprintf(text, sizeof text, "%.2f ms", ms);
  return text;
}

int PirParseAverages(const std::string& text, bool* rewrite) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && (*first == ' ' || *first == '\t')) ++first;
  if (first != last && *first == '+') ++first;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) value = first != last && *first == '-' ? -1.0 : double(INT_MAX);
  else if (ec != std::errc() || !std::isfinite(value)) value = 0.0;
  // Comparing with INT_MAX first keeps the conversion to int in range; "2.9" gives 2, while "-7"
  // is held to -1 and ends as 1.
  const int n = value >= double(INT_MAX) ? INT_MAX : int(std::trunc(std::max(value, -1.0)));
  if (rewrite) *rewrite = n <= 0;
  return n <= 0 ? 1 : n;
}

float PirClampPinkCutOff(float hz, bool* corrected) {
  const float held = std::isnan(hz) ? 20.0f : std::clamp(hz, 20.0f, 2000.0f);
  // NaN differs from every number, so it too counts as corrected.
  if (corrected) *corrected = held != hz;
  return held;
}
