#include "gui/feeds/feedwindow.h"

#include "core/numbers.h"
#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/versions.h"
#include "core/text.h"
#include "gui/app/messages.h"
#include "gui/feeds/feededitor.h"
#include "gui/feeds/feedgridmodel.h"
#include "gui/feeds/feedimporter.h"
#include "gui/reports/feedreport.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tavolin {

namespace {

const QString kEnterFeedName = QStringLiteral("사료명을 입력하시길 바랍니다.");
const QString kFeedNotFound = QStringLiteral("해당 사료가 존재하지 않습니다. 등록하여 주세요");

// The first words of the question a 수정 asks when another program wrote the feed since it was shown.
const QString kFeedChangedElsewhere = QStringLiteral("다른 곳에서 이 사료가 바뀌었습니다.");

const QString kDuplicateName =
    QStringLiteral("같은 이름의 사료가 이미 있습니다. 다른 이름을 입력하시기 바랍니다.\n사료명: %1");

// Height of the grid's heading row: 600 twips at the screen's logical resolution.
constexpr int kHeadingTwips = 600;
constexpr int kTwipsPerInch = 1440;

} // namespace

FeedWindow::FeedWindow(Database& db, QWidget* parent)
    : WorkingWindow(db, QStringLiteral("사료입력"), QStringLiteral("사료 등록"), parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    m_editor = new FeedEditor(this);
    layout->addWidget(m_editor);
    buildCommands();
    buildGrid();
    setMode(FeedEditorMode::Blank);
}

void FeedWindow::buildCommands() {
    // The commands, beside the feed box.
    auto* commands = new QGroupBox(QStringLiteral("명령"), this);
    auto* commandGrid = new QGridLayout(commands);
    commandGrid->setHorizontalSpacing(8);
    commandGrid->setVerticalSpacing(6);
    m_register = makeFeedCommand(commands, QStringLiteral("등록"), QStringLiteral("등록"));
    m_modify = makeFeedCommand(commands, QStringLiteral("수정"), QStringLiteral("수정"));
    m_delete = makeFeedCommand(commands, QStringLiteral("삭제"), QStringLiteral("삭제"));
    m_print = makeFeedCommand(commands, QStringLiteral("Command1"), QStringLiteral("인쇄"));
    m_new = makeFeedCommand(commands, QStringLiteral("새사료"), QStringLiteral("새 사료"));
    m_copy = makeFeedCommand(commands, QStringLiteral("복사"), QStringLiteral("새 이름으로 복사"));
    commandGrid->addWidget(m_register, 0, 0);
    commandGrid->addWidget(m_modify, 0, 1);
    commandGrid->addWidget(m_delete, 1, 0);
    commandGrid->addWidget(m_print, 1, 1);
    commandGrid->addWidget(m_new, 2, 0);
    commandGrid->addWidget(m_copy, 2, 1);
    m_import = makeFeedCommand(commands, QStringLiteral("가져오기"), QStringLiteral("CSV 가져오기"));
    m_import->setToolTip(plainToolTip(QStringLiteral(
        "분석 결과나 다른 마사의 사료 목록(CSV)을 가져옵니다. 저장하기 전에 행마다 확인합니다.")));
    m_saveTemplate = makeFeedCommand(commands, QStringLiteral("서식저장"), QStringLiteral("서식 저장"));
    m_saveTemplate->setToolTip(plainToolTip(QStringLiteral(
        "가져올 사료 목록을 채울 CSV 서식(머리글)을 저장합니다. 스프레드시트에서 채워 [CSV 가져오기]로 "
        "가져옵니다.")));
    commandGrid->addWidget(m_import, 3, 0);
    commandGrid->addWidget(m_saveTemplate, 3, 1);
    m_lockedNote = new QLabel(
        QStringLiteral(
            "고정된 사료는 단가만 고칠 수 있습니다([단가 저장]).\n복사하여 내 사료로 고칠 수 있습니다."),
        commands);
    m_lockedNote->setObjectName(QStringLiteral("고정안내"));
    m_lockedNote->setStyleSheet(QStringLiteral("color: #8a4b00;"));
    m_lockedNote->setVisible(false);
    commandGrid->addWidget(m_lockedNote, 4, 0, 1, 2);
    commandGrid->setRowStretch(5, 1);
    m_editor->placeBeside(commands);
    // 새 이름으로 복사 only prepares a new feed for 등록, which a read-only stable cannot take.
    for (QWidget* command : std::initializer_list<QWidget*>{m_register, m_modify, m_delete, m_copy, m_import,
                                                            m_editor->savePriceButton()})
        markWriteCommand(command);

    // The tab order goes on from the editor to the commands.
    QWidget* previous = m_editor->lastInTabOrder();
    for (QWidget* next : std::initializer_list<QWidget*>{m_register, m_modify, m_delete, m_print, m_new,
                                                         m_copy, m_import, m_saveTemplate}) {
        setTabOrder(previous, next);
        previous = next;
    }

    connect(m_editor->findButton(), &QPushButton::clicked, this, &FeedWindow::searchFeed);
    connect(m_editor->searchBox(), &QLineEdit::returnPressed, this, &FeedWindow::searchFeed);
    connect(m_register, &QPushButton::clicked, this, &FeedWindow::registerFeed);
    connect(m_modify, &QPushButton::clicked, this, &FeedWindow::modifyFeed);
    connect(m_delete, &QPushButton::clicked, this, &FeedWindow::deleteFeed);
    connect(m_print, &QPushButton::clicked, this, [this] { showFeedReport(this, database()); });
    connect(m_new, &QPushButton::clicked, this, &FeedWindow::newFeed);
    connect(m_copy, &QPushButton::clicked, this, &FeedWindow::copyFeed);
    connect(m_editor->savePriceButton(), &QPushButton::clicked, this, &FeedWindow::saveProtectedPrice);
    connect(m_import, &QPushButton::clicked, this, [this] {
        const QString path = FeedImporter(database(), this).askForFile();
        if (!path.isEmpty())
            importFeedsFromFile(path);
    });
    connect(m_saveTemplate, &QPushButton::clicked, this, [this] {
        const QString path = FeedImporter(database(), this).askForTemplateFile();
        if (!path.isEmpty())
            saveFeedTemplate(path);
    });
}

void FeedWindow::buildGrid() {
    m_model = new FeedGridModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("f"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);

    // The heading row: 600 twips high, light blue, two lines for the nutrient columns.
    const int headingHeight = (kHeadingTwips * logicalDpiY() + kTwipsPerInch / 2) / kTwipsPerInch;
    QHeaderView* header = m_grid->horizontalHeader();
    header->setObjectName(QStringLiteral("f_heading"));
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: black; "
                                         "padding: 0px 4px; border: none; border-right: 1px solid #9cb8cc; "
                                         "border-bottom: 1px solid #9cb8cc; }")
                              .arg(FeedGridModel::headingColour().name()));
    header->setFixedHeight(std::max(headingHeight, 2 * fontMetrics().lineSpacing() + 2));
    sizeGridColumns();

    qobject_cast<QVBoxLayout*>(layout())->addWidget(m_grid, 1);

    // The quiet confirmation of the last command that wrote.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("상태표시"));
    m_status->setTextFormat(Qt::PlainText);
    qobject_cast<QVBoxLayout*>(layout())->addWidget(m_status);

    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { selectGridFeed(index.row()); });
    m_grid->viewport()->installEventFilter(this);
}

bool FeedWindow::eventFilter(QObject* watched, QEvent* event) {
    // A click on a grid without feed rows empties the editor (a click on a row arrives through clicked()).
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease &&
        m_model->rowCount() == 0)
        selectGridFeed(-1);
    return WorkingWindow::eventFilter(watched, event);
}

void FeedWindow::sizeGridColumns() {
    const QFontMetrics metrics = m_grid->horizontalHeader()->fontMetrics();
    const QFontMetrics cellMetrics = m_grid->fontMetrics();
    constexpr int kPadding = 18;
    int widest = 0;
    for (int column = 1; column < FeedGridModel::kColumnCount; ++column) {
        int width = 0;
        for (const QString& line : FeedGridModel::heading(column).split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        width = std::max(width, cellMetrics.horizontalAdvance(m_model->widestValueText(column)));
        width += kPadding;
        m_grid->setColumnWidth(column, width);
        widest = std::max(widest, width);
    }
    // The name column is the widest: room for a long Korean feed name.
    const int nameWidth =
        cellMetrics.horizontalAdvance(QStringLiteral("화본과 건초(티모시 등 중기 수확)")) + kPadding;
    m_grid->setColumnWidth(0, std::max(nameWidth, widest + metrics.averageCharWidth() * 4));
}

void FeedWindow::firstDisplay() {
    clearFeedEditor();
}

void FeedWindow::activate() {
    setMode(FeedEditorMode::Blank);
    m_editor->chooseKind(0);
    fillFeedGrid();
}

void FeedWindow::setMode(FeedEditorMode mode) {
    m_mode = mode;
    const FeedCommandsEnabled enabled = commandsFor(mode);
    m_register->setEnabled(enabled.registerFeed);
    m_modify->setEnabled(enabled.modifyFeed);
    m_delete->setEnabled(enabled.deleteFeed);
    m_copy->setEnabled(mode != FeedEditorMode::Blank);
    m_lockedNote->setVisible(mode == FeedEditorMode::Locked);
    m_editor->savePriceButton()->setVisible(mode == FeedEditorMode::Locked);
}

void FeedWindow::clearFeedEditor() {
    m_editor->clear();
}

void FeedWindow::importFeedsFromFile(const QString& path) {
    setStatus({});
    const std::optional<QString> imported = FeedImporter(database(), this).importFile(path);
    if (!imported)
        return;
    clearFeedEditor();
    fillFeedGrid();
    setStatus(*imported);
}

void FeedWindow::saveFeedTemplate(const QString& path) {
    setStatus({});
    if (const std::optional<QString> saved = FeedImporter(database(), this).saveTemplate(path))
        setStatus(*saved);
}

void FeedWindow::saveProtectedPrice() {
    setStatus({});
    if (m_mode != FeedEditorMode::Locked)
        return;
    FeedEntry entry;
    if (!m_editor->readAddedBoxes(QStringLiteral("단가를 저장"), entry, true))
        return;
    const std::string name = m_editor->searchBox()->text().toStdString();
    try {
        setFeedPrice(database(), name, entry.price);
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("단가를 저장하지 못했습니다."), error);
        return;
    }
    fillFeedGrid();
    const QString shown = QString::fromStdString(trim(name));
    setStatus(entry.price ? QStringLiteral("'%1'의 단가를 %2원/kg으로 저장했습니다.")
                                .arg(shown, QString::fromStdString(formatNumber(*entry.price)))
                          : QStringLiteral("'%1'의 단가를 지웠습니다.").arg(shown));
}

void FeedWindow::setStatus(const QString& text) {
    m_status->setText(text);
}

void FeedWindow::fillFeedGrid() {
    std::string searchText = m_editor->searchBox()->text().toStdString();
    std::vector<FeedRecord> catalogue;
    try {
        catalogue = readFeedCatalogue(database());
    } catch (const StoreError& error) {
        showMessage(
            this,
            QStringLiteral("사료 목록을 읽지 못했습니다.\n\n원인: %1").arg(QString::fromUtf8(error.what())));
        m_model->setRows({}, {});
        setMode(FeedEditorMode::Blank);
        return;
    }

    FeedLookup lookup = lookUpFeed(catalogue, searchText);
    if (lookup.containing.size() == 1) {
        // The one feed whose name holds the text: the search box takes its whole name, the key of the
        // commands that follow.
        searchText = catalogue[lookup.containing.front()].name;
        m_editor->searchBox()->setText(QString::fromStdString(searchText));
        lookup = lookUpFeed(catalogue, searchText);
    }
    const bool several = !lookup.match && lookup.containing.size() > 1;
    if (lookup.match) {
        m_editor->showFeed(catalogue[*lookup.match], QString::fromStdString(searchText));
    }
    // Several names hold the text: the grid shows those feeds, and none is loaded until one is picked.
    std::vector<std::size_t> order =
        several ? lookup.containing : feedGridOrder(catalogue, lookup.sortByKind);
    const std::size_t severalCount = lookup.containing.size();
    int loadedRow = -1;
    if (lookup.match)
        loadedRow = static_cast<int>(std::find(order.begin(), order.end(), *lookup.match) - order.begin());
    m_model->setRows(std::move(catalogue), std::move(order));
    sizeGridColumns();
    if (loadedRow >= 0) {
        // Show which row the editor holds.
        m_grid->selectRow(loadedRow);
        m_grid->scrollTo(m_model->index(loadedRow, 0));
    }

    if (several)
        showMessage(this,
                    QStringLiteral("이름에 '%1'이(가) 든 사료가 %2가지입니다. 표에서 하나를 고르십시오. "
                                   "검색칸을 비우고 [검색]하면 모든 사료가 나옵니다.")
                        .arg(QString::fromStdString(trim(searchText)))
                        .arg(severalCount));
    else if (!lookup.match && !searchText.empty())
        showMessage(this, kFeedNotFound);
    setMode(lookup.mode);
    if (!lookup.match)
        clearFeedEditor();
}

void FeedWindow::refreshGrid() {
    std::vector<FeedRecord> catalogue;
    try {
        catalogue = readFeedCatalogue(database());
    } catch (const StoreError&) {
        return; // the grid stays; the next command reports the store's trouble
    }
    followShownFeed(catalogue);
    std::optional<std::int64_t> selected;
    if (const QModelIndexList rows = m_grid->selectionModel()->selectedRows(); !rows.isEmpty())
        selected = m_model->feedAt(rows.front().row()).key;
    const FeedLookup lookup = lookUpFeed(catalogue, m_editor->searchBox()->text().toStdString());
    const bool several = !lookup.match && lookup.containing.size() > 1;
    std::vector<std::size_t> order =
        several ? lookup.containing : feedGridOrder(catalogue, lookup.sortByKind);
    int selectedRow = -1;
    for (std::size_t n = 0; n < order.size() && selected; ++n)
        if (catalogue[order[n]].key == *selected)
            selectedRow = static_cast<int>(n);
    m_model->setRows(std::move(catalogue), std::move(order));
    sizeGridColumns();
    if (selectedRow >= 0)
        m_grid->selectRow(selectedRow);
}

void FeedWindow::followShownFeed(const std::vector<FeedRecord>& catalogue) {
    const std::optional<LoadedFeed> shown = m_editor->shownFeed();
    if (!shown)
        return;
    const auto stored = std::find_if(catalogue.begin(), catalogue.end(),
                                     [&](const FeedRecord& feed) { return feed.key == shown->key; });
    if (stored != catalogue.end() && stored->version == shown->version)
        return;
    if (m_editor->editedSinceShown()) {
        setStatus(kFeedChangedElsewhere + QStringLiteral(" 수정하면 확인을 묻습니다."));
        return;
    }
    if (stored == catalogue.end()) {
        clearFeedEditor();
        setMode(FeedEditorMode::Blank);
        setStatus(QStringLiteral("다른 곳에서 이 사료를 삭제했습니다."));
        return;
    }
    // Nothing typed, so nothing is lost: the feed comes back as stored, under its name now.
    const QString name = QString::fromStdString(stored->name);
    m_editor->searchBox()->setText(name);
    m_editor->showFeed(*stored, name);
}

void FeedWindow::searchFeed() {
    if (!trimmed(m_editor->searchBox()->text().toStdString()).empty()) {
        fillFeedGrid();
        return;
    }
    showMessage(this, kEnterFeedName);
    clearFeedEditor();
    m_editor->searchBox()->setFocus();
    fillFeedGrid();
}

void FeedWindow::registerFeed() {
    setStatus({});
    if (!m_editor->nutrientBoxesStorable(QStringLiteral("등록")))
        return;
    // Boxes left as a copy or a look-up filled them keep the stored values at full precision.
    FeedEntry entry = m_editor->entry(true);
    if (!m_editor->readAddedBoxes(QStringLiteral("등록"), entry, true))
        return;
    try {
        switch (registerFeedRecord(database(), entry).outcome) {
        case FeedWriteOutcome::EmptyName:
            showMessage(this, kEnterFeedName);
            return;
        case FeedWriteOutcome::DuplicateName:
            showMessage(this, kDuplicateName.arg(QString::fromStdString(entry.name)));
            m_editor->nameBox()->setFocus();
            m_editor->nameBox()->selectAll();
            return;
        case FeedWriteOutcome::Written:
        case FeedWriteOutcome::NotFound:
        case FeedWriteOutcome::RefusedFixed:
        case FeedWriteOutcome::ChangedElsewhere:
            break;
        }
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("사료를 등록하지 못했습니다."), error);
        return;
    }
    clearFeedEditor();
    fillFeedGrid();
    setStatus(QStringLiteral("'%1' 사료를 등록했습니다.").arg(QString::fromStdString(entry.name)));
}

void FeedWindow::modifyFeed() {
    setStatus({});
    if (!m_editor->nutrientBoxesStorable(QStringLiteral("수정")))
        return;
    FeedEntry entry = m_editor->entry(true);
    if (!m_editor->readAddedBoxes(QStringLiteral("수정"), entry, true))
        return;
    const std::string key = m_editor->searchBox()->text().toStdString();
    std::optional<LoadedFeed> loaded = m_editor->loadedFeed(key);
    FeedWriteResult result;
    for (;;) {
        try {
            result = modifyFeedRecords(database(), key, entry, loaded);
            if (result.outcome != FeedWriteOutcome::ChangedElsewhere)
                break;
            // Another program wrote the feed since it was shown, or deleted it: its counter now, for
            // "save mine".
            const std::optional<std::int64_t> now = readFeedCounter(database(), loaded->key);
            if (!now) {
                showMessage(this, QStringLiteral("불러온 사료가 다른 곳에서 삭제되어 수정하지 못했습니다.\n"
                                                 "사료명: %1")
                                      .arg(QString::fromStdString(trim(key))));
                clearFeedEditor();
                fillFeedGrid();
                return;
            }
            loaded->version = *now;
        } catch (const StoreError& error) {
            showStoreFailure(this, QStringLiteral("사료를 수정하지 못했습니다."), error);
            return;
        }
        const Answer answer = askQuestion(
            this,
            QStringLiteral("%1\n사료명: %2\n%3\n\n저장된 것 불러오기: 저장된 사료를 다시 보입니다(화면에서 "
                           "고친 것은 버립니다).\n내 것으로 저장: 화면의 값을 그대로 저장합니다.")
                .arg(kFeedChangedElsewhere, QString::fromStdString(trim(key)),
                     QString::fromStdString(changedElsewhereLine(database(), "사료", loaded->key))),
            {Answer::LoadTheirs, Answer::SaveMine, Answer::Cancel}, Answer::Cancel);
        if (answer == Answer::LoadTheirs)
            fillFeedGrid();
        if (answer != Answer::SaveMine)
            return;
    }
    switch (result.outcome) {
    case FeedWriteOutcome::EmptyName:
        showMessage(this, kEnterFeedName);
        return;
    case FeedWriteOutcome::DuplicateName:
        showMessage(this, kDuplicateName.arg(QString::fromStdString(entry.name)));
        m_editor->nameBox()->setFocus();
        m_editor->nameBox()->selectAll();
        return;
    case FeedWriteOutcome::RefusedFixed:
        showMessage(this, QStringLiteral("고정된 사료는 수정할 수 없습니다.\n사료명: %1")
                              .arg(QString::fromStdString(trim(key))));
        return;
    case FeedWriteOutcome::Written:
        if (result.skippedFixed > 0)
            showMessage(this, QStringLiteral("이름이 같은 고정된 사료는 수정하지 않고, 나머지 %1건만 "
                                             "수정했습니다.")
                                  .arg(result.records));
        break;
    case FeedWriteOutcome::NotFound:
    case FeedWriteOutcome::ChangedElsewhere:
        break;
    }
    clearFeedEditor();
    fillFeedGrid();
    if (result.outcome == FeedWriteOutcome::Written)
        setStatus(result.records > 1
                      ? QStringLiteral("'%1' 사료 %2건을 수정했습니다.")
                            .arg(QString::fromStdString(entry.name))
                            .arg(result.records)
                      : QStringLiteral("'%1' 사료를 수정했습니다.").arg(QString::fromStdString(entry.name)));
}

void FeedWindow::deleteFeed() {
    setStatus({});
    const std::string name = m_editor->nameBox()->text().toStdString();
    const QString shownName = QString::fromStdString(trim(name));
    FeedWriteResult result;
    try {
        // Nothing is undone after a delete: ask first, naming the feed and the saved rations that lose it.
        const FeedDeletePlan plan = planFeedDelete(database(), name);
        if (plan.outcome == FeedWriteOutcome::Written) {
            const QString rations =
                plan.rationsLosingFeed > 0
                    ? QStringLiteral("이 사료를 쓰는 저장된 사양 %1건에서 이 사료가 빠집니다.")
                          .arg(plan.rationsLosingFeed)
                    : QStringLiteral("이 사료를 쓰는 저장된 사양은 없습니다.");
            const QString question =
                QStringLiteral("'%1' 사료를 삭제하시겠습니까?\n\n%2\n삭제한 사료는 되살릴 수 "
                               "없습니다.")
                    .arg(shownName, rations);
            if (askQuestion(this, question, {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
                return;
        }
        result = deleteFeedRecord(database(), name);
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("사료를 삭제하지 못했습니다."), error);
        return;
    }
    if (result.outcome == FeedWriteOutcome::RefusedFixed) {
        showMessage(this, QStringLiteral("고정된 사료는 삭제할 수 없습니다.\n사료명: %1").arg(shownName));
        return;
    }
    clearFeedEditor();
    fillFeedGrid();
    if (result.outcome == FeedWriteOutcome::Written)
        // Counted as the question counted: the saved rations that fed this feed, not the ones whose
        // later feeds were only renumbered.
        setStatus(result.rationsLosingFeed > 0
                      ? QStringLiteral("'%1' 사료를 삭제했습니다. 이 사료를 쓰던 저장된 사양 %2건에서 "
                                       "이 사료를 뺐습니다.")
                            .arg(shownName)
                            .arg(result.rationsLosingFeed)
                      : QStringLiteral("'%1' 사료를 삭제했습니다.").arg(shownName));
}

void FeedWindow::newFeed() {
    setStatus({});
    clearFeedEditor();
    setMode(FeedEditorMode::Blank);
    m_grid->clearSelection();
    m_editor->nameBox()->setFocus();
}

void FeedWindow::copyFeed() {
    if (m_mode == FeedEditorMode::Blank || !m_editor->holdsLoadedFeed())
        return;
    const QString source = m_editor->nameBox()->text().trimmed();
    // The values stay in their boxes (and, untouched, are written at full precision); the search box is
    // emptied so that no grid pass loads the original again.
    m_editor->searchBox()->clear();
    m_editor->nameBox()->setText(source + QStringLiteral(" 사본"));
    setMode(FeedEditorMode::Blank);
    m_grid->clearSelection();
    m_editor->nameBox()->setFocus();
    m_editor->nameBox()->selectAll();
    setStatus(QStringLiteral("'%1'의 값을 옮겼습니다. 새 이름을 정하고 [등록]을 누르십시오.").arg(source));
}

void FeedWindow::selectGridFeed(int row) {
    if (m_model->rowCount() == 0) {
        clearFeedEditor();
        return;
    }
    if (row < 0 || row >= m_model->rowCount())
        return;
    setMode(FeedEditorMode::Editable);
    const QString name = m_model->cellText(row, 0);
    m_editor->nameBox()->setText(name);
    m_editor->searchBox()->setText(name);
    searchFeed();
}

} // namespace tavolin
