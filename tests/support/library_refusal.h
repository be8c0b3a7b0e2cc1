// Checks the debug output of a library opened at run time that could not be
// used: one line, "<who>: cannot load <library>: <the loader's reason>".
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace velora::testing {

// Whether `output` is that one line for `library`, with `reason` among the
// loader's words.
::testing::AssertionResult IsOneRefusalLine(std::u16string_view output, std::string_view who, std::string_view library,
                                            std::string_view reason);

}  // namespace velora::testing
