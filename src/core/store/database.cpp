/*
 * Wraps an engine behind Database and adds a statement cache, nested transactions and error
 * classification on top. Most Database and Statement calls are forwarded to the engine. prepare()
 * first takes an idle engine prepared for the same SQL text from the cache, and otherwise prepares
 * a new one. When a Statement is destroyed, it resets its engine and gives it back to that cache.
 * Transaction opens the outermost scope with BEGIN after checking the file, and turns each inner
 * scope into a uniquely named savepoint; leaving a scope without commit() rolls it back.
 */
#include "core/store/database.h"

#include "core/store/engine.h"
#include "core/store/postgres.h"
#include "core/store/sqlite.h"
#include "core/store/tables.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace tavolin {

// Idle engines are keyed by SQL text in a multimap, so one text may have more than one engine
// waiting. A mutex guards take() and give().
class Database::StatementCache {
public:
    std::unique_ptr<StatementEngine> take(std::string_view sql) {
        const std::lock_guard lock(m_mutex);
        // find() returns any one of the engines held under that text, and erase(found) removes
        // only that one, so another copy stays available.
        const auto found = m_idle.find(std::string(sql));
        if (found == m_idle.end())
            return nullptr;
        auto engine = std::move(found->second);
        m_idle.erase(found);
        return engine;
    }
    void give(std::string sql, std::unique_ptr<StatementEngine> engine) {
        const std::lock_guard lock(m_mutex);
        // A handful of texts are prepared over and over; the rest need not stay.
        if (m_idle.size() >= kMaxIdle || m_idle.count(sql) >= 2)
            return;
        m_idle.emplace(std::move(sql), std::move(engine));
    }

private:
    static constexpr std::size_t kMaxIdle = 64;
    std::mutex m_mutex;
    std::unordered_multimap<std::string, std::unique_ptr<StatementEngine>> m_idle;
};

StoreError::StoreError(const std::string& message, std::string detail, int code)
    : std::runtime_error(message), m_detail(std::move(detail)), m_code(code) {}

Database::Database(const std::string& path, Mode mode)
    : m_engine(openSqlite(path, mode)), m_cache(std::make_shared<StatementCache>()) {}

Database::Database(std::unique_ptr<DatabaseEngine> engine)
    : m_engine(std::move(engine)), m_cache(std::make_shared<StatementCache>()) {}

Database::~Database() = default;

const std::string& Database::path() const {
    return m_engine->location();
}

void Database::exec(std::string_view sql) {
    m_engine->exec(sql);
}

Statement Database::prepare(std::string_view sql) {
    if (auto idle = m_cache->take(sql))
        return Statement(std::move(idle), m_cache, std::string(sql));
    return Statement(m_engine->prepare(sql), m_cache, std::string(sql));
}

bool Database::inTransaction() const {
    return m_engine->inTransaction();
}

bool StoreError::passwordWanted() const {
    return m_code == sqlStateCode("28P01");
}

bool StoreError::connectionLost() const {
    // Class 08 is the connection's; 57P01-57P03 a server shutting down or not yet taking sessions.
    const std::string state = sqlState(*this);
    return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

bool StoreError::permissionDenied() const {
    return m_code == sqlStateCode("42501");
}

bool Database::isReadOnly() const {
    return m_engine->isReadOnly();
}

SqlDialect Database::dialect() const {
    return m_engine->dialect();
}

void Database::listenForChanges() {
    m_engine->listenForChanges();
}

int Database::changeNoticeSocket() const {
    return m_engine->changeNoticeSocket();
}

std::vector<ChangeNotice> Database::takeChangeNotices(const Database* writer) {
    std::vector<ChangeNotice> notices = m_engine->takeChangeNotices();
    // Passing a writer lets a listening connection mark notices made by another connection's
    // session. On a data file the session is 0, so the own != 0 check keeps ownSession false.
    const int own = (writer ? writer : this)->sessionId();
    for (ChangeNotice& notice : notices)
        notice.ownSession = own != 0 && notice.session == own;
    return notices;
}

int Database::sessionId() const {
    return m_engine->sessionId();
}

void Database::verifyFile() const {
    m_engine->verifyLocation();
}

Statement::Statement(std::unique_ptr<StatementEngine> engine) : m_engine(std::move(engine)) {}

Statement::Statement(std::unique_ptr<StatementEngine> engine, std::weak_ptr<Database::StatementCache> cache,
                     std::string sql)
    : m_engine(std::move(engine)), m_cache(std::move(cache)), m_sql(std::move(sql)) {}

Statement::~Statement() {
    if (!m_engine)
        return;
    // The cache is held weakly. Once the Database is gone, the lock fails and the engine is
    // destroyed along with this statement instead of being kept.
    const auto cache = m_cache.lock();
    if (!cache)
        return;
    try {
        // Reset: no read left open, no value bound for the next user.
        m_engine->reset();
        cache->give(std::move(m_sql), std::move(m_engine));
    } catch (...) {
        // Not kept; the statement is finalized here.
    }
}

// The defaulted move leaves the source's m_engine null, so the moved-from statement's destructor
// returns at once.
Statement::Statement(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, const Value& value) {
    m_engine->bind(index, value);
    return *this;
}

bool Statement::step() {
    return m_engine->step();
}

void Statement::reset() {
    m_engine->reset();
}

int Statement::columnCount() const {
    return m_engine->columnCount();
}

std::string Statement::columnName(int index) const {
    return m_engine->columnName(index);
}

Value Statement::column(int index) const {
    return m_engine->column(index);
}

std::int64_t Statement::changes() const {
    return m_engine->changes();
}

Value Statement::runReturning() {
    // A false first step means the RETURNING clause gave no row, so there is no key to return.
    if (!step())
        throw StoreError("데이터 파일을 처리하는 중 오류가 발생했습니다.", "INSERT returned no key");
    Value key = column(0);
    // Run to the end, so that the write is complete before its transaction commits.
    while (step()) {
    }
    return key;
}

Transaction::Transaction(Database& db) : m_db(db) {
    // The outermost transaction is BEGIN … COMMIT and checks the file; one inside it is a savepoint
    // writing to the same file (a server takes SAVEPOINT only inside a transaction).
    if (!m_db.inTransaction()) {
        m_db.verifyFile();
        m_db.exec("BEGIN");
        return;
    }
    // The counter is shared by every Database in the process, so savepoint names never repeat. For
    // example, the first nested transaction is named tavolin_tx_1 and the next tavolin_tx_2.
    static std::atomic<unsigned> counter{0};
    m_name = "tavolin_tx_" + std::to_string(++counter);
    m_db.exec("SAVEPOINT " + m_name);
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // Undo everything of this transaction; errors here cannot be reported further.
    if (m_name.empty()) {
        // The quiet variant is used because a destructor must not throw while it may be unwinding
        // another error.
        m_db.engine().execQuietly("ROLLBACK");
    } else {
        m_db.engine().execQuietly("ROLLBACK TO " + m_name);
        // ROLLBACK TO undoes the savepoint's writes but leaves the savepoint open. RELEASE then
        // removes it, and the outer transaction carries on.
        m_db.engine().execQuietly("RELEASE " + m_name);
    }
}

void Transaction::commit() {
    // Committing a savepoint only releases it. Its writes join the outer transaction and are still
    // undone if that transaction rolls back.
    m_db.exec(m_name.empty() ? std::string("COMMIT") : "RELEASE " + m_name);
    m_done = true;
}

// Each embedded quote is doubled, so a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += "\"\"";
        else
            quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::vector<std::string> tableColumns(Database& db, std::string_view table) {
    // A server's tables are those of the login's current schema, the one unqualified names find.
    Statement info =
        db.dialect() == SqlDialect::Sqlite
            ? db.prepare("SELECT name FROM pragma_table_info(?1)")
            : db.prepare("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                         "current_schema() AND table_name = ?1 ORDER BY ordinal_position");
    info.bind(1, std::string(table));
    std::vector<std::string> names;
    while (info.step())
        names.push_back(toText(info.column(0)));
    return names;
}

bool sameColumnName(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded. The bytes of a multibyte name, such as a Korean column name,
    // must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace tavolin
