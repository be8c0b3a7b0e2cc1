// The script class "Color" of the engine's colour, declared alike by every
// module that hands colours to scripts or takes them: Color() is transparent
// black, Color(r, g, b, a) takes the four channels, and the read-write
// attributes r, g, b and a are the channels, 0 to 255 (a number beyond keeps
// its low eight bits, as a byte store does).
#pragma once

#include <cstdint>

#include "platform/nuvex/color.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

struct ColorChannels {
  static nuvex::Color* New(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return new nuvex::Color{static_cast<uint8_t>(red),
                            static_cast<uint8_t>(green),
                            static_cast<uint8_t>(blue),
                            static_cast<uint8_t>(alpha)};
  }
  template <uint8_t nuvex::Color::*Channel>
  static uint32_t Get(const nuvex::Color& color) {
    return color.*Channel;
  }
  template <uint8_t nuvex::Color::*Channel>
  static void Set(nuvex::Color& color, uint32_t value) {
    color.*Channel = static_cast<uint8_t>(value);
  }
};

inline void DeclareColor(velora::swig::Module& m) {
  using velora::swig::Case;
  using velora::swig::Function;
  using C = ColorChannels;
  m.Class<nuvex::Color>("Color", "nuvex::Color")
      .Constructor(velora::swig::Overload<"new_Color",
                                          Case<0, velora::swig::Construct<nuvex::Color>>,
                                          Case<4, Function<&C::New, velora::swig::Owned>>>)
      .Attribute("r", Function<&C::Get<&nuvex::Color::red>>, Function<&C::Set<&nuvex::Color::red>>)
      .Attribute("g", Function<&C::Get<&nuvex::Color::green>>, Function<&C::Set<&nuvex::Color::green>>)
      .Attribute("b", Function<&C::Get<&nuvex::Color::blue>>, Function<&C::Set<&nuvex::Color::blue>>)
      .Attribute("a", Function<&C::Get<&nuvex::Color::alpha>>, Function<&C::Set<&nuvex::Color::alpha>>);
}

}  // namespace Velora::bindings
