// The script module "contacts_database_svc": the contact store
// ("ContactDatabase"), its queries and live results, contacts with their
// properties, property batches, pictures and the list generators of
// contacts and of properties.
#pragma once

#include "lua.hpp"

int luaopen_contacts_database_svc(lua_State* L);
