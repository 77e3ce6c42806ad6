#pragma once

#include "core/store/horses.h"
#include "core/store/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;

// How a search key finds horses. The key is trimmed; when its leading number is not 0 it searches 마번
// for that number ("12" and "12번" both find number 12), otherwise 마명 for the trimmed key exactly ("0"
// and keys beginning with a letter search by name). An empty key searches nothing.
struct SearchKey {
    enum class By { Nothing, Number, Name };
    By by = By::Nothing;
    double number = 0.0; // for By::Number
    std::string name;    // for By::Name: the trimmed key
};
SearchKey searchKey(std::string_view keyText);

// 번호 of every record the key finds, in natural (table) order; empty when none matches or the key is
// empty. A key whose leading number is not 0 finds the 마번 equal to the trimmed key and, when that number
// is whole, every 마번 of digits only with its value ("41201" finds "0041201", "12번" finds "12"); any other
// key finds the 마명 or the 마번 equal to the trimmed key ("R-001"). The key is bound as a parameter, so
// apostrophes and any other characters are plain text.
std::vector<std::int64_t> findHorses(Database& db, std::string_view keyText);

// The same records with their 마명 and 마번, to name them when a key finds more than one.
using FoundHorse = HorseNames; // 마명 and 마번 as stored; "" without a 마번
std::vector<FoundHorse> findHorseRecords(Database& db, std::string_view keyText);
// "번호 3, 마명 한라, 마번 0041201" ("마번 없음" without one; no 마명 part when it is blank).
std::string horseIdentity(const FoundHorse& horse);
// "'한라'(으)로 찾은 개체가 2마리입니다. …" with one line per horse (horseIdentity): a key that finds
// several horses never picks one of them.
std::string severalHorsesMessage(std::string_view key, const std::vector<FoundHorse>& found);

// The search of the ration window: the records findHorseRecords finds (exact matches first); when there
// are none and the key searches by name, every record whose 마명 holds the trimmed key ("한라" finds
// "한라산" and "백한라"), in table order, with `partial` set.
struct HorseSearch {
    std::vector<FoundHorse> found;
    bool partial = false;
};
HorseSearch searchHorses(Database& db, std::string_view keyText);

// One entry of the horse list: its text and the record it stands for.
struct HorseListEntry {
    std::string text;
    std::int64_t id = 0;
    bool operator==(const HorseListEntry&) const = default;
};

// The horse list: one entry per record of 개체, its text the stored 마명 as it stands when it is not blank
// after trimming, else the stored 마번 as text ("" when there is none); entries of one text are each
// followed by "(번호 …, 마번 …)", so that two horses of one name can be told apart. Sorted by plain
// character-code order of the texts ("10" before "9"); equal texts stay in table order. Every record is
// listed, however many there are. A pick loads the entry's 번호, never a look-up by its text.
std::vector<HorseListEntry> horseList(Database& db);
// The entries horseList gives for these records alone (the horses a search found).
std::vector<HorseListEntry> horseListEntries(const std::vector<FoundHorse>& horses);

// The horse that already bears the number `number` in 마번, refusing it for an entry: for a new horse
// (`horse` empty) the first record in table order with that 마번; for the horse `horse` being modified,
// the first other record with it, unless the horse keeps the number it has (a file that already holds
// two horses of one number keeps working, and they can still be modified). A blank number (NULL) never
// clashes.
std::optional<NumberHolder> numberClash(Database& db, const Value& number,
                                        std::optional<std::int64_t> horse = std::nullopt);

} // namespace tavolin
