#pragma once

#include "core/horses/rationhistory.h"
#include "core/nutrition/adequacy.h"
#include "core/nutrition/rationslots.h"
#include "core/nutrition/rationtext.h"
#include "core/nutrition/supply.h"
#include "core/reports/feedingplan.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace tavolin {

class Database;

// The ration composition: the feed list 사료목록 (table 사료 in its natural order), the 15 slots of the
// feeds chosen from it with their amount boxes (kg a day), and the commands 자동 배합, 사양등록 and 인쇄.
//
// Any change of the ration (selection, an amount box) emits rationChanged once it is laid out.
class RationPanel : public QWidget {
    Q_OBJECT

public:
    explicit RationPanel(Database& db, QWidget* parent = nullptr);

    // Fills the list from the store, hides every slot and disables the list.
    void loadFeedList();
    bool feedListLoaded() const { return m_feedListLoaded; }
    // Whether the store's feeds (key and name, in order) differ from the list as loaded.
    bool catalogueChanged();
    // Reloads the list, keeping every feed of the ration whose name is still there with its amount; a
    // message names every feed that left it.
    void reloadKeepingRation();
    // The one point where a change of the catalogue reaches the panel (the window's activation; a
    // change notice may call it too): reloads the list when it changed (reloadKeepingRation), and reads
    // again the records of the feeds in the slots.
    void refreshCatalogue();
    // The catalogue records of the feeds in the slots, in table order, as read when the feeds were placed
    // or at the last refreshCatalogue: a keystroke's supply and adequacy are worked out from them without
    // the store. Empty when that read failed; recordsTrouble() then says why.
    const std::vector<FeedRecord>& rationRecords() const { return m_rationRecords; }
    const std::optional<std::string>& recordsTrouble() const { return m_recordsTrouble; }
    void setFeedListEnabled(bool enabled);
    // Enables 사양등록 (a horse is loaded); 자동 배합 follows it while a feed is selected.
    void setSaveEnabled(bool enabled);
    // Puts `widget` under the ration commands, taking the height the slots leave.
    void addBelowCommands(QWidget* widget);

    int feedCount() const { return static_cast<int>(m_feedIds.size()); }
    // The keys of the feed list's items, in list order (ascending).
    const std::vector<std::int64_t>& feedKeys() const { return m_feedIds; }
    // Replaces the selection by these list positions and amounts (see RationWindow::restoreRation).
    void restoreRation(const std::vector<RationEntry>& entries);
    // Puts a past ration into the slots: each feed by name (the first list item of that name not taken),
    // with its amount as stored; a message names every feed the list no longer has. Nothing is stored.
    void restoreByName(const std::vector<HistoryFeed>& feeds);
    // Deselects every feed, which hides and empties every slot.
    void clearRation();
    // Lays the selected feeds into the slots (kept amounts stay), then emits rationChanged.
    void placeSelectedFeeds();
    // The text a pasture slot shows (the dry-matter intake); pasture slots in use take it at once.
    void setPastureIntake(const QString& intake);

    std::vector<RationEntry> rationEntries() const;
    int slotsInUse() const { return static_cast<int>(m_placed.size()); }
    // Name and amount text of every slot in use, for the supply.
    std::vector<RationSlot> slotsForSupply() const;
    // Name and amount text of all 15 slots, shown or not, for the feeding plan.
    std::vector<FeedingReportSlot> reportSlots() const;
    bool anyFeedSelected() const;
    QString slotName(int slot) const;
    void focusAmount(int slot);

    // Before 사양등록: refuses (with a message naming the feed) an amount box that is not a plain
    // non-negative number, optionally followed by "kg", and asks before storing an amount above a
    // plausible daily ration. True when the ration may be stored.
    bool amountsReadyToStore();
    // 사양등록 for the horse `id`: checks the amounts, stores the ration text with its history row
    // (`snapshot`) when the stored ration is still the one of counter `loadedVersion`, and confirms, or
    // says why not. A ration another program saved since is left to the caller to ask about.
    struct Stored {
        enum class Result { Stored, NotStored, ChangedElsewhere } result = Result::NotStored;
        std::string text; // the ration text stored, or that the screen holds (ChangedElsewhere)
    };
    Stored storeFor(std::int64_t id, const RationSnapshot& snapshot, std::int64_t loadedVersion);
    // The name of the list's feed `key`; "사료 번호 N" for a key the list does not have.
    QString feedNameOfKey(std::int64_t key) const;
    // Whether the ration on screen is the one `saved` restores: the same feeds with the same amounts
    // (a pasture slot shows the intake, so its amount does not count).
    bool showsRation(const std::vector<RationEntry>& saved) const;
    // Whether the amount box of `slot` is marked as not read as typed.
    bool amountMarked(int slot) const;

    // 자동 배합: opens the preview of the balanced ration for the slots in use against `requirement`
    // (the catalogue read afresh); 적용 puts its amounts into the boxes with two decimals and emits
    // rationChanged once, as typing them would recompute. Nothing is stored.
    void showBalancePreview(const NutrientVector& requirement, const AdequacyHorse& horse);
    // Puts the amount texts of `applied` (one per slot in use, as slotsForSupply gives them) into the
    // amount boxes, pasture boxes left alone, then emits rationChanged.
    void applyAmounts(const std::vector<RationSlot>& applied);

signals:
    void rationChanged();
    void saveRequested();
    // 자동 배합 was clicked: the window answers with showBalancePreview.
    void balanceRequested();
    void printRequested();

private:
    void onFeedSelectionChanged();
    void hideAllSlots();
    void selectFeedRows(const std::vector<int>& rows);
    std::vector<PlacedSlot> placedWithTypedAmounts() const;
    // Marks an amount box whose text is not a plain amount with what the computation reads from it.
    void markAmount(std::size_t slot);
    void updateBalanceEnabled();
    void readRationRecords();

    Database& m_db;
    QListWidget* m_feedList = nullptr;
    std::array<QLabel*, kRationSlotCount> m_slotNames{};
    std::array<QLineEdit*, kRationSlotCount> m_slotAmounts{};
    QPushButton* m_balanceButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QVBoxLayout* m_rationLayout = nullptr;
    QSpacerItem* m_slotsStretch = nullptr;

    // The feed list as loaded: 사료 key (번호) and name of every item, in item order (ascending keys).
    std::vector<std::int64_t> m_feedIds;
    std::vector<std::string> m_feedNames;
    bool m_feedListLoaded = false;
    // The slots in use, in slot order, and the list row of each.
    std::vector<PlacedSlot> m_placed;
    std::vector<int> m_placedRows;
    // Amount texts for feeds about to be placed (restore, reload), by 사료 key.
    std::map<std::int64_t, std::string> m_pendingAmounts;
    // The records of the placed feeds (see rationRecords).
    std::vector<FeedRecord> m_rationRecords;
    std::optional<std::string> m_recordsTrouble;
    bool m_placing = false;
    std::string m_pastureIntake = "0";
};

} // namespace tavolin
