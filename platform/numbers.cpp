/*
 * Converts numbers to text and back independently of the user's locale. The number formatters
 * clamp their precision and share Format, built on std::to_chars; the parsers trim blanks, use
 * std::from_chars and leave the output untouched on failure. The printf-style pair relies on
 * vsnprintf instead, so it switches the thread's locale while it formats.
 */
#include "platform/numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <system_error>

#include <locale.h>

namespace plat {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string Format(double value, std::chars_format fmt, int precision) {
    // A negative zero (a negative level rounded up, a product with -0) reads "0".
    if (value == 0) value = 0.0;
    // Enough for FormatFixed's limits: below 1e300 a number takes at most a sign, 300 digits, a
    // point and 60 decimals, 362 characters.
    char buf[512];
    // A negative precision picks the overload without one, which writes the fewest digits that
    // read back as the same value.
    auto r = precision < 0 ? std::to_chars(buf, buf + sizeof buf, value, fmt)
                           : std::to_chars(buf, buf + sizeof buf, value, fmt, precision);
    if (r.ec != std::errc()) return std::isnan(value) ? "nan" : "inf";
    return std::string(buf, r.ptr);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;
    // Values too large for the buffer in fixed notation fall back to exponent form.
    if (std::fabs(value) >= 1e300) return Format(value, std::chars_format::scientific, decimals);
    return Format(value, std::chars_format::fixed, decimals);
}

std::string FormatGeneral(double value, int digits) {
    if (digits < 1) digits = 1;
    if (digits > 40) digits = 40;
    return Format(value, std::chars_format::general, digits);
}

std::string FormatShortest(double value) { return Format(value, std::chars_format::general, -1); }

std::string FormatExp(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 40) decimals = 40;
    return Format(value, std::chars_format::scientific, decimals);
}

bool ParseDouble(std::string_view text, double& value, bool acceptComma) {
    std::string_view s = TrimBlanks(text);
    if (s.empty()) return false;
    // Declared outside the block because s points into it afterwards. "1,5" becomes "1.5";
    // "1,234.5" becomes "1.234.5" and is refused below.
    std::string tmp;
    if (acceptComma && s.find(',') != std::string_view::npos) {
        tmp.assign(s);
        for (char& c : tmp)
            if (c == ',') c = '.';
        s = tmp;
    }
    // from_chars accepts a leading minus but no plus.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "12 dB" stops after 12 and fails, as does an out-of-range
    // "1e999".
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool ParseFloat(std::string_view text, float& value, bool acceptComma) {
    double d;
    if (!ParseDouble(text, d, acceptComma)) return false;
    value = static_cast<float>(d);
    return true;
}

bool ParseInt(std::string_view text, int& value) {
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // "12.0" stops at the point and is refused, and 3000000000 does not fit a 32-bit int.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return false;
    value = v;
    return true;
}

std::string WithDecimalSeparator(std::string number, char separator) {
    if (separator != '.')
        for (char& c : number)
            if (c == '.') c = separator;
    return number;
}

namespace {
// The C locale for this thread while a text is formatted.
class CNumbers {
public:
    // uselocale changes the calling thread only and returns the locale to restore; when c_ is null
    // nothing is switched, and old_ stays null.
    CNumbers() : old_(c_ ? uselocale(c_) : nullptr) {}
    ~CNumbers() {
        if (old_) uselocale(old_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static inline const locale_t c_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t old_;
};
}  // namespace

std::string FormatPrintfV(const char* format, va_list args) {
    const CNumbers cNumbers;
    char small[256];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    // n excludes the terminating zero: 255 characters still fit in small, 256 need the second
    // pass.
    if (n < int(sizeof small)) {
        out.assign(small, n);
    } else {
        // One extra place for the terminator vsnprintf writes, cut off again afterwards.
        out.resize(n + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(n);
    }
    va_end(again);
    return out;
}

std::string FormatPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatPrintfV(format, args);
    va_end(args);
    return out;
}

}  // namespace plat
