// Made-up contacts for tests and benchmarks: names, file-as names, phone
// numbers, e-mail addresses and favourites that vary from one to the next,
// the same list every time for the same count.
#pragma once

#include <map>
#include <vector>

#include "platform/pim/pim_store.h"

namespace velora::device {

std::vector<std::map<pim::CEPROPID, pim::PendingValue>> GeneratedContacts(int count, pim::CEPROPID favorite);

}  // namespace velora::device
