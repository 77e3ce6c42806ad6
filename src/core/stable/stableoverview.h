#pragma once

#include "core/dates.h"
#include "core/feeds/feedcatalogue.h"
#include "core/horses/horseload.h"
#include "core/nutrition/adequacy.h"
#include "core/nutrition/supply.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The whole stable at once: for every horse, what the ration window would show on loading it (its stage,
// the stage level the load selects, the weight used, the saved ration against the current catalogue) and
// how the adequacy rules judge that ration; what the stable buys; what each horse gets per meal.

namespace tavolin {

class Database;

// One fed feed of a horse's saved ration.
struct OverviewFeed {
    // Held once for the whole stable and shared by every row that feeds it, not copied into each row.
    std::shared_ptr<const std::string> sharedName;
    double dailyKg = 0.0; // as fed per day; for pasture the dry-matter intake
    bool pasture = false;
    std::optional<double> priceWonPerKg;

    const std::string& name() const { return *sharedName; }
};

struct OverviewRow {
    std::int64_t id = 0;
    std::string name;
    std::string number;
    long ageMonths = 0;
    bool ageUnknown = false; // no birth date known: ageMonths is the stored adult age
    int breedCode = 3;
    int stage = -1;        // 0..5; anything else: no stage
    int option = 0;        // the stage level the load selects
    std::string stageText; // "휴양마 평균", "임신마 9개월", "" without a stage
    int bodyWeightKg = 0;
    bool weightMeasured = false;
    int mealsPerDay = 2;
    std::string stall; // 마방; empty when not given

    bool hasRation = false; // the saved ration names at least one feed of the catalogue
    int unreadEntries = 0;  // saved entries naming no feed of the catalogue (a deleted feed) or unreadable
    std::vector<OverviewFeed> feeds; // slot order

    // Empty without a ration (or without a requirement).
    std::optional<double> energyPercent;
    std::optional<double> proteinPercent;
    int lowestSlot = -1; // NutrientVector slot of the lowest percentage among the nutrients with a figure
                         // (not cobalt, not one a fed feed left unanalysed)
    std::optional<double> lowestPercent;
    int shortNutrients = 0;           // zone 부족
    int limitCrossings = 0;           // above a confirmed safe upper limit
    int failedChecks = 0;             // checks judged 부적합
    std::optional<double> costPerDay; // 원; empty when no fed feed has a price
    int unpricedFeeds = 0;

    bool problem = false; // short, over a limit, a check failed, no ration, or entries not read

    int feedCount() const { return static_cast<int>(feeds.size()); }
    int unsuitableCount() const { return failedChecks + limitCrossings; } // 부적합수
    std::string_view lowestName() const;
};

// "제주마", "제주산마", "더러브렛" for a stored 말종류.
std::string_view breedLabel(int breedCode);

// The catalogue as the ration window lists it (table order), prepared once for many horses.
class StableCatalogue {
public:
    explicit StableCatalogue(std::vector<FeedRecord> records);
    int size() const { return static_cast<int>(m_records.size()); }
    const FeedRecord& record(int index) const { return m_records[static_cast<std::size_t>(index)]; }
    // The records' keys, in catalogue order (what a saved ration names its feeds by).
    const std::vector<std::int64_t>& keys() const { return m_keys; }
    // The adequacy input of every record of `name` (a name may be borne by several records; the supply
    // counts each), amounts unset.
    const std::vector<AdequacyFeed>& feedsNamed(const std::string& name) const;
    // The same for the name of the record at `index`.
    const std::vector<AdequacyFeed>& feedsNamedAs(int index) const {
        return m_named[m_namedAs[static_cast<std::size_t>(index)]];
    }
    // The name of the record at `index`, one copy for every row that names it.
    const std::shared_ptr<const std::string>& sharedNameAs(int index) const {
        return m_names[m_namedAs[static_cast<std::size_t>(index)]];
    }

private:
    std::vector<FeedRecord> m_records;
    std::vector<std::int64_t> m_keys;
    std::vector<std::vector<AdequacyFeed>> m_named;          // one list per name
    std::vector<std::shared_ptr<const std::string>> m_names; // one per name, as m_named
    std::unordered_map<std::string, std::size_t> m_byName;   // into m_named
    std::vector<std::size_t> m_namedAs;                      // by record index, into m_named
};

// What the ration window has on loading `horse`: its stage, the stage level the load selects, the
// requirement at that level, and the saved ration in the slots (the entries naming a feed of the
// catalogue, in list order, each with the catalogue index of its record).
struct HorseOnLoad {
    int stage = -1;
    int option = 0;
    NutrientVector requirement{};
    std::vector<RationSlot> rationSlots;
    std::vector<int> slotRecords;
    int unreadEntries = 0; // saved entries naming no feed of the catalogue, or unreadable
    // The body weight of the intake, forage and per-meal checks (bodyWeightForChecks).
    double checkWeightKg = 0.0;
};
HorseOnLoad horseOnLoad(const LoadedHorse& horse, const StableCatalogue& catalogue);

// One horse's row, computed as the ration window would on loading it.
OverviewRow overviewRow(const LoadedHorse& horse, const StableCatalogue& catalogue,
                        const std::vector<UpperLimit>& limits = deliveredUpperLimits());

// Every horse in table order, with the stored ages (the caller brings them to today first, as the
// start-up refresh does). Throws StoreError when the file cannot be read.
std::vector<OverviewRow> computeStableOverview(Database& db, const Date& today);
// The same against a catalogue the caller has read already.
std::vector<OverviewRow> computeStableOverview(Database& db, const Date& today,
                                               const StableCatalogue& catalogue);

// --- Purchase list ----------------------------------------------------------------------------------
struct PurchaseLine {
    std::string feed;
    double dailyKg = 0.0;
    std::optional<double> priceWonPerKg;
    double kgFor(int days) const { return dailyKg * days; }
    std::optional<double> costFor(int days) const; // empty without a price
};
struct PurchaseList {
    std::vector<PurchaseLine> lines; // in catalogue order
    int horses = 0;                  // horses with a ration counted
    double dailyKg = 0.0;
    double dailyCost = 0.0; // priced feeds only
    int unpricedFeeds = 0;
    bool pastureLeftOut = false; // pasture is grazed, not bought
};
// Totals of every fed feed over the rows with a ration; pasture is left out.
PurchaseList purchaseList(const std::vector<OverviewRow>& rows, const std::vector<FeedRecord>& catalogue);

// --- Barn sheet ------------------------------------------------------------------------------------
// Amount per meal: daily ÷ meals, kg with two decimals ("1.25 kg"); under 1 kg the grams too, which a
// scoop of salt or premix is weighed in ("0.03 kg (25 g)", "0.00 kg (1 g 미만)"); pasture "방목".
std::string perMealText(double dailyKg, int mealsPerDay, bool pasture);
inline constexpr std::string_view kPastureMealText = "방목";

// --- CSV (UTF-8 with a byte-order mark, CRLF) --------------------------------------------------------
inline constexpr std::string_view kOverviewCsvHeader =
    "번호,마명,마번,말종류,월령,사양단계,체중,사료수,가소화에너지%,조단백질%,최저영양소,최저%,부적합수,"
    "일일비용,마방";
inline constexpr std::string_view kPurchaseCsvHeader = "사료명,일일kg,7일kg,30일kg,단가,30일비용";
inline constexpr std::string_view kPurchaseTotalLabel = "합계";

std::string overviewCsv(const std::vector<OverviewRow>& rows);
std::string purchaseCsv(const PurchaseList& list);

} // namespace tavolin
