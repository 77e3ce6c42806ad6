#pragma once
// The PostgreSQL engine behind a Database on a server (libpq). The store's SQL runs on it unchanged: `?N`
// placeholders become `$N`, values travel as text in the C locale and come back typed by the column's
// type, SAVEPOINT nests inside BEGIN … COMMIT.
//
// Differences from a data file that callers may meet:
// - an error in a statement's SQL is reported at its first step(), not at prepare(), and the columns'
//   count and names are known from then on;
// - a parameter must stand where the server can tell its type (beside a column, in a cast): `?1 IS NULL`
//   alone is refused;
// - quoted names are compared exactly, so a column is named as tables.cpp spells it, letter case and all;
// - after an error inside a transaction the server refuses everything up to the ROLLBACK (TO) of the
//   Transaction scope the error leaves, so work that should go on after a failed write needs a nested
//   Transaction around that write;
// - isReadOnly() is true when the session's transactions are read-only (default_transaction_read_only, a
//   standby) or the login may not INSERT into one of the store's tables that exists;
// - location() describes the connection (database, user and host; never the password), and
//   verifyFile() has nothing to check;
// - a lost connection (the server stopped, the network gone) is StoreError::connectionLost(). The server
//   rolls back what the session had not committed. The next statement outside a transaction connects
//   again (PQreset, on the same PGconn, so the Database's cached statements stay good; the texts the lost
//   session held prepared are prepared again at their next use); inside the transaction that lost it, every
//   statement fails so until the scope's ROLLBACK, so that no part of a command is written on its own.

#include "core/store/database.h"
#include "core/store/engine.h"

#include <memory>
#include <string>
#include <string_view>

namespace tavolin {

// Connects to the server named by a libpq connection URI or key=value string, e.g.
// "postgresql:///stable?host=/run/postgresql&user=tavolin". Without a connect_timeout of its own the
// attempt gives up after 5 seconds. StoreError when the connection fails: its message names the server
// (host and port, or the socket folder), the database and libpq's own text of the cause; its SQLSTATE is
// 28P01 when the server wants a password that was not given (from the URI, PGPASSWORD or ~/.pgpass),
// 08001 for every other failure.
std::unique_ptr<DatabaseEngine> openPostgres(const std::string& uri);

// The StoreError code for a server's SQLSTATE: 2^30 plus the five characters read as a base-36 number
// ("23505" → 1077247509). SQLite's result codes stay below 2^16, so the two never meet.
int sqlStateCode(std::string_view sqlState);

// The five-character SQLSTATE of a store error: the server's own for a server; for a data file, SQLite's
// constraint failures under the server's names (23505 unique, 23502 not null, 23503 foreign key, 23514
// check). Empty for any other error.
std::string sqlState(const StoreError& error);

} // namespace tavolin
