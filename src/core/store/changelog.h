#pragma once
// Who changed what: the table 변경기록, written by triggers of the database itself on 개체, 사료, 사양구성
// and 체중기록, so that every write is logged whichever program or command made it.
//
// A row names when (local time, "YYYY-MM-DD HH:MM:SS": the program's clock on a data file, the server's
// on a server), who (the OS login on a data file, the server login on a server), what (대상: the table)
// and which (키: the row's key; for 사양구성 the horse's 번호), and 내용:
// - a change: the changed columns as "열: 이전 → 이후" joined by "; " (the write counters left out; a write
//   that changes nothing is not logged);
// - an addition or a deletion: "추가 (…)" or "삭제 (…)" with the row's main fields as "열: 값";
// - a saved ration: one row per horse and transaction, "사양: 이전 → 이후", each side the feeds in slot
//   order as "사료명 투입량" joined by ", " (a feed no longer in the catalogue as "#번호"), or "(없음)".
// A missing value reads "(없음)".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;

// The log's texts for a value that is not there and a ration without feeds.
inline constexpr std::string_view kNoValueText = "(없음)";

// The channel a server announces every committed write of 개체, 사료, 사양구성 and 체중기록 on (NOTIFY, sent
// at commit), with the payload "table key": the row's 번호, for 사양구성 and 체중기록 the horse's. A data
// file announces nothing.
inline constexpr std::string_view kChangeNoticeChannel = "tavolin";

// Creates the triggers (and on a server their functions) that write 변경기록 and announce the writes,
// replacing any there are;
// the table itself must exist. Throws StoreError.
void createChangeLogTriggers(Database& db);

// When, by whom and how an object last changed.
struct ChangeStamp {
    std::string user;
    std::string when; // "YYYY-MM-DD HH:MM:SS"
    std::string text; // 내용
};

// The newest log row of object `key` of table `target` ("개체", "사료", "사양구성", "체중기록"); empty when
// there is none. Throws StoreError.
std::optional<ChangeStamp> readLastChange(Database& db, std::string_view target, std::int64_t key);

// The line a question about a save made elsewhere names it with: "이 화면에 불러온 뒤 다른 곳에서
// 저장했습니다: 누가, 언제" from the newest log row of `key` in `target`; without one (or when the log
// cannot be read), the sentence without who and when. Never throws.
std::string changedElsewhereLine(Database& db, std::string_view target, std::int64_t key);

// One row of the log.
struct ChangeRecord {
    std::int64_t number = 0;
    std::string when;
    std::string user;
    std::string target;
    std::string key;
    std::string text;
    bool operator==(const ChangeRecord&) const = default;
};

// Every log row, oldest first. Throws StoreError.
std::vector<ChangeRecord> readChangeLog(Database& db);

} // namespace tavolin
