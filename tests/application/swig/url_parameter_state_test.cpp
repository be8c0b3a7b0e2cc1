// State parked in a URL by scripts and read back, and keys that do not lead
// to state parked for the object at hand.
#include <string>

#include <gtest/gtest.h>

#include "application/app/application.h"
#include "services/common/database/binary_serializable.h"
#include "swig/runtime/binding_types.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using Velora::database::IBinarySerializable;

// A text kept as its bytes.
class Note : public IBinarySerializable {
 public:
  explicit Note(std::string text) : text(std::move(text)) {}
  void Serialize(BinaryRegistryData& data) const override {
    data = BinaryRegistryData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
  }
  bool Deserialize(const BinaryRegistryData& data) override {
    text.assign(reinterpret_cast<const char*>(data.data), static_cast<size_t>(data.length));
    return true;
  }
  std::string text;
};

// Another kind of object, whose state a Note must not take for its own.
class Counter final : public Note {
 public:
  using Note::Note;
};

struct ParkedCase {
  const char* name;
  const char* url;  // a Lua expression; `url` is the URL the state was parked in
  bool found;
  const char* text;
};

class UrlParameterStateTest : public velora::testing::ShellTest, public ::testing::WithParamInterface<ParkedCase> {
 protected:
  void SetUp() override {
    Start();
    Push("source", &source_);
    Push("other", &other_);
    Push("target", &target_);
    RunLua(
        "url = URL('Velora://Home.page?tab=1')\n"
        "Navigation_SerializeToURLParameter(url, 'state', source)\n"
        "otherUrl = URL('Velora://Home.page')\n"
        "Navigation_SerializeToURLParameter(otherUrl, 'state', other)\n");
  }

  void Push(const char* global, IBinarySerializable* object) {
    lua_State* L = Movie().GetLuaState();
    velora::swig::PushReference<IBinarySerializable>(L, object);
    lua_setglobal(L, global);
  }

  Note source_{"parked text"};
  Counter other_{"counter state"};
  Note target_{"untouched"};
};

TEST_P(UrlParameterStateTest, OnlyStateParkedForThisKindOfObjectIsReadBack) {
  EXPECT_EQ(Eval("Navigation_DeserializeFromURLParameter(" + std::string(GetParam().url) + ", 'state', target)"),
            GetParam().found ? "true" : "false");
  EXPECT_EQ(target_.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlParameterStateTest,
    ::testing::Values(ParkedCase{"RoundTrip", "url", true, "parked text"},
                      ParkedCase{"AgainLater",
                                 "(function() "
                                 "Navigation_DeserializeFromURLParameter(url, 'state', target) "
                                 "return url end)()",
                                 true,
                                 "parked text"},
                      ParkedCase{"CopiedAsText", "URL(url:ToString())", true, "parked text"},
                      ParkedCase{"MissingKey", "URL('Velora://Home.page?tab=1')", false, "untouched"},
                      ParkedCase{"EmptyKey", "URL('Velora://Home.page?state=')", false, "untouched"},
                      ParkedCase{"UnknownKey", "URL('Velora://Home.page?state=store_99')", false, "untouched"},
                      ParkedCase{"AnotherKindsState", "otherUrl", false, "untouched"},
                      ParkedCase{"AnotherValueOfTheStore",
                                 "(function() "
                                 "_application.Store:SetStringValue(Lifetime_Application, 'core_text', 'x') "
                                 "return URL('Velora://Home.page?state=core_text') end)()",
                                 false,
                                 "untouched"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UrlParameterStateTest, TheKeyJoinsTheQueryBesideWhatWasThere) {
  EXPECT_EQ(Eval("url:ToString()"), "Velora://Home.page?state=store_0&tab=1");
}

}  // namespace
