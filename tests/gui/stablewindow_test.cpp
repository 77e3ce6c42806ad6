// The stable overview window (sort, filters, loading a horse into the ration window, exports) and the
// stable exports of the command line.
#include "core/clock.h"
#include "core/nutrition/stagepanel.h"
#include "core/stable/stableoverview.h"
#include "core/stable/stallorder.h"
#include "core/store/database.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "gui/ration/rationwindow.h"
#include "gui/reports/stablereports.h"
#include "gui/stable/stablemodel.h"
#include "gui/stable/stablewindow.h"
#include "programrun.h"
#include "reportpdf.h"
#include "support/guisupport.h"
#include "support/xlsxread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Positions in the delivered catalogue.
constexpr int kTimothy = 0, kAlfalfa = 3, kPasture = 9, kOats = 10, kSalt = 20, kPremix = 24;

std::string ration(std::initializer_list<std::pair<int, std::string>> entries) {
    std::string text;
    for (const auto& [index, amount] : entries)
        text += std::to_string(index) + "/" + amount + ";";
    return text;
}

// A small stable: one horse of each stage with a ration, a horse without ration and one whose ration
// leaves it short.
void fillStable(Database& db) {
    const std::string good =
        ration({{kTimothy, "9"}, {kAlfalfa, "1.5"}, {kOats, "2"}, {kSalt, "0.05"}, {kPremix, "0.1"}});
    struct Horse {
        const char* name;
        const char* number;
        int status;
        int age;
        std::string ration;
    };
    const Horse horses[] = {
        {"한라", "11", kRestingStage, 100, good},
        {"백록", "12", kStallionStage, 100, good},
        {"오름", "13", kGrowingStage, 20, good},
        {"바람", "14", kPregnantStage, 80, good},
        {"돌담", "15", kLactatingStage, 80, good},
        {"청보리", "16", kRacehorseStage, 40, good + ration({{kPasture, "10"}})}, // a day at grass too
        {"빈말", "17", kRestingStage, 100, ""},
        {"마른말", "18", kRacehorseStage, 40, ration({{kTimothy, "2"}})},
    };
    for (const Horse& h : horses) {
        HorseRow row;
        row.name = h.name;
        row.number = h.number;
        row.status = h.status;
        row.ageMonths = h.age;
        row.ration = h.ration;
        addHorse(db, row);
    }
    db.prepare("UPDATE \"사료\" SET \"단가\" = 650 WHERE \"사료명\" = '귀리'").step();
}

struct StableFrame {
    TempDir dir;
    MessageCapture messages;
    QuestionAnswerer answers{{}, Answer::Discard};
    std::unique_ptr<MainWindow> window;
    StableWindow* stable = nullptr;

    StableFrame() {
        window = std::make_unique<MainWindow>(QString::fromStdString(dir.file("horse.db")));
        fillStable(*window->database());
        window->resize(1500, 900);
        window->show();
        window->showWindow(MainWindow::Window::Stable);
        stable = qobject_cast<StableWindow*>(window->workingWindow(MainWindow::Window::Stable));
    }
    QTableView* table() { return stable->table(); }
    QStringList column(int c) {
        QStringList values;
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            values << table()->model()->index(r, c).data().toString();
        return values;
    }
};

} // namespace

TEST(StableWindow, MenuOpensTheOverviewOfEveryHorse) {
    StableFrame frame;
    ASSERT_NE(frame.stable, nullptr);
    EXPECT_TRUE(frame.stable->parentWidget()->isVisible());
    EXPECT_EQ(frame.table()->model()->rowCount(), 8);
    EXPECT_TRUE(frame.messages.messages().isEmpty()) << frame.messages.last().toStdString();
    // The table is a model view over the overview rows, not an item widget.
    EXPECT_NE(qobject_cast<StableFilterModel*>(frame.table()->model()), nullptr);
    const auto* summary = child<QLabel>(frame.stable, QStringLiteral("stableSummary"));
    EXPECT_EQ(summary->text(), QStringLiteral("말 8두 · 표시 8두 · 문제 있는 말 %1두")
                                   .arg(std::count_if(frame.stable->model()->rows().begin(),
                                                      frame.stable->model()->rows().end(),
                                                      [](const OverviewRow& r) { return r.problem; })));
    saveScreenshot(frame.window.get(), QStringLiteral("stable-overview"));
}

TEST(StableWindow, SortsByAnyColumnAsNumbersOrText) {
    StableFrame frame;
    QHeaderView* header = frame.table()->horizontalHeader();

    // Energy as numbers: 99.0 % before 100.0 %, the horse without a ration first.
    header->setSortIndicator(StableOverviewModel::Energy, Qt::AscendingOrder);
    std::vector<double> energies;
    for (int r = 0; r < frame.table()->model()->rowCount(); ++r)
        energies.push_back(frame.table()
                               ->model()
                               ->index(r, StableOverviewModel::Energy)
                               .data(StableOverviewModel::kSortRole)
                               .toDouble());
    EXPECT_TRUE(std::is_sorted(energies.begin(), energies.end()));
    EXPECT_EQ(frame.column(StableOverviewModel::Name).first(), QStringLiteral("빈말"));

    header->setSortIndicator(StableOverviewModel::Energy, Qt::DescendingOrder);
    EXPECT_EQ(frame.column(StableOverviewModel::Name).last(), QStringLiteral("빈말"));

    header->setSortIndicator(StableOverviewModel::Number, Qt::DescendingOrder);
    EXPECT_EQ(frame.column(StableOverviewModel::Number),
              (QStringList{QStringLiteral("18"), QStringLiteral("17"), QStringLiteral("16"),
                           QStringLiteral("15"), QStringLiteral("14"), QStringLiteral("13"),
                           QStringLiteral("12"), QStringLiteral("11")}));
    // Computed afresh, the rows come in the order the table shows.
    frame.stable->refresh();
    EXPECT_EQ(frame.column(StableOverviewModel::Number).first(), QStringLiteral("18"));
    EXPECT_EQ(frame.column(StableOverviewModel::Number).last(), QStringLiteral("11"));

    // Every column sorts without losing a row.
    for (int c = 0; c < StableOverviewModel::ColumnCount; ++c) {
        header->setSortIndicator(c, Qt::AscendingOrder);
        QStringList names = frame.column(StableOverviewModel::Name);
        names.sort();
        EXPECT_EQ(names.size(), 8) << c;
        EXPECT_EQ(names.removeDuplicates(), 0) << c;
    }
}

TEST(StableWindow, FiltersByTextStageAndProblems) {
    StableFrame frame;
    auto* text = child<QLineEdit>(frame.stable, QStringLiteral("stableFilterText"));
    auto* stage = child<QComboBox>(frame.stable, QStringLiteral("stableStageFilter"));
    auto* problems = child<QCheckBox>(frame.stable, QStringLiteral("stableProblemsOnly"));

    text->setText(QStringLiteral("말"));
    QStringList names = frame.column(StableOverviewModel::Name);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("마른말"), QStringLiteral("빈말")}));
    text->setText(QStringLiteral("16")); // by number
    EXPECT_EQ(frame.column(StableOverviewModel::Name), QStringList{QStringLiteral("청보리")});
    text->clear();

    stage->setCurrentIndex(1 + kRacehorseStage);
    names = frame.column(StableOverviewModel::Name);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("마른말"), QStringLiteral("청보리")}));

    // The racehorse short of nearly everything and the one whose pasture crosses a safe upper limit.
    problems->setChecked(true);
    names = frame.column(StableOverviewModel::Name);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("마른말"), QStringLiteral("청보리")}));
    stage->setCurrentIndex(0);
    // Exactly the rows flagged: the horse without ration and the one short of nutrients among them.
    names = frame.column(StableOverviewModel::Name);
    QStringList flagged;
    for (const OverviewRow& row : frame.stable->model()->rows())
        if (row.problem)
            flagged << q(row.name);
    names.sort();
    flagged.sort();
    EXPECT_EQ(names, flagged);
    EXPECT_TRUE(flagged.contains(QStringLiteral("빈말")));
    EXPECT_TRUE(flagged.contains(QStringLiteral("마른말")));
    EXPECT_EQ(flagged.size(), 3);

    problems->setChecked(false);
    EXPECT_EQ(frame.table()->model()->rowCount(), 8);
}

TEST(StableWindow, DoubleClickAndEnterLoadTheHorseInTheRationWindow) {
    StableFrame frame;
    frame.table()->horizontalHeader()->setSortIndicator(StableOverviewModel::Number, Qt::AscendingOrder);
    auto idOfRow = [&](int r) { return frame.stable->shownRows()[static_cast<std::size_t>(r)].id; };

    const QModelIndex third = frame.table()->model()->index(2, StableOverviewModel::Name);
    const QRect cell = frame.table()->visualRect(third);
    // A double-click is a press and release followed by the double-click, as a mouse sends it.
    QTest::mouseClick(frame.table()->viewport(), Qt::LeftButton, {}, cell.center());
    QSignalSpy doubleClicks(frame.table(), &QAbstractItemView::doubleClicked);
    QTest::mouseDClick(frame.table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(doubleClicks.count(), 1);
    auto* ration = qobject_cast<RationWindow*>(frame.window->workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(ration, nullptr);
    EXPECT_TRUE(ration->parentWidget()->isVisible());
    EXPECT_FALSE(frame.stable->parentWidget()->isVisible());
    ASSERT_TRUE(ration->loadedHorseId());
    EXPECT_EQ(*ration->loadedHorseId(), idOfRow(2));
    EXPECT_EQ(ration->slotsInUse(), 5); // its saved ration came with it

    // The window loaded the horse to the same requirement and supply the overview judged: every stage
    // (rows 0..5 are the six stages) agrees on energy and protein, loaded in any order, after a racehorse
    // too.
    auto sameAsWindow = [&](int r) {
        const OverviewRow row = frame.stable->shownRows()[static_cast<std::size_t>(r)];
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.energyPercent && row.proteinPercent);
        EXPECT_NEAR(*row.energyPercent, ration->supply()[1] / ration->requirement()[1] * 100.0, 0.05 + 1e-9);
        EXPECT_NEAR(*row.proteinPercent, ration->supply()[2] / ration->requirement()[2] * 100.0, 0.05 + 1e-9);
    };
    sameAsWindow(2);
    for (const int r : {0, 1, 3, 4, 5, 0, 2}) {
        frame.window->showHorseInRationWindow(idOfRow(r));
        ASSERT_EQ(ration->loadedHorseId(), idOfRow(r));
        sameAsWindow(r);
    }
    ration->loadHorseRecord(idOfRow(2));

    // Back to the overview; Enter on another row loads that one.
    frame.window->showWindow(MainWindow::Window::Stable);
    frame.table()->setFocus();
    frame.table()->setCurrentIndex(frame.table()->model()->index(5, 0));
    QTest::keyClick(frame.table(), Qt::Key_Return);
    EXPECT_TRUE(ration->parentWidget()->isVisible());
    ASSERT_TRUE(ration->loadedHorseId());
    EXPECT_EQ(*ration->loadedHorseId(), idOfRow(5));
}

// The window's exports save the rows shown, in the table's order; the files read back.
TEST(StableWindow, ExportsReadBack) {
    StableFrame frame;
    frame.table()->horizontalHeader()->setSortIndicator(StableOverviewModel::Number, Qt::DescendingOrder);
    child<QComboBox>(frame.stable, QStringLiteral("stableStageFilter"))->setCurrentIndex(1 + kRacehorseStage);
    QStringList asked;
    StableWindow::setSaveFileChooser([&](QWidget*, const QString& title, const QString&) {
        asked << title;
        return q(frame.dir.file(asked.size() == 1   ? "현황.xlsx"
                                : asked.size() == 2 ? "현황.csv"
                                                    : "구매.xlsx"));
    });
    frame.stable->exportOverview();
    frame.stable->exportOverview();
    frame.stable->exportPurchaseList();
    StableWindow::setSaveFileChooser({});
    EXPECT_TRUE(frame.messages.messages().isEmpty()) << frame.messages.last().toStdString();
    ASSERT_EQ(asked.size(), 3);

    const XlsxSheet sheet = readFirstSheet(frame.dir.file("현황.xlsx"));
    EXPECT_EQ(sheet.at("B2")->value, "마른말");
    EXPECT_EQ(sheet.at("B3")->value, "청보리");
    EXPECT_EQ(sheet.at("B4"), nullptr);
    EXPECT_TRUE(sheet.at("E2")->number);

    const QByteArray csv = contents(q(frame.dir.file("현황.csv")));
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromUtf8(kOverviewCsvHeader.data(), kOverviewCsvHeader.size()));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("8,마른말,18,더러브렛,40,경주마 중훈련,580,1,")))
        << lines[1].toStdString();

    // The purchase list covers the whole stable, whatever the filter.
    const XlsxSheet purchase = readFirstSheet(frame.dir.file("구매.xlsx"));
    EXPECT_EQ(purchase.at("A2")->value, "화본과 건초(티모시 등 중기 수확)");
    EXPECT_DOUBLE_EQ(std::stod(purchase.at("B2")->value), 9.0 * 6 + 2.0);
    EXPECT_EQ(purchase.at("A5")->value, "식염");
    EXPECT_EQ(purchase.at("A7")->value, "합계");
    EXPECT_DOUBLE_EQ(std::stod(purchase.at("F7")->value), 2.0 * 6 * 30 * 650);

    // A name without .csv or .xlsx is refused with a message.
    frame.stable->exportOverview(q(frame.dir.file("현황.txt")));
    EXPECT_TRUE(frame.messages.last().contains(QStringLiteral(".xlsx")));
}

// The barn sheet of the rows shown: one band per horse, amounts per meal, page numbers and the date.
TEST(StableWindow, BarnSheetAndPurchaseListPdf) {
    FixedToday fixed(2026, 12, 13);
    StableFrame frame;
    frame.table()->horizontalHeader()->setSortIndicator(StableOverviewModel::Number, Qt::AscendingOrder);
    const QString barn = q(frame.dir.file("급여표.pdf"));
    QString error;
    ASSERT_TRUE(exportBarnSheetPdf(frame.stable->selectedOrShownRows(), barn, &error)) << error.toStdString();
    // A feed and its amount are joined by no-break spaces.
    const QString text = pdfText(barn).replace(QChar(0x00A0), QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("급여표")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026년 12월 13일")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
    // 9 kg of hay twice a day is 4.50 kg a meal; 0.05 kg of salt 0.03.
    EXPECT_TRUE(text.contains(QStringLiteral("화본과 건초(티모시 등 중기 수확) 4.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("식염 0.03")));
    EXPECT_TRUE(text.contains(QStringLiteral("방목초지 방목")));
    EXPECT_TRUE(text.contains(QStringLiteral("저장된 사양 없음")));
    EXPECT_LT(text.indexOf(QStringLiteral("한라")), text.indexOf(QStringLiteral("마른말")));

    // Selecting two rows prints only those.
    frame.table()->selectRow(0);
    frame.table()->selectionModel()->select(frame.table()->model()->index(7, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto selected = frame.stable->selectedOrShownRows();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].name, "한라");
    EXPECT_EQ(selected[1].name, "마른말");

    const QString purchase = q(frame.dir.file("구매.pdf"));
    ASSERT_TRUE(exportPurchaseListPdf(frame.stable->stablePurchaseList(), purchase, &error))
        << error.toStdString();
    const QString list = pdfText(purchase);
    EXPECT_TRUE(list.contains(QStringLiteral("사료 구매 목록")));
    EXPECT_TRUE(list.contains(QStringLiteral("가격 없음")));
    EXPECT_TRUE(list.contains(QStringLiteral("가격 없는 사료 4종")));
    EXPECT_TRUE(list.contains(QStringLiteral("방목초지는")));
    EXPECT_TRUE(list.contains(QStringLiteral("234,000"))); // 12 kg oats × 30 days × 650 원
}

// Many horses: the sheet fills A4 landscape pages with many horses each, numbered.
TEST(StableWindow, BarnSheetPagesOfManyHorses) {
    std::vector<OverviewRow> rows(60);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].name = "말" + std::to_string(i + 1);
        rows[i].number = std::to_string(i + 1);
        rows[i].hasRation = true;
        rows[i].feeds = {
            {std::make_shared<const std::string>("화본과 건초(티모시 등 중기 수확)"), 8.0, false, {}},
            {std::make_shared<const std::string>("귀리"), 2.5, false, {}}};
    }
    TempDir dir;
    const QString pdf = q(dir.file("barn.pdf"));
    QString error;
    ASSERT_TRUE(exportBarnSheetPdf(rows, pdf, &error)) << error.toStdString();
    const int pages = pdfPageCount(pdf);
    EXPECT_GE(pages, 2);
    EXPECT_LE(pages, 5); // at least a dozen horses a page
    const QString last = pdfText(pdf, pages, pages);
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("-\\s*%1\\s*-").arg(pages))));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("말60")));
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("841.89 x 595.276")) ||
                info.contains(QStringLiteral("842 x 595")))
        << info.toStdString();
}

// Stalls for fillStable's horses (by 번호): numbers that a text sort would put out of order, and horses
// without a stall, which go last by 번호.
void giveStalls(Database& db) {
    const std::pair<int, const char*> stalls[] = {{8, "A-2"}, {1, "A-10"}, {6, "A-1"}, {7, "B-1"}};
    for (const auto& [id, stall] : stalls)
        db.prepare("UPDATE \"개체\" SET \"마방\" = ?1 WHERE \"번호\" = ?2")
            .bind(1, std::string(stall))
            .bind(2, std::int64_t{id})
            .step();
}

// fillStable's names in stall order: 청보리 A-1, 마른말 A-2, 한라 A-10, 빈말 B-1, then 백록, 오름, 바람,
// 돌담 by 번호.
const QStringList kStallOrder{QStringLiteral("청보리"), QStringLiteral("마른말"), QStringLiteral("한라"),
                              QStringLiteral("빈말"),   QStringLiteral("백록"),   QStringLiteral("오름"),
                              QStringLiteral("바람"),   QStringLiteral("돌담")};

// The names of `expected` appear in the text in that order.
void expectInOrder(const QString& text, const QStringList& expected) {
    qsizetype at = -1;
    for (const QString& name : expected) {
        const qsizetype found = text.indexOf(name, at + 1);
        EXPECT_GT(found, at) << name.toStdString();
        at = std::max(at, found);
    }
}

// The sheet lists every horse in stall order by default, whatever the overview filters or sorts by; the
// user's choice to print the filtered list prints those, still in stall order, under a line naming the
// filter; amounts under 1 kg are given in grams too.
TEST(StableWindow, BarnSheetListsEveryHorseInStallOrderUnlessTheFilteredListIsChosen) {
    FixedToday fixed(2026, 12, 13);
    StableFrame frame;
    giveStalls(*frame.window->database());
    frame.stable->refresh();
    frame.table()->horizontalHeader()->setSortIndicator(StableOverviewModel::Name, Qt::AscendingOrder);
    child<QComboBox>(frame.stable, QStringLiteral("stableStageFilter"))->setCurrentIndex(1 + kRacehorseStage);
    child<QCheckBox>(frame.stable, QStringLiteral("stableProblemsOnly"))->setChecked(true);
    ASSERT_EQ(frame.table()->model()->rowCount(), 2);
    auto* filteredOnly = child<QCheckBox>(frame.stable, QStringLiteral("barnSheetFilteredOnly"));
    ASSERT_FALSE(filteredOnly->isChecked());

    const QString all = q(frame.dir.file("모두.pdf"));
    StableWindow::BarnSheetChoice choice = frame.stable->barnSheetChoice();
    EXPECT_EQ(choice.rows.size(), 8u);
    EXPECT_TRUE(choice.filterLine.isEmpty());
    QString error;
    ASSERT_TRUE(exportBarnSheetPdf(choice.rows, all, &error, choice.filterLine)) << error.toStdString();
    QString text = pdfText(all).replace(QChar(0x00A0), QLatin1Char(' '));
    expectInOrder(text, kStallOrder);
    EXPECT_TRUE(text.contains(QStringLiteral("A-10")));
    EXPECT_FALSE(text.contains(QStringLiteral("필터")));
    // 0.05 kg of salt and 0.1 kg of premix a day, in two meals.
    EXPECT_TRUE(text.contains(QStringLiteral("식염 0.03 kg (25 g)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0.05 kg (50 g)")));
    EXPECT_TRUE(text.contains(QStringLiteral("귀리 1.00 kg")));
    EXPECT_FALSE(text.contains(QStringLiteral("1.00 kg (")));
    if (const QString dir = qEnvironmentVariable("TAVOLIN_SCREENSHOT_DIR"); !dir.isEmpty())
        popplerOutput(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), all,
                       dir + QStringLiteral("/barn-all")});

    // Chosen: the two horses the filters leave, in stall order though the table sorts by name, and the
    // filter named on the page.
    filteredOnly->setChecked(true);
    choice = frame.stable->barnSheetChoice();
    ASSERT_EQ(choice.rows.size(), 2u);
    EXPECT_EQ(choice.filterLine, QStringLiteral("필터: 단계 경주마, 문제 있는 말만 — 8마리 중 2마리"));
    const QString filtered = q(frame.dir.file("걸러냄.pdf"));
    ASSERT_TRUE(exportBarnSheetPdf(choice.rows, filtered, &error, choice.filterLine)) << error.toStdString();
    text = pdfText(filtered);
    EXPECT_TRUE(text.contains(QStringLiteral("필터: 단계 경주마, 문제 있는 말만 — 8마리 중 2마리")))
        << text.toStdString();
    expectInOrder(text, {QStringLiteral("청보리"), QStringLiteral("마른말")});
    EXPECT_FALSE(text.contains(QStringLiteral("한라")));
    if (const QString dir = qEnvironmentVariable("TAVOLIN_SCREENSHOT_DIR"); !dir.isEmpty())
        popplerOutput(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), filtered,
                       dir + QStringLiteral("/barn-filtered")});

    // A text filter and two selected rows are named too; with nothing filtered out, no line.
    child<QComboBox>(frame.stable, QStringLiteral("stableStageFilter"))->setCurrentIndex(0);
    child<QCheckBox>(frame.stable, QStringLiteral("stableProblemsOnly"))->setChecked(false);
    child<QLineEdit>(frame.stable, QStringLiteral("stableFilterText"))->setText(QStringLiteral("a-"));
    EXPECT_EQ(frame.table()->model()->rowCount(), 3); // by stall, without case
    frame.table()->selectRow(0);
    frame.table()->selectionModel()->select(frame.table()->model()->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    choice = frame.stable->barnSheetChoice();
    EXPECT_EQ(choice.rows.size(), 2u);
    EXPECT_EQ(choice.filterLine, QStringLiteral("필터: 찾기 \"a-\", 골라 둔 말만 — 8마리 중 2마리"));
    child<QLineEdit>(frame.stable, QStringLiteral("stableFilterText"))->clear();
    frame.table()->clearSelection();
    choice = frame.stable->barnSheetChoice();
    EXPECT_EQ(choice.rows.size(), 8u);
    EXPECT_TRUE(choice.filterLine.isEmpty());
}

// The overview shows the stall in its last column and sorts it as the sheet does.
TEST(StableWindow, StallColumnSortsAsTheBarnSheet) {
    StableFrame frame;
    giveStalls(*frame.window->database());
    frame.stable->refresh();
    frame.table()->horizontalHeader()->setSortIndicator(StableOverviewModel::Stall, Qt::AscendingOrder);
    EXPECT_EQ(frame.column(StableOverviewModel::Name), kStallOrder);
    EXPECT_EQ(frame.column(StableOverviewModel::Stall).mid(0, 4),
              (QStringList{QStringLiteral("A-1"), QStringLiteral("A-2"), QStringLiteral("A-10"),
                           QStringLiteral("B-1")}));
    EXPECT_EQ(frame.table()->model()->headerData(StableOverviewModel::Stall, Qt::Horizontal).toString(),
              QStringLiteral("마방"));
}

// The table's order before sorting by places: Qt's own comparison of the sort role (texts by
// QString::localeAwareCompare, numbers as numbers) and the barn sheet's stall order.
class TextComparingFilter : public QSortFilterProxyModel {
public:
    TextComparingFilter() {
        setSortRole(StableOverviewModel::kSortRole);
        setSortLocaleAware(true);
        setDynamicSortFilter(false);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        if (left.column() != StableOverviewModel::Stall)
            return QSortFilterProxyModel::lessThan(left, right);
        const auto* model = static_cast<const StableOverviewModel*>(sourceModel());
        return stallBefore(model->rows()[static_cast<std::size_t>(left.row())],
                           model->rows()[static_cast<std::size_t>(right.row())]);
    }
};

std::vector<int> sourceOrder(const QSortFilterProxyModel& proxy) {
    std::vector<int> rows;
    for (int r = 0; r < proxy.rowCount(); ++r)
        rows.push_back(proxy.mapToSource(proxy.index(r, 0)).row());
    return rows;
}

// Rows whose texts a collation orders otherwise than their bytes (case, accents, Hangul syllables and
// jamo, digits as text: "10" before "2", a character beyond 16 bits), empty texts, equal values in every
// column, numbers as numbers.
std::vector<OverviewRow> mixedRows() {
    const char* const names[] = {"한라", "",      "가람", "bella", "Bella", "Árbol", "10",
                                 "2",    "말10",  "말2",  "ㄱ말",  "한라",  "하늘",  "백록",
                                 "zeta", "Émile", "한",   "a b",   "𝓐",     "ｱ"};
    const char* const numbers[] = {"2", "10", "", "02", "1a", "한1", "10", "B-7", "b-7"};
    const char* const stalls[] = {"A-2", "A-10", "", "a-3", "B-1", "07", "7", "A-2", "마방3"};
    const char* const stages[] = {"휴양마 평균", "임신마 9개월", "", "경주마", "임신마 10개월", "성장마"};
    std::vector<OverviewRow> rows;
    for (int i = 0; i < static_cast<int>(std::size(names)) * 2; ++i) {
        OverviewRow row;
        row.id = 100 - i * 3 % 17;
        row.name = names[i % std::size(names)];
        row.number = numbers[i % std::size(numbers)];
        row.stall = stalls[(i * 5) % std::size(stalls)];
        row.stageText = stages[(i * 7) % std::size(stages)];
        row.breedCode = 1 + i % 3;
        row.ageMonths = 20 + i % 4 * 30;
        row.bodyWeightKg = 450 + i % 5 * 10;
        row.hasRation = i % 4 != 0;
        row.feeds.resize(static_cast<std::size_t>(i % 3));
        if (row.hasRation) {
            row.energyPercent = 80.0 + i % 6 * 7.5;
            row.proteinPercent = i % 5 == 0 ? std::optional<double>() : 100.0 - i;
            row.lowestSlot = 1 + i % 4;
            row.lowestPercent = 60.0 + i % 7;
            row.failedChecks = i % 2;
            if (i % 3 != 0)
                row.costPerDay = 1000.0 * (i % 5);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Sorting by places gives the same order as comparing the texts and numbers did, in the C locale and in
// Korean, ascending and descending, ties keeping the order of the sort before.
TEST(StableWindow, SortByPlacesKeepsTheOrderOfTheTextComparison) {
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Korean, QLocale::SouthKorea)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        StableOverviewModel model;
        model.setRows(mixedRows());
        StableFilterModel byPlaces;
        byPlaces.setSourceModel(&model);
        TextComparingFilter byComparison;
        byComparison.setSourceModel(&model);
        for (int c = 0; c < StableOverviewModel::ColumnCount; ++c)
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                SCOPED_TRACE(c);
                byPlaces.sort(c, order);
                byComparison.sort(c, order);
                EXPECT_EQ(sourceOrder(byPlaces), sourceOrder(byComparison)) << order;
            }
        // A new set of rows is placed afresh.
        std::vector<OverviewRow> rows = mixedRows();
        std::reverse(rows.begin(), rows.end());
        model.setRows(std::move(rows));
        byPlaces.sort(StableOverviewModel::Name, Qt::AscendingOrder);
        byComparison.sort(StableOverviewModel::Name, Qt::AscendingOrder);
        EXPECT_EQ(sourceOrder(byPlaces), sourceOrder(byComparison));
    }
    QLocale::setDefault(before);
}

// The command line prints the whole stable in stall order.
TEST(StableCommandLine, BarnSheetInStallOrder) {
    TempDir dir;
    const QString database = q(dir.file("horse.db"));
    {
        auto db = openStore(database.toStdString());
        fillStable(*db);
        giveStalls(*db);
    }
    const QString barn = q(dir.file("b.pdf"));
    const ProgramRun run =
        runProgram({QStringLiteral("--database"), database, QStringLiteral("--export-barn-sheet"), barn});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QString text = pdfText(barn);
    expectInOrder(text, kStallOrder);
    EXPECT_FALSE(text.contains(QStringLiteral("필터")));
}

// The command line writes the three exports from the file without changing it.
TEST(StableCommandLine, ExportsReadOnly) {
    TempDir dir;
    const QString database = q(dir.file("horse.db"));
    {
        auto db = openStore(database.toStdString());
        fillStable(*db);
    }
    const QByteArray before = contents(database);
    const QString overview = q(dir.file("o.csv")), workbook = q(dir.file("o.xlsx")),
                  purchase = q(dir.file("p.csv")), barn = q(dir.file("b.pdf"));
    for (const auto& [option, out] : {std::pair{"--export-stable-overview", overview},
                                      {"--export-stable-overview", workbook},
                                      {"--export-purchase-list", purchase},
                                      {"--export-barn-sheet", barn}}) {
        const ProgramRun run =
            runProgram({QStringLiteral("--database"), database, QString::fromUtf8(option), out});
        EXPECT_EQ(run.exitCode, 0) << option << run.standardError.toStdString();
    }
    EXPECT_EQ(contents(database), before);

    const QStringList lines =
        QString::fromUtf8(contents(overview).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0],
              QStringLiteral("번호,마명,마번,말종류,월령,사양단계,체중,사료수,가소화에너지%,조단백질%,"
                             "최저영양소,최저%,부적합수,일일비용,마방"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,한라,11,더러브렛,")));
    EXPECT_EQ(readFirstSheet(workbook.toStdString()).at("B9")->value, "마른말");
    const QStringList purchaseLines =
        QString::fromUtf8(contents(purchase).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(purchaseLines.first(), QStringLiteral("사료명,일일kg,7일kg,30일kg,단가,30일비용"));
    EXPECT_TRUE(purchaseLines.last().startsWith(QStringLiteral("합계,")));
    EXPECT_TRUE(pdfText(barn).contains(QStringLiteral("청보리")));

    // A name of the wrong kind is refused before anything is read.
    const ProgramRun wrong = runProgram({QStringLiteral("--database"), database,
                                         QStringLiteral("--export-barn-sheet"), q(dir.file("b.xlsx"))});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.standardError.contains(QStringLiteral(".pdf")));
    const ProgramRun missing = runProgram({QStringLiteral("--database"), q(dir.file("none.db")),
                                           QStringLiteral("--export-stable-overview"), overview});
    EXPECT_EQ(missing.exitCode, 1);
}
