// The scripts' file downloader of the core module.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareDownloadClass(velora::swig::Module& module);

}  // namespace Velora::bindings
