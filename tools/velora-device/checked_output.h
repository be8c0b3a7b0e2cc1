// Standard output as the standard tools treat it: what a command prints goes
// to descriptor 1 through a buffer that remembers why a write failed (the
// output closed, a full disk, a reader gone), so that the command fails
// instead of ending well with its output lost.
//
// A standard descriptor the caller closed would be the number of the next
// file the command opens, and what it prints would be written into that
// file (a database, a file of run/). Each is held from the start by /dev/null
// opened the other way, so that writing to it still fails as to a closed one
// (EBADF).
#pragma once

#include <ostream>
#include <streambuf>

namespace velora::device {

class CheckedOutput : public std::streambuf {
 public:
  // Made before the command opens anything: it holds the closed standard
  // descriptors; std::cout writes through this buffer for as long as it
  // lives.
  CheckedOutput();
  ~CheckedOutput() override;
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  // A command's status once what it printed is written: `status` when it
  // is, a failure said in one line on `err` when it is not (the command's
  // own failure status kept).
  int Finish(int status, std::ostream& err);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char_type* text, std::streamsize count) override;
  int sync() override;

 private:
  // Writes out what is buffered; false, with the first errno kept, when
  // a write fails. What could not be written is dropped.
  bool WriteOut();

  char buffer_[4096];
  // On a terminal each line is written once it is complete, as stdio does.
  const bool byLine_;
  int error_ = 0;
  std::streambuf* previous_;
};

}  // namespace velora::device
