// The sample pictures page with the shell and velora-device as separate
// processes: a picture put on the phone is loaded for a texture when the
// page is shown, and Enter writes a smaller copy of it.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";
constexpr char kSample[] = "\\My Documents\\My Pictures\\sample.jpg";
constexpr char kCopy[] = "\\My Documents\\My Pictures\\sample-small.png";

class PicturesProgramTest : public velora::testing::ProgramTest {};

TEST_F(PicturesProgramTest, ThePageLoadsThePictureAndEnterWritesASmallerCopy) {
  ASSERT_EQ(Device({"picture", "make", kSample, "1600", "1200"}).exitCode, 0);
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://pictures.page"})).exitCode, 0);
  // 1600 × 1200 comes to 512 × 384 on a 512 × 512 texture.
  ASSERT_TRUE(shell.WaitForErrorOutput("pictures: loaded 1 u=1.0000 v=0.7500\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://pictures.page")) << shell.ErrorOutput();
  ASSERT_EQ(Device({"send", "key", "13"}).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("pictures: resized 1\n")) << shell.ErrorOutput();
  const auto info = Device({"picture", "info", kCopy});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out, "320\t240\timage/png\n");
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(PicturesProgramTest, WithoutThePictureTheLoadCompletesWithZero) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://pictures.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("pictures: loaded 0 u=0.0000 v=0.0000\n")) << shell.ErrorOutput();
  EXPECT_EQ(Device({"picture", "info", kSample}).exitCode, 1);
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
