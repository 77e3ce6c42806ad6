#pragma once

#include "core/store/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class DatabaseEngine;
class StatementEngine;
enum class SqlDialect; // tables.h

// A failure of the store. what() is a Korean sentence fit for the user; detail() keeps the engine's own
// text, code() its error code.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& message, std::string detail = {}, int code = 0);
    const std::string& detail() const { return m_detail; }
    int code() const { return m_code; }
    // A write that stopped part-way left its journal, which a read-only connection cannot roll back; a
    // read-write opening (the program's start) recovers the file.
    bool interruptedWrite() const;
    // A server turned the connection away because it wants a password and none was given (from the
    // address, PGPASSWORD or ~/.pgpass): the program may ask for one.
    bool passwordWanted() const;
    // The connection to a server was lost (the server stopped, the network went away) or could not be
    // made again. Whatever the failed command had written was rolled back by the server with the session;
    // the next command connects again.
    bool connectionLost() const;
    // The server refused the statement because the login lacks the right (SQLSTATE 42501): a reader's
    // login, or one whose rights were taken away while the program ran.
    bool permissionDenied() const;

private:
    std::string m_detail;
    int m_code;
};

class Statement;

// Another connection's committed write, as a server announces it: the table written ("개체", "사료",
// "사양구성", "체중기록") and the key of what changed (for 사양구성 and 체중기록 the horse's 번호; for 사료
// 0, any feed).
struct ChangeNotice {
    std::string table;
    std::int64_t key = 0;
    int session = 0;         // the writing connection's session (a server's backend process)
    bool ownSession = false; // written by the program's own connection, which knows of it already
    bool operator==(const ChangeNotice&) const = default;
};

// One connection to the stable's data. The SQL the store speaks is the part both engines share: `?N`
// placeholders, double-quoted names, INSERT … RETURNING for new keys, SAVEPOINT inside a transaction.
// Behind it sits an engine (SQLite for a data file); callers never see which.
class Database {
public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };

    // A SQLite data file (":memory:" for a database in memory).
    Database(const std::string& path, Mode mode);
    explicit Database(std::unique_ptr<DatabaseEngine> engine);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The data file's path, or for a server the stable's description.
    const std::string& path() const;

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);
    bool inTransaction() const;
    bool isReadOnly() const;
    // The SQL the engine behind the connection speaks where the two differ (layout, catalogue queries).
    SqlDialect dialect() const;

    // Throws StoreError when the file at path() is no longer the file this connection opened (deleted,
    // moved away or replaced while the program runs): a write there would be lost with the old file.
    void verifyFile() const;

    // Change notices. On a server, listenForChanges() subscribes this connection to every committed write
    // of the stable; changeNoticeSocket() is the descriptor that turns readable when notices arrive (-1 on
    // a data file, which nobody else writes); takeChangeNotices() reads those that arrived without
    // waiting, marking ownSession the ones `writer`'s session made (this connection's when null), and
    // throws StoreError when the connection is lost. A connection that listens should do nothing else:
    // notices that come in with another statement's answer would sit unread while the socket stays quiet.
    void listenForChanges();
    int changeNoticeSocket() const;
    std::vector<ChangeNotice> takeChangeNotices(const Database* writer = nullptr);
    // The connection's session on a server (0 on a data file): what ChangeNotice::session names.
    int sessionId() const;

    // The engine behind the connection, for the store's own engine-specific work (backups).
    DatabaseEngine& engine() const { return *m_engine; }

    // Prepared statements no longer in use, kept by their SQL text for the next prepare() of the same
    // text: a horse loaded or a slot typed into prepares the same few statements again and again.
    class StatementCache;

private:
    std::unique_ptr<DatabaseEngine> m_engine;
    std::shared_ptr<StatementCache> m_cache; // destroyed first: its statements belong to the engine
};

// A prepared statement; values are always bound, never pasted into the SQL text.
class Statement {
public:
    explicit Statement(std::unique_ptr<StatementEngine> engine);
    // A statement that goes back, reset, to `cache` under `sql` when it is destroyed.
    Statement(std::unique_ptr<StatementEngine> engine, std::weak_ptr<Database::StatementCache> cache,
              std::string sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    Statement& bind(int index, const Value& value); // 1-based
    // Runs one step; true while a row is available.
    bool step();
    void reset();
    int columnCount() const;
    std::string columnName(int index) const;
    Value column(int index) const; // 0-based
    // The rows the last INSERT, UPDATE or DELETE run by this statement changed.
    std::int64_t changes() const;
    // Runs an INSERT … RETURNING of one row to its end and gives the first value it returned (the new
    // record's key); StoreError when it returned none.
    Value runReturning();

private:
    std::unique_ptr<StatementEngine> m_engine;
    std::weak_ptr<Database::StatementCache> m_cache;
    std::string m_sql;
};

// All writes of one command: committed as a whole or not at all. Nested transactions become savepoints
// inside the outer one. Leaving the scope without commit() rolls back.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    std::string m_name;
    bool m_done = false;
};

// Whether `location` (a --database value) names a stable on a server, a libpq URI beginning
// "postgresql://" or "postgres://", rather than a data file.
bool isServerLocation(std::string_view location);

// `location` as messages show it: a server URI without its password (user info and password=…); any other
// text as it is.
std::string shownLocation(const std::string& location);

// Where a connection to a server stable leads, for the title bar.
struct ServerConnection {
    std::string host; // a host name or address; for a Unix socket, its folder
    std::string port;
    std::string database;
    std::string user;
    bool socket = false;
};

// The server connection behind `db`; nullopt for a data file. (Defined with the server's engine.)
std::optional<ServerConnection> serverConnection(Database& db);

// A connection of its own to the server stable at `location` that listens for the writes of every other
// program (Database::listenForChanges); nullptr for a data file, which nobody else writes. Throws
// StoreError when the server cannot be reached. (Defined with the server's engine.)
std::unique_ptr<Database> openChangeListener(const std::string& location);

// "name" with embedded quotes doubled, for identifiers the program itself supplies.
std::string quoteIdentifier(std::string_view name);

// Column names of `table` as the database declares them, in order; empty when the table does not exist.
std::vector<std::string> tableColumns(Database& db, std::string_view table);

// Compares two column names the way the store does: ASCII letters without regard to case.
bool sameColumnName(std::string_view a, std::string_view b);

} // namespace tavolin
