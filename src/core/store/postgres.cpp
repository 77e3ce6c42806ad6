#include "core/store/postgres.h"

#include "core/store/changelog.h"
#include "core/store/tables.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavolin {

namespace {

// Type OIDs of the server's built-in types (pg_type.dat), fixed since the first releases.
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;
constexpr Oid kText = 25;

constexpr int kServerCodeBase = 1 << 30;
constexpr const char* kConnectFailed = "08001";
constexpr const char* kConnectionLost = "08006";
// The server asked for a password and none was given (libpq's PQconnectionNeedsPassword).
constexpr const char* kPasswordWanted = "28P01";

std::string causeText(std::string_view state) {
    if (state == "23505")
        return "같은 값이 이미 저장되어 있어 저장하지 않았습니다.";
    if (state == "42501")
        return "데이터베이스에 이 작업을 할 권한이 없습니다.";
    if (state == "25006")
        return "데이터베이스에 쓸 수 없습니다(읽기 전용).";
    if (state == kConnectFailed)
        return "데이터베이스 서버에 연결할 수 없습니다.";
    if (state == "40001" || state == "40P01")
        return "다른 사용자의 작업과 겹쳐 저장하지 않았습니다. 다시 시도하십시오.";
    const std::string_view cls = state.substr(0, 2);
    if (cls == "08" || cls == "57")
        return "데이터베이스 서버와의 연결이 끊어졌습니다.";
    if (cls == "28")
        return "데이터베이스 서버에 로그인할 수 없습니다(사용자 이름이나 암호를 확인하십시오).";
    if (cls == "23")
        return "데이터의 규칙에 맞지 않아 저장하지 않았습니다.";
    if (cls == "53")
        return "데이터베이스 서버의 디스크 공간이나 메모리가 부족합니다.";
    return "데이터베이스를 처리하는 중 오류가 발생했습니다.";
}

// libpq's messages end with a line break.
std::string trimmed(const char* text) {
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

StoreError serverError(std::string_view state, std::string detail) {
    return StoreError(causeText(state), std::move(detail), sqlStateCode(state));
}

// `?N` as `$N`, a bare `?` as the next number; quoted text, quoted names and comments stay as they are.
// Sets `count` to the highest parameter number and `used[n - 1]` for each number the text names.
std::string translatePlaceholders(std::string_view sql, int& count, std::vector<bool>& used) {
    std::string out;
    out.reserve(sql.size() + 8);
    count = 0;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside is the quote itself: it closes and reopens, which copies the same.
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '?') {
            std::size_t j = i + 1;
            while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
                ++j;
            int number = count + 1;
            if (j > i + 1)
                std::from_chars(sql.data() + i + 1, sql.data() + j, number);
            count = std::max(count, number);
            if (number > 0) {
                if (used.size() < static_cast<std::size_t>(number))
                    used.resize(static_cast<std::size_t>(number));
                used[static_cast<std::size_t>(number - 1)] = true;
            }
            out += '$';
            out += std::to_string(number);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// A value as the server reads it: the shortest text that gives the same double back (to_chars does not
// follow the locale, so the decimal point is always '.').
std::optional<std::string> parameterText(const Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        if (std::isnan(*d))
            return "NaN";
        if (std::isinf(*d))
            return *d > 0 ? "Infinity" : "-Infinity";
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, result.ptr);
    }
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    return std::nullopt;
}

class PostgresEngine final : public DatabaseEngine {
public:
    explicit PostgresEngine(const std::string& uri);
    ~PostgresEngine() override { PQfinish(m_conn); }

    const std::string& location() const override { return m_location; }
    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    void exec(std::string_view sql) override;
    std::unique_ptr<StatementEngine> prepare(std::string_view sql) override;
    bool inTransaction() const override;
    bool isReadOnly() const override;
    // A server's database cannot be moved or replaced under the connection the way a file can: there is
    // nothing to compare, and a lost connection shows at the next statement.
    void verifyLocation() const override {}
    void execQuietly(std::string_view sql) noexcept override;
    void listenForChanges() override;
    int changeNoticeSocket() const override { return PQsocket(m_conn); }
    std::vector<ChangeNotice> takeChangeNotices() override;
    int sessionId() const override { return PQbackendPID(m_conn); }

    PGconn* handle() const { return m_conn; }
    // Raises StoreError unless `result` is a completed command or a set of rows; clears `result` then.
    void check(PGresult* result) const;

    // The name under which the server holds `sql` (with `types`) prepared for this session, preparing it
    // at its first use; empty when the session holds as many as it keeps, and the text is then sent whole
    // each time. The server parses and plans a prepared text once: a horse's load is a few short reads,
    // and their parsing and planning cost more than the reads themselves.
    const std::string& preparedName(const std::string& sql, const std::vector<Oid>& types);
    // Forgets every prepared text: a new session (the connection made again) holds none.
    void forgetPrepared() { m_prepared.clear(); }

private:
    PGconn* m_conn = nullptr;
    std::string m_location;
    std::unordered_map<std::string, std::string> m_prepared; // SQL text → name
};

class PostgresStatement final : public StatementEngine {
public:
    PostgresStatement(PostgresEngine& db, std::string_view sql);
    ~PostgresStatement() override { PQclear(m_result); }
    void bind(int index, const Value& value) override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    std::string columnName(int index) const override;
    Value column(int index) const override;
    std::int64_t changes() const override { return m_changes; }

private:
    void run();

    PostgresEngine& m_db;
    std::string m_sql;
    std::vector<std::optional<std::string>> m_parameters;
    // A number the text skips (a statement that shares its binding with another) is sent as text: the
    // server cannot infer the type of a parameter it never meets and would refuse the statement.
    std::vector<Oid> m_types;
    PGresult* m_result = nullptr;
    bool m_ran = false;
    int m_row = -1;
    std::int64_t m_changes = 0;
};

void ignoreNotice(void*, const char*) {}

// Starts a connection to `uri` (status unchecked); nullptr only when memory runs out.
PGconn* connect(const std::string& uri) {
    // Keywords before dbname are defaults the URI may override, those after it override the URI: an
    // unreachable server answers within 5 s unless the URI says otherwise, and the program speaks UTF-8
    // whatever the login's default.
    const char* keywords[] = {"connect_timeout", "dbname", "client_encoding", "application_name", nullptr};
    const char* values[] = {"5", uri.c_str(), "UTF8", "Tavolin", nullptr};
    return PQconnectdbParams(keywords, values, 1);
}

// The failed connection's server and database, and libpq's text of the cause.
StoreError connectionError(PGconn* conn) {
    const std::string cause = trimmed(PQerrorMessage(conn));
    const std::string host = PQhost(conn) ? PQhost(conn) : "";
    const std::string port = PQport(conn) ? PQport(conn) : "";
    const std::string database = PQdb(conn) ? PQdb(conn) : "";
    std::string where =
        host.empty() || host.front() == '/' ? "소켓 " + (host.empty() ? "(기본)" : host) : host;
    if (!port.empty())
        where += ", 포트 " + port;
    return StoreError("데이터베이스 서버에 연결할 수 없습니다(서버: " + where +
                          "; 데이터베이스: " + database + "): " + cause,
                      cause,
                      sqlStateCode(PQconnectionNeedsPassword(conn) ? kPasswordWanted : kConnectFailed));
}

PostgresEngine::PostgresEngine(const std::string& uri) {
    m_conn = connect(uri);
    if (!m_conn)
        throw serverError(kConnectFailed, "out of memory");
    if (PQstatus(m_conn) != CONNECTION_OK) {
        StoreError error = connectionError(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw error;
    }
    // Notices (a ROLLBACK with nothing to undo, …) would otherwise go to standard error.
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    const std::string host = PQhost(m_conn) ? PQhost(m_conn) : "";
    m_location = std::string("postgresql://") + PQuser(m_conn) + "@" +
                 (host.empty() || host.front() == '/' ? "" : host + ":" + PQport(m_conn)) + "/" +
                 PQdb(m_conn);
    if (!host.empty() && host.front() == '/')
        m_location += "?host=" + host;
}

void PostgresEngine::check(PGresult* result) const {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    std::string state;
    std::string detail;
    if (result) {
        const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        state = code ? code : "";
        detail = trimmed(PQresultErrorMessage(result));
        PQclear(result);
    }
    if (detail.empty())
        detail = trimmed(PQerrorMessage(m_conn));
    // An error libpq found itself (the connection dropped) carries no SQLSTATE.
    if (state.size() != 5)
        state = PQstatus(m_conn) == CONNECTION_OK ? "XX000" : kConnectionLost;
    throw serverError(state, std::move(detail));
}

void PostgresEngine::listenForChanges() {
    exec("LISTEN " + quoteIdentifier(kChangeNoticeChannel));
}

std::vector<ChangeNotice> PostgresEngine::takeChangeNotices() {
    // The server's farewell (an error message, then the end of the stream) may take two reads to show.
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
        throw serverError(kConnectionLost, trimmed(PQerrorMessage(m_conn)));
    std::vector<ChangeNotice> notices;
    while (PGnotify* notify = PQnotifies(m_conn)) {
        // The payload is "table key" (the triggers' pg_notify); anything else on the channel is not ours.
        const std::string_view payload = notify->extra;
        const std::size_t space = payload.rfind(' ');
        std::int64_t key = 0;
        if (space != std::string_view::npos &&
            std::from_chars(payload.data() + space + 1, payload.data() + payload.size(), key).ec ==
                std::errc())
            notices.push_back({std::string(payload.substr(0, space)), key, notify->be_pid, false});
        PQfreemem(notify);
    }
    return notices;
}

void PostgresEngine::exec(std::string_view sql) {
    PGresult* result = PQexec(m_conn, std::string(sql).c_str());
    check(result);
    PQclear(result);
}

void PostgresEngine::execQuietly(std::string_view sql) noexcept {
    try {
        PQclear(PQexec(m_conn, std::string(sql).c_str()));
    } catch (...) {
        // Only the copy of the text can throw (out of memory); the undo is then left to the server, which
        // rolls back an open transaction when the connection ends.
    }
}

std::unique_ptr<StatementEngine> PostgresEngine::prepare(std::string_view sql) {
    return std::make_unique<PostgresStatement>(*this, sql);
}

bool PostgresEngine::inTransaction() const {
    // A transaction the server has marked failed is still open until its ROLLBACK.
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PostgresEngine::isReadOnly() const {
    // Read-only when the session's transactions are (default_transaction_read_only, a standby server) or
    // when one of the store's tables exists and this login may not add rows to it. Tables not made yet
    // are left out: whether the login may create them shows when the layout is written.
    std::string names = "{";
    for (const auto& table : storeTables()) {
        if (ownerWritesOnly(table.name))
            continue; // no login but the owner's writes these, editors included
        names += names.size() > 1 ? ",\"" : "\"";
        names += table.name;
        names += '"';
    }
    names += '}';
    const char* sql = "SELECT current_setting('transaction_read_only') = 'on' OR EXISTS (SELECT 1 FROM "
                      "unnest($1::text[]) AS t(name) WHERE to_regclass(quote_ident(t.name)) IS NOT NULL "
                      "AND NOT has_table_privilege(to_regclass(quote_ident(t.name)), 'INSERT'))";
    const char* parameters[] = {names.c_str()};
    PGresult* result = PQexecParams(m_conn, sql, 1, nullptr, parameters, nullptr, nullptr, 0);
    check(result);
    const bool readOnly = PQntuples(result) == 1 && std::string_view(PQgetvalue(result, 0, 0)) == "t";
    PQclear(result);
    return readOnly;
}

const std::string& PostgresEngine::preparedName(const std::string& sql, const std::vector<Oid>& types) {
    // The program's statements are a fixed set of texts; the bound only guards against texts made up at
    // run time piling up in the session.
    constexpr std::size_t kMostPrepared = 1000;
    static const std::string none;
    if (const auto found = m_prepared.find(sql); found != m_prepared.end())
        return found->second;
    if (m_prepared.size() >= kMostPrepared)
        return none;
    // Only reads and row writes: a prepared statement keeps the shape of its result, and a layout step
    // that adds a column would make one that reads "*" fail; the layout's own statements run once.
    const std::string_view head = std::string_view(sql).substr(0, sql.find(' '));
    if (head != "SELECT" && head != "INSERT" && head != "UPDATE" && head != "DELETE")
        return none;
    std::string name = "tavolin_" + std::to_string(m_prepared.size() + 1);
    PGresult* result =
        PQprepare(m_conn, name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data());
    check(result);
    PQclear(result);
    return m_prepared.emplace(sql, std::move(name)).first->second;
}

PostgresStatement::PostgresStatement(PostgresEngine& db, std::string_view sql) : m_db(db) {
    int count = 0;
    std::vector<bool> used;
    m_sql = translatePlaceholders(sql, count, used);
    m_parameters.resize(static_cast<std::size_t>(count));
    used.resize(static_cast<std::size_t>(count));
    m_types.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < used.size(); ++i)
        m_types[i] = used[i] ? 0 : kText;
}

void PostgresStatement::bind(int index, const Value& value) {
    if (index < 1 || index > static_cast<int>(m_parameters.size()))
        throw StoreError(causeText({}), "bind: no parameter " + std::to_string(index) + " in " + m_sql,
                         sqlStateCode("42P02"));
    m_parameters[static_cast<std::size_t>(index - 1)] = parameterText(value);
}

void PostgresStatement::run() {
    std::vector<const char*> values;
    values.reserve(m_parameters.size());
    for (const auto& p : m_parameters)
        values.push_back(p ? p->c_str() : nullptr);
    // Every parameter goes as text of an unstated type, so the server reads it as the column or the
    // expression around it needs (a key compared with 번호 as bigint, a name as text).
    const std::string& prepared = m_db.preparedName(m_sql, m_types);
    PGresult* result = prepared.empty()
                           ? PQexecParams(m_db.handle(), m_sql.c_str(), static_cast<int>(values.size()),
                                          m_types.data(), values.data(), nullptr, nullptr, 0)
                           : PQexecPrepared(m_db.handle(), prepared.c_str(), static_cast<int>(values.size()),
                                            values.data(), nullptr, nullptr, 0);
    m_db.check(result);
    m_result = result;
    m_ran = true;
    m_row = -1;
    // A statement that writes counts its rows; a read leaves the count at zero, as on a data file.
    const std::string_view command = PQcmdStatus(m_result);
    const bool writes = command.starts_with("INSERT") || command.starts_with("UPDATE") ||
                        command.starts_with("DELETE") || command.starts_with("MERGE");
    m_changes = 0;
    if (writes) {
        const std::string_view tuples = PQcmdTuples(m_result);
        std::from_chars(tuples.data(), tuples.data() + tuples.size(), m_changes);
    }
}

bool PostgresStatement::step() {
    if (!m_ran)
        run();
    if (m_row + 1 >= PQntuples(m_result)) {
        m_row = PQntuples(m_result);
        return false;
    }
    ++m_row;
    return true;
}

void PostgresStatement::reset() {
    // As on a data file: the next step() runs the statement again, and the values are unbound (NULL).
    PQclear(m_result);
    m_result = nullptr;
    m_ran = false;
    m_row = -1;
    m_changes = 0;
    for (auto& p : m_parameters)
        p.reset();
}

int PostgresStatement::columnCount() const {
    return m_result ? PQnfields(m_result) : 0;
}

std::string PostgresStatement::columnName(int index) const {
    const char* name = m_result ? PQfname(m_result, index) : nullptr;
    return name ? name : "";
}

Value PostgresStatement::column(int index) const {
    if (!m_result || m_row < 0 || m_row >= PQntuples(m_result) || index < 0 || index >= PQnfields(m_result) ||
        PQgetisnull(m_result, m_row, index))
        return std::monostate{};
    const char* text = PQgetvalue(m_result, m_row, index);
    const std::size_t length = static_cast<std::size_t>(PQgetlength(m_result, m_row, index));
    switch (PQftype(m_result, index)) {
    case kInt2:
    case kInt4:
    case kInt8: {
        std::int64_t number = 0;
        std::from_chars(text, text + length, number);
        return number;
    }
    case kFloat4:
    case kFloat8:
    case kNumeric: {
        const std::string_view word(text, length);
        if (word == "NaN")
            return std::nan("");
        if (word == "Infinity" || word == "-Infinity")
            return word.front() == '-' ? -HUGE_VAL : HUGE_VAL;
        double number = 0.0;
        std::from_chars(text, text + length, number);
        return number;
    }
    default:
        return std::string(text, length);
    }
}

} // namespace

std::unique_ptr<DatabaseEngine> openPostgres(const std::string& uri) {
    return std::make_unique<PostgresEngine>(uri);
}

bool isServerLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string shownLocation(const std::string& location) {
    if (!isServerLocation(location))
        return location;
    std::string shown = location;
    // postgresql://user:password@host…: the user info ends at the last '@' before the path or the query.
    const std::size_t authority = shown.find("://") + 3;
    const std::size_t authorityEnd = std::min(shown.find('/', authority), shown.find('?', authority));
    const std::size_t at = shown.rfind('@', authorityEnd);
    if (at != std::string::npos && at >= authority) {
        const std::size_t colon = shown.find(':', authority);
        if (colon < at)
            shown.erase(colon, at - colon);
    }
    const std::size_t query = shown.find('?');
    if (query != std::string::npos) {
        std::string kept;
        for (std::size_t start = query + 1; start <= shown.size();) {
            const std::size_t end = std::min(shown.find('&', start), shown.size());
            const std::string parameter = shown.substr(start, end - start);
            if (!parameter.empty() && !parameter.starts_with("password="))
                kept += (kept.empty() ? "?" : "&") + parameter;
            start = end + 1;
        }
        shown = shown.substr(0, query) + kept;
    }
    return shown;
}

std::optional<ServerConnection> serverConnection(Database& db) {
    const auto* engine = dynamic_cast<const PostgresEngine*>(&db.engine());
    if (!engine)
        return std::nullopt;
    PGconn* conn = engine->handle();
    ServerConnection connection;
    connection.host = PQhost(conn) ? PQhost(conn) : "";
    connection.port = PQport(conn) ? PQport(conn) : "";
    connection.database = PQdb(conn) ? PQdb(conn) : "";
    connection.user = PQuser(conn) ? PQuser(conn) : "";
    connection.socket = connection.host.empty() || connection.host.front() == '/';
    return connection;
}

std::unique_ptr<Database> openChangeListener(const std::string& location) {
    if (!isServerLocation(location))
        return nullptr;
    auto listener = std::make_unique<Database>(openPostgres(location));
    listener->listenForChanges();
    return listener;
}

int sqlStateCode(std::string_view sqlState) {
    int code = 0;
    for (const char c : sqlState.substr(0, 5)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        code = code * 36 + digit;
    }
    return kServerCodeBase + code;
}

std::string sqlState(const StoreError& error) {
    int code = error.code();
    if (code >= kServerCodeBase) {
        code -= kServerCodeBase;
        std::string state(5, '0');
        for (int i = 4; i >= 0; --i, code /= 36) {
            const int digit = code % 36;
            state[static_cast<std::size_t>(i)] =
                static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        }
        return state;
    }
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        return "23505";
    case SQLITE_CONSTRAINT_NOTNULL:
        return "23502";
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return "23503";
    case SQLITE_CONSTRAINT_CHECK:
        return "23514";
    default:
        return {};
    }
}

} // namespace tavolin
