// Restrictions of the contact store's item collections: a property compared
// with a value ("[FileAs] >= \"Sm\"", "[Birthday] < 3/7/1980",
// "[ZeqFavorite] = TRUE"), joined by AND and OR in parentheses, read into the
// SQL of a query over pim.db with every value bound. Texts compare without
// regard to case in the string class's caseless order; a contact lacking the
// property matches only "<>".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/types.h"
#include "platform/pim/pim_types.h"

namespace pim {

// The identifier of a field name; nullopt for a name the store does not know.
using PropertyResolver = std::function<std::optional<CEPROPID>(std::u16string_view)>;

// A value bound to a query: a text when `isText`, else the number; made
// implicitly from either, as conditions list them.
struct BoundValue {
  BoundValue(int64_t value) : number(value) {}
  BoundValue(std::u16string value) : text(std::move(value)), isText(true) {}

  int64_t number = 0;
  std::u16string text;
  bool isText = false;
};

struct SqlCondition {
  // True or false for the item whose identifier is the column the condition
  // was made for; its values are the plain "?" parameters, in order.
  std::string sql;
  std::vector<BoundValue> values;
  // The value column was compared itself: every match holds that property.
  bool needsValue = false;
};

// A column that already holds one property's value for the item: where the
// restriction says of that property only what every match must meet, the
// column is compared itself, so that an index of the values answers.
struct ValueColumn {
  CEPROPID id = 0;
  std::string column;
};

// The condition over `oidColumn`; E_INVALIDARG for text that breaks the
// grammar, a field nobody knows or a value of another kind than the field's.
HRESULT ParseRestriction(std::u16string_view text, const PropertyResolver& resolve, std::string_view oidColumn,
                         const std::optional<ValueColumn>& valueColumn, SqlCondition* out);

// The value of a property of the item `oidColumn` as SQL: stored, worked out
// (the display name, the SMS and MMS addresses) or the identifier itself;
// NULL where there is none. Texts in it compare with COLLATE CASELESS.
std::string PropertyValueSql(CEPROPID id, std::string_view oidColumn);

}  // namespace pim
