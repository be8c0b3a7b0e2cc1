// Every service module the program links, opened into one Lua state after
// the core module as a movie's scripts may open them: modules link their
// types by native name, so two native types under one name would let one
// module's objects pass for the other's; and swig_type answers each type as
// the native declarations write it, whichever module declared it.
#include "application/program/service_modules.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>

#include "application/swig/core_module.h"
#include "platform/lua/call_context.h"
#include "swig/runtime/binding_module.h"
#include "swig/runtime/type_names.h"

namespace {

class ServiceModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_extras::NewState();
    ASSERT_NE(L, nullptr);
    luaopen_core(L);
    for (const Velora::ServiceModule& module : Velora::Program::ServiceModules()) {
      if (module.open == nullptr) continue;
      lua_pushcfunction(L, module.open);
      EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0) << module.name << ": " << lua_tostring(L, -1);
      lua_settop(L, 0);
      ++opened_;
    }
  }
  void TearDown() override {
    if (L != nullptr) lua_close(L);
  }

  lua_State* L = nullptr;
  int opened_ = 0;
};

TEST_F(ServiceModulesTest, EveryModuleOpensBesideTheOthersAndNoNativeNameIsTwoTypes) {
  EXPECT_GT(opened_, 0);
  EXPECT_EQ(velora::swig::TypeNameCollisions(), std::vector<std::string>{});
}

TEST_F(ServiceModulesTest, EveryTypeIsNamedAsTheDeclarationsWriteIt) {
  // A blank at the start, around ",", after "<" or other than one before ">".
  const std::regex misspaced("^ |< |, | ,|[^ ]>|  >");
  swig_module_info* head = SWIG_Lua_GetModule(L);
  ASSERT_NE(head, nullptr);
  int named = 0;
  swig_module_info* module = head;
  do {
    for (size_t i = 0; i < module->size; ++i) {
      const char* display = module->types[i]->str;
      ASSERT_NE(display, nullptr) << module->name << " " << module->types[i]->name;
      for (std::string_view alternative : velora::swig::Alternatives(display)) {
        EXPECT_TRUE(alternative.ends_with(" *")) << module->name << ": " << display;
        EXPECT_FALSE(std::regex_search(alternative.begin(), alternative.end(), misspaced))
            << module->name << ": " << display;
      }
      ++named;
    }
    module = module->next;
  } while (module != head);
  EXPECT_GT(named, opened_);
}

// Found by the type's own name with blanks ignored, then compared exactly.
TEST_F(ServiceModulesTest, TemplateInstancesAndPlainTypesOfEveryModuleKeepTheirDisplayNames) {
  const char* const names[] = {
      // the core module
      "zentrix::ILUAMapIterator<int,Velora::Page > *|ILUAMapIteratorIntPage *",
      "unsigned __int64 *|Velora::Services::HTTP::RequestID *",
      "ICollection<Velora::DialogItem > *",
      "nuvex::LibraryGenerator<Velora::DialogItem > *",
      "Velora::SimpleCollection<zentrix::XmlNode > *",
      "zentrix::optional<Velora::string > *",
      "zentrix::optional<bool > *",
      "out_param<bool > *",
      "Velora::Services::Time *",
      "__int64 *",
      // messaging_svc
      "ICollectionNotify *",
      "out_param<int > *",
      "nuvex::SequentialLibraryGenerator<Velora::database::IThreadedMessage > *",
      "Velora::SimpleCollection<Velora::database::TBtbMsgItem > *",
      // machine_status_svc
      "Velora::Services::RegistryValue<unsigned int > *",
      "Velora::Services::RegistryValue<unsigned int,Velora::Services::VolumeLevel::Value > *",
      "Velora::Services::RegistryValue<BinaryRegistryData,Velora::Services::Time > *",
      "ICollection<Velora::Services::Ringtones::RingTone > *",
      "std::vector<Velora::Services::CommunicationsSettings::SettingsRequirements::Value > *",
      "Velora::Services::MachineStatus *",
      // contacts and call log
      "zentrix::optional<Velora::services::contacts::PoomContact * > *",
      "Velora::SimplePtrCollection<Velora::services::contacts::ContactProperty > *",
      // launcher_svc
      "out_param<nuvex::IListItem * > *",
      "Velora::Services::RegistryValue<unsigned int,Velora::string > *",
      // google_suggestion_svc, favorites_svc, weather_svc
      "Velora::SimpleCollection<Velora::string > *",
      "Velora::SimpleCollection<Velora::Services::WebFavorites::WebFavorite > *",
      "ICollection<Velora::Services::CitiesDatabase::City > *",
      // the operator editions
      "Velora::Services::RegistryValue<unsigned int,Velora::Operators::Pellam::ClockTypes::Value > *",
      "Velora::SimpleCollection<Velora::Operators::Pellam::PellamCategory > *",
      "Zeq::Services::RSSReader::RSSReaderBase<Zeq::Services::RSSReader::RSSReader_API > *",
      "ICollection<Velora::Services::KvL::Widget > *",
  };
  swig_module_info* head = SWIG_Lua_GetModule(L);
  for (const char* display : names) {
    const std::string own(velora::swig::Alternatives(display)[0]);
    const swig_type_info* type = SWIG_TypeQueryModule(head, head, own.c_str());
    ASSERT_NE(type, nullptr) << display;
    EXPECT_STREQ(type->str, display);
  }
}

}  // namespace
