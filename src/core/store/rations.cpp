#include "core/store/rations.h"

#include "core/store/database.h"

namespace tavolin {

namespace {

Value optionalInt(const std::optional<int>& value) {
    return value ? Value{std::int64_t{*value}} : Value{};
}

} // namespace

std::string_view savedRationColumn() {
    return "\"특이사항\"";
}

std::vector<SavedRation> readSavedRations(Database& db) {
    Statement select =
        db.prepare("SELECT \"번호\", \"특이사항\" FROM \"개체\" WHERE \"특이사항\" IS NOT NULL "
                   "AND \"특이사항\" <> '' ORDER BY rowid");
    std::vector<SavedRation> rations;
    while (select.step())
        rations.push_back({toInt(select.column(0)), toText(select.column(1))});
    return rations;
}

bool writeSavedRation(Database& db, std::int64_t horseId, std::string_view text,
                      const std::optional<RationStage>& stage) {
    if (!stage) {
        Statement update = db.prepare("UPDATE \"개체\" SET \"특이사항\" = ?1 WHERE \"번호\" = ?2");
        update.bind(1, std::string(text)).bind(2, horseId);
        update.step();
        return update.changes() > 0;
    }
    Statement update =
        db.prepare("UPDATE \"개체\" SET \"특이사항\" = ?1, \"사양단계\" = ?2, \"사양수준\" = ?3 "
                   "WHERE \"번호\" = ?4");
    update.bind(1, std::string(text))
        .bind(2, optionalInt(stage->stage))
        .bind(3, optionalInt(stage->level))
        .bind(4, horseId);
    update.step();
    return update.changes() > 0;
}

void clearSavedStageUnlessStatus(Database& db, std::int64_t horseId) {
    Statement saved = db.prepare("UPDATE \"개체\" SET \"사양단계\" = NULL, \"사양수준\" = NULL "
                                 "WHERE \"번호\" = ?1 AND \"사양단계\" IS NOT \"말상태\"");
    saved.bind(1, horseId);
    saved.step();
}

} // namespace tavolin
