#include "core/horses/rationhistory.h"

#include "core/clock.h"
#include "core/csv.h"
#include "core/numbers.h"
#include "core/nutrition/stagepanel.h"
#include "core/store/database.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

namespace tavolin {

namespace {

constexpr int kEnergySlot = 1;
constexpr int kProteinSlot = 2;

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

Value optionalReal(const std::optional<double>& value) {
    return value ? Value{*value} : Value{};
}

std::optional<double> readOptionalReal(const Value& value) {
    if (isNull(value))
        return std::nullopt;
    const double number = toDouble(value);
    return std::isfinite(number) ? std::optional<double>{number} : std::nullopt;
}

// A figure of the export: up to two decimals, no grouping, trailing zeros dropped.
std::string plainFigure(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    const std::string out = withoutTrailingZeros(text);
    return out == "-0" ? "0" : out;
}

// The caption of the stage level as the stage panel shows it, or its number when the panel has none.
std::string stageLevelText(int stage, int level, long ageMonths) {
    if (stage < 0 || stage >= static_cast<int>(kStageNames.size()) || level < 0 || level >= kStageOptionCount)
        return std::to_string(level);
    const StagePanelSetting setting = stagePanelSetting(stage, static_cast<int>(ageMonths));
    const auto& picture = kStagePanelPictures[static_cast<std::size_t>(setting.picture - 1)];
    const std::string_view caption = picture.captions[static_cast<std::size_t>(level)];
    return caption.empty() ? std::to_string(level) : std::string(caption);
}

std::string stageText(int stage) {
    if (stage < 0 || stage >= static_cast<int>(kStageNames.size()))
        return std::to_string(stage);
    return std::string(kStageNames[static_cast<std::size_t>(stage)]);
}

} // namespace

std::string formatHistoryFeeds(const std::vector<HistoryFeed>& feeds) {
    std::string out;
    for (const HistoryFeed& feed : feeds) {
        if (!out.empty())
            out += '\n';
        appendEscaped(out, feed.name);
        out += '\t';
        appendEscaped(out, feed.amount);
    }
    return out;
}

std::vector<HistoryFeed> parseHistoryFeeds(std::string_view text) {
    std::vector<HistoryFeed> feeds;
    if (text.empty())
        return feeds;
    HistoryFeed current;
    std::string* field = &current.name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            *field += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else if (c == '\t' && field == &current.name) {
            field = &current.amount;
        } else if (c == '\n') {
            feeds.push_back(std::move(current));
            current = {};
            field = &current.name;
        } else {
            *field += c;
        }
    }
    feeds.push_back(std::move(current));
    return feeds;
}

std::optional<double> percentOfRequirement(double supply, double requirement) {
    if (!(requirement > 0.0) || !std::isfinite(supply) || !std::isfinite(requirement))
        return std::nullopt;
    return supply / requirement * 100.0;
}

RationSnapshot snapshotRation(Database& db, int stage, int stageLevel, double bodyWeightKg, long ageMonths,
                              const std::vector<RationSlot>& slots, const NutrientVector& requirement,
                              const NutrientVector& supply) {
    RationSnapshot snapshot;
    snapshot.stage = stage;
    snapshot.stageLevel = stageLevel;
    snapshot.bodyWeightKg = bodyWeightKg;
    snapshot.ageMonths = ageMonths;
    for (const RationSlot& slot : slots)
        snapshot.feeds.push_back({slot.feedName, slot.amountText});
    snapshot.energyPercent = percentOfRequirement(supply[kEnergySlot], requirement[kEnergySlot]);
    snapshot.proteinPercent = percentOfRequirement(supply[kProteinSlot], requirement[kProteinSlot]);

    // The price of the first record of each name, as the feed list shows one feed per name.
    std::map<std::string, std::optional<double>> prices;
    Statement select = db.prepare("SELECT \"사료명\", \"단가\" FROM \"사료\" ORDER BY rowid");
    while (select.step()) {
        const std::string name = toText(select.column(0));
        if (!prices.count(name))
            prices[name] = readOptionalReal(select.column(1));
    }
    double cost = 0.0;
    bool anyPriced = false;
    for (const RationSlot& slot : slots) {
        const double amount = slotAmount(slot, requirement);
        if (!(amount > 0.0))
            continue;
        const auto found = prices.find(slot.feedName);
        if (found == prices.end() || !found->second) {
            ++snapshot.unpricedFeeds;
            continue;
        }
        cost += amount * *found->second;
        anyPriced = true;
    }
    if (anyPriced)
        snapshot.costPerDay = cost;
    return snapshot;
}

bool saveRationWithHistory(Database& db, std::int64_t id, std::string_view rationText,
                           const RationSnapshot& snapshot) {
    Transaction transaction(db);
    // The stage and level shown are kept with the ration: the horse reopens as it was fed.
    const bool knownStage = snapshot.stage >= 0 && snapshot.stage < static_cast<int>(kStageNames.size());
    const bool knownLevel = snapshot.stageLevel >= 0 && snapshot.stageLevel < kStageOptionCount;
    Statement update =
        db.prepare("UPDATE \"개체\" SET \"특이사항\" = ?1, \"사양단계\" = ?2, \"사양수준\" = ?3 "
                   "WHERE \"번호\" = ?4");
    update.bind(1, std::string(rationText))
        .bind(2, knownStage ? Value{std::int64_t{snapshot.stage}} : Value{})
        .bind(3, knownStage && knownLevel ? Value{std::int64_t{snapshot.stageLevel}} : Value{})
        .bind(4, id);
    update.step();
    if (update.changes() == 0)
        return false;
    Statement insert = db.prepare(
        "INSERT INTO \"사양이력\" (\"개체\", \"저장일시\", \"사양단계\", \"사양수준\", \"체중\", \"월령\", "
        "\"사료\", \"일일비용\", \"가격없는사료\", \"가소화에너지\", \"조단백질\", \"부적합\") "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    insert.bind(1, id)
        .bind(2, nowText())
        .bind(3, std::int64_t{snapshot.stage})
        .bind(4, std::int64_t{snapshot.stageLevel})
        .bind(5, snapshot.bodyWeightKg)
        .bind(6, std::int64_t{snapshot.ageMonths})
        .bind(7, formatHistoryFeeds(snapshot.feeds))
        .bind(8, optionalReal(snapshot.costPerDay))
        .bind(9, std::int64_t{snapshot.unpricedFeeds})
        .bind(10, optionalReal(snapshot.energyPercent))
        .bind(11, optionalReal(snapshot.proteinPercent))
        .bind(12, snapshot.failedChecks ? Value{std::int64_t{*snapshot.failedChecks}} : Value{});
    insert.step();
    transaction.commit();
    return true;
}

std::vector<HistoryEntry> rationHistory(Database& db, std::int64_t horseId) {
    return rationHistoryPage(db, horseId, static_cast<std::size_t>(INT64_MAX));
}

std::vector<HistoryEntry> rationHistoryPage(Database& db, std::int64_t horseId, std::size_t limit,
                                            std::optional<std::int64_t> before) {
    Statement select = db.prepare(
        "SELECT \"번호\", \"저장일시\", \"사양단계\", \"사양수준\", \"체중\", \"월령\", \"사료\", "
        "\"일일비용\", \"가격없는사료\", \"가소화에너지\", \"조단백질\", \"부적합\" FROM \"사양이력\" "
        "WHERE \"개체\" = ?1 AND \"번호\" < ?2 ORDER BY \"번호\" DESC LIMIT ?3");
    select.bind(1, horseId)
        .bind(2, before.value_or(INT64_MAX))
        .bind(3, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
    std::vector<HistoryEntry> entries;
    while (select.step()) {
        HistoryEntry entry;
        entry.id = toInt(select.column(0));
        entry.savedAt = toText(select.column(1));
        RationSnapshot& r = entry.ration;
        r.stage = static_cast<int>(toInt(select.column(2)));
        r.stageLevel = static_cast<int>(toInt(select.column(3)));
        r.bodyWeightKg = toDouble(select.column(4));
        r.ageMonths = static_cast<long>(toInt(select.column(5)));
        r.feeds = parseHistoryFeeds(toText(select.column(6)));
        r.costPerDay = readOptionalReal(select.column(7));
        r.unpricedFeeds = static_cast<int>(toInt(select.column(8)));
        r.energyPercent = readOptionalReal(select.column(9));
        r.proteinPercent = readOptionalReal(select.column(10));
        if (!isNull(select.column(11)))
            r.failedChecks = static_cast<int>(toInt(select.column(11)));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string historyFeedsField(const std::vector<HistoryFeed>& feeds) {
    std::string out;
    for (const HistoryFeed& feed : feeds) {
        if (!out.empty())
            out += '|';
        out += feed.name + ":" + trim(feed.amount);
    }
    return out;
}

std::string historyCsv(const std::vector<HistoryEntry>& newestFirst) {
    CsvWriter out;
    out.headingLine("저장일시,사양단계,사양수준,체중,월령,사료,일일비용,가소화에너지%");
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        const RationSnapshot& r = it->ration;
        out.text(it->savedAt)
            .text(stageText(r.stage))
            .text(stageLevelText(r.stage, r.stageLevel, r.ageMonths))
            .figure(plainFigure(r.bodyWeightKg))
            .figure(std::to_string(r.ageMonths))
            .text(historyFeedsField(r.feeds))
            .figure(r.costPerDay ? plainFigure(*r.costPerDay) : "")
            .figure(r.energyPercent ? plainFigure(std::round(*r.energyPercent * 10.0) / 10.0) : "");
        out.endRow();
    }
    return out.csv();
}

HistoryRestore matchHistoryFeeds(const std::vector<HistoryFeed>& feeds,
                                 const std::vector<std::string>& catalogueNames) {
    HistoryRestore restore;
    std::vector<bool> taken(catalogueNames.size(), false);
    for (const HistoryFeed& feed : feeds) {
        bool found = false;
        for (std::size_t row = 0; row < catalogueNames.size() && !found; ++row) {
            if (taken[row] || catalogueNames[row] != feed.name)
                continue;
            taken[row] = true;
            restore.entries.emplace_back(static_cast<int>(row), feed.amount);
            found = true;
        }
        if (!found)
            restore.missing.push_back(feed.name);
    }
    return restore;
}

} // namespace tavolin
