#include "meters/meter_text.h"

#include <cstdarg>

#include "platform/numbers.h"

std::string MeterFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = plat::FormatPrintfV(format, args);
    va_end(args);
    return out;
}
