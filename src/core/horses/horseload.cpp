#include "core/horses/horseload.h"

#include "core/horses/birthdate.h"
#include "core/horses/breed.h"
#include "core/horses/horsestatus.h"
#include "core/horses/weightrecords.h"
#include "core/nutrition/stagepanel.h"
#include "core/store/database.h"
#include "core/text.h"

namespace tavolin {

namespace {

// MonthNumber of a stored date; 0 when no date is recorded (or the text is not a date).
long monthOf(const std::string& stored, const Date& today) {
    const auto date = parseIsoDate(stored);
    if (!date || isNoDate(*date))
        return 0;
    return monthNumber(*date, today);
}

constexpr const char* kHorseColumns =
    "SELECT \"마명\", \"마번\", \"월령\", \"말종류\", \"생년월일\", \"말상태\", "
    "\"임신시도\", \"종부일1\", \"분만일\", \"이유일\", \"특이사항\", \"체중\", \"급여횟수\", \"성별\", "
    "\"번호\", \"사양단계\", \"사양수준\", \"마방\" FROM \"개체\"";

// A saved stage or level that is not one of the list's positions (a hand-edited file) reads as not saved.
std::optional<int> storedPosition(const Value& value, int count) {
    if (isNull(value))
        return std::nullopt;
    const std::int64_t position = toInt(value);
    if (position < 0 || position >= count || toDouble(value) != static_cast<double>(position))
        return std::nullopt;
    return static_cast<int>(position);
}

// `select` is the statement on a row, or a StoredHorse read from one.
template <typename Row> LoadedHorse readHorseRow(const Row& select, const Date& today) {
    LoadedHorse horse;
    horse.id = toInt(select.column(14));
    horse.name = toText(select.column(0));
    horse.number = toText(select.column(1));
    const std::int64_t breed = toInt(select.column(3));
    horse.breedButton = breedButtonForCode(breed);
    horse.body.weightKg = storedBodyWeight(select.column(11), &horse.badBodyValue);
    horse.body.mealsPerDay = storedMealsPerDay(select.column(12), &horse.badBodyValue);
    horse.body.sex = storedSex(select.column(13), &horse.badBodyValue);
    horse.body.stall = storedStall(select.column(17));
    const UsedWeight weight = usedBodyWeight(horse.body.weightKg, breed);
    horse.bodyWeightKg = weight.kg;
    horse.weightMeasured = weight.measured;
    const std::string birth = toText(select.column(4));
    horse.birth = birthRowFromStored(birth);
    const auto known = parseStoredBirth(birth);
    horse.birthYearOnly = known && known->known == BirthDate::Known::Year;
    horse.ageUnknown = known && known->known == BirthDate::Known::Nothing;
    horse.ageMonths = currentAgeMonths(known, static_cast<long>(toInt(select.column(2))), today);
    horse.status = static_cast<int>(toInt(select.column(5)));
    horse.savedStage = storedPosition(select.column(15), static_cast<int>(kStageNames.size()));
    horse.savedLevel = storedPosition(select.column(16), kStageOptionCount);
    horse.stage = horse.savedStage.value_or(horse.status);
    // The growth formulas need an age: a horse without one is fed as a resting adult.
    if (horse.ageUnknown && horse.stage == HorseStatus::kGrowing)
        horse.stage = HorseStatus::kResting;
    horse.pregnancyAttempt = toBool(select.column(6));
    const std::string breeding = toText(select.column(7));
    const std::string foaling = toText(select.column(8));
    horse.breeding = dateRowFromStored(breeding);
    horse.foaling = dateRowFromStored(foaling);
    horse.weaning = dateRowFromStored(toText(select.column(9)));
    if (horse.stage == HorseStatus::kPregnant)
        horse.pregnancyMonth = monthOf(breeding, today);
    if (horse.stage == HorseStatus::kLactating)
        horse.lactationMonth = monthOf(foaling, today);
    horse.savedRation = trim(toText(select.column(10)));
    return horse;
}

void addRecentWeight(Database& db, LoadedHorse& horse, const Date& today) {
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
    Statement select = db.prepare(std::string(kHorseColumns) + " WHERE \"번호\" = ?1");
    select.bind(1, id);
    if (!select.step())
        return std::nullopt;
    LoadedHorse horse = readHorseRow(select, today);
    addRecentWeight(db, horse, today);
    return horse;
}

std::vector<LoadedHorse> loadAllHorses(Database& db, const Date& today) {
    std::vector<LoadedHorse> horses;
    forEachHorse(db, today, [&horses](LoadedHorse&& horse) { horses.push_back(std::move(horse)); });
    return horses;
}

void forEachStoredHorse(Database& db, const Date& today, const std::function<void(StoredHorse&&)>& visit) {
    Statement select = db.prepare(kHorseColumns);
    const auto recent = recentWeights(db, today);
    while (select.step()) {
        StoredHorse horse;
        for (int c = 0; c < static_cast<int>(horse.columns.size()); ++c)
            horse.columns[static_cast<std::size_t>(c)] = select.column(c);
        if (const auto weight = recent.find(toInt(horse.column(14))); weight != recent.end())
            horse.recentWeightKg = weight->second;
        visit(std::move(horse));
    }
}

LoadedHorse loadedHorse(const StoredHorse& stored, const Date& today) {
    LoadedHorse horse = readHorseRow(stored, today);
    horse.recentWeightKg = stored.recentWeightKg;
    return horse;
}

void forEachHorse(Database& db, const Date& today, const std::function<void(LoadedHorse&&)>& visit) {
    Statement select = db.prepare(kHorseColumns);
    const auto recent = recentWeights(db, today); // one query, not one per horse
    while (select.step()) {
        LoadedHorse horse = readHorseRow(select, today);
        if (const auto weight = recent.find(horse.id); weight != recent.end())
            horse.recentWeightKg = weight->second;
        visit(std::move(horse));
    }
}

} // namespace tavolin
