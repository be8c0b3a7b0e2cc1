/*
 * Tests the engine's global life cycle: nuvexInitialize succeeds only while the engine is down,
 * and the hashed-paths name can be chosen only before initialising. nuvexDeinitialize clears that
 * name. A GLESStage accepts a window only once the engine runs, and never a null one.
 */
#include "platform/nuvex/engine.h"

#include <gtest/gtest.h>

#include "platform/nuvex/stage.h"

namespace {

class EngineLifeCycleTest : public ::testing::Test {
 protected:
  // Shuts the engine down after each test so the next one starts uninitialised; this call also
  // follows tests that already deinitialised themselves.
  ~EngineLifeCycleTest() override { nuvexDeinitialize(); }
};

// A made-up non-null handle; the tests only compare it and tell it apart from null.
HWND SomeWindow() { return reinterpret_cast<HWND>(uintptr_t{1}); }

TEST_F(EngineLifeCycleTest, InitialisesOnceUntilDeinitialised) {
  EXPECT_FALSE(nuvex::IsEngineInitialized());
  EXPECT_TRUE(nuvexInitialize());
  EXPECT_FALSE(nuvexInitialize());
  EXPECT_TRUE(nuvex::IsEngineInitialized());
  nuvexDeinitialize();
  EXPECT_FALSE(nuvex::IsEngineInitialized());
  EXPECT_TRUE(nuvexInitialize());
}

TEST_F(EngineLifeCycleTest, HashedPathsAreChosenOnlyBeforeInitialisation) {
  EXPECT_EQ(nuvexInitializeHashPaths(nullptr), 0);
  EXPECT_EQ(nuvexInitializeHashPaths(u""), 0);
  EXPECT_NE(nuvexInitializeHashPaths(u"velora"), 0);
  EXPECT_EQ(nuvex::HashedPathsName(), u"velora");

  ASSERT_TRUE(nuvexInitialize());
  EXPECT_EQ(nuvexInitializeHashPaths(u"other"), 0);
  EXPECT_EQ(nuvex::HashedPathsName(), u"velora");

  nuvexDeinitialize();
  EXPECT_EQ(nuvex::HashedPathsName(), u"");
  EXPECT_NE(nuvexInitializeHashPaths(u"other"), 0);
}

TEST_F(EngineLifeCycleTest, TheStageNeedsTheEngineAndAWindow) {
  nuvex::GLESStage stage;
  EXPECT_FALSE(stage.Initialize(SomeWindow()));
  EXPECT_FALSE(stage.IsInitialized());
  ASSERT_TRUE(nuvexInitialize());
  EXPECT_FALSE(stage.Initialize(nullptr));
  EXPECT_FALSE(stage.IsInitialized());
  EXPECT_TRUE(stage.Initialize(SomeWindow()));
  EXPECT_TRUE(stage.IsInitialized());
  EXPECT_EQ(stage.GetWindow(), SomeWindow());
}

}  // namespace
