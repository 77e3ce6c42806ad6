#include "core/store/rations.h"

#include "core/nutrition/rationtext.h"
#include "core/store/database.h"

#include <limits>
#include <string>

namespace tavolin {

namespace {

Value optionalInt(const std::optional<int>& value) {
    return value ? Value{std::int64_t{*value}} : Value{};
}

// Appends one row of 사양구성 (feed key, amount) to a saved ration text.
void appendEntry(std::string& text, const Statement& row, int feedColumn) {
    text += std::to_string(toInt(row.column(feedColumn)));
    text += '/';
    text += toText(row.column(feedColumn + 1));
    text += ';';
}

} // namespace

std::string savedRationColumn(SqlDialect dialect) {
    // One horse's rows joined in slot order. SQLite's aggregate takes no ORDER BY here, and its rows come
    // in slot order because the table is kept in key order (horse, then slot).
    if (dialect == SqlDialect::Sqlite)
        return "(SELECT group_concat(\"사료\" || '/' || \"투입량\" || ';', '') FROM \"사양구성\" "
               "WHERE \"사양구성\".\"개체\" = \"개체\".\"번호\")";
    return "(SELECT string_agg(\"사료\" || '/' || \"투입량\" || ';', '' ORDER BY \"순서\") FROM \"사양구성\" "
           "WHERE \"사양구성\".\"개체\" = \"개체\".\"번호\")";
}

std::vector<SavedRation> readSavedRations(Database& db) {
    // One pass over the rows in key order, joined here: the engine's string aggregate costs several times
    // the scan, and its name and ordering differ between engines.
    Statement select = db.prepare("SELECT \"개체\", \"사료\", \"투입량\" FROM \"사양구성\" "
                                  "ORDER BY \"개체\", \"순서\"");
    std::vector<SavedRation> rations;
    while (select.step()) {
        const std::int64_t horse = toInt(select.column(0));
        if (rations.empty() || rations.back().horseId != horse)
            rations.push_back({horse, {}});
        appendEntry(rations.back().text, select, 1);
    }
    return rations;
}

bool writeSavedRation(Database& db, std::int64_t horseId, std::string_view text,
                      const std::optional<RationStage>& stage) {
    Statement update =
        stage ? db.prepare("UPDATE \"개체\" SET \"사양버전\" = \"사양버전\" + 1, \"사양단계\" = ?2, "
                           "\"사양수준\" = ?3 WHERE \"번호\" = ?1")
              : db.prepare("UPDATE \"개체\" SET \"사양버전\" = \"사양버전\" + 1 WHERE \"번호\" = ?1");
    update.bind(1, horseId);
    if (stage)
        update.bind(2, optionalInt(stage->stage)).bind(3, optionalInt(stage->level));
    update.step();
    if (update.changes() == 0)
        return false;
    deleteSavedRation(db, horseId);
    // Keys read as indexes without a bound; one that names no feed is left out by the INSERT itself.
    const ParsedRation entries = parseRationText(text, std::numeric_limits<int>::max());
    Statement insert = db.prepare("INSERT INTO \"사양구성\" (\"개체\", \"사료\", \"순서\", \"투입량\") "
                                  "SELECT ?1, ?2, ?3, ?4 WHERE EXISTS "
                                  "(SELECT 1 FROM \"사료\" WHERE \"번호\" = ?2)");
    std::int64_t slot = 0;
    for (const RationEntry& entry : entries.entries) {
        insert.reset();
        insert.bind(1, horseId).bind(2, std::int64_t{entry.index}).bind(3, slot).bind(4, entry.amount);
        insert.step();
        slot += insert.changes();
    }
    return true;
}

void clearSavedStageUnlessStatus(Database& db, std::int64_t horseId) {
    Statement saved = db.prepare("UPDATE \"개체\" SET \"사양단계\" = NULL, \"사양수준\" = NULL, "
                                 "\"사양버전\" = \"사양버전\" + 1 "
                                 "WHERE \"번호\" = ?1 AND \"사양단계\" IS DISTINCT FROM \"말상태\"");
    saved.bind(1, horseId);
    saved.step();
}

int countRationsFeeding(Database& db, std::int64_t feedKey) {
    Statement count = db.prepare("SELECT count(DISTINCT \"개체\") FROM \"사양구성\" WHERE \"사료\" = ?1");
    count.bind(1, feedKey);
    return count.step() ? static_cast<int>(toInt(count.column(0))) : 0;
}

int removeFeedFromRations(Database& db, std::int64_t feedKey) {
    Statement raise = db.prepare("UPDATE \"개체\" SET \"사양버전\" = \"사양버전\" + 1 WHERE \"번호\" IN "
                                 "(SELECT \"개체\" FROM \"사양구성\" WHERE \"사료\" = ?1)");
    raise.bind(1, feedKey);
    raise.step();
    Statement remove = db.prepare("DELETE FROM \"사양구성\" WHERE \"사료\" = ?1");
    remove.bind(1, feedKey);
    remove.step();
    return static_cast<int>(raise.changes());
}

void deleteSavedRation(Database& db, std::int64_t horseId) {
    Statement remove = db.prepare("DELETE FROM \"사양구성\" WHERE \"개체\" = ?1");
    remove.bind(1, horseId);
    remove.step();
}

} // namespace tavolin
