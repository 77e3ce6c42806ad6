#pragma once
// The saved ration of a horse (사양등록): its text (개체.특이사항) and the stage and level it was saved
// with (사양단계, 사양수준). Every read and write of the ration text goes through this file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;

// The saved ration text as a result column of a SELECT over 개체 (NULL when none is saved). The horse
// store reads it with the record in the same statement (HorseRecord::savedRation), so that loading a horse
// stays one query.
std::string_view savedRationColumn();

// A horse's saved ration text as stored.
struct SavedRation {
    std::int64_t horseId = 0;
    std::string text;
};
// Every saved ration that is not empty, in table order, read with one statement (for the commands that
// rewrite the rations of the whole stable). Throws StoreError.
std::vector<SavedRation> readSavedRations(Database& db);

// The stage-list position and stage level kept with a ration; empty stores none (NULL).
struct RationStage {
    std::optional<int> stage;
    std::optional<int> level;
};
// Stores `text` as the saved ration of horse `horseId`, replacing any earlier one, and with `stage` the
// stage and level beside it in the same statement; the other fields are not touched. False when there is
// no such horse. Throws StoreError.
bool writeSavedRation(Database& db, std::int64_t horseId, std::string_view text,
                      const std::optional<RationStage>& stage = std::nullopt);

// Clears the stage and level saved with the ration of horse `horseId` when the stage differs from its
// 말상태. Throws StoreError.
void clearSavedStageUnlessStatus(Database& db, std::int64_t horseId);

} // namespace tavolin
