#include "gui/ration/rationpanel.h"

#include "core/horses/horsestore.h"
#include "core/numbers.h"
#include "core/nutrition/supply.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/text.h"
#include "gui/app/messages.h"
#include "gui/ration/balancepreview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tavolin {

namespace {

// More than a horse eats of one feed in a day: stored only when the user confirms it.
constexpr double kPlausibleDailyAmountKg = 50.0;
constexpr std::string_view kAmountUnit = "kg";

QString indexedName(const QString& name, int index) {
    return name + QStringLiteral("_") + QString::number(index);
}

} // namespace

RationPanel::RationPanel(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    m_pastureIntake = formatNumber(0.0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* feedBox = new QGroupBox(QStringLiteral("사료 목록"), this);
    feedBox->setObjectName(QStringLiteral("사료목록틀"));
    feedBox->setFixedWidth(240);
    auto* feedLayout = new QVBoxLayout(feedBox);
    m_feedList = new QListWidget(feedBox);
    m_feedList->setObjectName(QStringLiteral("사료목록"));
    m_feedList->setSelectionMode(QAbstractItemView::MultiSelection);
    feedLayout->addWidget(m_feedList);
    layout->addWidget(feedBox);

    // The slots, 5 rows of 3, numbered row by row; then the ration commands.
    auto* rationBox = new QGroupBox(QStringLiteral("투입 사료 (kg/일)"), this);
    rationBox->setObjectName(QStringLiteral("투입사료틀"));
    auto* rationLayout = new QVBoxLayout(rationBox);
    m_rationLayout = rationLayout;
    auto* slotGrid = new QGridLayout;
    slotGrid->setHorizontalSpacing(6);
    slotGrid->setVerticalSpacing(5);
    for (int k = 0; k < kRationSlotCount; ++k) {
        auto* name = new QLabel(rationBox);
        name->setObjectName(indexedName(QStringLiteral("투입사료명"), k));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setFixedWidth(140);
        name->setMinimumHeight(2 * name->fontMetrics().lineSpacing() + 4);
        auto* amount = new QLineEdit(rationBox);
        amount->setObjectName(indexedName(QStringLiteral("투입량"), k));
        amount->setFixedWidth(64);
        amount->setAlignment(Qt::AlignRight);
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(amount)}) {
            QSizePolicy policy = w->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            w->setSizePolicy(policy);
            w->hide();
        }
        slotGrid->addWidget(name, k / 3, 2 * (k % 3), Qt::AlignRight | Qt::AlignVCenter);
        slotGrid->addWidget(amount, k / 3, 2 * (k % 3) + 1);
        m_slotNames[static_cast<std::size_t>(k)] = name;
        m_slotAmounts[static_cast<std::size_t>(k)] = amount;
        connect(amount, &QLineEdit::textChanged, this, [this, k] {
            markAmount(static_cast<std::size_t>(k));
            if (!m_placing)
                emit rationChanged();
        });
    }
    slotGrid->setColumnStretch(6, 1);
    for (int c = 1; c < 3; ++c)
        slotGrid->setColumnMinimumWidth(2 * c, 140 + 14); // a gap before the 2nd and 3rd slot columns
    rationLayout->addLayout(slotGrid);
    m_slotsStretch = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    rationLayout->addItem(m_slotsStretch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_balanceButton = new QPushButton(QStringLiteral("자동 배합"), rationBox);
    m_balanceButton->setObjectName(QStringLiteral("자동배합"));
    m_balanceButton->setToolTip(
        QStringLiteral("선택한 사료의 급여량을 요구량과 안전 기준에 맞춰 제안합니다."));
    buttons->addWidget(m_balanceButton);
    m_saveButton = new QPushButton(QStringLiteral("사양등록"), rationBox);
    m_saveButton->setObjectName(QStringLiteral("사양등록"));
    m_printButton = new QPushButton(QStringLiteral("인쇄"), rationBox);
    m_printButton->setObjectName(QStringLiteral("Command1"));
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_printButton);
    rationLayout->addLayout(buttons);
    layout->addWidget(rationBox, 1);

    connect(m_feedList, &QListWidget::itemSelectionChanged, this, [this] { onFeedSelectionChanged(); });
    connect(m_balanceButton, &QPushButton::clicked, this, [this] { emit balanceRequested(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { emit saveRequested(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { emit printRequested(); });

    // Nothing is loaded yet: no ration to compose or save.
    m_feedList->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_balanceButton->setEnabled(false);
}

void RationPanel::loadFeedList() {
    m_feedIds.clear();
    m_feedNames.clear();
    {
        const QSignalBlocker blocker(m_feedList);
        m_feedList->clear();
        try {
            for (FeedListItem& item : readFeedList(m_db)) {
                m_feedIds.push_back(item.key);
                m_feedNames.push_back(std::move(item.name));
                m_feedList->addItem(QString::fromStdString(m_feedNames.back()));
            }
        } catch (const StoreError& error) {
            showMessage(this, QStringLiteral("사료 목록을 읽지 못했습니다.\n원인: %1")
                                  .arg(QString::fromStdString(error.what())));
        }
    }
    m_feedListLoaded = true;
    hideAllSlots();
    m_feedList->setEnabled(false);
}

void RationPanel::hideAllSlots() {
    m_placing = true;
    for (std::size_t k = 0; k < m_slotNames.size(); ++k) {
        m_slotNames[k]->hide();
        m_slotNames[k]->clear();
        m_slotAmounts[k]->hide();
        m_slotAmounts[k]->clear();
    }
    m_placing = false;
    m_placed.clear();
    m_placedRows.clear();
    m_rationRecords.clear();
    m_recordsTrouble.reset();
    updateBalanceEnabled();
}

void RationPanel::setFeedListEnabled(bool enabled) {
    m_feedList->setEnabled(enabled);
}

void RationPanel::setSaveEnabled(bool enabled) {
    m_saveButton->setEnabled(enabled);
    updateBalanceEnabled();
}

void RationPanel::updateBalanceEnabled() {
    m_balanceButton->setEnabled(m_saveButton->isEnabled() && !m_placed.empty());
}

void RationPanel::onFeedSelectionChanged() {
    if (m_feedList->selectedItems().size() > kRationSlotCount) {
        // Only 15 slots: the selection goes back to the feeds already placed.
        selectFeedRows(m_placedRows);
        showMessage(this, QStringLiteral("사료는 %1가지까지 선택할 수 있습니다.\n다른 사료를 넣으려면 "
                                         "먼저 선택된 사료 하나를 해제하십시오.")
                              .arg(kRationSlotCount));
        return;
    }
    placeSelectedFeeds();
}

void RationPanel::selectFeedRows(const std::vector<int>& rows) {
    const QSignalBlocker blocker(m_feedList);
    QItemSelection selection;
    for (const int row : rows) {
        const QModelIndex index = m_feedList->model()->index(row, 0);
        selection.select(index, index);
    }
    m_feedList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

std::vector<PlacedSlot> RationPanel::placedWithTypedAmounts() const {
    std::vector<PlacedSlot> placed = m_placed;
    for (std::size_t k = 0; k < placed.size(); ++k)
        placed[k].amountText = m_slotAmounts[k]->text().toStdString();
    return placed;
}

void RationPanel::placeSelectedFeeds() {
    std::vector<ListedFeed> selected;
    std::vector<int> rows;
    for (int row = 0; row < m_feedList->count() && row < feedCount(); ++row) {
        if (m_feedList->item(row)->isSelected()) {
            selected.push_back(
                {m_feedIds[static_cast<std::size_t>(row)], m_feedNames[static_cast<std::size_t>(row)]});
            rows.push_back(row);
        }
    }
    m_placed = layoutRationSlots(selected, placedWithTypedAmounts(), m_pendingAmounts, m_pastureIntake);
    rows.resize(m_placed.size());
    m_placedRows = rows;
    readRationRecords();

    m_placing = true;
    for (std::size_t k = 0; k < m_slotNames.size(); ++k) {
        QLabel* name = m_slotNames[k];
        QLineEdit* amount = m_slotAmounts[k];
        if (k < m_placed.size()) {
            const PlacedSlot& slot = m_placed[k];
            name->setText(QString::fromStdString(slot.name));
            name->setToolTip(plainToolTip(name->text()));
            name->show();
            amount->setEnabled(true);
            amount->setText(QString::fromStdString(slot.amountText));
            amount->setCursorPosition(0);
            amount->show();
        } else {
            name->hide();
            name->clear();
            amount->hide();
            amount->clear();
        }
    }
    m_placing = false;
    for (std::size_t k = 0; k < m_slotAmounts.size(); ++k)
        markAmount(k);
    updateBalanceEnabled();
    emit rationChanged();
}

void RationPanel::setPastureIntake(const QString& intake) {
    // A pasture box starts at the whole intake (turnout all day) and follows it until its amount is
    // typed: what the horse grazes is the user's to say.
    const QString previous = QString::fromStdString(m_pastureIntake);
    m_pastureIntake = intake.toStdString();
    for (std::size_t k = 0; k < m_placed.size(); ++k)
        if (m_placed[k].pasture && m_slotAmounts[k]->text() == previous && previous != intake)
            m_slotAmounts[k]->setText(intake);
}

void RationPanel::restoreRation(const std::vector<RationEntry>& entries) {
    m_pendingAmounts.clear();
    std::vector<int> rows;
    for (const RationEntry& entry : entries) {
        if (static_cast<int>(rows.size()) == kRationSlotCount)
            break;
        if (entry.index < 0 || entry.index >= feedCount() || entry.index >= m_feedList->count())
            continue;
        if (std::find(rows.begin(), rows.end(), entry.index) != rows.end())
            continue;
        rows.push_back(entry.index);
        m_pendingAmounts[m_feedIds[static_cast<std::size_t>(entry.index)]] = entry.amount;
    }
    // Only the restored feeds stay selected, whatever was selected before; amounts typed earlier do
    // not carry over.
    hideAllSlots();
    selectFeedRows(rows);
    placeSelectedFeeds();
    m_pendingAmounts.clear();
}

void RationPanel::restoreByName(const std::vector<HistoryFeed>& feeds) {
    const HistoryRestore match = matchHistoryFeeds(feeds, m_feedNames);
    std::vector<RationEntry> entries;
    for (const auto& [row, amount] : match.entries)
        entries.push_back({row, amount});
    std::sort(entries.begin(), entries.end(),
              [](const RationEntry& a, const RationEntry& b) { return a.index < b.index; });
    restoreRation(entries);
    if (!match.missing.empty()) {
        QStringList names;
        for (const std::string& name : match.missing)
            names << QString::fromStdString(name);
        showMessage(this, QStringLiteral("사료 목록에 없어 다음 사료는 불러오지 않았습니다: %1\n"
                                         "필요하면 사료 목록에서 다른 사료를 고른 뒤 사양등록을 누르십시오.")
                              .arg(names.join(QStringLiteral(", "))));
    }
}

void RationPanel::clearRation() {
    m_feedList->clearSelection();
}

std::vector<RationEntry> RationPanel::rationEntries() const {
    std::vector<RationEntry> entries;
    for (std::size_t k = 0; k < m_placed.size(); ++k)
        entries.push_back({m_placedRows[k], m_slotAmounts[k]->text().toStdString()});
    return entries;
}

std::vector<RationSlot> RationPanel::slotsForSupply() const {
    std::vector<RationSlot> list;
    list.reserve(m_placed.size());
    for (std::size_t k = 0; k < m_placed.size(); ++k)
        list.push_back({m_placed[k].name, m_slotAmounts[k]->text().toStdString()});
    return list;
}

std::vector<FeedingReportSlot> RationPanel::reportSlots() const {
    std::vector<FeedingReportSlot> list;
    for (std::size_t k = 0; k < m_slotNames.size(); ++k)
        list.push_back({m_slotNames[k]->text().toStdString(), m_slotAmounts[k]->text().toStdString()});
    return list;
}

bool RationPanel::anyFeedSelected() const {
    return !m_feedList->selectedItems().isEmpty();
}

QString RationPanel::slotName(int slot) const {
    return m_slotNames[static_cast<std::size_t>(slot)]->text();
}

void RationPanel::focusAmount(int slot) {
    m_slotAmounts[static_cast<std::size_t>(slot)]->setFocus();
}

bool RationPanel::catalogueChanged() {
    try {
        const std::vector<FeedListItem> list = readFeedList(m_db);
        if (list.size() != m_feedIds.size())
            return true;
        for (std::size_t n = 0; n < list.size(); ++n)
            if (list[n].key != m_feedIds[n] || list[n].name != m_feedNames[n])
                return true;
        return false;
    } catch (const StoreError&) {
        return false; // the list stays as it is; the next computation reports the store's trouble
    }
}

void RationPanel::refreshCatalogue() {
    if (m_feedListLoaded && catalogueChanged())
        reloadKeepingRation(); // places the feeds again, which reads their records
    else
        readRationRecords();
}

void RationPanel::readRationRecords() {
    std::vector<std::string> names;
    names.reserve(m_placed.size());
    for (const PlacedSlot& slot : m_placed)
        names.push_back(slot.name);
    try {
        m_rationRecords = readFeedRecordsNamed(m_db, names);
        m_recordsTrouble.reset();
    } catch (const StoreError& error) {
        m_rationRecords.clear();
        m_recordsTrouble = error.what();
    }
}

void RationPanel::reloadKeepingRation() {
    const bool enabled = m_feedList->isEnabled();
    const std::vector<PlacedSlot> kept = placedWithTypedAmounts();

    loadFeedList();
    m_feedList->setEnabled(enabled);

    // A feed stays in the ration when a record of its name is still there: the same record if it kept
    // its name, otherwise the first free one of that name (a feed deleted and entered again has a new
    // key but is the same feed to the user). A renamed or deleted feed leaves the ration, and a message
    // names every feed that left it.
    std::vector<bool> taken(m_feedIds.size(), false);
    std::map<std::int64_t, std::string> amounts;
    auto take = [&](const PlacedSlot& slot, bool sameRecord) {
        for (std::size_t row = 0; row < m_feedIds.size(); ++row) {
            if (taken[row] || m_feedNames[row] != slot.name || (sameRecord && m_feedIds[row] != slot.feedId))
                continue;
            taken[row] = true;
            amounts[m_feedIds[row]] = slot.amountText;
            return true;
        }
        return false;
    };
    std::vector<const PlacedSlot*> unmatched;
    for (const PlacedSlot& slot : kept)
        if (!take(slot, true))
            unmatched.push_back(&slot);
    QStringList dropped;
    for (const PlacedSlot* slot : unmatched) {
        if (take(*slot, false))
            continue;
        QString entry = QString::fromStdString(slot->name);
        if (!trimmed(slot->amountText).empty())
            entry += QStringLiteral(" (투입량 %1)").arg(QString::fromStdString(slot->amountText));
        dropped << entry;
    }

    std::vector<int> rows;
    for (std::size_t row = 0; row < taken.size(); ++row)
        if (taken[row])
            rows.push_back(static_cast<int>(row));
    m_pendingAmounts = amounts;
    selectFeedRows(rows);
    placeSelectedFeeds();
    m_pendingAmounts.clear();

    // Never silently: the next 사양등록 would store the ration without these feeds.
    if (!dropped.isEmpty())
        showMessage(this, QStringLiteral("사료 목록이 바뀌어 다음 사료가 화면의 사양에서 빠졌습니다: %1\n"
                                         "필요하면 사료 목록에서 다시 고른 뒤 사양등록을 누르십시오.")
                              .arg(dropped.join(QStringLiteral(", "))));
}

void RationPanel::markAmount(std::size_t slot) {
    QLineEdit* box = m_slotAmounts[slot];
    const std::string text = box->text().toStdString();
    // An empty box is a feed without an amount yet, not a misreading.
    const bool marked = slot < m_placed.size() && !trimmed(text).empty() && !plainAmount(text, kAmountUnit);
    if (marked != box->property("misread").toBool()) {
        box->setProperty("misread", marked);
        box->setStyleSheet(marked ? QStringLiteral("QLineEdit { border: 2px solid #d00000; }") : QString());
    }
    box->setToolTip(marked ? QStringLiteral("올바른 숫자가 아닙니다. %1 kg으로 계산됨")
                                 .arg(QString::number(leadingNumber(text), 'g', 12))
                           : QString());
}

bool RationPanel::amountMarked(int slot) const {
    return m_slotAmounts[static_cast<std::size_t>(slot)]->property("misread").toBool();
}

bool RationPanel::amountsReadyToStore() {
    QStringList large;
    for (std::size_t k = 0; k < m_placed.size(); ++k) {
        const QString text = m_slotAmounts[k]->text();
        if (text.trimmed().isEmpty())
            continue;
        const auto amount = plainAmount(text.toStdString(), kAmountUnit);
        if (!amount) {
            showMessage(
                this, QStringLiteral("%1의 투입량을 숫자로 읽을 수 없어 사양을 저장하지 않았습니다: \"%2\"\n"
                                     "0 이상의 숫자(예: 2.5 또는 2.5kg)로 고친 뒤 다시 저장하십시오.")
                          .arg(m_slotNames[k]->text(), text));
            m_slotAmounts[k]->setFocus();
            return false;
        }
        if (*amount > kPlausibleDailyAmountKg)
            large
                << QStringLiteral("%1: %2 kg").arg(m_slotNames[k]->text(), QString::number(*amount, 'g', 12));
    }
    if (large.isEmpty())
        return true;
    return askQuestion(
               this,
               QStringLiteral("다음 사료의 하루 투입량이 %1 kg을 넘습니다.\n%2\n이대로 저장하시겠습니까?")
                   .arg(kPlausibleDailyAmountKg)
                   .arg(large.join(QStringLiteral("\n"))),
               {Answer::Yes, Answer::No}, Answer::No) == Answer::Yes;
}

bool RationPanel::showsRation(const std::vector<RationEntry>& saved) const {
    // The saved entries as a restore lays them out: valid list positions, each once, at most 15, in
    // list order.
    std::map<int, std::string> expected;
    for (const RationEntry& entry : saved) {
        if (static_cast<int>(expected.size()) == kRationSlotCount)
            break;
        if (entry.index < 0 || entry.index >= feedCount() || expected.count(entry.index))
            continue;
        expected[entry.index] = entry.amount;
    }
    if (expected.size() != m_placed.size())
        return false;
    for (std::size_t k = 0; k < m_placed.size(); ++k) {
        const auto found = expected.find(m_placedRows[k]);
        if (found == expected.end())
            return false;
        if (found->second != m_slotAmounts[k]->text().toStdString())
            return false;
    }
    return true;
}

RationPanel::Stored RationPanel::storeFor(std::int64_t id, const RationSnapshot& snapshot,
                                          std::int64_t loadedVersion) {
    const std::vector<RationEntry> entries = rationEntries();
    // An amount is kept up to the ";" that ends its entry; one holding ";" could not be read back.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].amount.find(';') != std::string::npos) {
            showMessage(this, QStringLiteral("%1의 투입량에 ';'가 들어 있어 저장할 수 없습니다. 투입량을 "
                                             "고친 뒤 다시 저장하십시오.")
                                  .arg(m_slotNames[k]->text()));
            m_slotAmounts[k]->setFocus();
            return {};
        }
    }
    if (!amountsReadyToStore())
        return {};
    const std::string text = formatSavedRation(entries, m_feedIds);
    CheckedWrite written = CheckedWrite::Gone;
    try {
        written = saveLoadedRation(m_db, id, text, snapshot, loadedVersion);
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("사양을 저장하지 못했습니다."), error);
        return {};
    }
    if (written == CheckedWrite::ChangedElsewhere)
        return {Stored::Result::ChangedElsewhere, text};
    if (written == CheckedWrite::Gone) {
        showMessage(this,
                    QStringLiteral("불러온 개체가 더 이상 저장되어 있지 않아 사양을 저장하지 못했습니다."));
        return {};
    }
    showMessage(this, QStringLiteral("정상적으로 저장이 되었습니다."));
    return {Stored::Result::Stored, text};
}

QString RationPanel::feedNameOfKey(std::int64_t key) const {
    const auto found = std::find(m_feedIds.begin(), m_feedIds.end(), key);
    if (found == m_feedIds.end())
        return QStringLiteral("사료 번호 %1").arg(key);
    return QString::fromStdString(m_feedNames[static_cast<std::size_t>(found - m_feedIds.begin())]);
}

void RationPanel::addBelowCommands(QWidget* widget) {
    if (m_slotsStretch) {
        m_rationLayout->removeItem(m_slotsStretch);
        delete m_slotsStretch;
        m_slotsStretch = nullptr;
    }
    widget->setParent(m_rationLayout->parentWidget());
    m_rationLayout->addWidget(widget, 1);
}

void RationPanel::showBalancePreview(const NutrientVector& requirement, const AdequacyHorse& horse) {
    std::vector<FeedRecord> catalogue;
    try {
        catalogue = readFeedCatalogue(m_db);
    } catch (const StoreError& error) {
        showMessage(this, QStringLiteral("사료 자료를 읽지 못해 자동 배합을 할 수 없습니다.\n원인: %1")
                              .arg(QString::fromStdString(error.what())));
        return;
    }
    BalancePreview preview(std::move(catalogue), slotsForSupply(), requirement, horse, this);
    if (preview.exec() == QDialog::Accepted)
        applyAmounts(preview.appliedSlots());
}

void RationPanel::applyAmounts(const std::vector<RationSlot>& applied) {
    m_placing = true;
    for (std::size_t k = 0; k < m_placed.size() && k < applied.size(); ++k) {
        if (m_placed[k].pasture || applied[k].feedName != m_placed[k].name)
            continue;
        const QString text = QString::fromStdString(applied[k].amountText);
        if (m_slotAmounts[k]->text() != text) {
            m_slotAmounts[k]->setText(text);
            m_slotAmounts[k]->setCursorPosition(0);
        }
    }
    m_placing = false;
    for (std::size_t k = 0; k < m_slotAmounts.size(); ++k)
        markAmount(k);
    emit rationChanged();
}

} // namespace tavolin
