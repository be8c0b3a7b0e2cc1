// The icon loader with a clock the test moves and a shell that counts what
// it is asked: the cache and its least-recently-used order, what one loader
// ends with after a run of requests, the thread's idle end and restart, the
// preload, and the end with requests still queued.
#include "services/launcher/icon_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/shell/shortcut.h"
#include "tests/services/launcher/fake_icon_clock.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"

namespace {

using std::chrono::milliseconds;
using Zeq::Services::Launcher::AsyncIconLoader;
using Zeq::Services::Launcher::IconLoader;
using Zeq::Services::Launcher::IconLoaderSettings;
using Zeq::Services::Launcher::IconPixels;

// The shell: paths it knows have an icon of the size given (0 × 0 is one the
// engine refuses); every other path has none. Counts its calls per path.
class FakeShell {
 public:
  void Know(const std::u16string& path, int32_t side) {
    std::lock_guard hold(lock_);
    sides_[path] = side;
  }
  int Calls(const std::u16string& path) {
    std::lock_guard hold(lock_);
    return calls_[path];
  }
  IconLoader::IconSource Source() {
    return [this](const Velora::string& path) -> std::shared_ptr<const IconPixels> {
      std::lock_guard hold(lock_);
      const std::u16string key(path.view());
      ++calls_[key];
      auto found = sides_.find(key);
      if (found == sides_.end()) return nullptr;
      return IconPixels::Map(found->second, found->second);
    };
  }

 private:
  std::mutex lock_;  // guards both maps: the icon thread asks, the test reads
  std::map<std::u16string, int32_t> sides_;
  std::map<std::u16string, int> calls_;
};

// What one loader's completions reported, in order.
struct Results {
  std::vector<int> reported;
  void Completed(zentrix::SwigScriptObject, int result) { reported.push_back(result); }
};

boost::intrusive_ptr<AsyncIconLoader> NewLoader(Results& results) {
  boost::intrusive_ptr<AsyncIconLoader> loader(new AsyncIconLoader);
  loader->OnComplete.Connect(&results, &Results::Completed);
  return loader;
}

Velora::string Text(const std::u16string& text) {
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

constexpr IconLoaderSettings kNoWaits{milliseconds(0), milliseconds(0), milliseconds(10000)};

class IconLoaderTest : public velora::testing::UiDispatcherTest {
 protected:
  void TearDown() override {
    loader_.reset();
    UiDispatcherTest::TearDown();
  }

  IconLoader& Start(const IconLoaderSettings& settings = kNoWaits) {
    loader_ = std::make_unique<IconLoader>(settings, clock_, shell_.Source());
    return *loader_;
  }

  // Requests and waits for the completion.
  void Load(AsyncIconLoader& loader, Results& results, const std::u16string& path) {
    const size_t before = results.reported.size();
    loader_->RequestIcon(&loader, Text(path));
    ASSERT_TRUE(velora::testing::PumpUntil([&] { return results.reported.size() > before; })) << "no completion";
  }

  // Runs everything posted so far: a marker posted now runs after it.
  void Drain() {
    bool ran = false;
    Dispatcher::Post(0, [&ran] { ran = true; });
    ASSERT_TRUE(velora::testing::PumpUntil([&] { return ran; }));
  }

  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
  std::shared_ptr<velora::testing::FakeIconClock> clock_ = std::make_shared<velora::testing::FakeIconClock>();
  FakeShell shell_;
  std::unique_ptr<IconLoader> loader_;
};

TEST_F(IconLoaderTest, ACachedPathIsAnsweredWithoutTheShell) {
  shell_.Know(u"a", 2);
  IconLoader& icons = Start();
  Results first, second;
  auto one = NewLoader(first);
  auto two = NewLoader(second);
  Load(*one, first, u"a");
  Load(*two, second, u"a");
  EXPECT_EQ(shell_.Calls(u"a"), 1);
  EXPECT_EQ(second.reported, std::vector<int>{1});
  ASSERT_TRUE(two->GetImage());
  EXPECT_EQ(two->GetImage()->GetWidth(), 2);
  // Each request made an image of its own.
  EXPECT_NE(one->GetImage(), two->GetImage());
  EXPECT_TRUE(icons.IsCached(Velora::string(u"a")));
}

// One loader through a run of requests: what each completion reported and
// the image it holds at the end.
TEST_F(IconLoaderTest, OneLoaderEndsWithTheImageOfTheLastRequestThatMadeOne) {
  struct Case {
    std::vector<std::u16string> paths;
    std::vector<int> reported;
    int32_t width;  // of the image held at the end; 0 for none
  };
  const Case cases[] = {
      {{u"none"}, {0}, 0},
      {{u"two", u"three"}, {1, 1}, 3},
      {{u"two", u"refused"}, {1, 0}, 2},
      {{u"two", u"none"}, {1, 1}, 2},
  };
  shell_.Know(u"two", 2);
  shell_.Know(u"three", 3);
  shell_.Know(u"refused", 0);
  IconLoader& icons = Start();
  for (const Case& c : cases) {
    Results results;
    auto loader = NewLoader(results);
    for (const auto& path : c.paths) loader_->RequestIcon(loader.get(), Text(path));
    ASSERT_TRUE(velora::testing::PumpUntil([&] { return results.reported.size() == c.paths.size(); }));
    EXPECT_EQ(results.reported, c.reported) << c.paths.back().size();
    EXPECT_EQ(loader->GetImage() ? loader->GetImage()->GetWidth() : 0, c.width) << c.paths.size();
  }
  // A path without an icon is not cached: the shell is asked every time.
  EXPECT_FALSE(icons.IsCached(Velora::string(u"none")));
  EXPECT_EQ(shell_.Calls(u"none"), 2);
}

// Eighty paths fill the cache in order of use; the 81st evicts the least
// recently used one, which a request in between renews.
TEST_F(IconLoaderTest, TheEightyFirstPathEvictsTheLeastRecentlyUsed) {
  struct Case {
    const char16_t* renewed;  // asked for again before the 81st, or null
    const char16_t* evicted;
    const char16_t* kept;
  };
  const Case cases[] = {{nullptr, u"p0", u"p1"}, {u"p0", u"p1", u"p0"}};
  for (const Case& c : cases) {
    for (int i = 0; i <= 80; ++i) shell_.Know(u"p" + ce::Utf8ToUtf16(std::to_string(i)), 1);
    IconLoader& icons = Start();
    Results results;
    auto loader = NewLoader(results);
    for (int i = 0; i < 80; ++i) {
      Load(*loader, results, u"p" + ce::Utf8ToUtf16(std::to_string(i)));
      clock_->Advance(milliseconds(1));
    }
    if (c.renewed != nullptr) Load(*loader, results, c.renewed);
    EXPECT_EQ(icons.GetCacheSize(), 80u);
    Load(*loader, results, u"p80");
    EXPECT_EQ(icons.GetCacheSize(), 80u);
    EXPECT_FALSE(icons.IsCached(Velora::string(c.evicted))) << ce::Utf16ToUtf8(c.evicted);
    EXPECT_TRUE(icons.IsCached(Velora::string(c.kept))) << ce::Utf16ToUtf8(c.kept);
    // Gone from the cache, it is made again when asked for.
    const int before = shell_.Calls(c.evicted);
    Load(*loader, results, c.evicted);
    EXPECT_EQ(shell_.Calls(c.evicted), before + 1);
  }
}

// The first thread waits before its first request; after a quiet while it
// ends itself, and the next request starts a thread that does not wait.
TEST_F(IconLoaderTest, AnIdleThreadEndsAndTheNextRequestStartsOneWithoutTheFirstWait) {
  const IconLoaderSettings settings{milliseconds(4000), milliseconds(0), milliseconds(10000)};
  shell_.Know(u"a", 1);
  shell_.Know(u"b", 1);
  Start(settings);
  Results results;
  auto loader = NewLoader(results);
  loader_->RequestIcon(loader.get(), Velora::string(u"a"));
  ASSERT_TRUE(clock_->AwaitWaiter(milliseconds(4000)));
  EXPECT_EQ(shell_.Calls(u"a"), 0);
  clock_->Advance(milliseconds(4000));
  ASSERT_TRUE(velora::testing::PumpUntil([&] { return results.reported.size() == 1; }));

  ASSERT_TRUE(clock_->AwaitWaiter(milliseconds(10000)));
  EXPECT_EQ(debug_.Text().find(u"IconThread: Stop thread automatically"), std::u16string::npos);
  clock_->Advance(milliseconds(10000));
  ASSERT_TRUE(velora::testing::PumpUntil(
      [&] { return debug_.Text().find(u"IconThread: Stop thread automatically\n") != std::u16string::npos; }));

  Load(*loader, results, u"b");
  EXPECT_EQ(results.reported, (std::vector<int>{1, 1}));
  EXPECT_EQ(clock_->WaitsBegun(milliseconds(4000)), 1);
}

// Requests served back to back reach the UI thread in batches: a burst of
// more than two batches of new paths completes every request once, in the
// order asked, the last part of a batch too.
TEST_F(IconLoaderTest, ABurstCompletesEveryRequestOnceInOrder) {
  constexpr size_t kRequests = 2 * IconLoader::kCompletionBatch + 5;
  for (size_t i = 0; i < kRequests; ++i) shell_.Know(u"p" + ce::Utf8ToUtf16(std::to_string(i)), 1);
  Start();
  std::vector<size_t> order;
  struct Recorder {
    std::vector<size_t>* order;
    size_t index;
    void Completed(zentrix::SwigScriptObject, int) { order->push_back(index); }
  };
  std::vector<Recorder> recorders;
  recorders.reserve(kRequests);
  std::vector<boost::intrusive_ptr<AsyncIconLoader>> loaders;
  for (size_t i = 0; i < kRequests; ++i) {
    recorders.push_back({&order, i});
    loaders.emplace_back(new AsyncIconLoader);
    loaders.back()->OnComplete.Connect(&recorders.back(), &Recorder::Completed);
    loader_->RequestIcon(loaders.back().get(), Text(u"p" + ce::Utf8ToUtf16(std::to_string(i))));
  }
  ASSERT_TRUE(velora::testing::PumpUntil([&] { return order.size() >= kRequests; })) << order.size();
  Drain();
  std::vector<size_t> asked(kRequests);
  for (size_t i = 0; i < kRequests; ++i) asked[i] = i;
  EXPECT_EQ(order, asked);
}

TEST_F(IconLoaderTest, ThePreloadFillsTheCacheAndCompletesNothing) {
  const std::u16string folder = u"\\Windows\\Start Menu\\Programs\\";
  for (const char16_t* name : {u"Alpha", u"Beta"}) {
    const std::u16string link = folder + name + u".lnk";
    velora::testing::WriteHostFileBytes(link, "");
    ASSERT_TRUE(shell::WriteShortcut(link, {u"\\Windows\\x.exe", u"", u""}));
    shell_.Know(link, 1);
  }
  IconLoader& icons = Start();
  icons.Preload();
  ASSERT_TRUE(velora::testing::PumpUntil([&] { return icons.GetCacheSize() == 2; }));
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  const std::u16string text = debug_.Text();
  EXPECT_NE(text.find(u"Preload Icons. count = 2\nIcon : Alpha\nIcon : Beta\n"), std::u16string::npos)
      << ce::Utf16ToUtf8(text);
}

// Requests still queued when the loader ends never complete, and their
// references on the loaders are given back.
TEST_F(IconLoaderTest, EndingWithRequestsQueuedCompletesNone) {
  shell_.Know(u"a", 1);
  Start({milliseconds(4000), milliseconds(0), milliseconds(10000)});
  Results results;
  auto loader = NewLoader(results);
  loader_->RequestIcon(loader.get(), Velora::string(u"a"));
  loader_->RequestIcon(loader.get(), Velora::string(u"b"));
  ASSERT_TRUE(clock_->AwaitWaiter(milliseconds(4000)));
  EXPECT_EQ(loader->GetReferenceCount(), 3);
  loader_.reset();
  Drain();
  EXPECT_TRUE(results.reported.empty());
  EXPECT_EQ(loader->GetReferenceCount(), 1);
  EXPECT_EQ(shell_.Calls(u"a"), 0);
}

// Run under the thread sanitizer: the UI thread looks up and renews entries
// while the icon thread adds and evicts them.
TEST_F(IconLoaderTest, ManyRequestsWhileTheThreadEvicts) {
  constexpr int kRequests = 200;
  for (int i = 0; i < kRequests; ++i) shell_.Know(u"r" + ce::Utf8ToUtf16(std::to_string(i % 120)), 1);
  IconLoader& icons = Start();
  Results results;
  std::vector<boost::intrusive_ptr<AsyncIconLoader>> loaders;
  for (int i = 0; i < kRequests; ++i) {
    loaders.push_back(NewLoader(results));
    icons.RequestIcon(loaders.back().get(), Text(u"r" + ce::Utf8ToUtf16(std::to_string(i % 120))));
  }
  ASSERT_TRUE(velora::testing::PumpUntil([&] { return results.reported.size() == kRequests; }));
  EXPECT_EQ(std::count(results.reported.begin(), results.reported.end(), 1), kRequests);
  EXPECT_EQ(icons.GetCacheSize(), IconLoader::kCacheCapacity);
}

TEST_F(IconLoaderTest, TheWaitsAreDeviceSettings) {
  struct Case {
    const char16_t* name;
    DWORD value;
    milliseconds IconLoaderSettings::*field;
  };
  const IconLoaderSettings defaults = Zeq::Services::Launcher::ReadIconLoaderSettings();
  EXPECT_EQ(defaults.firstWait, milliseconds(4000));
  EXPECT_EQ(defaults.pause, milliseconds(10));
  EXPECT_EQ(defaults.idleStop, milliseconds(10000));
  const Case cases[] = {{u"IconFirstWaitMs", 0, &IconLoaderSettings::firstWait},
                        {u"IconPauseMs", 3, &IconLoaderSettings::pause},
                        {u"IconIdleStopMs", 1000, &IconLoaderSettings::idleStop}};
  for (const Case& c : cases) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, Zeq::Services::Launcher::kLauncherSettingsKey, c.name, c.value),
              S_OK);
    EXPECT_EQ(Zeq::Services::Launcher::ReadIconLoaderSettings().*c.field, milliseconds(c.value))
        << ce::Utf16ToUtf8(c.name);
  }
}

}  // namespace
