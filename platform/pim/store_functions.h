// What pim.db's indexes are built with, registered on every connection that
// opens it: the collation CASELESS (the string class's caseless order) and
// number_key, the key under which phone numbers are found.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace pim {

// The ten phone-number properties, as SQL: "(id, id, ...)". Queries of the
// number index repeat this very text, so that SQLite knows the index serves.
extern const char kPhoneNumberIds[];

// The digits of a number alone.
std::u16string NumberDigits(std::u16string_view number);

// The digits, or their last eight when there are more: two numbers match
// when their keys are equal, that is when their digits are, or when both have
// eight or more and the last eight agree.
std::u16string NumberKey(std::u16string_view number);

bool RegisterStoreFunctions(sqlite3* db);

}  // namespace pim
