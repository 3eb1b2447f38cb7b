/*
 * Checks typed numbers against inclusive bounds and words the message for a refused one; a parser
 * that returns false leaves value untouched.
 */
#include "shell/ui/range_check.h"

#include <cmath>

#include "platform/numbers.h"

std::string RangeMessage(double lo, double hi, bool integer) {
    // Ten digits hold any 32-bit integer, such as 2147483647.
    const int digits = integer ? 10 : 6;
    return std::string("Please enter ") + (integer ? "an integer" : "a number") + " between " +
           plat::FormatGeneral(lo, digits) + " and " + plat::FormatGeneral(hi, digits) + ".";
}

bool RangeParseFloat(std::string_view text, float lo, float hi, float& value) {
    double d = 0.0;
    if (!plat::ParseDouble(text, d) || !std::isfinite(d)) return false;
    const auto f = static_cast<float>(d);
    // Compared after narrowing, so a typed 0.1 passes a bound of 0.1f, which as a double is
    // slightly above 0.1.
    if (!std::isfinite(f) || f < lo || f > hi) return false;
    value = f;
    return true;
}

bool RangeParseDouble(std::string_view text, double lo, double hi, double& value) {
    double d = 0.0;
    if (!plat::ParseDouble(text, d) || !std::isfinite(d) || d < lo || d > hi) return false;
    value = d;
    return true;
}

bool RangeParseInt(std::string_view text, int lo, int hi, int& value) {
    int v = 0;
    if (!plat::ParseInt(text, v) || v < lo || v > hi) return false;
    value = v;
    return true;
}

std::string RangeFormatFloat(float value) { return plat::FormatGeneral(value, 6); }
