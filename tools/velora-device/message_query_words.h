// The words of `velora-device message query`: the store, which folders, the
// conditions joined all with AND or all with OR, the order, and whether to
// go on watching.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/messaging/mail_sort_by.h"
#include "services/messaging/mail_where_condition.h"

namespace velora::device {

struct MessageQueryWords {
  std::u16string store;
  // Null without --where and --sent: the query then has no condition.
  std::shared_ptr<Velora::database::MailWhereCondition> where;
  std::shared_ptr<Velora::database::MailSortBy> sortBy;
  bool watch = false;
};

// nullopt for words that are not such a query (an unknown operator, a
// DeliveryTime that is no YYYY-MM-DD, an UnRead that is no true or false...).
std::optional<MessageQueryWords> ParseMessageQueryWords(const std::vector<std::string>& words);

}  // namespace velora::device
