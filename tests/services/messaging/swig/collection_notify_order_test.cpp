// "ICollectionNotify" of "messaging_svc" is the base of another module's
// collections only in a state that opened messaging first; each collection
// keeps its own count and events in either order.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "foundation/lists/collection.h"
#include "platform/ce/registry/registry.h"
#include "services/contacts/poom_database.h"
#include "services/launcher/icon_loader.h"
#include "services/launcher/swig/launcher_script_module.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "swig/runtime/binding_values.h"
#include "tests/services/messaging/mail_store_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

struct OrderCase {
  const char* name;
  bool messagingFirst;
  bool launcherListIsNotify;
};

// `launchers`: the launcher's one stored composite entry; `inbox`: the SMS Inbox.
class CollectionNotifyOrderTest : public velora::testing::MailStoreTest,
                                  public ::testing::WithParamInterface<OrderCase> {
 protected:
  void SetUp() override {
    MailStoreTest::SetUp();
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\ProgramLauncher\\0", u"DispName", u"Zero"),
              S_OK);
    // An array, not a list: a list's elements would end with the
    // conditional's full expression, before the loop reads them.
    const Opens opens = GetParam().messagingFirst ? Opens{luaopen_messaging_svc, luaopen_launcher_svc}
                                                  : Opens{luaopen_launcher_svc, luaopen_messaging_svc};
    for (lua_CFunction open : opens) {
      lua_pushcfunction(script_.L, open);
      ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
    }
    script_.Run(
        "launchers = CompositeManager_Instance():GetLaunchItems()\n"
        "inbox = MailDatabase('SMS', nil):Select(nil, nil)");
  }
  void TearDown() override {
    script_.Close();
    Zeq::Services::Launcher::IconLoader::Shutdown();
    Velora::services::contacts::PoomDatabase::DestroyInstance();
    MailStoreTest::TearDown();
  }

  using Opens = std::array<lua_CFunction, 2>;

  // Whether a wrapper taking an ICollectionNotify takes the global.
  bool IsNotify(const char* global) {
    lua_getglobal(script_.L, global);
    void* pointer = nullptr;
    const bool converts =
        SWIG_Lua_ConvertPtr(script_.L, -1, &pointer, velora::swig::TypeOf<Velora::ICollectionNotify>()) == 0;
    lua_pop(script_.L, 1);
    return converts && pointer != nullptr;
  }

  velora::testing::LuaScript script_;
};

TEST_P(CollectionNotifyOrderTest, OnlyAStateThatOpenedMessagingFirstTakesTheLauncherListAsNotify) {
  EXPECT_EQ(IsNotify("launchers"), GetParam().launcherListIsNotify);
  EXPECT_TRUE(IsNotify("inbox"));
}

TEST_P(CollectionNotifyOrderTest, EveryListKeepsItsCountAndReadOnlyEvents) {
  EXPECT_EQ(script_.Eval("launchers:GetCount() .. ' ' .. inbox:GetCount()"), "1 0");
  for (const char* list : {"launchers", "inbox"}) {
    const std::string name(list);
    EXPECT_EQ(script_.Failure(name + ".ItemsAdded = function() end"), "Attempt to set immutable variable: ItemsAdded");
    script_.Run(name + ".ItemsAdded:Connect(function() end)");
    script_.Run(name + ".CollectionReset:Connect(function() end)");
  }
}

TEST_P(CollectionNotifyOrderTest, TheInboxTellsItsConnectedListenerOfADelivery) {
  script_.Run("heard = '' inbox.ItemsAdded:Connect(function(index, count) heard = index .. ' ' .. count end)");
  Deliver(u"SMS", mapi::Folder::Inbox);
  PassFetchDelay();
  EXPECT_EQ(script_.Eval("heard"), "0 1");
}

INSTANTIATE_TEST_SUITE_P(Orders, CollectionNotifyOrderTest,
                         ::testing::Values(OrderCase{"messaging_first", true, true},
                                           OrderCase{"launcher_first", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
