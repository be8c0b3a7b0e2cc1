/*
 * Tests of the type-name helpers. DisplayName normalizes the spacing of template arguments and
 * appends " *". MangledName gives the same result whatever the spacing. Alternatives splits a
 * bar-separated name into the type followed by its typedefs.
 */
#include "swig/runtime/type_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velora::swig::Alternatives;
using velora::swig::DisplayName;
using velora::swig::MangledName;

// Spaces around template arguments and commas are dropped and a space goes before each closing
// bracket. Spacing inside an argument, as in "IListItem * ", is kept as written.
TEST(TypeNamesTest, DisplayNamesWriteTemplateInstancesOneWay) {
  const struct {
    const char* native;
    const char* display;
  } cases[] = {
      {"Velora::Services::Time", "Velora::Services::Time *"},
      {"unsigned __int64", "unsigned __int64 *"},
      {"zentrix::ILUAMapIterator<int,Velora::Page >", "zentrix::ILUAMapIterator<int,Velora::Page > *"},
      {"ICollection<Velora::DialogItem>", "ICollection<Velora::DialogItem > *"},
      {"zentrix::optional< Velora::string >", "zentrix::optional<Velora::string > *"},
      {"Velora::Services::RegistryValue< unsigned int , Velora::string  >",
       "Velora::Services::RegistryValue<unsigned int,Velora::string > *"},
      {"out_param<nuvex::IListItem * >", "out_param<nuvex::IListItem * > *"},
      {"out_param<nuvex::IListItem*>", "out_param<nuvex::IListItem* > *"},
      {"std::vector< Outer<Inner>, Other>", "std::vector<Outer<Inner >,Other > *"},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayName(c.native), c.display) << c.native;
}

TEST(TypeNamesTest, SpacingLeavesTheMangledNameAlone) {
  // After the _p_ prefix, "::" becomes "__", "<" becomes "T" and the closing bracket becomes "_t".
  EXPECT_EQ(MangledName("Velora::SimpleCollection<zentrix::XmlNode >"),
            "_p_Velora__SimpleCollectionTzentrix__XmlNode_t");
  EXPECT_EQ(MangledName("Velora::Services::RegistryValue< unsigned int, Velora::string>"),
            MangledName("Velora::Services::RegistryValue<unsigned int,Velora::string >"));
}

TEST(TypeNamesTest, AlternativesAreTheTypeThenItsTypedefs) {
  // The result holds string_views into the given text, which here is a literal that outlives them.
  EXPECT_EQ(Alternatives("unsigned __int64 *|Velora::Services::HTTP::RequestID *"),
            (std::vector<std::string_view>{"unsigned __int64 *", "Velora::Services::HTTP::RequestID *"}));
  EXPECT_EQ(Alternatives("Velora::Services::Time *"), std::vector<std::string_view>{"Velora::Services::Time *"});
}

}  // namespace
