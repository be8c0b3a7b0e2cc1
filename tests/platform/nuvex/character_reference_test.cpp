// Character references of list rows, resolved by name and index or loaded
// from a component's saved properties under hashed keys.
#include "platform/nuvex/character_reference.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/nuvex/library.h"
#include "platform/nuvex/saved_properties.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using nuvex::PropertyKey;
using nuvex::SavedProperties;

// One name and the key PropertyKey must give for it, covering an empty name, a unit above 127 and
// a name long enough to overflow 32 bits.
struct KeyCase {
  std::u16string name;
  uint32_t key;
};

class PropertyKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PropertyKeyTest, HashesEachUnitAndDropsTheTopBit) { EXPECT_EQ(PropertyKey(GetParam().name), GetParam().key); }

INSTANTIATE_TEST_SUITE_P(Names, PropertyKeyTest,
                         ::testing::Values(KeyCase{u"", 5381}, KeyCase{u"a", 177670}, KeyCase{u"\u00e9", 177806},
                                           KeyCase{u"Value", 0x0e4a4722}, KeyCase{u"LibraryName", 0x35b04ebb},
                                           // Wraps past 32 bits and loses bit 31.
                                           KeyCase{u"CharacterReference", 0x0ff7dc01}));

// Builds what Load reads: an object under "CharacterReference" holding a "LibraryName" string and
// a "Value" integer index into that library.
SavedProperties Reference(const std::u16string& library, int32_t index) {
  SavedProperties reference;
  reference.SetString(u"LibraryName", library);
  reference.SetInteger(u"Value", index);
  SavedProperties properties;
  properties.SetObject(u"CharacterReference", reference);
  return properties;
}

struct LoadCase {
  const char* name;
  std::function<SavedProperties()> properties;
  bool loaded;
  const char16_t* character;  // the reference afterwards; null for none
};

// Adds LoadCase parameters to the home-movie fixture, whose movie_ holds the Gizmos library.
class CharacterReferenceTest : public velora::testing::HomeMovieTest, public ::testing::WithParamInterface<LoadCase> {};

// The reference starts on Gizmos' "Broken", so that a load that fails
// early shows that it left it alone.
TEST_P(CharacterReferenceTest, LoadsFromSavedProperties) {
  nuvex::CharacterReference reference;
  ASSERT_TRUE(reference.Resolve(movie_.get(), u"Gizmos", 1));
  // Every failing case returns false, so only the character left afterwards shows whether the load
  // failed before or after resolving.
  EXPECT_EQ(reference.Load(GetParam().properties(), movie_.get()), GetParam().loaded);
  if (GetParam().character == nullptr) {
    EXPECT_FALSE(reference.IsSet());
  } else {
    ASSERT_TRUE(reference.IsSet());
    EXPECT_EQ(reference.Get()->GetName(), GetParam().character);
  }
}

// A missing object, library name or integer Value leaves the earlier reference; a library or
// character not found, a negative index or an empty library name clears it. The last lambda makes
// each case's name its test name, so names must stay unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterReferenceTest,
    ::testing::Values(LoadCase{"Found", [] { return Reference(u"Gizmos", 0); }, true, u"Recorder"},
                      LoadCase{"NoObject", [] { return SavedProperties(); }, false, u"Broken"},
                      LoadCase{"NoLibraryName",
                               [] {
                                 SavedProperties reference;
                                 reference.SetInteger(u"Value", 0);
                                 SavedProperties properties;
                                 properties.SetObject(u"CharacterReference", reference);
                                 return properties;
                               },
                               false,
                               u"Broken"},
                      LoadCase{"ValueOfTheWrongKind",
                               [] {
                                 // The second SetObject replaces the valid object with one whose
                                 // "Value" is a string, which Load refuses while keeping "Broken".
                                 SavedProperties properties = Reference(u"Gizmos", 0);
                                 SavedProperties reference;
                                 reference.SetString(u"LibraryName", u"Gizmos");
                                 reference.SetString(u"Value", u"0");
                                 properties.SetObject(u"CharacterReference", reference);
                                 return properties;
                               },
                               false,
                               u"Broken"},
                      LoadCase{"MissingLibraryClears", [] { return Reference(u"Nowhere", 0); }, false, nullptr},
                      LoadCase{"MissingCharacterClears", [] { return Reference(u"Gizmos", 9); }, false, nullptr},
                      LoadCase{"NegativeIndexClears", [] { return Reference(u"Gizmos", -1); }, false, nullptr},
                      LoadCase{"EmptyNameClears", [] { return Reference(u"", 0); }, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
