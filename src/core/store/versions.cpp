#include "core/store/versions.h"

#include "core/store/database.h"
#include "core/store/engine.h"

#include <string>

namespace tavolin {

namespace {

// The claim writes the counter back unchanged: the row is then the transaction's (a server's row lock, a
// data file's write lock) and a second claim of it waits, then compares with what the first one wrote.
Claim claim(Database& db, const char* table, const char* counter, std::int64_t key, std::int64_t loaded) {
    const std::string quotedTable = quoteIdentifier(table);
    const std::string quotedCounter = quoteIdentifier(counter);
    Statement take = db.prepare("UPDATE " + quotedTable + " SET " + quotedCounter + " = " + quotedCounter +
                                " WHERE \"번호\" = ?1 AND " + quotedCounter + " = ?2");
    take.bind(1, key).bind(2, loaded);
    take.step();
    if (take.changes() > 0)
        return Claim::Held;
    Statement exists = db.prepare("SELECT 1 FROM " + quotedTable + " WHERE \"번호\" = ?1");
    exists.bind(1, key);
    return exists.step() ? Claim::Moved : Claim::Gone;
}

} // namespace

Claim claimHorseFields(Database& db, std::int64_t id, std::int64_t loaded) {
    return claim(db, "개체", "버전", id, loaded);
}

Claim claimRation(Database& db, std::int64_t id, std::int64_t loaded) {
    return claim(db, "개체", "사양버전", id, loaded);
}

Claim claimFeed(Database& db, std::int64_t key, std::int64_t loaded) {
    return claim(db, "사료", "버전", key, loaded);
}

std::optional<HorseCounters> readHorseCounters(Database& db, std::int64_t id) {
    Statement select = db.prepare("SELECT \"버전\", \"사양버전\" FROM \"개체\" WHERE \"번호\" = ?1");
    select.bind(1, id);
    if (!select.step())
        return std::nullopt;
    return HorseCounters{toInt(select.column(0)), toInt(select.column(1))};
}

std::optional<std::int64_t> readFeedCounter(Database& db, std::int64_t key) {
    Statement select = db.prepare("SELECT \"버전\" FROM \"사료\" WHERE \"번호\" = ?1");
    select.bind(1, key);
    if (!select.step())
        return std::nullopt;
    return toInt(select.column(0));
}

void lockRegistration(Database& db) {
    if (db.engine().dialect() == SqlDialect::Postgres) {
        // One key for the whole stable's registrations, released by the transaction's end. The number is
        // the program's own; nothing else on a stable's database takes advisory locks.
        Statement lock = db.prepare("SELECT pg_advisory_xact_lock(7346211)");
        lock.step();
        return;
    }
    // A write that changes nothing takes the file's write lock, which a data file holds until the
    // transaction ends; a second program waits for it (the busy timeout) as it does for any write.
    db.exec("UPDATE \"개체\" SET \"버전\" = \"버전\" WHERE 0 = 1");
}

} // namespace tavolin
