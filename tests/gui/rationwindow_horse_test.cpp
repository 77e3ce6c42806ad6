// The horse side of the ration window: register, modify, delete, search, pick, load with the saved
// ration, the ration save and the feeding plan handed to the report.

#include "gui/ration/rationwindow.h"

#include "core/clock.h"
#include "core/horses/horseentry.h"
#include "core/horses/horseload.h"
#include "core/numbers.h"
#include "core/nutrition/balance.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/supply.h"
#include "core/store/database.h"
#include "gui/app/mainwindow.h"
#include "support/guisupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QString n(const char16_t* name, int index) {
    return QString::fromUtf16(name) + QStringLiteral("_") + QString::number(index);
}

// One column of a 개체 record as text ("" for NULL).
bool numberIsNull(Database& db, std::int64_t id) {
    Statement s = db.prepare("SELECT \"마번\" IS NULL FROM \"개체\" WHERE \"번호\" = ?1");
    s.bind(1, id);
    return s.step() && toBool(s.column(0));
}

long long horseCount(Database& db) {
    Statement s = db.prepare("SELECT COUNT(*) FROM \"개체\"");
    s.step();
    return toInt(s.column(0));
}

// How many rows of 사양구성 hold a slot of the saved ration of horse `id`.
long long rationRowCount(Database& db, std::int64_t id) {
    Statement s = db.prepare("SELECT COUNT(*) FROM \"사양구성\" WHERE \"개체\" = ?1");
    s.bind(1, id);
    s.step();
    return toInt(s.column(0));
}

// The key of the feed at `position` in the catalogue.
std::int64_t feedKeyAt(Database& db, int position) {
    Statement s = db.prepare("SELECT \"번호\" FROM \"사료\" ORDER BY \"번호\" LIMIT 1 OFFSET ?1");
    s.bind(1, std::int64_t{position});
    return s.step() ? toInt(s.column(0)) : -1;
}

// Writes saved ration rows as no release of the program writes them (a key no feed has, a feed twice, more
// slots than the window has), for the load to cope with: `rows` are (feed key, amount) from slot `firstSlot`.
void addRationRows(Database& db, std::int64_t horse, int firstSlot,
                   const std::vector<std::pair<std::int64_t, std::string>>& rows) {
    Statement insert = db.prepare("INSERT INTO \"사양구성\" (\"개체\", \"사료\", \"순서\", \"투입량\") "
                                  "VALUES (?1, ?2, ?3, ?4)");
    std::int64_t slot = firstSlot;
    for (const auto& [key, amount] : rows) {
        insert.reset();
        insert.bind(1, horse).bind(2, key).bind(3, slot++).bind(4, amount);
        insert.step();
    }
}

// The controls of a ration window, found by their names.
struct Ui {
    QWidget* w = nullptr;
    template <typename T> T* get(const QString& name) const { return child<T>(w, name); }
    template <typename T> T* get(const char16_t* name) const { return get<T>(QString::fromUtf16(name)); }
    QLineEdit* text1() const { return get<QLineEdit>(u"Text1"); }
    QLineEdit* text2() const { return get<QLineEdit>(u"Text2"); }
    QLineEdit* text4() const { return get<QLineEdit>(u"text4"); }
    QPushButton* button(const char16_t* name) const { return get<QPushButton>(name); }
    QComboBox* box(const char16_t* row, int i) const { return get<QComboBox>(n(row, i)); }
    QCheckBox* check1() const { return get<QCheckBox>(u"Check1"); }
    QListWidget* horses() const { return get<QListWidget>(u"개체리스트"); }
    QListWidget* feeds() const { return get<QListWidget>(u"사료목록"); }
    QLineEdit* amount(int k) const { return get<QLineEdit>(n(u"투입량", k)); }
    QLabel* slotName(int k) const { return get<QLabel>(n(u"투입사료명", k)); }
    QTableWidget* f1() const { return get<QTableWidget>(u"f1"); }
    QString cell(int row, int c) const { return f1()->item(row, c)->text(); }
    QString label(const char16_t* name) const { return get<QLabel>(name)->text(); }

    void setRow(const char16_t* row, const char* year, const char* month, const char* day) const {
        box(row, 0)->setCurrentText(q(year));
        box(row, 1)->setCurrentText(q(month));
        box(row, 2)->setCurrentText(q(day));
    }
    QStringList rowTexts(const char16_t* row) const {
        return {box(row, 0)->currentText(), box(row, 1)->currentText(), box(row, 2)->currentText()};
    }
    QStringList listTexts() const {
        QStringList texts;
        for (int i = 0; i < horses()->count(); ++i)
            texts << horses()->item(i)->text();
        return texts;
    }
    int feedRow(const char* name) const {
        const auto found = feeds()->findItems(q(name), Qt::MatchExactly);
        return found.isEmpty() ? -1 : feeds()->row(found.first());
    }
    void pickFeed(const char* name) const { feeds()->item(feedRow(name))->setSelected(true); }
    // Clicks the horse list entry with this text, as the user does.
    void clickHorse(const QString& text) const {
        const auto found = horses()->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        QListWidgetItem* item = found.first();
        horses()->scrollToItem(item);
        QTest::mouseClick(horses()->viewport(), Qt::LeftButton, {}, horses()->visualItemRect(item).center());
    }
    void search(const QString& key) const {
        text1()->setText(key);
        QTest::mouseClick(button(u"검색"), Qt::LeftButton);
    }
    int slotsShown() const {
        int shown = 0;
        for (int k = 0; k < 15; ++k)
            if (!slotName(k)->isHidden() && !amount(k)->isHidden())
                ++shown;
        return shown;
    }
    bool rowBlank(int row) const {
        for (int c = 1; c < kBalanceColumns; ++c)
            if (!cell(row, c).isEmpty())
                return false;
        return true;
    }
    // Both value rows show this window's requirement and the balance of its ration against it, the
    // supply is that of the slots on the screen against the same requirement, and that requirement is
    // the engine's for the loaded horse's own record (so a load that forgot to recompute fails).
    void expectRowsMatchTheHorse(RationWindow& window, Database& db) const {
        ASSERT_TRUE(window.loadedHorseId().has_value());
        const auto horse = loadHorse(db, *window.loadedHorseId(), today());
        ASSERT_TRUE(horse.has_value());
        RequirementState engine;
        computeRequirements({.stage = horse->status,
                             .option = window.selectedOption(),
                             .bodyWeightKg = horse->bodyWeightKg,
                             .ageMonths = static_cast<int>(horse->ageMonths),
                             .pregnancyMonth = static_cast<int>(horse->pregnancyMonth.value_or(0)),
                             .lactationMonth = static_cast<int>(horse->lactationMonth.value_or(0))},
                            engine);
        for (std::size_t c = 0; c < engine.requirement.size(); ++c)
            EXPECT_DOUBLE_EQ(window.requirement()[c], engine.requirement[c]) << "engine, column " << c;
        std::vector<RationSlot> onScreen;
        for (int k = 0; k < window.slotsInUse(); ++k)
            onScreen.push_back({slotName(k)->text().toStdString(), amount(k)->text().toStdString()});
        const NutrientVector expected = computeRationSupply(db, onScreen, window.requirement());
        for (int c = 1; c < kBalanceColumns; ++c) {
            const auto i = static_cast<std::size_t>(c);
            EXPECT_DOUBLE_EQ(window.supply()[i], expected[i]) << "column " << c;
            EXPECT_EQ(cell(1, c), q(formatNumber(window.requirement()[i]))) << "column " << c;
            EXPECT_EQ(cell(2, c), q(balanceColumnCell(c, expected[i], window.requirement()[i], false).text))
                << "column " << c;
        }
    }
    // The enabled states of the entry commands, in the order 개체등록, Text2, 수정, 삭제, 사양등록, 사료목록.
    std::vector<bool> states() const {
        return {button(u"개체등록")->isEnabled(), text2()->isEnabled(),
                button(u"수정")->isEnabled(),     button(u"삭제")->isEnabled(),
                button(u"사양등록")->isEnabled(), feeds()->isEnabled()};
    }
};

const std::vector<bool> kLoaded{false, false, true, true, true, true};
const std::vector<bool> kNewHorse{true, true, false, false, false, false};

// A ration window on its own store; horses are added before it is opened, as they stand in a file.
struct HorseFixture {
    FixedToday fixedToday{2026, 12, 13};
    TempStore store;
    MessageCapture messages;
    std::unique_ptr<RationWindow> window;
    Ui ui;

    Database& db() { return store.db(); }
    RationWindow& open() {
        window = std::make_unique<RationWindow>(store.db());
        ui.w = window.get();
        window->resize(1600, 950);
        window->show();
        window->firstDisplay();
        return *window;
    }
};

} // namespace

// 개체등록, 수정 and 삭제 say what they did on the quiet line under the commands; a command that writes
// nothing, a search or a pick leaves it empty.
TEST(RationWindowHorse, EachHorseCommandThatWritesIsConfirmedOnTheStatusLine) {
    HorseFixture f;
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    const auto status = [&] { return ui.label(u"상태표시"); };
    EXPECT_TRUE(status().isEmpty());

    ui.text2()->setText(q("별"));
    ui.text4()->setText(q("7"));
    ui.setRow(u"Combo1", "2016", "4", "1");
    ui.button(u"개체등록")->click();
    ASSERT_EQ(horseCount(f.db()), 1);
    EXPECT_EQ(status(), q("개체를 등록했습니다. 마명: 별, 마번: 7"));
    // A register the checks refuse (the same number again) writes nothing and claims nothing.
    ui.text2()->setText(q("달"));
    ui.text4()->setText(q("7"));
    ui.setRow(u"Combo1", "2017", "5", "2");
    f.messages.clear();
    ui.button(u"개체등록")->click();
    EXPECT_EQ(f.messages.messages().size(), 1);
    EXPECT_EQ(horseCount(f.db()), 1);
    EXPECT_TRUE(status().isEmpty());

    ui.search(q("별"));
    EXPECT_TRUE(status().isEmpty());
    const std::int64_t id = *w.loadedHorseId();
    ui.text4()->setText(q("8"));
    ui.button(u"수정")->click();
    EXPECT_EQ(horseColumn(f.db(), id, "마번"), "8");
    EXPECT_EQ(status(), q("개체 정보를 수정했습니다. 마명: 별, 마번: 8, 번호: %1").arg(id));

    {
        QuestionAnswerer answers{Answer::No};
        ui.button(u"삭제")->click();
        EXPECT_EQ(horseCount(f.db()), 1);
        EXPECT_TRUE(status().isEmpty()) << "nothing was deleted";
    }
    QuestionAnswerer answers{Answer::Yes};
    ui.button(u"삭제")->click();
    EXPECT_EQ(horseCount(f.db()), 0);
    EXPECT_EQ(status(), q("개체를 삭제했습니다. 마명: 별, 마번: 8, 번호: %1").arg(id));
}

TEST(RationWindowHorse, RegisterChecksInTheirOrderAndRefusesBadInput) {
    HorseFixture f;
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    QPushButton* registerButton = ui.button(u"개체등록");

    // Three checks fail; the last one speaks.
    ui.box(u"Combo1", 1)->setCurrentText(q("선택"));
    ui.check1()->click();
    ASSERT_TRUE(ui.get<QFrame>(u"Image1")->isVisible());
    registerButton->click();
    EXPECT_EQ(f.messages.messages(), QStringList{q("종부일을 입력하시기 바랍니다.")});
    ui.check1()->click();
    registerButton->click();
    EXPECT_EQ(f.messages.last(), q("마명 또는 마번을 입력하시기 바랍니다."));
    ui.text2()->setText(q("한라"));
    registerButton->click();
    EXPECT_EQ(f.messages.last(), q("생년월일을 입력하시기 바랍니다."));
    EXPECT_EQ(w.focusWidget(), ui.box(u"Combo1", 0));

    // Input that is there but wrong: a message naming the field, nothing written, the entry kept.
    const struct {
        const char* birth[3];
        const char* number;
        bool attempt;
        const char* breeding[3];
        const char* foaling[3];
        std::string message;
    } cases[] = {
        {{"2026", "2", "30"},
         "",
         false,
         {"선택", "선택", "선택"},
         {"선택", "선택", "선택"},
         invalidDateMessage(EntryField::Birth)},
        {{"20x6", "2", "3"},
         "",
         false,
         {"선택", "선택", "선택"},
         {"선택", "선택", "선택"},
         invalidDateMessage(EntryField::Birth)},
        {{"2026", "12", "14"},
         "",
         false,
         {"선택", "선택", "선택"},
         {"선택", "선택", "선택"},
         std::string(kBirthAfterTodayMessage)},
        {{"2020", "1", "1"},
         "12\t번",
         false,
         {"선택", "선택", "선택"},
         {"선택", "선택", "선택"},
         std::string(kNumberNotNumericMessage)},
        {{"2020", "1", "1"},
         "",
         true,
         {"2025", "13", "1"},
         {"선택", "선택", "선택"},
         invalidDateMessage(EntryField::Breeding)},
        {{"2020", "1", "1"},
         "",
         true,
         {"2025", "3", "1"},
         {"2025", "2", "29"},
         invalidDateMessage(EntryField::Foaling)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        f.messages.clear();
        ui.setRow(u"Combo1", c.birth[0], c.birth[1], c.birth[2]);
        ui.text4()->setText(q(c.number));
        w.setPregnancyAttempt(c.attempt);
        ui.setRow(u"Combo2", c.breeding[0], c.breeding[1], c.breeding[2]);
        ui.setRow(u"Combo4", c.foaling[0], c.foaling[1], c.foaling[2]);
        registerButton->click();
        EXPECT_EQ(f.messages.messages(), QStringList{q(c.message)});
        EXPECT_EQ(horseCount(f.db()), 0);
        EXPECT_EQ(ui.text2()->text(), q("한라"));
    }
    EXPECT_TRUE(q(invalidDateMessage(EntryField::Birth)).contains(q("생년월일")));
    EXPECT_TRUE(q(invalidDateMessage(EntryField::Foaling)).contains(q("분만일")));

    // A pregnant mare: written, the entry cleared, the list refilled, nothing loaded.
    f.messages.clear();
    ui.text4()->setText(q("12"));
    ui.setRow(u"Combo1", "2020", "5", "3");
    ui.get<QRadioButton>(n(u"Option1", 0))->click();
    ui.setRow(u"Combo2", "2026", "3", "1");
    ui.setRow(u"Combo4", "선택", "선택", "선택");
    ASSERT_TRUE(w.pregnancyAttempt());
    registerButton->click();
    EXPECT_TRUE(f.messages.messages().isEmpty()) << f.messages.last().toStdString();
    ASSERT_EQ(horseCount(f.db()), 1);
    const std::int64_t id = w.horseListIds().at(0);
    EXPECT_EQ(horseColumn(f.db(), id, "마명"), "한라");
    EXPECT_EQ(horseColumn(f.db(), id, "마번"), "12");
    EXPECT_EQ(horseColumn(f.db(), id, "생년월일"), "2020-05-03");
    EXPECT_EQ(horseColumn(f.db(), id, "월령"), "80");
    EXPECT_EQ(horseColumn(f.db(), id, "말종류"), "1");
    EXPECT_EQ(horseColumn(f.db(), id, "말상태"), "3");
    EXPECT_EQ(horseColumn(f.db(), id, "종부일1"), "2026-03-01");
    EXPECT_EQ(horseColumn(f.db(), id, "분만일"), "9999-01-01");
    EXPECT_EQ(ui.listTexts(), QStringList{q("한라")});
    EXPECT_TRUE(ui.text2()->text().isEmpty());
    EXPECT_EQ(ui.rowTexts(u"Combo1"), QStringList({q("2026"), q("12"), q("13")}));
    EXPECT_FALSE(w.pregnancyAttempt());
    EXPECT_EQ(ui.states(), kNewHorse);
    EXPECT_FALSE(w.loadedHorseId().has_value());
}

TEST(RationWindowHorse, AHorseWithANameAndNoNumberGoesThroughEveryCommand) {
    HorseFixture f;
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    ui.text2()->setText(q("O'Neil 별"));
    ui.setRow(u"Combo1", "2016", "4", "1");
    ui.button(u"개체등록")->click();
    ASSERT_EQ(horseCount(f.db()), 1);
    const std::int64_t id = w.horseListIds().at(0);
    EXPECT_TRUE(numberIsNull(f.db(), id));

    ui.search(q("  O'Neil 별 "));
    ASSERT_EQ(w.loadedHorseId(), id);
    EXPECT_EQ(ui.text2()->text(), q("O'Neil 별"));
    EXPECT_TRUE(ui.text4()->text().isEmpty());
    EXPECT_EQ(ui.states(), kLoaded);

    // The rows stay blank only for a horse without a name; this one has one.
    EXPECT_FALSE(ui.rowBlank(1));
    ui.get<QRadioButton>(n(u"Option1", 1))->click();
    ui.button(u"수정")->click();
    EXPECT_EQ(horseColumn(f.db(), id, "말종류"), "2");
    EXPECT_TRUE(numberIsNull(f.db(), id));
    // After a modify the horse stays loaded, as stored.
    EXPECT_EQ(w.loadedHorseId(), id);
    EXPECT_EQ(ui.states(), kLoaded);
    EXPECT_TRUE(ui.get<QRadioButton>(n(u"Option1", 1))->isChecked());

    ui.clickHorse(q("O'Neil 별"));
    ASSERT_EQ(w.loadedHorseId(), id);
    ui.pickFeed("보리");
    ui.amount(0)->setText(q("3"));
    f.messages.clear();
    ui.button(u"사양등록")->click();
    EXPECT_EQ(f.messages.messages(), QStringList{q("정상적으로 저장이 되었습니다.")});
    EXPECT_EQ(rationPositions(f.db(), id), std::to_string(ui.feedRow("보리")) + "/3;");

    ui.clickHorse(q("O'Neil 별"));
    QuestionAnswerer answers{Answer::Yes};
    ui.button(u"삭제")->click();
    EXPECT_EQ(horseCount(f.db()), 0);
    EXPECT_EQ(rationRowCount(f.db(), id), 0) << "the horse's saved ration goes with it";
    EXPECT_TRUE(ui.listTexts().isEmpty());
}

TEST(RationWindowHorse, SearchByNumberOrNameLoadsTheHorse) {
    HorseFixture f;
    const auto namedTwelve = addHorse(f.db(), {.name = "12번", .number = "5"});
    const auto twelve = addHorse(
        f.db(),
        {.name = "별", .number = "12", .breed = 1, .birth = "2009-07-03", .ageMonths = 210, .status = 0});
    const auto zero = addHorse(f.db(), {.name = "0", .number = "7"});
    const auto apostrophe = addHorse(f.db(), {.name = "O'Neil", .number = "8"});
    const auto blank = addHorse(f.db(), {.name = "샛 별", .number = "30"});
    const auto firstTwin = addHorse(f.db(), {.name = "쌍둥이", .number = "40"});
    const auto secondTwin = addHorse(f.db(), {.name = "쌍둥이", .number = "41"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    ui.search(q("12번"));
    EXPECT_EQ(w.loadedHorseId(), twelve);
    EXPECT_TRUE(f.messages.messages().isEmpty());
    EXPECT_TRUE(ui.text1()->text().isEmpty());
    EXPECT_EQ(ui.text2()->text(), q("별"));
    EXPECT_EQ(ui.text4()->text(), q("12"));
    EXPECT_EQ(ui.label(u"월령"), q("210"));
    EXPECT_EQ(ui.label(u"번호"), QString::number(twelve));
    EXPECT_TRUE(ui.get<QRadioButton>(n(u"Option1", 0))->isChecked());
    EXPECT_EQ(w.bodyWeightKg(), 300);
    EXPECT_EQ(w.ageMonths(), 210);
    EXPECT_EQ(ui.rowTexts(u"Combo1"), QStringList({q("2009"), q("07"), q("03")}));
    EXPECT_EQ(w.stage(), 0);
    EXPECT_EQ(ui.states(), kLoaded);

    // Enter in the search box searches as well.
    const struct {
        const char* key;
        std::int64_t id;
    } cases[] = {{"0", zero}, {" O'Neil ", apostrophe}, {"샛 별", blank}, {"5", namedTwelve}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ui.text1()->setFocus();
        ui.text1()->setText(q(c.key));
        QTest::keyClick(ui.text1(), Qt::Key_Return);
        EXPECT_EQ(w.loadedHorseId(), c.id);
        EXPECT_EQ(ui.label(u"번호"), QString::number(c.id));
    }
    EXPECT_NE(firstTwin, secondTwin);
    EXPECT_TRUE(f.messages.messages().isEmpty());
    // Two horses of one name: neither is picked, the message names both.
    ui.search(q("쌍둥이"));
    EXPECT_FALSE(w.loadedHorseId());
    ASSERT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(f.messages.last().contains(q("'쌍둥이'(으)로 찾은 개체가 2마리입니다")));
    EXPECT_TRUE(f.messages.last().contains(q("번호 " + std::to_string(firstTwin))));
    EXPECT_TRUE(f.messages.last().contains(q("번호 " + std::to_string(secondTwin))));
    f.messages.clear();

    // Enter in the name box moves on to the number box.
    ui.search(q(""));
    ui.text2()->setFocus();
    QTest::keyClick(ui.text2(), Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), ui.text4());
}

TEST(RationWindowHorse, EmptySearchAndSearchThatFindsNothingReturnToNewHorseEntry) {
    HorseFixture f;
    addHorse(f.db(), {.name = "나", .number = "2", .ageMonths = 60});
    addHorse(f.db(), {.name = "가", .number = "1", .ageMonths = 60, .ration = "12/4;"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    for (const char* key : {"   ", "없는말"}) {
        SCOPED_TRACE(key);
        ui.search(q("가"));
        ASSERT_EQ(ui.states(), kLoaded);
        ASSERT_EQ(ui.slotsShown(), 1);
        f.messages.clear();
        ui.text2()->setFocus();
        ui.search(q(key));
        EXPECT_EQ(f.messages.messages(),
                  QStringList{std::string(key) == "   "
                                  ? q("검색마의 이름이나 마번을 입력하시길 바랍니다.")
                                  : q("마명이나 마번이 검색되지 않습니다. 다시 입력하세요")});
        EXPECT_EQ(ui.states(), kNewHorse);
        EXPECT_EQ(w.focusWidget(), ui.text1());
        EXPECT_FALSE(w.loadedHorseId().has_value());
        EXPECT_TRUE(ui.text1()->text().isEmpty());
        EXPECT_TRUE(ui.text2()->text().isEmpty());
        EXPECT_TRUE(ui.label(u"번호").isEmpty());
        EXPECT_EQ(w.stage(), -1);
        EXPECT_TRUE(ui.rowBlank(1));
        // Nothing of 가 is left on the screen: no slots, no selected feed, no balance.
        EXPECT_TRUE(ui.rowBlank(2));
        EXPECT_EQ(ui.slotsShown(), 0);
        EXPECT_TRUE(ui.feeds()->selectedItems().isEmpty());
        EXPECT_EQ(ui.horses()->currentRow(), -1);
        EXPECT_EQ(ui.listTexts(), QStringList({q("가"), q("나")}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(ui.get<QRadioButton>(n(u"Option1", i))->isEnabled());
            EXPECT_TRUE(ui.box(u"Combo1", i)->isEnabled());
        }
        EXPECT_TRUE(ui.get<QComboBox>(u"Combo5")->isEnabled());
        // Nothing is loaded, so the ration save has nothing to write to.
        f.messages.clear();
        w.saveRation();
        ASSERT_EQ(f.messages.messages().size(), 1);
        EXPECT_NE(f.messages.last(), q("정상적으로 저장이 되었습니다."));
        EXPECT_TRUE(f.messages.last().contains(q("불러온 개체가 없어")));
    }
}

TEST(RationWindowHorse, TheListIsSortedByCharacterCodeAndAPickLoadsThePickedRecord) {
    HorseFixture f;
    const auto digitsName = addHorse(f.db(), {.name = "3호마", .number = "9", .ageMonths = 60});
    const auto numberThree =
        addHorse(f.db(), {.name = "", .number = "3", .ageMonths = 60, .ration = "12/2;"});
    addHorse(f.db(), {.name = "가", .number = "1"});
    addHorse(f.db(), {.name = "나", .number = "2"});
    const auto ten = addHorse(f.db(), {.name = "  ", .number = "10"});
    const auto nine = addHorse(f.db(), {.name = "9", .number = "4"});
    const auto nameless = addHorse(f.db(), {.name = "", .number = ""});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    EXPECT_EQ(ui.listTexts(), QStringList({q(""), q("10"), q("3"), q("3호마"), q("9"), q("가"), q("나")}));
    EXPECT_EQ(w.horseListIds().at(0), nameless);
    EXPECT_EQ(w.horseListIds().at(1), ten);

    const struct {
        const char* entry;
        std::int64_t id;
        const char* name;
        const char* number;
    } cases[] = {{"3", numberThree, "", "3"},
                 {"3호마", digitsName, "3호마", "9"},
                 {"9", nine, "9", "4"},
                 {"10", ten, "  ", "10"},
                 {"", nameless, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ui.clickHorse(q(c.entry));
        EXPECT_EQ(w.loadedHorseId(), c.id);
        EXPECT_EQ(ui.label(u"번호"), QString::number(c.id));
        EXPECT_EQ(ui.text2()->text(), q(c.name));
        EXPECT_EQ(ui.text4()->text(), q(c.number));
        EXPECT_EQ(ui.states(), kLoaded);
        // The pick clears the ration on the screen; only a saved one comes back.
        EXPECT_EQ(ui.slotsShown(), c.id == numberThree ? 1 : 0);
    }
    // A horse without a name shows blank value rows; one of blanks counts as named.
    ui.clickHorse(q("3"));
    EXPECT_TRUE(ui.rowBlank(1));
    EXPECT_TRUE(ui.rowBlank(2));
    ui.clickHorse(q("10"));
    EXPECT_FALSE(ui.rowBlank(1));
    EXPECT_TRUE(f.messages.messages().isEmpty());

    // A record gone since the list was filled is not found.
    f.db().exec("DELETE FROM \"개체\" WHERE \"번호\" = " + std::to_string(nine));
    ui.clickHorse(q("9"));
    EXPECT_EQ(f.messages.messages(), QStringList{q("마명이나 마번이 검색되지 않습니다. 다시 입력하세요")});
    EXPECT_EQ(ui.states(), kNewHorse);
}

TEST(RationWindowHorse, LoadingEachStageSetsThePanelTheDateRowsAndTheMonths) {
    HorseFixture f;
    struct Case {
        const char* name;
        HorseRow row;
        int picture;
        int option; // -1: kept from before
        bool dateRows;
        QStringList breeding, foaling, weaning;
        int pregnancyMonth, lactationMonth; // -1: kept from before
    };
    const QStringList choose{q("선택"), q("선택"), q("선택")};
    std::vector<Case> cases{
        {"휴양", {.ageMonths = 60, .status = 0}, 1, 1, false, choose, choose, choose, -1, -1},
        {"씨수", {.ageMonths = 60, .status = 1}, 2, 1, false, choose, choose, choose, -1, -1},
        {"망아지",
         {.ageMonths = 12, .status = 2},
         4,
         0,
         false,
         choose,
         choose,
         choose,
         -1,
         -1}, // a foal gets no training level
        {"육성", {.ageMonths = 13, .status = 2}, 3, 0, false, choose, choose, choose, -1, -1},
        {"임신",
         {.ageMonths = 60, .status = 3, .pregnancyAttempt = true, .breeding = "2026-05-20"},
         4,
         -1,
         true,
         {q("2026"), q("05"), q("20")},
         choose,
         choose,
         8,
         -1},
        {"포유",
         {.ageMonths = 60,
          .status = 4,
          .pregnancyAttempt = true,
          .breeding = "2025-01-09",
          .foaling = "2026-10-02",
          .weaning = "2026-11-30"},
         4,
         -1,
         true,
         {q("2025"), q("01"), q("09")},
         {q("2026"), q("10"), q("02")},
         {q("2026"), q("11"), q("30")},
         8,
         3},
        // Without the date the month is 0, not the month of the mare before.
        {"날짜없는임신",
         {.ageMonths = 60, .status = 3, .pregnancyAttempt = true},
         4,
         -1,
         true,
         choose,
         choose,
         choose,
         0,
         3},
        {"날짜없는포유",
         {.ageMonths = 60, .status = 4, .pregnancyAttempt = true},
         4,
         -1,
         true,
         choose,
         choose,
         choose,
         0,
         0},
        {"경주", {.ageMonths = 60, .status = 5}, 6, 1, false, choose, choose, choose, 0, 0},
    };
    for (auto& c : cases) {
        c.row.name = c.name;
        addHorse(f.db(), c.row);
    }
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    w.selectOption(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int optionBefore = w.selectedOption();
        const int pregnancyBefore = w.pregnancyMonth();
        const int lactationBefore = w.lactationMonth();
        ui.search(q(c.name));
        ASSERT_TRUE(w.loadedHorseId().has_value());
        EXPECT_EQ(w.stage(), c.row.status);
        EXPECT_EQ(w.stagePanelPicture(), c.picture);
        EXPECT_EQ(w.selectedOption(), c.option < 0 ? optionBefore : c.option);
        EXPECT_EQ(w.pregnancyAttempt(), c.dateRows);
        EXPECT_EQ(ui.get<QFrame>(u"Image1")->isVisible(), c.dateRows);
        for (const char16_t* row : {u"Combo2", u"Combo3", u"Combo4"})
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(ui.box(row, i)->isVisible(), c.dateRows);
        EXPECT_EQ(ui.rowTexts(u"Combo2"), c.breeding);
        EXPECT_EQ(ui.rowTexts(u"Combo4"), c.foaling);
        EXPECT_EQ(ui.rowTexts(u"Combo3"), c.weaning);
        EXPECT_EQ(w.pregnancyMonth(), c.pregnancyMonth < 0 ? pregnancyBefore : c.pregnancyMonth);
        EXPECT_EQ(w.lactationMonth(), c.lactationMonth < 0 ? lactationBefore : c.lactationMonth);
        ui.expectRowsMatchTheHorse(w, f.db());
    }
    EXPECT_TRUE(f.messages.messages().isEmpty());
}

TEST(RationWindowHorse, ASavedRationComesBackExactlyAgainstTheLoadedHorse) {
    HorseFixture f;
    addHorse(f.db(), {.name = "한라", .number = "1", .ageMonths = 60, .status = 0});
    // A lactating mare with a ration of her own, loaded before 한라 so that her requirement is on the screen.
    addHorse(f.db(), {.name = "단비",
                      .number = "2",
                      .ageMonths = 60,
                      .status = 4,
                      .pregnancyAttempt = true,
                      .foaling = "2026-11-01",
                      .ration = "9/7.25;12/6;"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    ui.search(q("한라"));
    ui.pickFeed("보리");
    ui.pickFeed("방목초지");
    ui.pickFeed("식염");
    ASSERT_EQ(ui.slotName(0)->text(), q("방목초지"));
    ui.amount(1)->setText(q("2.5"));
    ui.amount(2)->setText(q("0.05"));
    const std::string intake = formatNumber(w.requirement()[0]);
    const QString requirementRow = ui.cell(1, 2);
    const QString balanceRow = ui.cell(2, 2);
    f.messages.clear();
    ui.button(u"사양등록")->click();
    EXPECT_EQ(f.messages.messages(), QStringList{q("정상적으로 저장이 되었습니다.")});
    const std::int64_t id = *w.loadedHorseId();
    const std::string saved = "9/" + intake + ";12/2.5;" + std::to_string(ui.feedRow("식염")) + "/0.05;";
    EXPECT_EQ(rationPositions(f.db(), id), saved);

    ui.search(q("단비"));
    ASSERT_EQ(ui.slotsShown(), 2);
    EXPECT_EQ(ui.amount(1)->text(), q("6"));
    EXPECT_EQ(ui.amount(0)->text(), q("7.25")); // her saved pasture amount, not her intake
    ASSERT_NE(formatNumber(w.requirement()[0]), "7.25");
    ui.expectRowsMatchTheHorse(w, f.db());
    ASSERT_NE(formatNumber(w.requirement()[0]), intake);

    ui.search(q("한라"));
    EXPECT_FALSE(w.restoringRation());
    ASSERT_EQ(ui.slotsShown(), 3);
    EXPECT_EQ(w.rationEntries(),
              (std::vector<RationEntry>{{9, intake}, {12, "2.5"}, {ui.feedRow("식염"), "0.05"}}));
    EXPECT_TRUE(ui.amount(0)->isEnabled());
    EXPECT_EQ(ui.cell(1, 2), requirementRow);
    EXPECT_EQ(ui.cell(2, 2), balanceRow);
    ui.expectRowsMatchTheHorse(w, f.db());
    EXPECT_TRUE(f.messages.messages().size() == 1);
}

TEST(RationWindowHorse, ABadSavedRationRestoresItsValidEntriesAndSaysWhatWasSkipped) {
    HorseFixture f;
    Database& db = f.db();
    // Between the first three feeds: keys no feed has and a feed already in an earlier slot.
    const auto tangled = addHorse(db, {.name = "엉킴", .ageMonths = 60});
    addRationRows(db, tangled, 0,
                  {{feedKeyAt(db, 0), "5"},
                   {9999, "1"},
                   {feedKeyAt(db, 1), "2.5"},
                   {feedKeyAt(db, 1), "7"},
                   {9998, "3"},
                   {-1, "1"},
                   {feedKeyAt(db, 2), "0.05"}});
    // Seventeen slots, two more than the window has.
    std::string fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += std::to_string(i) + "/1;";
    const auto overfull = addHorse(db, {.name = "넘침", .ageMonths = 60, .ration = fifteen});
    ASSERT_EQ(rationRowCount(db, overfull), 15);
    addRationRows(db, overfull, 15, {{feedKeyAt(db, 15), "1"}, {feedKeyAt(db, 16), "1"}});
    addHorse(db, {.name = "빈칸", .ageMonths = 60});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    ui.search(q("엉킴"));
    EXPECT_EQ(w.rationEntries(), (std::vector<RationEntry>{{0, "5"}, {1, "2.5"}, {2, "0.05"}}));
    ASSERT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(f.messages.last().contains(q("4개 항목"))) << f.messages.last().toStdString();
    ui.expectRowsMatchTheHorse(w, f.db());

    f.messages.clear();
    ui.search(q("넘침"));
    EXPECT_EQ(ui.slotsShown(), 15);
    EXPECT_EQ(w.rationEntries().back(), (RationEntry{14, "1"}));
    EXPECT_TRUE(f.messages.last().contains(q("2개 항목")));

    f.messages.clear();
    ui.search(q("빈칸"));
    EXPECT_EQ(ui.slotsShown(), 0); // a horse without a saved ration shows none, not the previous one's
    EXPECT_TRUE(f.messages.messages().isEmpty());
    EXPECT_FALSE(w.restoringRation());
}

TEST(RationWindowHorse, ModifyDeleteAndSaveActOnTheLoadedRecord) {
    HorseFixture f;
    const auto first =
        addHorse(f.db(), {.name = "쌍둥이", .number = "5", .birth = "2015-01-01", .ageMonths = 60});
    const auto second =
        addHorse(f.db(), {.name = "쌍둥이", .number = "5", .birth = "2016-01-01", .ageMonths = 48});
    const auto padded = addHorse(f.db(), {.name = " 달 ", .number = "6", .ageMonths = 60});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    // The second twin picked from the list; the modify writes only that one, number change included.
    w.loadHorseRecord(second);
    ASSERT_EQ(w.loadedHorseId(), second);
    ui.text4()->setText(q("55"));
    ui.get<QRadioButton>(n(u"Option1", 0))->click();
    ui.button(u"수정")->click();
    EXPECT_EQ(horseColumn(f.db(), second, "마번"), "55");
    EXPECT_EQ(horseColumn(f.db(), second, "말종류"), "1");
    EXPECT_EQ(horseColumn(f.db(), second, "생년월일"), "2016-01-01");
    EXPECT_EQ(horseColumn(f.db(), first, "마번"), "5");
    EXPECT_EQ(horseColumn(f.db(), first, "말종류"), "3");
    EXPECT_EQ(w.loadedHorseId(), second);
    EXPECT_EQ(ui.text4()->text(), q("55"));

    // A name stored with blanks around it is still the loaded horse.
    ui.clickHorse(q(" 달 "));
    ui.pickFeed("보리");
    ui.amount(0)->setText(q("4"));
    f.messages.clear();
    ui.button(u"사양등록")->click();
    EXPECT_EQ(f.messages.messages(), QStringList{q("정상적으로 저장이 되었습니다.")});
    EXPECT_EQ(rationPositions(f.db(), padded), "12/4;");

    ui.search(q("5"));
    ASSERT_EQ(w.loadedHorseId(), first);
    QuestionAnswerer answers{Answer::Yes};
    ui.button(u"삭제")->click();
    EXPECT_EQ(horseColumn(f.db(), first, "마명"), "<none>");
    EXPECT_EQ(horseColumn(f.db(), second, "마명"), "쌍둥이");
    EXPECT_EQ(ui.listTexts(), QStringList({q(" 달 "), q("쌍둥이")}));

    // The loaded record vanished behind the window's back: the save says so instead of confirming.
    ui.clickHorse(q(" 달 "));
    f.db().exec("DELETE FROM \"개체\" WHERE \"번호\" = " + std::to_string(padded));
    f.messages.clear();
    ui.button(u"사양등록")->click();
    ASSERT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(f.messages.last().contains(q("저장하지 못했습니다")));
    f.messages.clear();
    ui.button(u"수정")->click();
    ASSERT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(f.messages.last().contains(q("수정하지 못했습니다")));
    EXPECT_EQ(horseCount(f.db()), 1);
}

TEST(RationWindowHorse, AStoreFailureIsReportedAndNothingIsHalfWritten) {
    HorseFixture f;
    const auto id = addHorse(f.db(), {.name = "한라", .number = "1", .ageMonths = 60, .ration = "12/1;"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    ui.search(q("한라"));
    ui.amount(0)->setText(q("9"));
    ui.text4()->setText(q("77"));

    f.db().exec("CREATE TRIGGER 막기 BEFORE UPDATE ON \"개체\" BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    f.db().exec(
        "CREATE TRIGGER 등록막기 BEFORE INSERT ON \"개체\" BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    f.messages.clear();
    ui.button(u"사양등록")->click();
    ASSERT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(
        f.messages.last().startsWith(q("사양을 저장하지 못했습니다. 저장된 자료는 바뀌지 않았습니다.")));
    EXPECT_EQ(rationPositions(f.db(), id), "12/1;");
    ui.button(u"수정")->click();
    EXPECT_TRUE(f.messages.last().startsWith(q("개체를 수정하지 못했습니다.")));
    EXPECT_EQ(horseColumn(f.db(), id, "마번"), "1");
    // The window keeps the horse and its ration, and works once the store does.
    EXPECT_EQ(ui.states(), kLoaded);
    EXPECT_EQ(ui.amount(0)->text(), q("9"));
    f.db().exec("DROP TRIGGER 막기");
    f.messages.clear();
    ui.button(u"사양등록")->click();
    EXPECT_EQ(f.messages.messages(), QStringList{q("정상적으로 저장이 되었습니다.")});
    EXPECT_EQ(rationPositions(f.db(), id), "12/9;");

    // A slot that cannot be written takes back the whole save, the old slots and the counter included.
    const std::string counter = horseColumn(f.db(), id, "사양버전");
    f.db().exec(
        "CREATE TRIGGER 칸막기 BEFORE INSERT ON \"사양구성\" BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    ui.amount(0)->setText(q("7"));
    f.messages.clear();
    ui.button(u"사양등록")->click();
    ASSERT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(f.messages.last().startsWith(q("사양을 저장하지 못했습니다.")));
    EXPECT_EQ(rationPositions(f.db(), id), "12/9;");
    EXPECT_EQ(horseColumn(f.db(), id, "사양버전"), counter);
    f.db().exec("DROP TRIGGER 칸막기");
    ui.amount(0)->setText(q("9"));

    {
        // The 마번 the failed 수정 did not write is still an edit on the screen: leaving asks about it.
        QuestionAnswerer answers{Answer::Discard};
        ui.search(q(""));
        EXPECT_EQ(answers.questions().size(), 1);
    }
    EXPECT_EQ(horseColumn(f.db(), id, "마번"), "1");
    ui.text2()->setText(q("새말"));
    ui.setRow(u"Combo1", "2020", "1", "1");
    f.messages.clear();
    ui.button(u"개체등록")->click();
    EXPECT_TRUE(f.messages.last().startsWith(q("개체를 등록하지 못했습니다.")))
        << f.messages.last().toStdString();
    EXPECT_EQ(horseCount(f.db()), 1);
    EXPECT_EQ(ui.text2()->text(), q("새말"));
    f.db().exec("DROP TRIGGER 등록막기");
    ui.button(u"개체등록")->click();
    EXPECT_EQ(horseCount(f.db()), 2);
    EXPECT_EQ(ui.listTexts(), QStringList({q("새말"), q("한라")}));
    EXPECT_FALSE(w.loadedHorseId().has_value());
}

TEST(RationWindowHorse, TheFeedingPlanCopiesTheControls) {
    HorseFixture f;
    addHorse(f.db(), {.name = "단비",
                      .number = "1234",
                      .breed = 2,
                      .birth = "2005-03-12",
                      .ageMonths = 262,
                      .status = 3,
                      .pregnancyAttempt = true,
                      .breeding = "2026-05-20",
                      .ration = "0/5;9/6.5;"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    // Nothing selected: the print command says so.
    ui.button(u"Command1")->click();
    EXPECT_EQ(f.messages.messages(), QStringList{q("투입 사료량을 선택하시길 바랍니다.")});
    EXPECT_EQ(w.feedingReportData().stageText, "사양단계");

    ui.search(q("단비"));
    const FeedingReportData data = w.feedingReportData();
    EXPECT_EQ(data.name, "단비");
    EXPECT_EQ(data.number, "1234");
    EXPECT_EQ(data.breedOption, 1);
    EXPECT_EQ(data.birth, (std::array<std::string, 3>{"2005", "03", "12"}));
    EXPECT_EQ(data.ageCaption, "262");
    EXPECT_EQ(data.stagePosition, 3);
    EXPECT_EQ(data.stageText, "임신마");
    EXPECT_EQ(data.stageOption, w.selectedOption());
    EXPECT_EQ(data.breeding, (std::array<std::string, 3>{"2026", "05", "20"}));
    EXPECT_EQ(data.foaling, (std::array<std::string, 3>{"선택", "선택", "선택"}));
    EXPECT_EQ(data.pregnancyMonth, 8);
    ASSERT_EQ(data.rationSlots.size(), 15u);
    EXPECT_EQ(data.rationSlots[0].caption, ui.feeds()->item(0)->text().toStdString());
    EXPECT_EQ(data.rationSlots[0].amount, "5");
    EXPECT_EQ(data.rationSlots[1].caption, "방목초지");
    EXPECT_EQ(data.rationSlots[1].amount, "6.5"); // the pasture's typed amount, as its box shows it
    EXPECT_EQ(ui.amount(1)->text(), q("6.5"));
    EXPECT_EQ(data.rationSlots[2].caption, "");
    EXPECT_TRUE(data.anyFeedSelected);
    for (int c = 1; c < kBalanceColumns; ++c) {
        EXPECT_EQ(q(data.requirementRow[static_cast<std::size_t>(c)]), ui.cell(1, c));
        EXPECT_EQ(q(data.balanceRow[static_cast<std::size_t>(c)]), ui.cell(2, c));
    }
    EXPECT_FALSE(data.requirementRow[1].empty());

    // With feeds the print command opens the preview.
    f.messages.clear();
    QString title;
    QTimer::singleShot(0, qApp, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    ui.button(u"Command1")->click();
    EXPECT_EQ(title, q("사양 정보 Report - 미리 보기"));
    EXPECT_TRUE(f.messages.messages().isEmpty());
}

// A whole session on one file: register, load, compose, save; then the program again on the same file.
TEST(RationWindowHorse, ASavedRationSurvivesARestartOfTheProgram) {
    FixedToday fixedToday(2026, 12, 13);
    TempDir dir;
    MessageCapture messages;
    const QString path = QString::fromStdString(dir.file("horse.db"));
    std::vector<RationEntry> entries;
    QStringList rows;
    auto gridRows = [](const Ui& ui) {
        QStringList texts;
        for (int row : {1, 2})
            for (int c = 1; c < kBalanceColumns; ++c)
                texts << ui.cell(row, c);
        return texts;
    };
    {
        MainWindow frame(path);
        frame.resize(1600, 1000);
        frame.show();
        frame.showWindow(MainWindow::Window::Ration);
        auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
        ASSERT_NE(w, nullptr);
        const Ui ui{w};
        ui.text2()->setText(q("단비"));
        QTest::keyClick(ui.text2(), Qt::Key_Return);
        QTest::keyClicks(ui.text4(), q("1234"));
        ui.setRow(u"Combo1", "2018", "4", "9");
        ui.check1()->click();
        ui.setRow(u"Combo2", "2026", "6", "1");
        ui.button(u"개체등록")->click();
        ASSERT_TRUE(messages.messages().isEmpty()) << messages.last().toStdString();

        ui.search(q("단비"));
        ASSERT_TRUE(w->loadedHorseId().has_value());
        ASSERT_EQ(w->stage(), 3);
        ui.pickFeed("알팔파 건초");
        ui.pickFeed("귀리");
        ui.pickFeed("방목초지");
        ui.amount(0)->setText(q("4.5"));
        ui.amount(2)->setText(q("1.25"));
        ui.button(u"사양등록")->click();
        ASSERT_EQ(messages.messages(), QStringList{q("정상적으로 저장이 되었습니다.")});
        entries = w->rationEntries();
        rows = gridRows(ui);
    }
    messages.clear();
    MainWindow frame(path);
    frame.resize(1600, 1000);
    frame.show();
    frame.showWindow(MainWindow::Window::Ration);
    auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(w, nullptr);
    const Ui ui{w};
    EXPECT_EQ(ui.listTexts(), QStringList{q("단비")});
    ui.clickHorse(q("단비"));
    EXPECT_EQ(w->stage(), 3);
    EXPECT_EQ(w->pregnancyMonth(), 7);
    EXPECT_EQ(ui.rowTexts(u"Combo2"), QStringList({q("2026"), q("06"), q("01")}));
    EXPECT_EQ(w->rationEntries(), entries);
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(gridRows(ui), rows);
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST(RationWindowHorse, ComingBackFromTheFeedWindowRecomputesTheBalanceFromTheCatalogue) {
    FixedToday fixedToday(2026, 12, 13);
    TempDir dir;
    MessageCapture messages;
    MainWindow frame(QString::fromStdString(dir.file("horse.db")));
    Database& db = *frame.database();
    addHorse(db, {.name = "한라", .number = "12", .ageMonths = 60});
    frame.show();
    frame.showWindow(MainWindow::Window::Ration);
    auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(w, nullptr);
    const Ui ui{w};
    ui.search(q("한라"));
    ASSERT_TRUE(w->loadedHorseId());
    ui.pickFeed("보리");
    ui.amount(0)->setText(q("2.5"));
    const double before = w->supply()[2];

    // The contents of 보리 change in the feed window; its name and place in the list stay.
    frame.showWindow(MainWindow::Window::Feed);
    db.exec("UPDATE \"사료\" SET \"조단백질\" = \"조단백질\" + 100 WHERE \"사료명\" = '보리'");
    frame.showWindow(MainWindow::Window::Ration);
    EXPECT_DOUBLE_EQ(w->supply()[2], before + 250.0);
    ui.expectRowsMatchTheHorse(*w, db);
    EXPECT_EQ(q(w->feedingReportData().balanceRow[2]), ui.cell(2, 2)); // a print copies the row as it is now
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST(RationWindowHorse, ScreenshotOfALoadedPregnantMareWithARation) {
    FixedToday fixedToday(2026, 12, 13);
    TempDir dir;
    MessageCapture messages;
    MainWindow frame(QString::fromStdString(dir.file("horse.db")));
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1600, 1000);
    addHorse(*frame.database(), {.name = "단비",
                                 .number = "1234",
                                 .breed = 3,
                                 .birth = "2018-04-09",
                                 .ageMonths = 105,
                                 .status = 3,
                                 .pregnancyAttempt = true,
                                 .breeding = "2026-06-01",
                                 .ration = "3/4.5;9/8.00;11/1.25;24/0.1;"});
    addHorse(*frame.database(), {.name = "한라", .number = "12", .ageMonths = 60});
    addHorse(*frame.database(), {.name = "", .number = "10", .ageMonths = 30});
    frame.show();
    frame.showWindow(MainWindow::Window::Ration);
    auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(w, nullptr);
    const Ui ui{w};
    ui.clickHorse(q("단비"));
    QApplication::processEvents();
    EXPECT_EQ(ui.slotsShown(), 4);
    EXPECT_TRUE(ui.get<QFrame>(u"Image1")->isVisible());
    EXPECT_TRUE(messages.messages().isEmpty());
    // 수정 without a change: the line under the commands says so, in the tallest entry panel.
    ui.button(u"수정")->click();
    EXPECT_TRUE(ui.label(u"상태표시").startsWith(q("개체 정보를 수정했습니다. 마명: 단비")));
    QApplication::processEvents();
    saveScreenshot(&frame, QStringLiteral("rationwindow_pregnant_mare"));
}

TEST(RationWindowHorse, LoadingAHorseShowsItsOwnRationOnlyAndHighlightsItInTheList) {
    HorseFixture f;
    const auto wind =
        addHorse(f.db(), {.name = "바람", .number = "1", .ageMonths = 60, .ration = "12/4;3/1.5;"});
    const auto sky = addHorse(f.db(), {.name = "하늘", .number = "2", .ageMonths = 30, .status = 2});
    const auto rock = addHorse(f.db(), {.name = "바위", .number = "3", .ageMonths = 60, .ration = "5/2;"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    const std::vector<RationEntry> windRation{{3, "1.5"}, {12, "4"}};
    const std::vector<RationEntry> rockRation{{5, "2"}};
    const struct {
        const char* label;
        bool byList;
        const char* key; // name to search or to click
        std::int64_t id;
        std::vector<RationEntry> ration;
    } steps[] = {
        {"search 바람", false, "바람", wind, windRation},
        {"search 하늘 after 바람", false, "하늘", sky, {}},
        {"list 바람", true, "바람", wind, windRation},
        {"list 하늘 after 바람", true, "하늘", sky, {}},
        {"search 바위", false, "3", rock, rockRation},
        {"list 바람 after 바위", true, "바람", wind, windRation},
        {"search 하늘 after a list pick", false, "하늘", sky, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        if (step.byList)
            ui.clickHorse(q(step.key));
        else
            ui.search(q(step.key));
        ASSERT_EQ(w.loadedHorseId(), step.id);
        EXPECT_EQ(w.rationEntries(), step.ration);
        EXPECT_EQ(ui.slotsShown(), static_cast<int>(step.ration.size()));
        EXPECT_EQ(ui.feeds()->selectedItems().size(), static_cast<qsizetype>(step.ration.size()));
        ASSERT_NE(ui.horses()->currentItem(), nullptr);
        EXPECT_EQ(ui.horses()->currentItem()->text(), ui.text2()->text());
        EXPECT_EQ(ui.horses()->selectedItems().size(), 1);
        EXPECT_FALSE(w.rationUnsaved());
        ui.expectRowsMatchTheHorse(w, f.db());
        // The feeding plan of the horse on the screen lists its own feeds only.
        const FeedingReportData plan = w.feedingReportData();
        EXPECT_EQ(plan.anyFeedSelected, !step.ration.empty());
        EXPECT_EQ(plan.rationSlots.at(step.ration.size()).caption, "");
        if (std::string(step.label) == "search 하늘 after 바람")
            saveScreenshot(w.parentWidget() ? w.parentWidget() : &w,
                           QStringLiteral("rationwindow_second_search"));
    }
    EXPECT_TRUE(f.messages.messages().isEmpty());
}

TEST(RationWindowHorse, DeleteAsksNamingTheHorseAndNoKeepsIt) {
    HorseFixture f;
    const auto wind = addHorse(f.db(), {.name = "바람", .number = "12", .ageMonths = 60, .ration = "12/4;"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    ui.search(q("바람"));

    const struct {
        Answer answer;
        bool deleted;
    } cases[] = {{Answer::No, false}, {Answer::Cancel, false}, {Answer::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        QuestionAnswerer answers{c.answer};
        ui.button(u"삭제")->click();
        ASSERT_EQ(answers.questions().size(), 1);
        const QString question = answers.questions().first();
        EXPECT_TRUE(question.contains(q("삭제하시겠습니까"))) << question.toStdString();
        EXPECT_TRUE(question.contains(q("마명: 바람"))) << question.toStdString();
        EXPECT_TRUE(question.contains(q("마번: 12"))) << question.toStdString();
        EXPECT_EQ(horseCount(f.db()), c.deleted ? 0 : 1);
        EXPECT_EQ(w.loadedHorseId().has_value(), !c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(rationPositions(f.db(), wind), "12/4;");
            EXPECT_EQ(ui.slotsShown(), 1);
        } else {
            EXPECT_EQ(rationRowCount(f.db(), wind), 0) << "the horse's saved ration goes with it";
        }
    }
    EXPECT_TRUE(ui.listTexts().isEmpty());
}

TEST(RationWindowHorse, AnUnsavedRationAsksBeforeAnotherHorseIsLoadedOrTheProgramCloses) {
    const struct {
        const char* label;
        Answer answer;
        bool stored; // the changed ration is in the record afterwards
        bool goesOn; // the other horse is loaded (or the program may close)
    } cases[] = {
        {"저장", Answer::Save, true, true},
        {"저장 안 함", Answer::Discard, false, true},
        {"취소", Answer::Cancel, false, false},
    };
    for (const char* how : {"search", "list", "close"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(how) + " / " + c.label);
            HorseFixture f;
            const auto wind =
                addHorse(f.db(), {.name = "바람", .number = "1", .ageMonths = 60, .ration = "12/4;"});
            const auto sky = addHorse(f.db(), {.name = "하늘", .number = "2", .ageMonths = 60});
            RationWindow& w = f.open();
            const Ui& ui = f.ui;
            ui.search(q("바람"));
            ui.amount(0)->setText(q("5"));
            ASSERT_TRUE(w.rationUnsaved());

            QuestionAnswerer answers{c.answer};
            bool wentOn = false;
            if (std::string(how) == "search") {
                ui.search(q("하늘"));
                wentOn = w.loadedHorseId() == sky;
            } else if (std::string(how) == "list") {
                ui.clickHorse(q("하늘"));
                wentOn = w.loadedHorseId() == sky;
                if (!wentOn) { // the list still shows the horse on the screen
                    ASSERT_NE(ui.horses()->currentItem(), nullptr);
                    EXPECT_EQ(ui.horses()->currentItem()->text(), q("바람"));
                }
            } else {
                wentOn = w.mayClose();
            }
            ASSERT_EQ(answers.questions().size(), 1);
            EXPECT_TRUE(answers.questions().first().contains(q("바람")));
            EXPECT_EQ(wentOn, c.goesOn);
            EXPECT_EQ(rationPositions(f.db(), wind), c.stored ? "12/5;" : "12/4;");
            if (!c.goesOn) {
                EXPECT_EQ(w.loadedHorseId(), wind);
                EXPECT_EQ(w.rationEntries(), (std::vector<RationEntry>{{12, "5"}}));
            }
        }
    }

    // No question when nothing changed, when the change was saved, or when it was undone by hand.
    HorseFixture f;
    addHorse(f.db(),
             {.name = "바람", .number = "1", .ageMonths = 60, .ration = "9/;12/4;"}); // pasture and 보리
    addHorse(f.db(), {.name = "하늘", .number = "2", .ageMonths = 60});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    QuestionAnswerer answers{};
    ui.search(q("바람"));
    ui.search(q("하늘"));
    ui.search(q("바람"));
    ui.amount(1)->setText(q("6"));
    ui.amount(1)->setText(q("4"));
    ui.clickHorse(q("하늘"));
    ui.pickFeed("보리");
    ui.amount(0)->setText(q("2"));
    f.messages.clear();
    ui.button(u"사양등록")->click();
    EXPECT_EQ(f.messages.messages(), QStringList{q("정상적으로 저장이 되었습니다.")});
    ui.search(q("바람"));
    EXPECT_TRUE(w.mayClose());
    EXPECT_TRUE(answers.questions().isEmpty()) << answers.questions().join(u'|').toStdString();
}

TEST(RationWindowHorse, ANumberAnotherHorseBearsIsRefusedOnRegisterAndModify) {
    HorseFixture f;
    const auto wind = addHorse(f.db(), {.name = "바람", .number = "12", .ageMonths = 60});
    const auto twin =
        addHorse(f.db(), {.name = "쌍둥이", .number = "12", .ageMonths = 60}); // an old duplicate
    const auto sky = addHorse(f.db(), {.name = "하늘", .number = "7", .ageMonths = 60});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;

    // Register: a used number is refused with a message naming the horse that bears it.
    ui.text2()->setText(q("새말"));
    ui.text4()->setText(q(" 12 "));
    ui.setRow(u"Combo1", "2016", "4", "1");
    f.messages.clear();
    ui.button(u"개체등록")->click();
    EXPECT_EQ(horseCount(f.db()), 3);
    ASSERT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(f.messages.last().contains(q("이미 다른 개체가 쓰는 마번입니다: 12 (마명: 바람")))
        << f.messages.last().toStdString();
    EXPECT_EQ(w.focusWidget(), ui.text4());
    ui.text4()->setText(q("13"));
    ui.button(u"개체등록")->click();
    EXPECT_EQ(horseCount(f.db()), 4);

    // Modify: taking another horse's number is refused; keeping one's own, even a shared one, is not.
    ui.search(q("하늘"));
    ui.text4()->setText(q("13"));
    f.messages.clear();
    ui.button(u"수정")->click();
    EXPECT_TRUE(f.messages.last().contains(q("이미 다른 개체가 쓰는 마번입니다: 13 (마명: 새말")));
    EXPECT_EQ(horseColumn(f.db(), sky, "마번"), "7");
    EXPECT_EQ(w.loadedHorseId(), sky); // still on the screen, to be corrected

    {
        // Leaving it asks about the refused number; 저장 안 함 drops it.
        QuestionAnswerer answers{Answer::Discard};
        ui.clickHorse(q("쌍둥이"));
        EXPECT_EQ(answers.questions().size(), 1);
    }
    EXPECT_EQ(horseColumn(f.db(), sky, "마번"), "7");
    ASSERT_EQ(w.loadedHorseId(), twin);
    ui.get<QRadioButton>(n(u"Option1", 0))->click();
    f.messages.clear();
    ui.button(u"수정")->click();
    EXPECT_TRUE(f.messages.messages().isEmpty()) << f.messages.last().toStdString();
    EXPECT_EQ(horseColumn(f.db(), twin, "말종류"), "1");
    // The old duplicates still load from the list; a search by the number finds both and names them.
    f.messages.clear();
    ui.search(q("12"));
    EXPECT_FALSE(w.loadedHorseId());
    EXPECT_TRUE(f.messages.last().contains(q("찾은 개체가 2마리입니다"))) << f.messages.last().toStdString();
    EXPECT_NE(wind, twin);
}

TEST(RationWindowHorse, SaveRefusesAnAmountThatIsNotAPlainNumberAndAsksAboutALargeOne) {
    const struct {
        const char* amount;
        std::optional<Answer> question; // the answer to the large-amount question, when one is asked
        bool stored;
    } cases[] = {
        {"abc", std::nullopt, false}, {"-2", std::nullopt, false},  {"1,5", std::nullopt, false},
        {"1e3", std::nullopt, false}, {"2 kg", std::nullopt, true}, {"２.5", std::nullopt, true},
        {"50", std::nullopt, true},   {"60", Answer::No, false},    {"60kg", Answer::Yes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        HorseFixture f;
        const auto wind =
            addHorse(f.db(), {.name = "바람", .number = "1", .ageMonths = 60, .ration = "12/4;"});
        RationWindow& w = f.open();
        const Ui& ui = f.ui;
        ui.search(q("바람"));
        ui.amount(0)->setText(q(c.amount));
        QuestionAnswerer answers{c.question.value_or(Answer::No)};
        f.messages.clear();
        ui.button(u"사양등록")->click();
        ASSERT_EQ(answers.questions().size(), c.question ? 1 : 0);
        if (c.question) {
            EXPECT_TRUE(answers.questions().first().contains(q("보리: 60 kg")))
                << answers.questions().first().toStdString();
        }
        EXPECT_EQ(rationPositions(f.db(), wind), c.stored ? "12/" + std::string(c.amount) + ";" : "12/4;");
        if (c.stored) {
            EXPECT_EQ(f.messages.messages(), QStringList{q("정상적으로 저장이 되었습니다.")});
        } else if (!c.question) {
            ASSERT_EQ(f.messages.messages().size(), 1);
            EXPECT_TRUE(f.messages.last().startsWith(q("보리의 투입량을 숫자로 읽을 수 없어")))
                << f.messages.last().toStdString();
            EXPECT_TRUE(f.messages.last().contains(q(c.amount)));
            EXPECT_EQ(w.focusWidget(), ui.amount(0));
        }
    }
}

TEST(RationWindowHorse, AfterModifyTheHorseStaysLoadedWithTheRationOnTheScreen) {
    HorseFixture f;
    const auto wind = addHorse(f.db(), {.name = "바람", .number = "1", .ageMonths = 60, .ration = "12/4;"});
    RationWindow& w = f.open();
    const Ui& ui = f.ui;
    ui.search(q("바람"));
    ui.amount(0)->setText(q("5")); // not saved yet
    ui.text4()->setText(q("21"));
    ui.button(u"수정")->click();
    EXPECT_EQ(horseColumn(f.db(), wind, "마번"), "21");
    EXPECT_EQ(w.loadedHorseId(), wind);
    EXPECT_EQ(ui.text2()->text(), q("바람"));
    EXPECT_EQ(ui.text4()->text(), q("21"));
    ASSERT_NE(ui.horses()->currentItem(), nullptr);
    EXPECT_EQ(ui.horses()->currentItem()->text(), q("바람"));
    // The ration typed before the modify is still on the screen, and still not saved.
    EXPECT_EQ(w.rationEntries(), (std::vector<RationEntry>{{12, "5"}}));
    EXPECT_TRUE(w.rationUnsaved());
    EXPECT_EQ(rationPositions(f.db(), wind), "12/4;");
    ui.expectRowsMatchTheHorse(w, f.db());
}

// The program with 바람 loaded in the ration window and one amount changed, not saved.
struct FrameWithAnUnsavedRation {
    FixedToday fixedToday{2026, 12, 13};
    TempDir dir;
    MessageCapture messages;
    MainWindow frame{QString::fromStdString(dir.file("horse.db"))};
    std::int64_t wind = 0;

    // False when the program or its ration window did not come up.
    bool typeAnAmount() {
        if (frame.startupFailed())
            return false;
        wind =
            addHorse(*frame.database(), {.name = "바람", .number = "1", .ageMonths = 60, .ration = "12/4;"});
        frame.show();
        frame.showWindow(MainWindow::Window::Ration);
        auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
        if (!w)
            return false;
        const Ui ui{w};
        ui.search(q("바람"));
        ui.amount(0)->setText(q("5"));
        return w->rationUnsaved();
    }
    std::string storedRation() { return rationPositions(*frame.database(), wind); }
};

TEST(RationWindowHorse, ClosingTheProgramWithAnUnsavedRationAsksFirst) {
    FrameWithAnUnsavedRation f;
    ASSERT_TRUE(f.typeAnAmount());
    {
        QuestionAnswerer answers{Answer::Cancel};
        EXPECT_FALSE(f.frame.close());
        EXPECT_EQ(answers.questions().size(), 1);
        EXPECT_TRUE(f.frame.isVisible());
    }
    {
        QuestionAnswerer answers{Answer::Save};
        EXPECT_TRUE(f.frame.close());
        EXPECT_EQ(f.storedRation(), "12/5;");
    }
}

// Opening another data file closes this program: a ration not yet saved is asked about before the other
// program starts, and only once.
TEST(RationWindowHorse, OpeningAnotherDataFileWithAnUnsavedRationAsksBeforeTheOtherProgramStarts) {
    FrameWithAnUnsavedRation f;
    const QString other = QString::fromStdString(f.dir.file("other.db"));
    QList<QStringList> starts;
    MainWindow::setFileChooser([&](QWidget*, const QString&) { return other; });
    MainWindow::setProgramStarter([&](const QStringList& arguments, const QString&) {
        starts << arguments;
        return true;
    });
    ASSERT_TRUE(f.typeAnAmount());
    QAction* command = child<QAction>(&f.frame, q("다른데이터파일열기"));
    ASSERT_NE(command, nullptr);
    {
        QuestionAnswerer answers{Answer::Cancel};
        command->trigger();
        EXPECT_EQ(answers.questions().size(), 1);
        EXPECT_TRUE(starts.isEmpty()) << "no second program on 취소";
        EXPECT_TRUE(f.frame.isVisible());
    }
    {
        QuestionAnswerer answers{Answer::Discard};
        command->trigger();
        EXPECT_EQ(answers.questions().size(), 1) << "asked once, not again as the program closes";
        EXPECT_EQ(starts.size(), 1);
        EXPECT_FALSE(f.frame.isVisible());
        EXPECT_EQ(f.storedRation(), "12/4;");
    }
    MainWindow::setFileChooser({});
    MainWindow::setProgramStarter({});
}
