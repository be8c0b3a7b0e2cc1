/*
 * Implements nuvex.NewText for scripts. It checks that argument 1 is a clip table and argument 2
 * is a table, then reads the font table field by field. Each field helper pushes one value, checks
 * its type, converts it and pops it, so the stack ends as it began. A wrong type or an
 * out-of-range number raises a Lua error through luaL_error, which does not return. The finished
 * GLESText is handed to the clip's component, and a pointer to it is pushed as the script object.
 */
#include "platform/nuvex/text_script.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ce/text.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/gles_text.h"
#include "platform/nuvex/swig_object.h"

namespace nuvex {
namespace {

// An absolute stack index, so pushing fields on top of the stack never moves the font table away
// from slot 2.
constexpr int kFontTable = 2;

// The field of the font table on top of the stack; nothing for nil.
void PushField(lua_State* L, const char* name) { lua_getfield(L, kFontTable, name); }

// Raises the script error; it does not return.
void BadField(lua_State* L, const char* name, const char* expected) {
  luaL_error(L, "bad font field '%s' (%s expected)", name, expected);
}

// Converts the UTF-8 bytes of a string field to UTF-16; a nil or absent field gives an empty text.
std::u16string TextField(lua_State* L, const char* name) {
  PushField(L, name);
  std::u16string text;
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    text = ce::Utf8ToUtf16(std::string_view(bytes, length));
  } else if (!lua_isnil(L, -1)) {
    BadField(L, name, "text");
  }
  lua_pop(L, 1);
  return text;
}

// The bounds are inclusive. For example, a width of 40000 is above INT16_MAX (32767) and raises an
// error, while a nil field gives 0.
lua_Integer WholeField(lua_State* L, const char* name, lua_Integer lowest, lua_Integer highest) {
  PushField(L, name);
  lua_Integer number = 0;
  if (lua_type(L, -1) == LUA_TNUMBER) {
    number = lua_tointeger(L, -1);
    if (number < lowest || number > highest) BadField(L, name, "a number in range");
  } else if (!lua_isnil(L, -1)) {
    BadField(L, name, "number");
  }
  lua_pop(L, 1);
  return number;
}

// Only true Lua booleans are accepted; a number such as 0 or 1 raises an error instead of being
// read as a flag.
bool FlagField(lua_State* L, const char* name) {
  PushField(L, name);
  bool flag = false;
  if (lua_type(L, -1) == LUA_TBOOLEAN) {
    flag = lua_toboolean(L, -1) != 0;
  } else if (!lua_isnil(L, -1)) {
    BadField(L, name, "boolean");
  }
  lua_pop(L, 1);
  return flag;
}

}  // namespace

int NewTextFunction(lua_State* L) {
  Component* component = Component::FromClipTable(L, 1);
  // luaL_argerror raises the error itself; the return only satisfies the signature.
  if (component == nullptr) return luaL_argerror(L, 1, "a clip table");
  // Checked before any field is read, because PushField indexes slot 2 directly.
  luaL_checktype(L, kFontTable, LUA_TTABLE);
  TextFont font;
  font.name = TextField(L, "name");
  font.style = TextField(L, "style");
  font.size = static_cast<int32_t>(WholeField(L, "size", 0, INT32_MAX));
  font.bold = FlagField(L, "bold");
  font.italic = FlagField(L, "italic");
  font.underline = FlagField(L, "underline");
  font.strikeout = FlagField(L, "strikeout");
  // The cast cannot truncate, since WholeField already limited the value to 0..INT16_MAX.
  const auto width = static_cast<int16_t>(WholeField(L, "width", 0, INT16_MAX));
  auto text = std::make_unique<GLESText>();
  text->SetFont(std::move(font));
  text->SetLayoutWidth(width);
  // The pointer is taken before ownership moves to the component. The script object then refers to
  // an element the component keeps alive.
  GLESText* made = text.get();
  component->AdoptScriptAsset(std::move(text));
  SwigPushNewObject_nuvex(L, made, GLESText::s_pvSwigType, 0);
  return 1;
}

}  // namespace nuvex
