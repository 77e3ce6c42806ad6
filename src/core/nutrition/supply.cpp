#include "core/nutrition/supply.h"

#include "core/numbers.h"
#include "core/nutrition/nutrients.h"
#include "core/store/catalogue.h"

#include <algorithm>

namespace tavolin {

double slotAmount(std::string_view, std::string_view amountText, const NutrientVector&) {
    // The pasture's box holds the DM it gives a day, typed like any amount.
    return leadingNumber(amountText);
}

double slotAmount(const RationSlot& slot, const NutrientVector& requirement) {
    return slotAmount(slot.feedName, slot.amountText, requirement);
}

void addFeedSupply(const FeedNutrients& feed, const std::vector<RationSlot>& slots,
                   const NutrientVector& requirement, NutrientVector& supply) {
    for (const RationSlot& slot : slots) {
        if (slot.feedName != feed.name)
            continue;
        const double amount = slotAmount(slot, requirement);
        for (std::size_t j = 1; j < supply.size(); ++j)
            supply[j] += amount * feed.perKg[j];
    }
}

namespace {

NutrientVector finish(NutrientVector supply, const NutrientVector& requirement) {
    supply[0] = 0.0;
    supply[kCobaltSlot] = requirement[kCobaltSlot];
    return supply;
}

} // namespace

FeedNutrients readFeedNutrients(const FeedContents& contents) {
    FeedNutrients feed;
    feed.name = contents.name;
    feed.perKg[0] = 1.0;
    for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
        feed.perKg[static_cast<std::size_t>(kCatalogueNutrients[i].slot)] = contents.nutrients[i];
    feed.perKg[kCobaltSlot] = 0.0;
    return feed;
}

NutrientVector computeRationSupply(Database& db, const std::vector<RationSlot>& slots,
                                   const NutrientVector& requirement) {
    NutrientVector supply{};
    if (slots.empty())
        return finish(supply, requirement);
    std::vector<std::string> names;
    names.reserve(slots.size());
    for (const RationSlot& slot : slots)
        names.push_back(slot.feedName);
    for (const FeedContents& contents : readFeedContentsNamed(db, names))
        addFeedSupply(readFeedNutrients(contents), slots, requirement, supply);
    return finish(supply, requirement);
}

NutrientVector rationSupply(const std::vector<FeedRecord>& records, const std::vector<RationSlot>& slots,
                            const NutrientVector& requirement) {
    NutrientVector supply{};
    for (const FeedRecord& record : records) {
        FeedNutrients feed;
        feed.name = record.name;
        feed.perKg[0] = 1.0;
        for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
            feed.perKg[static_cast<std::size_t>(kCatalogueNutrients[i].slot)] = record.nutrient(i);
        feed.perKg[kCobaltSlot] = 0.0;
        addFeedSupply(feed, slots, requirement, supply);
    }
    return finish(supply, requirement);
}

UnknownFeedNames feedsWithUnknownValues(const std::vector<FeedRecord>& catalogue,
                                        const std::vector<RationSlot>& slots,
                                        const NutrientVector& requirement) {
    UnknownFeedNames names;
    const auto add = [&](std::size_t slot, const std::string& name) {
        auto& list = names[slot];
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    };
    for (const auto& slot : slots) {
        if (!(slotAmount(slot, requirement) > 0.0))
            continue;
        for (const auto& feed : catalogue) {
            if (feed.name != slot.feedName)
                continue;
            if (!feed.dryMatter)
                add(0, feed.name);
            for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
                if (feed.unknown[i])
                    add(static_cast<std::size_t>(kCatalogueNutrients[i].slot), feed.name);
        }
    }
    return names;
}

} // namespace tavolin
