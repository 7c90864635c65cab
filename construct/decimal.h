// The conversion of a decimal number in a coordinate file to the nearest double.
#pragma once

// Converts the decimal number that starts at `first` (an optional minus sign, digits with
// an optional point, an optional exponent), reading no further than `last`, to the double
// strtod gives for it, and returns where the number ends; nullptr when no digit comes
// before the point's end. A plus sign, "inf", "nan" and hexadecimal forms are not read.
const char* ParseDecimal(const char* first, const char* last, double* value);
