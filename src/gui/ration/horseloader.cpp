#include "gui/ration/horseloader.h"

#include "core/clock.h"
#include "core/horses/horseload.h"
#include "core/horses/horselookup.h"
#include "core/nutrition/rationtext.h"
#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/versions.h"
#include "gui/app/messages.h"
#include "gui/ration/historypanel.h"
#include "gui/ration/horseentrypanel.h"
#include "gui/ration/horsesearchpanel.h"
#include "gui/ration/rationpanel.h"
#include "gui/ration/rationwindow.h"

namespace tavolin {

namespace {

QString storeTrouble(const QString& what, const StoreError& error) {
    return what.arg(QString::fromStdString(error.what()));
}

// The first words of the question a 수정 asks when another program wrote the horse since its load.
const QString kHorseChangedElsewhere = QStringLiteral("다른 곳에서 이 말의 사양이 바뀌었습니다.");

} // namespace

HorseLoader::HorseLoader(Database& db, RationWindow& window, HorseSearchPanel& search, HorseEntryPanel& entry,
                         RationPanel& ration, HistoryPanel& history)
    : m_db(db), m_window(window), m_search(search), m_entry(entry), m_ration(ration), m_history(history) {}

void HorseLoader::forgetLoadedHorse() {
    m_loadedId.reset();
    m_storedRation.clear();
    m_storedStageLevel = {-1, -1};
    m_horseVersion = 0;
    m_rationVersion = 0;
}

bool HorseLoader::confirmLeavingEntry(bool newEntryToo) {
    if (!m_entry.edited() || (!m_loadedId && !newEntryToo))
        return true;
    const QString text =
        m_loadedId
            ? QStringLiteral("화면의 개체 정보가 바뀌었지만 저장되지 않았습니다.\n%1\n바뀐 개체 정보를 "
                             "저장(수정)하시겠습니까?")
                  .arg(m_entry.horseLabel(m_loadedId))
            : QStringLiteral("새 개체의 입력이 등록되지 않았습니다.\n%1\n이 개체를 "
                             "등록하시겠습니까?")
                  .arg(m_entry.horseLabel(std::nullopt));
    const Answer answer =
        askQuestion(&m_window, text, {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Cancel);
    if (answer != Answer::Save)
        return answer == Answer::Discard;
    const HorseEntryPanel::Written written =
        m_loadedId ? writeLoadedHorse() : m_entry.writeNewHorse(m_window.stage());
    // A refused entry stays on the screen, with the reason said, for the user to put right.
    if (written == HorseEntryPanel::Written::Refused)
        return false;
    m_entry.markUnedited();
    return true;
}

bool HorseLoader::confirmLeaving(bool newEntryToo) {
    // On a read-only stable nothing typed can be saved: the screen is a trial, left without a question.
    if (m_window.isReadOnly())
        return true;
    return confirmLeavingEntry(newEntryToo) && m_window.confirmLeavingRation();
}

void HorseLoader::newHorse() {
    if (!confirmLeaving(true))
        return;
    m_entry.setStatus({});
    m_filteredIds.clear();
    returnToNewHorseEntry();
    loadHorse();
    m_entry.focusField(EntryField::Name);
}

void HorseLoader::search() {
    if (!confirmLeaving())
        return;
    m_entry.setStatus({});
    const std::string keyText = m_search.key().toStdString();
    if (searchKey(keyText).by == SearchKey::By::Nothing) {
        showMessage(&m_window, QStringLiteral("검색마의 이름이나 마번을 입력하시길 바랍니다."));
        m_ration.setFeedListEnabled(false);
        m_filteredIds.clear();
        m_filterActive = false;
        m_search.focusKey();
        m_window.resetHorseEntry();
        m_entry.setNameEnabled(true);
        m_entry.setRegisterEnabled(true);
        loadHorse();
        return;
    }
    std::vector<FoundHorse> found;
    try {
        found = searchHorses(m_db, keyText).found;
    } catch (const StoreError& error) {
        showMessage(&m_window, storeTrouble(QStringLiteral("개체를 검색하지 못했습니다.\n원인: %1"), error));
        return;
    }
    if (found.size() > 1) {
        // Which of them is meant is the user's to say: the message names each one and the list shows
        // them alone, to be picked from.
        showMessage(&m_window, QString::fromStdString(severalHorsesMessage(keyText, found)));
        m_filteredIds.clear();
        returnToNewHorseEntry();
        loadHorse();
        m_search.setEntries(horseListEntries(found));
        m_listIsSearchResult = true;
        return;
    }
    m_filteredIds.clear();
    for (const FoundHorse& horse : found)
        m_filteredIds.push_back(horse.id);
    m_filterActive = true;
    m_window.resetHorseEntry();
    loadHorse();
}

void HorseLoader::pickHorse(std::int64_t id) {
    if (!confirmLeaving()) {
        m_search.highlight(m_loadedId);
        return;
    }
    m_entry.setStatus({});
    m_filterActive = true;
    m_window.clearRation();
    // The entry stands for its record: a name made of digits is not looked up as a number.
    m_filteredIds = {id};
    m_window.resetHorseEntry();
    loadHorse();
}

void HorseLoader::loadHorse() {
    m_savedRation.clear();
    if (m_filterActive) {
        std::vector<LoadedHorse> found;
        try {
            for (const std::int64_t id : m_filteredIds)
                if (auto horse = tavolin::loadHorse(m_db, id, today()))
                    found.push_back(std::move(*horse));
        } catch (const StoreError& error) {
            showMessage(&m_window,
                        storeTrouble(QStringLiteral("개체 자료를 읽지 못했습니다.\n원인: %1"), error));
            m_filteredIds.clear();
            returnToNewHorseEntry();
            return;
        }
        if (found.empty()) {
            showMessage(&m_window, QStringLiteral("마명이나 마번이 검색되지 않습니다. 다시 입력하세요"));
            returnToNewHorseEntry();
            return;
        }
        // Several records of one name are shown in turn; the last one stays.
        for (const LoadedHorse& horse : found)
            showLoadedHorse(horse);
        m_filteredIds.clear();
    } else {
        refillHorseList();
    }

    m_filterActive = false;
    m_search.highlight(m_loadedId);
    if (m_loadedId)
        m_history.showHorse(*m_loadedId, m_window.ageMonths());
    m_window.configureStagePanel();
    if (m_loadedId)
        m_storedStageLevel = {m_window.stage(), m_window.selectedOption()};
    if (m_window.restoringRation()) {
        restoreSavedRation();
        // The restored ration's balance is redrawn against this horse's requirement, not the previous one.
        m_window.computeRequirements();
        m_window.computeSupply();
    } else if (m_window.initialising()) {
        m_window.setInitialising(false);
    } else {
        m_window.computeRequirements();
        m_window.computeSupply();
    }
    m_entry.markUnedited();
    m_entry.setChangedElsewhere(false);
}

void HorseLoader::showChangesElsewhere(const std::set<std::int64_t>& horses, bool anyHorse) {
    if (!m_listIsSearchResult) {
        try {
            m_search.setEntries(horseList(m_db));
        } catch (const StoreError&) {
            // The list stays; the next search or load reports the store's trouble.
        }
        m_search.highlight(m_loadedId);
    }
    if (!m_loadedId)
        return;
    if (!horses.contains(*m_loadedId)) {
        if (!anyHorse)
            return;
        try {
            const auto counters = readHorseCounters(m_db, *m_loadedId);
            if (counters && counters->fields == m_horseVersion && counters->ration == m_rationVersion)
                return;
        } catch (const StoreError&) {
            return; // the next command meets the trouble and says so
        }
    }
    if (m_entry.edited() || m_window.rationUnsaved()) {
        m_entry.setChangedElsewhere(true);
        return;
    }
    const std::int64_t id = *m_loadedId;
    std::optional<HorseCounters> counters;
    try {
        counters = readHorseCounters(m_db, id);
    } catch (const StoreError&) {
        m_entry.setChangedElsewhere(true);
        return;
    }
    if (!counters) {
        // Deleted elsewhere: nothing left to show or write to.
        forgetLoadedHorse();
        returnToNewHorseEntry();
        loadHorse();
        m_entry.setStatus(QStringLiteral("다른 곳에서 이 개체를 삭제했습니다."));
        return;
    }
    // Nothing was typed, so nothing is lost: the horse comes back as stored, as a pick loads it.
    m_window.clearRation();
    m_window.resetHorseEntry();
    m_filteredIds = {id};
    m_filterActive = true;
    loadHorse();
}

void HorseLoader::returnToNewHorseEntry() {
    m_entry.setRegisterEnabled(true);
    m_ration.setFeedListEnabled(false);
    m_search.focusKey();
    m_filterActive = false;
    m_window.resetHorseEntry();
    m_window.enableNewHorseEntry();
    m_window.setRestoringRation(false);
}

void HorseLoader::showLoadedHorse(const LoadedHorse& horse) {
    m_ration.setFeedListEnabled(true);
    m_ration.setSaveEnabled(true);
    m_entry.showHorse(horse);
    m_window.setAgeMonths(static_cast<int>(horse.ageMonths));
    m_window.setAgeUnknown(horse.ageUnknown);
    m_window.setBodyWeightKg(horse.bodyWeightKg);
    m_window.setMeasuredCurrentKg(horse.recentWeightKg);
    m_window.setMealsPerDay(horse.body.mealsPerDay);
    m_loadedId = horse.id;

    // The stage rule ticks Check1 for pregnant and lactating mares and shows the date rows.
    m_window.setStageFromCode(horse.stage);
    m_window.setLevelToRestore(horse.savedLevel);
    // A mare without the date gets month 0, not the month of the horse loaded before.
    if (horse.pregnancyMonth)
        m_window.setPregnancyMonth(static_cast<int>(*horse.pregnancyMonth));
    if (horse.lactationMonth)
        m_window.setLactationMonth(static_cast<int>(*horse.lactationMonth));
    m_entry.showBreedingDates(horse);

    m_savedRation = horse.savedRation;
    m_storedRation = horse.savedRation;
    m_horseVersion = horse.version;
    m_rationVersion = horse.rationVersion;
    m_window.setRestoringRation(!horse.savedRation.empty());
}

void HorseLoader::restoreSavedRation() {
    const ParsedRation parsed = parseSavedRation(m_savedRation, m_window.feedKeys());
    m_savedRation.clear();
    m_window.restoreRation(parsed.entries);
    m_window.setRestoringRation(false);
    if (parsed.skipped > 0)
        showMessage(&m_window,
                    QStringLiteral("저장된 사양 가운데 %1개 항목은 사료 목록에 없거나 읽을 수 없어 "
                                   "불러오지 않았습니다.")
                        .arg(parsed.skipped));
}

void HorseLoader::refillHorseList() {
    m_listIsSearchResult = false;
    m_search.setEntries({});
    std::vector<HorseListEntry> entries;
    try {
        entries = horseList(m_db);
    } catch (const StoreError& error) {
        showMessage(&m_window, storeTrouble(QStringLiteral("개체 목록을 읽지 못했습니다.\n원인: %1"), error));
        return;
    }
    if (!entries.empty())
        m_ration.setFeedListEnabled(false);
    m_search.setEntries(entries);
}

void HorseLoader::registerEntry() {
    m_entry.setStatus({});
    const QString registered = m_entry.horseLabel(std::nullopt);
    if (m_entry.writeNewHorse(m_window.stage()) != HorseEntryPanel::Written::Done)
        return;
    m_window.resetHorseEntry();
    loadHorse();
    m_entry.setStatus(QStringLiteral("개체를 등록했습니다. %1").arg(registered));
}

void HorseLoader::modifyLoadedHorse() {
    if (!m_loadedId) {
        showMessage(&m_window, QStringLiteral("불러온 개체가 없습니다. 개체를 검색하거나 목록에서 고른 뒤 "
                                              "수정하십시오."));
        return;
    }
    m_entry.setStatus({});
    const std::int64_t id = *m_loadedId;
    const bool keepRation = m_window.rationUnsaved();
    const std::vector<RationEntry> onScreen = m_window.rationEntries();
    const HorseEntryPanel::Written written = writeLoadedHorse();
    if (written == HorseEntryPanel::Written::Refused || written == HorseEntryPanel::Written::ChangedElsewhere)
        return;
    // The list may show the new number; the horse then comes back as stored, with the ration that was
    // on the screen if it had not been saved yet.
    m_window.resetHorseEntry();
    loadHorse();
    if (written != HorseEntryPanel::Written::Done)
        return;
    m_filteredIds = {id};
    m_filterActive = true;
    loadHorse();
    if (keepRation && m_loadedId == id)
        m_window.restoreRation(onScreen);
    m_entry.setStatus(QStringLiteral("개체 정보를 수정했습니다. %1").arg(m_entry.horseLabel(m_loadedId)));
}

HorseEntryPanel::Written HorseLoader::writeLoadedHorse() {
    const std::int64_t id = *m_loadedId;
    for (;;) {
        const HorseEntryPanel::Written written = m_entry.writeHorse(id, m_window.stage(), m_horseVersion);
        if (written != HorseEntryPanel::Written::ChangedElsewhere)
            return written;
        const Answer answer = askQuestion(
            &m_window,
            QStringLiteral("%1\n%2\n개체 정보: %3\n\n"
                           "저장된 것 불러오기: 저장된 개체 정보를 다시 불러옵니다(화면에서 고친 개체 정보는 "
                           "버립니다).\n내 것으로 저장: 화면의 개체 정보를 그대로 저장합니다.")
                .arg(kHorseChangedElsewhere, m_entry.horseLabel(id),
                     QString::fromStdString(changedElsewhereLine(m_db, "개체", id))),
            {Answer::LoadTheirs, Answer::SaveMine, Answer::Cancel}, Answer::Cancel);
        if (answer == Answer::LoadTheirs) {
            reloadLoadedHorse();
            return HorseEntryPanel::Written::ChangedElsewhere;
        }
        if (answer != Answer::SaveMine)
            return HorseEntryPanel::Written::ChangedElsewhere;
        std::optional<HorseCounters> now;
        try {
            now = readHorseCounters(m_db, id);
        } catch (const StoreError& error) {
            showMessage(&m_window, storeTrouble(QStringLiteral("개체 자료를 읽지 못해 수정하지 못했습니다.\n"
                                                               "원인: %1"),
                                                error));
            return HorseEntryPanel::Written::Refused;
        }
        if (!now) {
            showMessage(&m_window,
                        QStringLiteral("불러온 개체가 더 이상 저장되어 있지 않아 수정하지 못했습니다."));
            return HorseEntryPanel::Written::RecordGone;
        }
        m_horseVersion = now->fields;
    }
}

void HorseLoader::reloadLoadedHorse() {
    const std::int64_t id = *m_loadedId;
    // The ration on the screen stays, unsaved, against the ration counter it was loaded with: a save
    // of it still asks when the stored one changed too.
    const bool keepRation = m_window.rationUnsaved();
    const std::vector<RationEntry> onScreen = m_window.rationEntries();
    const std::string storedRation = m_storedRation;
    const std::int64_t rationVersion = m_rationVersion;
    m_window.resetHorseEntry();
    m_filteredIds = {id};
    m_filterActive = true;
    loadHorse();
    if (keepRation && m_loadedId == id) {
        m_storedRation = storedRation;
        m_rationVersion = rationVersion;
        m_window.restoreRation(onScreen);
    }
}

void HorseLoader::deleteLoadedHorse() {
    if (!m_loadedId) {
        showMessage(&m_window, QStringLiteral("불러온 개체가 없습니다. 개체를 검색하거나 목록에서 고른 뒤 "
                                              "삭제하십시오."));
        return;
    }
    m_entry.setStatus({});
    const QString deleted = m_entry.horseLabel(m_loadedId);
    if (!m_entry.deleteHorse(*m_loadedId))
        return;
    m_window.resetHorseEntry();
    loadHorse();
    m_entry.setStatus(QStringLiteral("개체를 삭제했습니다. %1").arg(deleted));
}

} // namespace tavolin
