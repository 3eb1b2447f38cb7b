// The range check of dialog fields: a number typed into an edit is taken only
// when it parses (C locale, blanks around allowed) to a finite value inside
// the field's range. Window-free; dialog_range.h applies it to edits.
#pragma once

#include <string>
#include <string_view>

// "Please enter a number between A and B." ("an integer" for integer fields);
// the bounds as "%g" with the digits a float holds.
std::string RangeMessage(double lo, double hi, bool integer);

// A float field: the text's value rounded to single precision, lo <= v <= hi.
bool RangeParseFloat(std::string_view text, float lo, float hi, float& value);
// A double field: lo <= v <= hi.
bool RangeParseDouble(std::string_view text, double lo, double hi, double& value);
// An integer field: a whole number, lo <= v <= hi.
bool RangeParseInt(std::string_view text, int lo, int hi, int& value);

// The text an edit shows for a float field ("%g", six digits).
std::string RangeFormatFloat(float value);
