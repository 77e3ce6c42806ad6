#pragma once

#include "core/horses/daterow.h"
#include "core/horses/horsebody.h"
#include "core/store/horses.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavolin {

class Database;

// One horse record as the ration window shows it.
struct LoadedHorse {
    std::int64_t id = 0;         // 번호
    std::string name;            // 마명 as stored
    std::string number;          // 마번 as text; "" when the record has no number
    long ageMonths = 0;          // 월령 today, from 생년월일 (currentAgeMonths)
    int breedButton = 2;         // breed button for 말종류 (breedButtonForCode)
    int bodyWeightKg = 580;      // the weight the engine uses: 체중 when measured, else from 말종류
    bool weightMeasured = false; // bodyWeightKg is the stored 체중
    HorseBody body; // 체중, 급여횟수, 성별 as stored (unreadable values as empty / default)
    bool badBodyValue = false; // one of them could not be read
    // The latest weighing within kRecentWeightDays: for a growing horse its current weight (its 체중 is
    // the mature weight of the growth formulas).
    std::optional<double> recentWeightKg;
    DateRowTexts birth; // 생년월일 cut at fixed places ("07" keeps its zero), "모름" in the parts not known
    // The birth date is a year only, or not known at all: the horse is then fed as an adult and never
    // loaded as a growing horse.
    bool birthYearOnly = false;
    bool ageUnknown = false;
    int status = 0; // 말상태 as stored
    // The stage and the stage level the last 사양등록 stored (사양단계, 사양수준); empty before the first
    // one, and after the start-up moved the horse to another stage.
    std::optional<int> savedStage;
    std::optional<int> savedLevel;
    // The stage-list position a load sets: the saved stage when there is one, else 말상태.
    int stage = 0;
    // Month of pregnancy, set only for stage 3: MonthNumber of 종부일1, 0 without a breeding date.
    // Empty for other stages: the window keeps the value it has.
    std::optional<long> pregnancyMonth;
    // Month of lactation, set only for stage 4: MonthNumber of 분만일, 0 without a foaling date.
    std::optional<long> lactationMonth;
    bool pregnancyAttempt = false; // 임신시도: tick the box and show the three date rows
    DateRowTexts breeding;         // "선택" ×3 when no date is recorded
    DateRowTexts foaling;
    DateRowTexts weaning;
    std::string savedRation; // the saved ration, feeds by key in slot order (parseSavedRation); "" when none
    // The counters of the record's fields and of its saved ration as read: a save names them, and is
    // refused when another program wrote the horse since (versions.h).
    std::int64_t version = 0;
    std::int64_t rationVersion = 0;
};

// The stage level a load selects for `stage`: the saved level when the stage panel offers it for this
// stage and age, else the panel's default (0 for a stage without one).
int levelOnLoad(int stage, long ageMonths, std::optional<int> savedLevel);

// Reads the record `id`; empty when there is no such record. Months are counted to `today`.
std::optional<LoadedHorse> loadHorse(Database& db, std::int64_t id, const Date& today);

// Every record as loadHorse reads it, in table order, with one statement.
std::vector<LoadedHorse> loadAllHorses(Database& db, const Date& today);
// The same, handing each record to `visit` as soon as it is read.
void forEachHorse(Database& db, const Date& today, const std::function<void(LoadedHorse&&)>& visit);

// A record as read from the store, not yet interpreted: a caller reading many horses keeps only the
// reading on the store's thread and makes the LoadedHorse elsewhere (loadedHorse).
struct StoredHorse {
    HorseRecord record;
    std::optional<double> recentWeightKg; // the latest weighing within kRecentWeightDays
};
// Every record as forEachHorse reads it, stored as read.
void forEachStoredHorse(Database& db, const Date& today, const std::function<void(StoredHorse&&)>& visit);
// The record as loadHorse reads it.
LoadedHorse loadedHorse(const StoredHorse& stored, const Date& today);

} // namespace tavolin
