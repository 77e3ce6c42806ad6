#include "core/feeds/feedcatalogue.h"

#include "core/numbers.h"
#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationtext.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/rations.h"
#include "core/store/versions.h"
#include "core/text.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tavolin {

namespace {

constexpr std::string_view kRoughageLabel = "조사료";
constexpr std::string_view kConcentrateLabel = "농후사료";
constexpr std::string_view kOtherLabel = "기타사료";

// The record deleteFeedRecord removes for `key`: the first in natural order carrying the name and not
// 고정. `skippedFixed` counts the 고정 records carrying it before that one.
std::optional<std::size_t> deletePosition(const std::vector<FeedKey>& feeds, std::string_view key,
                                          int& skippedFixed) {
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        if (feeds[i].name != key)
            continue;
        if (!feeds[i].fixed)
            return i;
        ++skippedFixed;
    }
    return std::nullopt;
}

bool nameTaken(const std::vector<FeedKey>& feeds, std::string_view name, std::string_view except) {
    for (const auto& feed : feeds)
        if (feed.name == name && feed.name != except)
            return true;
    return false;
}

// The nutrient's unit as typed after a number: "(Mcal/kg)" without its brackets.
std::string_view bareUnit(std::string_view unit) {
    if (unit.size() >= 2 && unit.front() == '(' && unit.back() == ')')
        return unit.substr(1, unit.size() - 2);
    return unit;
}

} // namespace

std::string_view feedKindLabel(double code) {
    if (code == 1.0)
        return kRoughageLabel;
    if (code == 2.0)
        return kConcentrateLabel;
    return kOtherLabel;
}

int kindOptionForLabel(std::string_view label) {
    if (label == kRoughageLabel)
        return 0;
    if (label == kConcentrateLabel)
        return 1;
    return 2;
}

int feedKindForOption(int option) {
    switch (option) {
    case 0:
        return static_cast<int>(FeedKind::Roughage);
    case 1:
        return static_cast<int>(FeedKind::Concentrate);
    default:
        return static_cast<int>(FeedKind::Other);
    }
}

std::optional<double> addedFieldValue(const FeedRecord& feed, std::size_t i) {
    switch (i) {
    case 0:
        return feed.dryMatter;
    case 1:
        return feed.starch;
    case 2:
        return feed.price;
    case 3:
        return feed.dailyMaximumKg;
    default:
        return std::nullopt;
    }
}

std::string nutrientCellText(const FeedRecord& feed, std::size_t nutrient) {
    if (nutrient < feed.unknown.size() && feed.unknown[nutrient])
        return std::string(kUnknownValueText);
    return formatNumber(feed.nutrient(nutrient));
}

std::string addedFieldCellText(const FeedRecord& feed, std::size_t i) {
    const auto value = addedFieldValue(feed, i);
    return value ? formatNumber(*value) : std::string(kUnknownValueText);
}

std::vector<FeedRecord> readFeedCatalogue(Database& db) {
    return readFeedRecords(db);
}

FeedCommandsEnabled commandsFor(FeedEditorMode mode) {
    switch (mode) {
    case FeedEditorMode::Blank:
        return {true, false, false};
    case FeedEditorMode::Editable:
        return {false, true, true};
    case FeedEditorMode::Locked:
        break;
    }
    return {false, false, false};
}

FeedLookup lookUpFeed(const std::vector<FeedRecord>& catalogue, std::string_view searchText) {
    FeedLookup lookup;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue[i].name != searchText)
            continue;
        lookup.match = i;
        lookup.mode =
            (catalogue[i].fixed && !searchText.empty()) ? FeedEditorMode::Locked : FeedEditorMode::Editable;
    }
    lookup.sortByKind = lookup.match.has_value() || searchText.empty();
    // The text as typed, blanks included, as the exact look-up takes it.
    if (!lookup.match && !trimmed(searchText).empty())
        for (std::size_t i = 0; i < catalogue.size(); ++i)
            if (catalogue[i].name.find(searchText) != std::string::npos)
                lookup.containing.push_back(i);
    return lookup;
}

std::vector<std::size_t> feedGridOrder(const std::vector<FeedRecord>& catalogue, bool sortByKind) {
    std::vector<std::size_t> order(catalogue.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (sortByKind)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return feedKindLabel(catalogue[a].kindCode()) < feedKindLabel(catalogue[b].kindCode());
        });
    return order;
}

double readNutrientBox(std::string_view text, std::optional<double> loaded) {
    if (loaded && text == formatNumber(*loaded))
        return *loaded;
    return parseAmount(text);
}

bool nutrientBoxIsPlain(std::string_view text, std::size_t nutrient, std::optional<double> loaded) {
    if (isUnknownBox(text))
        return true;
    if (loaded && text == formatNumber(*loaded))
        return true;
    const std::string_view unit = nutrient < kCatalogueNutrients.size()
                                      ? bareUnit(kCatalogueNutrients[nutrient].unit)
                                      : std::string_view();
    return plainAmount(text, unit).has_value();
}

std::optional<std::size_t> firstUnplainNutrientBox(const std::array<std::string, 21>& nutrientTexts,
                                                   const LoadedNutrients& loaded) {
    for (std::size_t i = 0; i < nutrientTexts.size(); ++i)
        if (!nutrientBoxIsPlain(nutrientTexts[i], i, loaded[i]))
            return i;
    return std::nullopt;
}

FeedEntry readFeedEntry(std::string_view nameText, int kindOption,
                        const std::array<std::string, 21>& nutrientTexts, const LoadedNutrients& loaded) {
    FeedEntry entry;
    entry.name = trim(nameText);
    entry.kind = feedKindForOption(kindOption);
    for (std::size_t i = 0; i < nutrientTexts.size(); ++i) {
        entry.unknown[i] = isUnknownBox(nutrientTexts[i]);
        entry.nutrients[i] = entry.unknown[i] ? 0.0 : readNutrientBox(nutrientTexts[i], loaded[i]);
    }
    return entry;
}

bool isUnknownBox(std::string_view text) {
    const std::string_view box = trimmed(text);
    return box.empty() || box == "-";
}

AddedFieldsReading readAddedFeedFields(const FeedAddedTexts& texts, FeedEntry& entry) {
    const struct {
        const std::string& text;
        AddedFeedField field;
        std::optional<double>& target;
        std::optional<std::string> (*problem)(double);
    } boxes[] = {
        {texts.dryMatter, AddedFeedField::DryMatter, entry.dryMatter, dryMatterProblem},
        {texts.starch, AddedFeedField::Starch, entry.starch, starchProblem},
        {texts.price, AddedFeedField::Price, entry.price, priceProblem},
        {texts.dailyMaximum, AddedFeedField::DailyMaximum, entry.dailyMaximumKg, dailyMaximumProblem}};
    for (const auto& box : boxes) {
        if (trimmed(box.text).empty()) {
            box.target.reset();
            continue;
        }
        const auto value = plainAmount(box.text);
        std::optional<std::string> problem = value ? box.problem(*value) : box.problem(-1.0);
        if (problem)
            return {false, box.field, *problem};
        box.target = value;
    }
    return {};
}

FeedWriteResult registerFeedRecord(Database& db, const FeedEntry& entry) {
    FeedWriteResult result;
    if (trimmed(entry.name).empty()) {
        result.outcome = FeedWriteOutcome::EmptyName;
        return result;
    }
    Transaction transaction(db);
    // Another program adding the same name at this moment waits here, and then finds it taken.
    lockRegistration(db);
    if (nameTaken(readFeedKeys(db), trimmed(entry.name), {})) {
        result.outcome = FeedWriteOutcome::DuplicateName;
        return result;
    }
    insertFeedRecord(db, entry);
    transaction.commit();
    result.outcome = FeedWriteOutcome::Written;
    result.records = 1;
    return result;
}

int appendFeedRecords(Database& db, const std::vector<FeedEntry>& entries) {
    Transaction transaction(db);
    insertFeedRecords(db, entries);
    transaction.commit();
    return static_cast<int>(entries.size());
}

FeedWriteResult modifyFeedRecords(Database& db, std::string_view key, const FeedEntry& entry,
                                  const std::optional<LoadedFeed>& loaded) {
    FeedWriteResult result;
    if (trimmed(entry.name).empty()) {
        result.outcome = FeedWriteOutcome::EmptyName;
        return result;
    }
    const std::string_view name = trimmed(key);

    Transaction transaction(db);
    lockRegistration(db);
    if (loaded && claimFeed(db, loaded->key, loaded->version) != Claim::Held) {
        result.outcome = FeedWriteOutcome::ChangedElsewhere;
        return result;
    }
    const auto feeds = readFeedKeys(db);
    const std::string_view newName = trimmed(entry.name);
    if (newName != name && nameTaken(feeds, newName, name)) {
        result.outcome = FeedWriteOutcome::DuplicateName;
        return result;
    }
    std::vector<std::int64_t> rewritten;
    for (const auto& feed : feeds) {
        if (feed.name != name)
            continue;
        if (feed.fixed)
            ++result.skippedFixed;
        else
            rewritten.push_back(feed.key);
    }
    updateFeedRecords(db, rewritten, entry);
    result.records = static_cast<int>(rewritten.size());
    transaction.commit();
    result.outcome = result.records > 0        ? FeedWriteOutcome::Written
                     : result.skippedFixed > 0 ? FeedWriteOutcome::RefusedFixed
                                               : FeedWriteOutcome::NotFound;
    return result;
}

FeedWriteResult setFeedPrice(Database& db, std::string_view name, std::optional<double> price) {
    FeedWriteResult result;
    const std::string_view key = trimmed(name);
    Transaction transaction(db);
    std::vector<std::int64_t> priced;
    for (const auto& feed : readFeedKeys(db))
        if (feed.name == key)
            priced.push_back(feed.key);
    setFeedRecordPrices(db, priced, price);
    result.records = static_cast<int>(priced.size());
    transaction.commit();
    result.outcome = result.records > 0 ? FeedWriteOutcome::Written : FeedWriteOutcome::NotFound;
    return result;
}

FeedWriteResult deleteFeedRecord(Database& db, std::string_view name) {
    FeedWriteResult result;
    const std::string_view key = trimmed(name);

    Transaction transaction(db);
    const auto feeds = readFeedKeys(db);
    const std::optional<std::size_t> position = deletePosition(feeds, key, result.skippedFixed);
    if (!position) {
        result.outcome =
            result.skippedFixed > 0 ? FeedWriteOutcome::RefusedFixed : FeedWriteOutcome::NotFound;
        return result; // nothing written; the transaction rolls back an empty savepoint
    }

    // The saved rations that feed it lose its slot; no other horse is written.
    result.rationsLosingFeed = removeFeedFromRations(db, feeds[*position].key);
    eraseFeedRecord(db, feeds[*position].key);
    result.records = 1;
    transaction.commit();
    result.outcome = FeedWriteOutcome::Written;
    return result;
}

FeedDeletePlan planFeedDelete(Database& db, std::string_view name) {
    FeedDeletePlan plan;
    const auto feeds = readFeedKeys(db);
    int skippedFixed = 0;
    const std::optional<std::size_t> position = deletePosition(feeds, trimmed(name), skippedFixed);
    if (!position) {
        plan.outcome = skippedFixed > 0 ? FeedWriteOutcome::RefusedFixed : FeedWriteOutcome::NotFound;
        return plan;
    }
    plan.outcome = FeedWriteOutcome::Written;
    plan.rationsLosingFeed = countRationsFeeding(db, feeds[*position].key);
    return plan;
}

} // namespace tavolin
