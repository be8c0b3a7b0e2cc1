/*
 * Maps the contacts service's property table to store property ids, and converts values between
 * command-line text and stored records. Most table entries carry their store id directly. Two
 * named properties are registered with the store through GetIDsFromNames on each lookup, using the
 * flags the shell uses. ParseAssignments turns FIELD=VALUE words into SetProps records,
 * FormatFieldValue turns read records back into text, and FieldName gives the table name a field
 * is typed and printed under.
 */
#include "tools/velora-device/contact_fields.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include "platform/ce/errors.h"
#include "platform/ce/text.h"
#include "platform/pim/computed_properties.h"
#include "tools/velora-device/command_errors.h"
#include "services/contacts/contact_dates.h"
#include "services/contacts/contact_property_table.h"

namespace velora::device {
namespace {

namespace contacts = Velora::services::contacts;

// What the shell registers its named properties with.
DWORD NamedPropertyFlags(contacts::ContactPropertyID id) {
  // ZeqFavorite is registered as an indexed boolean; the only other named property,
  // DefaultContactMethodID, is registered as an unsigned 32-bit number.
  return id == contacts::ZeqFavorite ? (pim::CEVT_BOOL | pim::PIM_CREATE | pim::PIM_INDEXED)
                                     : (pim::CEVT_UI4 | pim::PIM_CREATE);
}

// Writes `failure` only when registration fails, so a caller that starts with S_OK can tell a
// failed registration from a name that is not in the table.
std::optional<ContactField> Resolve(pim::Application& application, contacts::ContactPropertyID id,
                                    HRESULT* failure = nullptr) {
  const contacts::ContactPropertyEntry& entry = contacts::ContactPropertyTable()[id];
  if (id != contacts::ZeqFavorite && id != contacts::DefaultContactMethodID) return ContactField{id, entry.poomId};
  const std::u16string_view names[] = {entry.poomName};
  pim::CEPROPID poomId = 0;
  if (const HRESULT registered = application.GetIDsFromNames(names, NamedPropertyFlags(id), &poomId);
      FAILED(registered)) {
    if (failure != nullptr) *failure = registered;
    return std::nullopt;
  }
  return ContactField{id, poomId};
}

// Checks only the shape: digits with dashes at positions 4 and 7, so "0000-99-99" passes here and
// is rejected later in ParseValue.
bool IsDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// The default-method field takes the name of a contact method and stores that method's store id.
// Other fields are parsed by their store type, and any type other than text, boolean or time has
// no text form here, so it gives nullopt.
std::optional<pim::PropertyData> ParseValue(const ContactField& field, std::string_view text) {
  if (field.id == contacts::DefaultContactMethodID) {
    const contacts::ContactPropertyID method = contacts::ContactPropertyFromName(ce::Utf8ToUtf16(text));
    if (!contacts::IsContactMethod(method)) return std::nullopt;
    return contacts::ContactPropertyTable()[method].poomId;
  }
  switch (pim::TypeOf(field.poomId)) {
    case pim::CEVT_LPWSTR: return ce::Utf8ToUtf16(text);
    case pim::CEVT_BOOL:
      if (text == "true" || text == "false") return text == "true";
      return std::nullopt;
    case pim::CEVT_FILETIME:
      if (!IsDay(text)) return std::nullopt;
      try {
        // from_simple_string throws on a day that does not exist, and FileTimeFromDate may give no
        // time; both cases end in nullopt.
        const auto time = contacts::FileTimeFromDate(boost::gregorian::from_simple_string(std::string(text)));
        if (time) return *time;
      } catch (const std::exception&) {
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

// NumProperties is the table lookup's answer for an unknown name, so it means "no such field"
// rather than an entry.
std::optional<ContactField> FindContactField(pim::Application& application, std::string_view name, HRESULT* failure) {
  const contacts::ContactPropertyID id = contacts::ContactPropertyFromName(ce::Utf8ToUtf16(name));
  if (id == contacts::NumProperties) return std::nullopt;
  return Resolve(application, id, failure);
}

std::vector<ContactField> AllContactFields(pim::Application& application) {
  std::vector<ContactField> fields;
  // A named property whose registration fails is left out, so the list can be shorter than the
  // table; `contact show` relies on the order of this list, not on table positions.
  for (int id = 0; id < contacts::NumProperties; ++id) {
    if (const auto field = Resolve(application, static_cast<contacts::ContactPropertyID>(id))) fields.push_back(*field);
  }
  return fields;
}

// Stops at the first bad word, and `values` may already hold records from earlier words. The
// checks run in this order: a missing '=', a failed registration, an unknown name, an unsettable
// type, an empty value, a tab or line break, and an unparsable value. The split is at the first
// '=', so in "Email=a=b" the value is "a=b".
bool ParseAssignments(pim::Application& application, const std::vector<std::string>& words,
                      std::vector<pim::CEPROPVAL>* values, std::string* error, bool* unknown) {
  *unknown = false;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
      *error = "expected FIELD=VALUE, not " + word;
      return false;
    }
    const std::string name = word.substr(0, equals), text = word.substr(equals + 1);
    HRESULT failure = S_OK;
    const auto field = FindContactField(application, name, &failure);
    if (!field && FAILED(failure)) {
      // A field of the table whose name the store could not register (the
      // full disk): not an unknown field.
      *error = "cannot register the contact field " + name + StoreResultReason(failure);
      return false;
    }
    if (!field) {
      *error = "no contact field " + name;
      *unknown = true;
      return false;
    }
    const WORD type = pim::TypeOf(field->poomId);
    // Streams, auto-numbered properties and computed properties are never written from here.
    if (type == pim::CEVT_PIM_STREAM || type == pim::CEVT_PIM_AUTO_I4 || pim::IsComputed(field->poomId)) {
      *error = name + " cannot be set";
      return false;
    }
    if (text.empty()) {
      // The record carries no value, only the delete flag, which drops the property on SetProps.
      values->push_back({field->poomId, pim::CEDB_PROPDELETE, {}});
      continue;
    }
    // A value is printed back on one line after a tab.
    if (text.find_first_of("\t\r\n") != std::string::npos) {
      *error = "a value cannot contain a tab or a line break";
      return false;
    }
    const auto value = ParseValue(*field, text);
    if (!value) {
      *error = "not a value for " + name + ": " + text;
      return false;
    }
    values->push_back({field->poomId, 0, *value});
  }
  return true;
}

std::string FieldName(const ContactField& field) {
  return ce::Utf16ToUtf8(contacts::ContactPropertyTable()[field.id].poomName);
}

// Chooses the text form by the alternative the record holds. An unsigned number is shown as a
// method's name only for the default-method field and only when it matches a table entry;
// otherwise it is shown as digits. A time that gives no date, or an alternative not listed here,
// prints as empty text.
std::string FormatFieldValue(const ContactField& field, const pim::CEPROPVAL& value) {
  if (const auto* text = std::get_if<std::u16string>(&value.value)) return ce::Utf16ToUtf8(*text);
  if (const auto* flag = std::get_if<bool>(&value.value)) return *flag ? "true" : "false";
  if (const auto* number = std::get_if<int32_t>(&value.value)) return std::to_string(*number);
  if (const auto* time = std::get_if<FILETIME>(&value.value)) {
    const auto day = contacts::DateFromFileTime(*time);
    return day ? boost::gregorian::to_iso_extended_string(*day) : std::string();
  }
  if (const auto* number = std::get_if<uint32_t>(&value.value)) {
    const contacts::ContactPropertyID method = contacts::ContactPropertyFromPoomId(*number);
    if (field.id == contacts::DefaultContactMethodID && method != contacts::NumProperties) {
      return ce::Utf16ToUtf8(contacts::ContactPropertyTable()[method].poomName);
    }
    return std::to_string(*number);
  }
  return {};
}

}  // namespace velora::device
