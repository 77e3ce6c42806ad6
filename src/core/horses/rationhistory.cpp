#include "core/horses/rationhistory.h"

#include "core/clock.h"
#include "core/csv.h"
#include "core/numbers.h"
#include "core/nutrition/stagepanel.h"
#include "core/store/database.h"
#include "core/store/history.h"
#include "core/store/rations.h"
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
    for (FeedPrice& feed : readFeedPrices(db))
        prices.try_emplace(std::move(feed.name), feed.price);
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
    RationStage stage;
    if (knownStage)
        stage.stage = snapshot.stage;
    if (knownStage && knownLevel)
        stage.level = snapshot.stageLevel;
    if (!writeSavedRation(db, id, rationText, stage))
        return false;
    HistoryRow row;
    row.savedAt = nowText();
    row.stage = snapshot.stage;
    row.stageLevel = snapshot.stageLevel;
    row.bodyWeightKg = snapshot.bodyWeightKg;
    row.ageMonths = snapshot.ageMonths;
    row.feeds = formatHistoryFeeds(snapshot.feeds);
    row.costPerDay = snapshot.costPerDay;
    row.unpricedFeeds = snapshot.unpricedFeeds;
    row.energyPercent = snapshot.energyPercent;
    row.proteinPercent = snapshot.proteinPercent;
    row.failedChecks = snapshot.failedChecks;
    insertHistoryRow(db, id, row);
    transaction.commit();
    return true;
}

CheckedWrite saveLoadedRation(Database& db, std::int64_t id, std::string_view rationText,
                              const RationSnapshot& snapshot, std::int64_t loadedVersion) {
    Transaction transaction(db);
    const Claim claim = claimRation(db, id, loadedVersion);
    if (claim != Claim::Held)
        return claim == Claim::Moved ? CheckedWrite::ChangedElsewhere : CheckedWrite::Gone;
    const bool written = saveRationWithHistory(db, id, rationText, snapshot);
    transaction.commit();
    return written ? CheckedWrite::Written : CheckedWrite::Gone;
}

std::vector<HistoryEntry> rationHistory(Database& db, std::int64_t horseId) {
    return rationHistoryPage(db, horseId, static_cast<std::size_t>(INT64_MAX));
}

std::vector<HistoryEntry> rationHistoryPage(Database& db, std::int64_t horseId, std::size_t limit,
                                            std::optional<std::int64_t> before) {
    std::vector<HistoryEntry> entries;
    for (HistoryRow& row : readHistoryRows(db, horseId, limit, before)) {
        HistoryEntry entry;
        entry.id = row.id;
        entry.savedAt = std::move(row.savedAt);
        RationSnapshot& r = entry.ration;
        r.stage = static_cast<int>(row.stage);
        r.stageLevel = static_cast<int>(row.stageLevel);
        r.bodyWeightKg = row.bodyWeightKg;
        r.ageMonths = static_cast<long>(row.ageMonths);
        r.feeds = parseHistoryFeeds(row.feeds);
        r.costPerDay = row.costPerDay;
        r.unpricedFeeds = static_cast<int>(row.unpricedFeeds);
        r.energyPercent = row.energyPercent;
        r.proteinPercent = row.proteinPercent;
        if (row.failedChecks)
            r.failedChecks = static_cast<int>(*row.failedChecks);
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
