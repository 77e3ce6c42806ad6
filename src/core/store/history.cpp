#include "core/store/history.h"

#include "core/store/database.h"

#include <algorithm>
#include <cmath>

namespace tavolin {

namespace {

Value optionalReal(const std::optional<double>& value) {
    return value ? Value{*value} : Value{};
}

std::optional<double> readOptionalReal(const Value& value) {
    if (isNull(value))
        return std::nullopt;
    const double number = toDouble(value);
    return std::isfinite(number) ? std::optional<double>{number} : std::nullopt;
}

} // namespace

void insertHistoryRow(Database& db, std::int64_t horseId, const HistoryRow& row) {
    Statement insert = db.prepare(
        "INSERT INTO \"사양이력\" (\"개체\", \"저장일시\", \"사양단계\", \"사양수준\", \"체중\", \"월령\", "
        "\"사료\", \"일일비용\", \"가격없는사료\", \"가소화에너지\", \"조단백질\", \"부적합\") "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    insert.bind(1, horseId)
        .bind(2, row.savedAt)
        .bind(3, row.stage)
        .bind(4, row.stageLevel)
        .bind(5, row.bodyWeightKg)
        .bind(6, row.ageMonths)
        .bind(7, row.feeds)
        .bind(8, optionalReal(row.costPerDay))
        .bind(9, row.unpricedFeeds)
        .bind(10, optionalReal(row.energyPercent))
        .bind(11, optionalReal(row.proteinPercent))
        .bind(12, row.failedChecks ? Value{*row.failedChecks} : Value{});
    insert.step();
}

std::vector<HistoryRow> readHistoryRows(Database& db, std::int64_t horseId, std::size_t limit,
                                        std::optional<std::int64_t> before) {
    Statement select = db.prepare(
        "SELECT \"번호\", \"저장일시\", \"사양단계\", \"사양수준\", \"체중\", \"월령\", \"사료\", "
        "\"일일비용\", \"가격없는사료\", \"가소화에너지\", \"조단백질\", \"부적합\" FROM \"사양이력\" "
        "WHERE \"개체\" = ?1 AND \"번호\" < ?2 ORDER BY \"번호\" DESC LIMIT ?3");
    select.bind(1, horseId)
        .bind(2, before.value_or(INT64_MAX))
        .bind(3, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
    std::vector<HistoryRow> rows;
    while (select.step()) {
        HistoryRow row;
        row.id = toInt(select.column(0));
        row.savedAt = toText(select.column(1));
        row.stage = toInt(select.column(2));
        row.stageLevel = toInt(select.column(3));
        row.bodyWeightKg = toDouble(select.column(4));
        row.ageMonths = toInt(select.column(5));
        row.feeds = toText(select.column(6));
        row.costPerDay = readOptionalReal(select.column(7));
        row.unpricedFeeds = toInt(select.column(8));
        row.energyPercent = readOptionalReal(select.column(9));
        row.proteinPercent = readOptionalReal(select.column(10));
        if (!isNull(select.column(11)))
            row.failedChecks = toInt(select.column(11));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<FeedPrice> readFeedPrices(Database& db) {
    Statement select = db.prepare("SELECT \"사료명\", \"단가\" FROM \"사료\" ORDER BY \"번호\"");
    std::vector<FeedPrice> prices;
    while (select.step())
        prices.push_back({toText(select.column(0)), readOptionalReal(select.column(1))});
    return prices;
}

} // namespace tavolin
