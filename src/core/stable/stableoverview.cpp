#include "core/stable/stableoverview.h"

#include "core/csv.h"
#include "core/numbers.h"

#include "core/horses/breed.h"
#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationadequacy.h"
#include "core/nutrition/rationtext.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/stagepanel.h"
#include "core/nutrition/supply.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace tavolin {

namespace {

std::string stageText(int stage, int option, const LoadedHorse& horse) {
    if (stage < 0 || stage >= static_cast<int>(kStageNames.size()))
        return {};
    std::string text(kStageNames[static_cast<std::size_t>(stage)]);
    if (stage == kPregnantStage || stage == kLactatingStage) {
        const long month =
            stage == kPregnantStage ? horse.pregnancyMonth.value_or(0) : horse.lactationMonth.value_or(0);
        if (month > 0)
            text += " " + std::to_string(month) + "개월";
        return text;
    }
    const StagePanelSetting setting = stagePanelSetting(stage, static_cast<int>(horse.ageMonths));
    const std::string_view caption = kStagePanelPictures[static_cast<std::size_t>(setting.picture - 1)]
                                         .captions[static_cast<std::size_t>(option)];
    if (!caption.empty() && setting.visible[static_cast<std::size_t>(option)])
        text += " " + std::string(caption);
    return text;
}

std::string csvNumber(const std::optional<double>& value, int decimals) {
    return value ? formatDecimal(*value, decimals, false) : std::string();
}

// A price as typed: up to two decimals, without trailing zeros ("350", "412.5").
std::string csvPrice(const std::optional<double>& value) {
    std::string text = csvNumber(value, 2);
    return withoutTrailingZeros(std::move(text));
}

} // namespace

std::string_view OverviewRow::lowestName() const {
    if (lowestSlot < 0 || lowestSlot >= static_cast<int>(kRationNutrients.size()))
        return {};
    return kRationNutrients[static_cast<std::size_t>(lowestSlot)].name;
}

std::string_view breedLabel(int breedCode) {
    switch (breedButtonForCode(breedCode)) {
    case 0:
        return "제주마";
    case 1:
        return "제주산마";
    default:
        return "더러브렛";
    }
}

StableCatalogue::StableCatalogue(std::vector<FeedRecord> records) : m_records(std::move(records)) {
    m_namedAs.reserve(m_records.size());
    m_keys.reserve(m_records.size());
    for (const FeedRecord& record : m_records) {
        m_keys.push_back(record.key);
        const auto [at, added] = m_byName.emplace(record.name, m_named.size());
        if (added) {
            m_named.emplace_back();
            m_names.push_back(std::make_shared<const std::string>(record.name));
        }
        m_named[at->second].push_back(adequacyFeedOf(record));
        m_namedAs.push_back(at->second);
    }
}

const std::vector<AdequacyFeed>& StableCatalogue::feedsNamed(const std::string& name) const {
    static const std::vector<AdequacyFeed> none;
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? none : m_named[found->second];
}

namespace {

// The stage and level the load shows (those saved with the ration, else the stored stage at its default
// level) and the requirement at that level.
void stageOnLoad(const LoadedHorse& horse, HorseOnLoad& loaded) {
    loaded.stage =
        horse.stage >= 0 && horse.stage < static_cast<int>(kStageNames.size()) ? horse.stage : kNoStage;
    loaded.option = levelOnLoad(loaded.stage, horse.ageMonths, horse.savedLevel);

    RequirementState state;
    computeRequirements(
        RequirementInputs{
            .stage = loaded.stage,
            .option = loaded.option,
            .bodyWeightKg = horse.bodyWeightKg,
            .ageMonths = static_cast<int>(horse.ageMonths),
            .pregnancyMonth = static_cast<int>(horse.pregnancyMonth.value_or(0)),
            .lactationMonth = static_cast<int>(horse.lactationMonth.value_or(0)),
            .measuredCurrentKg = horse.recentWeightKg,
        },
        state);
    loaded.requirement = state.requirement;
    loaded.checkWeightKg = bodyWeightForChecks(loaded.stage, horse.bodyWeightKg,
                                               static_cast<int>(horse.ageMonths), horse.recentWeightKg);
}

// The restored ration: the saved entries that name a feed of the list, in list order.
ParsedRation restoredRation(const LoadedHorse& horse, const StableCatalogue& catalogue) {
    ParsedRation parsed = parseSavedRation(horse.savedRation, catalogue.keys());
    std::sort(parsed.entries.begin(), parsed.entries.end(),
              [](const RationEntry& a, const RationEntry& b) { return a.index < b.index; });
    return parsed;
}

// What one worker keeps from horse to horse: the adequacy input, whose feeds are overwritten in place
// rather than allocated again for every horse.
struct RowScratch {
    AdequacyInput input;
};

OverviewRow overviewRow(const LoadedHorse& horse, const StableCatalogue& catalogue,
                        const std::vector<UpperLimit>& limits, RowScratch& scratch) {
    OverviewRow row;
    row.id = horse.id;
    row.name = horse.name;
    row.number = horse.number;
    row.ageMonths = horse.ageMonths;
    row.ageUnknown = horse.ageUnknown;
    row.breedCode = breedCodeForButton(horse.breedButton);
    row.bodyWeightKg = horse.bodyWeightKg;
    row.weightMeasured = horse.weightMeasured;
    row.mealsPerDay = horse.body.mealsPerDay;
    row.stall = horse.body.stall;

    HorseOnLoad loaded;
    stageOnLoad(horse, loaded);
    const ParsedRation ration = restoredRation(horse, catalogue);
    row.stage = loaded.stage;
    row.option = loaded.option;
    row.stageText = stageText(row.stage, row.option, horse);
    row.unreadEntries = ration.skipped;
    row.hasRation = !ration.entries.empty();

    AdequacyInput& input = scratch.input;
    input.horse = AdequacyHorse{
        .bodyWeightKg = loaded.checkWeightKg, .mealsPerDay = horse.body.mealsPerDay, .stage = row.stage};
    input.requirement = loaded.requirement;
    input.contributions = false;
    input.texts = false;
    std::size_t fed = 0;
    row.feeds.reserve(ration.entries.size());
    for (const RationEntry& entry : ration.entries) {
        const FeedRecord& record = catalogue.record(entry.index);
        const double amount = slotAmount(record.name, entry.amount, loaded.requirement);
        row.feeds.push_back(OverviewFeed{.sharedName = catalogue.sharedNameAs(entry.index),
                                         .dailyKg = amount,
                                         .pasture = record.name == kPastureFeedName,
                                         .priceWonPerKg = record.price});
        for (const AdequacyFeed& named : catalogue.feedsNamedAs(entry.index)) {
            if (fed < input.feeds.size())
                input.feeds[fed] = named;
            else
                input.feeds.push_back(named);
            input.feeds[fed++].amountKg = amount;
        }
    }
    input.feeds.resize(fed);

    if (row.hasRation) {
        const AdequacyReport report = assessRation(input, limits);
        row.energyPercent = report.nutrients[1].percent;
        row.proteinPercent = report.nutrients[2].percent;
        for (std::size_t slot = 1; slot < report.nutrients.size(); ++slot) {
            const NutrientAdequacy& n = report.nutrients[slot];
            if (n.zone == Zone::NotComputed || n.zone == Zone::NoRequirement || !n.percent)
                continue;
            // A nutrient some fed feed did not analyse has no figure to rank: its 0 % says nothing.
            if (n.zone != Zone::Unknown && (!row.lowestPercent || *n.percent < *row.lowestPercent)) {
                row.lowestPercent = n.percent;
                row.lowestSlot = static_cast<int>(slot);
            }
            if (n.zone == Zone::Short)
                ++row.shortNutrients;
            if (n.zone == Zone::Over)
                ++row.limitCrossings;
        }
        if (report.nutrients[0].zone == Zone::Over)
            ++row.limitCrossings;
        row.failedChecks = failedCheckCount(report);
        row.unpricedFeeds = static_cast<int>(report.cost.unpricedFeeds.size());
        const bool anyPriced = std::any_of(row.feeds.begin(), row.feeds.end(), [](const OverviewFeed& f) {
            return f.priceWonPerKg.has_value() && f.dailyKg > 0.0;
        });
        if (anyPriced)
            row.costPerDay = report.cost.perDay;
    }
    row.problem = !row.hasRation || row.unreadEntries > 0 || row.shortNutrients > 0 ||
                  row.limitCrossings > 0 || row.failedChecks > 0;
    return row;
}

} // namespace

HorseOnLoad horseOnLoad(const LoadedHorse& horse, const StableCatalogue& catalogue) {
    HorseOnLoad loaded;
    stageOnLoad(horse, loaded);
    const ParsedRation ration = restoredRation(horse, catalogue);
    loaded.unreadEntries = ration.skipped;
    for (const RationEntry& entry : ration.entries) {
        loaded.rationSlots.push_back(RationSlot{catalogue.record(entry.index).name, entry.amount});
        loaded.slotRecords.push_back(entry.index);
    }
    return loaded;
}

OverviewRow overviewRow(const LoadedHorse& horse, const StableCatalogue& catalogue,
                        const std::vector<UpperLimit>& limits) {
    RowScratch scratch;
    return overviewRow(horse, catalogue, limits, scratch);
}

std::vector<OverviewRow> computeStableOverview(Database& db, const Date& today) {
    return computeStableOverview(db, today, StableCatalogue(readFeedCatalogue(db)));
}

std::vector<OverviewRow> computeStableOverview(Database& db, const Date& today,
                                               const StableCatalogue& catalogue) {
    const std::vector<UpperLimit>& limits = deliveredUpperLimits();

    // Each row stands alone (the rules are plain functions of their inputs), so a large stable is shared
    // among the processor's cores, in batches of horses handed over as this thread reads them: the store
    // is read on this thread only, as stored, and the others interpret the records and compute meanwhile.
    // Once the store is read, this thread computes too.
    constexpr std::size_t kBatchSize = 256;
    constexpr std::size_t kHorsesForHelpers = 1000;
    struct Batch {
        std::vector<StoredHorse> horses;
        std::vector<OverviewRow> rows;
    };
    std::deque<Batch> batches; // elements stay in place as batches are added
    std::size_t nextBatch = 0;
    bool allRead = false;
    std::mutex mutex;
    std::condition_variable batchAdded;
    std::vector<std::exception_ptr> failures;

    // Computes batches until every batch read is taken; `waitForMore`: also those still to be read.
    auto work = [&](bool waitForMore) {
        RowScratch scratch;
        for (;;) {
            Batch* batch = nullptr;
            {
                std::unique_lock lock(mutex);
                if (waitForMore)
                    batchAdded.wait(lock, [&] { return nextBatch < batches.size() || allRead; });
                if (nextBatch == batches.size())
                    return;
                batch = &batches[nextBatch++];
            }
            try {
                batch->rows.reserve(batch->horses.size());
                for (const StoredHorse& horse : batch->horses)
                    batch->rows.push_back(overviewRow(loadedHorse(horse, today), catalogue, limits, scratch));
                batch->horses = {};
            } catch (...) {
                const std::lock_guard lock(mutex);
                failures.push_back(std::current_exception());
            }
        }
    };

    std::vector<std::jthread> helpers;
    std::exception_ptr readFailure;
    {
        Batch batch;
        auto handOver = [&] {
            {
                const std::lock_guard lock(mutex);
                batches.push_back(std::move(batch));
            }
            batchAdded.notify_one();
            batch = Batch();
            if (helpers.empty() && batches.size() * kBatchSize >= kHorsesForHelpers) {
                const std::size_t workers =
                    std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
                for (std::size_t k = 1; k < workers; ++k)
                    helpers.emplace_back(work, true);
            }
        };
        try {
            forEachStoredHorse(db, today, [&](StoredHorse&& horse) {
                if (batch.horses.empty())
                    batch.horses.reserve(kBatchSize);
                batch.horses.push_back(std::move(horse));
                if (batch.horses.size() == kBatchSize)
                    handOver();
            });
            if (!batch.horses.empty())
                handOver();
        } catch (...) {
            readFailure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            allRead = true;
        }
        batchAdded.notify_all();
    }
    if (!readFailure)
        work(false);
    helpers.clear(); // joins
    if (readFailure)
        std::rethrow_exception(readFailure);
    if (!failures.empty())
        std::rethrow_exception(failures.front());

    std::vector<OverviewRow> rows;
    rows.reserve(batches.size() * kBatchSize);
    for (Batch& batch : batches)
        std::move(batch.rows.begin(), batch.rows.end(), std::back_inserter(rows));
    return rows;
}

// ---------------------------------------------------------------------------------------------------

std::optional<double> PurchaseLine::costFor(int days) const {
    if (!priceWonPerKg)
        return std::nullopt;
    return kgFor(days) * *priceWonPerKg;
}

PurchaseList purchaseList(const std::vector<OverviewRow>& rows, const std::vector<FeedRecord>& catalogue) {
    PurchaseList list;
    std::map<std::string, std::size_t> lineOf;
    for (const OverviewRow& row : rows) {
        if (!row.hasRation)
            continue;
        ++list.horses;
        for (const OverviewFeed& feed : row.feeds) {
            if (feed.pasture) {
                list.pastureLeftOut = true;
                continue;
            }
            if (feed.dailyKg <= 0.0)
                continue;
            auto [at, added] = lineOf.emplace(feed.name(), list.lines.size());
            if (added)
                list.lines.push_back(
                    PurchaseLine{.feed = feed.name(), .dailyKg = 0.0, .priceWonPerKg = feed.priceWonPerKg});
            list.lines[at->second].dailyKg += feed.dailyKg;
        }
    }
    // Catalogue order, as the feed window and the feed list show the feeds.
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        position.emplace(catalogue[i].name, i);
    std::stable_sort(list.lines.begin(), list.lines.end(), [&](const PurchaseLine& a, const PurchaseLine& b) {
        const auto pa = position.find(a.feed);
        const auto pb = position.find(b.feed);
        return (pa == position.end() ? catalogue.size() : pa->second) <
               (pb == position.end() ? catalogue.size() : pb->second);
    });
    for (const PurchaseLine& line : list.lines) {
        list.dailyKg += line.dailyKg;
        if (line.priceWonPerKg)
            list.dailyCost += line.dailyKg * *line.priceWonPerKg;
        else
            ++list.unpricedFeeds;
    }
    return list;
}

std::string perMealText(double dailyKg, int mealsPerDay, bool pasture) {
    if (pasture)
        return std::string(kPastureMealText);
    const double kg = dailyKg / std::max(1, mealsPerDay);
    std::string text = formatDecimal(kg, 2, false) + " kg";
    const double grams = std::round(kg * 1000.0);
    if (kg <= 0.0 || grams >= 1000.0)
        return text;
    return text + (grams < 1.0 ? " (1 g 미만)" : " (" + formatDecimal(grams, 0, false) + " g)");
}

// ---------------------------------------------------------------------------------------------------

std::string overviewCsv(const std::vector<OverviewRow>& rows) {
    CsvWriter out;
    out.headingLine(kOverviewCsvHeader);
    for (const OverviewRow& row : rows) {
        out.figure(std::to_string(row.id))
            .text(row.name)
            .text(row.number)
            .text(breedLabel(row.breedCode))
            .figure(std::to_string(row.ageMonths))
            .text(row.stageText)
            .figure(std::to_string(row.bodyWeightKg))
            .figure(std::to_string(row.feedCount()))
            .figure(csvNumber(row.energyPercent, 1))
            .figure(csvNumber(row.proteinPercent, 1))
            .text(row.lowestName())
            .figure(csvNumber(row.lowestPercent, 1))
            .figure(row.hasRation ? std::to_string(row.unsuitableCount()) : std::string())
            .figure(csvNumber(row.costPerDay, 0))
            .text(row.stall);
        out.endRow();
    }
    return out.csv();
}

std::string purchaseCsv(const PurchaseList& list) {
    CsvWriter out;
    out.headingLine(kPurchaseCsvHeader);
    auto line = [&out](std::string_view name, double daily, std::optional<double> price,
                       std::optional<double> cost) {
        out.text(name)
            .figure(formatDecimal(daily, 2, false))
            .figure(formatDecimal(daily * 7, 2, false))
            .figure(formatDecimal(daily * 30, 2, false))
            .figure(csvPrice(price))
            .figure(csvNumber(cost, 0));
        out.endRow();
    };
    for (const PurchaseLine& l : list.lines)
        line(l.feed, l.dailyKg, l.priceWonPerKg, l.costFor(30));
    const bool anyPriced = list.unpricedFeeds < static_cast<int>(list.lines.size());
    line(kPurchaseTotalLabel, list.dailyKg, std::nullopt,
         anyPriced ? std::optional<double>(list.dailyCost * 30) : std::nullopt);
    return out.csv();
}

} // namespace tavolin
