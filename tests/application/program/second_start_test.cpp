// A second start of the shell (the test holds the name "Velora", so every
// start is one) hands its command line over to a shell whose window comes
// only after the second start began looking, exactly once; with no shell at
// all it ends within its wait and says that no shell took it.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/kernel/handles.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/kernel/object_names.h"
#include "platform/ce/last_error.h"
#include "tests/application/program/program_fixture.h"
#include "tests/application/program/stand_in_shell.h"
#include "tests/support/process_status.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::RunProgram;

// What a second start waits in all for a shell to take its command line.
constexpr auto kHandOverWait = std::chrono::milliseconds(5000);

class SecondStartTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    mutex_ = CreateMutexW(nullptr, FALSE, u"Velora");
    ASSERT_NE(mutex_, nullptr);
    ASSERT_EQ(GetLastError(), 0u);
  }

  void TearDown() override { CloseHandle(mutex_); }

  // The file a start keeps open once it has joined the name "Velora", just
  // before it looks for the running shell.
  static std::filesystem::path JoinedNameFile() {
    return *ce::PrivateRunFolder("mutexes") / (ce::EscapedObjectName(u"Velora") + ".owner");
  }

  HANDLE mutex_ = nullptr;
};

TEST_F(SecondStartTest, AShellWindowThatComesAfterTheStartTakesItsCommandLineOnce) {
  ChildProcess second(Velora({"--switchtopage", "Velora://favourites.page"}));
  ASSERT_TRUE(velora::testing::PollUntil([&] {
    return velora::testing::HasFileOpen(second.pid(), JoinedNameFile()) || !second.Running();
  }));
  ASSERT_TRUE(second.Running()) << second.ErrorOutput();

  velora::testing::StandInShell firstInstance;
  const ProcessResult ended = second.Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.err.find("No running shell"), std::string::npos) << ended.err;
  const std::vector<velora::testing::HandedOver> received = firstInstance.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, u"--switchtopage Velora://favourites.page");
}

struct WithoutShell {
  std::vector<std::string> arguments;
  const char* said;
};

class SecondStartWithoutShellTest : public SecondStartTest, public ::testing::WithParamInterface<WithoutShell> {};

TEST_P(SecondStartWithoutShellTest, ItEndsAfterItsWaitAndSaysNoShellTookItsCommandLine) {
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult second = RunProgram(Velora(GetParam().arguments));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.err.find(GetParam().said), std::string::npos) << second.err;
  EXPECT_GE(took, kHandOverWait) << "it looked again for its whole wait";
  EXPECT_LT(took, velora::testing::TestDeadline());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondStartWithoutShellTest,
    ::testing::Values(WithoutShell{{"--switchtopage", "Velora://favourites.page"},
                                   "No running shell took the command line \"--switchtopage "
                                   "Velora://favourites.page\": none came up within 5000 ms\n"},
                      WithoutShell{{}, "No running shell took the command line \"\": none came up within 5000 ms\n"}));

}  // namespace
