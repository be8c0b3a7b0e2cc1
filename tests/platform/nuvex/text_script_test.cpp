// Text elements that scripts make in their clip's component: the font
// settings they carry, the scene line that shows them, their end with the
// clip, and the font tables refused.
#include "platform/nuvex/text_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/gles_text.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/scene_dump.h"
#include "platform/nuvex/swig_object.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using velora::testing::GlobalText;
using velora::testing::RunLua;

// The type record a binding module would declare for the text element.
swig_type_info* TextRecord() {
  // A static char gives the record an address that is distinct and stable for the whole run; it is
  // never read through.
  static char record;
  return reinterpret_cast<swig_type_info*>(&record);
}

class TextScriptTest : public velora::testing::EngineTest {
 protected:
  TextScriptTest() {
    // The element's type record is set before the movie loads, so objects the scripts create carry
    // TextRecord. The destructor clears it again so later tests start without one.
    nuvex::GLESText::s_pvSwigType = TextRecord();
    // The movie has one dock named GizmoDock and a library Parts with a character Label. Label's
    // script stores its first argument in the global label, which the tests pass to nuvex.NewText
    // as the clip.
    const auto path = BuildMovie("texts",
                                 {{"manifest.json", R"({
  "name": "Texts",
  "docks": ["GizmoDock"],
  "libraries": [{"name": "Parts", "characters": [{"name": "Label", "script": "label.lua"}]}],
  "locales": {"en-us": {}}
})"},
                                  {"label.lua", "label = ..."}});
    EXPECT_TRUE(movie_->Load(path, u"en-us", false));
    // The component is attached to the dock before its clip character is set.
    EXPECT_TRUE(movie_->GetRoot().FindFirst(u"GizmoDock")->Attach(component_));
    EXPECT_TRUE(component_.SetComponentClipCharacter(u"Parts", u"Label"));
  }
  ~TextScriptTest() override { nuvex::GLESText::s_pvSwigType = nullptr; }

  lua_State* L() { return movie_->GetLuaState(); }

  // The element behind a global script object; null for anything else.
  nuvex::GLESText* GlobalElement(const char* name) {
    lua_getglobal(L(), name);
    nuvex::GLESText* found = nullptr;
    // Only a userdata whose type is TextRecord counts as an element; anything else, nil included,
    // gives null. The pop keeps the stack balanced.
    if (lua_type(L(), -1) == LUA_TUSERDATA) {
      const auto* object = static_cast<const nuvex::SwigObject*>(lua_touserdata(L(), -1));
      if (object->type == TextRecord()) found = static_cast<nuvex::GLESText*>(object->pointer);
    }
    lua_pop(L(), 1);
    return found;
  }

  std::unique_ptr<nuvex::Movie> movie_ = std::make_unique<nuvex::Movie>();
  nuvex::Component component_;
};

TEST_F(TextScriptTest, AnElementCarriesTheFontItWasGiven) {
  // Italic and strikeout are left out, so they must come back off.
  RunLua(L(),
         "text = nuvex.NewText(label, {name = 'Tahoma', style = 'Regular', size = 16, bold = true, "
         "underline = true, width = 120})");
  const nuvex::GLESText* text = GlobalElement("text");
  ASSERT_NE(text, nullptr);
  const nuvex::TextFont& font = text->GetFont();
  EXPECT_EQ(font.name, u"Tahoma");
  EXPECT_EQ(font.style, u"Regular");
  EXPECT_EQ(font.size, 16);
  EXPECT_TRUE(font.bold);
  EXPECT_FALSE(font.italic);
  EXPECT_TRUE(font.underline);
  EXPECT_FALSE(font.strikeout);
  EXPECT_EQ(text->GetLayoutWidth(), 120);
  EXPECT_EQ(text->GetParent(), &component_);
  // The text line sits under its component's line, indented two more spaces, with every font
  // setting and the width spelled out.
  EXPECT_NE(nuvex::DumpScene(*movie_).find("\n  component Parts/Label visible=yes opacity=100 smart=no\n"
                                           "    text font=Tahoma size=16 bold=yes italic=no underline=yes "
                                           "strikeout=no width=120\n"),
            std::string::npos)
      << nuvex::DumpScene(*movie_);
}

TEST_F(TextScriptTest, SettingsLeftOutAreEmptyAndOff) {
  RunLua(L(), "text = nuvex.NewText(label, {})");
  const nuvex::GLESText* text = GlobalElement("text");
  ASSERT_NE(text, nullptr);
  const nuvex::TextFont& font = text->GetFont();
  EXPECT_TRUE(font.name.empty());
  EXPECT_TRUE(font.style.empty());
  EXPECT_EQ(font.size, 0);
  EXPECT_FALSE(font.bold || font.italic || font.underline || font.strikeout);
  EXPECT_EQ(text->GetLayoutWidth(), 0);
}

TEST_F(TextScriptTest, TheElementGoesWithTheClip) {
  RunLua(L(), "text = nuvex.NewText(label, {size = 12})");
  const nuvex::GLESText* text = GlobalElement("text");
  ASSERT_TRUE(nuvex::Asset::IsAlive(text));
  // Setting the clip character again replaces the clip. The element the old clip's script made is
  // destroyed with it, and the component is left without children.
  ASSERT_TRUE(component_.SetComponentClipCharacter(u"Parts", u"Label"));
  EXPECT_FALSE(nuvex::Asset::IsAlive(text));
  EXPECT_TRUE(component_.GetChildren().empty());
}

TEST_F(TextScriptTest, WhatIsNoClipOrNoFontIsRefused) {
  // Each message need only appear somewhere in the Lua error text.
  const struct {
    const char* call;
    const char* message;  // part of the error
  } cases[] = {
      {"nuvex.NewText({}, {})", "a clip table"},
      {"nuvex.NewText(label)", "table expected"},
      {"nuvex.NewText(label, 'Tahoma')", "table expected"},
      {"nuvex.NewText(label, {name = 3})", "bad font field 'name' (text expected)"},
      {"nuvex.NewText(label, {style = true})", "bad font field 'style' (text expected)"},
      {"nuvex.NewText(label, {size = 'big'})", "bad font field 'size' (number expected)"},
      {"nuvex.NewText(label, {size = -1})", "bad font field 'size' (a number in range expected)"},
      {"nuvex.NewText(label, {bold = 1})", "bad font field 'bold' (boolean expected)"},
      {"nuvex.NewText(label, {strikeout = 'yes'})", "bad font field 'strikeout' (boolean expected)"},
      {"nuvex.NewText(label, {width = 40000})", "bad font field 'width' (a number in range expected)"},
  };
  for (const auto& c : cases) {
    // pcall turns each error into the globals ok and message, which the loop then reads as text.
    RunLua(L(), std::string("ok, message = pcall(function() return ") + c.call + " end)");
    EXPECT_EQ(GlobalText(L(), "ok"), "false") << c.call;
    EXPECT_NE(GlobalText(L(), "message").find(c.message), std::string::npos)
        << c.call << ": " << GlobalText(L(), "message");
  }
  // Every refused call is checked before any element could be counted, so none of them may leave a
  // child behind.
  EXPECT_TRUE(component_.GetChildren().empty()) << "a refused call makes no element";
}

}  // namespace
