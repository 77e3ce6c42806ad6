#pragma once
// Two programs on one stable: the counters a horse's fields (개체.버전), its saved ration (개체.사양버전) and
// a feed (사료.버전) carry, and the lock under which a new 마번 or feed name is checked and written. A write
// that names the counter its data was loaded with claims the record first, in its own transaction: the
// claim and the write are one, so two programs cannot both pass the check.

#include <cstdint>
#include <optional>

namespace tavolin {

class Database;

// What a claim found.
enum class Claim {
    Held,  // the counter is still the one loaded; the record stays taken until the transaction ends
    Moved, // another write raised it since the load; nothing written
    Gone,  // there is no such record any more
};

// What a save that names the counter its data was loaded with did.
enum class CheckedWrite {
    Written,
    ChangedElsewhere, // another program wrote the record since it was loaded; nothing written
    Gone,             // the record is no longer stored; nothing written
};

// Claims the fields of horse `id` (개체.버전), its saved ration (개체.사양버전) or the feed `key` (사료.버전)
// for a write when the counter is still `loaded`. Call it first inside the write's transaction: a server
// waits here for another program's write of the same record to end and then sees its counter, a data file for
// the other's whole write. Throws StoreError.
Claim claimHorseFields(Database& db, std::int64_t id, std::int64_t loaded);
Claim claimRation(Database& db, std::int64_t id, std::int64_t loaded);
Claim claimFeed(Database& db, std::int64_t key, std::int64_t loaded);

// The counters as stored now; empty for a record that is not there. Throws StoreError.
struct HorseCounters {
    std::int64_t fields = 0; // 개체.버전
    std::int64_t ration = 0; // 개체.사양버전
};
std::optional<HorseCounters> readHorseCounters(Database& db, std::int64_t id);
std::optional<std::int64_t> readFeedCounter(Database& db, std::int64_t key);

// Makes the calling transaction the only one between its check for a taken 마번 or feed name and its
// write of a new one, until it ends: another program registering at the same moment waits here and then
// sees the first one's record. Call it first inside the transaction (a data file cannot wait for a lock
// a transaction takes after reading). Throws StoreError.
void lockRegistration(Database& db);

} // namespace tavolin
