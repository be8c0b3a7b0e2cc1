#include "foundation/base/exit_handlers.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

std::vector<std::string>& ExitCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void AnnounceExit(const Velora::ExitHandler& handler) {
  ExitCalls().push_back(std::string("announce ") + handler.name);
}

template <char Name>
void EndOne() {
  ExitCalls().push_back(std::string("run ") + Name);
}

// Registers `d` while it runs, as a handler that first builds another
// object that lives until exit would.
void EndRegisteringAnother() {
  ExitCalls().push_back("run c");
  Velora::RegisterExitHandler({"d", &EndOne<'d'>});
}

TEST(ExitHandlersTest, RunLastRegisteredFirstWithThoseRegisteredOnTheWayAndOnlyOnce) {
  Velora::RunExitHandlers(nullptr);  // whatever earlier tests of the program left
  ExitCalls().clear();
  Velora::RegisterExitHandler({"a", &EndOne<'a'>});
  Velora::RegisterExitHandler({"b", &EndOne<'b'>});
  Velora::RegisterExitHandler({"c", &EndRegisteringAnother});
  EXPECT_TRUE(ExitCalls().empty()) << "nothing runs before the exit";

  Velora::RunExitHandlers(&AnnounceExit);
  EXPECT_THAT(ExitCalls(),
              ElementsAre("announce c", "run c", "announce d", "run d", "announce b", "run b", "announce a", "run a"));

  Velora::RunExitHandlers(&AnnounceExit);
  EXPECT_EQ(ExitCalls().size(), 8u) << "each handler runs once";
}

}  // namespace
