// What a failed client call's status vector says, read from Firebird's error
// codes, never from message texts. Every failure of every driver operation,
// the quiet ends and releases too, is judged here and only here.
#pragma once

#include <cstdint>

#include "SchemaChange.h"

namespace dbvfb {

struct FailureClass {
  // dbv::status::ConnectionFailed when the client could not reach the server
  // (refused, broken, timed out), dbv::status::SqlError when the server
  // refused what it was asked.
  std::uint16_t status;
  // The attachment can serve nothing more: the network is broken, the server
  // or the database is shut down, or the attachment was ended from outside.
  bool connectionLost;
  // The server refused a schema change because the database's shape is not
  // what the statement expects: the table is not there, the column or index
  // is there already, a column the index names is not in the table.
  bool shapeDiffers;
};

// status: the raw status vector, as IStatus::getErrors() and the classic API
// give it. change: the schema change the failed statement makes; no other
// statement is ever refused for the database's shape, and a duplicate says
// that the object is there only in the catalogue's key of that object.
// waitedOnLocks: the failed statement's transaction waited for other
// transactions' locks until they ended. Without waiting, Firebird answers a
// duplicate that another transaction has not committed yet as if it were
// there, and it does the same when a lock timeout ends the wait (2.5 to 5.0
// alike), so only a duplicate met after an unlimited wait says that the
// object really exists. A transaction with a lock timeout passes false.
FailureClass classifyFailure(const intptr_t* status, const SchemaChange& change, bool waitedOnLocks);

// The server refused to start a read-only transaction: a trigger of the
// database (ON TRANSACTION START) writes in every transaction.
bool isReadOnlyRefusal(const intptr_t* status);

}  // namespace dbvfb
