#include "core/store/changelog.h"

#include "core/store/database.h"
#include "core/store/tables.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tavolin {

namespace {

// A logged table: its key column, the fields an addition or a deletion names, and the columns a change
// leaves out (the write counters, which every write raises).
struct LoggedTable {
    const char* name;
    const char* key;
    std::vector<const char*> mainFields;
    std::vector<const char*> unlogged;
};

const std::array<LoggedTable, 3>& loggedTables() {
    static const std::array<LoggedTable, 3> tables{{
        {"개체", "번호", {"마명", "마번"}, {"버전", "사양버전"}},
        {"사료", "번호", {"사료명"}, {"버전"}},
        {"체중기록", "번호", {"개체", "측정일", "체중"}, {}},
    }};
    return tables;
}

// What differs between the engines, in the few places it does.
struct Dialect {
    bool sqlite;

    // The log row's time and login.
    std::string now() const {
        return sqlite ? "tavolin_now()" : "to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS')";
    }
    std::string user() const { return sqlite ? "tavolin_user()" : "session_user"; }
    // A column's value as text, the same on both engines (a real number with the fewest digits that give
    // it back), "(없음)" for NULL.
    std::string text(const std::string& value) const {
        return "coalesce(" + (sqlite ? "tavolin_text(" + value + ")" : value + "::text") + ", '" +
               std::string(kNoValueText) + "')";
    }
    std::string differs(const std::string& a, const std::string& b) const {
        return a + (sqlite ? " IS NOT " : " IS DISTINCT FROM ") + b;
    }
};

std::string quote(std::string_view name) {
    return quoteIdentifier(name);
}

std::string literal(std::string_view text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

bool listed(const std::vector<const char*>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return sameColumnName(n, name); });
}

// The columns a change of `table` is logged by.
std::vector<std::string> loggedColumns(const LoggedTable& table) {
    std::vector<std::string> columns;
    for (const auto& column : storeTable(table.name).columns)
        if (!sameColumnName(column.name, table.key) && !listed(table.unlogged, column.name))
            columns.emplace_back(column.name);
    return columns;
}

// True when a row's logged columns differ between OLD and NEW.
std::string changedCondition(const LoggedTable& table, const Dialect& dialect) {
    std::string condition;
    for (const auto& column : loggedColumns(table))
        condition += (condition.empty() ? "" : " OR ") +
                     dialect.differs("OLD." + quote(column), "NEW." + quote(column));
    return condition;
}

// 내용 of a change: "열: 이전 → 이후" for every changed column, joined by "; " (each piece starts with the
// separator, which substr drops from the first).
std::string changeText(const LoggedTable& table, const Dialect& dialect) {
    std::string pieces;
    for (const auto& column : loggedColumns(table)) {
        const std::string before = "OLD." + quote(column);
        const std::string after = "NEW." + quote(column);
        pieces += (pieces.empty() ? "" : " || ") + std::string("CASE WHEN ") +
                  dialect.differs(before, after) + " THEN " + literal("; " + column + ": ") + " || " +
                  dialect.text(before) + " || ' → ' || " + dialect.text(after) + " ELSE '' END";
    }
    return "substr(" + pieces + ", 3)";
}

// 내용 of an addition or deletion: "추가 (열: 값; …)" of the row `row` (NEW or OLD).
std::string rowText(const LoggedTable& table, const Dialect& dialect, const char* what, const char* row) {
    std::string text = literal(std::string(what) + " (");
    for (std::size_t i = 0; i < table.mainFields.size(); ++i)
        text += " || " + literal((i ? "; " : "") + std::string(table.mainFields[i]) + ": ") + " || " +
                dialect.text(std::string(row) + "." + quote(table.mainFields[i]));
    return text + " || ')'";
}

std::string logInsert(const Dialect& dialect, const std::string& target, const std::string& key,
                      const std::string& text) {
    return "INSERT INTO \"변경기록\" (\"일시\", \"사용자\", \"대상\", \"키\", \"내용\") VALUES (" +
           dialect.now() + ", " + dialect.user() + ", " + literal(target) + ", " + key + ", " + text + ")";
}

// The saved ration of horse `horse` (an SQL expression) as the log shows it: "사료명 투입량" in slot order,
// joined by ", ", or "(없음)".
std::string rationText(const Dialect& dialect, const std::string& horse) {
    const std::string item = "coalesce(f.\"사료명\", '#' || r.\"사료\") || ' ' || r.\"투입량\"";
    const std::string from =
        " FROM \"사양구성\" r LEFT JOIN \"사료\" f ON f.\"번호\" = r.\"사료\" WHERE r.\"개체\" = " + horse;
    const std::string joined =
        dialect.sqlite
            // The table is kept in key order (horse, slot), and the inner ORDER BY holds the rows in it.
            ? "(SELECT group_concat(item, ', ') FROM (SELECT " + item + " AS item" + from +
                  " ORDER BY r.\"순서\"))"
            : "(SELECT string_agg(" + item + ", ', ' ORDER BY r.\"순서\")" + from + ")";
    return "coalesce(" + joined + ", " + literal(kNoValueText) + ")";
}

// The events of a ration's rows, with the names of their triggers in a file and the row that names the horse.
struct RationEvent {
    const char* event;
    const char* name;
    const char* row;
};
const std::array<RationEvent, 3>& rationEvents() {
    static const std::array<RationEvent, 3> events{
        {{"INSERT", "추가", "NEW"}, {"UPDATE", "수정", "NEW"}, {"DELETE", "삭제", "OLD"}}};
    return events;
}

std::string triggerName(std::string_view table, std::string_view event) {
    return quote("변경기록_" + std::string(table) + "_" + std::string(event));
}

// A file: one trigger per table and event, its body the log's INSERT. A ration is logged once per horse and
// transaction: before its first row changes, the ration as it was is kept (tavolin_keep); after every
// row's change the horse's log row of this transaction is rewritten, added, or removed when the ration is
// back to what it was.
std::vector<std::string> sqliteTriggers() {
    const Dialect dialect{true};
    std::vector<std::string> sql;
    for (const auto& table : loggedTables()) {
        const std::string name = quote(table.name);
        const std::string key = quote(table.key);
        sql.push_back(
            "CREATE TRIGGER " + triggerName(table.name, "추가") + " AFTER INSERT ON " + name + " BEGIN " +
            logInsert(dialect, table.name, "NEW." + key, rowText(table, dialect, "추가", "NEW")) + "; END");
        sql.push_back("CREATE TRIGGER " + triggerName(table.name, "수정") + " AFTER UPDATE ON " + name +
                      " WHEN " + changedCondition(table, dialect) + " BEGIN " +
                      logInsert(dialect, table.name, "NEW." + key, changeText(table, dialect)) + "; END");
        sql.push_back(
            "CREATE TRIGGER " + triggerName(table.name, "삭제") + " AFTER DELETE ON " + name + " BEGIN " +
            logInsert(dialect, table.name, "OLD." + key, rowText(table, dialect, "삭제", "OLD")) + "; END");
    }
    for (const auto& [event, name, row] : rationEvents()) {
        const std::string horse = std::string(row) + ".\"개체\"";
        const std::string kept = "tavolin_get('사양' || " + horse + ")";
        const std::string logged = "tavolin_get('사양기록' || " + horse + ")";
        const std::string now = rationText(dialect, horse);
        const std::string text = "'사양: ' || " + kept + " || ' → ' || " + now;
        sql.push_back("CREATE TRIGGER " + triggerName("사양구성", std::string("전") + name) + " BEFORE " +
                      event + " ON \"사양구성\" BEGIN SELECT tavolin_keep('사양' || " + horse + ", " +
                      rationText(dialect, horse) + "); END");
        sql.push_back(
            "CREATE TRIGGER " + triggerName("사양구성", name) + " AFTER " + event +
            " ON \"사양구성\" BEGIN " + "UPDATE \"변경기록\" SET \"내용\" = " + text +
            " WHERE \"번호\" = " + logged + " AND " + kept + " <> " + now + "; " +
            "DELETE FROM \"변경기록\" WHERE \"번호\" = " + logged + " AND " + kept + " = " + now + "; " +
            "INSERT INTO \"변경기록\" (\"일시\", \"사용자\", \"대상\", \"키\", \"내용\") SELECT " +
            dialect.now() + ", " + dialect.user() + ", '사양구성', " + horse + ", " + text + " WHERE " +
            kept + " <> " + now + " AND NOT EXISTS (SELECT 1 FROM \"변경기록\" WHERE \"번호\" = " + logged +
            "); " +
            // changes() and last_insert_rowid() speak of the INSERT just above while the trigger runs.
            "SELECT tavolin_set('사양기록' || " + horse + ", last_insert_rowid()) WHERE changes() = 1; END");
    }
    return sql;
}

// The log is written with the rights of the functions' owner (who made the stable), so that a login that
// may edit the stable needs no right to write the log, and cannot alter it; session_user still names the
// login. The search path is fixed so that no table of the login's own can stand in for the log: the
// session's temporary tables, searched first unless named, come last.
constexpr std::string_view kDefiner = "SECURITY DEFINER SET search_path = public, pg_temp";

// The tables a server announces writes of, with the column that names what changed. A feed's notice names
// none: the windows read the catalogue again whichever feed it was, and the server folds the equal notices
// of a transaction into one, so that an import of thousands of feeds is one notice, not thousands.
const std::array<std::pair<const char*, const char*>, 4>& noticeKeys() {
    static const std::array<std::pair<const char*, const char*>, 4> keys{
        {{"개체", "번호"}, {"사료", ""}, {"사양구성", "개체"}, {"체중기록", "개체"}}};
    return keys;
}

// A server: one function per table, run by one trigger for additions and deletions and one for changes (its
// WHEN leaves out writes that change nothing). A ration is logged as in a file, one row per horse and
// transaction.
std::vector<std::string> postgresTriggers() {
    const Dialect dialect{false};
    std::vector<std::string> sql;
    for (const auto& table : loggedTables()) {
        const std::string name = quote(table.name);
        const std::string key = quote(table.key);
        const std::string function = quote("변경기록_" + std::string(table.name));
        sql.push_back(
            "CREATE OR REPLACE FUNCTION " + function + "() RETURNS trigger LANGUAGE plpgsql " +
            std::string(kDefiner) + " AS $body$ BEGIN IF TG_OP = 'INSERT' THEN " +
            logInsert(dialect, table.name, "NEW." + key + "::text", rowText(table, dialect, "추가", "NEW")) +
            "; ELSIF TG_OP = 'UPDATE' THEN " +
            logInsert(dialect, table.name, "NEW." + key + "::text", changeText(table, dialect)) + "; ELSE " +
            logInsert(dialect, table.name, "OLD." + key + "::text", rowText(table, dialect, "삭제", "OLD")) +
            "; END IF; RETURN NULL; END $body$");
        sql.push_back("CREATE TRIGGER " + triggerName(table.name, "추가삭제") +
                      " AFTER INSERT OR DELETE ON " + name + " FOR EACH ROW EXECUTE FUNCTION " + function +
                      "()");
        sql.push_back("CREATE TRIGGER " + triggerName(table.name, "수정") + " AFTER UPDATE ON " + name +
                      " FOR EACH ROW WHEN (" + changedCondition(table, dialect) + ") EXECUTE FUNCTION " +
                      function + "()");
    }
    const std::string horse = "(CASE WHEN TG_OP = 'DELETE' THEN OLD.\"개체\" ELSE NEW.\"개체\" END)";
    // Each horse's ration as it was before the transaction first wrote it, and its log row, are kept in a
    // temporary table of the session, emptied at commit; a rolled-back savepoint takes its rows with it.
    // The table is the log owner's: one a login made itself under that name could put words in the log.
    sql.push_back("CREATE OR REPLACE FUNCTION \"변경기록_사양구성_전\"() RETURNS trigger LANGUAGE plpgsql " +
                  std::string(kDefiner) +
                  " AS "
                  "$body$ DECLARE horse bigint := " +
                  horse +
                  "; kept regclass := to_regclass('pg_temp.\"사양변경\"'); BEGIN "
                  "IF kept IS NULL THEN "
                  "CREATE TEMPORARY TABLE \"사양변경\" (\"개체\" bigint PRIMARY KEY, \"이전\" text NOT NULL, "
                  "\"기록\" bigint) ON COMMIT DELETE ROWS; "
                  "ELSIF (SELECT relowner FROM pg_catalog.pg_class WHERE oid = kept) <> "
                  "(SELECT oid FROM pg_catalog.pg_roles WHERE rolname = current_user) THEN "
                  "RAISE EXCEPTION 'pg_temp.\"사양변경\" is not the change log''s own'; END IF; "
                  "IF NOT EXISTS (SELECT 1 FROM pg_temp.\"사양변경\" WHERE \"개체\" = horse) THEN "
                  "INSERT INTO pg_temp.\"사양변경\" (\"개체\", \"이전\") VALUES (horse, " +
                  rationText(dialect, "horse") +
                  "); END IF; "
                  "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$");
    sql.push_back(
        "CREATE OR REPLACE FUNCTION \"변경기록_사양구성\"() RETURNS trigger LANGUAGE plpgsql " +
        std::string(kDefiner) +
        " AS $body$ "
        "DECLARE "
        "horse bigint := " +
        horse + "; before_text text; logged bigint; after_text text := " + rationText(dialect, "horse") +
        "; BEGIN "
        "SELECT \"이전\", \"기록\" INTO before_text, logged FROM pg_temp.\"사양변경\" WHERE \"개체\" = "
        "horse; "
        "IF before_text = after_text THEN DELETE FROM \"변경기록\" WHERE \"번호\" = logged; RETURN NULL; END "
        "IF; "
        "UPDATE \"변경기록\" SET \"내용\" = '사양: ' || before_text || ' → ' || after_text "
        "WHERE \"번호\" = logged; "
        "IF NOT FOUND THEN " +
        logInsert(dialect, "사양구성", "horse::text", "'사양: ' || before_text || ' → ' || after_text") +
        " RETURNING \"번호\" INTO logged; "
        "UPDATE pg_temp.\"사양변경\" SET \"기록\" = logged WHERE \"개체\" = horse; END IF; "
        "RETURN NULL; END $body$");
    // The announcement of every row written, at commit; a write of the same row twice in one transaction is
    // announced once (the server folds equal payloads).
    sql.push_back("CREATE OR REPLACE FUNCTION \"변경알림\"() RETURNS trigger LANGUAGE plpgsql AS $body$ "
                  "BEGIN PERFORM pg_notify(" +
                  literal(kChangeNoticeChannel) +
                  ", TG_TABLE_NAME || ' ' || CASE WHEN TG_ARGV[0] = '' THEN '0' ELSE "
                  "to_jsonb(CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END) ->> TG_ARGV[0] END); "
                  "RETURN NULL; END $body$");
    for (const auto& [table, key] : noticeKeys())
        sql.push_back("CREATE TRIGGER " + triggerName(table, "알림") +
                      " AFTER INSERT OR UPDATE OR DELETE ON " + quote(table) +
                      " FOR EACH ROW EXECUTE FUNCTION \"변경알림\"(" + literal(key) + ")");
    sql.push_back("CREATE TRIGGER \"변경기록_사양구성_전\" BEFORE INSERT OR UPDATE OR DELETE ON \"사양구성\" "
                  "FOR EACH ROW EXECUTE FUNCTION \"변경기록_사양구성_전\"()");
    sql.push_back("CREATE TRIGGER \"변경기록_사양구성\" AFTER INSERT OR UPDATE OR DELETE ON \"사양구성\" "
                  "FOR EACH ROW EXECUTE FUNCTION \"변경기록_사양구성\"()");
    return sql;
}

// Every trigger name either engine's layout above creates, with its table, for replacing them.
std::vector<std::pair<std::string, std::string>> triggerNames(bool sqlite) {
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& table : loggedTables())
        for (const char* event : sqlite ? std::vector<const char*>{"추가", "수정", "삭제"}
                                        : std::vector<const char*>{"추가삭제", "수정"})
            names.emplace_back(triggerName(table.name, event), quote(table.name));
    if (sqlite) {
        for (const auto& event : rationEvents()) {
            names.emplace_back(triggerName("사양구성", std::string("전") + event.name), quote("사양구성"));
            names.emplace_back(triggerName("사양구성", event.name), quote("사양구성"));
        }
    } else {
        names.emplace_back(quote("변경기록_사양구성_전"), quote("사양구성"));
        names.emplace_back(quote("변경기록_사양구성"), quote("사양구성"));
        for (const auto& [table, key] : noticeKeys())
            names.emplace_back(triggerName(table, "알림"), quote(table));
    }
    return names;
}

ChangeStamp stampOf(Statement& row) {
    return {toText(row.column(0)), toText(row.column(1)), toText(row.column(2))};
}

} // namespace

void createChangeLogTriggers(Database& db) {
    const bool sqlite = db.dialect() == SqlDialect::Sqlite;
    Transaction transaction(db);
    for (const auto& [trigger, table] : triggerNames(sqlite))
        db.exec("DROP TRIGGER IF EXISTS " + trigger + (sqlite ? "" : " ON " + table));
    for (const auto& sql : sqlite ? sqliteTriggers() : postgresTriggers())
        db.exec(sql);
    transaction.commit();
}

std::optional<ChangeStamp> readLastChange(Database& db, std::string_view target, std::int64_t key) {
    Statement select =
        db.prepare("SELECT \"사용자\", \"일시\", \"내용\" FROM \"변경기록\" WHERE \"대상\" = ?1 AND "
                   "\"키\" = ?2 ORDER BY \"번호\" DESC LIMIT 1");
    select.bind(1, std::string(target)).bind(2, std::to_string(key));
    if (!select.step())
        return std::nullopt;
    return stampOf(select);
}

std::string changedElsewhereLine(Database& db, std::string_view target, std::int64_t key) {
    std::string line = "이 화면에 불러온 뒤 다른 곳에서 저장했습니다";
    try {
        if (const auto stamp = readLastChange(db, target, key))
            return line + ": " + stamp->user + ", " + stamp->when;
    } catch (const StoreError&) {
        // Who and when only add to the question; it is asked without them.
    }
    return line + ".";
}

std::vector<ChangeRecord> readChangeLog(Database& db) {
    Statement select = db.prepare("SELECT \"번호\", \"일시\", \"사용자\", \"대상\", \"키\", \"내용\" FROM "
                                  "\"변경기록\" ORDER BY \"번호\"");
    std::vector<ChangeRecord> rows;
    while (select.step())
        rows.push_back({toInt(select.column(0)), toText(select.column(1)), toText(select.column(2)),
                        toText(select.column(3)), toText(select.column(4)), toText(select.column(5))});
    return rows;
}

} // namespace tavolin
