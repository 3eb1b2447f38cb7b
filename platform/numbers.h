// Numbers in files and on the clipboard: always written and read in the C
// locale, whatever the desktop's locale. A CSV decimal separator the user
// chose is applied explicitly, after formatting. The Format functions below
// write a zero without a sign (a negative zero reads "0").
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace plat {

// printf-style fixed notation with `decimals` digits ("%.*f").
std::string FormatFixed(double value, int decimals);
// printf-style general notation with `digits` significant digits ("%.*g").
std::string FormatGeneral(double value, int digits = 6);
// Shortest text that reads back to the same double.
std::string FormatShortest(double value);
// printf-style exponent notation ("%.*e").
std::string FormatExp(double value, int decimals);

// Parses a whole number in the C locale; leading and trailing blanks allowed.
// A comma is accepted as the decimal separator too when acceptComma is set.
bool ParseDouble(std::string_view text, double& value, bool acceptComma = false);
bool ParseFloat(std::string_view text, float& value, bool acceptComma = false);
bool ParseInt(std::string_view text, int& value);

// printf-style formatting into a string, numbers in the C locale whatever the
// process's locale (the locale is switched for the calling thread only).
std::string FormatPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatPrintfV(const char* format, va_list args);

// Replaces the '.' decimal point of a formatted number by `separator`.
std::string WithDecimalSeparator(std::string number, char separator);

}  // namespace plat
