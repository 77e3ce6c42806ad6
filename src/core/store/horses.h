#pragma once
// The horse registry (개체): a horse's record as stored, the searches by name and number, and the writes of
// 개체등록, 수정 and 삭제. The saved ration is read with the record (rations.h reads its rows) and written
// only there.

#include "core/store/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavolin {

class Database;

// A record of 개체 as stored, its columns not yet interpreted: a hand-edited file may hold anything in
// them, and the registry rules decide how each reads.
struct HorseRecord {
    std::int64_t id = 0;     // 번호
    Value name;              // 마명
    Value number;            // 마번
    Value ageMonths;         // 월령
    Value breed;             // 말종류
    Value birth;             // 생년월일
    Value status;            // 말상태
    Value pregnancyAttempt;  // 임신시도
    Value breeding;          // 종부일1
    Value foaling;           // 분만일
    Value weaning;           // 이유일
    Value bodyWeight;        // 체중
    Value mealsPerDay;       // 급여횟수
    Value sex;               // 성별
    Value savedStage;        // 사양단계
    Value savedLevel;        // 사양수준
    Value stall;             // 마방
    std::string savedRation; // the saved ration text (savedRationColumn); "" when none
    // Read only with a WeighingWindow: the horse's latest 체중기록 row whose 측정일 lies in the window
    // (측정일 and 체중 as stored, NULL when none), and how many of its rows hold a 측정일 that is not ten
    // characters, whose order as text is not the order of their dates.
    Value weighedOn;
    Value weighedKg;
    std::int64_t oddWeighingDates = 0;
    // The counters of the record's writes (버전: the fields, 사양버전: the saved ration), for a save to
    // tell whether another program wrote the horse since it was read (versions.h).
    std::int64_t version = 0;
    std::int64_t rationVersion = 0;
};

// The dates, as ISO texts, of the weighings read with a horse's record (both ends included).
struct WeighingWindow {
    std::string from;
    std::string to;
};

// Reads the record `id`; empty when there is none. With `window`, the record's latest weighing in it comes
// with the same statement: on a server every statement is a round trip. Throws StoreError.
std::optional<HorseRecord> readHorseRecord(Database& db, std::int64_t id,
                                           const std::optional<WeighingWindow>& window = std::nullopt);
// Every record of 개체 in table order, read with one statement and handed to `visit` as soon as it is
// read. Throws StoreError.
void forEachHorseRecord(Database& db, const std::function<void(HorseRecord&&)>& visit);

// A record named by its 번호, 마명 and 마번 (as text; "" without one).
struct HorseNames {
    std::int64_t id = 0;
    std::string name;
    std::string number;
    bool operator==(const HorseNames&) const = default;
};

// The records whose 마번 equals `typed`, or (when `byName`) whose 마명 does, or (when `wholeNumber` is not
// NULL) whose 마번 is digits only, at most 18 of them, with that value ("0041201" for 41201); in table
// order. Throws StoreError.
std::vector<HorseNames> readHorsesMatching(Database& db, const std::string& typed, const Value& wholeNumber,
                                           bool byName);
// The records whose 마명 holds `part` as plain text (letter case counts; '%' and '_' are not wildcards), in
// table order. Throws StoreError.
std::vector<HorseNames> readHorsesNamedLike(Database& db, const std::string& part);
// Every record, in table order. Throws StoreError.
std::vector<HorseNames> readAllHorseNames(Database& db);

// Whether the record `id` holds `number` in 마번. Throws StoreError.
bool horseHasNumber(Database& db, std::int64_t id, const Value& number);
// The first record in table order holding `number` in 마번, other than `except`; empty when there is none.
// Throws StoreError.
struct NumberHolder {
    std::int64_t id = 0;
    std::string name; // 마명 as stored
};
std::optional<NumberHolder> firstHorseWithNumber(Database& db, const Value& number,
                                                 std::optional<std::int64_t> except);

// The registry fields 개체등록 and 수정 write.
struct HorseRegistryFields {
    std::string name;   // 마명
    Value number;       // 마번; NULL without one
    std::string birth;  // 생년월일 as stored
    long ageMonths = 0; // 월령
    int breedCode = 0;  // 말종류
    int status = 0;     // 말상태
    // 임신시도 and the dates 종부일1, 분만일, 이유일 ("YYYY-MM-DD"); empty keeps what is stored (for a new
    // record, no attempt and "9999-01-01").
    std::optional<bool> pregnancyAttempt;
    std::optional<std::string> breeding;
    std::optional<std::string> foaling;
    std::optional<std::string> weaning;
};

// Adds a record of 개체 with these fields and returns its 번호. Throws StoreError.
std::int64_t insertHorseRecord(Database& db, const HorseRegistryFields& fields);
// Writes these fields into the record `id`; false when there is no such record. Throws StoreError.
bool updateHorseRecord(Database& db, std::int64_t id, const HorseRegistryFields& fields);

// 체중 (whole kg; empty: none), 급여횟수, 성별 (empty: none) and 마방 ("": none) of the record `id`.
struct HorseBodyFields {
    std::optional<int> weightKg;
    int mealsPerDay = 0;
    std::optional<int> sex;
    std::string stall;
};
// Writes them into the record `id`. Throws StoreError.
void writeHorseBody(Database& db, std::int64_t id, const HorseBodyFields& body);

// Deletes the record `id` and, when it was there, its rows in 사양이력 and 체중기록; false when there is
// no such record. The caller's transaction makes it one command. Throws StoreError.
bool deleteHorseRecord(Database& db, std::int64_t id);

} // namespace tavolin
