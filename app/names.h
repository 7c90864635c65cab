// The names an object may take: identifiers both scene languages read, and no word that
// the language of the scene file, or its include files, already give a meaning.
#pragma once

#include <string>

// Why `name` cannot name an object in a scene file of the current type; "" when it can.
std::string WhyNoObjectName(const std::string& name);
