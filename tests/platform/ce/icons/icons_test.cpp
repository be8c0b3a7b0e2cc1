// Icon handles are device-wide: a handle made in one process names the same
// picture in another.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/ce/icons/icons.h"
#include "tests/support/device_fixture.h"

namespace {

using IconsTest = velora::testing::DeviceTest;

// The same path always gives back the same handle and two paths give two handles. Each handle's
// value fits in 32 bits, which the next test relies on to carry one between processes as a
// uint32_t.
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

// The parent never asks for "\a.png" itself. Its look-up can succeed only if the handle table the
// child filled is shared across processes, not copied at fork.
TEST_F(IconsTest, AHandleMadeInAnotherProcessNamesItsPicture) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ce::IconForPicture(u"\\a.png")));
    // _exit keeps the child from returning into the test runner. Its status is 0 only when all
    // four bytes were written.
    _exit(write(pipeEnds[1], &value, sizeof value) == sizeof value ? 0 : 1);
  }
  // The parent drops its own write end so that a read sees end of file, not a block, if the child
  // dies before writing.
  close(pipeEnds[1]);
  uint32_t value = 0;
  ASSERT_EQ(read(pipeEnds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ce::IconPicture(reinterpret_cast<HICON>(uintptr_t{value})), u"\\a.png");
}

TEST_F(IconsTest, HandlesNeverGivenOutNameNothing) {
  ce::IconForPicture(u"\\a.png");
  // These values come after one handle has been made, so the table is not empty, and still none of
  // them finds a picture.
  for (const uintptr_t value : {uintptr_t{0}, uintptr_t{0x20001}, uintptr_t{0x20004}, uintptr_t{0xFFFFFFFF}}) {
    EXPECT_EQ(ce::IconPicture(reinterpret_cast<HICON>(value)), std::nullopt) << value;
  }
}

// Paths are compared exactly, whatever their length.
TEST_F(IconsTest, PathsThatDifferOnlyInCaseOrPastAFileNamesLengthKeepTheirOwnHandles) {
  // The two paths are 605 and 606 characters long, differing only by one more 'd' far past 600
  // characters.
  const std::u16string deep = u"\\" + std::u16string(600, u'd') + u".png";
  const std::u16string deeper = u"\\" + std::u16string(601, u'd') + u".png";
  const HICON lower = ce::IconForPicture(u"\\m.png");
  const HICON upper = ce::IconForPicture(u"\\M.png");
  const HICON deepIcon = ce::IconForPicture(deep);
  const HICON deeperIcon = ce::IconForPicture(deeper);
  // The set holds five members only if the four handles all differ and none of them is null.
  const std::set<HICON> icons{lower, upper, deepIcon, deeperIcon, nullptr};
  EXPECT_EQ(icons.size(), 5u);
  EXPECT_EQ(ce::IconPicture(deepIcon), deep);
  EXPECT_EQ(ce::IconForPicture(deeper), deeperIcon);
  EXPECT_EQ(ce::IconPicture(upper), u"\\M.png");
}

}  // namespace
