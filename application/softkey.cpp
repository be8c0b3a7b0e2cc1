/*
 * Builds a soft key from its label and callback, with an optional context, each member copied from
 * its argument.
 */
#include "application/softkey.h"

namespace Velora {

Softkey::Softkey(const Velora::string& text, const LuaFunction& callback) : text(text), callback(callback) {}

Softkey::Softkey(const Velora::string& text, const LuaFunction& callback, const LuaFunction& context)
    : text(text), context(context), callback(callback) {}

}  // namespace Velora
