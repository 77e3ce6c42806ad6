/*
 * Writes the feed catalogue and a blank template as CSV and brings a CSV file back in through
 * three steps that must run in order: readFeedImportCsv matches headings and checks every row,
 * planFeedImport sorts each checked row against the catalogue by exact name, and applyFeedImport
 * carries the plan out in one transaction. Headings are compared through headingKey, so a file may
 * use either the nutrient column codes written by the export or the names with units written by
 * the template. Empty nutrient cells mean "not analysed" both ways, so an exported catalogue reads
 * back with the same marks.
 */
#include "core/feeds/feedcsv.h"

#include "core/csv.h"
#include "core/nutrition/nutrients.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/versions.h"
#include "core/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tavolin {

namespace {

// Shortest fixed-point text that reads back as the same double.
std::string numberText(double value) {
    // A double in fixed notation needs at most 309 integer digits plus sign and fraction, so 400
    // characters always hold the result of to_chars without precision, which is the shortest text
    // that reads back exactly.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "티모시" is 9 bytes but 3
// characters, which is what kMaxFeedNameCharacters limits.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// A heading compared without blanks and line breaks and without letter case, so that "가소화에너지
// (Mcal/kg)" as the grid shows it and "가소화에너지(mcal/kg)" are the same heading.
std::string headingKey(std::string_view heading) {
    // Only space, tab, CR and LF are dropped and only ASCII letters are lowered; Hangul passes
    // through unchanged.
    std::string key;
    for (const char c : csvCellText(heading)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

// The headings a column is known by: its code in the file, and the name (with and without its unit) that
// the feed window shows.
std::vector<std::string> headingKeys(std::initializer_list<std::string_view> names, std::string_view unit) {
    std::vector<std::string> keys;
    for (const auto name : names) {
        keys.push_back(headingKey(name));
        // A non-empty unit must carry one bracket at each end, since the unbracketed form cuts its
        // first and last character: "건물" with "(%)" gives the keys "건물", "건물(%)" and "건물%".
        if (!unit.empty()) {
            keys.push_back(headingKey(std::string(name) + std::string(unit)));
            // The unit without its brackets too: "칼슘 g/kg".
            keys.push_back(headingKey(std::string(name) + std::string(unit.substr(1, unit.size() - 2))));
        }
    }
    return keys;
}

// The 사료종류 cell: the code 1, 2 or 3, or the kind's name.
std::optional<int> kindCell(std::string_view cell) {
    const std::string text = csvCellText(cell);
    // A number is tried first and only 1, 2 or 3 count; 1.5 or 4 fall through to the name check
    // and are refused there.
    if (const auto code = csvCellNumber(text); code && (*code == 1 || *code == 2 || *code == 3))
        return static_cast<int>(*code);
    // Going through headingKey lets "농후 사료" match as 2.
    const std::string key = headingKey(text);
    if (key == "조사료")
        return 1;
    if (key == "농후사료")
        return 2;
    // "보충제" is accepted as another name for code 3, as the refusal message offers it.
    if (key == "기타사료" || key == "보충제")
        return 3;
    return std::nullopt;
}

// The name is not compared: callers already grouped records by exact name. Values are compared
// with exact double equality, so 3.2 and 3.20000001 count as different; ignorePrice lets a 고정
// record differ only in 단가.
bool sameFeed(const CatalogueFeed& feed, const FeedRecord& record, bool ignorePrice) {
    if (feed.kind != static_cast<int>(record.kindCode()) || feed.unknown != record.unknown ||
        feed.dryMatter != record.dryMatter || feed.starch != record.starch ||
        feed.dailyMaximumKg != record.dailyMaximumKg)
        return false;
    if (!ignorePrice && feed.price != record.price)
        return false;
    for (std::size_t i = 0; i < feed.nutrients.size(); ++i)
        if (feed.nutrients[i] != record.nutrient(i))
            return false;
    return true;
}

FeedEntry entryOf(const CatalogueFeed& feed) {
    FeedEntry entry;
    entry.name = feed.name;
    entry.kind = feed.kind;
    entry.nutrients = feed.nutrients;
    entry.unknown = feed.unknown;
    entry.dryMatter = feed.dryMatter;
    entry.starch = feed.starch;
    entry.price = feed.price;
    entry.dailyMaximumKg = feed.dailyMaximumKg;
    return entry;
}

} // namespace

std::string writeFeedCatalogueCsv(const std::vector<FeedRecord>& catalogue) {
    std::string heading = "사료명,사료종류";
    // The export names nutrient columns by their codes without units; readFeedImportCsv accepts
    // these as well as the shown names.
    for (const auto& n : kCatalogueNutrients)
        heading += ',' + csvTextCell(n.column);
    heading += ",건물,전분,단가,";
    heading += kUnknownColumnName;
    heading += ',';
    heading += kDailyMaximumColumnName;
    CsvWriter out;
    out.headingLine(heading);
    const auto optional = [](const std::optional<double>& value) { return value ? numberText(*value) : ""; };
    for (const auto& feed : catalogue) {
        out.text(feed.name).figure(numberText(feed.kindCode()));
        for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
            out.figure(feed.unknown[i] ? std::string() : numberText(feed.nutrient(i)));
        out.figure(optional(feed.dryMatter))
            .figure(optional(feed.starch))
            .figure(optional(feed.price))
            .text(formatUnknownNutrients(feed.unknown))
            .figure(optional(feed.dailyMaximumKg));
        out.endRow();
    }
    return out.csv();
}

// Only the heading line is written, no rows.
std::string writeFeedTemplateCsv() {
    // The names the feed window shows, with their units: the import takes them as it takes the codes.
    std::string heading = "사료명,사료종류";
    for (const auto& n : kCatalogueNutrients)
        heading += ',' + csvTextCell(std::string(n.name) + std::string(n.unit));
    for (const auto& added : kAddedFeedColumns)
        heading += ',' + std::string(added.name) + std::string(added.unit);
    heading += ',';
    heading += kUnknownColumnName;
    heading += ',';
    heading += kDailyMaximumColumnName;
    // The import looks the daily maximum column up under both "(kg)" and "(kg/일)", so this heading
    // reads back.
    heading += "(kg/일)";
    CsvWriter out;
    out.headingLine(heading);
    return out.csv();
}

ImportedFeedFile readFeedImportCsv(std::string_view bytes) {
    ImportedFeedFile file;
    CsvDocument document = readCsv(bytes);
    file.encoding = document.encoding;
    // A reading error or an empty file stops before any heading is looked at; file.rows stays
    // empty.
    if (!document.error.empty()) {
        file.error = std::move(document.error);
        return file;
    }
    const auto& records = document.records;
    if (records.empty()) {
        file.error = "파일이 비어 있습니다.";
        return file;
    }
    // Every column the file may have, by the headings it may carry.
    enum Field : std::size_t { Name, Kind, DryMatter, Starch, Price, Unknown, DailyMaximum, FirstNutrient };
    // known holds, per field, every heading key that names it; shown holds the name used in
    // messages.
    std::vector<std::vector<std::string>> known(FirstNutrient + kCatalogueNutrients.size());
    std::vector<std::string> shown(known.size());
    known[Name] = headingKeys({"사료명"}, "");
    known[Kind] = headingKeys({"사료종류"}, "");
    known[DryMatter] = headingKeys({"건물"}, "(%)");
    known[Starch] = headingKeys({"전분"}, "(g/kg)");
    known[Price] = headingKeys({"단가"}, "(원/kg)");
    known[Unknown] = headingKeys({kUnknownColumnName}, "");
    known[DailyMaximum] = headingKeys({kDailyMaximumColumnName}, "(kg)");
    for (const auto& key : headingKeys({kDailyMaximumColumnName}, "(kg/일)"))
        known[DailyMaximum].push_back(key);
    shown[Name] = "사료명";
    shown[Kind] = "사료종류";
    shown[DryMatter] = "건물";
    shown[Starch] = "전분";
    shown[Price] = "단가";
    shown[Unknown] = kUnknownColumnName;
    shown[DailyMaximum] = kDailyMaximumColumnName;
    for (std::size_t n = 0; n < kCatalogueNutrients.size(); ++n) {
        const auto& nutrient = kCatalogueNutrients[n];
        known[FirstNutrient + n] = headingKeys({nutrient.column, nutrient.name}, nutrient.unit);
        shown[FirstNutrient + n] = nutrient.column;
    }
    std::vector<std::optional<std::size_t>> columns(known.size());
    const auto& header = records.front().fields;
    // Each header cell is checked against every field; a second cell matching a field already
    // found stops the whole read with both 1-based column numbers, since it could not be told
    // which one to use.
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string key = headingKey(header[c]);
        for (std::size_t f = 0; f < known.size(); ++f) {
            if (std::find(known[f].begin(), known[f].end(), key) == known[f].end())
                continue;
            if (columns[f]) {
                file.error = "머리글에 '" + shown[f] +
                             "' 열이 두 번 있습니다: " + std::to_string(*columns[f] + 1) + "번째와 " +
                             std::to_string(c + 1) + "번째 열.";
                return file;
            }
            columns[f] = c;
        }
    }
    std::string missing;
    for (std::size_t f = 0; f < known.size(); ++f)
        if (!columns[f] && (f == Name || f == Kind || f >= FirstNutrient))
            missing += (missing.empty() ? "" : ", ") + shown[f];
    if (!missing.empty()) {
        file.error =
            "머리글에 필요한 열이 없습니다: " + missing + " (파일을 " + file.encoding + "(으)로 읽었습니다.)";
        return file;
    }

    std::unordered_set<std::string> names;
    names.reserve(records.size());
    // records is known to be non-empty here, so size() - 1 cannot wrap; the header record is
    // skipped by starting r at 1.
    file.rows.reserve(records.size() - 1);
    for (std::size_t r = 1; r < records.size(); ++r) {
        const auto& record = records[r].fields;
        // A missing column or a row shorter than the header both read as an empty cell, not an
        // error.
        const auto cell = [&](std::optional<std::size_t> c) -> std::string_view {
            return c && *c < record.size() ? std::string_view(record[*c]) : std::string_view();
        };
        ImportedFeedRow row;
        row.row = records[r].line;
        CatalogueFeed& feed = row.feed;
        feed.name = csvCellText(cell(columns[Name]));
        // Only the first reason is kept, so later checks on a refused row still run but cannot
        // overwrite the message shown.
        const auto refuse = [&](std::string reason) {
            if (row.refusal.empty())
                row.refusal = std::move(reason);
        };
        const auto notANumber = [&](std::string_view label, std::string_view text) {
            refuse("'" + std::string(label) + "' 값 '" + textForMessage(trimmed(text), 20) +
                   "'은(는) 0 이상의 숫자가 아닙니다.");
        };
        if (feed.name.empty())
            refuse("사료명이 비어 있습니다.");
        else if (characters(feed.name) > kMaxFeedNameCharacters)
            refuse("사료명이 너무 깁니다(" + std::to_string(kMaxFeedNameCharacters) + "자까지).");
        else if (!names.insert(feed.name).second)
            refuse("같은 사료명이 파일의 앞 행에 있습니다.");

        if (const auto kind = kindCell(cell(columns[Kind])))
            feed.kind = *kind;
        else
            refuse("사료종류는 1(조사료), 2(농후사료), 3(보충제) 또는 그 이름이어야 합니다.");

        UnknownNutrients listed{};
        if (columns[Unknown]) {
            const auto marks = parseUnknownNutrients(csvCellText(cell(columns[Unknown])));
            if (!marks.badName.empty())
                refuse("미분석 열의 '" + textForMessage(marks.badName, 20) +
                       "'은(는) 성분 열 이름이 아닙니다.");
            listed = marks.unknown;
        }
        for (std::size_t n = 0; n < kCatalogueNutrients.size(); ++n) {
            const std::string_view text = cell(columns[FirstNutrient + n]);
            const std::string_view columnName = kCatalogueNutrients[n].column;
            // A blank nutrient cell is marked unknown and skips the value checks.
            if (trimmed(text).empty()) {
                feed.unknown[n] = true;
                continue;
            }
            const auto value = csvCellNumber(text);
            if (!value) {
                notANumber(columnName, text);
                continue;
            }
            if (const auto problem = nutrientValueProblem(n, *value)) {
                refuse(*problem);
                continue;
            }
            // A nutrient listed in 미분석 may carry 0 and is then stored as 0 and marked unknown;
            // "칼슘" listed with 3 in its cell is refused.
            if (listed[n] && *value != 0.0)
                refuse("'" + std::string(columnName) + "'에 값이 있는데 미분석으로 표시되어 있습니다.");
            feed.nutrients[n] = *value;
            feed.unknown[n] = listed[n];
        }

        // Each entry binds a column to the optional it fills and its range check; a blank cell
        // leaves the optional empty.
        const struct {
            Field column;
            std::optional<double>& target;
            std::optional<std::string> (*problem)(double);
        } added[] = {{DryMatter, feed.dryMatter, dryMatterProblem},
                     {Starch, feed.starch, starchProblem},
                     {Price, feed.price, priceProblem},
                     {DailyMaximum, feed.dailyMaximumKg, dailyMaximumProblem}};
        for (const auto& field : added) {
            const std::string_view text = cell(columns[field.column]);
            if (trimmed(text).empty())
                continue;
            const auto value = csvCellNumber(text);
            if (!value) {
                notANumber(shown[field.column], text);
                continue;
            }
            if (const auto problem = field.problem(*value)) {
                refuse(*problem);
                continue;
            }
            field.target = value;
        }
        // Refused rows are kept with their source line so the plan can show each reason.
        file.rows.push_back(std::move(row));
    }
    return file;
}

std::vector<ImportPlanRow> planFeedImport(const ImportedFeedFile& file,
                                          const std::vector<FeedRecord>& catalogue) {
    // A name can map to several records, since older files may hold duplicate names.
    std::unordered_map<std::string, std::vector<const FeedRecord*>> byName;
    for (const auto& record : catalogue)
        byName[record.name].push_back(&record);
    std::vector<ImportPlanRow> plan;
    for (const auto& row : file.rows) {
        ImportPlanRow item;
        item.row = row.row;
        item.name = row.feed.name;
        item.feed = row.feed;
        // Rows refused while reading pass through with their reason and are never compared with
        // the catalogue.
        if (!row.refusal.empty()) {
            item.status = ImportRowStatus::Refused;
            item.reason = row.refusal;
            plan.push_back(std::move(item));
            continue;
        }
        const auto found = byName.find(row.feed.name);
        if (found == byName.end()) {
            item.status = ImportRowStatus::New;
        } else {
            bool allSame = true;
            bool fixedDiffers = false;
            bool priceOnly = true;
            // A record identical to the row, price included, needs nothing. A differing 고정 record
            // is acceptable only when the price is the sole difference; any other difference
            // refuses the row. priceOnly stays true only while every differing record is 고정.
            for (const FeedRecord* record : found->second) {
                if (sameFeed(row.feed, *record, false))
                    continue;
                allSame = false;
                if (record->fixed) {
                    if (sameFeed(row.feed, *record, true))
                        continue;
                    fixedDiffers = true;
                }
                priceOnly = priceOnly && record->fixed;
            }
            // Example: one 고정 record whose only difference is 단가 gives SameName with priceOnly
            // true; one ordinary record with a different nutrient gives SameName with priceOnly
            // false.
            if (allSame) {
                item.status = ImportRowStatus::Unchanged;
            } else if (fixedDiffers) {
                item.status = ImportRowStatus::Refused;
                item.reason = "같은 이름의 고정 사료가 있습니다. 고정 사료는 단가만 바꿀 수 있습니다.";
            } else {
                item.status = ImportRowStatus::SameName;
                item.priceOnly = priceOnly;
            }
        }
        plan.push_back(std::move(item));
    }
    return plan;
}

FeedImportResult applyFeedImport(Database& db, const std::vector<ImportPlanRow>& plan,
                                 SameNameChoice choice) {
    FeedImportResult result;
    Transaction transaction(db);
    // The plan checked the new names against the catalogue as it was read; another program may have
    // added one of them since. Under the registration lock the names are looked at once more, in one
    // read, and the rows are then added with one statement.
    lockRegistration(db);
    std::unordered_set<std::string> taken;
    for (const FeedKey& feed : readFeedKeys(db))
        taken.insert(feed.name);
    for (const auto& item : plan)
        if (item.status == ImportRowStatus::New && taken.count(item.name) > 0)
            throw StoreError("같은 이름의 사료가 이미 있습니다(가져오는 동안 다른 곳에서 등록되었습니다). "
                             "사료명: " +
                             item.name);
    std::vector<FeedEntry> added;
    for (const auto& item : plan) {
        switch (item.status) {
        case ImportRowStatus::Refused:
            ++result.refused;
            break;
        case ImportRowStatus::Unchanged:
            ++result.unchanged;
            break;
        case ImportRowStatus::New:
            added.push_back(entryOf(item.feed));
            break;
        case ImportRowStatus::SameName:
            if (choice == SameNameChoice::Skip) {
                ++result.skipped;
                break;
            }
            // Protected records take the price only; the others are rewritten as 수정 rewrites them.
            result.replaced += modifyFeedRecords(db, item.name, entryOf(item.feed)).records;
            result.replaced += setFixedFeedPrice(db, item.name, item.feed.price);
            break;
        }
    }
    // New rows are appended after the loop in one statement, so they follow every existing record
    // and come after the rewrites in the same transaction.
    result.added = appendFeedRecords(db, added);
    transaction.commit();
    return result;
}

} // namespace tavolin
