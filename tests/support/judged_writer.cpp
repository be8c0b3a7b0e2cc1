/*
 * Stands a made-up writer in for a real one. JudgedWriterSeams points a global at the test's
 * JudgedWriter. Between Judging() and Judged(), it routes the process-start read and the signal
 * check through hooks that answer from that writer for any pid. FolderWriterIn names the writer's
 * pid namespace relative to this process's own.
 */
#include "tests/support/judged_writer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/windows/window_sockets.h"
#include "tests/support/window_socket.h"

namespace velora::testing {
namespace {

// The writer that the seams answer for; one at a time.
const JudgedWriter* g_judged = nullptr;

ce::ProcessStart EntryOfJudged(pid_t) { return g_judged->entry; }
int SignalOfJudged(pid_t) { return g_judged->signal; }

}  // namespace

ce::FolderWriter FolderWriterIn(WriterSpace space) {
  const uint64_t own = ce::OwnPidNamespace();
  EXPECT_NE(own, 0u) << "this test's own pid namespace";
  // kAnother is one past this namespace's id, so it always differs from it: with own 10 it gives
  // 11. kUnknown gives 0.
  const uint64_t pidNamespace = space == WriterSpace::kThis ? own : space == WriterSpace::kAnother ? own + 1 : 0;
  return ce::FolderWriter{kJudgedWriterPid, kJudgedWriterStart, pidNamespace};
}

JudgedWriterSeams::JudgedWriterSeams(const JudgedWriter& writer) {
  g_judged = &writer;
  // kNone binds nothing and leaves listening_ at -1, so the destructor closes nothing.
  if (writer.socket != WriterSocket::kNone) {
    listening_ =
        BindWindowSocket(ce::WindowSocketPath(FolderWriterIn(writer.space)), writer.socket == WriterSocket::kListening);
  }
}

JudgedWriterSeams::~JudgedWriterSeams() {
  // The hooks are taken down before g_judged is cleared, so no hook reads it once it is null.
  Judged();
  if (listening_ >= 0) close(listening_);
  g_judged = nullptr;
}

void JudgedWriterSeams::Judging() {
  ce::ReadProcessStartsThroughForTest(&EntryOfJudged);
  ce::AskSignalsThroughForTest(&SignalOfJudged);
}

void JudgedWriterSeams::Judged() {
  ce::ReadProcessStartsThroughForTest(nullptr);
  ce::AskSignalsThroughForTest(nullptr);
}

}  // namespace velora::testing
