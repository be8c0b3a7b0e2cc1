/*
 * Checks that a hook set with ce::SetIdleHook runs only when GetMessageW finds the queue empty,
 * and that a message it posts, then its PostQuitMessage(4), end the loop with wParam 4.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/windows/idle_hook.h"
#include "platform/ce/windows/windows.h"

namespace {

TEST(IdleHookTest, RunsOnlyOnceTheQueueHasNothingLeftAndMayEndTheLoop) {
  std::vector<UINT> seen;
  int idles = 0;
  ce::SetIdleHook([&] {
    ++idles;
    // The first idle run posts another message, so the loop must deliver it before the hook runs a
    // second time.
    if (idles == 1) PostMessageW(nullptr, WM_USER + 2, 0, 0);
    if (idles == 2) PostQuitMessage(4);
  });
  PostMessageW(nullptr, WM_USER + 1, 0, 0);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0)) seen.push_back(message.message);
  // Clears the hook, which holds references to these locals, before they go out of scope.
  ce::SetIdleHook(nullptr);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(message.wParam, 4u);
  EXPECT_EQ(idles, 2);
}

}  // namespace
