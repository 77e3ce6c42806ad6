// The ration window when another program saved the loaded horse's ration since it was loaded: 사양등록
// writes nothing and asks, naming the horse and showing both rations feed by feed; each answer leaves the
// screen and the store as it says, and the other program's save stays in the history.

#include "gui/ration/rationwindow.h"

#include "core/clock.h"
#include "core/horses/rationhistory.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "support/guisupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString n(const char16_t* name, int index) {
    return QString::fromUtf16(name) + QStringLiteral("_") + QString::number(index);
}

struct ConflictFixture {
    FixedToday fixedToday{2026, 12, 13};
    TempDir dir;
    MessageCapture messages;
    std::unique_ptr<MainWindow> frame;
    RationWindow* window = nullptr;
    std::int64_t horse = 0;
    std::unique_ptr<Database> other; // the other program: a connection of its own to the same file

    ConflictFixture() {
        const std::string path = dir.file("horse.db");
        {
            auto db = openStore(path);
            // 알팔파 건초 8, 귀리 2 saved before both programs load the horse.
            horse = addHorse(*db, {.name = "바람", .number = "7", .birth = "2018-04-02", .status = 0});
        }
        other = std::make_unique<Database>(path, Database::Mode::ReadWrite);
        saveElsewhere(position("알팔파 건초") + "/8;" + position("귀리") + "/2;");
        frame = std::make_unique<MainWindow>(QString::fromStdString(path));
        frame->setWindowState(Qt::WindowNoState);
        frame->resize(1600, 900);
        frame->show();
        frame->showWindow(MainWindow::Window::Ration);
        window = dynamic_cast<RationWindow*>(frame->workingWindow(MainWindow::Window::Ration));
        window->searchFor(QStringLiteral("바람"));
    }
    // The catalogue position of a delivered feed, as text.
    std::string position(const std::string& name) {
        const auto list = readFeedList(*other);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return std::to_string(i);
        ADD_FAILURE() << "no feed " << name;
        return "0";
    }
    // A 사양등록 in the other program, from the counter it reads now.
    void saveElsewhere(const std::string& positions) {
        RationSnapshot snapshot;
        snapshot.feeds = {{"elsewhere", positions}};
        const auto loaded = readHorseRecord(*other, horse);
        ASSERT_EQ(
            saveLoadedRation(*other, horse, keyedRation(*other, positions), snapshot, loaded->rationVersion),
            CheckedWrite::Written);
    }
    template <typename T> T* get(const QString& name) const { return child<T>(window, name); }
    void setAmount(const QString& name, const QString& amount) const {
        const auto found = get<QListWidget>(QStringLiteral("사료목록"))->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        found.first()->setSelected(true);
        for (int k = 0; k < 15; ++k)
            if (get<QLabel>(n(u"투입사료명", k))->text() == name)
                get<QLineEdit>(n(u"투입량", k))->setText(amount);
    }
    QString slotText() const {
        QStringList parts;
        for (int k = 0; k < window->slotsInUse(); ++k)
            parts << get<QLabel>(n(u"투입사료명", k))->text() + QStringLiteral("=") +
                         get<QLineEdit>(n(u"투입량", k))->text();
        return parts.join(QStringLiteral(", "));
    }
    std::string stored() { return rationPositions(*other, horse); }
    std::vector<HistoryEntry> history() { return rationHistory(*other, horse); }
};

} // namespace

TEST(RationConflictWindow, ASaveOverAnotherProgramsSaveAsksAndEachAnswerDoesWhatItSays) {
    struct Case {
        Answer answer;
        QString screen;          // the slots afterwards
        std::string stored;      // the saved ration afterwards, by catalogue position
        std::size_t historyRows; // the loaded save, theirs, and mine when one was written
    };
    ConflictFixture probe;
    const std::string alfalfa = probe.position("알팔파 건초");
    const std::string oats = probe.position("귀리");
    const Case cases[] = {
        {Answer::LoadTheirs, QStringLiteral("알팔파 건초=9, 귀리=2"), alfalfa + "/9;" + oats + "/2;", 2},
        // Only 귀리 was changed here: it goes over their 알팔파 건초 9.
        {Answer::ApplyMine, QStringLiteral("알팔파 건초=9, 귀리=3"), alfalfa + "/9;" + oats + "/3;", 3},
        {Answer::SaveMine, QStringLiteral("알팔파 건초=8, 귀리=3"), alfalfa + "/8;" + oats + "/3;", 3},
        {Answer::Cancel, QStringLiteral("알팔파 건초=8, 귀리=3"), alfalfa + "/9;" + oats + "/2;", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        ConflictFixture f;
        ASSERT_EQ(f.slotText(), QStringLiteral("알팔파 건초=8, 귀리=2"));
        f.saveElsewhere(alfalfa + "/9;" + oats + "/2;");
        f.setAmount(QStringLiteral("귀리"), QStringLiteral("3"));

        QuestionAnswerer answers{c.answer};
        f.get<QPushButton>(QStringLiteral("사양등록"))->click();
        ASSERT_EQ(answers.questions().size(), 1);
        const QString question = answers.questions().first();
        EXPECT_TRUE(question.startsWith(QStringLiteral("다른 곳에서 이 말의 사양이 바뀌었습니다")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("마명: 바람")));
        // Who saved it elsewhere (on a data file the login of the program that wrote) and when.
        const QRegularExpression savedBy(
            QStringLiteral("다른 곳에서 저장했습니다: %1, \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")
                .arg(QRegularExpression::escape(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name))));
        EXPECT_TRUE(question.contains(savedBy)) << question.toStdString();
        // Side by side per feed, theirs then mine, the differing feed marked.
        EXPECT_TRUE(question.contains(QStringLiteral("≠ 알팔파 건초: 9 kg / 8 kg")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("≠ 귀리: 2 kg / 3 kg"))) << question.toStdString();

        EXPECT_EQ(f.slotText(), c.screen);
        EXPECT_EQ(f.stored(), c.stored);
        const std::vector<HistoryEntry> history = f.history();
        ASSERT_EQ(history.size(), c.historyRows);
        // Newest first: their save is kept under mine.
        const HistoryEntry& theirs = history[c.historyRows == 3 ? 1 : 0];
        EXPECT_EQ(theirs.ration.feeds.front().name, "elsewhere");
        EXPECT_EQ(theirs.ration.feeds.front().amount, alfalfa + "/9;" + oats + "/2;");
        // After any answer the window works from their counter: a further save asks nothing more.
        if (c.answer != Answer::Cancel) {
            QuestionAnswerer none;
            f.get<QPushButton>(QStringLiteral("사양등록"))->click();
            EXPECT_TRUE(none.questions().isEmpty());
            EXPECT_EQ(f.stored(), c.stored);
        }
    }
}

// The question as a box: looked at through a screenshot.
TEST(RationConflictWindow, TheQuestionShowsBothRationsReadably) {
    ConflictFixture f;
    f.saveElsewhere(f.position("알팔파 건초") + "/9;" + f.position("귀리") + "/2;" + f.position("비트펄프") +
                    "/1;");
    f.setAmount(QStringLiteral("귀리"), QStringLiteral("3"));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                seen = true;
                EXPECT_EQ(box->buttons().size(), 4);
                saveScreenshot(box, QStringLiteral("ration-conflict-question"));
                box->reject();
            }
        }
    });
    f.get<QPushButton>(QStringLiteral("사양등록"))->click();
    EXPECT_TRUE(seen);
}
