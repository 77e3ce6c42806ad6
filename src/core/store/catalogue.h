#pragma once
// The feed catalogue (사료): its records, the keys the commands find a record by, and their writes.

#include "core/feeds/feedcatalogue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavolin {

class Database;

// Every record of 사료 with its added fields, in catalogue order (by key). Throws StoreError.
std::vector<FeedRecord> readFeedRecords(Database& db);

// The records of 사료 whose 사료명 is one of `names`, with their added fields, in catalogue order (by key)
// (a name held by several records gives each), read in one statement. Throws StoreError.
std::vector<FeedRecord> readFeedRecordsNamed(Database& db, const std::vector<std::string>& names);

// One item of the feed list: the key (번호) and 사료명 of a 사료 record.
struct FeedListItem {
    std::int64_t key = 0;
    std::string name;
    bool operator==(const FeedListItem&) const = default;
};

// Key and 사료명 of every record of 사료, in catalogue order (by key). Throws StoreError.
std::vector<FeedListItem> readFeedList(Database& db);

// What the commands that find a record by name read of each: key, 사료명 and 고정.
struct FeedKey {
    std::int64_t key = 0;
    std::string name;
    bool fixed = false;
};

// The keys of every record of 사료, in catalogue order (by key). Throws StoreError.
std::vector<FeedKey> readFeedKeys(Database& db);

// 사료명 and the 21 nutrient columns (catalogue order) of a 사료 record; an empty field reads as 0.
struct FeedContents {
    std::string name;
    std::array<double, 21> nutrients{};
};

// One pass of one statement over 사료 in catalogue order: the contents of every record whose 사료명 is one
// of `names` (each record of such a name once); of the other records only the name is read. Throws
// StoreError.
std::vector<FeedContents> readFeedContentsNamed(Database& db, const std::vector<std::string>& names);

// The statement text readFeedContentsNamed steps through (사료명, then the 21 nutrient columns in
// catalogue order), for the benchmark that times SQLite alone on it.
const std::string& feedContentsQuery();

// Appends the entry to 사료 (not 고정): name, kind, nutrients, added fields and the marks of values not
// analysed. Throws StoreError.
void insertFeedRecord(Database& db, const FeedEntry& entry);
// Appends the entries in order, as insertFeedRecord, with one statement; `fixed` marks them 고정 (the
// delivered catalogue). Throws StoreError.
void insertFeedRecords(Database& db, const std::vector<FeedEntry>& entries, bool fixed = false);

// Rewrites every field insertFeedRecord writes (고정 aside) of each record `keys` names with `entry`,
// with one statement. Throws StoreError.
void updateFeedRecords(Database& db, const std::vector<std::int64_t>& keys, const FeedEntry& entry);

// Sets 단가 of each record `keys` names; empty clears it. Throws StoreError.
void setFeedRecordPrices(Database& db, const std::vector<std::int64_t>& keys, std::optional<double> price);

// Sets 단가 of the 고정 records whose 사료명 is `name` and whose price differs. Gives the number of records
// changed. Throws StoreError.
int setFixedFeedPrice(Database& db, const std::string& name, std::optional<double> price);

// Deletes the record `key` of 사료. Throws StoreError.
void eraseFeedRecord(Database& db, std::int64_t key);

} // namespace tavolin
