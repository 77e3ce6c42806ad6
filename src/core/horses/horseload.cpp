#include "core/horses/horseload.h"

#include "core/horses/birthdate.h"
#include "core/horses/breed.h"
#include "core/horses/horsestatus.h"
#include "core/horses/weightrecords.h"
#include "core/nutrition/stagepanel.h"
#include "core/text.h"

#include <cmath>

namespace tavolin {

namespace {

// MonthNumber of a stored date; 0 when no date is recorded (or the text is not a date).
long monthOf(const std::string& stored, const Date& today) {
    const auto date = parseIsoDate(stored);
    if (!date || isNoDate(*date))
        return 0;
    return monthNumber(*date, today);
}

// A saved stage or level that is not one of the list's positions (a hand-edited file) reads as not saved.
std::optional<int> storedPosition(const Value& value, int count) {
    if (isNull(value))
        return std::nullopt;
    const std::int64_t position = toInt(value);
    if (position < 0 || position >= count || toDouble(value) != static_cast<double>(position))
        return std::nullopt;
    return static_cast<int>(position);
}

// The record as the ration window shows it.
LoadedHorse readHorseRow(const HorseRecord& row, const Date& today) {
    LoadedHorse horse;
    horse.id = row.id;
    horse.name = toText(row.name);
    horse.number = toText(row.number);
    const std::int64_t breed = toInt(row.breed);
    horse.breedButton = breedButtonForCode(breed);
    horse.body.weightKg = storedBodyWeight(row.bodyWeight, &horse.badBodyValue);
    horse.body.mealsPerDay = storedMealsPerDay(row.mealsPerDay, &horse.badBodyValue);
    horse.body.sex = storedSex(row.sex, &horse.badBodyValue);
    horse.body.stall = storedStall(row.stall);
    const UsedWeight weight = usedBodyWeight(horse.body.weightKg, breed);
    horse.bodyWeightKg = weight.kg;
    horse.weightMeasured = weight.measured;
    const std::string birth = toText(row.birth);
    horse.birth = birthRowFromStored(birth);
    const auto known = parseStoredBirth(birth);
    horse.birthYearOnly = known && known->known == BirthDate::Known::Year;
    horse.ageUnknown = known && known->known == BirthDate::Known::Nothing;
    horse.ageMonths = currentAgeMonths(known, static_cast<long>(toInt(row.ageMonths)), today);
    horse.status = static_cast<int>(toInt(row.status));
    horse.savedStage = storedPosition(row.savedStage, static_cast<int>(kStageNames.size()));
    horse.savedLevel = storedPosition(row.savedLevel, kStageOptionCount);
    horse.stage = horse.savedStage.value_or(horse.status);
    // The growth formulas need an age: a horse without one is fed as a resting adult.
    if (horse.ageUnknown && horse.stage == HorseStatus::kGrowing)
        horse.stage = HorseStatus::kResting;
    horse.pregnancyAttempt = toBool(row.pregnancyAttempt);
    const std::string breeding = toText(row.breeding);
    const std::string foaling = toText(row.foaling);
    horse.breeding = dateRowFromStored(breeding);
    horse.foaling = dateRowFromStored(foaling);
    horse.weaning = dateRowFromStored(toText(row.weaning));
    if (horse.stage == HorseStatus::kPregnant)
        horse.pregnancyMonth = monthOf(breeding, today);
    if (horse.stage == HorseStatus::kLactating)
        horse.lactationMonth = monthOf(foaling, today);
    horse.savedRation = trim(row.savedRation);
    horse.version = row.version;
    horse.rationVersion = row.rationVersion;
    return horse;
}

// The recent weight from the weighing read with the record. The statement picks the latest 측정일 as text,
// which is the latest date when every date of the horse is written in full and the picked one reads;
// otherwise its records are read and judged one by one, as the whole stable's are.
void addRecentWeight(Database& db, const HorseRecord& row, LoadedHorse& horse, const Date& today) {
    if (row.oddWeighingDates == 0) {
        if (isNull(row.weighedOn))
            return;
        const double weight = toDouble(row.weighedKg);
        if (parseIsoDate(toText(row.weighedOn)) && std::isfinite(weight)) {
            horse.recentWeightKg = weight;
            return;
        }
    }
    if (const auto record = recentWeightRecord(db, horse.id, today))
        horse.recentWeightKg = record->weightKg;
}

} // namespace

int levelOnLoad(int stage, long ageMonths, std::optional<int> savedLevel) {
    const StagePanelSetting setting = stagePanelSetting(stage, static_cast<int>(ageMonths));
    if (savedLevel && setting.visible[static_cast<std::size_t>(*savedLevel)])
        return *savedLevel;
    return setting.selected.value_or(0);
}

std::optional<LoadedHorse> loadHorse(Database& db, std::int64_t id, const Date& today) {
    const auto row = readHorseRecord(
        db, id, WeighingWindow{formatIsoDate(recentWeightSince(today)), formatIsoDate(today)});
    if (!row)
        return std::nullopt;
    LoadedHorse horse = readHorseRow(*row, today);
    addRecentWeight(db, *row, horse, today);
    return horse;
}

std::vector<LoadedHorse> loadAllHorses(Database& db, const Date& today) {
    std::vector<LoadedHorse> horses;
    forEachHorse(db, today, [&horses](LoadedHorse&& horse) { horses.push_back(std::move(horse)); });
    return horses;
}

void forEachStoredHorse(Database& db, const Date& today, const std::function<void(StoredHorse&&)>& visit) {
    const auto recent = recentWeights(db, today);
    forEachHorseRecord(db, [&](HorseRecord&& row) {
        StoredHorse horse;
        if (const auto weight = recent.find(row.id); weight != recent.end())
            horse.recentWeightKg = weight->second;
        horse.record = std::move(row);
        visit(std::move(horse));
    });
}

LoadedHorse loadedHorse(const StoredHorse& stored, const Date& today) {
    LoadedHorse horse = readHorseRow(stored.record, today);
    horse.recentWeightKg = stored.recentWeightKg;
    return horse;
}

void forEachHorse(Database& db, const Date& today, const std::function<void(LoadedHorse&&)>& visit) {
    const auto recent = recentWeights(db, today); // one query, not one per horse
    forEachHorseRecord(db, [&](HorseRecord&& row) {
        LoadedHorse horse = readHorseRow(row, today);
        if (const auto weight = recent.find(horse.id); weight != recent.end())
            horse.recentWeightKg = weight->second;
        visit(std::move(horse));
    });
}

} // namespace tavolin
