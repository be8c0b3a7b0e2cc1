/*
 * Turns the words of a message query into a store name, an optional joined condition, an optional
 * sort order and a watch flag. Each --where takes a field, an operator and a value. Each condition
 * is built with a value of the kind its field compares. All conditions are chained onto the first
 * with one boolean operator. Any word that does not fit makes the whole parse return nullopt.
 */
#include "tools/velora-device/message_query_words.h"

#include <array>
#include <exception>
#include <utility>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "platform/ce/text.h"

namespace velora::device {
namespace {

using Velora::database::MailWhereCondition;
using Velora::database::Operator;

// Operator words are matched exactly and with case, so "LIKE" is refused while "like" is accepted.
constexpr std::array<std::pair<std::string_view, Operator::Value>, 8> kOperators = {{{"=", Operator::Equals},
                                                                                     {"!=", Operator::DoesNotEqual},
                                                                                     {">", Operator::GT},
                                                                                     {">=", Operator::GTE},
                                                                                     {"<", Operator::LT},
                                                                                     {"<=", Operator::LTE},
                                                                                     {"like", Operator::Like},
                                                                                     {"unlike", Operator::UnLike}}};

std::optional<Operator::Value> OperatorNamed(const std::string& word) {
  for (const auto& [name, value] : kOperators) {
    if (word == name) return value;
  }
  return std::nullopt;
}

// The condition's value in the kind its field compares: a day for
// DeliveryTime, a truth for UnRead, text for the rest.
std::shared_ptr<MailWhereCondition> Condition(const std::string& field, const std::string& op,
                                              const std::string& value) {
  // Any word that is not valid UTF-8, or an operator not in the table, makes the condition null.
  const auto fieldText = ce::TryUtf8ToUtf16(field);
  const auto valueText = ce::TryUtf8ToUtf16(value);
  const auto compared = OperatorNamed(op);
  if (!fieldText || !valueText || !compared) return nullptr;
  const Velora::string name(fieldText->c_str());
  auto condition = std::make_shared<MailWhereCondition>();
  // The field name is compared without case, so "deliverytime" also takes a date. For example,
  // "2024-03-10" parses, while a value that throws or yields a special day is refused.
  if (name.caselessEqual(u"DeliveryTime")) {
    try {
      const auto day = boost::gregorian::from_simple_string(value);
      if (day.is_special()) return nullptr;
      condition->SetCondition(name, *compared, day);
    } catch (const std::exception&) {
      return nullptr;
    }
  } else if (name.caselessEqual(u"UnRead")) {
    // Only the lower-case words "true" and "false" are accepted.
    if (value != "true" && value != "false") return nullptr;
    condition->SetCondition(name, *compared, value == "true");
  } else {
    // Any other field name is passed through with a text value and is not checked here.
    condition->SetCondition(name, *compared, Velora::string(valueText->c_str()));
  }
  return condition;
}

}  // namespace

std::optional<MessageQueryWords> ParseMessageQueryWords(const std::vector<std::string>& words) {
  MessageQueryWords query;
  std::vector<std::shared_ptr<MailWhereCondition>> conditions;
  bool sent = false;
  bool joinWithOr = false;
  std::optional<std::string> store;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--sent") {
      sent = true;
    } else if (word == "--or") {
      joinWithOr = true;
    } else if (word == "--watch") {
      query.watch = true;
    } else if (word == "--desc") {
      // --desc must come after --sort; it keeps the sort field and only flips the direction.
      if (!query.sortBy) return std::nullopt;
      query.sortBy->SORTBY(query.sortBy->GetField(), Velora::database::SortDirection::Descending);
    } else if (word == "--sort" && i + 1 < words.size()) {
      const auto field = ce::TryUtf8ToUtf16(words[++i]);
      // A second --sort is refused.
      if (!field || query.sortBy) return std::nullopt;
      query.sortBy = std::make_shared<Velora::database::MailSortBy>();
      query.sortBy->SORTBY(Velora::string(field->c_str()), Velora::database::SortDirection::Ascending);
    } else if (word == "--where" && i + 3 < words.size()) {
      // The three words after --where are consumed here; the loop's increment then steps past the
      // value.
      auto condition = Condition(words[i + 1], words[i + 2], words[i + 3]);
      if (!condition) return std::nullopt;
      conditions.push_back(std::move(condition));
      i += 3;
    } else if (!store && word.rfind("--", 0) != 0) {
      store = word;
    } else {
      return std::nullopt;
    }
  }
  const auto storeName = store ? ce::TryUtf8ToUtf16(*store) : std::nullopt;
  // Without a store word, or with one that is not valid UTF-8, the parse fails.
  if (!storeName) return std::nullopt;
  query.store = *storeName;
  // --sent with no --where still needs a condition object to carry the sent flag, so an empty one
  // is made.
  if (conditions.empty() && sent) conditions.push_back(std::make_shared<MailWhereCondition>());
  if (!conditions.empty()) {
    query.where = conditions.front();
    const auto join = joinWithOr ? Velora::database::BooleanOperator::Or : Velora::database::BooleanOperator::And;
    // --or anywhere among the words makes every join OR; otherwise every join is AND. The sent
    // flag is set only on the first condition.
    for (size_t i = 1; i < conditions.size(); ++i) query.where->Join(join, conditions[i].get());
    query.where->m_includeSentItems = sent;
  }
  return query;
}

}  // namespace velora::device
