// A soft key as scripts build it: the label under the screen, the Lua
// function a press calls and the value handed to it. Copies share the Lua
// values, so a saved key keeps its function alive until it is dropped.
#pragma once

#include "foundation/lua/lua_function.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"

namespace Velora {

class Softkey {
 public:
  Softkey() = default;
  Softkey(const Velora::string& text, const LuaFunction& callback);
  Softkey(const Velora::string& text, const LuaFunction& callback, const LuaFunction& context);

  const Velora::string& GetText() const { return text; }
  void SetText(const Velora::string& value) { text = value; }
  const LuaFunction& GetContext() const { return context; }
  void SetContext(const LuaFunction& value) { context = value; }
  const LuaFunction& GetCallbackFunction() const { return callback; }
  void SetCallbackFunction(const LuaFunction& value) { callback = value; }

  Velora::string text;
  LuaFunction context;
  LuaFunction callback;
};

// What the application keeps of an installed or saved key.
using SoftkeyState = Softkey;

// Puts the label on the menu bar's button of that command.
void ShowSoftkeyLabel(HWND menuBar, uint32_t command, const char16_t* text);

}  // namespace Velora
