#include "core/store/defaultcatalogue.h"

#include "core/store/catalogue.h"

#include "core/numbers.h"
#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "core/text.h"

#include <optional>
#include <stdexcept>

namespace tavolin {

std::vector<CatalogueFeed> parseFeedCatalogueCsv(std::string_view csv) {
    const auto records = readCsvRecords(csv);
    if (records.empty())
        throw std::invalid_argument("사료 목록 파일이 비어 있습니다.");

    const auto& header = records.front();
    auto find = [&](std::string_view name) -> std::size_t {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (trimmed(header[i]) == name)
                return i;
        throw std::invalid_argument("사료 목록 파일에 '" + std::string(name) + "' 열이 없습니다.");
    };
    auto findOptional = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (trimmed(header[i]) == name)
                return i;
        return std::nullopt;
    };
    const auto dryMatterColumn = findOptional("건물");
    const auto starchColumn = findOptional("전분");
    const auto priceColumn = findOptional("단가");
    const auto unknownColumn = findOptional("미분석");
    const auto dailyMaximumColumn = findOptional(kDailyMaximumColumnName);
    const std::size_t nameColumn = find("사료명");
    const std::size_t kindColumn = find("사료종류");
    std::array<std::size_t, 21> nutrientColumns{};
    for (std::size_t n = 0; n < kCatalogueNutrients.size(); ++n)
        nutrientColumns[n] = find(kCatalogueNutrients[n].column);

    std::vector<CatalogueFeed> feeds;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const auto& row = records[r];
        auto cell = [&](std::size_t column) -> std::string_view {
            return column < row.size() ? std::string_view(row[column]) : std::string_view();
        };
        CatalogueFeed feed;
        feed.name = trim(cell(nameColumn));
        if (feed.name.empty())
            continue;
        const double kind = parseAmount(cell(kindColumn));
        feed.kind = (kind == 1.0 || kind == 2.0) ? static_cast<int>(kind) : 3;
        for (std::size_t n = 0; n < nutrientColumns.size(); ++n)
            feed.nutrients[n] = parseAmount(cell(nutrientColumns[n]));
        auto optionalCell = [&](std::optional<std::size_t> column, auto read) -> std::optional<double> {
            if (!column)
                return std::nullopt;
            const std::string text(cell(*column));
            return read(Value{text}, nullptr);
        };
        feed.dryMatter = optionalCell(dryMatterColumn, storedDryMatter);
        feed.starch = optionalCell(starchColumn, storedStarch);
        feed.price = optionalCell(priceColumn, storedPrice);
        feed.dailyMaximumKg = optionalCell(dailyMaximumColumn, storedDailyMaximum);
        if (unknownColumn)
            feed.unknown = parseUnknownNutrients(cell(*unknownColumn)).unknown;
        feeds.push_back(std::move(feed));
    }
    return feeds;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

void markDeliveredFeeds(Database& db) {
    Transaction transaction(db);
    std::string sameValues;
    for (std::size_t n = 0; n < kCatalogueNutrients.size(); ++n)
        sameValues +=
            " AND " + quoteIdentifier(kCatalogueNutrients[n].column) + " = ?" + std::to_string(n + 3);
    Statement marks = db.prepare("UPDATE \"사료\" SET \"미분석\" = ?1 WHERE \"사료명\" = ?2 AND \"고정\" = 1 "
                                 "AND (\"미분석\" IS NULL OR \"미분석\" = '')");
    Statement dryMatter =
        db.prepare("UPDATE \"사료\" SET \"건물\" = ?1 WHERE \"사료명\" = ?2 AND \"고정\" = 1 "
                   "AND \"건물\" IS NULL" +
                   sameValues);
    Statement starch = db.prepare("UPDATE \"사료\" SET \"전분\" = ?1 WHERE \"사료명\" = ?2 AND \"고정\" = 1 "
                                  "AND \"전분\" IS NULL" +
                                  sameValues);
    for (const auto& feed : parseFeedCatalogueCsv(defaultFeedsCsv())) {
        marks.reset();
        marks.bind(1, formatUnknownNutrients(feed.unknown)).bind(2, feed.name);
        marks.step();
        const std::pair<Statement*, std::optional<double>> fields[] = {{&dryMatter, feed.dryMatter},
                                                                       {&starch, feed.starch}};
        for (const auto& [statement, value] : fields) {
            if (!value)
                continue;
            statement->reset();
            statement->bind(1, *value).bind(2, feed.name);
            for (std::size_t n = 0; n < feed.nutrients.size(); ++n)
                statement->bind(static_cast<int>(n + 3), feed.nutrients[n]);
            statement->step();
        }
    }
    transaction.commit();
}

void markDeliveredDailyMaximums(Database& db, std::string_view catalogueCsv) {
    Statement mark =
        db.prepare("UPDATE \"사료\" SET \"일일최대\" = ?1 WHERE \"사료명\" = ?2 AND \"고정\" = 1 "
                   "AND \"일일최대\" IS NULL");
    for (const auto& feed : parseFeedCatalogueCsv(catalogueCsv)) {
        if (!feed.dailyMaximumKg)
            continue;
        mark.reset();
        mark.bind(1, *feed.dailyMaximumKg).bind(2, feed.name);
        mark.step();
    }
}

void insertDefaultContent(Database& db) {
    Transaction transaction(db);

    std::vector<FeedEntry> delivered;
    for (const auto& feed : parseFeedCatalogueCsv(defaultFeedsCsv()))
        delivered.push_back({.name = feed.name,
                             .kind = feed.kind,
                             .nutrients = feed.nutrients,
                             .unknown = feed.unknown,
                             .dryMatter = feed.dryMatter,
                             .starch = feed.starch,
                             .price = feed.price,
                             .dailyMaximumKg = feed.dailyMaximumKg});
    insertFeedRecords(db, delivered, true);

    Statement insertHelp = db.prepare("INSERT INTO \"도움말\" (\"도움\") VALUES (?1)");
    for (const auto& line : splitLines(defaultHelpText())) {
        insertHelp.reset();
        insertHelp.bind(1, line);
        insertHelp.step();
    }
    transaction.commit();
}

void replaceVersion1Help(Database& db) {
    std::vector<std::string> stored;
    // Run on a version-1 file only, before its lines have keys: a plain scan gives them in stored order.
    Statement select = db.prepare("SELECT \"도움\" FROM \"도움말\"");
    while (select.step())
        stored.push_back(toText(select.column(0)));
    if (stored != splitLines(version1HelpText()))
        return;
    db.exec("DELETE FROM \"도움말\"");
    Statement insertHelp = db.prepare("INSERT INTO \"도움말\" (\"도움\") VALUES (?1)");
    for (const auto& line : splitLines(defaultHelpText())) {
        insertHelp.reset();
        insertHelp.bind(1, line);
        insertHelp.step();
    }
}

} // namespace tavolin
