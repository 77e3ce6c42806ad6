#include "core/store/feedrecords.h"

#include "core/store/database.h"

#include <algorithm>

namespace tavolin {

std::vector<FeedListItem> readFeedList(Database& db) {
    Statement select = db.prepare("SELECT rowid, \"사료명\" FROM \"사료\" ORDER BY rowid");
    std::vector<FeedListItem> list;
    while (select.step())
        list.push_back({toInt(select.column(0)), toText(select.column(1))});
    return list;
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
    sql += ") ORDER BY rowid";
    Statement select = db.prepare(sql);
    for (std::size_t i = 0; i < distinct.size(); ++i)
        select.bind(static_cast<int>(i + 1), distinct[i]);
    std::vector<FeedRecord> records;
    while (select.step())
        records.push_back(feedRecordFromRow(select));
    return records;
}

} // namespace tavolin
