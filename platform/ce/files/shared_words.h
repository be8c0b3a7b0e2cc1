// Numbers the processes of one device root share without any lock: 64-bit
// words of a file under run/ that each process maps, changed only by single
// atomic steps (an add, an exchange, a compare-and-swap). A program stopped
// or hung at any instant therefore holds nothing another must wait for, and
// no step is half done: a number taken is taken once, and never given again.
//
// Every byte of the file has room on its disk before it is mapped, since a
// write to a mapped page without room kills the writer (SIGBUS) where a
// failed call could be answered; words that cannot have room are not mapped.
// A file cut short, replaced, or written over from outside (an old copy put
// back) is noticed before the next use, grown again and its counts raised
// above what is still in use. The file's change time and inode at the
// latest raise are kept among its words: a copy put back has another inode,
// or, written over the file, moves its change time. Writes through the
// mapping move the change time too on some file systems (ext4, at a
// process's first write to a page since the page was last saved): each use
// makes those writes before it looks again, and takes the time they gave the
// file for its own, so that a program that starts raises nothing.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ce/types.h"

namespace ce {

class SharedWords {
 public:
  // Sets the counts of words made afresh (a new file, one cut short and
  // grown again, or one changed from outside) above every number still in
  // use, by RaiseTo. It runs with
  // no lock of the shared words held, before the words are used, and may run
  // in several processes at once. ERROR_SUCCESS once raised; otherwise why
  // the numbers in use could not be read (out of descriptors, say): the
  // words are then not used, and the next caller raises them again.
  using Raise = std::function<DWORD(const SharedWords& words)>;

  // run/NAME, at least `count` words (zero in a new file), mapped. A process
  // alone has words of its own when nothing under run/ is shared: run/
  // missing or open to other users. When run/ is private but NAME cannot be
  // made, given room, checked (a regular file of this user) or mapped, there
  // are no words: nullptr, `error` (when given) gets why (ERROR_DISK_FULL
  // for no room ...), and a debug line names the file and the reason once;
  // so too, without the line, when the raise failed. The words of the
  // device root in force; every caller of a NAME must give one count and one
  // raise.
  static std::shared_ptr<SharedWords> Of(std::string_view name, size_t count, const Raise& raise = {},
                                         DWORD* error = nullptr);

  ~SharedWords();
  SharedWords(const SharedWords&) = delete;
  SharedWords& operator=(const SharedWords&) = delete;

  std::atomic_ref<uint64_t> Word(size_t index) const;
  // Lifts the word to `value` unless it is above already; never lowers it.
  void RaiseTo(size_t index, uint64_t value) const;
  // Changes each time the words are made afresh, so that what a process
  // learnt of the words before is known to be stale; 0 for words not shared.
  uint64_t Epoch() const;
  size_t count() const { return count_; }
  // Whether the other processes of the device root see these words.
  bool shared() const { return fd_ >= 0; }

 private:
  SharedWords(uint64_t* words, size_t count, int fd, std::filesystem::path path)
      : words_(words), count_(count), fd_(fd), path_(std::move(path)) {}
  static std::shared_ptr<SharedWords> Map(const std::string& name, size_t count, int* error);
  // The file's status, while it is still the one mapped and as long as the
  // mapping; nullopt otherwise.
  std::optional<struct stat> Whole() const;
  // Runs the raise unless the words were raised since the file last changed
  // (`seen`, as Whole found it), then marks them ready; the raise's error,
  // the words left unready.
  DWORD MakeReady(const Raise& raise, const std::optional<struct stat>& seen) const;
  // Writes to every page of the mapping, so that the change time that writes
  // of this process give the file is given now.
  void WriteEveryPage() const;
  std::atomic_ref<uint64_t> ChangedWord() const { return std::atomic_ref<uint64_t>(words_[count_]); }
  std::atomic_ref<uint64_t> InodeWord() const { return std::atomic_ref<uint64_t>(words_[count_ + 1]); }
  std::atomic_ref<uint64_t> ReadyWord() const { return std::atomic_ref<uint64_t>(words_[count_ + 2]); }

  // The words after the caller's: the file's change time since the latest
  // raise (moved on by the writes through the mappings), its inode at that
  // raise, then the ready word.
  static constexpr size_t kExtraWords = 3;

  // count_ words, the changed and inode words, then the ready word (the
  // epoch; 0 until raised): the last of the file, so that a cut of any
  // length clears it.
  uint64_t* words_;
  size_t count_;
  int fd_;  // the mapped file, kept to check its length; -1 for words not shared
  std::filesystem::path path_;
};

// How many times this process raised shared words, for tests that show
// which starts and uses raise them.
uint64_t SharedWordsRaisesForTest();

// Makes every later giving of room to shared words fail with `error` (0: the
// disk's own answer again), as a full disk would, for tests.
void FailSharedWordsRoomForTest(int error);

}  // namespace ce
