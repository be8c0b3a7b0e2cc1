// The shell brought up in the test's own process on a fresh device root:
// the real start-up makes the window and the application, and a small movie
// with one probe clip notes the input and frames it sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/app/application.h"
#include "foundation/log/log.h"
#include "platform/ce/annotated_mutex.h"
#include "platform/ce/types.h"
#include "platform/nuvex/component.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {

// Every line of every channel of the application's log.
class ShellLog : public Velora::Log::ILogSink {
 public:
  explicit ShellLog(Velora::Log::LogManager& manager);
  ~ShellLog() override;
  ShellLog(const ShellLog&) = delete;
  ShellLog& operator=(const ShellLog&) = delete;

  void Write(boost::posix_time::ptime time, int32_t level, Velora::string channel, Velora::string text) override;
  // "channel: text" lines, UTF-8.
  std::vector<std::string> Lines();
  bool Contains(const std::string& line);
  bool ContainsAt(int32_t level, const std::string& line);
  // Whether any line holds the text.
  bool Mentions(const std::string& text);

 private:
  Velora::Log::LogManager& manager_;
  ce::Mutex mutex_;  // the lines, which any thread may log
  std::vector<std::string> lines_ GUARDED_BY(mutex_);
  // The level of each line.
  std::vector<int32_t> levels_ GUARDED_BY(mutex_);
};

class ShellTest : public DeviceTest {
 protected:
  ShellTest();
  ~ShellTest() override;

  // Brings the window and the application up as start-up does and launches
  // with a velora.xml whose main movie is the probe movie and whose root
  // holds `configuration` (elements as the file writes them); the movie's
  // main script runs `atLoad` last, while the movie loads.
  void Start(const std::string& configuration = "", const std::string& atLoad = "");
  Velora::Application& App() { return *Velora::Application::Instance(); }
  nuvex::Movie& Movie() { return *App().GetMovie(); }
  // Packs the probe movie beside the program as shell.nuvex, its main script
  // ending in `atLoad`.
  void BuildProbeMovie(const std::string& atLoad = "");
  // Attaches a component clipped to the probe to GizmoDock.
  void AddProbe();
  std::string Events();
  void RunLua(const std::string& code);
  // The value of a Lua expression in the main movie, through tostring.
  std::string Eval(const std::string& expression);
  // The Lua error of a chunk that must fail in `L`; "<no error>" otherwise.
  static std::string Failure(lua_State* L, const std::string& code);
  // Runs the main loop over what is queued, ended by a WM_QUIT posted last.
  int RunLoopOnce(int exitCode = 0);
  // Drops every message queued for this thread.
  static void DrainMessages();

  HWND window_ = nullptr;
  std::unique_ptr<ShellLog> log_;

 private:
  std::vector<std::unique_ptr<nuvex::Component>> components_;
};

}  // namespace velora::testing
