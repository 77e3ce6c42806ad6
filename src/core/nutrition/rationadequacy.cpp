#include "core/nutrition/rationadequacy.h"

#include "core/nutrition/nutrients.h"
#include "core/store/catalogue.h"

namespace tavolin {

namespace {

FeedKind kindOf(double code) {
    if (code == static_cast<double>(FeedKind::Roughage))
        return FeedKind::Roughage;
    if (code == static_cast<double>(FeedKind::Concentrate))
        return FeedKind::Concentrate;
    return FeedKind::Other;
}

} // namespace

AdequacyFeed adequacyFeedOf(const FeedRecord& record) {
    AdequacyFeed feed;
    feed.name = record.name;
    feed.kind = kindOf(record.kindCode());
    feed.pasture = record.name == kPastureFeedName;
    feed.dryMatterPercent = record.dryMatter;
    feed.starchGPerKg = record.starch;
    feed.priceWonPerKg = record.price;
    feed.dailyMaximumKg = record.dailyMaximumKg;
    for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i) {
        const auto s = static_cast<std::size_t>(kCatalogueNutrients[i].slot);
        feed.perKg[s] = record.nutrient(i);
        feed.unknown[s] = record.unknown[i];
    }
    return feed;
}

std::vector<FeedRecord> readRationFeeds(Database& db, const std::vector<RationSlot>& slots) {
    std::vector<std::string> names;
    names.reserve(slots.size());
    for (const RationSlot& slot : slots)
        names.push_back(slot.feedName);
    return readFeedRecordsNamed(db, names);
}

AdequacyInput rationAdequacyInput(const std::vector<FeedRecord>& records,
                                  const std::vector<RationSlot>& slots, const NutrientVector& requirement,
                                  const AdequacyHorse& horse) {
    AdequacyInput input;
    input.horse = horse;
    input.requirement = requirement;
    for (const RationSlot& slot : slots) {
        const double amount = slotAmount(slot, requirement);
        for (const FeedRecord& record : records) {
            if (record.name != slot.feedName)
                continue;
            AdequacyFeed feed = adequacyFeedOf(record);
            feed.amountKg = amount;
            input.feeds.push_back(std::move(feed));
        }
    }
    return input;
}

AdequacyReport assessRationOnScreen(Database& db, const std::vector<RationSlot>& slots,
                                    const NutrientVector& requirement, const AdequacyHorse& horse) {
    return assessRation(rationAdequacyInput(readRationFeeds(db, slots), slots, requirement, horse));
}

} // namespace tavolin
