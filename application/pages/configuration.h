// velora.xml, beside the program: the main movie, the pages, the dialogs
// and the pictures to read ahead.
#pragma once

#include "application/app/application.h"

namespace Velora {

// Reads the file into the application. Throws std::runtime_error when the
// file is missing or not well-formed XML ("Application::Launch could not load
// the configuration file."), when a required attribute is missing
// ("deserialization error"), or when a path that must be relative is not.
void LoadConfiguration(Application& application);

}  // namespace Velora
