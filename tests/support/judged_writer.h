// A made-up writer of run/ for tests of how a reader judges it
// (platform/ce/kernel/private_folder_writers.h): the pid namespace its names
// give, what /proc and the signal check tell of its pid, and its window
// socket.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/kernel/process_start.h"

namespace velora::testing {

// A pid no process of the test machine has; the seams answer for it.
inline constexpr pid_t kJudgedWriterPid = 4194000;
inline constexpr uint64_t kJudgedWriterStart = 77;

enum class WriterSpace { kThis, kAnother, kUnknown };
enum class WriterSocket { kNone, kListening, kRefusing };

struct JudgedWriter {
  WriterSpace space;       // the writer's pid namespace, as its names say
  ce::ProcessStart entry;  // what /proc tells of the pid
  int signal;              // kill(pid, 0)'s errno
  WriterSocket socket;
};

// kJudgedWriterPid and kJudgedWriterStart in that namespace: this process's
// (which the test must know), another, or the unknown one (0).
ce::FolderWriter FolderWriterIn(WriterSpace space);

// Its socket made as it says (a listening one is open while this lives),
// and /proc and the signal check answering as it says for every pid from
// Judging() until Judged() or the end.
class JudgedWriterSeams {
 public:
  explicit JudgedWriterSeams(const JudgedWriter& writer);
  ~JudgedWriterSeams();
  JudgedWriterSeams(const JudgedWriterSeams&) = delete;
  JudgedWriterSeams& operator=(const JudgedWriterSeams&) = delete;

  void Judging();
  void Judged();

 private:
  int listening_ = -1;
};

}  // namespace velora::testing
