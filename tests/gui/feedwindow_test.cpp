/*
 * Drives the feed window through its child widgets, found by object name, against a temporary
 * store, and checks both the widgets and the catalogue read back from that store. FeedForm holds
 * the shared setup: a store, a message capture and a question answerer, then a window that open()
 * builds, shows and activates the way the frame does. Each test opens the form and works it
 * through button clicks, key presses or mouse clicks. It then compares widget state, captured
 * messages and store rows. Any emptying of the catalogue has to happen in the FeedForm
 * constructor, before open(), because the window reads the table when it is activated. Three tests
 * build the whole MainWindow instead, to check the window as the frame opens and resizes it.
 */
#include "core/feeds/feedcatalogue.h"
#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "gui/app/mainwindow.h"
#include "gui/feeds/feedwindow.h"
#include "support/guisupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Exact message texts the window shows. Tests compare whole message lists against these, so any
// change in wording has to be made here too.
const QString kEnterFeedName = QStringLiteral("사료명을 입력하시길 바랍니다.");
const QString kFeedNotFound = QStringLiteral("해당 사료가 존재하지 않습니다. 등록하여 주세요");

// Converts the UTF-8 literals used throughout, most of them Korean, into QString.
QString q(const char* text) {
    return QString::fromUtf8(text);
}

// A feed window on its own store, shown and activated the way the frame does it.
struct FeedForm {
    // Declared before window. Members are destroyed in reverse order, so the window built on
    // store.db() goes first and never outlives the database it reads.
    TempStore store;
    MessageCapture messages;
    // 삭제 asks first; the tests that do not look at the question answer 예.
    QuestionAnswerer questions{{}, Answer::Yes};
    std::unique_ptr<FeedWindow> window;

    // `catalogue` false empties 사료 before the window opens.
    explicit FeedForm(bool catalogue = true) {
        // Leaves the table empty, so tests built with false see only the rows they add themselves.
        // Without a catalogue, open() shows an empty grid.
        if (!catalogue)
            store.db().exec("DELETE FROM \"사료\"");
    }
    // The order matters. The window is built on the store and made 1400x900 so the layout checks
    // have room, then shown. firstDisplay empties the editor, and activate loads the grid and
    // repeats any search still held in the search box.
    void open() {
        window = std::make_unique<FeedWindow>(store.db());
        window->resize(1400, 900);
        window->show();
        window->firstDisplay();
        window->activate();
    }

    // Every accessor looks its widget up again by object name on each call, so a pointer is never
    // held across calls.
    QLineEdit* box(const QString& name) { return child<QLineEdit>(window.get(), name); }
    QLineEdit* search() { return box(QStringLiteral("Text1")); }
    QLineEdit* name() { return box(QStringLiteral("Text2")); }
    // Nutrient boxes are numbered 0 to 20 and follow the order of kCatalogueNutrients.
    QLineEdit* nutrient(int i) { return box(QStringLiteral("Text3_%1").arg(i)); }
    // Radio i stands for stored kind code i+1: radio 1 is code 2 and radio 2 is code 3. Codes
    // outside 1 to 3, such as 0 and 7, load as radio 2.
    QRadioButton* kind(int i) {
        return child<QRadioButton>(window.get(), QStringLiteral("Option1_%1").arg(i));
    }
    // Takes char16_t because most button names are Korean u"" literals. The print button is the
    // exception and is named Command1.
    QPushButton* button(const char16_t* name) {
        return child<QPushButton>(window.get(), QString::fromUtf16(name));
    }
    QTableView* grid() { return child<QTableView>(window.get(), QStringLiteral("f")); }
    QString status() { return child<QLabel>(window.get(), QStringLiteral("상태표시"))->text(); }
    QLabel* boxNote() { return child<QLabel>(window.get(), QStringLiteral("영양소확인")); }
    int rows() { return grid()->model()->rowCount(); }
    // Reads the display text, so expectations are formatted strings such as "1,234.50" and not
    // stored numbers.
    QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
    QStringList column(int c) {
        QStringList texts;
        for (int r = 0; r < rows(); ++r)
            texts << cell(r, c);
        return texts;
    }
    // Gives -1 when no row carries the name, which is what QStringList::indexOf returns. One test
    // relies on this after a rename.
    int rowOf(const QString& feed) { return static_cast<int>(column(0).indexOf(feed)); }

    // Commands 등록, 수정, 삭제 as offered: "110" is 등록 on, 수정 on, 삭제 off.
    std::string offered() {
        // The three states the tests expect: a blank editor gives "100", a user's own loaded feed
        // gives "011", and a delivered feed gives "000".
        std::string flags;
        for (const char16_t* name : {u"등록", u"수정", u"삭제"})
            flags += button(name)->isEnabled() ? '1' : '0';
        return flags;
    }
    // The text goes in exactly as given, spaces included, before 검색 is clicked.
    void lookUp(const QString& text) {
        search()->setText(text);
        button(u"검색")->click();
    }
    // Scrolls first so the cell's visualRect lies inside the viewport. The click then lands at the
    // centre of the row's name cell, as a real mouse press would.
    void clickRow(int row) {
        QTableView* view = grid();
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    // Reads straight from the database in table order, with no dependence on the grid or its sort.
    std::vector<FeedRecord> feeds() { return readFeedCatalogue(store.db()); }
    const FeedRecord* feed(const std::string& feedName) {
        // One vector shared by every FeedForm and refilled on each call. A pointer returned here
        // is only valid until the next feed() call, so a caller that needs a record for longer
        // must copy it.
        static std::vector<FeedRecord> last;
        last = feeds();
        for (const auto& f : last)
            if (f.name == feedName)
                return &f;
        return nullptr;
    }
};

} // namespace

TEST(FeedWindow, ControlsCarryTheirNamesCaptionsAndLabels) {
    FeedForm form;
    form.open();
    EXPECT_EQ(form.window->objectName(), q("사료입력"));
    EXPECT_EQ(form.window->windowTitle(), q("사료 등록"));
    const char* kinds[] = {"조사료", "농후사료", "기타사료"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.kind(i)->text(), q(kinds[i]));
    for (const char16_t* name : {u"등록", u"수정", u"삭제", u"검색"})
        EXPECT_EQ(form.button(name)->text(), QString::fromUtf16(name));
    // printButton must return this same widget. The caption comes from the window while the object
    // name stays Command1.
    QPushButton* print = form.button(u"Command1");
    EXPECT_EQ(print->text(), q("인쇄"));
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(form.window->printButton(), print);

    // Every nutrient box is labelled with its catalogue name and unit, and the label sits above its box.
    for (int i = 0; i < 21; ++i) {
        const auto& n = kCatalogueNutrients[static_cast<std::size_t>(i)];
        auto* label = child<QLabel>(form.window.get(), QStringLiteral("Label3_%1").arg(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), form.nutrient(i));
        EXPECT_TRUE(
            label->text().contains(QString::fromUtf8(n.name.data(), static_cast<qsizetype>(n.name.size()))));
        EXPECT_TRUE(
            label->text().contains(QString::fromUtf8(n.unit.data(), static_cast<qsizetype>(n.unit.size()))));
        EXPECT_LT(label->geometry().bottom(), form.nutrient(i)->geometry().top());
        EXPECT_EQ(label->geometry().left(), form.nutrient(i)->geometry().left());
    }
}

TEST(FeedWindow, GridHasHeadingsColourHeightAndIsReadOnly) {
    FeedForm form;
    form.open();
    QTableView* grid = form.grid();
    QAbstractItemModel* model = grid->model();
    // The 27 columns are name, kind, 21 nutrient columns from 2 to 22, then 23 to 26. Nutrient box
    // i appears in column i+2, so box 5 is column 7 and box 20 is column 22.
    ASSERT_EQ(model->columnCount(), 27);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), q("사료명"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), q("사료 종류"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), q("가소화에너지\n(Mcal/kg)"));
    EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), q("염소\n(g/kg)"));
    EXPECT_EQ(model->headerData(16, Qt::Horizontal).toString(), q("셀레늄\n(mg/kg)"));
    EXPECT_EQ(model->headerData(22, Qt::Horizontal).toString(), q("리보플라빈\n(mg/kg)"));
    EXPECT_EQ(model->headerData(23, Qt::Horizontal).toString(), q("건물\n(%)"));
    EXPECT_EQ(model->headerData(24, Qt::Horizontal).toString(), q("전분\n(g/kg)"));
    EXPECT_EQ(model->headerData(25, Qt::Horizontal).toString(), q("단가\n(원/kg)"));
    EXPECT_EQ(model->headerData(26, Qt::Horizontal).toString(), q("일일 최대\n(kg)"));
    for (int c = 0; c < 27; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(206, 234, 252));
        // Reads row 0, so this needs the delivered catalogue to be present.
        EXPECT_EQ(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    }
    // Heading height is 600 units at 1440 per inch, rounded to the nearest pixel. At 96 dpi that
    // is (57600 + 720) / 1440, which truncates to 40.
    EXPECT_EQ(grid->horizontalHeader()->height(), (600 * grid->logicalDpiY() + 720) / 1440);
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

    // The heading cells are drawn light blue.
    const QImage picture = grid->grab().toImage();
    const QRect heading = grid->horizontalHeader()->geometry();
    EXPECT_EQ(QColor(picture.pixel(heading.left() + grid->columnWidth(0) / 2, heading.top() + 3)),
              QColor(206, 234, 252));

    // Each column is wide enough for its heading and values; the name column is the widest.
    const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
    // Covers the kind column and the 21 nutrient columns. Each must be narrower than the name
    // column, yet wide enough for every line of its heading and for every cell's text.
    for (int c = 1; c < 23; ++c) {
        EXPECT_LT(grid->columnWidth(c), grid->columnWidth(0)) << c;
        for (const QString& line : model->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(line)) << c;
        for (int r = 0; r < form.rows(); ++r)
            EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(form.cell(r, c)))
                << r << "," << c;
    }
}

TEST(FeedWindow, ActivationShowsTheCatalogueSortedByKindInBlankMode) {
    FeedForm form;
    form.open();
    EXPECT_TRUE(form.messages.messages().isEmpty());
    // The delivered catalogue that a new store holds has 25 feeds.
    ASSERT_EQ(form.rows(), 25);
    EXPECT_EQ(form.offered(), "100");
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Blank);
    EXPECT_TRUE(form.kind(0)->isChecked());
    // 기타사료 first, then 농후사료, then 조사료; table order kept within a kind.
    const QStringList kinds = form.column(1);
    EXPECT_EQ(kinds.count(q("기타사료")), 5);
    EXPECT_EQ(kinds.first(), q("기타사료"));
    EXPECT_EQ(kinds.at(5), q("농후사료"));
    EXPECT_EQ(kinds.last(), q("조사료"));
    EXPECT_EQ(form.cell(0, 0), q("식염"));
    EXPECT_EQ(form.cell(5, 0), q("귀리"));
    EXPECT_EQ(form.cell(15, 0), q("화본과 건초(티모시 등 중기 수확)"));
}

TEST(FeedWindow, LookUpLoadsTheFeedAndSetsTheMode) {
    FeedForm form;
    // Adds a feed with kind code 2 and nutrient 0 set to 1234.5. Every other nutrient is stored as
    // 0, which is why box 20 shows "0.00".
    addFeed(form.store.db(), "Hay", 2, 1234.5);
    form.open();

    form.lookUp(q("Hay"));
    EXPECT_TRUE(form.messages.messages().isEmpty());
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Editable);
    EXPECT_EQ(form.offered(), "011");
    EXPECT_EQ(form.name()->text(), q("Hay"));
    EXPECT_EQ(form.search()->text(), q("Hay"));
    EXPECT_TRUE(form.kind(1)->isChecked());
    EXPECT_EQ(form.nutrient(0)->text(), q("1,234.50"));
    EXPECT_EQ(form.nutrient(20)->text(), q("0.00"));
    EXPECT_EQ(form.column(1).first(), q("기타사료")); // sorted after a found look-up
    // A found look-up also selects the feed's row in the sorted grid.
    EXPECT_EQ(form.grid()->selectionModel()->selectedRows().value(0).row(), form.rowOf(q("Hay")));
    auto* lockedNote = child<QLabel>(form.window.get(), q("고정안내"));
    EXPECT_FALSE(lockedNote->isVisibleTo(form.window.get()));

    // A delivered (고정) feed is shown but none of the three commands is offered.
    form.lookUp(q("귀리"));
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Locked);
    EXPECT_EQ(form.offered(), "000");
    EXPECT_TRUE(lockedNote->isVisibleTo(form.window.get()));
    EXPECT_EQ(form.nutrient(0)->text(), q("2.93"));
    EXPECT_TRUE(form.kind(1)->isChecked());
}

TEST(FeedWindow, LookUpIsExactAndANameNotFoundLeavesTableOrder) {
    FeedForm form;
    addFeed(form.store.db(), "Hay", 1, 1.0);
    form.open();
    // Captured before any look-up, so it holds the table order and not the kind-sorted grid order.
    const QStringList tableOrder = [&] {
        QStringList names;
        for (const auto& f : form.feeds())
            names << QString::fromStdString(f.name);
        return names;
    }();

    // No case folding and no trimming. None of these texts lies inside "Hay", so the partial-name
    // fallback finds nothing either.
    for (const char* text : {"hay", " Hay", "Hay ", "없는 사료"}) {
        form.messages.clear();
        form.lookUp(q(text));
        EXPECT_EQ(form.messages.messages(), QStringList{kFeedNotFound}) << text;
        EXPECT_EQ(form.window->mode(), FeedEditorMode::Blank) << text;
        EXPECT_EQ(form.offered(), "100") << text;
        EXPECT_TRUE(form.search()->text().isEmpty()) << text;
        EXPECT_TRUE(form.name()->text().isEmpty()) << text;
        EXPECT_TRUE(form.nutrient(0)->text().isEmpty()) << text;
        // A failed look-up shows the catalogue in table order and not sorted by kind.
        EXPECT_EQ(form.column(0), tableOrder) << text;
    }

    // Re-activating while the search box names a feed that is gone shows the message again.
    form.lookUp(q("Hay"));
    // The search box still holds "Hay" after the found look-up. Activating the window repeats that
    // search against a table that no longer has the row.
    form.store.db().exec("DELETE FROM \"사료\" WHERE \"사료명\" = 'Hay'");
    form.messages.clear();
    form.window->activate();
    EXPECT_EQ(form.messages.messages(), QStringList{kFeedNotFound});
    EXPECT_EQ(form.offered(), "100");
}

TEST(FeedWindow, EmptySearchAsksForANameAndRefillsTheGrid) {
    FeedForm form;
    form.open();
    form.lookUp(q("귀리"));
    form.name()->setFocus();
    // Spaces alone count as an empty search. The editor is cleared, focus goes to the search box
    // and the grid returns to kind order.
    form.lookUp(q("   "));
    EXPECT_EQ(form.messages.messages(), QStringList{kEnterFeedName});
    EXPECT_EQ(form.window->focusWidget(), form.search());
    EXPECT_TRUE(form.name()->text().isEmpty());
    EXPECT_TRUE(form.nutrient(0)->text().isEmpty());
    EXPECT_EQ(form.offered(), "100");
    EXPECT_EQ(form.rows(), 25);
    EXPECT_EQ(form.column(1).first(), q("기타사료"));
}

TEST(FeedWindow, EnterInTheSearchBoxSearchesOtherKeysOnlyEdit) {
    FeedForm form;
    addFeed(form.store.db(), "Oats", 2, 2.5);
    form.open();
    form.search()->setFocus();
    // Typing alone never searches. Only Return or keypad Enter in the search box does.
    QTest::keyClicks(form.search(), QStringLiteral("Oats"));
    EXPECT_EQ(form.search()->text(), q("Oats"));
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Blank);
    EXPECT_TRUE(form.name()->text().isEmpty());
    QTest::keyClick(form.search(), Qt::Key_Return);
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Editable);
    EXPECT_EQ(form.name()->text(), q("Oats"));
    EXPECT_EQ(form.nutrient(0)->text(), q("2.50"));

    form.search()->setText(q("귀리"));
    QTest::keyClick(form.search(), Qt::Key_Return);
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Locked);
    EXPECT_EQ(form.name()->text(), q("귀리"));

    form.search()->clear();
    QTest::keyClick(form.search(), Qt::Key_Enter);
    EXPECT_EQ(form.messages.last(), kEnterFeedName);
    // Enter in another box does nothing.
    form.messages.clear();
    form.name()->setText(q("xyz"));
    // Return in the name box triggers nothing.
    QTest::keyClick(form.name(), Qt::Key_Return);
    EXPECT_TRUE(form.messages.messages().isEmpty());
    EXPECT_EQ(form.name()->text(), q("xyz"));
}

TEST(FeedWindow, RegisterStoresTheEditorAndClearsIt) {
    FeedForm form;
    form.open();
    // The name is stored trimmed. Among the boxes, a blank box and a full-width zero both store 0,
    // and "0.125" is stored exactly.
    form.name()->setText(q("  새 농후사료 "));
    form.kind(1)->click();
    form.nutrient(0)->setText(q("12000.00"));
    // Text after the number is accepted here. Compare the marked-box test, where "3.5 kg" and "2
    // Mcal/kg" in other boxes are refused.
    form.nutrient(1)->setText(q("3.5 g/kg"));
    form.nutrient(2)->setText(q(" "));
    form.nutrient(3)->setText(q("０"));
    form.nutrient(20)->setText(q("0.125"));
    form.button(u"등록")->click();

    EXPECT_TRUE(form.messages.messages().isEmpty()) << form.messages.last().toStdString();
    EXPECT_EQ(form.status(), q("'새 농후사료' 사료를 등록했습니다."));
    const auto feeds = form.feeds();
    ASSERT_EQ(feeds.size(), 26u);
    // A new feed is appended at the end of the table.
    const FeedRecord& added = feeds.back();
    EXPECT_EQ(added.name, "새 농후사료");
    EXPECT_EQ(added.kindCode(), 2);
    EXPECT_FALSE(added.fixed);
    EXPECT_DOUBLE_EQ(added.nutrient(0), 12000);
    EXPECT_DOUBLE_EQ(added.nutrient(1), 3.5);
    EXPECT_DOUBLE_EQ(added.nutrient(2), 0);
    EXPECT_DOUBLE_EQ(added.nutrient(3), 0);
    EXPECT_DOUBLE_EQ(added.nutrient(20), 0.125);
    // Box 10 was never touched and is stored as 0.
    EXPECT_DOUBLE_EQ(added.nutrient(10), 0);

    EXPECT_TRUE(form.name()->text().isEmpty());
    EXPECT_TRUE(form.nutrient(0)->text().isEmpty());
    EXPECT_TRUE(form.kind(0)->isChecked());
    EXPECT_EQ(form.offered(), "100");
    EXPECT_EQ(form.rows(), 26);
    // Column 22 shows box 20. The stored 0.125 appears as "0.13": 0.125 is exact in binary, so
    // this expects halves rounded up and not to even.
    EXPECT_EQ(form.cell(form.rowOf(q("새 농후사료")), 22), q("0.13"));
}

TEST(FeedWindow, RegisterRefusesAnEmptyOrBlankName) {
    FeedForm form;
    form.open();
    for (const char* name : {"", "   "}) {
        form.messages.clear();
        form.name()->setText(q(name));
        form.nutrient(0)->setText(q("5"));
        form.button(u"등록")->click();
        EXPECT_EQ(form.messages.messages(), QStringList{kEnterFeedName}) << '"' << name << '"';
        EXPECT_EQ(form.feeds().size(), 25u);
        // A refused 등록 leaves the editor as typed so the user can correct it.
        EXPECT_EQ(form.nutrient(0)->text(), q("5")); // what the user typed is kept
    }
}

TEST(FeedWindow, ModifyThroughTheSearchBoxRenames) {
    FeedForm form;
    // Keeps the row key so the test can show that 수정 updates the same row and does not add one.
    const long long id = addFeed(form.store.db(), "내 사료", 1, 0.125);
    form.open();
    form.lookUp(q("내 사료"));
    EXPECT_EQ(form.nutrient(0)->text(), q("0.13"));
    // The search box keeps the old name and is the key that 수정 uses. The name box supplies the new
    // name, trimmed.
    form.name()->setText(q(" 바뀐 사료 "));
    form.kind(2)->click();
    form.nutrient(5)->setText(q("1234.5"));
    form.button(u"수정")->click();

    EXPECT_TRUE(form.messages.messages().isEmpty());
    EXPECT_EQ(form.status(), q("'바뀐 사료' 사료를 수정했습니다."));
    const auto feeds = form.feeds();
    ASSERT_EQ(feeds.size(), 26u);
    EXPECT_EQ(feeds.back().key, id);
    EXPECT_EQ(feeds.back().name, "바뀐 사료");
    EXPECT_EQ(feeds.back().kindCode(), 3);
    // Compared exactly. A box showing rounded text that the user never changed is not written
    // back, so 0.125 survives.
    EXPECT_EQ(feeds.back().nutrient(0), 0.125); // shown as 0.13, untouched: kept as stored
    EXPECT_DOUBLE_EQ(feeds.back().nutrient(5), 1234.5);
    EXPECT_FALSE(feeds.back().fixed);
    EXPECT_EQ(form.offered(), "100");
    EXPECT_TRUE(form.search()->text().isEmpty());
    // After 수정 the old name is gone from the grid.
    EXPECT_EQ(form.rowOf(q("내 사료")), -1);
    EXPECT_EQ(form.cell(form.rowOf(q("바뀐 사료")), 7), q("1,234.50"));
}

TEST(FeedWindow, ModifyKeepsTheStoredValueOfEveryBoxTheUserLeftAlone) {
    FeedForm form;
    constexpr int kProtein = 1;
    constexpr int kSelenium = 14;
    addFeed(form.store.db(), "정밀 사료", 2, 1234.567);
    // Stores protein and selenium with more decimals than the boxes show.
    form.store.db().exec(
        "UPDATE \"사료\" SET \"조단백질\" = 12.345, \"Se\" = 0.053 WHERE \"사료명\" = '정밀 사료'");
    form.open();
    // Types into a box the way the user does: select what is there and type over it.
    const auto retype = [&](int box, const char* text) {
        QLineEdit* edit = form.nutrient(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, q(text));
    };

    form.lookUp(q("정밀 사료"));
    ASSERT_EQ(form.offered(), "011");
    EXPECT_EQ(form.nutrient(0)->text(), q("1,234.57"));
    EXPECT_EQ(form.nutrient(kSelenium)->text(), q("0.05"));
    retype(kProtein, "15.5");
    form.button(u"수정")->click();
    EXPECT_TRUE(form.messages.messages().isEmpty());
    const FeedRecord* feed = form.feed("정밀 사료");
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->nutrient(kProtein), 15.5);
    // These tests require a box to be written when its text changed or the user edited it. A box
    // left alone keeps its stored value at full precision.
    EXPECT_EQ(feed->nutrient(0), 1234.567);
    EXPECT_EQ(feed->nutrient(kSelenium), 0.053);
    EXPECT_EQ(feed->kindCode(), 2);

    // A box the user retypes, even with the very text shown, stores what was typed.
    form.lookUp(q("정밀 사료"));
    // Same text as shown, yet typed by the user, so 0.05 is written over 0.053.
    retype(kSelenium, "0.05");
    EXPECT_EQ(form.nutrient(kSelenium)->text(), q("0.05"));
    form.button(u"수정")->click();
    // Fetched again because feed() replaces the records behind the earlier pointer.
    feed = form.feed("정밀 사료");
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->nutrient(kSelenium), 0.05);
    EXPECT_EQ(feed->nutrient(0), 1234.567);
    EXPECT_EQ(feed->nutrient(kProtein), 15.5);
}

TEST(FeedWindow, DuplicateNamesModifyAllDeleteFirst) {
    FeedForm form(false);
    addFeed(form.store.db(), "twin", 1, 1.0);
    addFeed(form.store.db(), "other", 1, 2.0);
    addFeed(form.store.db(), "twin", 2, 3.0);
    form.open();

    form.lookUp(q("twin"));
    // With two rows named twin, the editor shows the last one: kind code 2 and 3.00.
    EXPECT_TRUE(form.kind(1)->isChecked()); // the last match fills the editor
    EXPECT_EQ(form.nutrient(0)->text(), q("3.00"));
    form.nutrient(0)->setText(q("7"));
    // 수정 writes every row of that name. The first twin therefore also moves from kind code 1 to 2,
    // while "other" stays at 2.
    form.button(u"수정")->click();
    auto feeds = form.feeds();
    ASSERT_EQ(feeds.size(), 3u);
    EXPECT_DOUBLE_EQ(feeds[0].nutrient(0), 7);
    EXPECT_EQ(feeds[0].kindCode(), 2);
    EXPECT_DOUBLE_EQ(feeds[2].nutrient(0), 7);
    EXPECT_DOUBLE_EQ(feeds[1].nutrient(0), 2);

    form.lookUp(q("twin"));
    // 삭제 removes only the first twin in table order, leaving "other" and the second twin.
    form.button(u"삭제")->click();
    feeds = form.feeds();
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0].name, "other");
    EXPECT_EQ(feeds[1].name, "twin");
    EXPECT_EQ(form.offered(), "100");
    EXPECT_EQ(form.rows(), 2);

    // 삭제 takes the name box: after changing it, the feed named there goes.
    form.lookUp(q("twin"));
    // Retyping the name box after a look-up changes which feed 삭제 removes.
    form.name()->setText(q("other"));
    form.button(u"삭제")->click();
    feeds = form.feeds();
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].name, "twin");
    EXPECT_TRUE(form.messages.messages().isEmpty());
}

TEST(FeedWindow, ProtectedFeedsCannotBeChangedThroughTheBoxes) {
    FeedForm form;
    addFeed(form.store.db(), "내 사료", 1, 1.0);
    form.open();
    const auto before = form.feeds();

    // Look up the user's own feed, then name a delivered one in the search box and modify.
    form.lookUp(q("내 사료"));
    ASSERT_EQ(form.offered(), "011");
    // The buttons are still enabled from the editable look-up. The protection check refuses 귀리
    // anyway, because it is named in the boxes.
    form.search()->setText(q("귀리"));
    form.name()->setText(q("귀리"));
    form.nutrient(0)->setText(q("99"));
    form.button(u"수정")->click();
    EXPECT_EQ(form.messages.messages(), QStringList{q("고정된 사료는 수정할 수 없습니다.\n사료명: 귀리")});
    EXPECT_EQ(form.nutrient(0)->text(), q("99")); // the editor is left as it was

    // ...or name it in the name box and delete.
    form.messages.clear();
    form.lookUp(q("내 사료"));
    form.name()->setText(q("귀리"));
    form.button(u"삭제")->click();
    EXPECT_EQ(form.messages.messages(), QStringList{q("고정된 사료는 삭제할 수 없습니다.\n사료명: 귀리")});

    const auto after = form.feeds();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        // Every stored value in every row must be unchanged after both refusals.
        EXPECT_EQ(after[i].values, before[i].values) << after[i].name;
    }
}

TEST(FeedWindow, ARowClickLoadsThatFeed) {
    FeedForm form;
    addFeed(form.store.db(), "내 사료", 2, 4.5);
    form.open();

    // A row click fills both the search box and the name box, just as a look-up does.
    form.clickRow(form.rowOf(q("내 사료")));
    EXPECT_TRUE(form.messages.messages().isEmpty());
    EXPECT_EQ(form.search()->text(), q("내 사료"));
    EXPECT_EQ(form.name()->text(), q("내 사료"));
    EXPECT_EQ(form.nutrient(0)->text(), q("4.50"));
    EXPECT_TRUE(form.kind(1)->isChecked());
    EXPECT_EQ(form.offered(), "011");

    // 방목초지 is a delivered feed, so clicking it offers no command.
    form.clickRow(form.rowOf(q("방목초지")));
    EXPECT_EQ(form.name()->text(), q("방목초지"));
    EXPECT_EQ(form.nutrient(0)->text(), q("2.48"));
    EXPECT_EQ(form.offered(), "000");
}

TEST(FeedWindow, AClickOnAnEmptyGridClearsTheEditor) {
    FeedForm form(false);
    form.open();
    EXPECT_EQ(form.rows(), 0);
    EXPECT_TRUE(form.messages.messages().isEmpty());
    form.name()->setText(q("x"));
    form.nutrient(3)->setText(q("1"));
    // Point (20, 20) hits no row in the empty grid, and the click still clears the editor.
    QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(form.name()->text().isEmpty());
    EXPECT_TRUE(form.nutrient(3)->text().isEmpty());
}

TEST(FeedWindow, ValuesAndKindsAreShownTheCatalogueWay) {
    FeedForm form(false);
    Database& db = form.store.db();
    // Kind codes 0 and 7 lie outside 1 to 3 and show as 기타사료. The negative value checks that the
    // sign and digit grouping survive formatting.
    addFeed(db, "zero", 0, 0.125);
    addFeed(db, "seven", 7, 1234.5);
    addFeed(db, "negative", 1, -1234567.891);
    form.open();
    ASSERT_EQ(form.rows(), 3);
    EXPECT_EQ(form.column(0), (QStringList{q("zero"), q("seven"), q("negative")}));
    // zero and seven are both 기타사료, so they keep table order ahead of the 조사료 row.
    EXPECT_EQ(form.column(1), (QStringList{q("기타사료"), q("기타사료"), q("조사료")}));
    EXPECT_EQ(form.column(2), (QStringList{q("0.13"), q("1,234.50"), q("-1,234,567.89")}));
    EXPECT_EQ(form.cell(0, 3), q("0.00"));

    form.lookUp(q("seven"));
    EXPECT_TRUE(form.kind(2)->isChecked());
    EXPECT_EQ(form.nutrient(0)->text(), q("1,234.50"));
    form.lookUp(q("zero"));
    EXPECT_TRUE(form.kind(2)->isChecked());
    EXPECT_EQ(form.nutrient(0)->text(), q("0.13"));
}

TEST(FeedWindow, DeletingAFeedKeepsSavedRationsPointingAtTheSameFeeds) {
    FeedForm form(false);
    Database& db = form.store.db();
    for (const char* name : {"a", "b", "c", "d"})
        addFeed(db, name, 1);
    // Ration entries are position/amount pairs, where positions 0 to 3 are a to d in table order.
    const long long horse = addHorse(db, {.name = "가", .ration = "0/5;1/2;3/1.5;"});
    // A ration without b: its slots stay as they were, and its record is not written.
    const long long other = addHorse(db, {.name = "나", .ration = "3/4;2/1;"});
    const std::string otherCounter = horseColumn(db, other, "사양버전");
    form.open();
    form.lookUp(q("b"));
    form.button(u"삭제")->click();
    // b was at position 1. Its entry leaves the first ration, and d's 1.5 is now reported at
    // position 2.
    EXPECT_EQ(rationPositions(db, horse), "0/5;2/1.5;"); // a and d, now at positions 0 and 2
    // Neither feed in this ration was b, yet c and d are reported one position lower. The version
    // column shows the horse row itself was not written.
    EXPECT_EQ(rationPositions(db, other), "2/4;1/1;");   // d and c, in their slots
    EXPECT_EQ(horseColumn(db, other, "사양버전"), otherCounter);
}

TEST(FeedWindow, AStoreFailureIsReportedAndTheWindowStaysUsable) {
    FeedForm form;
    // The trigger aborts every insert into the table, which makes 등록 fail at the store.
    form.store.db().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON \"사료\" BEGIN SELECT RAISE(ABORT, 'no'); END");
    form.open();
    form.name()->setText(q("새 사료"));
    form.nutrient(0)->setText(q("1"));
    form.button(u"등록")->click();
    ASSERT_EQ(form.messages.messages().size(), 1);
    EXPECT_TRUE(form.messages.last().startsWith(q("사료를 등록하지 못했습니다.")));
    EXPECT_EQ(form.feeds().size(), 25u);
    EXPECT_EQ(form.name()->text(), q("새 사료"));
    // After the failure the typed editor stays in place, in blank mode, so the same click can be
    // repeated.
    EXPECT_EQ(form.offered(), "100");

    form.store.db().exec("DROP TRIGGER refuse");
    form.messages.clear();
    // The same editor text, pressed again once the trigger is gone, is stored.
    form.button(u"등록")->click();
    EXPECT_TRUE(form.messages.messages().isEmpty());
    EXPECT_EQ(form.feeds().size(), 26u);

    // A table that cannot be read leaves an empty grid and a message, and the next pass recovers.
    form.store.db().exec("ALTER TABLE \"사료\" RENAME TO \"사료_\"");
    form.window->activate();
    EXPECT_TRUE(form.messages.last().startsWith(q("사료 목록을 읽지 못했습니다.")));
    EXPECT_EQ(form.rows(), 0);
    form.store.db().exec("ALTER TABLE \"사료_\" RENAME TO \"사료\"");
    form.messages.clear();
    // Activating again rereads the table, with no need to reopen the window.
    form.window->activate();
    EXPECT_TRUE(form.messages.messages().isEmpty());
    EXPECT_EQ(form.rows(), 26);
}

TEST(FeedWindow, ResizingKeepsWhatTheUserTyped) {
    TempDir dir;
    MessageCapture messages;
    MainWindow frame(QString::fromStdString(dir.file("horse.db")));
    // Resizing needs the normal window state to take effect.
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1400, 900);
    frame.show();
    frame.showWindow(MainWindow::Window::Feed);
    auto* window = static_cast<FeedWindow*>(frame.workingWindow(MainWindow::Window::Feed));
    ASSERT_NE(window, nullptr);
    auto* search = child<QLineEdit>(window, QStringLiteral("Text1"));
    search->setText(q("귀리"));
    QTest::keyClick(search, Qt::Key_Return);
    auto* name = child<QLineEdit>(window, QStringLiteral("Text2"));
    ASSERT_EQ(name->text(), q("귀리"));
    auto* energy = child<QLineEdit>(window, QStringLiteral("Text3_0"));
    energy->setText(q("3.33"));

    const QSize before = window->size();
    // The frame is resized and processEvents lets the sub-window layout follow. If a resize
    // reloaded or reset the editor, the typed "3.33" and the locked mode would be lost.
    frame.resize(1600, 1000);
    QApplication::processEvents();
    EXPECT_NE(window->size(), before);
    EXPECT_EQ(search->text(), q("귀리"));
    EXPECT_EQ(name->text(), q("귀리"));
    EXPECT_EQ(energy->text(), q("3.33"));
    EXPECT_EQ(window->mode(), FeedEditorMode::Locked);
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST(FeedWindow, FirstDisplayEmptiesTheEditor) {
    TempStore store;
    // Never shown or activated. firstDisplay alone has to clear the boxes and reset the kind to
    // radio 0.
    FeedWindow window(store.db());
    child<QLineEdit>(&window, QStringLiteral("Text1"))->setText(q("a"));
    child<QLineEdit>(&window, QStringLiteral("Text2"))->setText(q("b"));
    child<QLineEdit>(&window, QStringLiteral("Text3_20"))->setText(q("1"));
    child<QRadioButton>(&window, QStringLiteral("Option1_2"))->setChecked(true);
    window.firstDisplay();
    for (const char* name : {"Text1", "Text2", "Text3_0", "Text3_20"})
        EXPECT_TRUE(child<QLineEdit>(&window, q(name))->text().isEmpty()) << name;
    EXPECT_TRUE(child<QRadioButton>(&window, QStringLiteral("Option1_0"))->isChecked());
}

TEST(FeedWindow, OpenedFromTheMenuWithTheDeliveredCatalogue) {
    TempDir dir;
    MessageCapture messages;
    // A new database file comes with the delivered catalogue of 25 feeds.
    MainWindow frame(QString::fromStdString(dir.file("horse.db")));
    frame.setWindowState(Qt::WindowNoState); // the offscreen screen is smaller than the picture
    frame.resize(1400, 900);
    frame.show();
    frame.showWindow(MainWindow::Window::Feed);
    auto* window = static_cast<FeedWindow*>(frame.workingWindow(MainWindow::Window::Feed));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(child<QLineEdit>(window, QStringLiteral("Text1"))->text().isEmpty());
    EXPECT_EQ(window->mode(), FeedEditorMode::Blank);
    EXPECT_EQ(child<QTableView>(window, QStringLiteral("f"))->model()->rowCount(), 25);
    QApplication::processEvents();
    // Saves pictures of the window for looking at; nothing is compared.
    saveScreenshot(&frame, QStringLiteral("feedwindow"));

    auto* search = child<QLineEdit>(window, QStringLiteral("Text1"));
    search->setText(q("알팔파 건초"));
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    saveScreenshot(&frame, QStringLiteral("feedwindow_locked"));
    EXPECT_EQ(window->mode(), FeedEditorMode::Locked);
    EXPECT_TRUE(messages.messages().isEmpty());
}

// A nutrient box that is not a plain non-negative number is marked with what it is read as, and 등록 and
// 수정 refuse it with a message naming the box; nothing is written and the text stays for correcting.
TEST(FeedWindow, ANutrientBoxThatIsNotAPlainNumberIsMarkedAndRefused) {
    // readAs is the number the window reports reading from each text. For example "1,5" loses its
    // comma and reads as 15.00. "-1e400" overflows and reads as 0.00. "12,000.00" reads correctly
    // but is still refused, because it is not a plain number.
    const struct {
        const char* text;
        int box;
        const char* readAs;
    } cases[] = {
        {"abc", 0, "0.00"},     {"-3", 1, "-3.00"},       {"1,5", 2, "15.00"},
        {"1e3", 3, "1,000.00"}, {"-1e400", 4, "0.00"},    {"12,000.00", 5, "12,000.00"},
        {"3.5 kg", 6, "3.50"},  {"2 Mcal/kg", 7, "2.00"}, // 칼륨 is in g/kg
    };
    FeedForm form(false);
    addFeed(form.store.db(), "mine", 1, 2.0);
    form.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto& nutrient = kCatalogueNutrients[static_cast<std::size_t>(c.box)];
        // For example "'1,5' → 15.00". The mark, the note and the refusal message all carry this
        // same text.
        const QString readAs = QStringLiteral("'%1' → %2").arg(q(c.text), q(c.readAs));
        for (const char16_t* command : {u"등록", u"수정"}) {
            SCOPED_TRACE(QString::fromUtf16(command).toStdString());
            form.messages.clear();
            if (command == std::u16string_view(u"등록")) {
                // 새사료 first, so every 등록 pass starts from an empty editor.
                form.button(u"새사료")->click();
                form.name()->setText(q("새 사료"));
            } else {
                form.lookUp(q("mine"));
            }
            QLineEdit* box = form.nutrient(c.box);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, q(c.text));
            ASSERT_EQ(box->text(), q(c.text));
            // The window sets a dynamic property and a style sheet on the box as soon as the text
            // is typed, before any command.
            EXPECT_TRUE(box->property("unplain").toBool());
            EXPECT_FALSE(box->styleSheet().isEmpty());
            EXPECT_TRUE(form.boxNote()->isVisible());
            EXPECT_TRUE(form.boxNote()->text().contains(readAs)) << form.boxNote()->text().toStdString();

            form.button(command)->click();
            ASSERT_EQ(form.messages.messages().size(), 1);
            const QString message = form.messages.last();
            EXPECT_TRUE(message.contains(QString::fromUtf8(nutrient.name.data(), nutrient.name.size())))
                << message.toStdString();
            EXPECT_TRUE(message.contains(readAs)) << message.toStdString();
            EXPECT_EQ(box->text(), q(c.text));
            // After the refusal, focus returns to the offending box with its text untouched.
            EXPECT_EQ(form.window->focusWidget(), box);
            const auto feeds = form.feeds();
            ASSERT_EQ(feeds.size(), 1u);
            EXPECT_EQ(feeds[0].name, "mine");
            EXPECT_DOUBLE_EQ(feeds[0].nutrient(0), 2.0);
            // The refused box keeps its stored value: 2.0 for box 0, and 0 for every other box.
            EXPECT_DOUBLE_EQ(feeds[0].nutrient(static_cast<std::size_t>(c.box)), c.box == 0 ? 2.0 : 0.0);
            // A refused command writes nothing to the status line.
            EXPECT_TRUE(form.status().isEmpty());
        }
    }
    // A plain number, full-width digits too (as a Korean input method types them), clears the mark.
    form.lookUp(q("mine"));
    QLineEdit* box = form.nutrient(0);
    box->setText(q("abc"));
    EXPECT_TRUE(form.boxNote()->isVisible());
    box->selectAll();
    // Full-width digits and a full-width dot, as typed here, read as 2.5.
    box->insert(q("２.５"));
    // Marks the box as edited so that 수정 writes it.
    box->setModified(true);
    EXPECT_FALSE(box->property("unplain").toBool());
    EXPECT_FALSE(form.boxNote()->isVisible());
    form.messages.clear();
    form.button(u"수정")->click();
    EXPECT_TRUE(form.messages.messages().isEmpty()) << form.messages.last().toStdString();
    EXPECT_DOUBLE_EQ(form.feeds()[0].nutrient(0), 2.5);
}

TEST(FeedWindow, AMarkedBoxLooksMarked) {
    FeedForm form(false);
    form.open();
    form.name()->setText(q("새 사료"));
    form.nutrient(0)->setText(q("3.1"));
    form.nutrient(1)->setText(q("1,5"));
    form.nutrient(9)->setText(q("abc"));
    // The note names each marked box in box order, with its text and reading. "3.1" is plain, so
    // it is not listed.
    EXPECT_EQ(form.boxNote()->text(), q("숫자로 저장할 수 없는 칸 (0 이상의 숫자만 입력하십시오): 조단백질 "
                                        "'1,5' → 15.00, 황 'abc' → 0.00"));
    saveScreenshot(form.window.get(), QStringLiteral("feedwindow-marked-box"));
}

TEST(FeedWindow, ANameAlreadyInTheCatalogueIsRefused) {
    FeedForm form;
    addFeed(form.store.db(), "우리 귀리", 2, 3.0);
    form.open();
    const std::size_t before = form.feeds().size();

    // 귀리 is taken by a delivered feed. An exact name match is refused even though "우리 귀리" contains
    // the same text.
    form.name()->setText(q("귀리")); // a delivered feed's name
    form.nutrient(0)->setText(q("3"));
    form.button(u"등록")->click();
    EXPECT_EQ(
        form.messages.messages(),
        QStringList{q("같은 이름의 사료가 이미 있습니다. 다른 이름을 입력하시기 바랍니다.\n사료명: 귀리")});
    EXPECT_EQ(form.feeds().size(), before);
    EXPECT_EQ(form.name()->text(), q("귀리"));
    EXPECT_TRUE(form.status().isEmpty());

    form.messages.clear();
    form.lookUp(q("우리 귀리"));
    form.name()->setText(q("귀리"));
    form.button(u"수정")->click();
    // Renaming through 수정 onto a name already in the catalogue is refused too, and the original
    // row stays.
    EXPECT_EQ(form.messages.messages().size(), 1);
    EXPECT_NE(form.feed("우리 귀리"), nullptr);
}

TEST(FeedWindow, DeleteAsksFirstNamingTheFeedAndTheRationsThatLoseIt) {
    FeedForm form(false);
    Database& db = form.store.db();
    for (const char* name : {"a", "<b>보리</b>", "c", "d"})
        addFeed(db, name, 1);
    addHorse(db, {.name = "가", .ration = "1/5;2/2;"});
    // The second horse lists b with an empty amount, and it still counts. Two rations, the first
    // and second horse, lose b.
    addHorse(db, {.name = "나", .ration = "0/1;1/;"});
    addHorse(db, {.name = "다", .ration = "0/1;"});
    // Feeds c only: it does not lose the feed, and the status does not count it.
    addHorse(db, {.name = "라", .ration = "2/1;"});
    form.open();

    const struct {
        Answer answer;
        std::size_t feedsAfter;
        QString status;
    } steps[] = {{Answer::No, 4, QString()},
                 {Answer::Yes, 3,
                  q("'<b>보리</b>' 사료를 삭제했습니다. 이 사료를 쓰던 저장된 사양 2건에서 이 사료를 "
                    "뺐습니다.")}};
    for (const auto& step : steps) {
        // The name holds markup, and the question and the status must show it as literal text.
        form.lookUp(q("<b>보리</b>"));
        // Answers the one question with this step's answer and records the question's text.
        QuestionAnswerer answerer({step.answer});
        form.button(u"삭제")->click();
        ASSERT_EQ(answerer.questions().size(), 1);
        EXPECT_EQ(answerer.questions()[0],
                  q("'<b>보리</b>' 사료를 삭제하시겠습니까?\n\n이 사료를 쓰는 저장된 사양 2건에서 "
                    "이 사료가 빠집니다.\n삭제한 사료는 되살릴 수 없습니다."));
        EXPECT_EQ(form.feeds().size(), step.feedsAfter);
        EXPECT_EQ(form.status(), step.status) << "the status says what the answer did";
    }
    EXPECT_TRUE(form.messages.messages().isEmpty());

    // A feed no ration uses says so.
    form.lookUp(q("d"));
    QuestionAnswerer answerer({Answer::No});
    form.button(u"삭제")->click();
    ASSERT_EQ(answerer.questions().size(), 1);
    // A feed in no ration gets a different sentence. Answering No keeps all three feeds.
    EXPECT_TRUE(answerer.questions()[0].contains(q("이 사료를 쓰는 저장된 사양은 없습니다.")));
    EXPECT_EQ(form.feeds().size(), 3u);
}

TEST(FeedWindow, TheDeleteQuestionLooksRight) {
    // The real box, shown briefly, for looking at.
    FeedForm form(false);
    addFeed(form.store.db(), "우리 보리", 2);
    addHorse(form.store.db(), {.name = "가", .ration = "0/5;"});
    form.open();
    form.lookUp(q("우리 보리"));
    bool seen = false;
    // singleShot(0) runs inside the modal loop once the question box is up. An ASSERT there
    // returns only from the lambda. Clicking 아니요 ends the loop, and close() is the way out if that
    // button is not found.
    QTimer::singleShot(0, qApp, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::qWait(50);
        saveScreenshot(box, QStringLiteral("feedwindow-delete-question"));
        for (auto* button : box->findChildren<QPushButton*>())
            if (button->text() == q("아니요")) {
                seen = true;
                button->click();
                return;
            }
        box->close();
    });
    {
        // The real box: no answerer for this one.
        setQuestionHandler({});
        form.button(u"삭제")->click();
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(form.feeds().size(), 1u);
}

TEST(FeedWindow, NewFeedCopyAndTheStatusLine) {
    FeedForm form;
    form.open();
    // Copied out of the record, because later feed() calls replace what the pointer points at.
    const FeedRecord oats = *form.feed("귀리");
    ASSERT_TRUE(oats.fixed);

    // A delivered feed is copied as a new feed of the user's own, at full precision.
    form.lookUp(q("귀리"));
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Locked);
    ASSERT_TRUE(form.button(u"복사")->isEnabled());
    // 복사 is enabled for a locked feed. It fills the editor with the feed's values under the name
    // plus " 사본", clears the search box and goes to blank mode.
    form.button(u"복사")->click();
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Blank);
    EXPECT_EQ(form.name()->text(), q("귀리 사본"));
    EXPECT_TRUE(form.search()->text().isEmpty());
    EXPECT_EQ(form.offered(), "100");
    EXPECT_EQ(form.status(), q("'귀리'의 값을 옮겼습니다. 새 이름을 정하고 [등록]을 누르십시오."));
    form.name()->setText(q("우리 귀리"));
    form.button(u"등록")->click();
    EXPECT_TRUE(form.messages.messages().isEmpty()) << form.messages.last().toStdString();
    EXPECT_EQ(form.status(), q("'우리 귀리' 사료를 등록했습니다."));
    saveScreenshot(form.window.get(), QStringLiteral("feedwindow-status-line"));
    const FeedRecord* copy = form.feed("우리 귀리");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->fixed);
    // Compared exactly. The copy carries the stored values at full precision, not the two-decimal
    // text the boxes show.
    EXPECT_EQ(copy->values, oats.values);
    EXPECT_TRUE(form.feed("귀리")->fixed);

    // 수정 and 삭제 are confirmed on the status line too.
    form.lookUp(q("우리 귀리"));
    form.nutrient(0)->setText(q("3"));
    form.button(u"수정")->click();
    EXPECT_EQ(form.status(), q("'우리 귀리' 사료를 수정했습니다."));
    form.lookUp(q("우리 귀리"));
    form.button(u"삭제")->click();
    EXPECT_EQ(form.status(), q("'우리 귀리' 사료를 삭제했습니다."));

    // 새 사료 returns to an empty editor from a loaded feed.
    form.lookUp(q("귀리"));
    // 새사료 clears every box, resets the kind, drops the grid selection and disables 복사 again.
    form.button(u"새사료")->click();
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Blank);
    EXPECT_TRUE(form.name()->text().isEmpty());
    EXPECT_TRUE(form.search()->text().isEmpty());
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(form.nutrient(i)->text().isEmpty()) << i;
    EXPECT_TRUE(form.kind(0)->isChecked());
    EXPECT_EQ(form.offered(), "100");
    EXPECT_FALSE(form.button(u"복사")->isEnabled());
    EXPECT_TRUE(form.grid()->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(form.messages.messages().isEmpty());
}

TEST(FeedWindow, FeedNamesInTooltipsAreNotMarkup) {
    FeedForm form(false);
    addFeed(form.store.db(), "<b>보리</b>", 2);
    form.open();
    const QString tip = form.grid()->model()->index(0, 0).data(Qt::ToolTipRole).toString();
    QTextDocument shown;
    // If the tooltip held the raw markup, rendering it as HTML would give plain text without the
    // tags. Getting the tags back shows that the tooltip escapes the name.
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), q("<b>보리</b>"));
}

// Without a feed of exactly that name, the look-up takes the one feed whose name holds the text (the search
// box then shows its whole name, the key of 수정 and 삭제), or lists the several that do and loads none.
TEST(FeedWindow, LookUpByPartOfANameLoadsTheOneFeedOrListsSeveral) {
    FeedForm form;
    form.open();

    // One feed holds 티모시, so it loads. The search box takes the full name, which is the key 수정 and
    // 삭제 use.
    form.lookUp(q("티모시"));
    EXPECT_TRUE(form.messages.messages().isEmpty()) << form.messages.last().toStdString();
    EXPECT_EQ(form.search()->text(), q("화본과 건초(티모시 등 중기 수확)"));
    EXPECT_EQ(form.name()->text(), form.search()->text());
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Locked);

    // Two feeds match, so the grid shows only those two, a message counts them and the editor
    // stays empty.
    form.lookUp(q("알팔파"));
    ASSERT_EQ(form.messages.messages().size(), 1);
    EXPECT_TRUE(form.messages.last().contains(q("2가지"))) << form.messages.last().toStdString();
    EXPECT_EQ(form.column(0), (QStringList{q("알팔파 건초"), q("알팔파 펠릿(탈수 알팔파분)")}));
    EXPECT_EQ(form.window->mode(), FeedEditorMode::Blank);
    EXPECT_TRUE(form.name()->text().isEmpty());

    // A pick in the short list loads that feed and brings the whole catalogue back.
    form.clickRow(1);
    EXPECT_EQ(form.name()->text(), q("알팔파 펠릿(탈수 알팔파분)"));
    EXPECT_EQ(form.rows(), static_cast<int>(form.feeds().size()));
}
