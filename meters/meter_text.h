// printf-style formatting into a std::string for the meters' texts and
// exports. Numbers come out in the C locale whatever the process's locale.
#pragma once

#include <string>

std::string MeterFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the file information writes after "Integration time:": " Slow",
// " Fast" or " Impulse" for a time constant of exactly 1.0, 0.125 or 0.035 s,
// else " %.2f s" of it.
std::string MeterIntegrationTimeText(double timeConstant);
