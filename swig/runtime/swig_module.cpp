/*
 * Registers binding modules into a Lua state and finds types across them. SWIG_Lua_OpenModule
 * first calls SWIG_InitializeModule, which does the process-wide work once per module: it builds
 * the sorted type array, reuses records for mangled names that modules already in the state's list
 * declare, and chains cast entries. It then adds the module to the state's circular module list,
 * whose head is kept in the registry. OpenModule then installs helpers, functions, variables,
 * constructors, resolved bases and constants into the globals table. Type lookups try a binary
 * search on mangled names first, then a linear scan of display names.
 */
#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/lua/lua_values.h"
#include "swig/runtime/swig_internal.h"
#include "swig/runtime/type_names.h"

namespace {

using namespace velora::swig::detail;

// Relies on `types` being sorted by strcmp, which BuildTypes does last. lower_bound stops at the
// first name not less than the key, so an absent key is caught by the exact compare: with "_p_A"
// and "_p_C", the key "_p_B" stops at "_p_C" and answers null.
swig_type_info* BinarySearch(swig_module_info* module, const char* name) {
  if (module->types == nullptr || module->size == 0) return nullptr;
  swig_type_info** begin = module->types;
  swig_type_info** end = begin + module->size;
  swig_type_info** at = std::lower_bound(
      begin, end, name, [](const swig_type_info* t, const char* key) { return std::strcmp(t->name, key) < 0; });
  return at != end && std::strcmp((*at)->name, name) == 0 ? *at : nullptr;
}

// Display names are matched alternative by alternative, spaces ignored:
// "ICollectionNotify*" finds "ICollectionNotify *".
bool SameIgnoringSpaces(std::string_view a, std::string_view b) {
  // Spaces are skipped on both sides before each character compare, and a match needs both ends
  // reached together: "A B" against "AB*" reaches the end of the first while '*' is left, so it is
  // false.
  auto i = a.begin();
  auto j = b.begin();
  for (;;) {
    while (i != a.end() && *i == ' ') ++i;
    while (j != b.end() && *j == ' ') ++j;
    if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
    if (*i++ != *j++) return false;
  }
}

bool DisplayNameMatches(const char* display, const char* name) {
  // A type with no display text never matches. Otherwise the name matches if any alternative
  // returned by Alternatives matches it.
  if (display == nullptr) return false;
  return std::ranges::any_of(velora::swig::Alternatives(display),
                             [name](std::string_view alternative) { return SameIgnoringSpaces(alternative, name); });
}

// Keeps one entry per source type. If the list already has an entry for that type, the new entry
// is left unlinked and the old one moves to the front. Otherwise the new entry is pushed at the
// front. A shared record thus gains a later module's casts without duplicates.
void LinkCast(swig_type_info* type, swig_cast_info* entry) {
  for (swig_cast_info* existing = type->cast; existing != nullptr; existing = existing->next) {
    if (existing->type != entry->type) continue;
    if (existing != type->cast) {
      existing->prev->next = existing->next;
      if (existing->next != nullptr) existing->next->prev = existing->prev;
      existing->prev = nullptr;
      existing->next = type->cast;
      type->cast->prev = existing;
      type->cast = existing;
    }
    return;
  }
  entry->prev = nullptr;
  entry->next = type->cast;
  if (type->cast != nullptr) type->cast->prev = entry;
  type->cast = entry;
}

// When a module already in the list declares the same mangled name, that record is used instead,
// so every module in the state shares one record per type. Its class is replaced only if this
// module supplies one.
void BuildTypes(swig_module_info* module, swig_module_info* earlier) {
  for (size_t i = 0; i < module->size; ++i) {
    swig_type_info* own = module->type_initial[i];
    swig_type_info* type = own;
    if (earlier != nullptr) {
      if (swig_type_info* found = SWIG_MangledTypeQueryModule(earlier, earlier, own->name)) {
        if (own->clientdata != nullptr) found->clientdata = own->clientdata;
        type = found;
      }
    }
    // Each cast array ends with an entry whose type is null. Source types are redirected to the
    // shared record first, because Cast matches the source by pointer.
    for (swig_cast_info* entry = module->cast_initial[i]; entry->type != nullptr; ++entry) {
      if (earlier != nullptr) {
        if (swig_type_info* found = SWIG_MangledTypeQueryModule(earlier, earlier, entry->type->name))
          entry->type = found;
      }
      LinkCast(type, entry);
    }
    module->types[i] = type;
  }
  // The sort comes after all slots are filled, because slots may now hold records that belong to
  // earlier modules.
  std::sort(module->types, module->types + module->size, [](const swig_type_info* a, const swig_type_info* b) {
    return std::strcmp(a->name, b->name) < 0;
  });
}

// Handles __index on the globals table for module variables. A key with a getter in ".get" calls
// it with no arguments and returns its one result. Any other key returns nothing, so the script
// reads nil.
int ModuleIndex(lua_State* L) {
  if (lua_getmetatable(L, 1)) {
    lua_getfield(L, -1, ".get");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (lua_iscfunction(L, -1)) {
        lua_call(L, 0, 1);
        return 1;
      }
    }
  }
  return 0;
}

// The setter gets only the new value. Keys without a setter are stored raw, so scripts can still
// create plain globals.
int ModuleNewIndex(lua_State* L) {
  if (lua_getmetatable(L, 1)) {
    lua_getfield(L, -1, ".set");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (lua_iscfunction(L, -1)) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
      }
    }
  }
  // Drops the metatable and lookup results so rawset takes the key at 2 and the value at 3.
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

void PushConstant(lua_State* L, const swig_lua_const_info& c) {
  switch (c.type) {
    case SWIG_LUA_INT:
      // Integers cross exactly on this build; the phone's fixed point would
      // have multiplied by 65536 here.
      lua_pushnumber(L, static_cast<lua_Number>(c.lvalue));
      break;
    case SWIG_LUA_FLOAT: zentrix::PushFloat(L, c.dvalue); break;
    case SWIG_LUA_STRING: lua_pushstring(L, static_cast<const char*>(c.pvalue)); break;
    case SWIG_LUA_POINTER: SWIG_Lua_NewPointerObj(L, const_cast<void*>(c.pvalue), *c.ptype, 0); break;
    // The block is a type record pointer, then an int32 ownership flag of zero, then the bytes. On
    // a 64-bit build, 16 bytes of data make a 8 + 4 + 16 = 28-byte userdata. TypeName reads the
    // record from its first word.
    case SWIG_LUA_BINARY: {
      const size_t header = sizeof(swig_type_info*) + sizeof(int32_t);
      auto* block = static_cast<unsigned char*>(lua_newuserdata(L, header + static_cast<size_t>(c.lvalue)));
      swig_type_info* type = *c.ptype;
      const int32_t own = 0;
      std::memcpy(block, &type, sizeof type);
      std::memcpy(block + sizeof type, &own, sizeof own);
      std::memcpy(block + header, c.pvalue, static_cast<size_t>(c.lvalue));
      if (type->clientdata != nullptr) {
        SWIG_Lua_get_class_metatable(L, type->clientdata);
        lua_setmetatable(L, -2);
      }
      break;
    }
    case SWIG_LUA_CHAR: lua_pushfstring(L, "%c", static_cast<int>(c.lvalue)); break;
    // An unknown kind pushes nil, so the rawset that follows leaves no entry under the name.
    default: lua_pushnil(L); break;
  }
}

}  // namespace

swig_module_info* SWIG_Lua_GetModule(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSwigRuntimeKey);
  // Null when no module has been opened in the state, or when the registry slot holds something
  // other than a light userdata.
  auto* module = lua_islightuserdata(L, -1) ? static_cast<swig_module_info*>(lua_touserdata(L, -1)) : nullptr;
  lua_pop(L, 1);
  return module;
}

swig_type_info* SWIG_MangledTypeQueryModule(swig_module_info* start, swig_module_info* end, const char* name) {
  swig_module_info* module = start;
  // `start` is always searched, then `next` is followed until null or back at `end`. Passing the
  // head as both walks the whole circle once.
  do {
    if (swig_type_info* found = BinarySearch(module, name)) return found;
    module = module->next;
  } while (module != nullptr && module != end);
  return nullptr;
}

swig_type_info* SWIG_TypeQueryModule(swig_module_info* start, swig_module_info* end, const char* name) {
  // Every module is searched by mangled name before any display name is compared. The first
  // display match in list order wins.
  if (swig_type_info* found = SWIG_MangledTypeQueryModule(start, end, name)) return found;
  swig_module_info* module = start;
  do {
    for (size_t i = 0; i < module->size; ++i) {
      if (DisplayNameMatches(module->types[i]->str, name)) return module->types[i];
    }
    module = module->next;
  } while (module != nullptr && module != end);
  return nullptr;
}

void SWIG_TypeClientData(swig_type_info* type, swig_lua_class* classRecord) {
  type->clientdata = classRecord;
  for (swig_cast_info* entry = type->cast; entry != nullptr; entry = entry->next) {
    // The class spreads to types that convert without pointer adjustment and have no class of
    // their own. The type's own clientdata is set before it descends, which stops the recursion on
    // cycles.
    if (entry->converter == nullptr && entry->type != type && entry->type->clientdata == nullptr) {
      SWIG_TypeClientData(entry->type, classRecord);
    }
  }
}

void SWIG_InitializeModule(lua_State* L, swig_module_info* module) {
  swig_module_info* head = SWIG_Lua_GetModule(L);
  if (head != nullptr) {
    swig_module_info* iter = head;
    do {
      // A module already in this state's list is left alone, so opening it again does not link it
      // twice.
      if (iter == module) return;
      iter = iter->next;
    } while (iter != head);
  }
  if (!module->initialized) {
    // Built before the module joins the list: a lookup in the list must
    // never meet a module whose type array is still empty.
    module->next = module;
    BuildTypes(module, head);
    module->initialized = true;
    // Class records are spread only after every record and cast list is in place.
    for (size_t i = 0; i < module->size; ++i) {
      swig_type_info* type = module->types[i];
      if (type->clientdata != nullptr) SWIG_TypeClientData(type, type->clientdata);
    }
  }
  // The first module becomes the head in the registry; later modules are inserted right after the
  // head.
  if (head == nullptr) {
    lua_pushlightuserdata(L, module);
    lua_setfield(L, LUA_REGISTRYINDEX, kSwigRuntimeKey);
  } else {
    module->next = head->next;
    head->next = module;
  }
}

// Writes into the table on top of the stack. A null list, or one that starts with SWIG_LUA_END,
// installs nothing.
void SWIG_Lua_InstallConstants(lua_State* L, const swig_lua_const_info* constants) {
  for (const swig_lua_const_info* c = constants; c != nullptr && c->type != SWIG_LUA_END; ++c) {
    lua_pushstring(L, c->name);
    PushConstant(L, *c);
    lua_rawset(L, -3);
  }
}

void SWIG_Lua_module_add_variable(lua_State* L, const char* name, lua_CFunction getter, lua_CFunction setter) {
  // A metatable the table already has is kept as it is; only ".get" and ".set" are added to it.
  if (!lua_getmetatable(L, -1)) {
    lua_newtable(L);
    lua_pushcfunction(L, ModuleIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ModuleNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -3);
  }
  for (const char* table : {".get", ".set"}) {
    lua_getfield(L, -1, table);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, table);
    }
    lua_pop(L, 1);
  }
  lua_getfield(L, -1, ".get");
  lua_pushcfunction(L, getter);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
  if (setter != nullptr) {
    lua_getfield(L, -1, ".set");
    lua_pushcfunction(L, setter);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

int SWIG_Lua_OpenModule(lua_State* L, swig_module_info* module) {
  // Everything below installs into the globals table, which stays at -2 during each set.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  SWIG_InitializeModule(L, module);
  // Objects the engine pushes for native code get their class from here.
  lua_pushcfunction(L, SWIG_Lua_install_metatable);
  lua_setfield(L, LUA_REGISTRYINDEX, nuvex::kSwigMetatableInstaller);

  lua_pushcfunction(L, TypeName);
  lua_setfield(L, -2, "swig_type");
  lua_pushcfunction(L, Equals);
  lua_setfield(L, -2, "swig_equals");
  lua_pushcfunction(L, Disown);
  lua_setfield(L, -2, "swig_disown");
  for (const swig_lua_method* f = module->functions; f != nullptr && f->name != nullptr; ++f) {
    lua_pushcfunction(L, f->method);
    lua_setfield(L, -2, f->name);
  }
  for (const swig_lua_var_info* v = module->variables; v != nullptr && v->name != nullptr; ++v) {
    SWIG_Lua_module_add_variable(L, v->name, v->get, v->set);
  }
  // Classes are noted before late bases are linked, so a late base declared by this same module is
  // found.
  NoteOpenClasses(L, module);
  swig_module_info* head = SWIG_Lua_GetModule(L);
  for (size_t i = 0; i < module->size; ++i) {
    swig_lua_class* cls = module->types[i]->clientdata;
    if (cls == nullptr) continue;
    if (cls->constructor != nullptr) {
      lua_pushcfunction(L, cls->constructor);
      lua_setfield(L, -2, cls->name);
    }
    LinkLateBases(L, cls);
    // Only bases still unresolved are looked up, by display name across all modules. A base not
    // found yet stays null and is looked up again on a later open.
    for (size_t b = 0; cls->base_names != nullptr && cls->base_names[b] != nullptr; ++b) {
      if (cls->bases[b] != nullptr) continue;
      swig_type_info* base = SWIG_TypeQueryModule(head, head, cls->base_names[b]);
      if (base != nullptr && base->clientdata != nullptr) cls->bases[b] = base->clientdata;
    }
    // Filled only while the slot is still empty.
    if (cls->swigTypeSlot != nullptr && *cls->swigTypeSlot == nullptr) *cls->swigTypeSlot = *cls->type;
  }
  SWIG_Lua_InstallConstants(L, module->constants);
  // Pops the globals table pushed at the start.
  lua_pop(L, 1);
  return 1;
}
