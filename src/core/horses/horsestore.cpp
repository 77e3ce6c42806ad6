#include "core/horses/horsestore.h"

#include "core/clock.h"
#include "core/horses/horsestatus.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/rations.h"

#include <string>

namespace tavolin {

namespace {

SaveInputs saveInputs(const HorseFields& fields, long age) {
    return SaveInputs{.ageMonths = age,
                      .pregnancyAttempt = fields.pregnancyAttempt,
                      .stagePosition = fields.stagePosition,
                      .breeding = fields.breeding,
                      .foaling = fields.foaling,
                      .weaning = fields.weaning};
}

// The registry fields as stored. An empty pregnancy field is not written: the record keeps what it holds
// (a new one, its default).
HorseRegistryFields registryFields(const HorseFields& fields, long age, const StatusFields& status) {
    const auto date = [](const std::optional<Date>& d) {
        return d ? std::optional<std::string>{formatIsoDate(*d)} : std::nullopt;
    };
    return HorseRegistryFields{.name = fields.name,
                               .number = fields.number,
                               .birth = storedBirthText(fields.birth),
                               .ageMonths = age,
                               .breedCode = fields.breedCode,
                               .status = status.status,
                               .pregnancyAttempt = status.pregnancyAttempt,
                               .breeding = date(status.breeding),
                               .foaling = date(status.foaling),
                               .weaning = date(status.weaning)};
}

// 월령 as stored: a horse of unknown age is stored as an adult.
long storedAgeMonths(const BirthDate& birth) {
    return birthAgeMonths(birth, today()).value_or(kUnknownAgeStoredMonths);
}

void writeBody(Database& db, std::int64_t id, const HorseBody& body) {
    writeHorseBody(
        db, id,
        HorseBodyFields{.weightKg = body.weightKg,
                        .mealsPerDay = body.mealsPerDay,
                        .sex = body.sex ? std::optional<int>{static_cast<int>(*body.sex)} : std::nullopt,
                        .stall = body.stall});
}

} // namespace

std::int64_t registerHorse(Database& db, const HorseFields& fields) {
    const long age = storedAgeMonths(fields.birth);
    const StatusFields status = statusOnRegister(saveInputs(fields, age));
    Transaction transaction(db);
    const std::int64_t id = insertHorseRecord(db, registryFields(fields, age, status));
    if (fields.body)
        writeBody(db, id, *fields.body);
    transaction.commit();
    return id;
}

namespace {

// 수정's writes, inside the caller's transaction.
bool writeModifiedHorse(Database& db, std::int64_t id, const HorseFields& fields) {
    const long age = storedAgeMonths(fields.birth);
    const StatusFields status = statusOnModify(saveInputs(fields, age), today());
    const bool found = updateHorseRecord(db, id, registryFields(fields, age, status));
    // The registry rules decide the stage a 수정 stores; a stage saved with the ration that differs from
    // it gives way, with its level, so that the horse is shown as stored.
    if (found)
        clearSavedStageUnlessStatus(db, id);
    if (found && fields.body)
        writeBody(db, id, *fields.body);
    return found;
}

} // namespace

bool modifyHorse(Database& db, std::int64_t id, const HorseFields& fields) {
    Transaction transaction(db);
    const bool found = writeModifiedHorse(db, id, fields);
    transaction.commit();
    return found;
}

CheckedWrite modifyLoadedHorse(Database& db, std::int64_t id, const HorseFields& fields,
                               std::int64_t loadedVersion) {
    Transaction transaction(db);
    const Claim claim = claimHorseFields(db, id, loadedVersion);
    if (claim != Claim::Held)
        return claim == Claim::Moved ? CheckedWrite::ChangedElsewhere : CheckedWrite::Gone;
    writeModifiedHorse(db, id, fields);
    transaction.commit();
    return CheckedWrite::Written;
}

bool deleteHorse(Database& db, std::int64_t id) {
    Transaction transaction(db);
    const bool found = deleteHorseRecord(db, id);
    transaction.commit();
    return found;
}

bool saveRation(Database& db, std::int64_t id, std::string_view rationText) {
    Transaction transaction(db);
    const bool found = writeSavedRation(db, id, rationText);
    transaction.commit();
    return found;
}

} // namespace tavolin
