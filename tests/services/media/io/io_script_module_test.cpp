// The io module as scripts reach it: its constants, the overloads of
// BeginLoadFile, what the loaders hand out and how long it lives, the
// completion event and sizes as 16.16 numbers.
#include "services/media/io/swig/io_script_module.h"

#include <gtest/gtest.h>

#include "services/media/io/async_image_loader.h"
#include "swig/runtime/binding_values.h"
#include "tests/services/media/io/io_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/message_pump.h"

namespace velora::testing {
namespace {

class IoScriptTest : public IoTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    luaopen_io_svc(script_.L);
    // Drops whatever luaopen_io_svc left on the stack, so each test starts from an empty one.
    lua_settop(script_.L, 0);
    WritePicture(u"\\Pictures\\strip.png", Gradient(100, 30));
    WritePicture(u"\\Pictures\\square.png", Gradient(64, 64));
  }
  void TearDown() override {
    script_.Close();
    IoTest::TearDown();
  }

  // Runs the chunk, then pumps until the global `done` is set.
  void RunToCompletion(const std::string& code) {
    // done is reset first so a value from an earlier run cannot end the wait at once.
    script_.Run("done = nil\n" + code);
    ASSERT_TRUE(PumpUntil([this] { return script_.Eval("done") != "nil"; }));
  }

  LuaScript script_;
};

TEST_F(IoScriptTest, ConstantsAndClasses) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"TaskPriority_TimeCritical", "0"},
      {"TaskPriority_Highest", "1"},
      {"TaskPriority_AboveNormal", "2"},
      {"TaskPriority_Normal", "3"},
      {"TaskPriority_BelowNormal", "4"},
      {"TaskPriority_Lowest", "5"},
      {"TaskPriority_AboveIdle", "6"},
      {"TaskPriority_Idle", "7"},
      {"EncoderType_BMP", "0"},
      {"EncoderType_JPEG", "1"},
      {"EncoderType_GIF", "2"},
      {"EncoderType_TIFF", "3"},
      {"EncoderType_PNG", "4"},
      {"swig_type(AsyncImageLoader())", "Velora::IO::AsyncImageLoader *"},
      {"swig_type(MusicAsyncImageLoader())", "Velora::IO::MusicAsyncImageLoader *"},
      {"swig_type(AsyncImageFactoryLoader())", "Velora::IO::AsyncImageFactoryLoader *"},
      {"swig_type(FileOperation())", "Velora::IO::FileOperation *"},
      {"swig_type(AsyncImageLoader().OnComplete)", "zentrix::detail::ILuaEvent *"},
      {"AsyncImageLoader().Priority", "3"},
      {"AsyncImageFactoryLoader().Quality", "100"},
      {"AsyncImageLoader().UseImagingFactory", "false"},
  };
  // Defaults line up with the constants: Priority 3 is TaskPriority_Normal.
  for (const auto& c : cases) EXPECT_EQ(script_.Eval(c.expression), c.value) << c.expression;
  // OnComplete, Image and TextureCoords are read-only from scripts; assigning any of them fails
  // with the binding's immutable-variable message.
  for (const char* attribute : {"OnComplete", "Image", "TextureCoords"}) {
    EXPECT_EQ(script_.Failure(std::string("AsyncImageLoader().") + attribute + " = 1"),
              std::string("Attempt to set immutable variable: ") + attribute);
  }
}

TEST_F(IoScriptTest, BeginLoadFileTakesAPathAndUpToTwoBooleans) {
  const struct {
    const char* call;
    bool matches;
  } cases[] = {
      {"l:BeginLoadFile('\\\\Pictures\\\\strip.png')", true},
      {"l:BeginLoadFile('\\\\Pictures\\\\strip.png', true)", true},
      {"l:BeginLoadFile('\\\\Pictures\\\\strip.png', false, true)", true},
      {"l:BeginLoadFile()", false},
      {"l:BeginLoadFile('\\\\Pictures\\\\strip.png', 1)", false},
      {"l:BeginLoadFile('\\\\Pictures\\\\strip.png', true, 'yes')", false},
      {"l:BeginLoadFile('\\\\Pictures\\\\strip.png', true, true, true)", false},
      {"l.BeginLoadFile('\\\\Pictures\\\\strip.png')", false},
  };
  for (const char* loader : {"AsyncImageLoader", "MusicAsyncImageLoader"}) {
    const std::string message = std::string("No matching function for overloaded '") + loader + "_BeginLoadFile'";
    for (const auto& c : cases) {
      // Each case makes a fresh loader whose handler stores the result in done. Accepted calls are
      // wrapped in assert so a false return raises. The rejected ones fail overload resolution,
      // including the dot call, which passes the path where the loader itself belongs.
      script_.Run(std::string("l = ") + loader + "(); l.OnComplete:Connect(function(t, r) done = r end)");
      if (c.matches) {
        RunToCompletion(std::string("assert(") + c.call + ")");
        EXPECT_EQ(script_.Eval("done"), "1") << loader << " " << c.call;
      } else {
        EXPECT_NE(script_.Failure(c.call).find(message), std::string::npos) << loader << " " << c.call;
      }
    }
  }
}

TEST_F(IoScriptTest, TheCompletionCarriesTheTaskAndTheCoordinatesAreAnOwnedCopy) {
  RunToCompletion(
      "l = AsyncImageLoader()\n"
      "l.OnComplete:Connect(function(task, result) same = swig_equals(task, l); done = result end)\n"
      "l:BeginLoadFile('\\\\Pictures\\\\strip.png', false, true)");
  // The task argument compares equal to l, the loader that was started.
  EXPECT_EQ(script_.Eval("same"), "true");
  script_.Run("c = l.TextureCoords; d = l:GetTextureCoords()");
  const struct {
    const char* expression;
    const char* value;
  } before[] = {
      {"swig_type(c)", "nuvex::RectF *"},
      {"c.left", "0"},
      {"c.top", "0"},
      {"c.right", "0.78125"},
      {"c.bottom", "0.9375"},
      {"d.right", "0.78125"},
  };
  // Coordinates cross as floats: 51200/65536 = 0.78125 for 100 of 128 columns, and 30/32 = 0.9375
  // for the rows. The attribute and GetTextureCoords agree.
  for (const auto& e : before) EXPECT_EQ(script_.Eval(e.expression), e.value) << e.expression;
  // A second load changes the loader's coordinates, not the copies handed out.
  RunToCompletion("l:BeginLoadFile('\\\\Pictures\\\\square.png', false, true)");
  EXPECT_EQ(script_.Eval("l.TextureCoords.right"), "1");
  EXPECT_EQ(script_.Eval("c.right"), "0.78125");
  // c keeps its values after the loader is dropped and collected, so it does not refer into the
  // loader.
  script_.Run("l = nil; collectgarbage()");
  EXPECT_EQ(script_.Eval("c.bottom"), "0.9375");
}

TEST_F(IoScriptTest, AnImageKeepsItsLoaderAlive) {
  RunToCompletion(
      "l = AsyncImageLoader()\n"
      "l.OnComplete:Connect(function(task, result) done = result end)\n"
      "l:BeginLoadFile('\\\\Pictures\\\\strip.png')");
  lua_getglobal(script_.L, "l");
  boost::intrusive_ptr<Velora::IO::AsyncImageLoader> loader(
      velora::swig::ToObject<Velora::IO::AsyncImageLoader>(script_.L, -1));
  lua_pop(script_.L, 1);
  // The completion's task argument held a reference of its own until collected.
  script_.Run("collectgarbage()");
  // Two references: the test's intrusive_ptr and l's script object.
  ASSERT_EQ(loader->GetReferenceCount(), 2);
  script_.Run("image = l.Image; l = nil; collectgarbage()");
  EXPECT_EQ(script_.Eval("swig_type(image)"), "nuvex::Image *");
  // image still holds the loader, though l is gone.
  EXPECT_EQ(loader->GetReferenceCount(), 2);
  // The image goes first; only then is its loader's script object unreachable.
  script_.Run("image = nil; collectgarbage(); collectgarbage()");
  EXPECT_EQ(loader->GetReferenceCount(), 1);
}

TEST_F(IoScriptTest, ALoaderWhoseScriptObjectIsCollectedStillCompletes) {
  RunToCompletion(
      "local l = AsyncImageLoader()\n"
      "l.OnComplete:Connect(function(task, result) done = result end)\n"
      "l:BeginLoadFile('\\\\Pictures\\\\strip.png')\n"
      "l = nil; collectgarbage()");
  // The only script reference is a local dropped and collected before the load ends, yet the
  // completion still fires with 1.
  EXPECT_EQ(script_.Eval("done"), "1");
}

// Sizes reach scripts as 16.16 values, whose integer part is signed 16-bit. 32767 crosses
// unchanged, while 40000 comes back as 40000 − 65536 = −25536. A missing file gives -1 and
// FindFile false, and the moved file can then be deleted under its new name.
TEST_F(IoScriptTest, FileSizesCrossAs16Dot16) {
  WriteHostFileBytes(u"\\Data\\32767", std::string(32767, 'x'));
  WriteHostFileBytes(u"\\Data\\40000", std::string(40000, 'x'));
  const struct {
    const char* call;
    const char* value;
  } cases[] = {
      {"f:FileSize('\\\\Data\\\\32767')", "32767"},
      {"f:FileSize('\\\\Data\\\\40000')", "-25536"},
      {"f:FileSize('\\\\Data\\\\missing')", "-1"},
      {"f:FindFile('\\\\Data\\\\missing')", "false"},
      {"f:Move('\\\\Data\\\\32767', '\\\\Data\\\\moved')", "true"},
      {"f:DelFile('\\\\Data\\\\moved')", "true"},
  };
  script_.Run("f = FileOperation()");
  for (const auto& c : cases) EXPECT_EQ(script_.Eval(c.call), c.value) << c.call;
}

}  // namespace
}  // namespace velora::testing
