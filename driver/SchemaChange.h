// Which of the guarded schema changes a statement makes, and on what, read
// from its leading words before it goes to the server: a server may refuse it
// at prepare as well as at execute or commit, and a refusal is judged by the
// change it refuses (FailureClass.h).
#pragma once

#include <string>
#include <string_view>

namespace dbvfb {

struct SchemaChange {
  enum class Kind {
    None,         // any other statement
    AddColumn,    // ALTER TABLE name ADD ...
    CreateIndex,  // CREATE [UNIQUE] [ASC[ENDING] | DESC[ENDING]] INDEX name ...
  };
  Kind kind = Kind::None;
  // The table a column is added to, or the index created, as the catalogue
  // and the server's refusals spell it: a plain name in capitals, a quoted
  // one as written between its quotes.
  std::string object;
};

SchemaChange schemaChangeOf(std::string_view sql);

}  // namespace dbvfb
