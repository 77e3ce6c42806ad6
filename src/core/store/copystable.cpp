#include "core/store/copystable.h"

#include "core/store/database.h"
#include "core/store/defaultcatalogue.h"
#include "core/store/tables.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace tavolin {

namespace {

std::int64_t countRows(Database& db, std::string_view table) {
    Statement count = db.prepare("SELECT count(*) FROM " + quoteIdentifier(table));
    return count.step() ? toInt(count.column(0)) : 0;
}

// What of the user's the target already holds, as the refusal names it; "" when nothing.
std::string userDataIn(Database& to) {
    struct Held {
        const char* table;
        const char* what;
    };
    static constexpr Held kUserTables[] = {
        {"개체", "개체"}, {"사양구성", "저장된 사양"}, {"사양이력", "사양 이력"}, {"체중기록", "체중 기록"}};
    std::vector<std::string> held;
    for (const Held& table : kUserTables)
        if (const std::int64_t rows = countRows(to, table.table); rows > 0)
            held.push_back(std::string(table.what) + " " + std::to_string(rows) + "건");

    // A feed the program delivered and nobody has written since is not the user's: a new stable holds the
    // whole delivered catalogue, and the copy replaces it.
    std::set<std::string> delivered;
    for (const CatalogueFeed& feed : parseFeedCatalogueCsv(defaultFeedsCsv()))
        delivered.insert(feed.name);
    Statement feeds = to.prepare("SELECT \"사료명\", \"버전\" FROM \"사료\"");
    int ownFeeds = 0;
    while (feeds.step())
        if (toInt(feeds.column(1)) != 0 || !delivered.contains(toText(feeds.column(0))))
            ++ownFeeds;
    if (ownFeeds > 0)
        held.push_back("기본 목록에 없거나 고친 사료 " + std::to_string(ownFeeds) + "건");

    std::string text;
    for (const std::string& part : held)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

// The order rows are read in: by the table's key, so that the copy's keys are handed out as the
// source's were and a clustered table is filled in its own order.
std::string keyOrder(const TableDefinition& table) {
    if (table.generatedKey)
        return " ORDER BY " + quoteIdentifier(table.generatedKey);
    std::string order;
    for (const char* column : table.compositeKey)
        order += (order.empty() ? " ORDER BY " : ", ") + quoteIdentifier(column);
    return order;
}

// The counter behind a generated key: the last key it handed out (0 when none).
std::int64_t keyCounter(Database& db, const TableDefinition& table) {
    if (db.dialect() == SqlDialect::Sqlite) {
        // AUTOINCREMENT keeps its counter in sqlite_sequence, with a row from the table's first insert on.
        Statement read = db.prepare("SELECT seq FROM sqlite_sequence WHERE name = ?1");
        read.bind(1, std::string(table.name));
        return read.step() ? toInt(read.column(0)) : 0;
    }
    Statement read =
        db.prepare("SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(?1, ?2) AS regclass))");
    read.bind(1, quoteIdentifier(table.name)).bind(2, std::string(table.generatedKey));
    return read.step() ? toInt(read.column(0)) : 0;
}

void setKeyCounter(Database& db, const TableDefinition& table, std::int64_t last) {
    if (db.dialect() == SqlDialect::Sqlite) {
        Statement update = db.prepare("UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1");
        update.bind(1, std::string(table.name)).bind(2, last);
        update.step();
        if (update.changes() == 0) {
            Statement insert = db.prepare("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
            insert.bind(1, std::string(table.name)).bind(2, last);
            insert.step();
        }
        return;
    }
    // setval with is_called false hands out `last + 1` next; a sequence cannot be set below 1.
    Statement set = db.prepare("SELECT setval(CAST(pg_get_serial_sequence(?1, ?2) AS regclass), ?3, ?4)");
    set.bind(1, quoteIdentifier(table.name))
        .bind(2, std::string(table.generatedKey))
        .bind(3, std::max<std::int64_t>(last, 1))
        .bind(4, std::string(last >= 1 ? "true" : "false"));
    set.step();
}

std::int64_t copyRows(Database& from, Database& to, const TableDefinition& table) {
    std::string columns;
    std::string placeholders;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        columns += (i == 0 ? "" : ", ") + quoteIdentifier(table.columns[i].name);
        placeholders += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    }
    Statement read =
        from.prepare("SELECT " + columns + " FROM " + quoteIdentifier(table.name) + keyOrder(table));
    Statement write = to.prepare("INSERT INTO " + quoteIdentifier(table.name) + " (" + columns +
                                 ") VALUES (" + placeholders + ")");
    std::int64_t rows = 0;
    while (read.step()) {
        write.reset();
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            write.bind(static_cast<int>(i + 1), read.column(static_cast<int>(i)));
        write.step();
        ++rows;
    }
    return rows;
}

} // namespace

StableCopy copyStable(Database& from, Database& to) {
    StableCopy copy;
    // The source is read in one transaction of its own, so that a stable in use elsewhere is copied as it
    // stood at one moment; it writes nothing and is undone at the end. A server's transaction sees one
    // snapshot only when asked to (by default each statement takes its own).
    const bool ownSnapshot = !from.inTransaction();
    Transaction reading(from);
    if (ownSnapshot && from.dialect() == SqlDialect::Postgres)
        from.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    Transaction writing(to);
    copy.refusal = userDataIn(to);
    if (!copy.refusal.empty())
        return copy;

    // The change log goes last: the target's own triggers log every row the copy deletes and writes, and
    // the log is then replaced by the source's, so that the copy holds the source's history of changes
    // and none of its own.
    std::vector<const TableDefinition*> order;
    for (const TableDefinition& table : storeTables())
        if (std::string_view(table.name) != "스키마" && std::string_view(table.name) != "변경기록")
            order.push_back(&table); // each database records its own layout version
    order.push_back(&storeTable("변경기록"));
    for (const TableDefinition* each : order) {
        const TableDefinition& table = *each;
        to.exec("DELETE FROM " + quoteIdentifier(table.name));
        const std::int64_t rows = copyRows(from, to, table);
        const std::int64_t stored = countRows(to, table.name);
        if (stored != rows)
            throw StoreError("복사한 행 수가 원본과 다릅니다: " + std::string(table.name),
                             std::to_string(rows) + " → " + std::to_string(stored), 0);
        if (table.generatedKey) {
            // A key handed out in the source and since deleted is not handed out again by the copy.
            Statement highest = to.prepare("SELECT max(" + quoteIdentifier(table.generatedKey) + ") FROM " +
                                           quoteIdentifier(table.name));
            const std::int64_t used = highest.step() ? toInt(highest.column(0)) : 0;
            setKeyCounter(to, table, std::max(keyCounter(from, table), used));
        }
        copy.tables.push_back({table.name, rows});
    }
    writing.commit();
    return copy;
}

} // namespace tavolin
