// An object made on first use that lives until the exit handlers run: its
// owner's first use registers the handler that ends it, and a use after
// that end makes a new one and registers again.
#pragma once

#include <memory>

#include "foundation/base/exit_handlers.h"

namespace Velora {

template <class T>
class MadeUntilExit {
 public:
  // The object, made by `make` (a function answering a std::unique_ptr<T>)
  // when there is none; `name` says in the exit trace what the handler ends.
  template <class Make>
  static T& Get(const char* name, Make&& make) {
    std::unique_ptr<T>& current = Current();
    if (!current) {
      current = make();
      RegisterExitHandler({name, &End});
    }
    return *current;
  }

  static void End() { Current().reset(); }

 private:
  static std::unique_ptr<T>& Current() {
    static std::unique_ptr<T> current;
    return current;
  }
};

}  // namespace Velora
