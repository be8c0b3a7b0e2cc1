/*
 * Registers the MMS inbox with a script module. DeclareMmsClasses runs in this order: the item
 * class, whose fields become read-write attributes; the item collections and the live query
 * result; the service and the push-mail check; and last a generator binding over items. Items
 * reach scripts only as copies, while the query result's watched values and the service's result
 * are marked Dependent. Items a script adds to its own list are announced through the list's
 * ItemsAdded event, so generators over that list hear of them.
 */
#include "services/messaging/swig/mms_classes.h"

#include <type_traits>
#include <vector>

#include "foundation/lua/lua_call.h"
#include "foundation/lua/lua_values.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "services/messaging/btb_msg_service.h"
#include "services/messaging/push_mail_support.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"

namespace {

using Velora::database::BtbMsgType;
using Velora::database::TBtbMsgItem;
using Velora::database::TBtbMsgQueryResult;
using Velora::database::TBtbMsgService;
using Velora::database::TSpecialMsgClient;
using velora::swig::Function;
using Items = Velora::SimpleCollection<TBtbMsgItem>;

// An item's fields as read-write attributes; a time is copied both ways.
template <auto Field>
std::remove_cvref_t<decltype(std::declval<TBtbMsgItem&>().*Field)> GetField(TBtbMsgItem& item) {
  // The getter returns the field by value, with const and reference stripped from its type, so a
  // script reading RecvTime gets its own Time and not a view into the item.
  return item.*Field;
}
template <auto Field>
void SetField(TBtbMsgItem& item, const std::remove_cvref_t<decltype(std::declval<TBtbMsgItem&>().*Field)>& value) {
  // Writes through the member pointer. Each distinct Field instantiates its own getter and setter
  // pair.
  item.*Field = value;
}
template <auto Field>
void AddFieldAttribute(velora::swig::ClassBuilder<TBtbMsgItem>& item, const char* name) {
  item.Attribute(name, Function<&GetField<Field>>, Function<&SetField<Field>>);
}

// A script's list tells its generators of each item it adds.
void AddAndTell(Items& items, const TBtbMsgItem& item) {
  // The new item is always the last one, so its index is the count minus one. For example, a list
  // of 3 becomes 4 and fires ItemsAdded(3, 1).
  items.AddItem(item);
  items.ItemsAdded.Fire(items.GetCount() - 1, 1u);
}

// The keys come as a table of strings.
int DeleteItems(lua_State* L) {
  // Argument 1 must be a query result and argument 2 a table; anything else is rejected as an
  // invalid argument.
  TBtbMsgQueryResult* self = velora::swig::ToObject<TBtbMsgQueryResult>(L, 1);
  if (self == nullptr) velora::swig::InvalidArgument(L, 1);
  if (!lua_istable(L, 2)) velora::swig::InvalidArgument(L, 2);
  std::vector<Velora::string> keys;
  // Reads entries 1 to lua_objlen with rawgeti, so the table's metamethods are bypassed. Each
  // value is popped after conversion to keep the stack balanced, and an empty table gives an empty
  // key list that is still passed on.
  const auto count = static_cast<int>(lua_objlen(L, 2));
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, 2, i);
    keys.push_back(zentrix::ToString(L, -1));
    lua_pop(L, 1);
  }
  // All keys go to one native DeleteItems call; the function returns no values to the script.
  zentrix::CallNative(L, [&] { self->DeleteItems(keys); });
  return 0;
}

void DeclareItem(velora::swig::Module& m) {
  // Time is registered as a type so the RecvTime attribute has a script type. BtbMsgType is given
  // an empty list of named values.
  m.Type<Velora::Services::Time>("Velora::Services::Time");
  m.Enumeration<BtbMsgType::Value>("BtbMsgType", "Velora::database::BtbMsgType", {});
  auto item = m.Class<TBtbMsgItem>("TBtbMsgItem", "Velora::database::TBtbMsgItem");
  item.Constructor<>()
      .Method<&TBtbMsgItem::Reply>("Reply")
      .Method<&TBtbMsgItem::Delete>("Delete")
      .Method<&TBtbMsgItem::Open>("Open")
      .Static<&TBtbMsgItem::OpenInbox>("OpenInbox")
      .Static<&TBtbMsgItem::Compose>("Compose");
  AddFieldAttribute<&TBtbMsgItem::Key>(item, "Key");
  AddFieldAttribute<&TBtbMsgItem::Sender>(item, "Sender");
  AddFieldAttribute<&TBtbMsgItem::Content>(item, "Content");
  AddFieldAttribute<&TBtbMsgItem::RecvTime>(item, "RecvTime");
  AddFieldAttribute<&TBtbMsgItem::Type>(item, "Type");
}

void DeclareCollections(velora::swig::Module& m) {
  // A reload empties the inbox and reads it again: an item a script keeps is
  // its own copy, never a pointer into the list.
  using Velora::bindings::kCopiedItem;
  // The same copying accessor serves the ICollection binding and GetItem below.
  Velora::bindings::DeclareCollectionAs<TBtbMsgItem>(
      m, "icollection_btbmsgitem", "Velora::database::TBtbMsgItem", kCopiedItem<TBtbMsgItem>);
  // A list a script builds and fills itself. Its AddItem goes through AddAndTell rather than the
  // bare collection method, so listeners are told of each item.
  m.Class<Items>("out_sc_btbmsgitem", "Velora::SimpleCollection<Velora::database::TBtbMsgItem >")
      .Base<Velora::ICollection<TBtbMsgItem>>()
      .Constructor<>()
      .Method("GetItem", kCopiedItem<TBtbMsgItem>)
      .Method("AddItem", Function<&AddAndTell>);
  Velora::Services::DeclareWatchedValue<TBtbMsgQueryResult::WatchedCount>(
      m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
  // Bound over Items, with ICollection as a further ancestor, so a result is accepted wherever
  // either is expected. Its three watched values are read-only attributes, marked Dependent like
  // GetMessages below.
  m.Class<TBtbMsgQueryResult>("TBtbMsgQueryResult", "Velora::database::TBtbMsgQueryResult")
      .Base<Items>()
      .Ancestor<Velora::ICollection<TBtbMsgItem>>()
      .Method<&TBtbMsgQueryResult::AddItem>("AddItem")
      .Method<&TBtbMsgQueryResult::DeleteItem>("DeleteItem")
      .Method("DeleteItems", DeleteItems)
      .Method<&TBtbMsgQueryResult::MoveItem>("MoveItem")
      .Method<&TBtbMsgQueryResult::IsNewItem>("IsNewItem")
      .Method<&TBtbMsgQueryResult::Reload>("Reload")
      .Attribute("m_valSms",
                 velora::swig::FieldGetter<&TBtbMsgQueryResult::m_valSms, velora::swig::Dependent>,
                 SWIG_Lua_set_immutable)
      .Attribute("m_valMms",
                 velora::swig::FieldGetter<&TBtbMsgQueryResult::m_valMms, velora::swig::Dependent>,
                 SWIG_Lua_set_immutable)
      .Attribute("m_valMsgDeleted",
                 velora::swig::FieldGetter<&TBtbMsgQueryResult::m_valMsgDeleted, velora::swig::Dependent>,
                 SWIG_Lua_set_immutable);
}

}  // namespace

void DeclareMmsClasses(velora::swig::Module& m) {
  DeclareItem(m);
  DeclareCollections(m);
  // The result lives inside the service: its script object keeps the
  // service's alive.
  m.Class<TBtbMsgService>("TBtbMsgService", "Velora::database::TBtbMsgService")
      .Constructor<>()
      .Method<&TBtbMsgService::GetMessages, velora::swig::Dependent>("GetMessages");
  m.Class<TSpecialMsgClient>("TSpecialMsgClient", "Velora::database::TSpecialMsgClient")
      .Static<&TSpecialMsgClient::IsVistoSupport>("IsVistoSupport");
  Velora::bindings::GeneratorBinding<TBtbMsgItem>::Declare(m, "BtbMsgItem", "Velora::database::TBtbMsgItem");
}
