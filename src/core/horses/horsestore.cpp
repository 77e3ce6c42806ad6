#include "core/horses/horsestore.h"

#include "core/clock.h"
#include "core/horses/horsestatus.h"
#include "core/store/database.h"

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

// Optional pregnancy fields as bound values: NULL stands for "not written" and keeps the column as it is
// through COALESCE (for a new record, its default).
Value optionalDate(const std::optional<Date>& date) {
    return date ? Value{formatIsoDate(*date)} : Value{};
}

Value optionalFlag(const std::optional<bool>& flag) {
    return flag ? Value{std::int64_t{*flag ? 1 : 0}} : Value{};
}

// Binds ?1..?11 in the column order of the two write statements below.
void bindHorse(Statement& statement, const HorseFields& fields, long age, const StatusFields& status) {
    statement.bind(1, fields.name)
        .bind(2, fields.number)
        .bind(3, storedBirthText(fields.birth))
        .bind(4, std::int64_t{age})
        .bind(5, std::int64_t{fields.breedCode})
        .bind(6, std::int64_t{status.status})
        .bind(7, optionalFlag(status.pregnancyAttempt))
        .bind(8, optionalDate(status.breeding))
        .bind(9, optionalDate(status.foaling))
        .bind(10, optionalDate(status.weaning));
}

// 월령 as stored: a horse of unknown age is stored as an adult.
long storedAgeMonths(const BirthDate& birth) {
    return birthAgeMonths(birth, today()).value_or(kUnknownAgeStoredMonths);
}

void writeBody(Database& db, std::int64_t id, const HorseBody& body) {
    Statement update = db.prepare("UPDATE \"개체\" SET \"체중\" = ?1, \"급여횟수\" = ?2, \"성별\" = ?3, "
                                  "\"마방\" = ?4 WHERE \"번호\" = ?5");
    update.bind(1, body.weightKg ? Value{std::int64_t{*body.weightKg}} : Value{})
        .bind(2, std::int64_t{body.mealsPerDay})
        .bind(3, body.sex ? Value{std::int64_t{static_cast<int>(*body.sex)}} : Value{})
        .bind(4, body.stall.empty() ? Value{} : Value{body.stall})
        .bind(5, id);
    update.step();
}

} // namespace

std::int64_t registerHorse(Database& db, const HorseFields& fields) {
    const long age = storedAgeMonths(fields.birth);
    const StatusFields status = statusOnRegister(saveInputs(fields, age));
    Transaction transaction(db);
    Statement insert = db.prepare(
        "INSERT INTO \"개체\" (\"마명\", \"마번\", \"생년월일\", \"월령\", \"말종류\", \"말상태\", "
        "\"임신시도\", \"종부일1\", \"분만일\", \"이유일\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
        "COALESCE(?7, 0), COALESCE(?8, '9999-01-01'), COALESCE(?9, '9999-01-01'), "
        "COALESCE(?10, '9999-01-01')) RETURNING \"번호\"");
    bindHorse(insert, fields, age, status);
    const std::int64_t id = toInt(insert.runReturning());
    if (fields.body)
        writeBody(db, id, *fields.body);
    transaction.commit();
    return id;
}

bool modifyHorse(Database& db, std::int64_t id, const HorseFields& fields) {
    const long age = storedAgeMonths(fields.birth);
    const StatusFields status = statusOnModify(saveInputs(fields, age), today());
    Transaction transaction(db);
    Statement update =
        db.prepare("UPDATE \"개체\" SET \"마명\" = ?1, \"마번\" = ?2, \"생년월일\" = ?3, \"월령\" = ?4, "
                   "\"말종류\" = ?5, \"말상태\" = ?6, \"임신시도\" = COALESCE(?7, \"임신시도\"), "
                   "\"종부일1\" = COALESCE(?8, \"종부일1\"), \"분만일\" = COALESCE(?9, \"분만일\"), "
                   "\"이유일\" = COALESCE(?10, \"이유일\") WHERE \"번호\" = ?11");
    bindHorse(update, fields, age, status);
    update.bind(11, id);
    update.step();
    const bool found = update.changes() > 0;
    if (found) {
        // The registry rules decide the stage a 수정 stores; a stage saved with the ration that differs
        // from it gives way, with its level, so that the horse is shown as stored.
        Statement saved = db.prepare("UPDATE \"개체\" SET \"사양단계\" = NULL, \"사양수준\" = NULL "
                                     "WHERE \"번호\" = ?1 AND \"사양단계\" IS NOT \"말상태\"");
        saved.bind(1, id);
        saved.step();
    }
    if (found && fields.body)
        writeBody(db, id, *fields.body);
    transaction.commit();
    return found;
}

bool deleteHorse(Database& db, std::int64_t id) {
    Transaction transaction(db);
    Statement remove = db.prepare("DELETE FROM \"개체\" WHERE \"번호\" = ?1");
    remove.bind(1, id);
    remove.step();
    const bool found = remove.changes() > 0;
    // The horse's history goes with it: nothing is kept that names a horse no longer there.
    if (found) {
        for (const char* table : {"사양이력", "체중기록"}) {
            Statement history =
                db.prepare(std::string("DELETE FROM ") + quoteIdentifier(table) + " WHERE \"개체\" = ?1");
            history.bind(1, id);
            history.step();
        }
    }
    transaction.commit();
    return found;
}

bool saveRation(Database& db, std::int64_t id, std::string_view rationText) {
    Transaction transaction(db);
    Statement update = db.prepare("UPDATE \"개체\" SET \"특이사항\" = ?1 WHERE \"번호\" = ?2");
    update.bind(1, std::string(rationText)).bind(2, id);
    update.step();
    const bool found = update.changes() > 0;
    transaction.commit();
    return found;
}

} // namespace tavolin
