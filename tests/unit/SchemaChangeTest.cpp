// The schema change a statement text makes, read by the driver from its
// leading words: the kind decides which refusals may count as the database's
// shape, and the name must be spelled as the server's refusals spell it.
#include <gtest/gtest.h>

#include "SchemaChange.h"

namespace {

using Kind = dbvfb::SchemaChange::Kind;

struct ChangeCase {
  const char* behaviour;
  const char* sql;
  Kind kind;
  const char* object;
};

TEST(SchemaChange, TheLeadingWordsNameTheChangeAndItsObject) {
  const ChangeCase cases[] = {
      {"a column addition as the upgrade sends it", "ALTER TABLE SAL_SUB ADD ITEM_UNIT VARCHAR(10)\r\n",
       Kind::AddColumn, "SAL_SUB"},
      {"a plain name in capitals, blanks of any kind", " alter\r\n\ttable sal_sub  add item_unit varchar(10)",
       Kind::AddColumn, "SAL_SUB"},
      {"a quoted name as written, a doubled quote as one", "ALTER TABLE \"Sal \"\"Sub\"\"\" ADD C INTEGER",
       Kind::AddColumn, "Sal \"Sub\""},
      {"comments before the statement", "/* step 4 */ -- guarded\nALTER TABLE T ADD C INTEGER", Kind::AddColumn,
       "T"},
      {"a table called ADD, altered otherwise", "ALTER TABLE \"ADD\" DROP C", Kind::None, ""},
      {"a column altered, not added", "ALTER TABLE T ALTER C TYPE INTEGER", Kind::None, ""},
      {"an index", "CREATE INDEX IDX_PD_BAND0 ON PROD_BAND(BAND_ID,PROD_ID)\r\n", Kind::CreateIndex,
       "IDX_PD_BAND0"},
      {"a unique descending index", "create unique descending index ix_a on t (a)", Kind::CreateIndex, "IX_A"},
      {"an ascending index", "CREATE ASC INDEX IX_A ON T (A)", Kind::CreateIndex, "IX_A"},
      {"a table created", "CREATE TABLE T (A INTEGER)", Kind::None, ""},
      {"an index altered", "ALTER INDEX IX_A INACTIVE", Kind::None, ""},
      {"the words inside a string", "SELECT 'ALTER TABLE T ADD C' FROM RDB$DATABASE", Kind::None, ""},
      {"the text ends early", "ALTER TABLE", Kind::None, ""},
  };
  for (const ChangeCase& c : cases) {
    const dbvfb::SchemaChange change = dbvfb::schemaChangeOf(c.sql);
    EXPECT_EQ(change.kind, c.kind) << c.behaviour;
    EXPECT_EQ(change.object, c.object) << c.behaviour;
  }
}

}  // namespace
