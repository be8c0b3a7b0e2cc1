// The element name and the object of each configuration kind.
#pragma once

#include <memory>

#include "application/pages/config_element.h"

namespace Velora {

// The element name of a kind from 0 to ConfigKind_Count - 1.
const char16_t* ConfigElementName(int kind);
// A new, empty object of the kind; null for the "Application" kind, which is
// read as no object at all.
std::unique_ptr<ConfigElement> MakeConfigElement(int kind);

}  // namespace Velora
