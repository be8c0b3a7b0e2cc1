// Icon handles are device-wide: a handle made in one process names the same
// picture in another.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/icons/icons.h"
#include "tests/support/device_fixture.h"
#include "tests/support/stopped_lock_holder.h"

namespace {

using IconsTest = velora::testing::DeviceTest;

TEST_F(IconsTest, APathKeepsItsHandleAndAHandleItsPath) {
  const HICON mail = ce::IconForPicture(u"\\Windows\\Icons\\mail.png");
  const HICON clock = ce::IconForPicture(u"\\Windows\\Icons\\clock.png");
  ASSERT_NE(mail, nullptr);
  ASSERT_NE(clock, nullptr);
  EXPECT_NE(mail, clock);
  EXPECT_EQ(ce::IconForPicture(u"\\Windows\\Icons\\mail.png"), mail);
  EXPECT_LE(reinterpret_cast<uintptr_t>(clock), uintptr_t{0xFFFFFFFF});
  EXPECT_EQ(ce::IconPicture(clock), u"\\Windows\\Icons\\clock.png");
}

TEST_F(IconsTest, AHandleMadeInAnotherProcessNamesItsPicture) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ce::IconForPicture(u"\\a.png")));
    _exit(write(pipeEnds[1], &value, sizeof value) == sizeof value ? 0 : 1);
  }
  close(pipeEnds[1]);
  uint32_t value = 0;
  ASSERT_EQ(read(pipeEnds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ce::IconPicture(reinterpret_cast<HICON>(uintptr_t{value})), u"\\a.png");
}

TEST_F(IconsTest, HandlesNeverGivenOutNameNothing) {
  ce::IconForPicture(u"\\a.png");
  for (const uintptr_t value : {uintptr_t{0}, uintptr_t{0x20001}, uintptr_t{0x20004}, uintptr_t{0xFFFFFFFF}}) {
    EXPECT_EQ(ce::IconPicture(reinterpret_cast<HICON>(value)), std::nullopt) << value;
  }
}

// A process stopped while it holds the table's lock costs a new picture its
// handle for the while, not the pictures this process already knows.
TEST_F(IconsTest, AStoppedHolderOfTheTableCostsANewPictureItsHandleOnly) {
  const HICON mail = ce::IconForPicture(u"\\mail.png");
  ASSERT_NE(mail, nullptr);
  velora::testing::StoppedLockHolder holder(ce::RunDirectory() / "icons.lock");
  ASSERT_TRUE(holder.held());
  const ce::DebugOutputCapture debug(true);
  HICON clock = nullptr;
  EXPECT_TRUE(holder.ReturnsWhileHeld([&] { clock = ce::IconForPicture(u"\\clock.png"); }));
  EXPECT_EQ(clock, nullptr);
  EXPECT_EQ(ce::IconForPicture(u"\\mail.png"), mail);
  EXPECT_EQ(ce::IconPicture(mail), u"\\mail.png");

  holder.Kill();
  clock = ce::IconForPicture(u"\\clock.png");
  EXPECT_NE(clock, nullptr);
  EXPECT_NE(clock, mail);
}

}  // namespace
