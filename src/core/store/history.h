#pragma once
// The ration history (사양이력): one row per 사양등록 with what it was computed from, and the feed prices
// a row's daily cost is computed with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavolin {

class Database;

// A row of 사양이력 as stored.
struct HistoryRow {
    std::int64_t id = 0;         // 번호; not written (the store numbers a new row)
    std::string savedAt;         // 저장일시
    std::int64_t stage = 0;      // 사양단계
    std::int64_t stageLevel = 0; // 사양수준
    double bodyWeightKg = 0.0;   // 체중
    std::int64_t ageMonths = 0;  // 월령
    std::string feeds;           // 사료, in the text formatHistoryFeeds makes
    // 일일비용, 가소화에너지, 조단백질 (%); empty for NULL, and read so also for a value that is not a
    // finite number.
    std::optional<double> costPerDay;
    std::int64_t unpricedFeeds = 0; // 가격없는사료
    std::optional<double> energyPercent;
    std::optional<double> proteinPercent;
    std::optional<std::int64_t> failedChecks; // 부적합
};

// Adds `row` to the history of horse `horseId`. Throws StoreError.
void insertHistoryRow(Database& db, std::int64_t horseId, const HistoryRow& row);

// The rows of horse `horseId`, newest first: at most `limit` of them, those older than the row `before`
// when it is given. Throws StoreError.
std::vector<HistoryRow> readHistoryRows(Database& db, std::int64_t horseId, std::size_t limit,
                                        std::optional<std::int64_t> before);

// 사료명 and 단가 of a 사료 record; empty without a price (or one that is not a finite number).
struct FeedPrice {
    std::string name;
    std::optional<double> price;
};
// Every record of 사료, in table order. Throws StoreError.
std::vector<FeedPrice> readFeedPrices(Database& db);

} // namespace tavolin
