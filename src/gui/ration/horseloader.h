#pragma once

#include "gui/ration/horseentrypanel.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavolin {

class Database;
class HistoryPanel;
class HorseEntryPanel;
class HorseSearchPanel;
class RationPanel;
class RationWindow;
struct LoadedHorse;

// The horse registry flow of the ration window: the search and the pick in the horse list, the load of
// the horses they found (the last one stays on the screen, with its saved ration restored), the refill of
// the horse list, and the commands 개체등록, 수정, 삭제, which write the entry and load again. It knows which
// record is loaded and the ration the store holds for it; the window's routines do the rest (the entry
// reset, the stage panel, the recomputation), in the order the window runs them.
class HorseLoader {
public:
    HorseLoader(Database& db, RationWindow& window, HorseSearchPanel& search, HorseEntryPanel& entry,
                RationPanel& ration, HistoryPanel& history);

    // See RationWindow::search, loadHorse, registerEntry, modifyLoadedHorse and deleteLoadedHorse.
    void search();
    void loadHorse();
    void registerEntry();
    void modifyLoadedHorse();
    void deleteLoadedHorse();
    // A pick in the horse list (unsaved edits ask first).
    void pickHorse(std::int64_t id);
    // 새 개체: the empty entry of a new horse (unsaved edits ask first, those of a new horse's entry too).
    void newHorse();
    // Before the horse on the screen leaves it: with unsaved edits of its entry fields, asks 저장 (수정)/
    // 저장 안 함/취소, and then the ration's question. True when the window may go on; with
    // `newEntryToo`, a new horse's entry being typed asks as well (저장 then registers it).
    bool confirmLeaving(bool newEntryToo = false);

    // 번호 of the horse on the screen; empty when none is loaded.
    std::optional<std::int64_t> loadedId() const { return m_loadedId; }
    // Other programs wrote these horses (fields, ration or weights): the horse list is read again; the
    // horse on the screen, when among them, is loaded again unless its entry or ration was edited here,
    // which then stays as typed under a line saying that it changed elsewhere (a save asks). With
    // `anyHorse` the others' writes are not known one by one (notices were missed): the horse on the screen
    // counts as written when its counters moved.
    void showChangesElsewhere(const std::set<std::int64_t>& horses, bool anyHorse = false);
    // No horse on the screen any more: nothing can be written to the previous one.
    void forgetLoadedHorse();
    // The loaded horse's ration as the store holds it; a save sets it.
    const std::string& storedRation() const { return m_storedRation; }
    void setStoredRation(std::string ration) { m_storedRation = std::move(ration); }
    // The stage and level the loaded horse was shown with on loading; a save sets them.
    std::pair<int, int> storedStageLevel() const { return m_storedStageLevel; }
    void setStoredStageLevel(std::pair<int, int> stageLevel) { m_storedStageLevel = stageLevel; }
    // The counters of the loaded horse's fields (개체.버전) and saved ration (사양버전) as loaded or last
    // written by this window: a save names them, so that another program's save since is not overwritten.
    std::int64_t horseVersion() const { return m_horseVersion; }
    void setHorseVersion(std::int64_t version) { m_horseVersion = version; }
    std::int64_t rationVersion() const { return m_rationVersion; }
    void setRationVersion(std::int64_t version) { m_rationVersion = version; }
    // True from a search with a key or a pick until the horse load that follows; with it off, a load
    // refills the horse list.
    bool filterActive() const { return m_filterActive; }
    void setFilterActive(bool on) { m_filterActive = on; }

private:
    void refillHorseList();
    void showLoadedHorse(const LoadedHorse& horse);
    void returnToNewHorseEntry();
    void restoreSavedRation();
    bool confirmLeavingEntry(bool newEntryToo);
    // 수정 of the loaded horse from the entry; when another program wrote it since the load, asks whether
    // to load theirs or save the entry anyway.
    HorseEntryPanel::Written writeLoadedHorse();
    // Loads the loaded horse again as stored, keeping an unsaved ration on the screen.
    void reloadLoadedHorse();

    Database& m_db;
    RationWindow& m_window;
    HorseSearchPanel& m_search;
    HorseEntryPanel& m_entry;
    RationPanel& m_ration;
    HistoryPanel& m_history;

    bool m_filterActive = false;
    bool m_listIsSearchResult = false;       // the horse list shows the horses one search found, not all
    std::vector<std::int64_t> m_filteredIds; // the records a search or pick found, in table order
    std::optional<std::int64_t> m_loadedId;
    std::string m_savedRation;  // the saved ration about to be restored
    std::string m_storedRation; // the loaded horse's ration as the store holds it
    std::pair<int, int> m_storedStageLevel{-1, -1};
    std::int64_t m_horseVersion = 0;
    std::int64_t m_rationVersion = 0;
};

} // namespace tavolin
