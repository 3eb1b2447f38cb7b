/*
 * Formats the meters' texts and names the usual integration times by exact comparison: 0.125 gives
 * " Fast", but 0.126 gives " 0.13 s".
 */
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

std::string MeterIntegrationTimeText(double timeConstant) {
    if (timeConstant == 1.0) return " Slow";
    if (timeConstant == 0.125) return " Fast";
    if (timeConstant == 0.035) return " Impulse";
    return MeterFormat(" %.2f s", timeConstant);
}
