// `program`: the phone's installer, as far as the launcher sees it: a
// program's file, its icon picture and its Start Menu shortcut.
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging/host_file.h"
#include "platform/shell/shortcut.h"
#include "services/launcher/folder_builders.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

using Words = std::vector<std::string>;
namespace launcher = Zeq::Services::Launcher;

// Used when --icon is not given; kLargestIconSide bounds each side that IconSize accepts.
constexpr int32_t kDefaultIconSide = 32;
constexpr int32_t kLargestIconSide = 512;

struct Installation {
  std::u16string name;
  std::u16string folder;  // below the Start Menu's programs, empty for none
  // IconSize's "none" gives a 0 x 0 size, which Install takes as no icon.
  std::optional<imaging::Size> icon = imaging::Size{kDefaultIconSide, kDefaultIconSide};
  // Writes the shortcut as ".NAME.lnk" instead of "NAME.lnk".
  bool hidden = false;
  std::u16string arguments;
};

// One name of a file or folder: no separators, no "." or "..", no control
// characters, no leading "." (that is the hidden attribute).
std::optional<std::u16string> NameWord(const std::string& word) {
  const auto name = ce::TryUtf8ToUtf16(word);
  // Refusing a leading '.' also rules out "." and "..".
  if (!name || name->empty() || name->front() == u'.') return std::nullopt;
  for (const char16_t unit : *name) {
    // Units below space, DEL and both slashes are refused; other punctuation passes.
    if (unit < u' ' || unit == u'\\' || unit == u'/' || unit == 0x7F) return std::nullopt;
  }
  return name;
}

// Accepts "none" or WIDTHxHEIGHT with each side from 1 to 512. "48x48" gives 48 x 48, while "48x",
// "x48", "48X48", "0x32", "600x600" and anything after the height fail.
std::optional<imaging::Size> IconSize(const std::string& word) {
  if (word == "none") return imaging::Size{};
  const size_t x = word.find('x');
  if (x == std::string::npos) return std::nullopt;
  int32_t width = 0;
  int32_t height = 0;
  const auto [w, we] = std::from_chars(word.data(), word.data() + x, width);
  const auto [h, he] = std::from_chars(word.data() + x + 1, word.data() + word.size(), height);
  if (we != std::errc() || he != std::errc() || w != word.data() + x || h != word.data() + word.size() || width < 1 ||
      height < 1 || width > kLargestIconSide || height > kLargestIconSide) {
    return std::nullopt;
  }
  return imaging::Size{width, height};
}

// NAME, then options; nullopt for anything else. `install` takes them all,
// `remove` only --folder.
std::optional<Installation> ParseInstallation(const Words& words, bool install) {
  if (words.size() < 2) return std::nullopt;
  const auto name = NameWord(words[1]);
  if (!name) return std::nullopt;
  Installation parsed;
  parsed.name = *name;
  // --hidden is the only option that takes no value. Every other option takes the next word, and a
  // missing value fails the parse.
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& option = words[i];
    // For remove, --hidden falls through to the value branch and fails there.
    if (install && option == "--hidden") {
      parsed.hidden = true;
      continue;
    }
    if (i + 1 >= words.size()) return std::nullopt;
    const std::string& value = words[++i];
    if (option == "--folder") {
      const auto folder = NameWord(value);
      if (!folder) return std::nullopt;
      parsed.folder = *folder;
    } else if (install && option == "--icon") {
      parsed.icon = IconSize(value);
      if (!parsed.icon) return std::nullopt;
    } else if (install && option == "--args") {
      const auto arguments = ce::TryUtf8ToUtf16(value);
      if (!arguments) return std::nullopt;
      parsed.arguments = *arguments;
    } else {
      return std::nullopt;
    }
  }
  return parsed;
}

// NAME Notes gives \Program Files\Notes\Notes.exe.
std::u16string ProgramPath(const Installation& installation) {
  return u"\\Program Files\\" + installation.name + u"\\" + installation.name + u".exe";
}

std::u16string ShortcutFolder(const Installation& installation) {
  std::u16string folder = u"\\Windows\\Start Menu\\Programs";
  if (!installation.folder.empty()) folder += u"\\" + installation.folder;
  return folder;
}

std::u16string ShortcutPath(const Installation& installation, bool hidden) {
  // NAME Notes with --folder Tools and hidden gives \Windows\Start Menu\Programs\Tools\.Notes.lnk.
  return ShortcutFolder(installation) + (hidden ? u"\\." : u"\\") + installation.name + u".lnk";
}

// An opaque square inside a transparent border of one pixel.
imaging::Bitmap IconPicture(imaging::Size size) {
  imaging::Bitmap bitmap;
  if (FAILED(bitmap.Create(size.width, size.height))) return bitmap;
  for (int32_t y = 0; y < size.height; ++y) {
    uint8_t* row = bitmap.Row(y);
    for (int32_t x = 0; x < size.width; ++x) {
      const bool border = x == 0 || y == 0 || x == size.width - 1 || y == size.height - 1;
      row[x * 4 + 0] = 200;
      // Byte 0 stays 200 while bytes 1 and 2 ramp with x and y: x = 16 of 32 gives 255 * 16 / 32 =
      // 127. Dividing by the full side keeps the ramp below 255.
      row[x * 4 + 1] = static_cast<uint8_t>(255 * x / size.width);
      row[x * 4 + 2] = static_cast<uint8_t>(255 * y / size.height);
      row[x * 4 + 3] = border ? 0 : 255;
    }
  }
  return bitmap;
}

// The folders of the CE path's file, made where missing; the reason
// (ErrnoReason) when they cannot be, empty once they are there.
std::string MadeFolders(const std::u16string& cePath) {
  const auto host = ce::MapPath(cePath);
  std::error_code error;
  // A path MapPath cannot map makes no folders and reports no reason.
  if (host && !std::filesystem::create_directories(host->parent_path(), error) && error) {
    return ErrnoReason(error.value());
  }
  return {};
}

// Why the file could not be written; empty once it is.
std::optional<std::string> WriteFile(const std::u16string& cePath, const std::vector<uint8_t>& bytes) {
  // Success is nullopt, so `if (const auto failed = ...)` fires only with a reason. A path that
  // cannot be mapped reports path-not-found.
  const auto host = ce::MapPath(cePath);
  if (!host) return std::string(StoreErrorReason(ERROR_PATH_NOT_FOUND));
  if (std::string folders = MadeFolders(cePath); !folders.empty()) return folders;
  const HRESULT written = imaging::ReplaceHostFile(*host, bytes);
  if (FAILED(written)) return StoreResultReason(written);
  return std::nullopt;
}

// Writes the program file, then its PNG icon beside it as NAME.exe.png, then the shortcut to the
// program with its arguments. The first failure stops the command and leaves what was already
// written.
int Install(const Words& words, std::ostream& err) {
  const auto installation = ParseInstallation(words, true);
  if (!installation) return UsageError(err, "program install");
  const std::u16string program = ProgramPath(*installation);
  // The program file holds just "program NAME" and a line break.
  const std::string text = "program " + ce::Utf16ToUtf8(installation->name) + "\n";
  if (const auto failed = WriteFile(program, std::vector<uint8_t>(text.begin(), text.end()))) {
    return Fail(err, "cannot write " + ce::Utf16ToUtf8(program) + *failed);
  }
  // icon is always set here, since ParseInstallation refuses a failed IconSize; a width of 0 means
  // "none".
  if (installation->icon->width > 0) {
    std::vector<uint8_t> encoded;
    const HRESULT made = imaging::Encode(IconPicture(*installation->icon), imaging::Codec::Png, {}, encoded);
    if (FAILED(made)) return Fail(err, "cannot make the icon of " + ce::Utf16ToUtf8(program) + StoreResultReason(made));
    if (const auto failed = WriteFile(program + u".png", encoded)) {
      return Fail(err, "cannot write the icon of " + ce::Utf16ToUtf8(program) + *failed);
    }
  }
  // The shortcut's folder, including any --folder sub-folder, is made first, and a failure there
  // is reported with the shortcut's path.
  const std::u16string shortcut = ShortcutPath(*installation, installation->hidden);
  if (const std::string folders = MadeFolders(shortcut); !folders.empty()) {
    return Fail(err, "cannot make the folder of " + ce::Utf16ToUtf8(shortcut) + folders);
  }
  // A failed write leaves why in errno.
  if (!shell::WriteShortcut(shortcut, {program, installation->arguments, u""})) {
    return Fail(err, "cannot write " + ce::Utf16ToUtf8(shortcut) + ErrnoReason(errno));
  }
  return kExitOk;
}

// What a removal found: the file removed, none there, or the errno of a
// removal that failed.
struct Removal {
  bool removed = false;
  int error = 0;
};

// An unmappable path counts as nothing there. filesystem::remove gives false with no error for a
// missing file, so only the error value marks a failed removal.
Removal RemoveFile(const std::u16string& cePath) {
  const auto host = ce::MapPath(cePath);
  if (!host) return {};
  std::error_code error;
  const bool removed = std::filesystem::remove(*host, error);
  return {removed, error.value()};
}

// Every file of the program is tried: what can go goes. A file that could
// not be removed fails the command with why, never as a program not there.
int Remove(const Words& words, std::ostream& err) {
  const auto installation = ParseInstallation(words, false);
  if (!installation) return UsageError(err, "program remove");
  const std::u16string program = ProgramPath(*installation);
  bool removed = false;
  std::string failure;
  // Both the plain and the hidden shortcut are tried, since remove has no --hidden; only the first
  // failure is kept for the message.
  for (const std::u16string& file :
       {program, program + u".png", ShortcutPath(*installation, false), ShortcutPath(*installation, true)}) {
    const Removal removal = RemoveFile(file);
    removed = removed || removal.removed;
    if (removal.error != 0 && failure.empty()) {
      failure = "cannot remove " + ce::Utf16ToUtf8(file) + ErrnoReason(removal.error);
    }
  }
  // The program's folder is removed only when it is empty, and errors there are ignored, so other
  // files keep it and do not fail the command.
  if (const auto folder = ce::MapPath(u"\\Program Files\\" + installation->name)) {
    std::error_code ignored;
    if (std::filesystem::is_empty(*folder, ignored)) std::filesystem::remove(*folder, ignored);
  }
  if (!failure.empty()) return Fail(err, failure);
  // Reached only when nothing failed; if no file was removed, there is no such program.
  if (!removed) return Fail(err, "no program " + words[1] + " installed");
  return kExitOk;
}

// Prints what the launcher's ProgramFolderBuilder reads, one NAME<TAB>PATH line per item, in its
// order.
int List(const Words& words, std::ostream& out, std::ostream& err) {
  if (words.size() != 1) return UsageError(err, "program list");
  std::vector<std::shared_ptr<launcher::ProgramFolderItem>> items;
  launcher::ProgramFolderBuilder().Read(items);
  for (const auto& item : items) {
    out << ce::Utf16ToUtf8(item->GetName().view()) << '\t' << ce::Utf16ToUtf8(item->GetPath().view()) << '\n';
  }
  return kExitOk;
}

// Each subcommand gets the full list, so NAME is words[1].
int RunProgram(const Words& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "program");
  if (args[0] == "install") return Install(args, err);
  if (args[0] == "remove") return Remove(args, err);
  if (args[0] == "list") return List(args, out, err);
  return UsageError(err, "program");
}

}  // namespace

const Command kProgramCommand{
    "program",
    "program install NAME [--folder SUB] [--icon none|WxH] [--hidden] [--args TEXT]\n"
    "\t\\Program Files\\NAME\\NAME.exe, its icon (32x32 unless told) and its Start Menu shortcut\n"
    "program remove NAME [--folder SUB]\tdeletes the three; exit 1 when none was there\n"
    "program list\tthe Start Menu's shortcuts as the launcher lists them: NAME<TAB>PATH\n",
    RunProgram};

}  // namespace velora::device
