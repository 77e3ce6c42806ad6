#include "gui/stable/stablewindow.h"

#include "core/clock.h"
#include "core/nutrition/stagepanel.h"
#include "core/store/database.h"
#include "gui/app/messages.h"
#include "gui/reports/stablereports.h"
#include "gui/stable/stableexport.h"
#include "gui/stable/stablemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace tavolin {

namespace {

StableWindow::SaveFileChooser& saveFileChooser() {
    static StableWindow::SaveFileChooser chooser;
    return chooser;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Today as the file names of the reports have it, YYYY-MM-DD.
QString todayText() {
    const Date date = today();
    return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())))
        .toString(Qt::ISODate);
}

} // namespace

void StableWindow::setSaveFileChooser(SaveFileChooser chooser) {
    saveFileChooser() = std::move(chooser);
}

StableWindow::StableWindow(Database& db, QWidget* parent)
    : WorkingWindow(db, QStringLiteral("마사현황"), QStringLiteral("마사 현황"), parent) {
    m_model = new StableOverviewModel(this);
    m_filter = new StableFilterModel(this);
    m_filter->setSourceModel(m_model);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("stableFilterText"));
    m_text->setPlaceholderText(QStringLiteral("마명, 마번 또는 마방"));
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(200);
    m_stage = new QComboBox(this);
    m_stage->setObjectName(QStringLiteral("stableStageFilter"));
    m_stage->addItem(QStringLiteral("모든 사양단계"), -1);
    for (std::size_t i = 0; i < kStageNames.size(); ++i)
        m_stage->addItem(
            QString::fromUtf8(kStageNames[i].data(), static_cast<qsizetype>(kStageNames[i].size())),
            static_cast<int>(i));
    m_problemsOnly = new QCheckBox(QStringLiteral("문제 있는 말만"), this);
    m_problemsOnly->setObjectName(QStringLiteral("stableProblemsOnly"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("stableSummary"));

    auto* barn = button(this, QStringLiteral("barnSheetButton"), QStringLiteral("급여표 인쇄"));
    barn->setToolTip(QStringLiteral("모든 말의 1회 급여량을 마방 순서로 인쇄합니다"));
    m_barnFilteredOnly = new QCheckBox(QStringLiteral("걸러 낸 말만"), this);
    m_barnFilteredOnly->setObjectName(QStringLiteral("barnSheetFilteredOnly"));
    m_barnFilteredOnly->setToolTip(
        QStringLiteral("급여표에 표에 보이는 말(골라 둔 말이 있으면 그 말들)만 넣고, 건 필터를 급여표 위에 "
                       "적습니다"));
    auto* purchase = button(this, QStringLiteral("purchaseListButton"), QStringLiteral("사료 구매 목록"));
    purchase->setToolTip(QStringLiteral("사양이 저장된 모든 말의 사료 합계: 하루, 7일, 30일과 비용"));
    auto* exportOverviewButton =
        button(this, QStringLiteral("exportOverviewButton"), QStringLiteral("현황 내보내기 (XLSX/CSV)"));
    exportOverviewButton->setToolTip(QStringLiteral("표에 보이는 말을 표의 순서대로 저장합니다"));
    auto* exportPurchaseButton =
        button(this, QStringLiteral("exportPurchaseButton"), QStringLiteral("구매 목록 내보내기 (XLSX/CSV)"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("찾기"), this));
    filters->addWidget(m_text);
    filters->addWidget(m_stage);
    filters->addWidget(m_problemsOnly);
    filters->addSpacing(16);
    filters->addWidget(m_summary, 1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(barn);
    commands->addWidget(m_barnFilteredOnly);
    commands->addSpacing(12);
    commands->addWidget(purchase);
    commands->addStretch(1);
    commands->addWidget(exportOverviewButton);
    commands->addWidget(exportPurchaseButton);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("stableTable"));
    m_table->setModel(m_filter);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(StableOverviewModel::Name, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    const int widths[StableOverviewModel::ColumnCount] = {60,  150, 70,  80,  70, 140, 100, 70,
                                                          100, 90,  100, 100, 80, 110, 80};
    for (int c = 0; c < StableOverviewModel::ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);

    auto* hint = new QLabel(
        QStringLiteral("두 번 누르거나 Enter를 누르면 그 말을 사양관리 창에 불러옵니다. "
                       "분홍색 줄은 부족·상한 초과·부적합 점검이 있거나 저장된 사양이 없는 말입니다."),
        this);
    hint->setObjectName(QStringLiteral("stableHint"));
    hint->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(commands);
    layout->addWidget(m_table, 1);
    layout->addWidget(hint);

    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setText(text);
        updateSummary();
    });
    connect(m_stage, &QComboBox::currentIndexChanged, this, [this] {
        m_filter->setStage(m_stage->currentData().toInt());
        updateSummary();
    });
    connect(m_problemsOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_filter->setProblemsOnly(on);
        updateSummary();
    });
    connect(m_table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { requestHorse(index); });
    m_table->installEventFilter(this);
    connect(barn, &QPushButton::clicked, this, [this] { printBarnSheet(); });
    connect(purchase, &QPushButton::clicked, this, [this] { printPurchaseList(); });
    connect(exportOverviewButton, &QPushButton::clicked, this, [this] { exportOverview(); });
    connect(exportPurchaseButton, &QPushButton::clicked, this, [this] { exportPurchaseList(); });
}

bool StableWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a row loads its horse, as a double-click does.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            requestHorse(m_table->currentIndex());
            return true;
        }
    }
    return WorkingWindow::eventFilter(watched, event);
}

void StableWindow::activate() {
    refresh();
    m_table->setFocus();
}

void StableWindow::refresh() {
    std::vector<OverviewRow> rows;
    std::vector<FeedRecord> catalogue;
    try {
        catalogue = readFeedCatalogue(database());
        rows = computeStableOverview(database(), today(), StableCatalogue(catalogue));
    } catch (const StoreError& error) {
        showMessage(this,
                    QStringLiteral("개체나 사료 자료를 읽지 못해 마사 현황을 만들지 못했습니다.\n원인: %1")
                        .arg(QString::fromStdString(error.what())));
        return;
    }
    // The filter sorts the new rows by the column and order the table shows as it maps them again.
    m_catalogue = std::move(catalogue);
    m_model->setRows(std::move(rows));
    updateSummary();
}

void StableWindow::updateSummary() {
    int problems = 0;
    for (const OverviewRow& row : m_model->rows())
        problems += row.problem ? 1 : 0;
    m_summary->setText(QStringLiteral("말 %1두 · 표시 %2두 · 문제 있는 말 %3두")
                           .arg(m_model->rows().size())
                           .arg(m_filter->rowCount())
                           .arg(problems));
}

void StableWindow::requestHorse(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const int source = m_filter->mapToSource(index).row();
    if (source < 0 || source >= static_cast<int>(m_model->rows().size()))
        return;
    emit horseRequested(m_model->rows()[static_cast<std::size_t>(source)].id);
}

std::vector<OverviewRow> StableWindow::shownRows() const {
    std::vector<OverviewRow> rows;
    rows.reserve(static_cast<std::size_t>(m_filter->rowCount()));
    for (int r = 0; r < m_filter->rowCount(); ++r)
        rows.push_back(
            m_model->rows()[static_cast<std::size_t>(m_filter->mapToSource(m_filter->index(r, 0)).row())]);
    return rows;
}

std::vector<OverviewRow> StableWindow::selectedOrShownRows() const {
    std::set<int> selected;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        selected.insert(index.row());
    if (selected.size() < 2) // one row selected is where the cursor stands, not a choice of horses
        return shownRows();
    std::vector<OverviewRow> rows;
    for (const int r : selected)
        rows.push_back(
            m_model->rows()[static_cast<std::size_t>(m_filter->mapToSource(m_filter->index(r, 0)).row())]);
    return rows;
}

PurchaseList StableWindow::stablePurchaseList() const {
    return purchaseList(m_model->rows(), m_catalogue);
}

StableWindow::BarnSheetChoice StableWindow::barnSheetChoice() const {
    BarnSheetChoice choice;
    if (!m_barnFilteredOnly->isChecked()) {
        choice.rows = m_model->rows();
        return choice;
    }
    choice.rows = selectedOrShownRows();
    QStringList filters = m_filter->filterNames();
    if (m_table->selectionModel()->selectedRows().size() >= 2)
        filters << QStringLiteral("골라 둔 말만");
    if (!filters.isEmpty())
        choice.filterLine = barnSheetFilterLine(filters, static_cast<int>(m_model->rows().size()),
                                                static_cast<int>(choice.rows.size()));
    return choice;
}

void StableWindow::printBarnSheet() {
    const BarnSheetChoice choice = barnSheetChoice();
    if (choice.rows.empty()) {
        showMessage(this, m_model->rows().empty()
                              ? QStringLiteral("급여표에 넣을 말이 없습니다. 먼저 말을 등록하십시오.")
                              : QStringLiteral("급여표에 넣을 말이 없습니다. 찾기 조건을 바꾸어 보십시오."));
        return;
    }
    showBarnSheet(this, choice.rows, choice.filterLine);
}

void StableWindow::printPurchaseList() {
    showPurchaseList(this, stablePurchaseList());
}

QString StableWindow::askFile(const QString& title, const QString& suggested) {
    if (saveFileChooser())
        return saveFileChooser()(this, title, suggested);
    return QFileDialog::getSaveFileName(this, title, suggested,
                                        QStringLiteral("엑셀 통합 문서 (*.xlsx);;CSV 파일 (*.csv)"));
}

void StableWindow::exportOverview(const QString& given) {
    const QString path = given.isEmpty() ? askFile(QStringLiteral("마사 현황 저장"),
                                                   QStringLiteral("마사 현황 %1.xlsx").arg(todayText()))
                                         : given;
    if (path.isEmpty())
        return;
    QString error;
    if (!saveOverviewSheet(shownRows(), path, &error))
        showMessage(this, error);
}

void StableWindow::exportPurchaseList(const QString& given) {
    const QString path = given.isEmpty() ? askFile(QStringLiteral("사료 구매 목록 저장"),
                                                   QStringLiteral("사료 구매 목록 %1.xlsx").arg(todayText()))
                                         : given;
    if (path.isEmpty())
        return;
    QString error;
    if (!savePurchaseSheet(stablePurchaseList(), path, &error))
        showMessage(this, error);
}

} // namespace tavolin
