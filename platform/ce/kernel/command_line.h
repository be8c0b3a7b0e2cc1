// A command line split into words by the platform's rules: white space
// separates words outside double quotes; 2n backslashes before a quote give n
// backslashes and the quote opens or closes, 2n + 1 give n and a literal
// quote; a doubled quote inside quotes is a literal quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ce {

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

}  // namespace ce
