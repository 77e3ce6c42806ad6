#pragma once

#include "core/feeds/feedcatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavolin {

class Database;

// One item of the feed list: the rowid and 사료명 of a 사료 record.
struct FeedListItem {
    std::int64_t rowId = 0;
    std::string name;
    bool operator==(const FeedListItem&) const = default;
};

// Rowid and 사료명 of every record of 사료, in the table's natural order. Throws StoreError.
std::vector<FeedListItem> readFeedList(Database& db);

// The records of 사료 whose 사료명 is one of `names`, with their added fields, in the table's natural order
// (a name held by several records gives each), read in one statement. Throws StoreError.
std::vector<FeedRecord> readFeedRecordsNamed(Database& db, const std::vector<std::string>& names);

} // namespace tavolin
