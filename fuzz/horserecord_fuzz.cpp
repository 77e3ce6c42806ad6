// A horse record as another program or a damaged file may have left it in 개체: every column any text
// or number. The record goes through what the program does with stored records: the start-up refresh,
// loading it into the ration window's fields, the stage panel and the requirement engine.
// Input: the column values 마명 … 특이사항, then 측정일 and 체중 of one weighing, separated by NUL bytes;
// SQLite's column affinity turns texts that read as numbers into numbers, as it would for a file written
// elsewhere. The weighing stands beside a recent one the program wrote.
#include "core/dates.h"
#include "core/horses/horseload.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/stagepanel.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "core/store/schema.h"
#include "fuzzcheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace tavolin;

constexpr Date kToday{std::chrono::year{2026}, std::chrono::May, std::chrono::day{15}};

Database& store() {
    static std::unique_ptr<Database> db = [] {
        auto created = std::make_unique<Database>(":memory:", Database::Mode::ReadWriteCreate);
        createSchema(*created);
        return created;
    }();
    return *db;
}

int clampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool isChooseOrBoxes(const DateRowTexts& row) {
    return row == chooseRow() || (row.year.size() <= 4 && row.month.size() <= 2 && row.day.size() <= 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr int kColumns = 13;
    constexpr int kHorseColumns = 11;
    std::string fields[kColumns];
    std::size_t start = 0;
    for (auto& field : fields) {
        if (start > input.size())
            break;
        const std::size_t end = std::min(input.find('\0', start), input.size());
        field = std::string(input.substr(start, end - start));
        start = end + 1;
    }

    Database& db = store();
    db.exec("DELETE FROM \"체중기록\"");
    db.exec("DELETE FROM \"개체\"");
    Statement insert =
        db.prepare("INSERT INTO \"개체\" (\"마명\", \"마번\", \"말종류\", \"생년월일\", \"월령\", "
                   "\"말상태\", \"임신시도\", \"종부일1\", \"분만일\", \"이유일\", \"특이사항\") "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) RETURNING \"번호\"");
    for (int c = 0; c < kHorseColumns; ++c)
        insert.bind(c + 1, fields[c]);
    const std::int64_t id = toInt(insert.runReturning());
    Statement weighings = db.prepare("INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\") VALUES "
                                     "(?1, '2026-05-01', 480), (?1, ?2, ?3)");
    weighings.bind(1, id).bind(2, fields[11]).bind(3, fields[12]);
    weighings.step();

    // The start-up refresh writes the record only when the calendar moves it, or leaves it alone as
    // unreadable; what it moved stays moved, so a second start on the same day writes nothing.
    const RefreshResult refreshed = refreshHorseAges(db, kToday);
    FUZZ_CHECK(refreshed.written + static_cast<int>(refreshed.skipped.size()) <= 1);
    FUZZ_CHECK(refreshHorseAges(db, kToday).written == 0);

    const auto horse = loadHorse(db, id, kToday);
    FUZZ_CHECK(horse.has_value());
    // The recent weight read with the record is the one the whole stable's read judges row by row.
    std::optional<double> wholeStable;
    forEachHorse(db, kToday, [&](LoadedHorse&& each) { wholeStable = each.recentWeightKg; });
    FUZZ_CHECK(horse->recentWeightKg == wholeStable);
    FUZZ_CHECK(horse->breedButton >= 0 && horse->breedButton <= 2);
    FUZZ_CHECK(horse->bodyWeightKg == 300 || horse->bodyWeightKg == 350 || horse->bodyWeightKg == 580);
    FUZZ_CHECK(isChooseOrBoxes(horse->birth) || fields[3].size() >= 10);
    for (const DateRowTexts* row : {&horse->breeding, &horse->foaling, &horse->weaning})
        (void)readDateRow(*row);
    (void)readDateRow(horse->birth);

    // What the ration window computes for the loaded horse, for every option button.
    const int stage = horse->status >= 0 && horse->status <= 5 ? horse->status : kNoStage;
    const int age = clampToInt(horse->ageMonths);
    const StagePanelSetting panel = stagePanelSetting(stage, age);
    FUZZ_CHECK(panel.picture >= 1 && panel.picture <= 6);
    FUZZ_CHECK(!panel.selected || (*panel.selected >= 0 && *panel.selected < kStageOptionCount));
    RequirementState state;
    for (int option = 0; option < kStageOptionCount; ++option) {
        const RequirementInputs inputs{.stage = horse->status,
                                       .option = option,
                                       .bodyWeightKg = horse->bodyWeightKg,
                                       .ageMonths = age,
                                       .pregnancyMonth = clampToInt(horse->pregnancyMonth.value_or(0)),
                                       .lactationMonth = clampToInt(horse->lactationMonth.value_or(0))};
        computeRequirements(inputs, state);
        // Only a wildly out-of-range age or month may take the figures past what a double holds.
        if (std::abs(static_cast<long long>(age)) < 100000 && std::abs(inputs.pregnancyMonth) < 100000 &&
            std::abs(inputs.lactationMonth) < 100000)
            for (const double value : state.requirement)
                FUZZ_CHECK(std::isfinite(value));
    }
    return 0;
}
