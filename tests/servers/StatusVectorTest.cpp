// The refusals a guarded schema change meets, as the Firebird server named by
// CORVANTIS_FB_HOST really sends them. Each case runs through Firebird's own
// client the way the driver runs a statement (prepared in a read-only
// transaction, executed in a read-write one, committed), prints the refusal's
// status vector as one line, "vector <engine> <case> <step>: <codes and their
// arguments> | <messages>", and checks what the driver's classifyFailure makes
// of that vector.
#include <gtest/gtest.h>
#include <ibase.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FailureClass.h"
#include "FirebirdTestServer.h"
#include "SchemaChange.h"

namespace corvantis::test {
namespace {

using dbvfb::FailureClass;
using dbvfb::SchemaChange;

constexpr const char* kStranger = "CORVANTIS_VECTOR_USER";
constexpr const char* kStrangerPassword = "vectors";
constexpr short kDialect = 3;

// A status vector copied out of the client: the client keeps the strings of a
// vector only until later failures overwrite them.
class StatusVector {
 public:
  StatusVector() = default;
  explicit StatusVector(const ISC_STATUS* status) {
    for (const ISC_STATUS* item = status; item[0] != isc_arg_end;) {
      switch (item[0]) {
        case isc_arg_cstring:
          items_.push_back({isc_arg_string, 0, std::string(reinterpret_cast<const char*>(item[2]),
                                                           static_cast<std::size_t>(item[1]))});
          item += 3;
          break;
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state:
          items_.push_back({item[0], 0, reinterpret_cast<const char*>(item[1])});
          item += 2;
          break;
        default:
          items_.push_back({item[0], item[1], {}});
          item += 2;
      }
    }
  }

  bool empty() const { return items_.empty(); }

  // The vector in the client's own form; valid while this object is unchanged.
  std::vector<ISC_STATUS> raw() const {
    std::vector<ISC_STATUS> raw;
    for (const Item& item : items_) {
      raw.push_back(item.kind);
      raw.push_back(isText(item.kind) ? reinterpret_cast<ISC_STATUS>(item.text.c_str()) : item.value);
    }
    raw.push_back(isc_arg_end);
    return raw;
  }

  // The same vector with one string argument replaced.
  StatusVector replacing(const std::string& from, const std::string& to) const {
    StatusVector changed = *this;
    for (Item& item : changed.items_) {
      if (item.kind == isc_arg_string && item.text == from) item.text = to;
    }
    return changed;
  }

  bool hasArgument(const std::string& text) const {
    for (const Item& item : items_) {
      if (item.kind == isc_arg_string && item.text == text) return true;
    }
    return false;
  }

  // Codes in decimal, string arguments quoted, numbers after '#'.
  std::string codes() const {
    std::string line;
    for (const Item& item : items_) {
      if (!line.empty()) line += ' ';
      if (item.kind == isc_arg_gds) {
        line += std::to_string(item.value);
      } else if (item.kind == isc_arg_number) {
        line += '#' + std::to_string(item.value);
      } else if (item.kind == isc_arg_sql_state) {
        line += "sqlstate:" + item.text;
      } else if (item.kind == isc_arg_warning) {
        line += "warning:" + std::to_string(item.value);
      } else {
        line += '"' + item.text + '"';
      }
    }
    return line;
  }

  std::string messages() const {
    const std::vector<ISC_STATUS> vector = raw();
    const ISC_STATUS* cursor = vector.data();
    std::string text;
    char line[1024];
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
      if (!text.empty()) text += " / ";
      text += line;
    }
    return text;
  }

 private:
  static bool isText(ISC_STATUS kind) {
    return kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state;
  }

  struct Item {
    ISC_STATUS kind;
    ISC_STATUS value;
    std::string text;
  };
  std::vector<Item> items_;
};

bool failed(const ISC_STATUS_ARRAY status) { return status[0] == 1 && status[1] != 0; }

std::vector<char> attachmentBlock(const std::string& user, const std::string& password) {
  std::vector<char> dpb = {isc_dpb_version1};
  for (const auto& [tag, value] : {std::pair{isc_dpb_user_name, &user}, std::pair{isc_dpb_password, &password}}) {
    dpb.push_back(static_cast<char>(tag));
    dpb.push_back(static_cast<char>(value->size()));
    dpb.insert(dpb.end(), value->begin(), value->end());
  }
  return dpb;
}

enum class Wait { No, Forever, Timeout };

// The driver's transactions: read committed, the latest version read without
// waiting for writers; a lock timeout only where the test needs the wait to end.
std::vector<char> transactionBlock(bool readOnly, Wait wait) {
  std::vector<char> tpb = {isc_tpb_version3, static_cast<char>(readOnly ? isc_tpb_read : isc_tpb_write),
                           isc_tpb_read_committed, isc_tpb_rec_version,
                           static_cast<char>(wait == Wait::No ? isc_tpb_nowait : isc_tpb_wait)};
  if (wait == Wait::Timeout) tpb.insert(tpb.end(), {isc_tpb_lock_timeout, 4, 1, 0, 0, 0});  // one second
  return tpb;
}

class Attachment {
 public:
  Attachment() = default;
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
  ~Attachment() {
    ISC_STATUS_ARRAY status{};
    if (transaction_ != 0) isc_rollback_transaction(status, &transaction_);
    if (handle_ != 0) isc_detach_database(status, &handle_);
  }

  // Empty on success.
  StatusVector attach(const std::string& database, const std::string& user, const std::string& password) {
    ISC_STATUS_ARRAY status{};
    const std::vector<char> dpb = attachmentBlock(user, password);
    isc_attach_database(status, 0, database.c_str(), &handle_, static_cast<short>(dpb.size()), dpb.data());
    return failed(status) ? StatusVector(status) : StatusVector();
  }

  isc_db_handle* handle() { return &handle_; }

  // Starts this attachment's own transaction, which stays open until commit()
  // or the end of the attachment.
  StatusVector start(const std::vector<char>& tpb) {
    ISC_STATUS_ARRAY status{};
    isc_start_transaction(status, &transaction_, 1, &handle_, static_cast<unsigned short>(tpb.size()), tpb.data());
    return failed(status) ? StatusVector(status) : StatusVector();
  }

  // Runs a statement in this attachment's own transaction and leaves it uncommitted.
  StatusVector runUncommitted(const std::string& sql, const std::vector<char>& tpb) {
    ISC_STATUS_ARRAY status{};
    if (transaction_ == 0) {
      const StatusVector refused = start(tpb);
      if (!refused.empty()) return refused;
    }
    isc_dsql_execute_immediate(status, &handle_, &transaction_, 0, sql.c_str(), kDialect, nullptr);
    return failed(status) ? StatusVector(status) : StatusVector();
  }

  // A refused commit leaves the transaction active: it is rolled back then,
  // so that nobody waits on it any longer.
  StatusVector commit() {
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, &transaction_);
    if (!failed(status)) return {};
    StatusVector refusal(status);
    isc_rollback_transaction(status, &transaction_);
    return refusal;
  }

  // The value of an expression (a singleton subquery too) as text; nullopt
  // when it is null or the query fails.
  std::optional<std::string> singleValue(const std::string& sql) {
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transaction = 0;
    const std::vector<char> tpb = transactionBlock(true, Wait::No);
    isc_start_transaction(status, &transaction, 1, &handle_, static_cast<unsigned short>(tpb.size()), tpb.data());
    if (failed(status)) return std::nullopt;
    alignas(XSQLDA) char buffer[XSQLDA_LENGTH(1)] = {};
    XSQLDA* row = reinterpret_cast<XSQLDA*>(buffer);
    row->version = SQLDA_VERSION1;
    row->sqln = row->sqld = 1;
    char value[sizeof(short) + 64] = {};
    short nullFlag = 0;
    row->sqlvar[0].sqltype = SQL_VARYING + 1;
    row->sqlvar[0].sqllen = 64;
    row->sqlvar[0].sqldata = value;
    row->sqlvar[0].sqlind = &nullFlag;
    const std::string cast = "SELECT CAST((" + sql + ") AS VARCHAR(64)) FROM RDB$DATABASE";
    isc_dsql_exec_immed2(status, &handle_, &transaction, 0, cast.c_str(), kDialect, nullptr, row);
    const bool ok = !failed(status) && nullFlag == 0;
    isc_commit_transaction(status, &transaction);
    if (!ok) return std::nullopt;
    short length = 0;
    std::memcpy(&length, value, sizeof length);
    return std::string(value + sizeof length, static_cast<std::size_t>(length));
  }

  long attachmentId() {
    ISC_STATUS_ARRAY status{};
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char answer[32] = {};
    isc_database_info(status, &handle_, sizeof items, items, sizeof answer, answer);
    if (failed(status) || answer[0] != isc_info_attachment_id) return -1;
    const short length = static_cast<short>(isc_vax_integer(answer + 1, 2));
    return isc_vax_integer(answer + 3, length);
  }

 private:
  isc_db_handle handle_ = 0;
  isc_tr_handle transaction_ = 0;
};

// What else is going on when the statement runs.
enum class Circumstance {
  None,
  OtherHolds,              // another attachment has done `other` and holds it uncommitted throughout
  OtherCommitsWhileWaits,  // ... and commits it while this statement waits
  Stranger,                // run as a user who owns nothing
  ReadOnlyDatabase,        // in a database set read-only
  AttachmentDeleted,       // another attachment has deleted this one from MON$ATTACHMENTS
};

// The other attachment's reservation of SHAPED for protected writes, made
// when its transaction starts.
constexpr const char* kReserve = "<reserve SHAPED>";

struct Case {
  const char* name;
  const char* statement;
  Wait wait;
  Circumstance circumstance = Circumstance::None;
  const char* other = nullptr;  // the other attachment's statement, or kReserve
  bool shapeDiffers = false;
  bool connectionLost = false;
  // The server versions that refuse the statement at all, and why the others do not.
  int sinceMajorVersion = 2;
  int untilMajorVersion = 99;
  const char* elsewhere = nullptr;
};

constexpr const char* kNoDdlTriggers = "has no DDL triggers (they came with Firebird 3)";

const Case kCases[] = {
    // Shape differences.
    {.name = "table_missing", .statement = "ALTER TABLE NO_SUCH_TABLE ADD C INTEGER", .wait = Wait::Forever,
     .shapeDiffers = true},
    {.name = "table_missing_nowait", .statement = "alter table no_such_table add c integer", .wait = Wait::No,
     .shapeDiffers = true},
    {.name = "column_there", .statement = "ALTER TABLE SHAPED ADD B VARCHAR(10)", .wait = Wait::Forever,
     .shapeDiffers = true},
    // Without waiting this duplicate also answers another transaction's
    // uncommitted column (below), so it proves nothing.
    {.name = "column_there_nowait", .statement = "ALTER TABLE SHAPED ADD B VARCHAR(10)", .wait = Wait::No},
    {.name = "index_there", .statement = "CREATE INDEX IX_SHAPED ON SHAPED (B)", .wait = Wait::Forever,
     .shapeDiffers = true},
    {.name = "index_there_nowait", .statement = "CREATE INDEX IX_SHAPED ON SHAPED (B)", .wait = Wait::No,
     .shapeDiffers = true},
    {.name = "unique_desc_index_there", .statement = "create unique desc index ix_shaped on shaped (a)",
     .wait = Wait::Forever, .shapeDiffers = true},
    {.name = "index_column_missing", .statement = "CREATE INDEX IX_NEW ON SHAPED (NO_SUCH_COLUMN)",
     .wait = Wait::Forever, .shapeDiffers = true},
    {.name = "index_table_missing", .statement = "CREATE INDEX IX_NEW ON NO_SUCH_TABLE (A)", .wait = Wait::Forever,
     .shapeDiffers = true},
    // Another transaction's work. A lock timeout ends the wait before the
    // other transaction does, so its duplicate proves no more than one
    // without waiting; the driver itself waits without a limit.
    {.name = "other_column_uncommitted_nowait", .statement = "ALTER TABLE SHAPED ADD HELD INTEGER", .wait = Wait::No,
     .circumstance = Circumstance::OtherHolds, .other = "ALTER TABLE SHAPED ADD HELD INTEGER"},
    {.name = "other_column_uncommitted_timeout", .statement = "ALTER TABLE SHAPED ADD HELD INTEGER",
     .wait = Wait::Timeout, .circumstance = Circumstance::OtherHolds, .other = "ALTER TABLE SHAPED ADD HELD INTEGER"},
    {.name = "other_column_committed_while_waiting", .statement = "ALTER TABLE SHAPED ADD COMMITTED_WHILE INTEGER",
     .wait = Wait::Forever, .circumstance = Circumstance::OtherCommitsWhileWaits,
     .other = "ALTER TABLE SHAPED ADD COMMITTED_WHILE INTEGER", .shapeDiffers = true},
    {.name = "other_index_uncommitted_nowait", .statement = "CREATE INDEX IX_HELD ON SHAPED (B)", .wait = Wait::No,
     .circumstance = Circumstance::OtherHolds, .other = "CREATE INDEX IX_HELD ON SHAPED (B)"},
    {.name = "other_index_uncommitted_timeout", .statement = "CREATE INDEX IX_HELD ON SHAPED (B)",
     .wait = Wait::Timeout, .circumstance = Circumstance::OtherHolds, .other = "CREATE INDEX IX_HELD ON SHAPED (B)"},
    {.name = "other_changes_table_nowait", .statement = "ALTER TABLE SHAPED ADD MINE_1 INTEGER", .wait = Wait::No,
     .circumstance = Circumstance::OtherHolds, .other = "ALTER TABLE SHAPED ADD THEIRS_1 INTEGER",
     .untilMajorVersion = 2, .elsewhere = "adds a column beside another transaction's uncommitted one"},
    {.name = "other_changes_table_timeout", .statement = "ALTER TABLE SHAPED ADD MINE_2 INTEGER",
     .wait = Wait::Timeout, .circumstance = Circumstance::OtherHolds,
     .other = "ALTER TABLE SHAPED ADD THEIRS_2 INTEGER",
     .untilMajorVersion = 2, .elsewhere = "adds a column beside another transaction's uncommitted one"},
    {.name = "other_reserves_table_index_nowait", .statement = "CREATE INDEX IX_MINE_3 ON SHAPED (B)",
     .wait = Wait::No, .circumstance = Circumstance::OtherHolds, .other = kReserve},
    {.name = "other_reserves_table_index_timeout", .statement = "CREATE INDEX IX_MINE_4 ON SHAPED (B)",
     .wait = Wait::Timeout, .circumstance = Circumstance::OtherHolds, .other = kReserve},
    // The attachment's circumstances.
    {.name = "no_permission", .statement = "ALTER TABLE SHAPED ADD C INTEGER", .wait = Wait::Forever,
     .circumstance = Circumstance::Stranger},
    {.name = "no_permission_index", .statement = "CREATE INDEX IX_NEW ON SHAPED (B)", .wait = Wait::Forever,
     .circumstance = Circumstance::Stranger},
    {.name = "read_only_database", .statement = "ALTER TABLE SHAPED ADD C INTEGER", .wait = Wait::Forever,
     .circumstance = Circumstance::ReadOnlyDatabase},
    {.name = "read_only_database_index", .statement = "CREATE INDEX IX_NEW ON SHAPED (B)", .wait = Wait::Forever,
     .circumstance = Circumstance::ReadOnlyDatabase},
    {.name = "attachment_deleted", .statement = "ALTER TABLE SHAPED ADD C INTEGER", .wait = Wait::Forever,
     .circumstance = Circumstance::AttachmentDeleted, .connectionLost = true},
    // The database's own code refuses, or its own statement meets a missing table.
    {.name = "trigger_exception", .statement = "ALTER TABLE TRIGGERED ADD C INTEGER", .wait = Wait::Forever,
     .sinceMajorVersion = 3, .elsewhere = kNoDdlTriggers},
    {.name = "trigger_exception_index", .statement = "CREATE INDEX IX_REFUSED ON SHAPED (B)", .wait = Wait::Forever,
     .sinceMajorVersion = 3, .elsewhere = kNoDdlTriggers},
    {.name = "trigger_statement_table_missing", .statement = "ALTER TABLE NESTED ADD C INTEGER",
     .wait = Wait::Forever, .sinceMajorVersion = 3, .elsewhere = kNoDdlTriggers},
    // The classic API's vector keeps twenty entries: the trigger's line after
    // the nested statement's duplicate is lost, its "ALTER TABLE ... failed" stays.
    {.name = "trigger_statement_column_there", .statement = "ALTER TABLE NESTED_DUPLICATE ADD C INTEGER",
     .wait = Wait::Forever, .sinceMajorVersion = 3, .elsewhere = kNoDdlTriggers},
    // A duplicate in a unique key other than the catalogue's own of the object added.
    {.name = "unique_index_duplicate_rows", .statement = "CREATE UNIQUE INDEX IX_UNIQUE_B ON DUPLICATED (B)",
     .wait = Wait::Forever},
    {.name = "constraint_name_taken", .statement = "ALTER TABLE SHAPED ADD C INTEGER CONSTRAINT UQ_TAKEN UNIQUE",
     .wait = Wait::Forever},
};

struct Refusal {
  std::string step;  // empty when the server took the statement
  StatusVector vector;
};

// The statement as the driver runs it: prepared in a read-only transaction,
// executed in a read-write one and committed.
Refusal runAsTheDriver(Attachment& attachment, const std::string& sql, Wait wait) {
  ISC_STATUS_ARRAY status{};
  isc_tr_handle reader = 0;
  isc_tr_handle writer = 0;
  isc_stmt_handle statement = 0;
  Refusal refusal;
  const auto failedAt = [&](const char* step) {
    if (!failed(status)) return false;
    refusal = {step, StatusVector(status)};
    return true;
  };
  const std::vector<char> readerBlock = transactionBlock(true, wait);
  const std::vector<char> writerBlock = transactionBlock(false, wait);
  isc_start_transaction(status, &reader, 1, attachment.handle(), static_cast<unsigned short>(readerBlock.size()),
                        readerBlock.data());
  if (!failedAt("start transaction")) {
    isc_dsql_allocate_statement(status, attachment.handle(), &statement);
    if (!failedAt("allocate")) {
      isc_dsql_prepare(status, &reader, &statement, 0, sql.c_str(), kDialect, nullptr);
      if (!failedAt("prepare")) {
        isc_start_transaction(status, &writer, 1, attachment.handle(),
                              static_cast<unsigned short>(writerBlock.size()), writerBlock.data());
        if (!failedAt("start transaction")) {
          isc_dsql_execute(status, &writer, &statement, 1, nullptr);
          if (!failedAt("execute")) {
            isc_commit_transaction(status, &writer);
            failedAt("commit");
          }
        }
      }
    }
  }
  ISC_STATUS_ARRAY ignored{};
  if (writer != 0) isc_rollback_transaction(ignored, &writer);
  if (statement != 0) isc_dsql_free_statement(ignored, &statement, DSQL_drop);
  if (reader != 0) isc_commit_transaction(ignored, &reader);
  return refusal;
}

// The suite's two databases on the server, its schema and its user who owns
// nothing, made at its first test and dropped after its last.
class ServerDatabases : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (serverChecksSkipped() || !serverIsUp()) return;
    main() = std::make_unique<ScratchDatabase>(ScratchDatabase::onServer("vectors"));
    readOnly() = std::make_unique<ScratchDatabase>(ScratchDatabase::onServer("vectors-read-only"));
    if (!main()->created() || !readOnly()->created()) return;
    Attachment probe;
    if (!probe.attach(main()->connectionString(), firebirdServer().user, firebirdServer().password).empty()) return;
    engine() = probe.singleValue("RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION')").value_or("");
  }

  static void TearDownTestSuite() {
    if (setUpDone()) {
      runIsql(std::string("DROP USER ") + kStranger + ";\nCOMMIT;\n", main()->connectionString());
      runWithCredentials("gfix -mode read_write " + shellQuoted(readOnly()->connectionString()));
      setUpDone() = false;
    }
    main().reset();
    readOnly().reset();
  }

  void SetUp() override {
    CORVANTIS_REQUIRE_FB_SERVER();
    ASSERT_TRUE(main() && main()->created() && readOnly()->created()) << "cannot create the databases";
    ASSERT_FALSE(engine().empty()) << "cannot read the server's engine version";
    if (!setUpDone()) createSchema();
  }

  static int majorVersion() { return std::stoi(engine()); }

  static std::string& engine() {
    static std::string version;
    return version;
  }
  static std::unique_ptr<ScratchDatabase>& main() {
    static std::unique_ptr<ScratchDatabase> database;
    return database;
  }
  static std::unique_ptr<ScratchDatabase>& readOnly() {
    static std::unique_ptr<ScratchDatabase> database;
    return database;
  }

 private:
  static bool& setUpDone() {
    static bool done = false;
    return done;
  }

  void createSchema() {
    const std::string tables =
        "CREATE TABLE SHAPED (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(10));\n"
        "CREATE INDEX IX_SHAPED ON SHAPED (A);\n"
        "INSERT INTO SHAPED VALUES (1, 'one');\n";
    std::string script = tables +
                         "CREATE TABLE DUPLICATED (B VARCHAR(10));\n"
                         "INSERT INTO DUPLICATED VALUES ('twice');\n"
                         "INSERT INTO DUPLICATED VALUES ('twice');\n"
                         "CREATE TABLE TAKEN (A INTEGER, CONSTRAINT UQ_TAKEN UNIQUE (A));\n"
                         "COMMIT;\n";
    if (majorVersion() >= 3) {
      // The database's own code refuses, or its own statement meets a missing table.
      script +=
          "CREATE EXCEPTION REFUSED_HERE 'refused by the database';\n"
          "CREATE TABLE TRIGGERED (A INTEGER);\n"
          "CREATE TABLE NESTED (A INTEGER);\n"
          "CREATE TABLE NESTED_DUPLICATE (A INTEGER);\n"
          "COMMIT;\n"
          "SET TERM ^;\n"
          "CREATE TRIGGER REFUSES BEFORE ALTER TABLE OR CREATE INDEX AS\n"
          "BEGIN\n"
          "  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') IN ('TRIGGERED', 'IX_REFUSED')) THEN\n"
          "    EXCEPTION REFUSED_HERE;\n"
          "  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = 'NESTED') THEN\n"
          "    EXECUTE STATEMENT 'ALTER TABLE NO_SUCH_TABLE ADD C INTEGER';\n"
          "  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = 'NESTED_DUPLICATE') THEN\n"
          "    EXECUTE STATEMENT 'ALTER TABLE SHAPED ADD B VARCHAR(10)';\n"
          "END^\n"
          "SET TERM ;^\n"
          "COMMIT;\n";
    }
    const CommandOutput made = runIsql(script, main()->connectionString());
    ASSERT_EQ(made.exitCode, 0) << made.text;
    // CREATE USER alone: 2.5 knows no CREATE OR ALTER USER. A user left by an
    // interrupted run goes first.
    runIsql(std::string("DROP USER ") + kStranger + ";\nCOMMIT;\n", main()->connectionString());
    const CommandOutput user = runIsql(std::string("CREATE USER ") + kStranger + " PASSWORD '" + kStrangerPassword +
                                           "';\nCOMMIT;\n",
                                       main()->connectionString());
    ASSERT_EQ(user.exitCode, 0) << user.text;
    const CommandOutput other = runIsql(tables + "COMMIT;\n", readOnly()->connectionString());
    ASSERT_EQ(other.exitCode, 0) << other.text;
    const CommandOutput sealed =
        runWithCredentials("gfix -mode read_only " + shellQuoted(readOnly()->connectionString()));
    ASSERT_EQ(sealed.exitCode, 0) << sealed.text;
    setUpDone() = true;
  }
};

class StatusVectors : public ServerDatabases, public testing::WithParamInterface<Case> {};

class CatalogueKeys : public ServerDatabases {};

void hold(Attachment& other, const std::string& database, const char* statement) {
  ASSERT_TRUE(other.attach(database, firebirdServer().user, firebirdServer().password).empty());
  if (std::strcmp(statement, kReserve) == 0) {
    std::vector<char> tpb = transactionBlock(false, Wait::No);
    tpb.push_back(isc_tpb_lock_write);
    tpb.push_back(6);
    tpb.insert(tpb.end(), {'S', 'H', 'A', 'P', 'E', 'D'});
    tpb.push_back(isc_tpb_protected);
    // The reservation takes hold when the transaction starts.
    const StatusVector held = other.start(tpb);
    ASSERT_TRUE(held.empty()) << held.messages();
    return;
  }
  const StatusVector held = other.runUncommitted(statement, transactionBlock(false, Wait::No));
  ASSERT_TRUE(held.empty()) << held.messages();
}

TEST_P(StatusVectors, TheDriverJudgesTheServersRefusal) {
  const Case& row = GetParam();
  if (majorVersion() < row.sinceMajorVersion || majorVersion() > row.untilMajorVersion) {
    GTEST_SKIP() << "Firebird " << engine() << " " << row.elsewhere;
  }
  const FirebirdServer& server = firebirdServer();
  const std::string& database =
      row.circumstance == Circumstance::ReadOnlyDatabase ? readOnly()->connectionString() : main()->connectionString();
  Attachment own;
  const bool stranger = row.circumstance == Circumstance::Stranger;
  const StatusVector attached =
      own.attach(database, stranger ? kStranger : server.user, stranger ? kStrangerPassword : server.password);
  ASSERT_TRUE(attached.empty()) << attached.messages();

  Attachment other;
  std::thread committer;
  StatusVector otherCommitRefused;
  if (row.other != nullptr) {
    ASSERT_NO_FATAL_FAILURE(hold(other, database, row.other));
  }
  if (row.circumstance == Circumstance::OtherCommitsWhileWaits) {
    // Whether the statement is waiting yet or not when the commit comes, the
    // object is there once it looks.
    committer = std::thread([&other, &otherCommitRefused] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      otherCommitRefused = other.commit();
    });
  }
  if (row.circumstance == Circumstance::AttachmentDeleted) {
    ASSERT_TRUE(other.attach(database, server.user, server.password).empty());
    const StatusVector deleted = other.runUncommitted(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(own.attachmentId()),
        transactionBlock(false, Wait::Forever));
    ASSERT_TRUE(deleted.empty()) << deleted.messages();
    ASSERT_TRUE(other.commit().empty());
  }

  const Refusal refusal = runAsTheDriver(own, row.statement, row.wait);
  if (committer.joinable()) committer.join();
  ASSERT_TRUE(otherCommitRefused.empty()) << "the other attachment's commit: " << otherCommitRefused.messages();
  ASSERT_FALSE(refusal.step.empty()) << "the server took it";
  std::cout << "vector " << engine() << " " << row.name << " " << refusal.step << ": " << refusal.vector.codes()
            << " | " << refusal.vector.messages() << std::endl;

  const std::vector<ISC_STATUS> raw = refusal.vector.raw();
  const bool waited = row.wait == Wait::Forever;
  const FailureClass kind = dbvfb::classifyFailure(raw.data(), dbvfb::schemaChangeOf(row.statement), waited);
  EXPECT_EQ(kind.shapeDiffers, row.shapeDiffers);
  EXPECT_EQ(kind.connectionLost, row.connectionLost);
  // The same refusal of any other statement is never one of shape.
  EXPECT_FALSE(dbvfb::classifyFailure(raw.data(), SchemaChange{}, waited).shapeDiffers);
}

// A duplicate says that the object is there only in the catalogue's unique
// key of that object: a column's in RDB$RELATION_FIELDS, an index's in
// RDB$INDICES. A real refusal of a duplicate column gets each catalogue
// table's unique key, as this server's catalogue names it, in place of its own.
TEST_F(CatalogueKeys, ADuplicateSaysTheObjectIsThereOnlyInItsOwnCatalogueKey) {
  constexpr const char* kAddColumn = "ALTER TABLE SHAPED ADD B VARCHAR(10)";
  constexpr const char* kCreateIndex = "CREATE INDEX IX_SHAPED ON SHAPED (B)";
  Attachment own;
  ASSERT_TRUE(own.attach(main()->connectionString(), firebirdServer().user, firebirdServer().password).empty());
  const auto uniqueKeyOf = [&own](const std::string& table) {
    return own.singleValue("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = '" + table +
                           "' AND RDB$UNIQUE_FLAG = 1");
  };
  const Refusal refusal = runAsTheDriver(own, kAddColumn, Wait::Forever);
  ASSERT_FALSE(refusal.step.empty()) << "the server took it";
  const std::optional<std::string> columnKey = uniqueKeyOf("RDB$RELATION_FIELDS");
  ASSERT_TRUE(columnKey && refusal.vector.hasArgument(*columnKey))
      << "the refusal names no unique key of RDB$RELATION_FIELDS: " << refusal.vector.codes();

  struct Row {
    const char* table;
    const char* statement;
    bool shapeDiffers;
  };
  const Row rows[] = {
      {"RDB$RELATION_FIELDS", kAddColumn, true}, {"RDB$RELATION_FIELDS", kCreateIndex, false},
      {"RDB$INDICES", kCreateIndex, true},       {"RDB$INDICES", kAddColumn, false},
      {"RDB$RELATIONS", kAddColumn, false},      {"RDB$RELATIONS", kCreateIndex, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.table) + ", " + row.statement);
    const std::optional<std::string> key = uniqueKeyOf(row.table);
    ASSERT_TRUE(key) << row.table << " has not exactly one unique key";
    const StatusVector vector = refusal.vector.replacing(*columnKey, *key).replacing("RDB$RELATION_FIELDS", row.table);
    const std::vector<ISC_STATUS> raw = vector.raw();
    EXPECT_EQ(dbvfb::classifyFailure(raw.data(), dbvfb::schemaChangeOf(row.statement), true).shapeDiffers,
              row.shapeDiffers)
        << vector.codes();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusVectors, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvantis::test
