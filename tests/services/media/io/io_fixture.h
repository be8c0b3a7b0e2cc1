// The io service's tests: a fresh device root, the test's own UI thread, and
// the image pool stopped after each test.
#pragma once

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "services/common/async/image_loader.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {

// What a task's OnComplete said, and how often.
struct Completions {
  int count = 0;
  int last = -1;
  void Completed(zentrix::SwigScriptObject, int result) {
    ++count;
    last = result;
  }
};

class IoTest : public UiDispatcherTest {
 public:
  void TearDown() override {
    Velora::IO::ImageLoader::Shutdown();
    UiDispatcherTest::TearDown();
  }

  // Runs the load to its completion on this thread; answers its result, or
  // -1 when BeginLoadFile refused it.
  template <class Loader>
  int Load(Loader& loader, const char16_t* path, bool rescale = false, bool resize = false) {
    Completions completions;
    loader.OnComplete.Connect(&completions, &Completions::Completed);
    const bool begun = loader.BeginLoadFile(path, rescale, resize);
    if (begun) Pump(1);
    loader.OnComplete.Disconnect(&completions, &Completions::Completed);
    return begun ? completions.last : -1;
  }

  void PumpOne() { Pump(1); }

  TempDeviceRoot device_;
};

}  // namespace velora::testing
