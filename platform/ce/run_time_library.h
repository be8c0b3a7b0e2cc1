// A system library opened by its soname when it is first needed rather than
// when the program starts, and the functions looked up in it.
#pragma once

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

  // True when the library opened and had every function looked up; it then
  // stays loaded for the life of the process.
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

}  // namespace ce
