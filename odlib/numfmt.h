// Number formatting of the scene file, byte for byte as printf's "%lf", "%Lg" and "%Lf".
#pragma once

#include <cstddef>
#include <string>

void AppendFixed6(std::string& out, double value);        // "%lf"
void AppendGeneral(std::string& out, long double value);  // "%Lg"
void AppendFixed6(std::string& out, long double value);   // "%Lf"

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
