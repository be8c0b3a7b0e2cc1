/*
 * Tests locale lookup: GetLocaleIDByLCID maps a Windows language identifier onto one of the
 * engine's locales, falling back to en-us, and Locale answers its strings by exact key. The last
 * test checks that ResourceCache is one shared instance that keeps each persistent texture path
 * once, in the order first added, until Destroy empties it.
 */
#include "platform/nuvex/locale.h"

#include <gtest/gtest.h>

#include "platform/nuvex/resource_cache.h"

namespace {

// An identifier, the locale name it should map to, and the identifier the engine keeps for it.
struct LcidCase {
  uint32_t lcid;
  const char16_t* name;
  uint32_t engineLcid;
};

class LocaleIdTest : public ::testing::TestWithParam<LcidCase> {};

TEST_P(LocaleIdTest, MapsTheLanguageIdentifier) {
  const auto id = nuvex::LocaleID::GetLocaleIDByLCID(GetParam().lcid);
  EXPECT_EQ(id.GetName(), GetParam().name);
  EXPECT_EQ(id.GetLCID(), GetParam().engineLcid);
}

// 0x10407 carries sort bits above the low 16, which are dropped; an identifier without a locale of
// its own, 0 included, becomes en-us.
INSTANTIATE_TEST_SUITE_P(Identifiers, LocaleIdTest,
                         ::testing::Values(LcidCase{0x0409, u"en-us", 0x0409}, LcidCase{0x0407, u"de-de", 0x0407},
                                           LcidCase{0x040C, u"fr-fr", 0x040C}, LcidCase{0x0410, u"it-it", 0x0410},
                                           LcidCase{0x0C0A, u"es-es", 0x0C0A}, LcidCase{0x0804, u"zh-cn", 0x0804},
                                           // German with phone-book sorting: the sort bits do not count.
                                           LcidCase{0x10407, u"de-de", 0x0407},
                                           // Japanese, British English, Spanish (traditional sort): unknown.
                                           LcidCase{0x0411, u"en-us", 0x0409}, LcidCase{0x0809, u"en-us", 0x0409},
                                           LcidCase{0x040A, u"en-us", 0x0409}, LcidCase{0, u"en-us", 0x0409}));

TEST(LocaleTest, AnswersTheStringOrNothing) {
  const nuvex::Locale locale(u"de-de", {{u"Title", u"Startseite"}});
  EXPECT_EQ(locale.GetName(), u"de-de");
  EXPECT_EQ(locale.GetString(u"Title"), u"Startseite");
  // Keys must match case for case.
  EXPECT_EQ(locale.GetString(u"title"), u"");
  EXPECT_EQ(locale.GetString(u"Missing"), u"");
}

TEST(ResourceCacheTest, KeepsEachPersistentTextureOnceUntilDestroyed) {
  auto& cache = nuvex::ResourceCache::Instance();
  cache.AddPersistentTexture(u"\\Program Files\\Velora\\a.png");
  cache.AddPersistentTexture(u"\\Program Files\\Velora\\b.png");
  cache.AddPersistentTexture(u"\\Program Files\\Velora\\a.png");
  EXPECT_EQ(&nuvex::ResourceCache::Instance(), &cache);
  EXPECT_EQ(cache.GetPersistentTextures(),
            (std::vector<std::u16string>{u"\\Program Files\\Velora\\a.png", u"\\Program Files\\Velora\\b.png"}));
  nuvex::ResourceCache::Destroy();
  EXPECT_TRUE(nuvex::ResourceCache::Instance().GetPersistentTextures().empty());
  // Destroys again so later tests don't inherit the cache fetched just above.
  nuvex::ResourceCache::Destroy();
}

}  // namespace
