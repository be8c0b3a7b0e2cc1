// Files of the device root found damaged or without room: each is named on
// the debug channel once (WriteDebugTextOnce), not on every call that meets
// it, so that a full disk or a broken file says why calls fail without
// flooding the channel.
#pragma once

#include <filesystem>
#include <string_view>

namespace ce {

// "PATH: WHAT: REASON" once for that file, what and errno (0: no reason);
// the reason names what stands there when the errno is OpenRegularFile's
// refusal of it (RefusedFileReason: "it is a link"), else it is the errno's
// words.
void TellFileTroubleOnce(const std::filesystem::path& path, std::string_view what, int error);

}  // namespace ce
