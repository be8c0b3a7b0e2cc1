/*
 * Exercises ZeqCameraAlbum on a fake device. The album reads a UTF-16 media list at kMediaListPath
 * under kMediaListMutex and keeps the entries whose files exist and are of a kept type, at most 99
 * of them. It makes thumbnails through the imaging kit and an injected frame grabber, dropping
 * entries that fail. The fixture injects the kit, the grabber and a random source returning
 * nextRandom_, so GetRandom can be driven case by case. Launches and CreateProcess calls show up
 * as journal lines, and a derived fixture adds a UI dispatcher loop so registry-signalled updates
 * can be pumped through to OnDBUpdate.
 */
#include "services/media/camera_album/camera_album.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/registry/registry.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "services/media/camera_album/kit_allocation.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/mutex_owner.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/test_deadline.h"

namespace Velora::Services::CameraAlbum {
namespace {

// Writes each code unit low byte first with no byte-order mark, so u'A' becomes 0x41, 0x00.
std::string Utf16File(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::string Narrow(const Velora::string& text) {
  const auto view = text.view();
  return std::string(view.begin(), view.end());
}

std::optional<video_thumbnail::Frame> NoFrame(std::u16string_view, int32_t, int32_t) { return std::nullopt; }

// A 40 × 30 frame of one colour (B, G, R).
std::optional<video_thumbnail::Frame> GreenFrame(std::u16string_view, int32_t, int32_t) {
  // The frame is 24 bits per pixel with rows of 40 × 3 = 120 bytes. The buffer starts zeroed, so
  // only the green byte needs setting.
  video_thumbnail::Frame frame{24, 40, 30, 120, std::vector<uint8_t>(120 * 30)};
  // Starting at byte 1 and stepping by 3 lands on the G of every B, G, R triple.
  for (size_t i = 1; i < frame.bits.size(); i += 3) frame.bits[i] = 255;
  return frame;
}

class CameraAlbumTest : public velora::testing::DeviceTest {
 protected:
  CameraAlbumTest() : kit_(ProgramAllocationHooks()) {}

  std::unique_ptr<ZeqCameraAlbum> MakeAlbum(FrameGrabber grab = &NoFrame) {
    // The random source hands back whatever the test last stored in nextRandom_.
    return std::make_unique<ZeqCameraAlbum>(kit_, std::move(grab), [this] { return nextRandom_; });
  }

  void WriteList(const std::u16string& text) { velora::testing::WriteHostFileBytes(kMediaListPath, Utf16File(text)); }

  void WritePicture(const std::u16string& path, int32_t width = 8, int32_t height = 6) {
    velora::testing::WritePicture(path, velora::testing::Gradient(width, height), imaging::Codec::Jpeg);
  }

  void WriteFile(const std::u16string& path, const std::string& bytes = "x") {
    velora::testing::WriteHostFileBytes(path, bytes);
  }

  std::vector<std::string> Journal() { return ce::ReadJournalLines().value_or(std::vector<std::string>{}); }

  imaging_kit::DeviceImagingKit kit_;
  uint32_t nextRandom_ = 0;
};

// A list line is a path, optionally followed by a ':'-separated number, number and text; missing
// fields read 0 and the empty string. gone.jpg is listed but not on disk, and film.wmv exists but
// is not kept, so three of the five lines survive, in list order.
TEST_F(CameraAlbumTest, EntriesComeFromTheListAndExistingFiles) {
  WritePicture(u"\\p\\a.jpg");
  WriteFile(u"\\p\\clip.MP4");
  WriteFile(u"\\p\\film.wmv");
  WriteFile(u"\\p\\one.gif",
            std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00,", 14) + std::string(8, '\0') +
                std::string("\x00\x02\x01\x00\x00;", 6));
  WriteList(u"\\p\\a.jpg:1:2:x\n\\p\\clip.MP4\n\\p\\film.wmv:3\n\\p\\gone.jpg:4\n\\p\\one.gif:5:6:t\n");
  auto album = MakeAlbum();
  EXPECT_TRUE(album->Init(ZeqCameraAlbum::kWatchAlbum));
  struct Expected {
    const char* path;
    int32_t type;
    bool playable;
    int32_t value0, value1;
    const char* text;
  };
  const Expected expected[] = {
      {"\\p\\a.jpg", kStillPicture, false, 1, 2, "x"},
      {"\\p\\clip.MP4", kVideo, true, 0, 0, ""},
      {"\\p\\one.gif", kGif, false, 5, 6, "t"},
  };
  ASSERT_EQ(album->GetImageCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Narrow(album->GetImageFilePath(i)), expected[i].path) << i;
    EXPECT_EQ(album->GetImageFileType(i), expected[i].type) << i;
    EXPECT_EQ(album->IsItemPlayable(i), expected[i].playable) << i;
    // Properties 0 and 1 are the line's two numbers and property 2 is its text. Asked the other
    // way round, the text reads as 0 and a number as an empty string.
    EXPECT_EQ(album->GetItemPropertyAsInt(0, i), expected[i].value0) << i;
    EXPECT_EQ(album->GetItemPropertyAsInt(1, i), expected[i].value1) << i;
    EXPECT_EQ(album->GetItemPropertyAsInt(2, i), 0) << i;
    EXPECT_EQ(Narrow(album->GetItemPropertyAsString(2, i)), expected[i].text) << i;
    EXPECT_EQ(Narrow(album->GetItemPropertyAsString(0, i)), "") << i;
  }
  EXPECT_EQ(album->GetEnableSlideshow(), 1);
  EXPECT_TRUE(album->IsDBExists());
  // -1 and the count itself lie outside the list: they give an empty path, type -1, not playable
  // and 0.
  for (const int32_t outside : {-1, 3}) {
    EXPECT_EQ(Narrow(album->GetImageFilePath(outside)), "");
    EXPECT_EQ(album->GetImageFileType(outside), -1);
    EXPECT_FALSE(album->IsItemPlayable(outside));
    EXPECT_EQ(album->GetItemPropertyAsInt(0, outside), 0);
  }
}

TEST_F(CameraAlbumTest, AtMostNinetyNineEntriesAreKept) {
  std::u16string list;
  for (int i = 0; i < 150; ++i) {
    // The names run vAa, vAb and so on up to vFt (149 / 26 = 5, 149 % 26 = 19). That makes 150
    // distinct existing files, of which only the first 99 are kept.
    const std::u16string path = u"\\p\\v" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".mp4";
    WriteFile(path);
    list += path + u"\n";
  }
  WriteList(list);
  auto album = MakeAlbum();
  album->Init(ZeqCameraAlbum::kWatchAlbum);
  EXPECT_EQ(album->GetImageCount(), 99);
  EXPECT_EQ(album->GetEnableSlideshow(), 0) << "videos only";
}

// The indexer holding the list beyond five seconds: the read fails and the
// old entries stay. Once the holder is dead the list is read.
TEST_F(CameraAlbumTest, TheIndexersMutexKeepsTheOldListUntilItsHolderIsGone) {
  WriteFile(u"\\p\\a.mp4");
  WriteFile(u"\\p\\b.mp4");
  WriteList(u"\\p\\a.mp4\n");
  // Both holders are forked before the album opens the mutex.
  velora::testing::MutexOwner indexer(kMediaListMutex);
  // indexer has taken the mutex; again is created without taking it and takes it only later.
  ASSERT_EQ(indexer.result(), static_cast<DWORD>(WAIT_OBJECT_0));
  velora::testing::MutexOwner again(kMediaListMutex, false);
  auto album = MakeAlbum();
  ce::DebugOutputCapture quiet(true);
  // Init waits up to kMutexWait on the held mutex, gives up and keeps its empty list.
  album->Init(ZeqCameraAlbum::kWatchAlbum);
  EXPECT_EQ(album->GetImageCount(), 0) << "held from the start";
  // Killing the holder abandons the mutex. The next wait still gets it, and the one-entry list is
  // read.
  indexer.Kill();
  album->MainThreadDBUpdate(1);
  EXPECT_EQ(album->GetImageCount(), 1) << "abandoned by its holder";
  WriteList(u"\\p\\a.mp4\n\\p\\b.mp4\n");
  // again now holds the mutex while the list names two files, so the update waits out the full
  // kMutexWait, times out and keeps count 1.
  ASSERT_EQ(again.Take(), static_cast<DWORD>(WAIT_OBJECT_0));
  const auto start = std::chrono::steady_clock::now();
  album->MainThreadDBUpdate(1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(AlbumModule::kMutexWait));
  EXPECT_EQ(album->GetImageCount(), 1) << "the old list is kept";
}

// An entry whose thumbnail cannot be made is dropped and the next one's
// thumbnail returned in its place.
TEST_F(CameraAlbumTest, AFailingThumbnailGivesTheNextEntry) {
  WritePicture(u"\\p\\good.jpg", 64, 48);
  WriteFile(u"\\p\\broken.jpg", "not a picture");
  WriteFile(u"\\p\\broken.mp4");
  WriteFile(u"\\p\\clip.mp4");
  WriteList(u"\\p\\broken.jpg\n\\p\\broken.mp4\n\\p\\good.jpg\n\\p\\clip.mp4\n");
  int grabs = 0;
  auto album = MakeAlbum([&grabs](std::u16string_view path, int32_t w, int32_t h) {
    ++grabs;
    // Only clip.mp4 yields a frame; broken.mp4 gets nullopt.
    return path == u"\\p\\clip.mp4" ? GreenFrame(path, w, h) : std::nullopt;
  });
  ce::DebugOutputCapture quiet(true);
  album->Init(ZeqCameraAlbum::kWatchAlbum);
  ASSERT_EQ(album->GetImageCount(), 4);
  // Asking for index 0 tries broken.jpg, then broken.mp4, and drops both. It then returns
  // good.jpg's 256 × 256 thumbnail with its real 64 × 48 size, so the count falls from 4 to 2.
  const nuvex::Image& first = album->GetThumbnailImage(0);
  EXPECT_EQ(first.GetWidth(), 256);
  EXPECT_EQ(first.GetHeight(), 256);
  EXPECT_EQ(album->GetActualWidth(), 64);
  EXPECT_EQ(album->GetActualHeight(), 48);
  EXPECT_EQ(album->GetImageCount(), 2);
  EXPECT_EQ(Narrow(album->GetImageFilePath(0)), "\\p\\good.jpg");
  const nuvex::Image& video = album->GetThumbnailImage(1);
  EXPECT_EQ(video.GetWidth(), 256);
  EXPECT_EQ(album->GetActualWidth(), 320);
  EXPECT_EQ(album->GetActualHeight(), 240);
  // One grab for broken.mp4 and one for clip.mp4; no grab is repeated.
  EXPECT_EQ(grabs, 2);
  EXPECT_EQ(album->GetThumbnailImage(2).GetWidth(), 0) << "outside the list";
  // Deleting good.jpg makes index 0 fail on the next call, so it is dropped and clip.mp4 takes its
  // place, leaving one entry.
  std::filesystem::remove(*ce::MapPath(u"\\p\\good.jpg"));
  EXPECT_EQ(album->GetThumbnailImage(0).GetWidth(), 256) << "a deleted file gives the next entry";
  EXPECT_EQ(album->GetImageCount(), 1);
}

TEST_F(CameraAlbumTest, AnUnknownModeReadsTheListAndStartsNothing) {
  WriteFile(u"\\p\\a.mp4");
  WriteList(u"\\p\\a.mp4\n");
  auto album = MakeAlbum();
  // Mode 3 is neither known mode: Init answers false yet has read the list, and nothing is
  // launched.
  EXPECT_FALSE(album->Init(3));
  EXPECT_EQ(album->GetImageCount(), 1);
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(album->Init(ZeqCameraAlbum::kStartIndexer));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"launch \\Windows\\velora-media-indexer.exe"}));
}

TEST_F(CameraAlbumTest, RandomNumbersStayInTheirRange) {
  struct Case {
    int32_t low, high;
    uint32_t random;
    int32_t result;
  };
  // Per these cases the result is low + random % (high − low + 1), computed unsigned, with a range
  // of 0 answering low. For 1..6, 6 % 6 = 0 gives 1. For −3..3, 10 % 7 = 3 gives 0. For 5..4 the
  // range is 0. The full int32 range, 2^32, wraps to 0. For 10..2 the range is 2^32 − 7, and 3 %
  // that = 3 gives 13.
  const Case cases[] = {
      {1, 6, 0, 1},
      {1, 6, 5, 6},
      {1, 6, 6, 1},
      {-3, 3, 10, 0},
      {5, 4, 12345, 5},
      {0, 0, 99, 0},                         // high = low - 1: an empty range answers low
      {INT32_MIN, INT32_MAX, 7, INT32_MIN},  // the same range, wrapped round
      {10, 2, 3, 13},                        // high below low: an unsigned range, as the phone computed it
  };
  auto album = MakeAlbum();
  ce::DebugOutputCapture quiet(true);
  for (const Case& c : cases) {
    nextRandom_ = c.random;
    EXPECT_EQ(album->GetRandom(c.low, c.high), c.result) << c.low << ".." << c.high << " r " << c.random;
  }
}

TEST_F(CameraAlbumTest, CreateProcessSplitsItsArgumentsAndUsesNoShell) {
  auto album = MakeAlbum();
  ce::DebugOutputCapture quiet(true);
  // The quotes keep the path with a space as one argument, and "; rm" arrives as two plain
  // arguments. The journal separates arguments with tabs and shows each backslash inside an
  // argument doubled.
  album->CreateProcess(u"\\Windows\\viewer.exe", u"-open \"\\My Documents\\a b.jpg\" ; rm");
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"exec \\Windows\\viewer.exe\t-open\t\\\\My Documents\\\\a b.jpg\t;\trm"}));
}

class CameraAlbumUpdateTest : public CameraAlbumTest {
 protected:
  // The UI loop on dispatcher_ exists only from SetUp to TearDown; the albums' queued updates run
  // while a test pumps it.
  void SetUp() override { loop_.emplace(dispatcher_); }
  void TearDown() override { loop_.reset(); }

  void BumpUpdate() {
    // The counter is static, so every bump, across tests too, writes a value the key did not hold
    // before.
    static DWORD value = 0;
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, AlbumProgramKey().c_str(), u"as_update", ++value), S_OK);
  }

  Dispatcher dispatcher_;
  std::optional<velora::testing::UiDispatcherLoop> loop_;
};

struct UpdateCounter {
  void Updated(int n) {
    ++count;
    last = n;
  }
  int count = 0;
  int last = 0;
};

// The second album, still watching, is the sentinel: once it has seen a
// change, the first would have seen it too.
TEST_F(CameraAlbumUpdateTest, ChangesReloadUntilDeInit) {
  WriteFile(u"\\p\\a.mp4");
  WriteFile(u"\\p\\b.mp4");
  WriteList(u"\\p\\a.mp4\n");
  auto stopped = MakeAlbum();
  auto watching = MakeAlbum();
  ASSERT_TRUE(stopped->Init(ZeqCameraAlbum::kStartIndexer));
  ASSERT_TRUE(watching->Init(ZeqCameraAlbum::kStartIndexer));
  UpdateCounter stoppedUpdates;
  UpdateCounter watchingUpdates;
  stopped->OnDBUpdate.Connect(&stoppedUpdates, &UpdateCounter::Updated);
  watching->OnDBUpdate.Connect(&watchingUpdates, &UpdateCounter::Updated);

  WriteList(u"\\p\\a.mp4\n\\p\\b.mp4\n");
  BumpUpdate();
  // Pump the UI loop until both albums have seen the first change.
  ASSERT_TRUE(velora::testing::PumpUntil([&] { return watchingUpdates.count == 1 && stoppedUpdates.count == 1; }));
  EXPECT_EQ(stopped->GetImageCount(), 2);
  EXPECT_EQ(stoppedUpdates.last, 1);

  // After DeInit the stopped album neither reloads nor raises OnDBUpdate, which the watching
  // album's second event shows would have had time to happen.
  stopped->DeInit();
  WriteList(u"\\p\\a.mp4\n");
  BumpUpdate();
  ASSERT_TRUE(velora::testing::PumpUntil([&] { return watchingUpdates.count == 2; }));
  EXPECT_EQ(watching->GetImageCount(), 1);
  EXPECT_EQ(stoppedUpdates.count, 1) << "no event after DeInit";
  EXPECT_EQ(stopped->GetImageCount(), 2) << "no reload after DeInit";
}

// The update is queued for the UI thread when the album goes: the queued
// call is dropped unrun (an address-sanitizer build would see a call into
// the freed album).
TEST_F(CameraAlbumUpdateTest, ADestroyedAlbumIsNeverCalled) {
  WriteFile(u"\\p\\a.mp4");
  WriteList(u"\\p\\a.mp4\n");
  auto album = MakeAlbum();
  ASSERT_TRUE(album->Init(ZeqCameraAlbum::kStartIndexer));
  BumpUpdate();
  const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
  while (dispatcher_.QueuedCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(dispatcher_.QueuedCount(), 1u);
  ce::DebugOutputCapture capture(true);
  album.reset();
  // Draining the queue must not run the dropped call, so no debug line may name
  // MainThreadDBUpdate.
  ASSERT_TRUE(velora::testing::PumpUntil([&] { return dispatcher_.QueuedCount() == 0; }));
  EXPECT_EQ(capture.Text().find(u"MainThreadDBUpdate"), std::u16string::npos);
}

}  // namespace
}  // namespace Velora::Services::CameraAlbum
