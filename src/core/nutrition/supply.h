#pragma once

#include "core/feeds/feedcatalogue.h"
#include "core/nutrition/requirements.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;
struct FeedContents;

// One ration slot as the window shows it: the feed name of its label and the text of its amount box.
struct RationSlot {
    std::string feedName;
    std::string amountText;
};

// Per-kg contents of one 사료 record in NutrientVector order: slot 0 is 1 kg of feed, cobalt is 0 (the
// catalogue carries none); an empty field counts as 0.
struct FeedNutrients {
    std::string name;
    NutrientVector perKg{};
};

// The daily amount a slot feeds: the leading number of the amount text (2.5kg gives 2.5, 1,5 gives 1, no
// digits give 0); for 방목초지, the dry matter grazed a day as typed. The requirement is not used.
double slotAmount(const RationSlot& slot, const NutrientVector& requirement);
double slotAmount(std::string_view feedName, std::string_view amountText, const NutrientVector& requirement);

// Adds what `feed` brings through every slot bearing exactly its name (a slot counts once for every
// catalogue record of its name).
void addFeedSupply(const FeedNutrients& feed, const std::vector<RationSlot>& slots,
                   const NutrientVector& requirement, NutrientVector& supply);

// The daily supply of the slots, with the catalogue read afresh from table 사료 in one pass of one
// statement, so that a change in the catalogue counts at once: every record matched against every slot,
// a name found in no record contributing nothing; cobalt is copied from the requirement (always met);
// slot 0 (dry matter) stays 0. Only the records named in a slot have their nutrients read. Throws
// StoreError when the table cannot be read.
NutrientVector computeRationSupply(Database& db, const std::vector<RationSlot>& slots,
                                   const NutrientVector& requirement);

// The same daily supply from catalogue records already read (readRationFeeds: the records named in the
// slots, in table order), summed in the same order, so equal to computeRationSupply on the same table.
NutrientVector rationSupply(const std::vector<FeedRecord>& records, const std::vector<RationSlot>& slots,
                            const NutrientVector& requirement);

// The per-kg contents of a record as the store reads them (readFeedContentsNamed).
FeedNutrients readFeedNutrients(const FeedContents& feed);

// For every NutrientVector slot, the names of the feeds fed in the slots (a positive amount) whose value for
// it is not known: for slot 0 (dry matter) a feed without 건물, for a nutrient a feed that marks it not
// analysed. Each name once, in slot order; cobalt is never listed. A nonempty list means the supply of that
// slot is a lower bound, not a plain figure.
using UnknownFeedNames = std::array<std::vector<std::string>, 23>;
UnknownFeedNames feedsWithUnknownValues(const std::vector<FeedRecord>& catalogue,
                                        const std::vector<RationSlot>& slots,
                                        const NutrientVector& requirement);

} // namespace tavolin
