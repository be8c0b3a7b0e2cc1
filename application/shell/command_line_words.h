// A command-line text split into words as the phone's programs split theirs:
// spaces and tabs separate words outside double quotes; 2n backslashes before
// a quote stand for n backslashes and the quote opens or closes a quoted
// part, 2n + 1 for n backslashes and a literal quote; other backslashes are
// themselves; a quoted empty part is an empty word.
#pragma once

#include <string>
#include <vector>

namespace Velora {

std::vector<std::wstring> SplitCommandLine(const std::wstring& text);

}  // namespace Velora
