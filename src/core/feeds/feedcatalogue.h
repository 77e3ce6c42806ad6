#pragma once

#include "core/feeds/feedfields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class Database;

// 사료종류: 1 roughage, 2 concentrate, 3 other. Any other stored value reads as other feed.
enum class FeedKind : int { Roughage = 1, Concentrate = 2, Other = 3 };

// The kind label shown for a stored 사료종류 code: 1 "조사료", 2 "농후사료", anything else "기타사료".
std::string_view feedKindLabel(double code);
// The kind option (0 roughage, 1 concentrate, 2 other) that a kind label chooses.
int kindOptionForLabel(std::string_view label);
// The 사료종류 code written for a kind option: 0 gives 1, 1 gives 2, anything else 3.
int feedKindForOption(int option);

// One catalogue record as the feed window reads it: slot 0 the 사료종류 code, slots 1 to 21 the
// nutrients in catalogue order, slots 22 to 24 spare.
inline constexpr std::size_t kCurrentFeedSlots = 25;
using CurrentFeed = std::array<double, kCurrentFeedSlots>;

struct FeedRecord {
    std::int64_t key = 0; // 사료.번호
    std::string name;
    CurrentFeed values{};
    bool fixed = false;
    // The added fields: dry matter % as fed, starch g/kg as fed, price 원/kg, nutrients not analysed. A
    // stored value that cannot be read (hand-edited file) reads as empty and sets badStoredValue.
    std::optional<double> dryMatter;
    std::optional<double> starch;
    std::optional<double> price;
    UnknownNutrients unknown{};
    // The most that may be fed a day, kg as fed (a supplement's label amount); empty: no maximum.
    std::optional<double> dailyMaximumKg;
    bool badStoredValue = false;
    // The counter of the record's writes (사료.버전): a 수정 refuses to overwrite another program's write
    // made since the record was read.
    std::int64_t version = 0;

    double kindCode() const { return values[0]; }
    // Nutrient at catalogue position i + 1 (i from 0 to 20).
    double nutrient(std::size_t i) const { return values[i + 1]; }
};

// Added field i of kWindowAddedColumns (0 dry matter, 1 starch, 2 price, 3 daily maximum) of a record.
std::optional<double> addedFieldValue(const FeedRecord& feed, std::size_t i);
// The text a grid or report cell shows: formatNumber of the value, or kUnknownValueText when unknown.
std::string nutrientCellText(const FeedRecord& feed, std::size_t nutrient);
std::string addedFieldCellText(const FeedRecord& feed, std::size_t i);

// The whole of table 사료 in catalogue order (by key). Throws StoreError.
std::vector<FeedRecord> readFeedCatalogue(Database& db);

// Which of 등록, 수정, 삭제 the editor offers.
enum class FeedEditorMode { Blank, Editable, Locked };

struct FeedCommandsEnabled {
    bool registerFeed;
    bool modifyFeed;
    bool deleteFeed;
};
FeedCommandsEnabled commandsFor(FeedEditorMode mode);

// The look-up made by every grid pass: the record whose name equals the search text exactly (letter case
// and blanks count). When several match, the last in table order is the one loaded. A found record that
// is 고정 locks the editor unless the search text is empty.
struct FeedLookup {
    std::optional<std::size_t> match; // index into the catalogue
    FeedEditorMode mode = FeedEditorMode::Blank;
    // Rows are sorted by kind label unless a non-empty search text found nothing.
    bool sortByKind = true;
    // Without a record of that exact name: every record whose name holds the search text as typed, in
    // table order ("티모시" finds "티모시 건초"), for the window to load when it is one and to list when
    // there are several.
    std::vector<std::size_t> containing;
};
FeedLookup lookUpFeed(const std::vector<FeedRecord>& catalogue, std::string_view searchText);

// Row order of the grid: catalogue indices, stably sorted by kind label text when `sortByKind` (which puts
// 기타사료 first, then 농후사료, then 조사료), otherwise table order.
std::vector<std::size_t> feedGridOrder(const std::vector<FeedRecord>& catalogue, bool sortByKind);

// The stored values a look-up put into the nutrient boxes, box by box. A box holds no value when nothing
// was loaded into it or when the user has edited it since.
using LoadedNutrients = std::array<std::optional<double>, 21>;

// Reads one nutrient box for writing. The editor shows stored values with two decimals, so reading that
// text back would round every value the user never touched: a box whose text is still exactly
// formatNumber(loaded) gives the loaded value unchanged. Any other box is read with parseAmount.
double readNutrientBox(std::string_view text, std::optional<double> loaded);

// Whether a nutrient box may be stored: empty (read as 0), still showing the value the look-up loaded,
// or a plain non-negative number (full-width digits allowed) optionally followed by the nutrient's unit
// without its brackets ("3.2 Mcal/kg"). `nutrient` is the catalogue position 0..20. Any other text is still
// read the lenient way for the screen, but is not stored.
bool nutrientBoxIsPlain(std::string_view text, std::size_t nutrient, std::optional<double> loaded);

// The first nutrient box (catalogue position) that nutrientBoxIsPlain refuses, if any.
std::optional<std::size_t> firstUnplainNutrientBox(const std::array<std::string, 21>& nutrientTexts,
                                                   const LoadedNutrients& loaded = {});

// What the editor holds, read for writing: name trimmed, kind code from the chosen option, each nutrient
// box read with readNutrientBox (parseAmount wherever `loaded` holds no value).
struct FeedEntry {
    std::string name;
    int kind = static_cast<int>(FeedKind::Roughage);
    std::array<double, 21> nutrients{};
    UnknownNutrients unknown{}; // boxes left empty (or "-"): stored as 0 and marked not analysed
    std::optional<double> dryMatter;
    std::optional<double> starch;
    std::optional<double> price;
    std::optional<double> dailyMaximumKg;
};
FeedEntry readFeedEntry(std::string_view nameText, int kindOption,
                        const std::array<std::string, 21>& nutrientTexts, const LoadedNutrients& loaded = {});

// Whether a nutrient box means "not analysed": blank after trimming, or "-" as the editor shows it.
bool isUnknownBox(std::string_view text);

// The boxes of the added fields as typed (blank: empty).
struct FeedAddedTexts {
    std::string dryMatter;
    std::string starch;
    std::string price;
    std::string dailyMaximum;
};
// Which added box a message is about.
enum class AddedFeedField { DryMatter, Starch, Price, DailyMaximum };
struct AddedFieldsReading {
    bool ok = true;
    AddedFeedField field = AddedFeedField::DryMatter;
    std::string message; // Korean, when !ok
};
// Reads the added boxes into `entry`: blank gives empty; otherwise a plain number (full-width digits
// allowed) in its range (dry matter 0 < x ≤ 100, starch 0 to 1,000, price ≥ 0, daily maximum
// 0 < x ≤ 100 kg). The first box that
// fails gives the message and leaves `entry` as it was for that box.
AddedFieldsReading readAddedFeedFields(const FeedAddedTexts& texts, FeedEntry& entry);

enum class FeedWriteOutcome {
    Written,       // the record(s) were written or deleted
    EmptyName,     // the name is empty after trimming; nothing written
    NotFound,      // no record carries the key name; nothing written
    RefusedFixed,  // only 고정 records carry the key name; nothing written
    DuplicateName, // another feed already carries the new name; nothing written
    // the record the editor loaded was written by another program since (or deleted); nothing written
    ChangedElsewhere,
};

struct FeedWriteResult {
    FeedWriteOutcome outcome = FeedWriteOutcome::NotFound;
    int records = 0;           // records written, added or deleted
    int skippedFixed = 0;      // 고정 records carrying the key name that were left alone
    int rationsLosingFeed = 0; // of those, the rations that named the deleted feed (as the question counts)
};

// Adds the feed after all others, not 고정. A name any feed of the catalogue already carries is refused
// (DuplicateName): look-ups by name would find only one of them. One transaction.
FeedWriteResult registerFeedRecord(Database& db, const FeedEntry& entry);

// Appends the entries in order (not 고정) with one statement in one transaction, for an import whose names
// were checked against the catalogue and each other beforehand: names are not looked up again. Gives the
// number of records added. Throws StoreError with nothing written.
int appendFeedRecords(Database& db, const std::vector<FeedEntry>& entries);

// Rewrites every record whose 사료명 equals the trimmed `key` with `entry` (so a different name renames
// it). 고정 records are never changed. A new name that a feed not carrying `key` already has is refused
// (DuplicateName); several records that already share `key` (older files) are still rewritten together.
// With `loaded` (the record a look-up loaded into the editor and the counter it had), a record another
// program wrote or deleted since is not overwritten (ChangedElsewhere). One transaction.
struct LoadedFeed {
    std::int64_t key = 0;     // 사료.번호
    std::int64_t version = 0; // 사료.버전 as read
};
FeedWriteResult modifyFeedRecords(Database& db, std::string_view key, const FeedEntry& entry,
                                  const std::optional<LoadedFeed>& loaded = std::nullopt);

// What deleteFeedRecord would do for `name`, for the question asked before it: the outcome it would have
// (Written when a record would be deleted) and the number of saved rations that would lose the feed.
struct FeedDeletePlan {
    FeedWriteOutcome outcome = FeedWriteOutcome::NotFound;
    int rationsLosingFeed = 0;
};
FeedDeletePlan planFeedDelete(Database& db, std::string_view name);

// Sets 단가 of every record whose 사료명 equals the trimmed `name`, 고정 ones included (the price is the
// only field of a protected feed the user may change); empty clears it. One transaction.
FeedWriteResult setFeedPrice(Database& db, std::string_view name, std::optional<double> price);

// Deletes the first record in catalogue order whose 사료명 equals the trimmed `name` and is not 고정, and in
// the same transaction takes it out of every saved ration that feeds it (no other ration is written).
FeedWriteResult deleteFeedRecord(Database& db, std::string_view name);

} // namespace tavolin
