#include "gui/ration/rationwindow.h"

#include "core/clock.h"
#include "core/horses/horsestore.h"
#include "core/horses/rationconflict.h"
#include "core/horses/rationhistory.h"
#include "core/horses/weightrecords.h"
#include "core/numbers.h"
#include "core/nutrition/balance.h"
#include "core/nutrition/rationadequacy.h"
#include "core/nutrition/supply.h"
#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/versions.h"
#include "gui/app/messages.h"
#include "gui/ration/adequacypanel.h"
#include "gui/ration/balancegrid.h"
#include "gui/ration/feedingreportreader.h"
#include "gui/ration/historypanel.h"
#include "gui/ration/horseentrypanel.h"
#include "gui/ration/horseloader.h"
#include "gui/ration/horsesearchpanel.h"
#include "gui/ration/rationpanel.h"
#include "gui/ration/stagepanel.h"
#include "gui/reports/feedingreport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tavolin {

namespace {

QString storeTrouble(const QString& what, const StoreError& error) {
    return what.arg(QString::fromStdString(error.what()));
}

// The first words of the question a save asks when another program saved the horse since its load.
const QString kRationChangedElsewhere = QStringLiteral("다른 곳에서 이 말의 사양이 바뀌었습니다.");

} // namespace

RationWindow::RationWindow(Database& db, QWidget* parent)
    : WorkingWindow(db, QStringLiteral("사양입력"), QStringLiteral("사양 입력"), parent) {
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top, 1);
    m_search = new HorseSearchPanel(this);
    top->addWidget(m_search);
    auto* middle = new QVBoxLayout;
    top->addLayout(middle);
    m_entry = new HorseEntryPanel(db, this);
    middle->addWidget(m_entry);
    m_stage = new StagePanel(this);
    middle->addWidget(m_stage);
    m_history = new HistoryPanel(db, this);
    middle->addWidget(m_history, 1);
    m_ration = new RationPanel(db, this);
    top->addWidget(m_ration, 1);
    m_adequacyPanel = new AdequacyPanel(this);
    m_ration->addBelowCommands(m_adequacyPanel);
    m_f1 = new BalanceGrid(this);
    outer->addWidget(m_f1);
    m_loader = std::make_unique<HorseLoader>(db, *this, *m_search, *m_entry, *m_ration, *m_history);
    m_reportReader = std::make_unique<FeedingReportReader>(*this, *m_entry, *m_stage, *m_ration, *m_f1,
                                                           *m_adequacyPanel, *m_history);

    connect(m_search, &HorseSearchPanel::searchRequested, this, [this] { search(); });
    connect(m_search, &HorseSearchPanel::horsePicked, this,
            [this](std::int64_t id) { m_loader->pickHorse(id); });
    connect(m_entry, &HorseEntryPanel::newHorseClicked, this, [this] { m_loader->newHorse(); });
    connect(m_entry, &HorseEntryPanel::registerClicked, this, [this] { registerEntry(); });
    connect(m_entry, &HorseEntryPanel::modifyClicked, this, [this] { modifyLoadedHorse(); });
    connect(m_entry, &HorseEntryPanel::deleteClicked, this, [this] { deleteLoadedHorse(); });
    connect(m_stage, &StagePanel::stageChosen, this, [this](int position) { onStageChosen(position); });
    connect(m_stage, &StagePanel::optionClicked, this, [this] { onOptionClicked(); });
    connect(m_ration, &RationPanel::rationChanged, this, [this] { computeSupply(); });
    connect(m_ration, &RationPanel::saveRequested, this, [this] { saveRation(); });
    connect(m_ration, &RationPanel::balanceRequested, this, [this] {
        m_ration->showBalancePreview(requirement(), {checkWeightKg(), m_mealsPerDay, stage()});
    });
    connect(m_ration, &RationPanel::printRequested, this, [this] { emit printRequested(); });
    connect(m_history, &HistoryPanel::restoreRequested, this,
            [this](const RationSnapshot& ration) { restoreFromHistory(ration); });
    connect(m_history, &HistoryPanel::weightRecorded, this,
            [this](std::optional<int> kg) { onHorseWeightRecorded(kg); });
    connect(this, &RationWindow::printRequested, this,
            [this] { showFeedingReport(this, feedingReportData()); });

    // The commands that write the horse, its ration and its weighings. 자동배합 and a saved ration
    // brought back from the history only change the screen, so a reader may still try rations and print.
    const std::pair<QWidget*, const char16_t*> writeCommands[] = {
        {m_entry, u"개체등록"},     {m_entry, u"수정"},       {m_entry, u"삭제"},
        {m_ration, u"사양등록"},    {m_history, u"체중기록"}, {m_history, u"체중고치기"},
        {m_history, u"체중지우기"},
    };
    for (const auto& [panel, name] : writeCommands) {
        auto* command = panel->findChild<QPushButton*>(QString::fromUtf16(name));
        Q_ASSERT(command);
        markWriteCommand(command);
    }

    m_stage->showPicture(kInitialPanelPicture);
    m_f1->prepare();
}

RationWindow::~RationWindow() = default;

// ---------------------------------------------------------------------------------------------------
// Set-up and activation

void RationWindow::firstDisplay() {
    setUpWindow();
}

void RationWindow::activate() {
    refreshCatalogue();
}

void RationWindow::refreshCatalogue() {
    m_ration->refreshCatalogue();
    // The contents of the feeds may have changed in the feed window even when the list did not: the
    // balance row (and a print) follow the catalogue as it is now.
    if (loadedHorseId() || m_ration->slotsInUse() > 0)
        computeSupply();
}

void RationWindow::showChangesElsewhere(bool feeds, const std::set<std::int64_t>& horses, bool anyHorse) {
    if (feeds)
        refreshCatalogue();
    if (!horses.empty() || anyHorse)
        m_loader->showChangesElsewhere(horses, anyHorse);
}

void RationWindow::setUpWindow() {
    m_initialising = true;
    loadFeedList();
    m_stage->prepareStageList();
    m_entry->hideDates();
    selectOption(0);
    m_f1->prepare();
    m_entry->fillDateLists(static_cast<int>(today().year()));
    // No horse is being looked up: the load refills the horse list, shows the panel for no stage and,
    // the window initialising, computes nothing but ends the initialising.
    m_loader->setFilterActive(false);
    loadHorse();
    resetHorseEntry();
}

void RationWindow::resetHorseEntry() {
    m_levelToRestore.reset();
    m_search->clearKey();
    // The name box is emptied before anything recomputes: the balance grid then shows no horse, and
    // the ration of the previous horse leaves the screen with it.
    m_entry->reset(today());
    m_ration->clearRation();
    setStageFromCode(kNoStage);
    selectOption(0);
    m_ration->setSaveEnabled(false);
    // With the save commands gone no horse is loaded: nothing can be written to the previous one.
    m_loader->forgetLoadedHorse();
    m_mealsPerDay = kDefaultMealsPerDay;
    m_measuredCurrentKg.reset();
    m_ageUnknown = false;
    m_history->clear();
    m_search->highlight(std::nullopt);
    updateAdequacy();
    m_entry->markUnedited();
}

void RationWindow::enableNewHorseEntry() {
    m_entry->enableNewHorseEntry();
    m_stage->setStageListEnabled(true);
    computeRequirements();
}

// ---------------------------------------------------------------------------------------------------
// Feeding-stage inputs

int RationWindow::stage() const {
    return m_stage->stage();
}

void RationWindow::setStage(int stage) {
    m_stage->setStage(stage);
}

int RationWindow::selectedOption() const {
    return m_stage->selectedOption();
}

void RationWindow::selectOption(int button) {
    m_stage->selectOption(button);
}

bool RationWindow::pregnancyAttempt() const {
    return m_entry->pregnancyAttempt();
}

void RationWindow::setPregnancyAttempt(bool ticked) {
    m_entry->setPregnancyAttempt(ticked);
}

int RationWindow::stagePanelPicture() const {
    return m_stage->picture();
}

void RationWindow::configureStagePanel() {
    m_stage->configure(stage(), m_ageMonths, std::exchange(m_levelToRestore, std::nullopt));
}

void RationWindow::setStageFromCode(int stage) {
    m_stageFromCode = true;
    setStage(stage);
    m_stageFromCode = false;
}

void RationWindow::onStageChosen(int position) {
    setPregnancyAttempt(stageTicksPregnancyAttempt(position));
    if (m_initialising || m_stageFromCode)
        return;
    // A stage chosen by hand takes its default level, as a load does, and the grid follows at once.
    m_stageFromCode = true;
    configureStagePanel();
    m_stageFromCode = false;
    computeRequirements();
    computeSupply();
}

void RationWindow::onOptionClicked() {
    if (m_initialising || m_stageFromCode)
        return;
    computeRequirements();
    computeSupply();
}

// ---------------------------------------------------------------------------------------------------
// Requirement, supply and balance

void RationWindow::computeRequirements() {
    const RequirementInputs inputs{
        .stage = stage(),
        .option = selectedOption(),
        .bodyWeightKg = m_bodyWeightKg,
        .ageMonths = m_ageMonths,
        .pregnancyMonth = m_pregnancyMonth,
        .lactationMonth = m_lactationMonth,
        .measuredCurrentKg = m_measuredCurrentKg,
        .ageUnknown = m_ageUnknown,
    };
    tavolin::computeRequirements(inputs, m_requirementState);
    m_entry->showGrowingWeight(stage() == kGrowingStage ? std::optional<double>(checkWeightKg())
                                                        : std::nullopt,
                               m_measuredCurrentKg.has_value());
    updateBalanceTable(1);
    // A pasture slot not yet typed starts at the intake (turnout all day) and follows it.
    m_ration->setPastureIntake(QString::fromStdString(formatNumber(requirement()[0])));
}

void RationWindow::computeSupply() {
    // From the records the ration panel holds: a keystroke does not read the store.
    if (const auto& trouble = m_ration->recordsTrouble()) {
        showMessage(this, QStringLiteral("사료 성분을 읽지 못해 공급량을 계산하지 못했습니다.\n원인: %1")
                              .arg(QString::fromStdString(*trouble)));
        return;
    }
    m_supply = rationSupply(m_ration->rationRecords(), m_ration->slotsForSupply(), requirement());
    updateBalanceTable(2);
}

void RationWindow::updateAdequacy() {
    const bool horseOnScreen = !m_entry->name().isEmpty();
    const AdequacyHorse horse{checkWeightKg(), m_mealsPerDay, stage()};
    if (const auto& trouble = m_ration->recordsTrouble()) {
        showMessage(this, QStringLiteral("사료 자료를 읽지 못해 영양 충족도를 계산하지 못했습니다.\n원인: %1")
                              .arg(QString::fromStdString(*trouble)));
        return;
    }
    m_adequacy = assessRation(
        rationAdequacyInput(m_ration->rationRecords(), m_ration->slotsForSupply(), requirement(), horse));
    m_adequacyPanel->showReport(m_adequacy, horseOnScreen);
}

void RationWindow::updateBalanceTable(int mode) {
    m_f1->setRowCount(kBalanceRows);
    const bool nameEmpty = m_entry->name().isEmpty();
    if (mode == 1)
        m_f1->showRequirement(requirement(), nameEmpty);
    else if (mode == 2)
        m_f1->showBalance(m_supply, requirement(), nameEmpty);
    if (mode == 1 || mode == 2)
        updateAdequacy();
}

// ---------------------------------------------------------------------------------------------------
// The ration

void RationWindow::loadFeedList() {
    m_ration->loadFeedList();
}

void RationWindow::placeSelectedFeeds() {
    m_ration->placeSelectedFeeds();
}

void RationWindow::setFeedListEnabled(bool enabled) {
    m_ration->setFeedListEnabled(enabled);
}

int RationWindow::feedCount() const {
    return m_ration->feedCount();
}

const std::vector<std::int64_t>& RationWindow::feedKeys() const {
    return m_ration->feedKeys();
}

void RationWindow::restoreRation(const std::vector<RationEntry>& entries) {
    m_restoringRation = true;
    m_ration->restoreRation(entries);
    m_restoringRation = false;
}

void RationWindow::clearRation() {
    m_ration->clearRation();
}

std::vector<RationEntry> RationWindow::rationEntries() const {
    return m_ration->rationEntries();
}

int RationWindow::slotsInUse() const {
    return m_ration->slotsInUse();
}

// ---------------------------------------------------------------------------------------------------
// Horse lookup and loading

const std::vector<std::int64_t>& RationWindow::horseListIds() const {
    return m_search->ids();
}

void RationWindow::searchFor(const QString& key) {
    m_search->setKey(key);
    search();
}

void RationWindow::search() {
    m_loader->search();
}

void RationWindow::loadHorse() {
    m_loader->loadHorse();
}

std::optional<std::int64_t> RationWindow::loadedHorseId() const {
    return m_loader->loadedId();
}

void RationWindow::loadHorseRecord(std::int64_t id) {
    m_loader->pickHorse(id);
}

bool RationWindow::horseFilterActive() const {
    return m_loader->filterActive();
}

// ---------------------------------------------------------------------------------------------------
// Horse entry and save

void RationWindow::registerEntry() {
    m_loader->registerEntry();
}

void RationWindow::modifyLoadedHorse() {
    m_loader->modifyLoadedHorse();
}

void RationWindow::deleteLoadedHorse() {
    m_loader->deleteLoadedHorse();
}

bool RationWindow::rationUnsaved() const {
    return loadedHorseId() &&
           (!m_ration->showsRation(parseSavedRation(m_loader->storedRation(), feedKeys()).entries) ||
            m_loader->storedStageLevel() != std::pair{stage(), selectedOption()});
}

bool RationWindow::confirmLeavingRation() {
    if (!rationUnsaved())
        return true;
    const Answer answer =
        askQuestion(this,
                    QStringLiteral("화면의 사양이 저장되지 않았습니다.\n%1\n바뀐 사양을 저장하시겠습니까?")
                        .arg(m_entry->horseLabel(loadedHorseId())),
                    {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Cancel);
    if (answer == Answer::Save)
        return saveRation();
    return answer == Answer::Discard;
}

bool RationWindow::mayClose() {
    return m_loader->confirmLeaving();
}

bool RationWindow::saveRation() {
    const std::optional<std::int64_t> loadedId = loadedHorseId();
    if (!loadedId) {
        showMessage(this, QStringLiteral("불러온 개체가 없어 사양을 저장하지 않았습니다. 개체를 검색하거나 "
                                         "목록에서 고른 뒤 저장하십시오."));
        return false;
    }
    RationSnapshot snapshot;
    try {
        snapshot = snapshotRation(database(), stage(), selectedOption(), m_bodyWeightKg, m_ageMonths,
                                  m_ration->slotsForSupply(), requirement(), m_supply);
        if (m_adequacyPanel->horseLoaded())
            snapshot.failedChecks = failedCheckCount(m_adequacy);
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("사료 단가를 읽지 못해 사양을 저장하지 않았습니다."), error);
        return false;
    }
    const std::int64_t loadedVersion = m_loader->rationVersion();
    const RationPanel::Stored stored = m_ration->storeFor(*loadedId, snapshot, loadedVersion);
    if (stored.result == RationPanel::Stored::Result::ChangedElsewhere) {
        const bool saved = resolveRationConflict(*loadedId, stored.text);
        if (saved && !m_entry->edited())
            m_entry->setChangedElsewhere(false);
        return saved;
    }
    if (stored.result != RationPanel::Stored::Result::Stored)
        return false;
    if (!m_entry->edited())
        m_entry->setChangedElsewhere(false);
    m_loader->setStoredRation(stored.text);
    m_loader->setStoredStageLevel({stage(), selectedOption()});
    // The save held the ration from the counter it was loaded with and raised it by one.
    m_loader->setRationVersion(loadedVersion + 1);
    m_history->reload();
    return true;
}

QString RationWindow::rationComparisonText(const std::string& theirs, const std::string& mine) const {
    QStringList lines{QStringLiteral("사료별 투입량(kg/일): 저장된 것 / 내 것")};
    const auto shown = [](const std::string& amount) {
        return amount.empty() ? QStringLiteral("없음")
                              : QString::fromStdString(amount) + QStringLiteral(" kg");
    };
    for (const RationComparisonRow& row : compareRations(theirs, mine))
        lines << QStringLiteral("%1 %2: %3 / %4")
                     .arg(row.differs() ? QStringLiteral("≠") : QStringLiteral("  "),
                          m_ration->feedNameOfKey(row.feedKey), shown(row.theirs), shown(row.mine));
    lines << QStringLiteral("(≠: 서로 다른 사료)");
    return lines.join(QLatin1Char('\n'));
}

bool RationWindow::resolveRationConflict(std::int64_t id, const std::string& mine) {
    std::optional<HorseRecord> theirs;
    try {
        theirs = readHorseRecord(database(), id);
    } catch (const StoreError& error) {
        showMessage(this, storeTrouble(QStringLiteral("다른 곳에서 저장한 사양을 읽지 못해 사양을 저장하지 "
                                                      "않았습니다.\n원인: %1"),
                                       error));
        return false;
    }
    if (!theirs) {
        showMessage(this,
                    QStringLiteral("불러온 개체가 더 이상 저장되어 있지 않아 사양을 저장하지 못했습니다."));
        return false;
    }
    const QString question =
        QStringLiteral("%1\n%2\n%3\n\n%4\n\n"
                       "저장된 것 불러오기: 저장된 사양을 화면에 보입니다(화면에서 고친 것은 버립니다).\n"
                       "내 변경만 덧붙여 저장: 불러온 뒤 화면에서 고친 사료만 저장된 사양 위에 얹어 "
                       "저장합니다.\n"
                       "내 것으로 저장: 화면의 사양을 그대로 저장합니다.\n"
                       "어느 쪽을 고르든 다른 곳에서 저장한 사양은 사양 이력에 남습니다.")
            .arg(kRationChangedElsewhere, m_entry->horseLabel(id), changedElsewhereLine(id),
                 rationComparisonText(theirs->savedRation, mine));
    const Answer answer =
        askQuestion(this, question, {Answer::LoadTheirs, Answer::ApplyMine, Answer::SaveMine, Answer::Cancel},
                    Answer::Cancel);
    if (answer == Answer::Cancel)
        return false;
    // Theirs is now the stored ration this window works from; what the screen shows follows the choice.
    const std::string loaded = m_loader->storedRation();
    m_loader->setStoredRation(theirs->savedRation);
    m_loader->setRationVersion(theirs->rationVersion);
    if (answer == Answer::LoadTheirs) {
        restoreRation(parseSavedRation(theirs->savedRation, feedKeys()).entries);
        return false;
    }
    if (answer == Answer::ApplyMine)
        restoreRation(
            parseSavedRation(applyMyChanges(loaded, mine, theirs->savedRation), feedKeys()).entries);
    // Saved over their counter: a third save in between asks again.
    return saveRation();
}

QString RationWindow::changedElsewhereLine(std::int64_t id) const {
    return QString::fromStdString(tavolin::changedElsewhereLine(database(), "사양구성", id));
}

void RationWindow::restoreFromHistory(const RationSnapshot& ration) {
    // The stage and level of that day come back with its feeds, and the requirement with them; the
    // pasture intake and the balance then follow the restored requirement.
    if (ration.stage >= 0 && ration.stage < static_cast<int>(kStageNames.size())) {
        setStageFromCode(ration.stage);
        m_levelToRestore = ration.stageLevel;
        configureStagePanel();
        computeRequirements();
    }
    m_ration->restoreByName(ration.feeds);
    computeSupply();
}

void RationWindow::setMeasuredCurrentKg(std::optional<double> kg) {
    m_measuredCurrentKg = kg;
}

double RationWindow::checkWeightKg() const {
    return bodyWeightForChecks(stage(), m_bodyWeightKg, m_ageMonths, m_measuredCurrentKg, m_ageUnknown);
}

void RationWindow::onHorseWeightRecorded(std::optional<int> horseWeightKg) {
    // The horse's 체중 now is this weight, in the box as well, so that a 수정 writes it and not the one
    // shown before; the requirement follows at once, as after a load.
    if (horseWeightKg) {
        m_bodyWeightKg = *horseWeightKg;
        m_entry->setWeightText(QString::number(*horseWeightKg));
    }
    // A growing horse's current weight is its latest weighing, which the change may have been.
    if (const auto id = loadedHorseId()) {
        try {
            const auto recent = recentWeightRecord(database(), *id, today());
            m_measuredCurrentKg = recent ? std::optional<double>(recent->weightKg) : std::nullopt;
            // The weighing wrote the horse's 체중, raising its counter by one when it changed: that write
            // is this window's own. A counter further on is another program's, which a 수정 asks about.
            const auto counters = readHorseCounters(database(), *id);
            if (counters && counters->fields == m_loader->horseVersion() + 1)
                m_loader->setHorseVersion(counters->fields);
        } catch (const StoreError& error) {
            showMessage(this, storeTrouble(QStringLiteral("체중 기록을 읽지 못했습니다.\n원인: %1"), error));
        }
    }
    computeRequirements();
    computeSupply();
}

// ---------------------------------------------------------------------------------------------------
// Feeding report

FeedingReportData RationWindow::feedingReportData() const {
    return m_reportReader->read();
}

} // namespace tavolin
