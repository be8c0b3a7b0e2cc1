/*
 * Parks an object's binary form in the store's application-lifetime provider under a fresh key and
 * writes that key into the URL's query under the given name. The parked bytes are a header (the
 * mark, the object's type name from typeid and a zero byte) followed by what Serialize wrote.
 * Reading back takes the key from the query, fetches the bytes, checks that they begin with the
 * header this object would write, and hands only the rest to Deserialize.
 */
#include "application/pages/url_parameter_state.h"

#include <cstring>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Velora {
namespace {

// Parked state starts with this mark and the name of the object's type, so
// that only state parked here, for an object of the same type, is read back.
constexpr std::string_view kMark = "VeloraParkedState";

std::string Header(const database::IBinarySerializable& object) {
  std::string header(kMark);
  header += typeid(object).name();
  // The zero byte ends the name, so a type whose name is a prefix of another's cannot match that
  // other's header.
  header.push_back('\0');
  return header;
}

}  // namespace

void SerializeToURLParameter(Services::Store& store, zentrix::URL& url, const Velora::string& name,
                             const database::IBinarySerializable& object) {
  const Velora::string key = store.CreateUniqueKey();
  BinaryRegistryData data;
  object.Serialize(data);
  std::string parked = Header(object);
  // An object that writes nothing is parked as the header alone.
  if (data.length > 0) parked.append(reinterpret_cast<const char*>(data.data), static_cast<size_t>(data.length));
  store.GetProvider(Services::Lifetime_Application)
      ->SetBinaryValue(
          key,
          BinaryRegistryData(reinterpret_cast<const uint8_t*>(parked.data()), static_cast<int32_t>(parked.size())));
  url.EnsureParsed();
  url.SetQueryValue(name, key);
}

bool DeserializeFromURLParameter(Services::Store& store, zentrix::URL& url, const Velora::string& name,
                                 database::IBinarySerializable& object) {
  url.EnsureParsed();
  if (!url.HasQueryValue(name)) return false;
  const Velora::string key = url.GetQueryValue(name);
  if (key.length() == 0) return false;
  const BinaryRegistryData parked = store.GetBinaryValue(Services::Lifetime_Application, key);
  const std::string header = Header(object);
  // The length test comes first, so memcmp never reads past a stored value shorter than the
  // header.
  if (parked.length < static_cast<int32_t>(header.size()) ||
      std::memcmp(parked.data, header.data(), header.size()) != 0) {
    return false;
  }
  const int32_t offset = static_cast<int32_t>(header.size());
  return object.Deserialize(BinaryRegistryData(parked.data + offset, parked.length - offset));
}

}  // namespace Velora
