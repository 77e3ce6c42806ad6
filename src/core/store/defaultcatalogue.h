#pragma once

#include "core/csv.h"
#include "core/feeds/feedfields.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;

// One feed of a catalogue file: name, kind code, the 21 nutrients in catalogue order, and the added fields
// (dry matter % as fed, starch g/kg as fed, price 원/kg, the nutrients not analysed).
struct CatalogueFeed {
    std::string name;
    int kind = 3;
    std::array<double, 21> nutrients{};
    std::optional<double> dryMatter;
    std::optional<double> starch;
    std::optional<double> price;
    UnknownNutrients unknown{};
    std::optional<double> dailyMaximumKg; // kg as fed a day; empty: no maximum
};

// Reads the delivered catalogue in CSV form (UTF-8, header row, RFC 4180 quoting). The header must name
// 사료명, 사료종류 and the 21 nutrient columns; 건물, 전분, 단가, 미분석 and 일일최대 are read when present
// (a cell that does not hold a value in range reads as empty); other columns are ignored. Rows whose name is
// blank are skipped; a nutrient cell that is not a number reads as 0. Throws std::invalid_argument when the
// header lacks a column.
std::vector<CatalogueFeed> parseFeedCatalogueCsv(std::string_view csv);

// The catalogue delivered with the program (assets/feeds.csv, built in).
std::string_view defaultFeedsCsv();
// The help text delivered with the program (assets/help.txt, built in), one line per help record.
std::string_view defaultHelpText();

// The help text the first release delivered (assets/help-version1.txt), kept to recognise it in a file.
std::string_view version1HelpText();

// Splits `text` into lines (LF or CRLF); a final line break adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// For a file that predates the daily maximum: every 고정 feed whose name is a feed's of `catalogueCsv`
// (the delivered catalogue) with a maximum gets it, where the file has none. The caller holds the
// transaction.
void markDeliveredDailyMaximums(Database& db, std::string_view catalogueCsv = defaultFeedsCsv());

// Writes the delivered catalogue (marked 고정) and help text into a new, empty database.
void insertDefaultContent(Database& db);

// For a file that predates the added feed columns: every 고정 feed whose name is a delivered feed's gets
// that feed's marks of values not analysed; its dry matter and starch are written only when its 21 stored
// nutrients are still the delivered ones, since those percentages describe that analysis (a file made when
// a feed was tabled per kg of dry matter keeps the feed's dry matter unknown). Prices stay empty. Only
// empty fields are written.
void markDeliveredFeeds(Database& db);

// For a file that predates the current help text: when its help lines are exactly the ones the first
// release delivered, they are replaced by the delivered help text (which describes the windows the file is
// now opened with). Help lines anyone changed are kept. The caller holds the transaction.
void replaceVersion1Help(Database& db);

} // namespace tavolin
