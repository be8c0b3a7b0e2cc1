// Numbers the processes of one device root share without any lock: 64-bit
// words of a file under run/ that each process maps, changed only by single
// atomic steps (an add, an exchange, a compare-and-swap). A program stopped
// or hung at any instant therefore holds nothing another must wait for, and
// no step is half done: a number taken is taken once, and never given again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace ce {

class SharedWords {
 public:
  // run/NAME, at least `count` words (zero in a new file), mapped. A process
  // alone has words of its own when run/ cannot hold them: missing, open to
  // other users, or NAME no regular file of this user. The words of the
  // device root in force; every caller of a NAME must give one count.
  static std::shared_ptr<SharedWords> Of(std::string_view name, size_t count);

  ~SharedWords();
  SharedWords(const SharedWords&) = delete;
  SharedWords& operator=(const SharedWords&) = delete;

  std::atomic_ref<uint64_t> Word(size_t index) const;
  size_t count() const { return count_; }
  // Whether the other processes of the device root see these words.
  bool shared() const { return mapped_; }

 private:
  SharedWords(uint64_t* words, size_t count, bool mapped) : words_(words), count_(count), mapped_(mapped) {}

  uint64_t* words_;
  size_t count_;
  bool mapped_;
};

}  // namespace ce
