#include "meters/meter_text.h"

#include <cstdarg>
#include <cstdio>

std::string MeterFormat(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (n < int(sizeof small)) {
        out.assign(small, n);
    } else {
        out.resize(n + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(n);
    }
    va_end(again);
    return out;
}
