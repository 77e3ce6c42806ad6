#pragma once

#include "core/horses/horseentry.h"
#include "core/horses/horseload.h"
#include "core/horses/rationhistory.h"
#include "core/nutrition/adequacy.h"
#include "core/nutrition/rationslots.h"
#include "core/nutrition/rationtext.h"
#include "core/nutrition/requirements.h"
#include "core/reports/feedingplan.h"
#include "gui/app/workingwindow.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavolin {

class AdequacyPanel;
class BalanceGrid;
class FeedingReportReader;
class HistoryPanel;
class HorseEntryPanel;
class HorseLoader;
class HorseSearchPanel;
class RationPanel;
class StagePanel;

// The ration window 사양입력: the horse's entry fields, its feeding stage and stage option, the ration
// composed from the feed list, and the requirement and balance grid f1.
//
// The window is the conductor of its panels (horse search, horse entry, stage, ration, adequacy, the horse's
// history and weights in tabs under the stage panel, balance grid): it owns the loaded horse's values, the
// requirement and the supply, and the order in which handlers run.
//
// A horse is found by the search box or picked from the horse list and loaded into the entry fields (the
// flow is HorseLoader's); modify, delete and the ration save act on that loaded record, identified by its
// record number 번호.
//
// Every control carries its name as objectName (control arrays as name_index: Option2_3, 투입량_14).
// Setting a control from code runs its handling at once, as a user action would: choosing a stage
// ticks or clears Check1, which shows or hides the date rows, and (outside a load) selects the stage's
// default level and recomputes; selecting an Option2 button, or a click on
// the one already selected, recomputes (unless initialising); a change of the feed selection lays out the
// slots; any change of an amount box recomputes the supply and the balance row.
class RationWindow : public WorkingWindow {
    Q_OBJECT

public:
    explicit RationWindow(Database& db, QWidget* parent = nullptr);
    ~RationWindow() override;

    // The set-up runs once, when the window is first displayed; a resize only lays the window out.
    void firstDisplay() override;
    // refreshCatalogue(): the feed window may have changed the catalogue.
    void activate() override;
    // The one point where a change of the catalogue reaches the window: reloads the feed list when it
    // changed since it was loaded, keeping the ration (a message names any feed that left it), reads
    // again the records of the ration's feeds, and with a horse loaded or feeds in the slots recomputes the
    // supply from them.
    // Between two calls the window works from the records it holds.
    void refreshCatalogue();
    // Other programs wrote the catalogue (`feeds`) or these horses (or, with `anyHorse`, horses not known
    // one by one): see refreshCatalogue() and HorseLoader::showChangesElsewhere. Nothing typed here is lost.
    void showChangesElsewhere(bool feeds, const std::set<std::int64_t>& horses, bool anyHorse = false);

    // --- Values of the loaded horse, read by the requirement engine -------------------------------
    int ageMonths() const { return m_ageMonths; }
    void setAgeMonths(int months) { m_ageMonths = months; }
    // The loaded horse has no known birth date: it is computed as an adult.
    bool ageUnknown() const { return m_ageUnknown; }
    void setAgeUnknown(bool unknown) { m_ageUnknown = unknown; }
    int bodyWeightKg() const { return m_bodyWeightKg; }
    void setBodyWeightKg(int kg) { m_bodyWeightKg = kg; }
    // A growing horse's recent weighing (its current weight; bodyWeightKg is the mature weight).
    std::optional<double> measuredCurrentKg() const { return m_measuredCurrentKg; }
    void setMeasuredCurrentKg(std::optional<double> kg);
    // The body weight of the intake, forage and per-meal checks: the one the requirement is computed for.
    double checkWeightKg() const;
    int mealsPerDay() const { return m_mealsPerDay; }
    void setMealsPerDay(int meals) { m_mealsPerDay = meals; }
    int pregnancyMonth() const { return m_pregnancyMonth; }
    void setPregnancyMonth(int month) { m_pregnancyMonth = month; }
    int lactationMonth() const { return m_lactationMonth; }
    void setLactationMonth(int month) { m_lactationMonth = month; }
    // True while the set-up runs: an option click then recomputes nothing.
    bool initialising() const { return m_initialising; }
    void setInitialising(bool on) { m_initialising = on; }
    // True while a saved ration is being restored.
    bool restoringRation() const { return m_restoringRation; }
    void setRestoringRation(bool on) { m_restoringRation = on; }

    // --- Feeding-stage inputs ------------------------------------------------------------------
    // Position of the stage list Combo5 (HorseStatus 0..5), or -1 while it shows "사양단계". Setting it
    // runs the stage rule (Check1 for 임신마 and 포유마).
    int stage() const;
    void setStage(int stage);
    // The selected Option2 button (0..4), -1 before any is selected. Selecting one runs the option click.
    int selectedOption() const;
    void selectOption(int button);
    // Check1; setting it runs the pregnancy-attempt rule (shows or hides Image1 and the date rows).
    bool pregnancyAttempt() const;
    void setPregnancyAttempt(bool ticked);
    // The picture the stage panel shows (1..6).
    int stagePanelPicture() const;
    // Sets the stage list as a load or a reset does: the stage rule runs, but the panel is left to the
    // caller to configure and nothing recomputes.
    void setStageFromCode(int stage);

    // --- Routines --------------------------------------------------------------------------------
    // The window set-up: feed list, stage list, option 0, grid, date lists, the horse load (which refills
    // the horse list and ends the initialising), entry reset.
    void setUpWindow();
    // Panel picture, visible option buttons and default option for the stage list's stage and ageMonths;
    // after a load, the level saved with the horse's ration when the panel offers it.
    void configureStagePanel();
    // The level the next configureStagePanel selects instead of the default (a load sets it).
    void setLevelToRestore(std::optional<int> level) { m_levelToRestore = level; }
    // Re-opens the entry for a new horse (breed, birth date, stage list, name box) and runs
    // computeRequirements().
    void enableNewHorseEntry();
    // Clears the horse entry to its defaults (search, name and number boxes, stage, breed 더러브렛, age
    // label, option 0, Check1, birth date today, the date rows "선택", save commands disabled).
    void resetHorseEntry();
    // Fills 사료목록 from table 사료 in its natural order, hides every slot and disables the list.
    void loadFeedList();
    // Lays the selected feeds into the slots (kept amounts stay), then computeSupply().
    void placeSelectedFeeds();
    // Supply of the slots from the records of their feeds as last read (refreshCatalogue), then
    // updateBalanceTable(2).
    void computeSupply();
    // One run of the requirement engine on the window's inputs, then updateBalanceTable(1); a pasture
    // slot's box then shows the new dry-matter intake.
    void computeRequirements();
    // Mode 1 redraws the requirement row, mode 2 the balance row; any other mode changes nothing.
    void updateBalanceTable(int mode);

    // --- Horse registry --------------------------------------------------------------------------
    // 검색 (and Enter in Text1): finds the horses the key in Text1 names (its leading number searches 마번,
    // otherwise the trimmed key 마명) and loads them; an empty key says so and returns to new-horse entry.
    void search();
    // Types `key` into Text1 and searches.
    void searchFor(const QString& key);
    // LoadHorse: loads the horses a search or pick found (the last one stays on the screen), restoring its
    // saved ration, or, when none is being looked up, refills the horse list; then the stage panel and
    // the recomputation.
    void loadHorse();
    // 개체등록, 수정, 삭제: write the entry as a new horse, into the loaded horse's record (which then
    // stays loaded, with the ration on screen), or delete it after a question naming the horse.
    void registerEntry();
    void modifyLoadedHorse();
    void deleteLoadedHorse();
    // 사양등록: stores the ration on the screen in the loaded horse's record with a 사양이력 row (the stage,
    // weight, age, feeds, cost and DE/CP % of the moment); refuses an amount box that is not a plain
    // number and asks before an implausibly large amount. True when stored.
    bool saveRation();
    // Whether the ration on screen differs from the one saved for the loaded horse.
    bool rationUnsaved() const;
    // With unsaved ration changes, asks 저장/저장 안 함/취소: true when the window may go on to lose
    // them (saved or discarded), false for 취소 or a save that did not happen.
    bool confirmLeavingRation();
    // Closing the program: the horse entry's question when its fields were edited, then the ration's.
    bool mayClose() override;
    // 번호 of the horse on the screen; empty when none is loaded.
    std::optional<std::int64_t> loadedHorseId() const;
    // Loads the record `id` as a pick in the horse list does (an unsaved ration asks first).
    void loadHorseRecord(std::int64_t id);
    // True from a search with a key or a pick until the horse load that follows.
    bool horseFilterActive() const;
    // The record numbers of the horse list's entries, in list order.
    const std::vector<std::int64_t>& horseListIds() const;

    // --- Feeding report ----------------------------------------------------------------------------
    // What the feeding plan prints, copied from the controls as they are now.
    FeedingReportData feedingReportData() const;

    // --- The ration ------------------------------------------------------------------------------
    // Enables or disables 사료목록 (enabled while a horse is loaded).
    void setFeedListEnabled(bool enabled);
    int feedCount() const;
    const std::vector<std::int64_t>& feedKeys() const;
    // Replaces the selection by the feeds at these list positions, each with its amount text exactly
    // as given (pasture shows the dry-matter intake). Positions outside the list, repeated positions and
    // entries past the 15th are skipped. Runs placeSelectedFeeds() once and so computeSupply().
    void restoreRation(const std::vector<RationEntry>& entries);
    // Deselects every feed, which hides and empties every slot.
    void clearRation();
    // The ration on screen: list position and amount box text of every slot in use, ascending.
    std::vector<RationEntry> rationEntries() const;
    // The number of slots in use.
    int slotsInUse() const;

    const NutrientVector& requirement() const { return m_requirementState.requirement; }
    double sweatLoss() const { return m_requirementState.sweatLoss; }
    const NutrientVector& supply() const { return m_supply; }
    // How the ration on the screen meets the requirement, as the adequacy panel shows it; redone with the
    // supply, so on every keystroke.
    const AdequacyReport& adequacy() const { return m_adequacy; }

signals:
    // Command1 was clicked: print the feeding plan of the horse on screen.
    void printRequested();

private:
    void onStageChosen(int position);
    void onOptionClicked();
    // Judges the ration on the screen from the records the ration panel holds.
    void updateAdequacy();
    void onHorseWeightRecorded(std::optional<int> horseWeightKg);
    // A save refused because another program saved the horse's ration since it was loaded: asks, showing
    // both rations feed by feed, whether to load theirs, put the feeds changed here over theirs and save,
    // or save the screen's anyway. True when a ration was saved.
    bool resolveRationConflict(std::int64_t id, const std::string& mine);
    QString rationComparisonText(const std::string& theirs, const std::string& mine) const;
    // Who saved the horse elsewhere, and when, as far as the store tells.
    QString changedElsewhereLine(std::int64_t id) const;
    // 이 배합 불러오기: the chosen history row's stage, level and feeds.
    void restoreFromHistory(const RationSnapshot& ration);

    // The panels.
    HorseSearchPanel* m_search = nullptr;
    HorseEntryPanel* m_entry = nullptr;
    StagePanel* m_stage = nullptr;
    RationPanel* m_ration = nullptr;
    BalanceGrid* m_f1 = nullptr;
    AdequacyPanel* m_adequacyPanel = nullptr;
    HistoryPanel* m_history = nullptr;
    // The search, pick and load of horses, and the loaded record.
    std::unique_ptr<HorseLoader> m_loader;
    // What the feeding plan prints, read from the panels.
    std::unique_ptr<FeedingReportReader> m_reportReader;

    // Values of the loaded horse.
    int m_ageMonths = 0;
    bool m_ageUnknown = false;
    int m_bodyWeightKg = 0;
    std::optional<double> m_measuredCurrentKg;
    int m_mealsPerDay = 2;
    int m_pregnancyMonth = 0;
    int m_lactationMonth = 0;
    bool m_initialising = false;
    bool m_restoringRation = false;
    // The stage list is being set by a load or reset, which configures and recomputes on its own.
    bool m_stageFromCode = false;
    std::optional<int> m_levelToRestore;

    RequirementState m_requirementState;
    NutrientVector m_supply{};
    AdequacyReport m_adequacy;
};

} // namespace tavolin
