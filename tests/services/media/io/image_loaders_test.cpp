// The two image loaders: which decoder a picture's size chooses, the
// texture coordinates of resized and rescaled pictures, failed loads, and
// the order of loads and completions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drm/file_drm.h"
#include "services/media/io/async_image_loader.h"
#include "services/media/io/music_async_image_loader.h"
#include "tests/services/common/async/probe_tasks.h"
#include "tests/services/media/io/io_fixture.h"
#include "tests/support/message_pump.h"

namespace velora::testing {
namespace {

using Velora::IO::AsyncImageLoader;
using Velora::IO::MusicAsyncImageLoader;

// 1.0 in the 16.16 fixed point the texture coordinates use: 51200 is 100/128 of it and 61440 is
// 30/32.
constexpr int32_t kOne = 65536;

class ImageLoadersTest : public IoTest {};

// Writes a side × 8 picture named by the side's last digit (511 → p1.png, 512 → p2.png), protects
// it with FileDrmProtectFile and loads it with a fresh loader. Answers the completion's 1 or 0, or
// -1 when BeginLoadFile refused.
template <class Loader>
int LoadProtected(ImageLoadersTest& test, int32_t side, bool useImagingFactory) {
  const std::u16string path = u"\\Pictures\\p" + std::u16string(1, u'0' + static_cast<char16_t>(side % 10)) + u".png";
  WritePicture(path, Gradient(side, 8));
  EXPECT_EQ(FileDrmProtectFile(path.c_str(), 5), S_OK);
  boost::intrusive_ptr<Loader> loader(new Loader);
  loader->SetUseImagingFactory(useImagingFactory);
  return test.Load(*loader, path.c_str());
}

// The engine's loader cannot read a protected file and the imaging decoder
// can: a protected picture loads exactly when the imaging decoder ran.
TEST_F(ImageLoadersTest, TheSizeChoosesTheDecoderDifferentlyForEachLoader) {
  const struct {
    int32_t side;
    bool useImagingFactory;
    int poolResult;
    int musicResult;
  } cases[] = {
      {511, false, 0, 0},
      {512, false, 1, 0},
      {513, false, 1, 1},
      {511, true, 1, 1},
  };
  // At 511 neither loader uses the imaging decoder unless asked; at 512 only AsyncImageLoader
  // switches to it, and MusicAsyncImageLoader needs 513. With useImagingFactory set, both use it
  // at 511. The fourth case rewrites p1.png from the first.
  for (const auto& c : cases) {
    EXPECT_EQ(LoadProtected<AsyncImageLoader>(*this, c.side, c.useImagingFactory), c.poolResult) << c.side;
    EXPECT_EQ(LoadProtected<MusicAsyncImageLoader>(*this, c.side, c.useImagingFactory), c.musicResult) << c.side;
  }
}

// Resize places the decoded picture in a larger image and shrinks the coordinates to the part it
// fills. 512 × 341 in 512 × 512 gives v = 341 × 65536 / 512 = 43648, and 100 × 30 in 128 × 32
// gives u = 51200 and v = 61440. Rescale alone fills the same image size and keeps 1.0; with both
// flags the resize coordinates hold. With neither, the decoded size stays.
template <class Loader>
void ExpectTextureCoordinates(ImageLoadersTest& test) {
  WritePicture(u"\\Pictures\\photo.png", Gradient(600, 400));
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  const struct {
    const char16_t* path;
    bool rescale, resize;
    int32_t width, height;  // of the image afterwards
    int32_t u, v;
  } cases[] = {
      // 600 × 400 is decoded to fit 512 × 512: 512 × 341.
      {u"\\Pictures\\photo.png", false, true, 512, 512, kOne, 43648},
      {u"\\Pictures\\photo.png", true, false, 512, 512, kOne, kOne},
      {u"\\Pictures\\photo.png", true, true, 512, 512, kOne, 43648},
      {u"\\Pictures\\photo.png", false, false, 512, 341, kOne, kOne},
      {u"\\Pictures\\strip.png", false, true, 128, 32, 51200, 61440},
      {u"\\Pictures\\strip.png", true, false, 128, 32, kOne, kOne},
      {u"\\Pictures\\strip.png", true, true, 128, 32, 51200, 61440},
  };
  for (const auto& c : cases) {
    boost::intrusive_ptr<Loader> loader(new Loader);
    // A fresh loader per case, so no earlier load's image or coordinates carry over.
    ASSERT_EQ(test.Load(*loader, c.path, c.rescale, c.resize), 1);
    EXPECT_EQ(loader->GetImage()->GetWidth(), c.width);
    EXPECT_EQ(loader->GetImage()->GetHeight(), c.height);
    EXPECT_EQ(loader->GetTextureCoords(), (nuvex::RectF{0, 0, c.u, c.v})) << c.rescale << c.resize;
  }
}

TEST_F(ImageLoadersTest, TextureCoordinatesOfResizedAndRescaledPictures) {
  ExpectTextureCoordinates<AsyncImageLoader>(*this);
  ExpectTextureCoordinates<MusicAsyncImageLoader>(*this);
}

// After one good load, a missing file and an undecodable one complete with 0. A path through \..
// and an empty path are refused at BeginLoadFile (-1). In every case the strip's 128-wide image
// and its coordinates stay.
template <class Loader>
void ExpectFailedLoadsKeepThePicture(ImageLoadersTest& test) {
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  WriteHostFileBytes(u"\\Pictures\\notes.png", "not a picture");
  boost::intrusive_ptr<Loader> loader(new Loader);
  ASSERT_EQ(test.Load(*loader, u"\\Pictures\\strip.png", false, true), 1);
  const struct {
    const char16_t* path;
    int result;
  } cases[] = {
      {u"\\Pictures\\missing.png", 0},
      {u"\\Pictures\\notes.png", 0},
      {u"\\..\\outside.png", -1},
      {u"", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test.Load(*loader, c.path, false, true), c.result);
    EXPECT_EQ(loader->GetTextureCoords(), (nuvex::RectF{0, 0, 51200, 61440}));
    EXPECT_EQ(loader->GetImage()->GetWidth(), 128);
  }
}

TEST_F(ImageLoadersTest, AFailedLoadCompletesWithZeroAndKeepsTheEarlierPicture) {
  ExpectFailedLoadsKeepThePicture<AsyncImageLoader>(*this);
  ExpectFailedLoadsKeepThePicture<MusicAsyncImageLoader>(*this);
}

TEST_F(ImageLoadersTest, OneLoadAtATimeAndANewOneFromInsideOnComplete) {
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  // Both workers held, so that the loader's job stays queued.
  Gate gate;
  Journal journal;
  // Each probe waits on the gate once started; the wait below makes sure both workers are taken
  // before the loader queues its job.
  boost::intrusive_ptr<PoolProbe> blockers[] = {new PoolProbe(1, journal, &gate), new PoolProbe(1, journal, &gate)};
  for (const auto& blocker : blockers) Velora::IO::ImageLoader::Instance().QueueJob(blocker.get());
  ASSERT_TRUE(WaitFor([&] { return blockers[0]->started && blockers[1]->started; }));

  boost::intrusive_ptr<AsyncImageLoader> loader(new AsyncImageLoader);
  struct Again {
    AsyncImageLoader* loader;
    std::vector<int> results;
    bool accepted = false;
    void Completed(zentrix::SwigScriptObject, int result) {
      results.push_back(result);
      if (results.size() == 1) accepted = loader->BeginLoadFile(u"\\Pictures\\strip.png");
    }
  } again{loader.get(), {}};
  loader->OnComplete.Connect(&again, &Again::Completed);
  // While the first load is pending a second BeginLoadFile is refused. Again then begins one from
  // inside its completion, which must be accepted.
  ASSERT_TRUE(loader->BeginLoadFile(u"\\Pictures\\strip.png"));
  EXPECT_FALSE(loader->BeginLoadFile(u"\\Pictures\\strip.png"));
  gate.Open();
  // Two completions plus the four journal lines the blockers write mean both loads and both probes
  // have finished.
  ASSERT_TRUE(PumpUntil([&] { return again.results.size() == 2 && journal.lines.size() == 4; }));
  EXPECT_TRUE(again.accepted);
  EXPECT_EQ(again.results, (std::vector<int>{1, 1}));

  boost::intrusive_ptr<MusicAsyncImageLoader> music(new MusicAsyncImageLoader);
  struct MusicAgain {
    MusicAsyncImageLoader* loader;
    std::vector<int> results;
    bool accepted = false;
    void Completed(zentrix::SwigScriptObject, int result) {
      results.push_back(result);
      if (results.size() == 1) accepted = loader->BeginLoadFile(u"\\Pictures\\strip.png");
    }
  } musicAgain{music.get(), {}};
  music->OnComplete.Connect(&musicAgain, &MusicAgain::Completed);
  ASSERT_TRUE(music->BeginLoadFile(u"\\Pictures\\strip.png"));
  // Running until its completion has been handled on this thread.
  EXPECT_FALSE(music->BeginLoadFile(u"\\Pictures\\strip.png"));
  // Two pumps deliver the first completion and the one started from inside it.
  Pump(2);
  EXPECT_TRUE(musicAgain.accepted);
  EXPECT_EQ(musicAgain.results, (std::vector<int>{1, 1}));
}

template <class Loader>
void ExpectCompletionOnlyFromThePump(ImageLoadersTest& test, Dispatcher& dispatcher) {
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  boost::intrusive_ptr<Loader> loader(new Loader);
  Completions completions;
  loader->OnComplete.Connect(&completions, &Completions::Completed);
  ASSERT_TRUE(loader->BeginLoadFile(u"\\Pictures\\strip.png", false, true));
  // The load has finished once its completion is queued, yet nothing is reported until PumpOne
  // runs it on this thread.
  ASSERT_TRUE(WaitFor([&] { return dispatcher.QueuedCount() == 1; }));
  EXPECT_EQ(completions.count, 0);
  // Nothing of the finished load shows before its completion.
  EXPECT_FALSE(loader->GetImage()->IsLoaded());
  EXPECT_EQ(loader->GetTextureCoords(), nuvex::RectF{});
  test.PumpOne();
  EXPECT_EQ(completions.count, 1);
  EXPECT_TRUE(loader->GetImage()->IsLoaded());
}

TEST_F(ImageLoadersTest, OnCompleteComesOnlyFromTheDispatcherPump) {
  ExpectCompletionOnlyFromThePump<AsyncImageLoader>(*this, dispatcher_);
  ExpectCompletionOnlyFromThePump<MusicAsyncImageLoader>(*this, dispatcher_);
}

TEST_F(ImageLoadersTest, CancellingARunningMusicLoaderReportsNothing) {
  WritePicture(u"\\Pictures\\big.png", Gradient(1500, 1500));
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  boost::intrusive_ptr<MusicAsyncImageLoader> loader(new MusicAsyncImageLoader);
  Completions cancelled;
  loader->OnComplete.Connect(&cancelled, &Completions::Completed);
  ASSERT_TRUE(loader->BeginLoadFile(u"\\Pictures\\big.png", true, false));
  // Cancel takes effect at once: IsRunning is false right after it.
  loader->Cancel();
  EXPECT_FALSE(loader->IsRunning());
  // Another loader's completion is the sentinel that whatever was queued ran.
  boost::intrusive_ptr<MusicAsyncImageLoader> sentinel(new MusicAsyncImageLoader);
  Completions done;
  sentinel->OnComplete.Connect(&done, &Completions::Completed);
  ASSERT_TRUE(sentinel->BeginLoadFile(u"\\Pictures\\strip.png"));
  ASSERT_TRUE(PumpUntil([&] { return done.count == 1; }));
  // Runs anything still queued, so a late completion from the cancelled load would be counted
  // below.
  PumpWaiting();
  EXPECT_EQ(cancelled.count, 0);
  EXPECT_FALSE(loader->GetImage()->IsLoaded());
  // Only the test's intrusive_ptr is left, so the cancelled load kept no reference.
  EXPECT_EQ(loader->GetReferenceCount(), 1);
}

TEST_F(ImageLoadersTest, CancelDoesNothingToAPoolLoad) {
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  boost::intrusive_ptr<AsyncImageLoader> loader(new AsyncImageLoader);
  Completions completions;
  loader->OnComplete.Connect(&completions, &Completions::Completed);
  ASSERT_TRUE(loader->BeginLoadFile(u"\\Pictures\\strip.png"));
  // Cancel leaves a pool load alone: one pump still delivers its completion with 1.
  loader->Cancel();
  Pump(1);
  EXPECT_EQ(completions.last, 1);
}

// A loader's only holder lets go mid-load: it still completes, then goes.
template <class Loader>
void ExpectALoaderLetGoCompletesAndIsFreed(ImageLoadersTest& test) {
  struct Counted : Loader {
    int* destroyed;
    explicit Counted(int* d) : destroyed(d) {}
    ~Counted() override { ++*destroyed; }
  };
  int destroyed = 0;
  // Counted is created bare, and AddRef gives the test its one reference. Release dropping that
  // without a destruction shows the running load holds its own reference, which goes once PumpOne
  // has delivered the completion.
  auto* loader = new Counted(&destroyed);
  Completions completions;
  loader->OnComplete.Connect(&completions, &Completions::Completed);
  loader->AddRef();
  ASSERT_TRUE(loader->BeginLoadFile(u"\\Pictures\\strip.png"));
  loader->Release();
  EXPECT_EQ(destroyed, 0);
  test.PumpOne();
  EXPECT_EQ(completions.last, 1);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ImageLoadersTest, ALoaderLetGoMidLoadCompletesAndIsThenFreed) {
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  ExpectALoaderLetGoCompletesAndIsFreed<AsyncImageLoader>(*this);
  ExpectALoaderLetGoCompletesAndIsFreed<MusicAsyncImageLoader>(*this);
}

// Many loads at once over both pool workers and as many task threads, each
// loader started again from its own completion: every load completes once,
// in whatever order (the sanitizer build checks that no two threads touch
// the same state unordered).
TEST_F(ImageLoadersTest, TwoHundredLoadsAcrossTheWorkersAndTaskThreads) {
  WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
  WritePicture(u"\\Pictures\\photo.png", Gradient(600, 400));
  // 50 loaders of each kind, each run kRounds times: 50 × 2 × 2 = 200 loads.
  constexpr int kLoaders = 50;
  constexpr int kRounds = 2;
  struct Repeater {
    std::function<bool()> begin;
    int completed = 0;
    int succeeded = 0;
    // Each completion adds its result. Before the last round, it starts the same loader again from
    // inside the completion.
    void Completed(zentrix::SwigScriptObject, int result) {
      ++completed;
      succeeded += result;
      if (completed < kRounds) {
        EXPECT_TRUE(begin());
      }
    }
  };
  std::vector<boost::intrusive_ptr<AsyncImageLoader>> pooled;
  std::vector<boost::intrusive_ptr<MusicAsyncImageLoader>> threaded;
  // Repeaters are held by unique_ptr so the addresses connected to OnComplete stay fixed while the
  // vector grows.
  std::vector<std::unique_ptr<Repeater>> repeaters;
  for (int i = 0; i < kLoaders; ++i) {
    const char16_t* path = i % 2 == 0 ? u"\\Pictures\\strip.png" : u"\\Pictures\\photo.png";
    auto* a = pooled.emplace_back(new AsyncImageLoader).get();
    auto* m = threaded.emplace_back(new MusicAsyncImageLoader).get();
    // Pool loads use resize, music loads use rescale.
    repeaters.push_back(
        std::make_unique<Repeater>(Repeater{[a, path] { return a->BeginLoadFile(path, false, true); }}));
    a->OnComplete.Connect(repeaters.back().get(), &Repeater::Completed);
    repeaters.push_back(
        std::make_unique<Repeater>(Repeater{[m, path] { return m->BeginLoadFile(path, true, false); }}));
    m->OnComplete.Connect(repeaters.back().get(), &Repeater::Completed);
  }
  for (const auto& repeater : repeaters) ASSERT_TRUE(repeater->begin());
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(repeaters.begin(), repeaters.end(), [](const auto& r) { return r->completed == kRounds; });
  }));
  for (const auto& repeater : repeaters) EXPECT_EQ(repeater->succeeded, kRounds);
  // Because of resize, the strip's 128-wide image gives 51200 and the photo's 512-wide image gives
  // 65536.
  for (const auto& loader : pooled)
    EXPECT_EQ(loader->GetTextureCoords().right, loader->GetImage()->GetWidth() == 128 ? 51200 : 65536);
}

}  // namespace
}  // namespace velora::testing
