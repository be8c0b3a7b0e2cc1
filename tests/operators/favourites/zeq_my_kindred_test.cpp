// The carousel: which slot a position shows, what the registry gives it, the
// actions it asks of the favourites program and its change events.
#include "operators/favourites/zeq_my_kindred.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "operators/favourites/debug_line.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "tests/operators/favourites/favourites_fixture.h"

namespace {

namespace names = Velora::Operators::Names;
using namespace Velora::Operator::RVN::MyKindred;

// Counts what an event fired, and keeps the last value.
struct Heard {
  void Fired(unsigned int value) {
    ++count;
    last = value;
  }
  int count = 0;
  unsigned int last = 0;
};

class ZeqMyKindredTest : public velora::testing::FavouritesTest {
 protected:
  // Handles the UI thread's posts until `done`.
  void PumpUntil(const std::function<bool()>& done) {
    // At most 100 single-post rounds, then the assertion, so an event that never comes fails the
    // test instead of hanging it.
    for (int i = 0; i < 100 && !done(); ++i) Pump(1);
    ASSERT_TRUE(done());
  }
};

// The lowest position takes no overflow on its way to a slot.
TEST(SlotOfPositionTest, PositionsShowTheirSlotsAndOthersNone) {
  const struct {
    int position;
    int slot;
  } cases[] = {{0, 0}, {5, 0}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {10, 0}, {-1, 1}, {6, -1}, {7, -1}, {INT32_MIN, 3}};
  for (const auto& c : cases) EXPECT_EQ(SlotOfPosition(c.position), c.slot) << c.position;
}

TEST(ActionCommandLineTest, EachActionHasItsText) {
  const struct {
    int position;
    unsigned int mop;
    const char16_t* line;
  } cases[] = {
      {1, Zorb4_MOP_CALL, u"-open 4 -mop:Call"},
      {0, Zorb4_MOP_ADD, u"-open 0 -mop:open"},
      {2, 11, u"-open 3 -mop:"},
      {3, Zorb4_MOP_SETTINGS, u"-open 2 -mop:Settings"},
      {4, 0xFFFFFFFFu, u"-open 1 -mop:"},
  };
  for (const auto& c : cases) EXPECT_EQ(ActionCommandLine(SlotOfPosition(c.position), c.mop), c.line) << c.position;
}

TEST(DebugLineTest, LinesAreCutWithinTheirBufferAndNeverThroughASurrogatePair) {
  // A line always ends in CR LF. A 300-unit line is cut so that the whole line, CR LF included,
  // fills kDebugLineUnits.
  const std::u16string shortLine = DebugLineText(u"short");
  EXPECT_EQ(shortLine, u"short\r\n");
  const std::u16string longLine = DebugLineText(std::u16string(300, u'a'));
  EXPECT_EQ(longLine.size(), kDebugLineUnits);
  EXPECT_EQ(longLine.substr(longLine.size() - 2), u"\r\n");
  // The pair would straddle the cut: it goes whole.
  const std::u16string paired = std::u16string(253, u'a') + u"\U0001F600" + u"zz";
  // The whole pair is dropped along with what follows it, rather than keeping its first half.
  EXPECT_EQ(DebugLineText(paired), std::u16string(253, u'a') + u"\r\n");
  // All but the last two units become '*': 11 units give 9 stars and "42". A number of two units
  // or fewer is left as it is.
  EXPECT_EQ(MaskedPhone(u"+4912345642"), u"*********42");
  EXPECT_EQ(MaskedPhone(u"42"), u"42");
}

TEST_F(ZeqMyKindredTest, TheSlotsAreReadThroughTheirPositionsAndOnlyWithTheirTypes) {
  SetText(SlotKey(4), u"Name", u"Ann");
  SetText(SlotKey(4), u"Phone", u"0123456742");
  SetNumber(SlotKey(4), u"MissedCallCount", 3);
  // This value was written as a number, so it reads as missing, and position 0 (slot 0) gives an
  // empty name.
  SetNumber(SlotKey(0), u"Name", 7);  // a number where text belongs: missing
  // MessageCount and MicroIconDuration are written as text here. So position 5, also slot 0, gives
  // 0 messages, and the duration gives 4, not 12.
  SetText(SlotKey(0), u"MessageCount", u"9");
  SetText(names::kFavouritesKey, u"MicroIconDuration", u"12");
  SetNumber(names::kFavouritesKey, u"CarouselThreshold", 90);
  SetNumber(names::kFavouritesTodayItemKey, u"Enabled", 1);
  // The capture starts before the carousel is made, so lines logged while it is built and read are
  // caught too.
  ce::DebugOutputCapture debug(true);
  ZeqMyKindred carousel;
  EXPECT_EQ(carousel.GetContactName(1), u"Ann");
  EXPECT_EQ(carousel.GetContactPhone(1), u"0123456742");
  EXPECT_EQ(carousel.GetMissedCallCount(1), 3);
  EXPECT_EQ(carousel.GetContactName(0), u"");
  EXPECT_EQ(carousel.GetUnReadMessagesCount(5), 0);
  EXPECT_EQ(carousel.GetMicroIconDuration(), 4);
  EXPECT_EQ(carousel.GetCarouselThreshold(), 90);
  // MinimizeTimerCount is not written in this test, yet 5 comes back.
  EXPECT_EQ(carousel.GetMinimizedTimerCount(), 5);
  EXPECT_TRUE(carousel.IsVeloraEnabled());
  // A position with no slot reads as empty.
  EXPECT_EQ(carousel.GetContactName(6), u"");
  EXPECT_EQ(carousel.GetNotifications(7), 0);
  const std::u16string text = debug.Text();
  EXPECT_EQ(text.find(u"0123456742"), std::u16string::npos);
  // The 10-unit phone shows only as 8 stars and "42".
  EXPECT_NE(text.find(u"********42"), std::u16string::npos);
}

TEST_F(ZeqMyKindredTest, ReadsCreateNoKey) {
  { ZeqMyKindred carousel; }
  HKEY key = nullptr;
  for (const char16_t* path : {names::kFavouritesKey, names::kFavouritesCustomizedKey, names::kFavouritesAppKey}) {
    // Opening fails for every key, which shows that building and ending a carousel created none of
    // them.
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, &key), ERROR_SUCCESS);
  }
}

TEST_F(ZeqMyKindredTest, ActionsStartTheFavouritesProgramWithTheirCommandLine) {
  SetNumber(names::kFavouritesKey, u"MinimizeTimerCount", 5);
  ZeqMyKindred carousel;
  carousel.NotifyZorb4Service(1, Zorb4_MOP_CALL);
  carousel.NotifyZorb4Service(0, Zorb4_MOP_ADD);
  carousel.NotifyZorb4Service(2, 11);
  carousel.NotifyZorb4Service(6, Zorb4_MOP_CALL);
  // Position 6 has no slot, so its call starts nothing, and only three lines appear. Without
  // ContactCardLaunch set, the started program is \Windows\velora-favourites.exe.
  EXPECT_EQ(Starts(),
            (std::vector<std::string>{"exec \\Windows\\velora-favourites.exe\t-open 4 -mop:Call",
                                      "exec \\Windows\\velora-favourites.exe\t-open 0 -mop:open",
                                      "exec \\Windows\\velora-favourites.exe\t-open 3 -mop:"}));
}

TEST_F(ZeqMyKindredTest, AProgramPathOutsideTheDeviceStartsNothing) {
  // With ContactCardLaunch set, this path climbs out of the device with "..", and the call is
  // refused.
  SetText(names::kFavouritesKey, u"ContactCardLaunch", u"\\..\\..\\bin\\sh");
  ZeqMyKindred carousel;
  carousel.NotifyZorb4Service(1, Zorb4_MOP_CALL);
  EXPECT_TRUE(Starts().empty());
}

TEST_F(ZeqMyKindredTest, OpeningACardMarksItsMissedCallsSeenAndStartsNothing) {
  const struct {
    const char16_t* position;
    const char16_t* sum;
    const char16_t* prevAfter;
    const char16_t* sumAfter;
  } cases[] = {
      {u"17", u"3", u"3", u"0"},
      {u"17", u"0", u"<none>", u"0"},
      {u"17abc", u"12", u"12", u"0"},
      {u"17", u"-4", u"<none>", u"-4"},
  };
  for (const auto& c : cases) {
    // The contact key is deleted before each case, so a MissedCallsPrev left by the last case
    // cannot show.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ContactKey(17).c_str());
    // Pos_2 holds the contact number as text. "17abc" still reads as 17, going by the values it
    // changes.
    SetText(names::kFavouritesAppKey, u"Pos_2", c.position);
    SetText(ContactKey(17), u"MissedCallsSum", c.sum);
    ZeqMyKindred carousel;
    carousel.NotifyZorb4Service(2, Zorb4_MOP_OPEN);
    EXPECT_EQ(Text(ContactKey(17), u"MissedCallsPrev"), c.prevAfter) << ce::Utf16ToUtf8(c.sum);
    EXPECT_EQ(Text(ContactKey(17), u"MissedCallsSum"), c.sumAfter) << ce::Utf16ToUtf8(c.sum);
  }
  EXPECT_TRUE(Starts().empty());
}

TEST_F(ZeqMyKindredTest, AReloadEmptiesAMissingPhoneButKeepsAMissingName) {
  SetText(SlotKey(0), u"Name", u"Bo");
  SetText(SlotKey(0), u"Phone", u"555");
  Heard updates;
  ZeqMyKindred carousel;
  carousel.OnZorb4Update.Connect(&updates, &Heard::Fired);
  // The slot's key goes, and only MissedCallCount comes back. The LastUpdate write below makes the
  // carousel read the slot again: the missing name keeps "Bo", but the missing phone reads as "".
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, SlotKey(0).c_str());
  SetNumber(SlotKey(0), u"MissedCallCount", 1);
  SetNumber(names::kFavouritesKey, u"LastUpdate", 1);
  PumpUntil([&updates] { return updates.count == 1; });
  EXPECT_EQ(updates.last, 1u);
  EXPECT_EQ(carousel.GetContactName(0), u"Bo");
  EXPECT_EQ(carousel.GetContactPhone(0), u"");
  EXPECT_EQ(carousel.GetMissedCallCount(0), 1);
}

TEST_F(ZeqMyKindredTest, TheGizmoFlagIsWrittenOnlyWhenItChanges) {
  // The flag is already 1, so setting it active writes nothing and fires no gizmo event.
  SetNumber(names::kFavouritesCustomizedKey, u"Enabled", 1);
  Heard gizmo;
  Heard sendKeys;
  ZeqMyKindred carousel;
  carousel.OnGizmoStatusUpdate.Connect(&gizmo, &Heard::Fired);
  carousel.OnSendKeyUpdate.Connect(&sendKeys, &Heard::Fired);
  carousel.SetZorb4GizmoActive(true);
  // Reports come in write order: once the send key's event is here, a write
  // of the flag would have been heard before it.
  SetNumber(names::kFavouritesCustomizedKey, u"SendKey", 1);
  PumpUntil([&sendKeys] { return sendKeys.count == 1; });
  EXPECT_EQ(gizmo.count, 0);
  carousel.SetZorb4GizmoActive(false);
  // Going from 1 to false is a change, so the write is heard once.
  PumpUntil([&gizmo] { return gizmo.count == 1; });
  // Starts at 9, so a read that fails cannot pass as 0.
  DWORD stored = 9;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, names::kFavouritesCustomizedKey, u"Enabled", &stored), S_OK);
  EXPECT_EQ(stored, 0u);
}

TEST_F(ZeqMyKindredTest, EachTimeFormatChangeFiresOnceAndTheMinimizeFlagIsReadAgain) {
  Heard formats;
  Heard minimize;
  ZeqMyKindred carousel;
  carousel.OnTimeDateFmtUpdate.Connect(&formats, &Heard::Fired);
  carousel.OnMinimizeModeUpdate.Connect(&minimize, &Heard::Fired);
  EXPECT_FALSE(carousel.GetMinimizedEnabled());
  SetText(u"nls\\overrides", u"STFmt", u"HH:mm");
  // Two format values change, and each fires one event.
  SetText(u"nls\\overrides", u"SSDte", u"dd.MM");
  SetNumber(names::kFavouritesKey, u"MinimizeEnabled", 1);
  // The minimize write comes last, so when its event is heard both format events have already been
  // handled.
  PumpUntil([&minimize] { return minimize.count == 1; });
  EXPECT_EQ(formats.count, 2);
  EXPECT_TRUE(carousel.GetMinimizedEnabled());
}

TEST_F(ZeqMyKindredTest, TheWheelFilterDefaultsToTen) {
  ZeqMyKindred carousel;
  EXPECT_EQ(carousel.GetWheelFilterCount(), 10);
  SetText(names::kFavouritesCustomizedKey, u"WheelMsgFilter", u"3");
  // The carousel already exists and is asked again: the count is read on every call. Text is still
  // ignored, so the answer stays 10.
  EXPECT_EQ(carousel.GetWheelFilterCount(), 10);
  SetNumber(names::kFavouritesCustomizedKey, u"WheelMsgFilter", 3);
  EXPECT_EQ(carousel.GetWheelFilterCount(), 3);
}

// Fails the first registration only.
std::atomic<int> g_registrations{0};
HRESULT FailFirst(HKEY key, const char16_t* subKey, const char16_t* valueName, REGISTRYNOTIFYCALLBACK callback,
                  void* userData, const NOTIFICATIONCONDITION* condition, HREGNOTIFY* notification) {
  // Only the first call fails; every later one goes on to RegistryNotifyCallback with the same
  // arguments.
  if (g_registrations++ == 0) return E_FAIL;
  return RegistryNotifyCallback(key, subKey, valueName, callback, userData, condition, notification);
}

TEST_F(ZeqMyKindredTest, AWatchThatFailsFirstIsRegisteredByItsFirstRetry) {
  g_registrations = 0;
  ce::DebugOutputCapture debug(true);
  ZeqMyKindred carousel(&FailFirst);
  // Seven registrations in all, the failed one included.
  EXPECT_EQ(g_registrations, 7);
  const std::u16string text = debug.Text();
  const std::u16string retry = u"RegistryNotify::Start() error \\Software\\Zeq\\Favourites\\Velora LastUpdate do retry";
  EXPECT_NE(text.find(retry + u"\r\n"), std::u16string::npos);
  // The retry line appears once, and no failed retry is logged.
  EXPECT_EQ(text.find(retry, text.find(retry) + 1), std::u16string::npos);
  EXPECT_EQ(text.find(u"do retry failed"), std::u16string::npos);
  // The retried watch works.
  Heard updates;
  carousel.OnZorb4Update.Connect(&updates, &Heard::Fired);
  SetNumber(names::kFavouritesKey, u"LastUpdate", 2);
  PumpUntil([&updates] { return updates.count == 1; });
  carousel.OnZorb4Update.Disconnect(&updates, &Heard::Fired);
}

TEST_F(ZeqMyKindredTest, APostQueuedForAnEndedCarouselReachesNothing) {
  Heard formats;
  {
    ZeqMyKindred carousel;
    carousel.OnTimeDateFmtUpdate.Connect(&formats, &Heard::Fired);
    SetText(u"nls\\overrides", u"STFmt", u"H:mm");
    // Waits until the format change has been reported, so its post is in the dispatcher's queue
    // when the carousel ends.
    WaitForReportsSoFar();
    // Without a queued post the test would pass without checking anything.
    ASSERT_GE(dispatcher_.QueuedCount(), 1u);
  }
  // A sanitizer build sees a run of the ended object here.
  PumpWaiting();
  EXPECT_EQ(formats.count, 0);
}

}  // namespace
