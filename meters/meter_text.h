// printf-style formatting into a std::string for the meters' texts and
// exports. Numbers come out in the C locale whatever the process's locale.
#pragma once

#include <string>

std::string MeterFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
