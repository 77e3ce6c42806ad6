// A search finds by part of a name when no name is exactly the text: the horses of the ration window and
// the feeds of the catalogue.

#include "core/feeds/feedcatalogue.h"
#include "core/horses/horselookup.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

class PartialSearchStore : public StoreTest {};

TEST_P(PartialSearchStore, HorsesAreFoundByTheExactNameFirstThenByPartOfIt) {
    Database& db = store().db();
    const auto halla = addHorse(db, {.name = "한라", .number = "1"});
    const auto hallasan = addHorse(db, {.name = "한라산", .number = "2"});
    const auto baek = addHorse(db, {.name = "백한라", .number = "0041201"});
    const auto percent = addHorse(db, {.name = "100%말", .number = "R-001"});
    const struct {
        const char* key;
        std::vector<std::int64_t> found;
        bool partial;
    } cases[] = {
        {"한라", {halla}, false}, // the exact name wins over the names holding it
        {"한라산", {hallasan}, false},
        {"라산", {hallasan}, true},            // one name holds it
        {"라", {halla, hallasan, baek}, true}, // several: all of them, in table order
        {"%", {percent}, true},                // a wildcard of LIKE is plain text here
        {"_", {}, true},
        {"R-001", {percent}, false}, // a 마번 is found whole, never by part
        {"41201", {baek}, false},
        {"412", {}, false}, // a key by number looks at no name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const HorseSearch search = searchHorses(db, c.key);
        std::vector<std::int64_t> ids;
        for (const FoundHorse& horse : search.found)
            ids.push_back(horse.id);
        EXPECT_EQ(ids, c.found);
        EXPECT_EQ(search.partial, c.partial);
    }
    // The list of what a search found is sorted and told apart as the whole list is.
    addHorse(db, {.name = "한라산", .number = "9"});
    const auto entries = horseListEntries(searchHorses(db, "한라산").found);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "한라산 (번호 " + std::to_string(hallasan) + ", 마번 2)");
}

TEST(PartialSearch, FeedsHoldingTheTextAreListedOnlyWithoutAnExactName) {
    const auto record = [](std::string name) {
        FeedRecord feed;
        feed.name = std::move(name);
        return feed;
    };
    const std::vector<FeedRecord> catalogue = {record("티모시 건초"), record("알팔파"), record("티모시"),
                                               record("수입 티모시 큐브")};
    const struct {
        const char* text;
        std::optional<std::size_t> match;
        std::vector<std::size_t> containing;
    } cases[] = {
        {"티모시", 2, {}},           // the exact name, however many others hold it
        {"알팔", std::nullopt, {1}}, // one: the window loads it
        {"모시", std::nullopt, {0, 2, 3}},
        {" 티모시", std::nullopt, {3}}, // blanks count, as in the exact look-up
        {"보리", std::nullopt, {}},
        {"", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FeedLookup lookup = lookUpFeed(catalogue, c.text);
        EXPECT_EQ(lookup.match, c.match);
        EXPECT_EQ(lookup.containing, c.containing);
    }
}

INSTANTIATE_TEST_SUITE_P(, PartialSearchStore, bothEngines(), engineName);
