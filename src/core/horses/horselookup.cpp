#include "core/horses/horselookup.h"

#include "core/numbers.h"
#include "core/store/horses.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tavolin {

namespace {

// A number as bound for the comparison with 마번: whole numbers as integers, so that large numbers keep
// every digit.
Value numberValue(double number) {
    if (number == std::trunc(number) && std::fabs(number) < 9.0e15)
        return std::int64_t{static_cast<std::int64_t>(number)};
    return number;
}

} // namespace

SearchKey searchKey(std::string_view keyText) {
    const std::string_view key = trimmed(keyText);
    SearchKey result;
    if (key.empty())
        return result;
    const double number = leadingNumber(key);
    if (number != 0.0) {
        result.by = SearchKey::By::Number;
        result.number = number;
    } else {
        result.by = SearchKey::By::Name;
        result.name = std::string(key);
    }
    return result;
}

std::vector<std::int64_t> findHorses(Database& db, std::string_view keyText) {
    std::vector<std::int64_t> ids;
    for (const FoundHorse& horse : findHorseRecords(db, keyText))
        ids.push_back(horse.id);
    return ids;
}

std::vector<FoundHorse> findHorseRecords(Database& db, std::string_view keyText) {
    const SearchKey key = searchKey(keyText);
    if (key.by == SearchKey::By::Nothing)
        return {};
    // A key that begins with a number finds the 마번 typed so, and when that number is whole, every 마번 of
    // digits only with its value ("41201" and "41201번" find "0041201"); any other key finds the 마명 or the
    // 마번 ("R-001") equal to it.
    const std::string typed(trimmed(keyText));
    const bool byNumber = key.by == SearchKey::By::Number;
    const bool whole = byNumber && key.number == std::trunc(key.number) && std::fabs(key.number) < 1.0e15;
    return readHorsesMatching(db, typed, whole ? numberValue(key.number) : Value{}, !byNumber);
}

std::string horseIdentity(const FoundHorse& horse) {
    std::string text = "번호 " + std::to_string(horse.id);
    if (!trimmed(horse.name).empty())
        text += ", 마명 " + horse.name;
    text += trimmed(horse.number).empty() ? ", 마번 없음" : ", 마번 " + horse.number;
    return text;
}

std::string severalHorsesMessage(std::string_view key, const std::vector<FoundHorse>& found) {
    std::string text = "'" + std::string(trimmed(key)) + "'(으)로 찾은 개체가 " +
                       std::to_string(found.size()) + "마리입니다. 번호나 마번으로 하나를 고르십시오:";
    for (const FoundHorse& horse : found)
        text += "\n  " + horseIdentity(horse);
    return text;
}

HorseSearch searchHorses(Database& db, std::string_view keyText) {
    HorseSearch search;
    search.found = findHorseRecords(db, keyText);
    if (!search.found.empty() || searchKey(keyText).by != SearchKey::By::Name)
        return search;
    search.found = readHorsesNamedLike(db, std::string(trimmed(keyText)));
    search.partial = true;
    return search;
}

std::vector<HorseListEntry> horseListEntries(const std::vector<FoundHorse>& horses) {
    std::vector<HorseListEntry> entries;
    std::map<std::int64_t, std::string> numbers;
    for (const FoundHorse& horse : horses) {
        numbers[horse.id] = horse.number;
        entries.push_back({trimmed(horse.name).empty() ? horse.number : horse.name, horse.id});
    }
    // std::string compares as unsigned bytes, which for UTF-8 is the order of the character codes.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HorseListEntry& a, const HorseListEntry& b) { return a.text < b.text; });
    // Entries of one text cannot be told apart by it: each says which record it is.
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j].text == entries[i].text)
            ++j;
        if (j - i > 1)
            for (std::size_t k = i; k < j; ++k)
                entries[k].text +=
                    " (" + horseIdentity(FoundHorse{entries[k].id, "", numbers[entries[k].id]}) + ")";
        i = j;
    }
    return entries;
}

std::vector<HorseListEntry> horseList(Database& db) {
    return horseListEntries(readAllHorseNames(db));
}

std::optional<NumberHolder> numberClash(Database& db, const Value& number,
                                        std::optional<std::int64_t> horse) {
    if (isNull(number))
        return std::nullopt;
    if (horse && horseHasNumber(db, *horse, number))
        return std::nullopt;
    return firstHorseWithNumber(db, number, horse);
}

} // namespace tavolin
