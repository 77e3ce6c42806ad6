#pragma once

#include "core/horses/horseentry.h"
#include "core/store/versions.h"

#include <cstdint>
#include <string_view>

namespace tavolin {

class Database;

// The writing commands of the horse registry. Each runs in one transaction: the record is written whole
// or not at all, and a failure of the store raises StoreError (a Korean sentence) with nothing changed.
// A horse is identified by its record number 번호, so a command reaches exactly the loaded record,
// whatever its name and number hold and however many other records share them.

// Adds a horse (개체등록): name and number as given, birth date, age in months from today(), breed, and
// status by statusOnRegister. Returns the new record's 번호. Records with the same name or number are not
// looked for; a second one is simply added.
std::int64_t registerHorse(Database& db, const HorseFields& fields);

// Writes the entry into the record `id` (수정): name, number, birth date, age in months from today(),
// breed, and status and pregnancy fields by statusOnModify. False when there is no such record (nothing
// is written).
bool modifyHorse(Database& db, std::int64_t id, const HorseFields& fields);

// 수정 of the horse on the screen: as modifyHorse, when the record's fields are still those of counter
// `loadedVersion` (개체.버전 as the load read it); a horse another program wrote since is not
// overwritten (ChangedElsewhere, nothing written).
CheckedWrite modifyLoadedHorse(Database& db, std::int64_t id, const HorseFields& fields,
                               std::int64_t loadedVersion);

// Deletes the record `id` (삭제) with its 사양이력 and 체중기록 rows; the feeds are not touched. False
// when there is no such record.
bool deleteHorse(Database& db, std::int64_t id);

// Stores the ration text in 특이사항 of the record `id`, replacing any earlier one; the other fields are
// not touched, and no 사양이력 row is added (사양등록 itself goes through saveRationWithHistory). False
// when there is no such record.
bool saveRation(Database& db, std::int64_t id, std::string_view rationText);

} // namespace tavolin
