// The soft-key labels as other processes see them: the file run/softkeys,
// replaced as a whole (temporary file and rename) whenever a menu bar's
// labels change, so that a reader never sees half of an update. It names the
// process that wrote it (run_file.h), and a label of a process that has ended
// is not shown, whichever pid namespace it ran in.
#pragma once

#include <optional>
#include <string>

namespace shell {

struct SoftkeyLabels {
  std::u16string left;
  std::u16string right;
};

// Line breaks in a label are written as spaces: a label is one line.
bool PublishSoftkeyLabels(const SoftkeyLabels& labels);

// Takes the labels down when this process was the last to publish them.
bool WithdrawSoftkeyLabels();

// The labels of the running program that published last; nullopt when there
// is none (never published, withdrawn, its process ended, or the file is not
// one of ours).
std::optional<SoftkeyLabels> ReadSoftkeyLabels();

}  // namespace shell
