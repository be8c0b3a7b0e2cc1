// A system library opened by its soname when it is first needed rather than
// when the program starts, and the functions looked up in it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace ce {

// When the library cannot be opened or lacks a function, one debug line
// "<who>: cannot load <library>: <the loader's reason>" says so and nothing
// of it stays loaded.
class RunTimeLibrary {
 public:
  RunTimeLibrary(const char16_t* who, std::string library);
  // Closes the library unless Keep() answered true.
  ~RunTimeLibrary();
  RunTimeLibrary(const RunTimeLibrary&) = delete;
  RunTimeLibrary& operator=(const RunTimeLibrary&) = delete;

  // Looks the function up; does nothing once the library is unusable.
  template <class F>
  void Find(const char* name, F& function) {
    function = reinterpret_cast<F>(Symbol(name));
  }

  // Whether the library opened and had every function looked up so far.
  bool Usable() const { return usable_; }

  // True when usable; the library then stays loaded for the life of the
  // process.
  bool Keep();

 private:
  void* Symbol(const char* name);
  void Refuse();

  const char16_t* who_;
  std::string library_;
  void* handle_ = nullptr;
  bool usable_ = false;
  bool kept_ = false;
};

// The functions `Load` finds in the libraries of those names, loaded once
// for the process by the first call that finds them usable; null while they
// are not (`Load` says why), and tried again by the next call. Kept for the
// life of the process.
template <class Functions, auto Load, const char*... Libraries>
const Functions* LoadOnce() {
  // Set once, never cleared.
  static std::atomic<const Functions*> loaded{nullptr};
  // Guards the attempt to load, so that two threads never load it twice.
  static std::mutex loading;
  if (const Functions* functions = loaded.load(std::memory_order_acquire)) return functions;
  std::lock_guard lock(loading);
  if (loaded.load(std::memory_order_relaxed) == nullptr) {
    loaded.store(Load(Libraries...).release(), std::memory_order_release);
  }
  return loaded.load(std::memory_order_relaxed);
}

}  // namespace ce
