#include "services/internet/favorites/hotlist_reader.h"

#include <string>

#include "platform/ce/text.h"

namespace Velora::Services::WebFavorites {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kMaxDigits = 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Whether an options line names the encoding utf8 and the version 3 (each
// "name = value", any order); another option is passed over, but one that
// begins with "encoding" or "version" must be exactly that.
bool OptionsAccepted(std::string_view line) {
  bool encoding = false;
  bool version = false;
  while (true) {
    const size_t comma = line.find(',');
    const std::string_view option = Trimmed(line.substr(0, comma));
    const size_t equals = option.find('=');
    const std::string_view name = Trimmed(option.substr(0, equals));
    const std::string_view value = equals == std::string_view::npos ? "" : Trimmed(option.substr(equals + 1));
    if (option.starts_with("encoding")) {
      if (name != "encoding" || equals == std::string_view::npos || value != "utf8") return false;
      encoding = true;
    } else if (option.starts_with("version")) {
      if (name != "version" || value.empty() || value.size() > 10) return false;
      for (const char c : value) {
        if (!IsDigit(c)) return false;
      }
      if (std::stoull(std::string(value)) != 3) return false;
      version = true;
    }
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return encoding && version;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // The exact bytes at the position; on a match the position moves past
  // them and past any whitespace.
  bool Keyword(std::string_view keyword) {
    if (!text_.substr(pos_).starts_with(keyword)) return false;
    pos_ += keyword.size();
    SkipSpace();
    return true;
  }

  // The rest of the line, its end and the whitespace after it passed over.
  std::string_view RestOfLine() {
    const size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
    const std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;
    SkipSpace();
    return line;
  }

  // "KEY = VALUE" where the value is the rest of the line; the equals sign
  // may have blanks after it that stay on its line.
  std::optional<std::string_view> LineValue(std::string_view key) {
    if (!Keyword(key) || !Equals()) return std::nullopt;
    return RestOfLine();
  }

  // "KEY = DIGITS" with at most 20 digits (none reads 0); the number wraps.
  std::optional<uint64_t> NumberValue(std::string_view key) {
    if (!Keyword(key) || !Equals()) return std::nullopt;
    uint64_t number = 0;
    size_t digits = 0;
    for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_, ++digits) {
      number = number * 10 + static_cast<uint64_t>(text_[pos_] - '0');
    }
    if (digits > kMaxDigits) return std::nullopt;
    SkipSpace();
    return number;
  }

  // To the start of the next line whose first byte is `first`, or the end.
  void SkipToLineBeginning(char first) {
    size_t at = pos_;
    while ((at = text_.find('\n', at)) != std::string_view::npos) {
      ++at;
      if (at < text_.size() && text_[at] == first) {
        pos_ = at;
        return;
      }
    }
    pos_ = text_.size();
  }

 private:
  bool Equals() {
    if (!text_.substr(pos_).starts_with('=')) return false;
    ++pos_;
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    return true;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

Velora::string FromUtf8(std::string_view bytes) {
  const std::u16string text = ce::Utf8ToUtf16(bytes);
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

std::optional<WebFavorite> ReadBookmark(Reader& reader) {
  WebFavorite favorite;
  const std::optional<uint64_t> id = reader.NumberValue("ID");
  if (!id) return std::nullopt;
  favorite.Id = static_cast<int32_t>(static_cast<uint32_t>(*id));
  const std::optional<std::string_view> name = reader.LineValue("NAME");
  if (!name) return std::nullopt;
  favorite.Name = FromUtf8(*name);
  if (reader.Keyword("CREATED") && !reader.NumberValue("")) return std::nullopt;
  const std::optional<std::string_view> url = reader.LineValue("URL");
  if (!url) return std::nullopt;
  favorite.Url = FromUtf8(*url);
  return favorite;
}

}  // namespace

std::optional<std::vector<WebFavorite>> ReadHotlist(std::string_view text, bool skipFolders, int32_t maximum) {
  if (text.size() > 2 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  Reader reader(text);
  if (!reader.Keyword("Opera Hotlist version 2.0") || !reader.Keyword("Options:")) return std::nullopt;
  if (!OptionsAccepted(reader.RestOfLine())) return std::nullopt;
  std::vector<WebFavorite> favorites;
  while (!reader.AtEnd()) {
    if (reader.Keyword("#FOLDER")) {
      reader.SkipToLineBeginning(skipFolders ? '-' : '#');
    } else if (reader.Keyword("#URL")) {
      std::optional<WebFavorite> favorite = ReadBookmark(reader);
      if (!favorite) break;
      favorites.push_back(std::move(*favorite));
      if (static_cast<uint32_t>(favorites.size()) >= static_cast<uint32_t>(maximum)) break;
    } else if (!reader.Keyword("-")) {
      break;
    }
  }
  return favorites;
}

}  // namespace Velora::Services::WebFavorites
