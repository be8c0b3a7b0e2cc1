// The records of the phone's contact store (the Pocket Outlook object model):
// property identifiers, typed property values and the constants its callers
// exchange with it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/ce/types.h"

namespace pim {

// Property number in the high 16 bits, value type in the low 16 bits.
using CEPROPID = uint32_t;

constexpr WORD CEVT_BOOL = 0x0B;
constexpr WORD CEVT_UI4 = 0x13;
constexpr WORD CEVT_LPWSTR = 0x1F;
constexpr WORD CEVT_FILETIME = 0x40;
constexpr WORD CEVT_PIM_STREAM = 0x64;
constexpr WORD CEVT_PIM_AUTO_I4 = 0x66;

constexpr WORD TypeOf(CEPROPID id) { return static_cast<WORD>(id & 0xFFFF); }

// Flags word of a value: read, the property is not there; written, the
// property is removed.
constexpr WORD CEDB_PROPNOTFOUND = 0x0100;
constexpr WORD CEDB_PROPDELETE = 0x0200;

// GetIDsFromNames: the value type or'ed with these.
constexpr DWORD PIM_CREATE = 0x010000;
constexpr DWORD PIM_INDEXED = 0x200000;

// The properties the store answers itself.
constexpr CEPROPID PIMPR_OID = 0x10000066;
constexpr CEPROPID PIMPR_FOLDERNOTIFICATIONS = 0x10010013;
constexpr CEPROPID PIMPR_FILEAS = 0x0080001F;
constexpr CEPROPID PIMPR_FIRST_NAME = 0x0082001F;
constexpr CEPROPID PIMPR_LAST_NAME = 0x0084001F;
constexpr CEPROPID PIMPR_COMPANY_NAME = 0x008A001F;
constexpr CEPROPID PIMPR_MOBILE_TELEPHONE_NUMBER = 0x0096001F;
constexpr CEPROPID PIMPR_SMS = 0x10A2001F;
constexpr CEPROPID PIMPR_MMS = 0x10A3001F;
constexpr CEPROPID PIMPR_DISPLAY_NAME = 0x10A4001F;

// PIMPR_FOLDERNOTIFICATIONS: which changes reach the logged-on window.
constexpr DWORD PIMFOLDERNOTIFICATION_LOCAL = 0x1;
constexpr DWORD PIMFOLDERNOTIFICATION_REMOTE = 0x2;

constexpr int olFolderContacts = 10;
constexpr int olContactItem = 2;

// Posted to the logged-on window: object identifier in wParam, folder in lParam.
constexpr UINT PIM_ITEM_CREATED_LOCAL = 0x8100;
constexpr UINT PIM_ITEM_DELETED_LOCAL = 0x8101;
constexpr UINT PIM_ITEM_CHANGED_LOCAL = 0x8102;
constexpr UINT PIM_ITEM_CREATED_REMOTE = 0x8105;
constexpr UINT PIM_ITEM_DELETED_REMOTE = 0x8106;
constexpr UINT PIM_ITEM_CHANGED_REMOTE = 0x8107;

// OpenProperty access.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

// A value as its type carries it; monostate is no value (a stream property
// in SetProps carries none: its bytes go through OpenProperty).
using PropertyData = std::variant<std::monostate, std::u16string, FILETIME, uint32_t, bool, int32_t>;

struct CEPROPVAL {
  CEPROPID propid = 0;
  WORD flags = 0;
  PropertyData value;
};

}  // namespace pim
