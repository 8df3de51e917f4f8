#include "SchemaChange.h"

#include <algorithm>
#include <cctype>

namespace dbvfb {
namespace {

bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

// The statement's words one at a time; blanks and comments between them are
// passed over. A quoted name is one word, quotes and all, so that a table
// called "ADD" is never taken for the keyword.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  std::string_view next() {
    skipBlanksAndComments();
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '"') {
      for (++at_; at_ < text_.size(); ++at_) {
        if (text_[at_] != '"') continue;
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          ++at_;  // a doubled quote inside the name
          continue;
        }
        ++at_;
        break;
      }
    } else {
      while (at_ < text_.size() && isNameCharacter(text_[at_])) ++at_;
      if (at_ == start && at_ < text_.size()) ++at_;  // any other character is a word of its own
    }
    return text_.substr(start, at_ - start);
  }

 private:
  void skipBlanksAndComments() {
    while (at_ < text_.size()) {
      if (std::isspace(static_cast<unsigned char>(text_[at_])) != 0) {
        ++at_;
      } else if (text_.substr(at_, 2) == "--") {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (text_.substr(at_, 2) == "/*") {
        const std::size_t end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool isKeyword(std::string_view word, std::string_view keyword) {
  return std::equal(word.begin(), word.end(), keyword.begin(), keyword.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  });
}

// A name as the catalogue holds it; empty when the word is no name.
std::string catalogueName(std::string_view word) {
  std::string name;
  if (!word.empty() && word.front() == '"') {
    if (word.size() < 2 || word.back() != '"') return name;
    for (std::size_t at = 1; at + 1 < word.size(); ++at) {
      name += word[at];
      if (word[at] == '"') ++at;  // a doubled quote stands for one
    }
    return name;
  }
  if (word.empty() || !isNameCharacter(word.front())) return name;
  for (char c : word) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

SchemaChange schemaChangeOf(std::string_view sql) {
  Words words(sql);
  const std::string_view first = words.next();
  if (isKeyword(first, "ALTER")) {
    if (!isKeyword(words.next(), "TABLE")) return {};
    std::string table = catalogueName(words.next());
    if (table.empty() || !isKeyword(words.next(), "ADD")) return {};
    return {SchemaChange::Kind::AddColumn, std::move(table)};
  }
  if (!isKeyword(first, "CREATE")) return {};
  std::string_view word = words.next();
  if (isKeyword(word, "UNIQUE")) word = words.next();
  if (isKeyword(word, "ASC") || isKeyword(word, "ASCENDING") || isKeyword(word, "DESC") ||
      isKeyword(word, "DESCENDING")) {
    word = words.next();
  }
  if (!isKeyword(word, "INDEX")) return {};
  std::string index = catalogueName(words.next());
  if (index.empty()) return {};
  return {SchemaChange::Kind::CreateIndex, std::move(index)};
}

}  // namespace dbvfb
