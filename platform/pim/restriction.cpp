/*
 * Turns restriction text into an SQL condition in two passes. Parser reads the text by recursive
 * descent into a tree of Node values, resolving field names and checking each value against its
 * field's type. NodeSql then writes the SQL and pushes every bound value in the order its "?"
 * appears. Stored properties become props subqueries, worked-out ones go through PropertyValueSql,
 * and dates widen to whole-day ranges.
 */
#include "platform/pim/restriction.h"

#include <chrono>
#include <memory>

#include "platform/ce/errors.h"
#include "platform/ce/text.h"

namespace pim {
namespace {

// FILETIME ticks are 100 ns, so a day is 86,400 s × 10,000,000 = 864,000,000,000 ticks.
constexpr int64_t kTicksPerDay = 864000000000;

// A date's first instant as the store keeps dates: FILETIME ticks of its
// midnight.
int64_t DayStart(std::chrono::sys_days day) {
  // Counts days since 1601-01-01, the FILETIME origin, and multiplies by ticks per day: 1601-01-02
  // gives 864,000,000,000.
  constexpr std::chrono::sys_days kFirstDay = std::chrono::year{1601} / 1 / 1;
  return (day - kFirstDay).count() * kTicksPerDay;
}

struct Comparison {
  CEPROPID id = 0;
  std::string op;
  BoundValue value = int64_t{0};
  // A date compares with its whole day, [start, end).
  int64_t dayEnd = 0;
};

struct Node {
  std::unique_ptr<Comparison> comparison;
  std::string join;  // "AND" or "OR" between children
  std::vector<Node> children;
};

bool IsKeyword(std::u16string_view word, std::u16string_view keyword) {
  return ce::EqualsIgnoringAsciiCase(word, keyword);
}

class Parser {
 public:
  Parser(std::u16string_view text, const PropertyResolver& resolve) : text_(text), resolve_(resolve) {}

  bool Parse(Node* out) {
    if (!Expression(out)) return false;
    SkipBlanks();
    return at_ == text_.size();
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\t')) ++at_;
  }

  bool Take(char16_t unit) {
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != unit) return false;
    ++at_;
    return true;
  }

  // Reads ASCII letters only and gives an empty view where none start. Keywords are read this way,
  // so "ORDER" is one word and never taken for OR.
  std::u16string_view Word() {
    SkipBlanks();
    const size_t start = at_;
    while (at_ < text_.size() &&
           ((text_[at_] >= u'A' && text_[at_] <= u'Z') || (text_[at_] >= u'a' && text_[at_] <= u'z')))
      ++at_;
    return text_.substr(start, at_ - start);
  }

  // OR binds looser than AND, as in SQL.
  bool Expression(Node* out) { return Chain(out, u"OR", &Parser::Conjunction); }
  bool Conjunction(Node* out) { return Chain(out, u"AND", &Parser::Primary); }

  // Reads one part, then keyword-and-part pairs. A word that is not the keyword rewinds at_ so the
  // caller sees it. For [A] = 1 AND [B] = 2 OR [C] = 3, the AND chain stops at OR, giving OR over
  // (A AND B) and C. Any failing part fails the whole parse.
  bool Chain(Node* out, std::u16string_view keyword, bool (Parser::*part)(Node*)) {
    Node first;
    if (!(this->*part)(&first)) return false;
    std::vector<Node> parts;
    parts.push_back(std::move(first));
    for (;;) {
      const size_t before = at_;
      if (!IsKeyword(Word(), keyword)) {
        at_ = before;
        break;
      }
      Node next;
      if (!(this->*part)(&next)) return false;
      parts.push_back(std::move(next));
    }
    if (parts.size() == 1) {
      *out = std::move(parts.front());
    } else {
      out->join = keyword == u"OR" ? "OR" : "AND";
      out->children = std::move(parts);
    }
    return true;
  }

  bool Primary(Node* out) {
    if (Take(u'(')) return Expression(out) && Take(u')');
    out->comparison = std::make_unique<Comparison>();
    return Compare(out->comparison.get());
  }

  bool Compare(Comparison* out) {
    if (!Take(u'[')) return false;
    // The text between the brackets goes to the resolver as it stands, blanks included. A name
    // cannot hold "]", since the first one closes it.
    const size_t close = text_.find(u']', at_);
    if (close == std::u16string_view::npos) return false;
    const std::optional<CEPROPID> id = resolve_(text_.substr(at_, close - at_));
    if (!id) return false;
    at_ = close + 1;
    out->id = *id;
    return Operator(&out->op) && Value(out);
  }

  bool Operator(std::string* op) {
    SkipBlanks();
    // The two-character operators come first, so "<=" is not read as "<" followed by a stray "=".
    static constexpr std::u16string_view kOperators[] = {u"<>", u"<=", u">=", u"=", u"<", u">"};
    for (const std::u16string_view candidate : kOperators) {
      if (text_.substr(at_, candidate.size()) == candidate) {
        at_ += candidate.size();
        *op = ce::Utf16ToUtf8(candidate);
        return true;
      }
    }
    return false;
  }

  bool Value(Comparison* out) {
    SkipBlanks();
    if (at_ >= text_.size()) return false;
    // The literal's form follows the field's type in the identifier's low 16 bits. Streams and any
    // other type have no literal, so they fail.
    switch (TypeOf(out->id)) {
      case CEVT_LPWSTR: return Quoted(out);
      case CEVT_BOOL: {
        const std::u16string_view word = Word();
        if (!IsKeyword(word, u"TRUE") && !IsKeyword(word, u"FALSE")) return false;
        out->value = int64_t{IsKeyword(word, u"TRUE") ? 1 : 0};
        return true;
      }
      case CEVT_UI4:
      case CEVT_PIM_AUTO_I4: {
        int64_t number = 0;
        if (!Number(&number)) return false;
        // A value outside the field's range fails: UI4 allows 0 to 4,294,967,295 and AUTO_I4
        // allows -2,147,483,648 to 2,147,483,647. Number reads at most ten digits, which keeps it
        // well inside int64_t.
        const int64_t lowest = TypeOf(out->id) == CEVT_UI4 ? 0 : INT32_MIN;
        const int64_t highest = TypeOf(out->id) == CEVT_UI4 ? UINT32_MAX : INT32_MAX;
        out->value = number;
        return number >= lowest && number <= highest;
      }
      case CEVT_FILETIME: return Date(out);
      default: return false;
    }
  }

  // A doubled quote inside the text stands for one, so that no searched
  // text can end the value early and rewrite the rest.
  bool Quoted(Comparison* out) {
    // Value has already checked that at_ is inside the text. The quoted text "a""b" reads as a"b,
    // and text with no closing quote fails.
    if (text_[at_] != u'"') return false;
    std::u16string value;
    for (++at_; at_ < text_.size(); ++at_) {
      if (text_[at_] != u'"') {
        value += text_[at_];
      } else if (at_ + 1 < text_.size() && text_[at_ + 1] == u'"') {
        value += u'"';
        ++at_;
      } else {
        ++at_;
        out->value = std::move(value);
        return true;
      }
    }
    return false;
  }

  // Reads up to `most` digits. It fails if none were read or if another digit follows the limit,
  // so with most 2, "123" fails rather than splitting into 12 and 3.
  bool Digits(int64_t* out, size_t most) {
    const size_t start = at_;
    int64_t number = 0;
    while (at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9' && at_ - start < most) {
      number = number * 10 + (text_[at_] - u'0');
      ++at_;
    }
    *out = number;
    return at_ > start && (at_ >= text_.size() || text_[at_] < u'0' || text_[at_] > u'9');
  }

  bool Number(int64_t* out) {
    const bool negative = text_[at_] == u'-';
    if (negative) ++at_;
    if (!Digits(out, 10)) return false;
    if (negative) *out = -*out;
    return true;
  }

  // m/d/yyyy, a real day of the years the store can hold.
  bool Date(Comparison* out) {
    int64_t month = 0, day = 0, year = 0;
    // Take skips blanks before each slash but Digits does not skip them after it, so "3 /7/1980"
    // reads and "3/ 7/1980" fails.
    if (!Digits(&month, 2) || !Take(u'/') || !Digits(&day, 2) || !Take(u'/') || !Digits(&year, 4)) return false;
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // date.ok() rejects days such as 2/30/2001, and years before 1601 would give negative ticks.
    // Four year digits cap the year at 9999.
    if (!date.ok() || year < 1601) return false;
    const std::chrono::sys_days start{date};
    out->value = DayStart(start);
    // For 3/7/1980, value holds that day's midnight and dayEnd holds the midnight of 3/8/1980.
    out->dayEnd = DayStart(start + std::chrono::days{1});
    return true;
  }

  std::u16string_view text_;
  const PropertyResolver& resolve_;
  size_t at_ = 0;
};

bool IsText(CEPROPID id) { return TypeOf(id) == CEVT_LPWSTR; }

// The comparison of `value` (SQL) that holds where the item matches, for every
// operator but "<>".
std::string Matching(const Comparison& c, const std::string& value, std::vector<BoundValue>* values) {
  // "=" (and "<>", which the caller negates) gives [start, end). ">" and "<=" use the next
  // midnight, so [Birthday] > 3/7/1980 means value >= the midnight of 3/8/1980. "<" and ">=" use
  // the day's own midnight.
  if (TypeOf(c.id) == CEVT_FILETIME) {
    const int64_t start = c.value.number;
    if (c.op == "=" || c.op == "<>") {
      values->push_back(start);
      values->push_back(c.dayEnd);
      return value + " >= ? AND " + value + " < ?";
    }
    const bool fromNextDay = c.op == ">" || c.op == "<=";
    values->push_back(fromNextDay ? c.dayEnd : start);
    return value + (c.op == "<" || c.op == "<=" ? " < ?" : " >= ?");
  }
  values->push_back(c.value);
  // "<>" is written as "=" because every caller wraps it in NOT or NOT IN.
  const std::string op = c.op == "<>" ? "=" : c.op;
  return value + (IsText(c.id) ? " COLLATE CASELESS " : " ") + op + " ?";
}

bool IsStored(CEPROPID id) { return id != PIMPR_OID && id != PIMPR_DISPLAY_NAME && id != PIMPR_SMS && id != PIMPR_MMS; }

struct Context {
  std::string oid;
  const std::optional<ValueColumn>& valueColumn;
  std::vector<BoundValue>* values;
  bool* needsValue;
};

// What every match must meet of one stored property, in one read of the
// index: the terms ANDed together.
std::string StoredTermsSql(const std::vector<const Comparison*>& terms, const Context& context, bool direct) {
  // Every term shares the first term's identifier. Direct terms compare the value column and set
  // needsValue. Other terms make one props subquery, so [FileAs] >= "Sm" AND [FileAs] < "Sn"
  // becomes oid IN (SELECT oid FROM props WHERE id = 8388639 AND value COLLATE CASELESS >= ? AND
  // value COLLATE CASELESS < ?).
  const CEPROPID id = terms.front()->id;
  std::string matching;
  const std::string value = direct ? context.valueColumn->column : "value";
  for (const Comparison* term : terms) {
    matching += (matching.empty() ? "" : " AND ") + Matching(*term, value, context.values);
  }
  if (direct) {
    *context.needsValue = true;
    return "(" + matching + ")";
  }
  return context.oid + " IN (SELECT oid FROM props WHERE id = " + std::to_string(id) + " AND " + matching + ")";
}

std::string ComparisonSql(const Comparison& c, const Context& context) {
  if (IsStored(c.id) && c.op == "<>") {
    // A contact lacking the property differs from every value.
    return context.oid + " NOT IN (SELECT oid FROM props WHERE id = " + std::to_string(c.id) + " AND " +
           Matching(c, "value", context.values) + ")";
  }
  if (IsStored(c.id)) return StoredTermsSql({&c}, context, false);
  const std::string value = PropertyValueSql(c.id, context.oid);
  const std::string matching = Matching(c, value, context.values);
  // COALESCE turns a missing value's NULL into false, so only "<>" matches a contact lacking the
  // property: NOT COALESCE(NULL, 0) is true.
  return c.op == "<>" ? "NOT COALESCE(" + matching + ", 0)" : "COALESCE(" + matching + ", 0)";
}

bool Groups(const Node& node) {
  // Only stored leaves that are not "<>" merge, since a "<>" term needs NOT IN and cannot share
  // the IN subquery.
  return node.comparison && IsStored(node.comparison->id) && node.comparison->op != "<>";
}

// `meetsAll`: every match meets this node, so that its terms on the value
// column's property may be read from that column.
std::string NodeSql(const Node& node, const Context& context, bool meetsAll) {
  // meetsAll passes to children only through AND nodes, so under any OR the value column is not
  // compared directly. In an AND node, each mergeable child gathers every later sibling on the
  // same property into one StoredTermsSql. grouped then marks those siblings so the loop skips
  // them.
  const bool direct = meetsAll && context.valueColumn;
  if (node.comparison) {
    if (direct && Groups(node) && node.comparison->id == context.valueColumn->id) {
      return StoredTermsSql({node.comparison.get()}, context, true);
    }
    return ComparisonSql(*node.comparison, context);
  }
  const bool conjunction = node.join == "AND";
  std::vector<std::string> parts;
  std::vector<bool> grouped(node.children.size(), false);
  for (size_t i = 0; i < node.children.size(); ++i) {
    if (grouped[i]) continue;
    const Node& child = node.children[i];
    if (conjunction && Groups(child)) {
      std::vector<const Comparison*> terms;
      for (size_t j = i; j < node.children.size(); ++j) {
        if (!grouped[j] && Groups(node.children[j]) && node.children[j].comparison->id == child.comparison->id) {
          terms.push_back(node.children[j].comparison.get());
          grouped[j] = true;
        }
      }
      parts.push_back(StoredTermsSql(terms, context, direct && child.comparison->id == context.valueColumn->id));
    } else {
      parts.push_back(NodeSql(child, context, meetsAll && conjunction));
    }
  }
  std::string sql = "(";
  for (size_t i = 0; i < parts.size(); ++i) sql += (i > 0 ? " " + node.join + " " : "") + parts[i];
  return sql + ")";
}

std::string StoredValueSql(CEPROPID id, const std::string& oid) {
  return "(SELECT value FROM props WHERE oid = " + oid + " AND id = " + std::to_string(id) + ")";
}

std::string NonEmptySql(CEPROPID id, const std::string& oid) { return "NULLIF(" + StoredValueSql(id, oid) + ", '')"; }

}  // namespace

std::string PropertyValueSql(CEPROPID id, std::string_view oidColumn) {
  const std::string oid(oidColumn);
  if (id == PIMPR_OID) return oid;
  if (id == PIMPR_SMS || id == PIMPR_MMS) return NonEmptySql(PIMPR_MOBILE_TELEPHONE_NUMBER, oid);
  if (id != PIMPR_DISPLAY_NAME) return StoredValueSql(id, oid);
  // The file-as name, else first and last name, else either, else the company.
  const std::string first = NonEmptySql(PIMPR_FIRST_NAME, oid);
  const std::string last = NonEmptySql(PIMPR_LAST_NAME, oid);
  // || with a NULL side gives NULL, so "first last" is used only when both names are set. First
  // name "Ann" with an empty last name falls through to "Ann".
  return "COALESCE(" + NonEmptySql(PIMPR_FILEAS, oid) + ", " + first + " || ' ' || " + last + ", " + first + ", " +
         last + ", " + NonEmptySql(PIMPR_COMPANY_NAME, oid) + ")";
}

HRESULT ParseRestriction(std::u16string_view text, const PropertyResolver& resolve, std::string_view oidColumn,
                         const std::optional<ValueColumn>& valueColumn, SqlCondition* out) {
  Node root;
  // On a parse failure, out is left untouched. On success, its old values and needsValue are
  // cleared before the root renders with meetsAll true.
  if (!Parser(text, resolve).Parse(&root)) return E_INVALIDARG;
  out->values.clear();
  out->needsValue = false;
  out->sql = NodeSql(root, Context{std::string(oidColumn), valueColumn, &out->values, &out->needsValue}, true);
  return S_OK;
}

}  // namespace pim
