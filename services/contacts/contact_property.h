// One contact property with its value, as batches of reads and writes carry
// it: the id, a value of one of the kinds the store holds (Empty: no value)
// and whether it was set since it was last read from or written to the store.
#pragma once

#include <cstdint>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/shared_array.hpp>
#include <boost/variant.hpp>

#include "foundation/strings/bstring.h"
#include "services/contacts/contact_property_id.h"

namespace Velora::services::contacts {

struct Empty {
  bool operator==(const Empty&) const { return true; }
};

// Bytes shared between copies (a picture).
struct ByteArray {
  boost::shared_array<unsigned char> bytes;
  uint32_t length = 0;
};

class ContactProperty {
 public:
  using Value = boost::variant<Empty, unsigned long, long, boost::gregorian::date, Velora::string, ByteArray, bool>;

  ContactProperty() = default;
  explicit ContactProperty(ContactPropertyID id) : m_id(id) {}
  virtual ~ContactProperty() = default;
  ContactProperty(const ContactProperty&) = default;
  ContactProperty& operator=(const ContactProperty&) = default;

  ContactPropertyID GetPropertyID() const { return m_id; }

  bool IsUnsignedLong() const { return m_value.which() == 1; }
  bool IsLong() const { return m_value.which() == 2; }
  bool IsDate() const { return m_value.which() == 3; }
  bool IsString() const { return m_value.which() == 4; }
  bool IsByteArray() const { return m_value.which() == 5; }
  bool IsBool() const { return m_value.which() == 6; }
  bool HasValue() const { return m_value.which() != 0; }

  // Each throws boost::bad_get when the value is of another kind.
  unsigned long GetUnsignedLong() const { return boost::get<unsigned long>(m_value); }
  long GetLong() const { return boost::get<long>(m_value); }
  const boost::gregorian::date& GetDate() const { return boost::get<boost::gregorian::date>(m_value); }
  const Velora::string& GetString() const { return boost::get<Velora::string>(m_value); }
  const ByteArray& GetByteArray() const { return boost::get<ByteArray>(m_value); }
  bool GetBool() const { return boost::get<bool>(m_value); }

  // Each setter marks the property modified.
  void SetString(const Velora::string& value) { Set(value); }
  void SetDate(const boost::gregorian::date& value) { Set(value); }
  void SetUnsignedLong(unsigned long value) { Set(value); }
  void SetBool(bool value) { Set(value); }
  void SetByteArray(const ByteArray& value) { Set(value); }

  const Value& GetValue() const { return m_value; }
  bool IsModified() const { return m_Modified; }
  void SetModified(bool modified) { m_Modified = modified; }

  // What the store answered: the value, not modified.
  void Fill(ContactPropertyID id, Value value) {
    m_id = id;
    m_value = std::move(value);
    m_Modified = false;
  }

 private:
  template <class T>
  void Set(const T& value) {
    m_value = value;
    m_Modified = true;
  }

  bool m_Modified = false;
  ContactPropertyID m_id = NumProperties;
  Value m_value;
};

}  // namespace Velora::services::contacts
