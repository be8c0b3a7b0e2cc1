// A device root held by one init while it makes the device there. Taking it
// makes the root's missing folders, puts the init's mark in the root with
// O_EXCL and finds nothing else there; of two inits of one root, only one
// can. An init that fails gives back only what it made: what the root came
// to hold, its mark, and the root and its parents where it made them, each
// folder only while empty. A link, a folder or a file that was there before
// it, and another init's device, stay.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velora::device {

class DeviceRootClaim {
 public:
  explicit DeviceRootClaim(std::filesystem::path root);
  // Gives back what was made unless the device was kept.
  ~DeviceRootClaim();
  DeviceRootClaim(const DeviceRootClaim&) = delete;
  DeviceRootClaim& operator=(const DeviceRootClaim&) = delete;

  // False, with the reason in one line on `why`, when the root cannot be
  // taken: it is no folder, it holds something (another init's mark
  // included), or a folder or the mark could not be made. What it made
  // on the way is given back.
  bool Take(std::string* why);
  // The device is whole: its mark goes. False, with why, when the mark
  // cannot be removed; the device is given back then.
  bool Keep(std::string* why);

 private:
  // Removes what this init made.
  void GiveBack();
  // The root is an empty folder, or a link to one, with the mark made.
  bool Mark(std::string* why);

  std::filesystem::path root_;
  // The folders this init made, outermost first.
  std::vector<std::filesystem::path> made_;
  // The mark is this init's.
  bool marked_ = false;
  // The root held nothing but the mark when it was taken: all it holds
  // besides is this init's.
  bool filling_ = false;
};

}  // namespace velora::device
