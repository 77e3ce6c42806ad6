#pragma once

#include "core/nutrition/requirements.h"
#include "core/nutrition/supply.h"

#include "core/store/versions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;

// One feed of a saved ration, by name: the amount is the text of its box exactly as stored (for pasture,
// the dry-matter intake shown).
struct HistoryFeed {
    std::string name;
    std::string amount;
    bool operator==(const HistoryFeed&) const = default;
};

// What a 사양등록 records in 사양이력 beside the ration text: the inputs of the requirement, the ration by
// feed name, and the adequacy of that moment.
struct RationSnapshot {
    int stage = 0;      // 사양단계: stage-list position
    int stageLevel = 0; // 사양수준: the Option2 button
    double bodyWeightKg = 0.0;
    long ageMonths = 0;
    std::vector<HistoryFeed> feeds;
    std::optional<double> costPerDay;     // 원, of the priced feeds; empty when no fed feed has a price
    int unpricedFeeds = 0;                // fed feeds without a price
    std::optional<double> energyPercent;  // supply ÷ requirement × 100 of digestible energy
    std::optional<double> proteinPercent; // the same of crude protein
    std::optional<int> failedChecks;      // guard-rail checks failed; empty when not judged
};

// A stored 사양이력 row.
struct HistoryEntry {
    std::int64_t id = 0;
    std::string savedAt; // "YYYY-MM-DD HH:MM:SS", local time
    RationSnapshot ration;
};

// The 사료 column: one line per feed, name and amount separated by a tab; "\", tab and line breaks
// inside them are escaped, so any name is kept exactly.
std::string formatHistoryFeeds(const std::vector<HistoryFeed>& feeds);
std::vector<HistoryFeed> parseHistoryFeeds(std::string_view text);

// Percentage of a requirement the supply meets; empty for a requirement of 0.
std::optional<double> percentOfRequirement(double supply, double requirement);

// The snapshot of the ration on screen: the slots' names and amount texts, DE and CP % from the supply
// and requirement, and the cost from the catalogue's 단가 (the first record of each name, amount read as
// the supply reads it). Failed checks stay empty. Throws StoreError when the catalogue cannot be read.
RationSnapshot snapshotRation(Database& db, int stage, int stageLevel, double bodyWeightKg, long ageMonths,
                              const std::vector<RationSlot>& slots, const NutrientVector& requirement,
                              const NutrientVector& supply);

// 사양등록 with its history: stores the ration text as the saved ration of the record `id` and adds one
// 사양이력 row at nowText(), in one transaction. False when there is no such record (nothing is written).
bool saveRationWithHistory(Database& db, std::int64_t id, std::string_view rationText,
                           const RationSnapshot& snapshot);
// 사양등록 of the ration on the screen: as saveRationWithHistory, when the stored ration is still that of
// counter `loadedVersion` (사양버전 as the load read it); a ration another program saved since is not
// overwritten (ChangedElsewhere, nothing written). Their save keeps its own 사양이력 row.
CheckedWrite saveLoadedRation(Database& db, std::int64_t id, std::string_view rationText,
                              const RationSnapshot& snapshot, std::int64_t loadedVersion);

// The horse's 사양이력, newest first: all of it, or at most `limit` rows older than the row `before` (a
// page of a long history, so that a list reads only what it shows).
std::vector<HistoryEntry> rationHistory(Database& db, std::int64_t horseId);
std::vector<HistoryEntry> rationHistoryPage(Database& db, std::int64_t horseId, std::size_t limit,
                                            std::optional<std::int64_t> before = std::nullopt);

// The export's 사료 field: "name:amount|name:amount", amounts as stored without blanks around them.
std::string historyFeedsField(const std::vector<HistoryFeed>& feeds);

// --export-history: a UTF-8 CSV of the horse's 사양이력, oldest first, with the header
// 저장일시,사양단계,사양수준,체중,월령,사료,일일비용,가소화에너지%.
std::string historyCsv(const std::vector<HistoryEntry>& newestFirst);

// Restoring a past ration into the current catalogue: the list position of each feed found by name
// (the first record of that name not taken yet) with its amount, and the names not found.
struct HistoryRestore {
    std::vector<std::pair<int, std::string>> entries; // list position, amount text
    std::vector<std::string> missing;
};
HistoryRestore matchHistoryFeeds(const std::vector<HistoryFeed>& feeds,
                                 const std::vector<std::string>& catalogueNames);

} // namespace tavolin
