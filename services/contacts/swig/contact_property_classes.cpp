/*
 * Declares the script classes around contact properties. These are the value classes that scripts
 * hold and pass back (date, ByteArray, the optionals, the texture, the rectangle), the picture
 * with a read-only texture and UV, the property itself with its type tests and typed getters, and
 * the collection classes from the generic interface down to ContactPropertyCollection. Free
 * functions stand in for members wherever a value is returned by copy or read from a plain field.
 * Scripts make an empty collection through the module function
 * ContactPropertyCollection_CreateInstance and fill it through AddItem or AddProperty, which share
 * one handler.
 */
#include "services/contacts/swig/contact_property_classes.h"

#include <memory>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "services/contacts/contact_picture.h"
#include "services/contacts/contact_property_collection.h"
#include "swig/lists/collection_binding.h"
#include "swig/nuvex/rect_class.h"
#include "swig/runtime/optional_binding.h"

namespace Velora::services::contacts::bindings {
namespace {

using velora::swig::Function;
using Texture = std::shared_ptr<const nuvex::Texture>;

// Both return by value, so the script receives a copy of the date or of the bytes.
boost::gregorian::date GetDate(ContactProperty& property) { return property.GetDate(); }
ByteArray GetByteArray(ContactProperty& property) { return property.GetByteArray(); }

// The texture comes back as a copy of the shared pointer, so a script shares ownership of it; the
// UV rectangle is copied.
Texture GetTexture(ContactPicture& picture) { return picture.texture; }
nuvex::RectF GetUV(ContactPicture& picture) { return picture.uv; }

// Returns a new, empty collection held by an intrusive pointer.
boost::intrusive_ptr<ContactPropertyCollection> CreateInstance() { return new ContactPropertyCollection(); }

// AddProperty and AddItem: a property the script made is handed to the
// collection, whose script object its own now pins; any other (one read
// from a collection) is only pointed at.
int AddProperty(lua_State* L) {
  // Stack slot 1 holds the collection and slot 2 the property, as a script method call passes
  // them.
  auto* collection = velora::swig::ToObject<ContactPropertyCollection>(L, 1);
  if (collection == nullptr) velora::swig::InvalidArgument(L, 1);
  auto* property = velora::swig::ToObject<ContactProperty>(L, 2);
  // When the hand-over succeeds, the collection's unique_ptr becomes the property's owner;
  // otherwise the collection keeps only a plain pointer to it.
  if (property != nullptr && SWIG_Lua_HandOver(L, 2)) {
    collection->AdoptProperty(std::unique_ptr<ContactProperty>(property));
  } else {
    collection->AddProperty(property);
  }
  // Returns no values to the script.
  return 0;
}

}  // namespace

void DeclarePropertyClasses(velora::swig::Module& module) {
  module.Class<boost::gregorian::date>("date", "boost::gregorian::date");
  module.Class<ByteArray>("ByteArray", "Velora::services::contacts::ByteArray");
  module.Class<zentrix::optional<boost::gregorian::date>>("optionaldate", "zentrix::optional<boost::gregorian::date >");
  velora::swig::DeclareOptional<Velora::string>(module, "optionalstring", "zentrix::optional<Velora::string >");
  module.Class<Texture>("SPTextureResource", "nuvex::SPTextureResource");
  Velora::bindings::DeclareRectF(module);
  module.Class<ContactPicture>("ContactPicture", "Velora::services::contacts::ContactPicture")
      .Method("GetTexture", Function<&GetTexture>)
      .Attribute("Texture", Function<&GetTexture>, SWIG_Lua_set_immutable)
      .Method("GetUV", Function<&GetUV>)
      .Attribute("UV", Function<&GetUV>, SWIG_Lua_set_immutable);
  velora::swig::DeclareOptional<ContactPicture>(
      module, "optionalcontactpicture", "zentrix::optional<Velora::services::contacts::ContactPicture >");

  // Scripts can construct a property from a property id; the getters for the other value kinds are
  // bound straight to members.
  module.Class<ContactProperty>("ContactProperty", "Velora::services::contacts::ContactProperty")
      .Constructor<ContactPropertyID>()
      .Method<&ContactProperty::GetPropertyID>("GetPropertyID")
      .Method<&ContactProperty::IsUnsignedLong>("IsUnsignedLong")
      .Method<&ContactProperty::IsLong>("IsLong")
      .Method<&ContactProperty::IsDate>("IsDate")
      .Method<&ContactProperty::IsString>("IsString")
      .Method<&ContactProperty::IsByteArray>("IsByteArray")
      .Method<&ContactProperty::IsBool>("IsBool")
      .Method<&ContactProperty::HasValue>("HasValue")
      .Method<&ContactProperty::GetUnsignedLong>("GetUnsignedLong")
      .Method<&ContactProperty::GetLong>("GetLong")
      .Method("GetDate", Function<&GetDate>)
      .Method<&ContactProperty::GetString>("GetString")
      .Method("GetByteArray", Function<&GetByteArray>)
      .Method<&ContactProperty::GetBool>("GetBool");

  // A property read from a batch pins the batch, which may own it.
  Velora::bindings::DeclareCollectionAs<ContactProperty>(
      module, "icollection_contactproperty", "Velora::services::contacts::ContactProperty");
  module
      .Class<SimplePtrCollection<ContactProperty>>(
          "simpleptrcollection_contactproperty",
          "Velora::SimplePtrCollection<Velora::services::contacts::ContactProperty >")
      .Base<ICollection<ContactProperty>>();
  // Base and Ancestor let a ContactPropertyCollection pass wherever either collection type is
  // expected; AddItem and AddProperty both run the same handler.
  module
      .Class<ContactPropertyCollection>("ContactPropertyCollection",
                                        "Velora::services::contacts::ContactPropertyCollection")
      .Base<SimplePtrCollection<ContactProperty>>()
      .Ancestor<ICollection<ContactProperty>>()
      .Method("AddItem", AddProperty)
      .Method("AddProperty", AddProperty)
      .Method<&ContactPropertyCollection::ClearEmptyProperties>("ClearEmptyProperties");
  module.Function<&CreateInstance>("ContactPropertyCollection_CreateInstance");
}

}  // namespace Velora::services::contacts::bindings
