#include "core/store/catalogue.h"

#include "core/nutrition/nutrients.h"
#include "core/store/database.h"

#include <algorithm>

namespace tavolin {

namespace {

// The 21 nutrient columns in catalogue order, each quoted, joined by ", ".
std::string nutrientColumnList() {
    std::string list;
    for (const auto& n : kCatalogueNutrients) {
        if (!list.empty())
            list += ", ";
        list += quoteIdentifier(n.column);
    }
    return list;
}

Value optionalValue(const std::optional<double>& value) {
    return value ? Value{*value} : Value{};
}

// The columns of 사료 a FeedRecord is read from, as a SELECT list ("번호, 사료명, …, 미분석").
const std::string& feedRecordColumns() {
    static const std::string columns =
        "\"번호\", \"사료명\", \"사료종류\", " + nutrientColumnList() +
        ", \"고정\", \"건물\", \"전분\", \"단가\", \"미분석\", \"일일최대\", \"버전\"";
    return columns;
}

// The record from the current row of a statement that selects feedRecordColumns() first.
FeedRecord feedRecordFromRow(const Statement& row) {
    constexpr int kFixedColumn = 3 + static_cast<int>(kCatalogueNutrients.size());
    FeedRecord record;
    record.key = toInt(row.column(0));
    record.name = toText(row.column(1));
    for (std::size_t slot = 0; slot <= kCatalogueNutrients.size(); ++slot)
        record.values[slot] = toDouble(row.column(static_cast<int>(slot + 2)));
    record.fixed = toBool(row.column(kFixedColumn));
    bool bad = false;
    record.dryMatter = storedDryMatter(row.column(kFixedColumn + 1), &bad);
    record.starch = storedStarch(row.column(kFixedColumn + 2), &bad);
    record.price = storedPrice(row.column(kFixedColumn + 3), &bad);
    record.dailyMaximumKg = storedDailyMaximum(row.column(kFixedColumn + 5), &bad);
    record.version = toInt(row.column(kFixedColumn + 6));
    const auto marks = parseUnknownNutrients(toText(row.column(kFixedColumn + 4)));
    record.unknown = marks.unknown;
    record.badStoredValue = bad || !marks.badName.empty();
    return record;
}

// Binds the entry's values to ?1 (name), ?2 (kind), ?3 to ?23 (nutrients), ?25 to ?29 (dry matter,
// starch, price, marks of values not analysed, daily maximum).
void bindEntry(Statement& statement, const FeedEntry& entry) {
    statement.bind(1, entry.name);
    statement.bind(2, std::int64_t{entry.kind});
    for (std::size_t i = 0; i < entry.nutrients.size(); ++i)
        statement.bind(static_cast<int>(i + 3), entry.nutrients[i]);
    statement.bind(25, optionalValue(entry.dryMatter))
        .bind(26, optionalValue(entry.starch))
        .bind(27, optionalValue(entry.price))
        .bind(28, formatUnknownNutrients(entry.unknown))
        .bind(29, optionalValue(entry.dailyMaximumKg));
}

// Appends a record with the values bound by bindEntry, 고정 (protected) or not.
Statement prepareFeedInsert(Database& db, bool fixed) {
    std::string params;
    for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
        params += ", ?" + std::to_string(i + 3);
    return db.prepare("INSERT INTO \"사료\" (\"사료명\", \"사료종류\", " + nutrientColumnList() +
                      ", \"건물\", \"전분\", \"단가\", \"미분석\", \"일일최대\", \"고정\") VALUES (?1, ?2" +
                      params + ", ?25, ?26, ?27, ?28, ?29, " + (fixed ? "1" : "0") + ")");
}

} // namespace

std::vector<FeedRecord> readFeedRecords(Database& db) {
    Statement select = db.prepare("SELECT " + feedRecordColumns() + " FROM \"사료\" ORDER BY \"번호\"");
    std::vector<FeedRecord> catalogue;
    while (select.step())
        catalogue.push_back(feedRecordFromRow(select));
    return catalogue;
}

std::vector<FeedRecord> readFeedRecordsNamed(Database& db, const std::vector<std::string>& names) {
    std::vector<std::string> distinct;
    for (const std::string& name : names)
        if (std::find(distinct.begin(), distinct.end(), name) == distinct.end())
            distinct.push_back(name);
    if (distinct.empty())
        return {};
    std::string sql = "SELECT " + feedRecordColumns() + " FROM \"사료\" WHERE \"사료명\" IN (";
    for (std::size_t i = 0; i < distinct.size(); ++i)
        sql += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    sql += ") ORDER BY \"번호\"";
    Statement select = db.prepare(sql);
    for (std::size_t i = 0; i < distinct.size(); ++i)
        select.bind(static_cast<int>(i + 1), distinct[i]);
    std::vector<FeedRecord> records;
    while (select.step())
        records.push_back(feedRecordFromRow(select));
    return records;
}

std::vector<FeedListItem> readFeedList(Database& db) {
    Statement select = db.prepare("SELECT \"번호\", \"사료명\" FROM \"사료\" ORDER BY \"번호\"");
    std::vector<FeedListItem> list;
    while (select.step())
        list.push_back({toInt(select.column(0)), toText(select.column(1))});
    return list;
}

std::vector<FeedKey> readFeedKeys(Database& db) {
    Statement select = db.prepare("SELECT \"번호\", \"사료명\", \"고정\" FROM \"사료\" ORDER BY \"번호\"");
    std::vector<FeedKey> keys;
    while (select.step())
        keys.push_back({toInt(select.column(0)), toText(select.column(1)), toBool(select.column(2))});
    return keys;
}

const std::string& feedContentsQuery() {
    static const std::string query = [] {
        std::string sql = "SELECT \"사료명\"";
        for (const auto& nutrient : kCatalogueNutrients)
            sql += ", " + quoteIdentifier(nutrient.column);
        sql += " FROM \"사료\" ORDER BY \"번호\"";
        return sql;
    }();
    return query;
}

std::vector<FeedContents> readFeedContentsNamed(Database& db, const std::vector<std::string>& names) {
    Statement select = db.prepare(feedContentsQuery());
    std::vector<FeedContents> feeds;
    while (select.step()) {
        // Most records are not asked for; only the name is read for them.
        std::string name = toText(select.column(0));
        if (std::find(names.begin(), names.end(), name) == names.end())
            continue;
        FeedContents& feed = feeds.emplace_back();
        feed.name = std::move(name);
        for (std::size_t i = 0; i < feed.nutrients.size(); ++i)
            feed.nutrients[i] = toDouble(select.column(static_cast<int>(i) + 1));
    }
    return feeds;
}

void insertFeedRecord(Database& db, const FeedEntry& entry) {
    Statement insert = prepareFeedInsert(db, false);
    bindEntry(insert, entry);
    insert.step();
}

void insertFeedRecords(Database& db, const std::vector<FeedEntry>& entries, bool fixed) {
    Statement insert = prepareFeedInsert(db, fixed);
    for (const FeedEntry& entry : entries) {
        insert.reset();
        bindEntry(insert, entry);
        insert.step();
    }
}

void updateFeedRecords(Database& db, const std::vector<std::int64_t>& keys, const FeedEntry& entry) {
    std::string assignments = "\"사료명\" = ?1, \"사료종류\" = ?2";
    for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
        assignments += ", " + quoteIdentifier(kCatalogueNutrients[i].column) + " = ?" + std::to_string(i + 3);
    assignments += ", \"건물\" = ?25, \"전분\" = ?26, \"단가\" = ?27, \"미분석\" = ?28, \"일일최대\" = ?29";
    // Every write that changes a feed raises its counter.
    Statement update =
        db.prepare("UPDATE \"사료\" SET " + assignments + ", \"버전\" = \"버전\" + 1 WHERE \"번호\" = ?24");
    for (const std::int64_t key : keys) {
        update.reset();
        bindEntry(update, entry);
        update.bind(24, key);
        update.step();
    }
}

void setFeedRecordPrices(Database& db, const std::vector<std::int64_t>& keys, std::optional<double> price) {
    Statement update =
        db.prepare("UPDATE \"사료\" SET \"단가\" = ?1, \"버전\" = \"버전\" + 1 WHERE \"번호\" = ?2");
    for (const std::int64_t key : keys) {
        update.reset();
        update.bind(1, optionalValue(price)).bind(2, key);
        update.step();
    }
}

int setFixedFeedPrice(Database& db, const std::string& name, std::optional<double> price) {
    Statement update =
        db.prepare("UPDATE \"사료\" SET \"단가\" = ?1, \"버전\" = \"버전\" + 1 WHERE \"사료명\" = ?2 AND "
                   "\"고정\" = 1 AND \"단가\" IS DISTINCT FROM ?1");
    update.bind(1, optionalValue(price)).bind(2, name);
    update.step();
    return static_cast<int>(update.changes());
}

void eraseFeedRecord(Database& db, std::int64_t key) {
    Statement erase = db.prepare("DELETE FROM \"사료\" WHERE \"번호\" = ?1");
    erase.bind(1, key);
    erase.step();
}

} // namespace tavolin
