#include "FailureClass.h"

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "DriverContract.h"

namespace dbvfb {
namespace {

// "Unknown columns in index": the index names a column the table lacks, or a
// table that does not exist. Firebird 3's iberror.h has no name for it.
constexpr ISC_STATUS kUnknownIndexColumns = 336068728;

// One error code of the vector and the strings that follow it as its
// arguments (names of tables, indexes, users; some codes carry a text).
struct Reason {
  ISC_STATUS code;
  std::vector<std::string_view> arguments;

  bool names(std::initializer_list<std::string_view> wanted) const {
    return arguments.size() >= wanted.size() && std::equal(wanted.begin(), wanted.end(), arguments.begin());
  }
};

// Codes that report a failure inside an EXECUTE STATEMENT of the database's
// own code; whatever follows them is the other statement's or the other
// connection's, not this attachment's.
bool isNestedStatement(ISC_STATUS code) { return code >= isc_eds_provider_not_found && code <= isc_eds_input_prm_not_set; }

// The errors of the vector that speak of this attachment's own request, in
// order. The first code is not always the telling one ("connection shutdown"
// comes first, the reason after it). A vector of the classic API may carry
// warnings after the errors: they are not the failure.
std::vector<Reason> ownReasons(const intptr_t* vector) {
  std::vector<Reason> reasons;
  while (vector[0] != isc_arg_end && vector[0] != isc_arg_warning) {
    switch (vector[0]) {
      case isc_arg_gds:
        if (isNestedStatement(vector[1])) return reasons;
        reasons.push_back({vector[1], {}});
        break;
      case isc_arg_string:
        if (!reasons.empty()) reasons.back().arguments.emplace_back(reinterpret_cast<const char*>(vector[1]));
        break;
      case isc_arg_cstring:
        if (!reasons.empty()) {
          reasons.back().arguments.emplace_back(reinterpret_cast<const char*>(vector[2]),
                                                static_cast<std::size_t>(vector[1]));
        }
        break;
      default:
        break;  // numbers, SQLSTATEs, operating-system codes
    }
    vector += vector[0] == isc_arg_cstring ? 3 : 2;  // a counted string has a length and a pointer
  }
  return reasons;
}

bool hasCode(const std::vector<Reason>& reasons, ISC_STATUS code) {
  return std::any_of(reasons.begin(), reasons.end(), [&](const Reason& reason) { return reason.code == code; });
}

bool namesAny(const std::vector<Reason>& reasons, std::initializer_list<ISC_STATUS> wanted) {
  return std::any_of(reasons.begin(), reasons.end(), [&](const Reason& reason) {
    return std::find(wanted.begin(), wanted.end(), reason.code) != wanted.end();
  });
}

bool isNetworkFailure(const std::vector<Reason>& reasons) {
  if (reasons.empty()) return false;
  switch (reasons.front().code) {
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
      return true;
    default:
      return false;
  }
}

bool isConnectionLoss(const std::vector<Reason>& reasons) {
  return namesAny(reasons, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                            isc_conn_lost, isc_net_server_shutdown, isc_shutdown, isc_att_shutdown});
}

// The unique key of the catalogue row the change adds, with the same names
// on Firebird 2.5 to 5.0: a column's row in RDB$RELATION_FIELDS (unique
// index RDB$INDEX_15: relation and field name), an index's row in RDB$INDICES
// (RDB$INDEX_5: index name).
struct CatalogueKey {
  std::string_view index;
  std::string_view table;
};

CatalogueKey catalogueKeyOf(SchemaChange::Kind kind) {
  return kind == SchemaChange::Kind::AddColumn ? CatalogueKey{"RDB$INDEX_15", "RDB$RELATION_FIELDS"}
                                               : CatalogueKey{"RDB$INDEX_5", "RDB$INDICES"};
}

// A second row of the object in its catalogue table: Firebird 3 and later
// name the key and the table, 2.5 the key alone ("attempt to store duplicate
// value"). A duplicate in any other unique index is something else: a
// constraint's name taken, the rows of a new unique index, a table the
// database's own code writes.
bool isDuplicateOfObject(const std::vector<Reason>& reasons, SchemaChange::Kind kind) {
  const CatalogueKey key = catalogueKeyOf(kind);
  return std::any_of(reasons.begin(), reasons.end(), [&](const Reason& reason) {
    return (reason.code == isc_unique_key_violation && reason.names({key.index, key.table})) ||
           (reason.code == isc_no_dup && reason.names({key.index}));
  });
}

bool hasCodeNaming(const std::vector<Reason>& reasons, ISC_STATUS code, std::string_view object) {
  return std::any_of(reasons.begin(), reasons.end(),
                     [&](const Reason& reason) { return reason.code == code && reason.names({object}); });
}

// Firebird 2.5 refuses an ALTER TABLE of a missing table at prepare: "Table
// unknown", then the table's name.
bool isUnknownTable(const std::vector<Reason>& reasons, std::string_view table) {
  for (std::size_t at = 0; at + 1 < reasons.size(); ++at) {
    if (reasons[at].code == isc_dsql_relation_err && reasons[at + 1].code == isc_random &&
        reasons[at + 1].names({table})) {
      return true;
    }
  }
  return false;
}

// Firebird 2.5 refuses an index definition that cannot apply to the table as
// it is (the name taken, a column missing or of a kind no index takes, the
// table a view) with its message text alone: "unsuccessful metadata update"
// and one text, no code after them. Every circumstance adds a code of its own
// (a lock, a permission, a read-only database, a shutdown).
bool isIndexDefinitionRefusal(const std::vector<Reason>& reasons) {
  return reasons.size() == 2 && reasons[0].code == isc_no_meta_update && reasons[1].code == isc_random;
}

bool isShapeDifference(const std::vector<Reason>& reasons, const SchemaChange& change, bool waitedOnLocks) {
  if (change.kind == SchemaChange::Kind::None || reasons.empty()) return false;
  // A refusal raised in a trigger the statement fired ("At trigger ...") is
  // the database's own code failing, whatever it says.
  if (namesAny(reasons, {isc_stack_trace, isc_except, isc_except2})) return false;
  // Firebird 3 and later name the failed statement first. A second such code
  // is a statement the database's own code ran; the classic API's vector of
  // twenty entries may have lost the trigger's line after it.
  const ISC_STATUS failedStatement =
      change.kind == SchemaChange::Kind::AddColumn ? isc_dsql_alter_table_failed : isc_dsql_create_index_failed;
  const auto statements = std::count_if(reasons.begin(), reasons.end(),
                                        [&](const Reason& reason) { return reason.code == failedStatement; });
  if (statements > 1) return false;
  if (statements == 1 && !hasCodeNaming(reasons, failedStatement, change.object)) return false;
  // Without waiting, Firebird answers a duplicate that another transaction
  // has not committed yet as if it were there.
  if (waitedOnLocks && reasons.front().code == isc_no_meta_update && isDuplicateOfObject(reasons, change.kind)) {
    return true;
  }
  if (change.kind == SchemaChange::Kind::AddColumn) {
    return (reasons.front().code == isc_no_meta_update &&
            hasCodeNaming(reasons, isc_dsql_table_not_found, change.object)) ||
           (reasons.front().code == isc_dsql_error && isUnknownTable(reasons, change.object));
  }
  if (reasons.front().code != isc_no_meta_update) return false;
  return hasCodeNaming(reasons, isc_dyn_dup_index, change.object) ||
         hasCodeNaming(reasons, kUnknownIndexColumns, change.object) || isIndexDefinitionRefusal(reasons);
}

}  // namespace

FailureClass classifyFailure(const intptr_t* status, const SchemaChange& change, bool waitedOnLocks) {
  const std::vector<Reason> reasons = ownReasons(status);
  const bool lost = isConnectionLoss(reasons);
  return {.status = isNetworkFailure(reasons) ? dbv::status::ConnectionFailed : dbv::status::SqlError,
          .connectionLost = lost,
          .shapeDiffers = !lost && isShapeDifference(reasons, change, waitedOnLocks)};
}

bool isReadOnlyRefusal(const intptr_t* status) { return hasCode(ownReasons(status), isc_read_only_trans); }

}  // namespace dbvfb
