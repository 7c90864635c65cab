// Number formatting of the scene file, byte for byte as printf's "%lf", "%Lg" and "%Lf".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The forms of a number in the scene file: "%lf" (or "%Lf"), "%Lg", and the compact form
// below.
enum class NumberForm { Fixed6, General, Compact6 };
inline constexpr size_t kNumberForms = 3;

void AppendFixed6(std::string& out, double value);        // "%lf"
void AppendGeneral(std::string& out, long double value);  // "%Lg"
void AppendFixed6(std::string& out, long double value);   // "%Lf"
// The double a renderer reads back from the "%lf" text of `value`.
double Fixed6Value(double value);

// The same without printf, for writers that build their lines in place: each writes at
// most kNumberRoom characters from `at` and returns the end of the number, or nullptr for
// a value that only printf prints (huge, tiny in exponent form, nan, inf); the Append
// functions above take those too.
inline constexpr size_t kNumberRoom = 32;
char* FastFixed6(char* at, double value);
// A long double is taken where it lies: copied to the stack as an argument and read back
// at once as integers, it would wait for the copy.
char* FastGeneral(char* at, const long double& value);
char* FastFixed6(char* at, const long double& value);

// The compact form of "%lf": its fraction's trailing zeros left out, a point left bare
// dropped, and minus zero written 0. Mesh2 blocks print each vertex once, so these are not
// kept for a next time as the texts above are.
void AppendCompact6(std::string& out, double value);
char* FastCompact6(char* at, double value);
// The entry "<x,y,z>" of the three compact numbers of `v`, in at most 3 * kNumberRoom + 3
// bytes; nullptr when one of them is a number only printf prints.
char* FastCompactVector(char* at, const double* v);
// `value` in decimal; writes up to 8 bytes past a number of fewer than 9 digits, and at
// most 20 bytes in all.
char* FastUnsigned(char* at, uint64_t value);
// The entry "<a,b,c>" of three such numbers, in at most 3 * 20 + 12 bytes.
char* FastIndices(char* at, uint64_t a, uint64_t b, uint64_t c);
