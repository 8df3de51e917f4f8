// Which refusals of the real server the driver flags as a difference of the
// database's shape (the one kind a guarded schema change skips) and which it
// leaves plain, so that the run reports them. Every row is a refusal the
// server named by CORVANTIS_FB_HOST really gives (Firebird 2.5 to 5.0); the
// flag comes from its error codes alone.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "DriverHarness.h"

namespace corvantis::test {
namespace {

constexpr const char* kOtherUser = "CORVANTIS_REFUSAL_USER";
constexpr const char* kOtherPassword = "refusal";

class DriverRefusal : public ServerDatabaseTest {
 protected:
  static void SetUpTestSuite() { ranSetUp() = false; }
  static void TearDownTestSuite() {
    if (ranSetUp()) runIsql(std::string("DROP USER ") + kOtherUser + ";\n", databaseAddress());
    ServerDatabaseTest::TearDownTestSuite();
  }

  void SetUp() override {
    ServerDatabaseTest::SetUp();
    if (HasFatalFailure() || IsSkipped() || ranSetUp()) return;
    std::string script =
        "CREATE TABLE SHAPED (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(10));\n"
        "CREATE INDEX IX_SHAPED ON SHAPED (A);\n"
        "CREATE TABLE TRIGGERED (A INTEGER);\n"
        "CREATE TABLE TRIGGERED_DUPLICATE (A INTEGER);\n"
        "CREATE TABLE DUPLICATED (B VARCHAR(10));\n"
        "CREATE TABLE TAKEN (A INTEGER, CONSTRAINT UQ_TAKEN UNIQUE (A));\n"
        "INSERT INTO SHAPED VALUES (1, 'one');\n"
        "INSERT INTO DUPLICATED VALUES ('twice');\n"
        "INSERT INTO DUPLICATED VALUES ('twice');\n"
        "COMMIT;\n";
    if (hasDdlTriggers()) {
      // TRIGGERED and TRIGGERED_DUPLICATE fire a DDL trigger whose own
      // statement fails for a missing table or a column already there: the
      // refusal carries the codes of a shape difference, from code of the
      // database's own.
      script +=
          "SET TERM ^;\n"
          "CREATE TRIGGER FAILS_INSIDE BEFORE ALTER TABLE AS\n"
          "BEGIN\n"
          "  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = 'TRIGGERED') THEN\n"
          "    EXECUTE STATEMENT 'ALTER TABLE NO_SUCH_TABLE ADD C INTEGER';\n"
          "  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = 'TRIGGERED_DUPLICATE') THEN\n"
          "    EXECUTE STATEMENT 'ALTER TABLE SHAPED ADD B VARCHAR(10)';\n"
          "END^\n"
          "SET TERM ;^\n"
          "COMMIT;\n";
    }
    const CommandOutput made = runIsql(script, databaseAddress());
    ASSERT_EQ(made.exitCode, 0) << made.text;
    // CREATE USER alone, which every version knows (2.5 has no CREATE OR
    // ALTER USER); a user an interrupted run left goes first.
    runIsql(std::string("DROP USER ") + kOtherUser + ";\n", databaseAddress());
    const CommandOutput user = runIsql(
        std::string("CREATE USER ") + kOtherUser + " PASSWORD '" + kOtherPassword + "';\nCOMMIT;\n", databaseAddress());
    ASSERT_EQ(user.exitCode, 0) << user.text;
    ranSetUp() = true;
  }

  // DDL triggers came with Firebird 3.
  static bool hasDdlTriggers() { return serverVersion() >= 30; }

 private:
  static bool& ranSetUp() {
    static bool ran = false;
    return ran;
  }
};

TEST_F(DriverRefusal, OnlyARefusalForTheDatabasesShapeIsFlaggedAsOne) {
  struct Row {
    const char* why;
    const char* statement;
    bool waitOnLocks;
    bool otherUser;  // run as a user who owns nothing
    bool shapeDiffers;
    bool needsDdlTriggers = false;
  };
  const Row rows[] = {
      // Firebird 2.5 refuses this one at prepare already.
      {"the table is not there", "ALTER TABLE NO_SUCH_TABLE ADD C INTEGER", true, false, true},
      {"the table is not there, named in small letters", "alter table no_such_table add c integer", true, false,
       true},
      {"the column is there already", "ALTER TABLE SHAPED ADD B VARCHAR(10)", true, false, true},
      {"the index is there already", "CREATE INDEX IX_SHAPED ON SHAPED (B)", true, false, true},
      {"the index is there already, without waiting", "CREATE INDEX IX_SHAPED ON SHAPED (B)", false, false, true},
      {"the index names a column the table lacks", "CREATE INDEX IX_NEW ON SHAPED (NO_SUCH_COLUMN)", true, false,
       true},
      {"the index's table is not there", "CREATE INDEX IX_NEW ON NO_SUCH_TABLE (A)", true, false, true},
      // Without waiting, Firebird answers another transaction's uncommitted
      // column with this same duplicate: it may never be committed.
      {"a duplicate column without waiting", "ALTER TABLE SHAPED ADD B VARCHAR(10)", false, false, false},
      {"no permission", "ALTER TABLE SHAPED ADD C INTEGER", true, true, false},
      {"no permission for an index", "CREATE INDEX IX_NEW ON SHAPED (B)", true, true, false},
      {"a trigger of the database fails inside", "ALTER TABLE TRIGGERED ADD C INTEGER", true, false, false, true},
      {"a trigger of the database meets a column there already", "ALTER TABLE TRIGGERED_DUPLICATE ADD C INTEGER",
       true, false, false, true},
      // A duplicate in a unique key other than the catalogue's own of the
      // column or index added: the change did not happen.
      {"a new unique index whose rows repeat", "CREATE UNIQUE INDEX IX_UNIQUE_B ON DUPLICATED (B)", true, false,
       false},
      {"a new column's constraint name is taken", "ALTER TABLE SHAPED ADD C INTEGER CONSTRAINT UQ_TAKEN UNIQUE", true,
       false, false},
      {"a syntax error", "ALTER TABLE SHAPED ADD C VARCHAR(seven)", true, false, false},
      {"a duplicate row, no schema change", "INSERT INTO SHAPED VALUES (1, 'again')", true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if (row.needsDdlTriggers && !hasDdlTriggers()) {
      std::cout << "not on Firebird " << serverVersion() / 10 << "." << serverVersion() % 10
                << ", which has no DDL triggers: " << row.why << "\n";
      continue;
    }
    DriverConnection connection;
    ASSERT_TRUE(connection.usable());
    ASSERT_EQ(connection->setOption(dbv::connopt::WaitOnLocks, row.waitOnLocks ? 1 : 0), dbv::kSuccess);
    ASSERT_EQ(row.otherUser ? connection.connect(databaseAddress(), kOtherUser, kOtherPassword)
                            : connection.connect(databaseAddress()),
              dbv::kSuccess)
        << connection.errorText();
    const StatementOutcome outcome = execute(connection.get(), row.statement);
    ASSERT_FALSE(outcome.ok()) << "the server took it";
    EXPECT_EQ(dbv::statusOf(outcome.status), dbv::status::SqlError) << outcome.message;
    EXPECT_EQ(dbv::shapeDiffers(outcome.status), row.shapeDiffers) << outcome.message;
    EXPECT_FALSE(dbv::connectionLost(outcome.status)) << outcome.message;
    // The refusal ends nothing: the connection goes on.
    EXPECT_EQ(singleValue(connection.get(), "SELECT COUNT(*) FROM RDB$DATABASE"), "1");
  }
}

}  // namespace
}  // namespace corvantis::test
