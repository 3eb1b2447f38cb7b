#include "meters/meter_text.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>

#include <locale.h>

namespace {
// The C locale for this thread while a text is formatted, whatever the
// process's locale is: numbers in files always have a point.
class CNumbers {
public:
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

std::string MeterFormat(const char* format, ...) {
    const CNumbers cNumbers;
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
