/*
 * Tests OutputDebugStringW and NKDbgPrintfW. Their text goes as UTF-16 to every DebugOutputCapture
 * that is alive. It also goes to stderr as UTF-8 unless a quiet capture is alive. StderrToFile
 * points descriptor 2 at an unlinked temporary file and reads it back, so the stderr checks see
 * exact bytes. Other tests cover the format conversions, captures that nest, concurrent writes,
 * and WriteDebugTextOnce, which forgets its oldest keys past a bound.
 */
#include "platform/ce/debug_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Points file descriptor 2 at a temporary file while it lives, so that a
// test can read what went to stderr.
class StderrToFile {
 public:
  StderrToFile() {
    char name[] = "/tmp/velora-stderr-XXXXXX";
    // The name is unlinked at once, so the file vanishes when its descriptor closes.
    file_ = mkstemp(name);
    unlink(name);
    // Flushed first so that text buffered earlier still reaches the real stderr.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
  }
  ~StderrToFile() {
    Restore();
    close(file_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

  // Puts stderr back and answers what was written meanwhile.
  std::string Restore() {
    // With saved_ set to -1, a second Restore, such as the destructor's, only reads the file
    // again.
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    std::string bytes;
    char chunk[256];
    // pread from offset 0 reads every byte whatever the descriptor's write position is.
    for (off_t at = 0;;) {
      const ssize_t n = pread(file_, chunk, sizeof chunk, at);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<size_t>(n));
      at += n;
    }
    return bytes;
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

TEST(DebugOutput, CaptureReceivesTheExactUnits) {
  ce::DebugOutputCapture capture(true);
  OutputDebugStringW(u"a\u4E2D\U0001F600\n");
  OutputDebugStringW(u"b");
  // A null string adds nothing.
  OutputDebugStringW(nullptr);
  EXPECT_EQ(capture.Text(), u"a\u4E2D\U0001F600\nb");
  capture.Clear();
  OutputDebugStringW(u"c");
  EXPECT_EQ(capture.Text(), u"c");
}

TEST(DebugOutput, StderrGetsUtf8WithoutAddedLineBreak) {
  StderrToFile redirect;
  {
    // A capture made without true still lets the text through to stderr.
    ce::DebugOutputCapture capture;
    OutputDebugStringW(u"x\u4E2D");
    NKDbgPrintfW(u"%s=%d", u"\U0001F600", 5);
  }
  // No line break is appended, and the surrogate pair becomes one four-byte UTF-8 sequence.
  EXPECT_EQ(redirect.Restore(), "x\xE4\xB8\xAD\xF0\x9F\x98\x80=5");
}

TEST(DebugOutput, QuietCaptureKeepsTextOffStderrOnlyWhileItLives) {
  StderrToFile redirect;
  {
    ce::DebugOutputCapture quiet(true);
    OutputDebugStringW(u"hidden");
    EXPECT_EQ(quiet.Text(), u"hidden");
  }
  OutputDebugStringW(u"shown");
  EXPECT_EQ(redirect.Restore(), "shown");
}

TEST(DebugOutput, KernelPrintFormatsWithThePhonesConversions) {
  ce::DebugOutputCapture capture(true);
  // %ld takes 32 bits here, so 0x100000007 prints as 7. %hs takes a narrow string, and %08X pads
  // BEEF to 0000BEEF.
  NKDbgPrintfW(u"%s:%ld:%hs:%08X\r\n", u"\u4E2D", int64_t{0x100000007}, "n", 0xBEEFu);
  NKDbgPrintfW(u"no arguments");
  EXPECT_EQ(capture.Text(), u"\u4E2D:7:n:0000BEEF\r\nno arguments");
}

TEST(DebugOutput, EachCaptureSeesOnlyWhatIsWrittenWhileItLives) {
  ce::DebugOutputCapture outer(true);
  OutputDebugStringW(u"1");
  {
    ce::DebugOutputCapture inner(true);
    OutputDebugStringW(u"2");
    EXPECT_EQ(inner.Text(), u"2");
  }
  // Writing after the inner capture is gone must not touch it.
  OutputDebugStringW(u"3");
  ce::DebugOutputCapture later(true);
  OutputDebugStringW(u"4");
  // outer saw all four writes, and later saw only the one made after it began.
  EXPECT_EQ(outer.Text(), u"1234");
  EXPECT_EQ(later.Text(), u"4");
}

TEST(DebugOutput, WritesFromManyThreadsStayWhole) {
  constexpr int kThreads = 8;
  constexpr int kWrites = 200;
  // Each write is long enough that a torn append would show inside it.
  auto textOf = [](int thread, int write) {
    // Each piece is "<", then 64 copies of the thread's letter, then ":", the write number and
    // ">".
    return u"<" + std::u16string(64, static_cast<char16_t>(u'a' + thread)) + u":" + ce::Format(u"%d", write) + u">";
  };
  ce::DebugOutputCapture capture(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &textOf] {
      for (int i = 0; i < kWrites; ++i) NKDbgPrintfW(u"%s", textOf(t, i));
    });
  }
  for (auto& thread : threads) thread.join();

  const std::u16string all = capture.Text();
  std::vector<int> nextWrite(kThreads, 0);
  size_t at = 0;
  // Walks the pieces in order. Each piece must be whole and must carry the next number for its
  // thread, so a torn write or a write out of order within a thread fails.
  while (at < all.size()) {
    ASSERT_EQ(all[at], u'<') << "at unit " << at;
    const int thread = all[at + 1] - u'a';
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    const std::u16string expected = textOf(thread, nextWrite[thread]++);
    ASSERT_EQ(all.substr(at, expected.size()), expected) << "at unit " << at;
    at += expected.size();
  }
  // All 200 writes of every thread arrived, so none was lost.
  EXPECT_EQ(nextWrite, std::vector<int>(kThreads, kWrites));
}

}  // namespace

TEST(DebugOutput, AKeyedTextIsToldOnceAndTheOldestKeysAreForgottenPastTheBound) {
  ce::DebugOutputCapture capture(true);
  ce::WriteDebugTextOnce("file a", u"a damaged\n");
  // The same key is dropped the second time even though its text differs.
  ce::WriteDebugTextOnce("file a", u"a damaged again\n");
  ce::WriteDebugTextOnce("file b", u"b damaged\n");
  EXPECT_EQ(capture.Text(), u"a damaged\nb damaged\n");

  // Far more keys than are remembered: "file a" is among the oldest.
  for (int i = 0; i < 1000; ++i) ce::WriteDebugTextOnce("other " + std::to_string(i), u"");
  // After 1000 other keys, "file a" has been forgotten and is told again, while "other 999", the
  // newest key, is still suppressed.
  capture.Clear();
  ce::WriteDebugTextOnce("file a", u"a told again\n");
  ce::WriteDebugTextOnce("other 999", u"the newest is still known\n");
  EXPECT_EQ(capture.Text(), u"a told again\n");
}
