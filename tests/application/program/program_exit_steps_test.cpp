// What the program's exit steps end of the singletons their owners make on
// first use: each step, taken from the program's own table, lets go of its
// object (or of the program's reference to it), as the object's holders and
// its destructor's trace show, and finds nothing the second time.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "application/program/program_globals.h"
#include "operators/corrak/corrak_http_client.h"
#include "operators/stocks/kstl_stock.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "services/internet/weather/accu_weather_download_thread.h"
#include "services/media/music_browse_stack.h"
#include "services/media/music_config.h"
#include "services/media/player/music_player.h"
#include "services/net/http/http_client.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;
using Velora::Program::GlobalStep;
using Velora::Services::HTTP::CCorrakHTTPClient;
using Velora::Services::HTTP::WinInetHTTPClient;

// Builds the step's object and answers the test that holds once the step
// has ended it: empty when it did, else what is still there.
using Ended = std::function<std::string()>;

Ended BuildMusicPlayer() {
  // A mark only the first player carries: a new player reads its shuffle
  // flag from the audio manager, which has none here.
  melvane::MusicPlayer::Instance().Database().SetShuffled(true);
  return [] { return melvane::MusicPlayer::Instance().Database().Shuffled() ? "the first player is still there" : ""; };
}

Ended BuildBrowseStack() {
  boost::intrusive_ptr<melvane::MusicBrowseStackData> entry(new melvane::MusicBrowseStackData);
  melvane::MusicBrowseStack::Instance().Push(entry);
  return [entry] {
    if (entry->GetReferenceCount() != 1) return std::string("the stack still holds its entry");
    return melvane::MusicBrowseStack::Instance().GetEmpty() ? std::string() : std::string("the stack is not new");
  };
}

Ended BuildMusicSettings() {
  melvane::MusicConfig::Instance().SetSetting(melvane::CONFIG_CURRENT_ALBUM, u"Blue");
  // Written behind the settings' back: only a new reading of the registry
  // would see it, and the settings belong to the process, not to the object.
  EXPECT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMusicSettingsKey, u"current_album", u"Red"), S_OK);
  return [] {
    const Velora::string album = melvane::MusicConfig::Instance().GetSetting(melvane::CONFIG_CURRENT_ALBUM);
    return album.view() == u"Blue" ? std::string() : "the settings were read again: " + ce::Utf16ToUtf8(album.view());
  };
}

// The download thread holds the program's HTTP client; the step lets go of
// the thread, and with it of that reference.
Ended BuildWeatherDownloadThread() {
  const boost::intrusive_ptr<WinInetHTTPClient> client = WinInetHTTPClient::Instance();
  const int32_t before = client->GetReferenceCount();
  Velora::Services::Weather::AccuWeatherDownloadThread::Instance();
  EXPECT_EQ(client->GetReferenceCount(), before + 1);
  return [client, before] {
    return client->GetReferenceCount() == before ? std::string() : std::string("the thread still holds the client");
  };
}

template <class Client>
Ended BuildHttpClient() {
  const boost::intrusive_ptr<Client> client = Client::Instance();
  return [client] {
    if (client->GetReferenceCount() != 1) return std::string("the program still holds the client");
    return Client::Instance() != client ? std::string() : std::string("the slot still gives the client");
  };
}

Ended BuildStockService() {
  Velora::Services::KSTL_deep::KSTLStock::Instance();
  auto output = std::make_shared<ce::DebugOutputCapture>(true);
  return [output] {
    return output->Text().find(u">>[KSTLStock]::~KSTLStock() - Destruct finished\r\n") != std::u16string::npos
               ? std::string()
               : std::string("the stock service was not destroyed");
  };
}

struct ExitStepCase {
  const char* label;
  int step;
  const char* name;
  Ended (*build)();
};

class ProgramExitStepTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<ExitStepCase> {
 protected:
  void SetUp() override { loop_.emplace(dispatcher_); }
  void TearDown() override { loop_.reset(); }

  static const GlobalStep* Step(int number) {
    for (const GlobalStep& step : Velora::Program::ProgramGlobals()) {
      if (step.number == number) return &step;
    }
    return nullptr;
  }

  Dispatcher dispatcher_;
  std::optional<velora::testing::UiDispatcherLoop> loop_;
};

TEST_P(ProgramExitStepTest, TheStepEndsWhatItsOwnerMadeAndThenFindsNothing) {
  const GlobalStep* step = Step(GetParam().step);
  ASSERT_NE(step, nullptr) << "no step " << GetParam().step;
  EXPECT_STREQ(step->name, GetParam().name);
  EXPECT_EQ(step->turn, Velora::Program::ExitTurn::kReversed);

  const Ended ended = GetParam().build();
  step->release();
  EXPECT_EQ(ended(), "");
  // The test's own check may have made the object anew; the step ends it
  // again, and a step with nothing left to end does nothing.
  step->release();
  step->release();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ProgramExitStepTest,
    ::testing::Values(ExitStepCase{"MusicPlayer", 5, "music player", &BuildMusicPlayer},
                      ExitStepCase{"MusicBrowseStack", 6, "music browse stack", &BuildBrowseStack},
                      ExitStepCase{"MusicSettings", 7, "music settings", &BuildMusicSettings},
                      ExitStepCase{"WeatherDownloadThread", 12, "weather download thread", &BuildWeatherDownloadThread},
                      ExitStepCase{"HttpClient", 16, "HTTP client", &BuildHttpClient<WinInetHTTPClient>},
                      ExitStepCase{
                          "OperatorHttpClient", 20, "operator HTTP client", &BuildHttpClient<CCorrakHTTPClient>},
                      ExitStepCase{"StockService", 22, "stock service", &BuildStockService}),
    [](const ::testing::TestParamInfo<ExitStepCase>& info) { return std::string(info.param.label); });

}  // namespace
