// The search box's list of strings as scripts may make one themselves.
#pragma once

#include "foundation/lists/simple_collection.h"
#include "foundation/strings/bstring.h"

namespace Velora::Services::google_suggestion {

class StrCollection : public Velora::SimpleCollection<Velora::string> {};

}  // namespace Velora::Services::google_suggestion
