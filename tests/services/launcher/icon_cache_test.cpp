// The icon cache on its own: which path goes when a put makes one too many,
// after each way of using the paths kept.
#include "services/launcher/icon_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Zeq::Services::Launcher::IconCache;
using Zeq::Services::Launcher::IconPixels;

// One step taken on the cache between the three first puts and the put of "d".
struct Step {
  enum { Use, Put } what;
  std::u16string path;
};

// A run of steps and the one path that putting a fourth path must push out.
struct EvictionCase {
  const char* label;
  std::vector<Step> steps;  // after putting "a", "b", "c" in that order
  std::u16string evicted;   // by putting "d" next
};

class IconCacheTest : public ::testing::TestWithParam<EvictionCase> {};

// The capacity of 3 is full after "a", "b" and "c", so "d" always evicts exactly one path.
TEST_P(IconCacheTest, TheLeastRecentlyUsedMakesRoom) {
  IconCache cache(3);
  for (const char16_t* path : {u"a", u"b", u"c"}) cache.Put(path, IconPixels::Map(1, 1));
  for (const Step& step : GetParam().steps) {
    if (step.what == Step::Use) {
      // Using a kept path returns its pixels and makes it the most recently used.
      EXPECT_NE(cache.Use(step.path), nullptr);
    } else {
      // Putting a path already kept replaces its pixels and renews it, without adding an entry.
      cache.Put(step.path, IconPixels::Map(2, 2));
    }
  }
  ASSERT_EQ(cache.Size(), 3u);
  cache.Put(u"d", IconPixels::Map(1, 1));
  EXPECT_EQ(cache.Size(), 3u);
  // For example, in AllUsedInTurn the uses of "c", "b", "a" leave "c" least recently used, so "d"
  // evicts it; putting "a" again makes "b" the oldest.
  EXPECT_FALSE(cache.Contains(GetParam().evicted));
  for (const char16_t* path : {u"a", u"b", u"c", u"d"}) {
    if (path != GetParam().evicted) {
      EXPECT_TRUE(cache.Contains(path)) << GetParam().label;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Uses, IconCacheTest,
    ::testing::Values(EvictionCase{"NothingUsed", {}, u"a"}, EvictionCase{"TheOldestUsed", {{Step::Use, u"a"}}, u"b"},
                      EvictionCase{"AllUsedInTurn", {{Step::Use, u"c"}, {Step::Use, u"b"}, {Step::Use, u"a"}}, u"c"},
                      EvictionCase{"TheOldestPutAgain", {{Step::Put, u"a"}}, u"b"}),
    [](const ::testing::TestParamInfo<EvictionCase>& info) { return std::string(info.param.label); });

// A capacity of 2 leaves room, so no eviction interferes with the checks below.
TEST(IconCacheKeys, APathPutAgainKeepsTheNewPixelsOnceAndKeysAreCaseSensitive) {
  IconCache cache(2);
  cache.Put(u"\\A.lnk", IconPixels::Map(1, 1));
  cache.Put(u"\\A.lnk", IconPixels::Map(3, 3));
  EXPECT_EQ(cache.Size(), 1u);
  ASSERT_NE(cache.Use(u"\\A.lnk"), nullptr);
  // Width 3 shows that the second put's pixels replaced the first's.
  EXPECT_EQ(cache.Use(u"\\A.lnk")->Width(), 3);
  // Keys differ by case, so "\a.lnk" is not found.
  EXPECT_EQ(cache.Use(u"\\a.lnk"), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
  // After Clear, a path that was kept is no longer found.
  EXPECT_EQ(cache.Use(u"\\A.lnk"), nullptr);
}

}  // namespace
