// Number formatting of the scene file, byte for byte as printf's "%lf", "%Lg" and "%Lf".
#pragma once

#include <string>

void AppendFixed6(std::string& out, double value);        // "%lf"
void AppendGeneral(std::string& out, long double value);  // "%Lg"
void AppendFixed6(std::string& out, long double value);   // "%Lf"
