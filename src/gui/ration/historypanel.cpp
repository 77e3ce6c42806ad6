#include "gui/ration/historypanel.h"

#include "core/clock.h"
#include "core/horses/horsestatus.h"
#include "core/numbers.h"
#include "core/store/database.h"
#include "gui/app/messages.h"
#include "gui/ration/historylistmodel.h"
#include "gui/ration/weightchart.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace tavolin {

namespace {

QString isoText(const Date& date) {
    return QString::fromStdString(formatIsoDate(date));
}

QString kgText(double kg) {
    return QString::number(kg, 'g', 10);
}

QString storeTrouble(const QString& what, const StoreError& error) {
    return what.arg(QString::fromStdString(error.what()));
}

} // namespace

HistoryPanel::HistoryPanel(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Two pages in the room under the stage panel: the saved rations and the weights.
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("이력탭"));
    outer->addWidget(tabs, 1);

    auto* historyBox = new QWidget(tabs);
    historyBox->setObjectName(QStringLiteral("사양이력틀"));
    auto* historyLayout = new QVBoxLayout(historyBox);
    m_model = new HistoryListModel(this);
    m_list = new QTableView(historyBox);
    m_list->setObjectName(QStringLiteral("사양이력목록"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->setColumnWidth(HistoryListModel::SavedAt,
                           m_list->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13 00:00")) + 8);
    m_list->setColumnWidth(HistoryListModel::Stage,
                           m_list->fontMetrics().horizontalAdvance(QStringLiteral("휴양마 · 평균")) + 8);
    m_list->horizontalHeader()->setSectionResizeMode(HistoryListModel::Feeds, QHeaderView::Stretch);
    m_list->setColumnWidth(HistoryListModel::Cost,
                           m_list->fontMetrics().horizontalAdvance(QStringLiteral("00,000원 이상")) + 8);
    m_list->setColumnWidth(HistoryListModel::Energy,
                           m_list->fontMetrics().horizontalAdvance(QStringLiteral("000.0 %")) + 8);
    historyLayout->addWidget(m_list, 1);
    auto* chosenRow = new QHBoxLayout;
    m_detail = new QLabel(historyBox);
    m_detail->setObjectName(QStringLiteral("이력내용"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    chosenRow->addWidget(m_detail, 1);
    m_restore = new QPushButton(QStringLiteral("이 배합 불러오기"), historyBox);
    m_restore->setObjectName(QStringLiteral("이배합불러오기"));
    m_restore->setToolTip(
        QStringLiteral("고른 이력의 사료와 투입량을 화면의 투입 사료에 넣습니다. 사양등록을 "
                       "눌러야 저장됩니다."));
    chosenRow->addWidget(m_restore, 0, Qt::AlignTop);
    historyLayout->addLayout(chosenRow);
    tabs->addTab(historyBox, QStringLiteral("사양 이력"));

    auto* weightBox = new QWidget(tabs);
    weightBox->setObjectName(QStringLiteral("체중기록틀"));
    auto* weightLayout = new QVBoxLayout(weightBox);
    auto* chartRow = new QHBoxLayout;
    m_chart = new WeightChart(weightBox);
    chartRow->addWidget(m_chart, 3);
    // The records themselves, newest first: one is chosen to be corrected or deleted.
    auto* recordColumn = new QVBoxLayout;
    m_weightList = new QListWidget(weightBox);
    m_weightList->setObjectName(QStringLiteral("체중기록목록"));
    m_weightList->setSelectionMode(QAbstractItemView::SingleSelection);
    recordColumn->addWidget(m_weightList, 1);
    auto* recordButtons = new QHBoxLayout;
    m_correct = new QPushButton(QStringLiteral("고치기"), weightBox);
    m_correct->setObjectName(QStringLiteral("체중고치기"));
    m_correct->setToolTip(QStringLiteral("고른 기록을 아래 칸의 측정일과 체중으로 고칩니다."));
    m_deleteWeight = new QPushButton(QStringLiteral("지우기"), weightBox);
    m_deleteWeight->setObjectName(QStringLiteral("체중지우기"));
    recordButtons->addWidget(m_correct);
    recordButtons->addWidget(m_deleteWeight);
    recordColumn->addLayout(recordButtons);
    chartRow->addLayout(recordColumn, 2);
    weightLayout->addLayout(chartRow, 1);
    m_date = new QLineEdit(weightBox);
    m_date->setObjectName(QStringLiteral("측정일"));
    m_date->setPlaceholderText(QStringLiteral("2026-12-13"));
    m_date->setToolTip(QStringLiteral("잰 날짜를 년-월-일로 입력합니다 (예: 2026-12-13)."));
    m_date->setFixedWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
    m_scale = new QRadioButton(QStringLiteral("저울"), weightBox);
    m_scale->setObjectName(QStringLiteral("체중방법_0"));
    m_tape = new QRadioButton(QStringLiteral("흉위·체장 추정"), weightBox);
    m_tape->setObjectName(QStringLiteral("체중방법_1"));
    auto* methods = new QButtonGroup(this);
    methods->addButton(m_scale);
    methods->addButton(m_tape);
    m_scale->setChecked(true);
    const auto box = [&](const QString& name, const QString& tip) {
        auto* edit = new QLineEdit(weightBox);
        edit->setObjectName(name);
        edit->setFixedWidth(56);
        edit->setAlignment(Qt::AlignRight);
        edit->setToolTip(tip);
        return edit;
    };
    m_weight = box(QStringLiteral("체중입력"), QStringLiteral("저울로 잰 체중 (kg)"));
    m_girth = box(QStringLiteral("흉위입력"), QStringLiteral("기갑 바로 뒤, 팔꿈치 뒤로 두른 가슴둘레 (cm)"));
    m_length = box(QStringLiteral("체장입력"), QStringLiteral("어깨끝에서 엉덩이끝까지의 길이 (cm)"));
    m_estimate = new QLabel(weightBox);
    m_estimate->setObjectName(QStringLiteral("추정체중"));
    m_record = new QPushButton(QStringLiteral("체중 기록"), weightBox);
    m_record->setObjectName(QStringLiteral("체중기록"));
    const auto label = [&](const QString& text) { return new QLabel(text, weightBox); };
    auto* entry = new QGridLayout;
    entry->setHorizontalSpacing(4);
    entry->addWidget(label(QStringLiteral("측정일")), 0, 0);
    entry->addWidget(m_date, 0, 1, 1, 2);
    entry->addWidget(m_record, 0, 4, 1, 3, Qt::AlignRight);
    entry->addWidget(m_scale, 1, 0, 1, 2);
    entry->addWidget(m_weight, 1, 2);
    entry->addWidget(label(QStringLiteral("kg")), 1, 3);
    entry->addWidget(m_tape, 2, 0, 1, 2);
    entry->addWidget(m_girth, 2, 2);
    entry->addWidget(label(QStringLiteral("cm ×")), 2, 3);
    entry->addWidget(m_length, 2, 4);
    entry->addWidget(label(QStringLiteral("cm")), 2, 5);
    entry->addWidget(m_estimate, 2, 6);
    entry->setColumnStretch(6, 1);
    m_girth->setPlaceholderText(QStringLiteral("흉위"));
    m_length->setPlaceholderText(QStringLiteral("체장"));
    weightLayout->addLayout(entry);
    tabs->addTab(weightBox, QStringLiteral("체중 기록"));

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onRowChosen(); });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (const HistoryEntry* entry = chosen())
            emit restoreRequested(entry->ration);
    });
    connect(m_scale, &QRadioButton::toggled, this, [this] { onMethodChanged(); });
    for (QLineEdit* edit : {m_girth, m_length})
        connect(edit, &QLineEdit::textChanged, this, [this] { updateEstimate(); });
    connect(m_record, &QPushButton::clicked, this, [this] { recordWeight(); });
    connect(m_correct, &QPushButton::clicked, this, [this] { correctWeight(); });
    connect(m_deleteWeight, &QPushButton::clicked, this, [this] { deleteWeight(); });
    connect(m_weightList, &QListWidget::itemSelectionChanged, this, [this] { onWeightChosen(); });
    clear();
}

const std::vector<HistoryEntry>& HistoryPanel::entries() const {
    return m_model->entries();
}

const std::vector<WeightRecord>& HistoryPanel::weights() const {
    return m_chart->records();
}

void HistoryPanel::clear() {
    m_horseId.reset();
    m_model->setEntries({});
    m_chart->setRecords({});
    fillWeightList();
    m_detail->setText(QStringLiteral("개체를 불러오면 저장된 사양과 체중이 여기에 나옵니다."));
    m_restore->setEnabled(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_date, m_scale, m_tape, m_weight, m_girth, m_length, m_record})
        w->setEnabled(false);
    m_weight->clear();
    m_girth->clear();
    m_length->clear();
    m_estimate->clear();
}

void HistoryPanel::showHorse(std::int64_t id, long ageMonths) {
    clear();
    m_horseId = id;
    m_ageMonths = ageMonths;
    m_date->setText(isoText(today()));
    for (QWidget* w : std::initializer_list<QWidget*>{m_date, m_scale, m_tape, m_record})
        w->setEnabled(true);
    onMethodChanged();
    reload();
}

void HistoryPanel::reload() {
    if (!m_horseId)
        return;
    try {
        // A long history is read a page at a time as the list scrolls.
        const std::int64_t id = *m_horseId;
        m_model->setReader([this, id](std::optional<std::int64_t> before) {
            try {
                return rationHistoryPage(m_db, id, HistoryListModel::kPageRows, before);
            } catch (const StoreError& error) {
                showMessage(this,
                            storeTrouble(QStringLiteral("개체의 이력을 읽지 못했습니다.\n원인: %1"), error));
                return std::vector<HistoryEntry>{};
            }
        });
        m_chart->setRecords(weightRecords(m_db, id));
        fillWeightList();
    } catch (const StoreError& error) {
        showMessage(this, storeTrouble(QStringLiteral("개체의 이력을 읽지 못했습니다.\n원인: %1"), error));
        return;
    }
    chooseRow(-1);
}

void HistoryPanel::chooseRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        m_list->clearSelection();
        onRowChosen();
        return;
    }
    m_list->selectRow(row);
    m_list->scrollTo(m_model->index(row, 0));
}

const HistoryEntry* HistoryPanel::chosen() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->entry(rows.first().row());
}

void HistoryPanel::onRowChosen() {
    const HistoryEntry* entry = chosen();
    m_restore->setEnabled(entry != nullptr);
    if (!entry) {
        m_detail->setText(m_model->rowCount() == 0
                              ? QStringLiteral("저장된 사양이 없습니다. 사양등록을 할 때마다 "
                                               "여기에 남습니다.")
                              : QStringLiteral("이력을 고르면 그때의 사양이 여기에 나옵니다."));
        return;
    }
    const RationSnapshot& r = entry->ration;
    const QString failed = r.failedChecks ? QStringLiteral("부적합 %1건").arg(*r.failedChecks)
                                          : QStringLiteral("점검 기록 없음");
    m_detail->setText(
        QStringLiteral("%1 저장 · %2 · 체중 %3 kg · %4개월\n%5\n일일비용 %6 · 가소화에너지 %7 · "
                       "조단백질 %8 · %9")
            .arg(QString::fromStdString(entry->savedAt), HistoryListModel::stageText(r),
                 QString::number(r.bodyWeightKg, 'f', 0))
            .arg(r.ageMonths)
            .arg(HistoryListModel::feedsText(r), HistoryListModel::costText(r),
                 HistoryListModel::percentText(r.energyPercent),
                 HistoryListModel::percentText(r.proteinPercent), failed));
}

void HistoryPanel::onMethodChanged() {
    const bool enabled = m_horseId.has_value();
    const bool scale = m_scale->isChecked();
    m_weight->setEnabled(enabled && scale);
    m_girth->setEnabled(enabled && !scale);
    m_length->setEnabled(enabled && !scale);
    updateEstimate();
}

WeightEntryTexts HistoryPanel::entryTexts() const {
    return {m_scale->isChecked() ? WeightMethod::Scale : WeightMethod::GirthAndLength,
            m_weight->text().toStdString(), m_girth->text().toStdString(), m_length->text().toStdString()};
}

void HistoryPanel::updateEstimate() {
    if (m_scale->isChecked() || m_girth->text().trimmed().isEmpty() || m_length->text().trimmed().isEmpty()) {
        m_estimate->clear();
        return;
    }
    const auto reading = readWeightEntry(entryTexts(), today(), m_ageMonths);
    m_estimate->setText(reading.record ? QStringLiteral("= %1 kg").arg(reading.record->weightKg, 0, 'f', 1)
                                       : QStringLiteral("= ?"));
}

std::optional<WeightRecord> HistoryPanel::readEntry() {
    const MeasuredDateReading date = readMeasuredDate(m_date->text().toStdString(), today());
    if (!date.date) {
        showMessage(this, QString::fromStdString(date.error));
        m_date->setFocus();
        return std::nullopt;
    }
    const auto reading = readWeightEntry(entryTexts(), *date.date, m_ageMonths);
    if (!reading.record) {
        showMessage(this, QString::fromStdString(reading.error));
        (m_scale->isChecked() ? m_weight : m_girth)->setFocus();
        return std::nullopt;
    }
    return reading.record;
}

std::optional<bool> HistoryPanel::askUpdateHorse(const WeightRecord& record, const QString& done) {
    if (m_ageMonths <= kGrowingUpToMonths)
        return false;
    const Answer answer =
        askQuestion(this,
                    QStringLiteral("%1\n개체의 체중(사양 계산에 쓰는 값)도 %2 kg으로 바꾸시겠습니까?")
                        .arg(done)
                        .arg(std::lround(record.weightKg)),
                    {Answer::Yes, Answer::No, Answer::Cancel}, Answer::Cancel);
    if (answer == Answer::Cancel)
        return std::nullopt;
    return answer == Answer::Yes;
}

void HistoryPanel::recordWeight() {
    if (!m_horseId)
        return;
    const auto record = readEntry();
    if (!record)
        return;
    const auto updateHorse = askUpdateHorse(
        *record,
        QStringLiteral("%1 체중 %2 kg을 기록합니다.").arg(isoText(record->date), kgText(record->weightKg)));
    if (!updateHorse)
        return;
    try {
        if (addWeightRecord(m_db, *m_horseId, *record, *updateHorse) == 0) {
            showMessage(
                this, QStringLiteral("불러온 개체가 더 이상 저장되어 있지 않아 체중을 기록하지 못했습니다."));
            return;
        }
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("체중을 기록하지 못했습니다."), error);
        return;
    }
    m_weight->clear();
    m_girth->clear();
    m_length->clear();
    reload();
    emit weightRecorded(*updateHorse ? std::optional<int>(static_cast<int>(std::lround(record->weightKg)))
                                     : std::nullopt);
}

const WeightRecord* HistoryPanel::chosenWeight() const {
    const QList<QListWidgetItem*> items = m_weightList->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const std::int64_t id = items.first()->data(Qt::UserRole).toLongLong();
    for (const WeightRecord& record : m_chart->records())
        if (record.id == id)
            return &record;
    return nullptr;
}

void HistoryPanel::fillWeightList() {
    m_weightList->clear();
    const auto& records = m_chart->records();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        auto* item =
            new QListWidgetItem(QStringLiteral("%1  %2 kg  %3")
                                    .arg(isoText(it->date), kgText(it->weightKg),
                                         it->method == WeightMethod::Scale ? QStringLiteral("저울")
                                                                           : QStringLiteral("흉위·체장")),
                                m_weightList);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(it->id));
    }
    onWeightChosen();
}

void HistoryPanel::onWeightChosen() {
    const WeightRecord* record = chosenWeight();
    m_correct->setEnabled(record != nullptr);
    m_deleteWeight->setEnabled(record != nullptr);
    if (!record)
        return;
    // The chosen record in the entry boxes, to be corrected there.
    m_date->setText(isoText(record->date));
    const bool scale = record->method == WeightMethod::Scale;
    (scale ? m_scale : m_tape)->setChecked(true);
    m_weight->setText(scale ? kgText(record->weightKg) : QString());
    m_girth->setText(record->girthCm ? kgText(*record->girthCm) : QString());
    m_length->setText(record->lengthCm ? kgText(*record->lengthCm) : QString());
}

void HistoryPanel::correctWeight() {
    const WeightRecord* chosen = chosenWeight();
    if (!m_horseId || !chosen)
        return;
    const WeightRecord old = *chosen;
    auto record = readEntry();
    if (!record)
        return;
    record->id = old.id;
    const auto updateHorse =
        askUpdateHorse(*record, QStringLiteral("%1 체중 %2 kg 기록을 %3 체중 %4 kg으로 고칩니다.")
                                    .arg(isoText(old.date), kgText(old.weightKg), isoText(record->date),
                                         kgText(record->weightKg)));
    if (!updateHorse)
        return;
    try {
        if (!updateWeightRecord(m_db, *m_horseId, *record, *updateHorse)) {
            showMessage(this, QStringLiteral("고를 때 있던 체중 기록이 더 이상 없어 고치지 못했습니다."));
            reload();
            return;
        }
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("체중 기록을 고치지 못했습니다."), error);
        return;
    }
    reload();
    emit weightRecorded(*updateHorse ? std::optional<int>(static_cast<int>(std::lround(record->weightKg)))
                                     : std::nullopt);
}

void HistoryPanel::deleteWeight() {
    const WeightRecord* chosen = chosenWeight();
    if (!m_horseId || !chosen)
        return;
    const WeightRecord old = *chosen;
    if (askQuestion(this,
                    QStringLiteral("%1 체중 %2 kg 기록을 지우시겠습니까?\n개체의 체중(사양 계산에 쓰는 값)은 "
                                   "바뀌지 않습니다.")
                        .arg(isoText(old.date), kgText(old.weightKg)),
                    {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
        return;
    try {
        deleteWeightRecord(m_db, *m_horseId, old.id);
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("체중 기록을 지우지 못했습니다."), error);
        return;
    }
    reload();
    emit weightRecorded(std::nullopt);
}

} // namespace tavolin
