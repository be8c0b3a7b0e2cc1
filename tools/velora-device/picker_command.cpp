/*
 * Implements the `picker` command, which sets what the picture picker answers the next time it is
 * shown. `next PATH` becomes a UTF-16 path and `cancel` an empty optional; both go to
 * shell::SetNextPickedPicture. Any other word count or word prints the usage text.
 */
#include <cerrno>
#include <optional>

#include "platform/ce/text.h"
#include "platform/shell/picture_picker.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for picker\n" << UsageText();
  return kExitUsage;
}

int RunPicker(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  std::optional<std::u16string> answer;
  if (args.size() == 2 && args[0] == "next") {
    answer = ce::TryUtf8ToUtf16(args[1]);
    // An empty path, or one that is not valid UTF-8, is a usage error and never a cancel.
    if (!answer || answer->empty()) return Usage(err);
  } else if (args.size() != 1 || args[0] != "cancel") {
    return Usage(err);
  }
  // A failure leaves why in errno.
  if (!shell::SetNextPickedPicture(answer)) return Fail(err, "cannot keep the picker's answer" + ErrnoReason(errno));
  return kExitOk;
}

}  // namespace

const Command kPickerCommand{"picker",
                             "picker next PATH | cancel\twhat the picture picker's next showing answers "
                             "(cancel unless told)\n",
                             RunPicker};

}  // namespace velora::device
