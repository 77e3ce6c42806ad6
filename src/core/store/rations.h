#pragma once
// The saved ration of a horse (사양등록): one row of 사양구성 per filled slot (the feed by its key, the
// amount exactly as typed), the stage and level it was saved with (개체.사양단계, 사양수준) and the counter
// of its writes (개체.사양버전). The program hands a saved ration around as text, entries "key/amount;" in
// slot order (see parseSavedRation); every read and write of the rows goes through this file.

#include "core/store/tables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;

// The saved ration text of the horse of the row, as a result column of a SELECT over 개체 (NULL when none is
// saved), in the engine's own SQL: the horse store reads one horse's record and ration in one statement.
std::string savedRationColumn(SqlDialect dialect);

// A horse's saved ration text.
struct SavedRation {
    std::int64_t horseId = 0;
    std::string text;
};
// Every saved ration that is not empty, by horse key, read with one statement. Throws StoreError.
std::vector<SavedRation> readSavedRations(Database& db);

// The stage-list position and stage level kept with a ration; empty stores none (NULL).
struct RationStage {
    std::optional<int> stage;
    std::optional<int> level;
};
// Stores the entries of `text` (keys, in slot order) as the saved ration of horse `horseId`, replacing any
// earlier one, and with `stage` the stage and level beside it; raises the ration's counter. Entries that
// cannot be read, or name no feed of the catalogue, are not stored. False when there is no such horse
// (nothing written). Throws StoreError; call inside a transaction.
bool writeSavedRation(Database& db, std::int64_t horseId, std::string_view text,
                      const std::optional<RationStage>& stage = std::nullopt);

// Clears the stage and level saved with the ration of horse `horseId` when the stage differs from its
// 말상태. Throws StoreError.
void clearSavedStageUnlessStatus(Database& db, std::int64_t horseId);

// How many saved rations feed the feed `feedKey`. Throws StoreError.
int countRationsFeeding(Database& db, std::int64_t feedKey);

// Takes the feed `feedKey` out of every saved ration that feeds it (its rows only; the other slots keep
// their places) and raises those rations' counters; no other horse is written. Returns how many rations
// lost it. Throws StoreError; call inside a transaction.
int removeFeedFromRations(Database& db, std::int64_t feedKey);

// Deletes every row of the saved ration of horse `horseId` (the horse itself is deleted by the caller).
void deleteSavedRation(Database& db, std::int64_t horseId);

} // namespace tavolin
