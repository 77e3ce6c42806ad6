#include "core/store/refresh.h"

#include "core/horses/birthdate.h"
#include "core/horses/horsebody.h"
#include "core/nutrition/stagepanel.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/text.h"

#include <optional>
#include <string>
#include <vector>

namespace tavolin {

namespace {
constexpr std::int64_t kGrowing = 2;
constexpr std::int64_t kResting = 0;
constexpr std::int64_t kLactating = 4;
constexpr long kAdultAfterMonths = 24;
} // namespace

RefreshResult refreshHorseAges(Database& db, const Date& today) {
    // A record the calendar moves: what is written back, and whether its saved stage is cleared.
    struct Move {
        std::int64_t number = 0;
        long age = 0;
        std::int64_t status = 0;
        Value foaling;
        bool clearSaved = false;
    };
    RefreshResult result;
    std::vector<Move> moves;
    {
        Statement select =
            db.prepare("SELECT \"번호\", \"생년월일\", \"말상태\", \"분만일\", \"사양단계\", \"마명\", "
                       "\"마번\" FROM \"개체\" ORDER BY \"번호\"");
        while (select.step()) {
            const std::int64_t number = toInt(select.column(0));
            const auto birth = parseStoredBirth(toText(select.column(1)));
            if (!birth) {
                result.skipped.push_back(number);
                continue;
            }
            // A horse of unknown age is an adult; a year only counts from July 1 of that year.
            const long age = currentAgeMonths(birth, 0, today);
            const std::int64_t storedStatus = toInt(select.column(2));
            std::int64_t status = storedStatus;
            Value foaling = select.column(3);
            bool foalingCleared = false;

            if (status == kGrowing && age > kAdultAfterMonths) {
                status = kResting;
            } else if (status == kLactating) {
                const std::string foalingText = toText(foaling);
                std::optional<Date> foalingDate = parseIsoDate(foalingText);
                if (!foalingDate && !foalingText.empty()) {
                    // Not a date: leave the record as it is rather than lose what it holds.
                    result.skipped.push_back(number);
                    continue;
                }
                const long k = foalingDate ? monthNumber(*foalingDate, today) : 0;
                if (k < 1 || k > 6) {
                    foalingCleared = foalingText != kNoDateText;
                    foaling = std::string(kNoDateText);
                    if (age > kAdultAfterMonths)
                        status = kResting;
                }
            }
            // The age alone is not written: every reader computes it from the birth date (currentAgeMonths).
            if (status == storedStatus && !foalingCleared)
                continue;
            const Value saved = select.column(4);
            const bool clearSaved = status != storedStatus && (isNull(saved) || toInt(saved) == storedStatus);
            moves.push_back({number, age, status, foaling, clearSaved});
            if (clearSaved)
                result.stageChanges.push_back({number, toText(select.column(5)), toText(select.column(6)),
                                               static_cast<int>(storedStatus), static_cast<int>(status)});
        }
    }
    if (moves.empty())
        return result;

    Transaction transaction(db);
    Statement write = db.prepare(
        "UPDATE \"개체\" SET \"월령\" = ?1, \"말상태\" = ?2, \"분만일\" = ?3, \"버전\" = \"버전\" + 1 "
        "WHERE \"번호\" = ?4");
    Statement clearSaved = db.prepare(
        "UPDATE \"개체\" SET \"사양단계\" = NULL, \"사양수준\" = NULL, \"사양버전\" = \"사양버전\" + 1 "
        "WHERE \"번호\" = ?1");
    for (const Move& move : moves) {
        write.reset();
        write.bind(1, std::int64_t{move.age}).bind(2, move.status).bind(3, move.foaling).bind(4, move.number);
        write.step();
        ++result.written;
        if (move.clearSaved) {
            clearSaved.reset();
            clearSaved.bind(1, move.number);
            clearSaved.step();
        }
    }
    transaction.commit();
    return result;
}

std::string stageChangesMessage(const std::vector<StageChange>& changes) {
    const auto stageName = [](int stage) {
        return stage >= 0 && stage < static_cast<int>(kStageNames.size())
                   ? std::string(kStageNames[static_cast<std::size_t>(stage)])
                   : std::to_string(stage);
    };
    std::string text = "달력에 따라 사양단계가 바뀐 개체가 있습니다. 사양수준은 새 단계의 기본값으로 "
                       "계산합니다. 사양을 확인하고 사양등록을 다시 하십시오.";
    for (const StageChange& change : changes) {
        text += "\n번호 " + std::to_string(change.id);
        if (!trimmed(change.name).empty())
            text += ", 마명 " + change.name;
        if (!trimmed(change.number).empty())
            text += ", 마번 " + change.number;
        text += ": " + stageName(change.from) + " → " + stageName(change.to);
    }
    return text;
}

UnreadableAddedValues findUnreadableAddedValues(Database& db) {
    UnreadableAddedValues result;
    for (const auto& feed : readFeedRecords(db))
        if (feed.badStoredValue)
            result.feeds.push_back(feed.name);
    Statement horses =
        db.prepare("SELECT \"번호\", \"체중\", \"급여횟수\", \"성별\" FROM \"개체\" ORDER BY \"번호\"");
    while (horses.step()) {
        bool bad = false;
        storedBodyWeight(horses.column(1), &bad);
        storedMealsPerDay(horses.column(2), &bad);
        storedSex(horses.column(3), &bad);
        if (bad)
            result.horses.push_back(toInt(horses.column(0)));
    }
    return result;
}

} // namespace tavolin
