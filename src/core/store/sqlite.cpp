#include "core/store/sqlite.h"

#include "core/clock.h"
#include "core/store/engine.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavolin {

namespace {

std::string causeText(int rc) {
    if (rc == SQLITE_READONLY_ROLLBACK)
        return "데이터 파일에 끝나지 않은 쓰기(쓰는 중에 멈춘 프로그램의 흔적)가 남아 있습니다. Tavolin을 "
               "시작하면 멈추기 전의 상태로 복구됩니다.";
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return "디스크 공간이 부족합니다.";
    case SQLITE_READONLY:
        return "데이터 파일에 쓸 수 없습니다(읽기 전용).";
    case SQLITE_NOTADB:
        return "SQLite 데이터베이스 파일이 아닙니다.";
    case SQLITE_CANTOPEN:
        return "파일을 열 수 없습니다.";
    case SQLITE_CORRUPT:
        return "데이터 파일이 손상되었습니다.";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "다른 프로그램이 데이터 파일을 사용하고 있습니다.";
    case SQLITE_IOERR:
        return "파일을 읽거나 쓰는 중 오류가 발생했습니다.";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "파일에 접근할 권한이 없습니다.";
    default:
        return "데이터 파일을 처리하는 중 오류가 발생했습니다.";
    }
}

// Who writes through this program, for the change log: the OS login.
std::string loginName() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    return std::to_string(::geteuid());
}

// A real number as the server prints a double precision value: the fewest digits that read back as the
// same number, in positional notation unless its decimal exponent is below -4 or 15 and above (then
// "1e-05", "1.5e+20"), so that a change logged in a file reads as the same change logged on a server.
std::string shortestText(double value) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return std::to_string(value);
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    if (e == std::string::npos)
        return text; // inf, nan
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string sign;
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] == '-')
            sign = "-";
        else if (text[i] != '.')
            digits += text[i];
    }
    if (exponent < -4 || exponent >= 15) {
        std::string mantissa = digits.substr(0, 1);
        if (digits.size() > 1)
            mantissa += "." + digits.substr(1);
        const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
        return sign + mantissa + (exponent < 0 ? "e-" : "e+") + (power.size() < 2 ? "0" : "") + power;
    }
    if (exponent < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole)
        return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

class SqliteStatement;

class SqliteEngine final : public DatabaseEngine {
public:
    SqliteEngine(const std::string& path, Database::Mode mode);
    ~SqliteEngine() override { sqlite3_close_v2(m_db); }

    const std::string& location() const override { return m_path; }
    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    void exec(std::string_view sql) override;
    std::unique_ptr<StatementEngine> prepare(std::string_view sql) override;
    bool inTransaction() const override { return sqlite3_get_autocommit(m_db) == 0; }
    bool isReadOnly() const override { return sqlite3_db_readonly(m_db, "main") == 1; }
    void verifyLocation() const override;
    void execQuietly(std::string_view sql) noexcept override;

    sqlite3* handle() const { return m_db; }
    void check(int rc, std::string_view what) const;

private:
    void registerChangeLogFunctions();
    static void keepValue(sqlite3_context* context, sqlite3_value** arguments, bool replace);

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::string m_user = loginName();
    // Values the change log's triggers keep until the transaction ends (a ration's rows before its first
    // change, the log row the later changes update), as a server keeps them with set_config(…, true).
    std::map<std::string, std::string, std::less<>> m_transactionValues;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

class SqliteStatement final : public StatementEngine {
public:
    SqliteStatement(SqliteEngine& db, std::string_view sql);
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
    void bind(int index, const Value& value) override;
    bool step() override;
    void reset() override;
    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    std::string columnName(int index) const override;
    Value column(int index) const override;
    std::int64_t changes() const override { return m_changes; }

private:
    SqliteEngine& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::int64_t m_changes = 0;
    bool m_readOnly = true; // a read never changes a row: its count stays 0 without asking per row
};

SqliteEngine::SqliteEngine(const std::string& path, Database::Mode mode) : m_path(path) {
    // A connection is used by one thread at a time (the overview's helper threads compute from rows
    // already read), so SQLite need not lock its mutex in every call: reading a row's columns took a
    // third of a whole-stable read in it.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Database::Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Database::Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Database::Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string detail = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(causeText(rc), detail, rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 2000);
    registerChangeLogFunctions();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

namespace {

std::string_view argumentText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string_view();
}

void resultText(sqlite3_context* context, std::string_view text) {
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

SqliteEngine& engineOf(sqlite3_context* context) {
    return *static_cast<SqliteEngine*>(sqlite3_user_data(context));
}

} // namespace

// The functions the change log's triggers call (see changelog.cpp): tavolin_user() the OS login,
// tavolin_now() the program's clock (so that a log row and the 사양이력 row of the same save carry the same
// time, and a test's fixed clock holds for both), tavolin_text(x) a value as the server would print it, and
// tavolin_get(name), tavolin_keep(name, value) (kept unless already), tavolin_set(name, value) for values
// kept until the transaction ends.
void SqliteEngine::keepValue(sqlite3_context* context, sqlite3_value** arguments, bool replace) {
    auto& values = engineOf(context).m_transactionValues;
    std::string value(argumentText(arguments[1]));
    auto at = values.try_emplace(std::string(argumentText(arguments[0])), value).first;
    if (replace)
        at->second = std::move(value);
    resultText(context, at->second);
}

void SqliteEngine::registerChangeLogFunctions() {
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    const auto add = [&](const char* name, int arguments,
                         void (*function)(sqlite3_context*, int, sqlite3_value**)) {
        check(sqlite3_create_function_v2(m_db, name, arguments, flags, this, function, nullptr, nullptr,
                                         nullptr),
              name);
    };
    add("tavolin_user", 0, [](sqlite3_context* context, int, sqlite3_value**) {
        resultText(context, engineOf(context).m_user);
    });
    add("tavolin_now", 0,
        [](sqlite3_context* context, int, sqlite3_value**) { resultText(context, nowText()); });
    add("tavolin_text", 1, [](sqlite3_context* context, int, sqlite3_value** arguments) {
        switch (sqlite3_value_type(arguments[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        case SQLITE_FLOAT:
            resultText(context, shortestText(sqlite3_value_double(arguments[0])));
            return;
        default:
            resultText(context, argumentText(arguments[0]));
        }
    });
    add("tavolin_get", 1, [](sqlite3_context* context, int, sqlite3_value** arguments) {
        const auto& values = engineOf(context).m_transactionValues;
        const auto found = values.find(argumentText(arguments[0]));
        if (found == values.end())
            sqlite3_result_null(context);
        else
            resultText(context, found->second);
    });
    add("tavolin_keep", 2, [](sqlite3_context* context, int, sqlite3_value** arguments) {
        keepValue(context, arguments, false);
    });
    add("tavolin_set", 2, [](sqlite3_context* context, int, sqlite3_value** arguments) {
        keepValue(context, arguments, true);
    });
    const auto forget = [](void* engine) {
        static_cast<SqliteEngine*>(engine)->m_transactionValues.clear();
        return 0;
    };
    sqlite3_commit_hook(m_db, forget, this);
    sqlite3_rollback_hook(
        m_db, [](void* engine) { static_cast<SqliteEngine*>(engine)->m_transactionValues.clear(); }, this);
}

void SqliteEngine::verifyLocation() const {
    struct stat info {};
    if (m_inode == 0)
        return; // an in-memory or temporary database has no file to watch
    if (::stat(m_path.c_str(), &info) != 0 || info.st_dev != m_device || info.st_ino != m_inode)
        throw StoreError("데이터 파일이 지워졌거나 다른 파일로 바뀌었습니다. 저장하지 않았습니다. "
                         "프로그램을 다시 시작하십시오.",
                         m_path);
}

void SqliteEngine::check(int rc, std::string_view what) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    std::string detail(what);
    detail += ": ";
    detail += sqlite3_errmsg(m_db);
    throw StoreError(causeText(rc), detail, rc);
}

void SqliteEngine::exec(std::string_view sql) {
    char* error = nullptr;
    const std::string text(sql);
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string detail = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw StoreError(causeText(rc), detail, rc);
    }
}

void SqliteEngine::execQuietly(std::string_view sql) noexcept {
    char* ignored = nullptr;
    const std::string text(sql);
    sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &ignored);
    sqlite3_free(ignored);
}

std::unique_ptr<StatementEngine> SqliteEngine::prepare(std::string_view sql) {
    return std::make_unique<SqliteStatement>(*this, sql);
}

SqliteStatement::SqliteStatement(SqliteEngine& db, std::string_view sql) : m_db(db) {
    const int rc =
        sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    db.check(rc, "prepare");
    m_readOnly = m_stmt == nullptr || sqlite3_stmt_readonly(m_stmt) != 0;
}

void SqliteStatement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(m_stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text(m_stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else
        rc = sqlite3_bind_null(m_stmt, index);
    m_db.check(rc, "bind");
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        // A statement that writes counts its rows once it has run; a read leaves the count at zero.
        if (!m_readOnly)
            m_changes = sqlite3_changes64(m_db.handle());
        return rc == SQLITE_ROW;
    }
    sqlite3_reset(m_stmt);
    m_db.check(rc, "step");
    return false;
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_changes = 0;
}

std::string SqliteStatement::columnName(int index) const {
    const char* name = sqlite3_column_name(m_stmt, index);
    return name ? name : "";
}

Value SqliteStatement::column(int index) const {
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, index)));
    }
    default:
        return std::monostate{};
    }
}

SqliteEngine& sqliteEngine(Database& db) {
    auto* engine = dynamic_cast<SqliteEngine*>(&db.engine());
    if (!engine)
        throw StoreError("데이터 파일을 처리하는 중 오류가 발생했습니다.", "not a SQLite database");
    return *engine;
}

} // namespace

bool StoreError::interruptedWrite() const {
    return m_code == SQLITE_READONLY_ROLLBACK;
}

std::unique_ptr<DatabaseEngine> openSqlite(const std::string& path, Database::Mode mode) {
    // SQLite counts every allocation under a global lock unless told not to; the program never reads
    // those counts, and a stable's read allocates for every row. Only possible before SQLite starts.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    return std::make_unique<SqliteEngine>(path, mode);
}

sqlite3* sqliteHandle(Database& db) {
    return sqliteEngine(db).handle();
}

void checkSqlite(Database& db, int rc, std::string_view what) {
    sqliteEngine(db).check(rc, what);
}

} // namespace tavolin
