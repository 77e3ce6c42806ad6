#pragma once

#include "core/dates.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavolin {

class Database;

// A horse whose shown stage the calendar changed: the stage saved with its ration (or its 말상태) before and
// after.
struct StageChange {
    std::int64_t id = 0;
    std::string name;   // 마명 as stored
    std::string number; // 마번 as stored
    int from = 0;
    int to = 0;
    bool operator==(const StageChange&) const = default;
};

// "달력에 따라 사양단계가 바뀐 개체가 있습니다. …": one line per horse (번호, 마명, 마번, old → new stage),
// for the start-up to say once.
std::string stageChangesMessage(const std::vector<StageChange>& changes);

struct RefreshResult {
    int written = 0;                       // records written back: those the calendar moved
    std::vector<std::int64_t> skipped;     // 번호 of records whose dates could not be read; left untouched
    std::vector<StageChange> stageChanges; // in table order
};

// Start-up refresh: growing horses past 24 months (age from the birth date as currentAgeMonths counts it)
// made resting, lactating mares outside months 1 to 6 of lactation without foaling date (resting past 24
// months). When such a move changes the stage the horse is shown with (the stage saved with its ration
// was the old 말상태, or none was saved), the saved stage and level are cleared, so that the horse shows its
// new stage at that stage's default level, and the change is listed; a stage the user saved that differs
// from 말상태 is the user's choice and stays. Only the moved records are written (with their 월령 of
// today), all in one transaction, and none is begun when nothing moves: ages are computed whenever a
// horse is read, so an unmoved record needs no write. The change is thus found, and said, once.
RefreshResult refreshHorseAges(Database& db, const Date& today);

// Records whose added columns (사료: 건물, 전분, 단가, 미분석; 개체: 체중, 급여횟수, 성별) hold a value the
// program cannot use (not a number, out of range, an unknown nutrient name), as a hand-edited file may.
// Such values are read as unknown (or the default) and left as stored; the start-up says so once.
struct UnreadableAddedValues {
    std::vector<std::string> feeds;   // 사료명 of each such feed, in table order
    std::vector<std::int64_t> horses; // 번호 of each such horse
    bool empty() const { return feeds.empty() && horses.empty(); }
};
UnreadableAddedValues findUnreadableAddedValues(Database& db);

} // namespace tavolin
