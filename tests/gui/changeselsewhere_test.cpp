// Two programs on one server stable: what one writes shows in the other's windows within a second, without
// taking anything typed there; its own writes change nothing on its screen.

#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "gui/ration/rationwindow.h"
#include "support/guisupport.h"
#include "support/pgcluster.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>

using namespace tavolin;
using namespace tavolin::test;

namespace {

bool modelShows(QAbstractItemModel* model, const QString& text) {
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == text)
                return true;
    return false;
}

bool listShows(QListWidget* list, const QString& part) {
    return !list->findItems(part, Qt::MatchContains).isEmpty();
}

void rename(Database& db, std::int64_t id, const std::string& name) {
    HorseRegistryFields fields;
    fields.name = name;
    fields.birth = "2019-03-01";
    ASSERT_TRUE(updateHorseRecord(db, id, fields));
}

class ChangesElsewhere : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        PgCluster* cluster = PgCluster::shared(whyNot);
        if (!cluster)
            GTEST_SKIP() << whyNot;
        m_uri = cluster->createStable();
        m_other = std::make_unique<Database>(openPostgres(m_uri));
        m_horse = addHorse(*m_other, {.name = "한라", .number = "0041", .ageMonths = 60, .ration = "0/5;"});
        m_window = std::make_unique<MainWindow>(QString::fromStdString(m_uri));
        ASSERT_FALSE(m_window->startupFailed());
        m_window->show();
        for (const auto which :
             {MainWindow::Window::Stable, MainWindow::Window::Feed, MainWindow::Window::Ration}) {
            m_window->showWindow(which);
            QApplication::processEvents();
        }
        m_window->showHorseInRationWindow(m_horse);
        ASSERT_EQ(ration()->loadedHorseId(), m_horse);
    }
    void TearDown() override { m_window.reset(); }

    RationWindow* ration() const {
        return qobject_cast<RationWindow*>(m_window->workingWindow(MainWindow::Window::Ration));
    }
    QWidget* window(MainWindow::Window which) const { return m_window->workingWindow(which); }
    QLineEdit* nameBox() const { return child<QLineEdit>(ration(), QStringLiteral("Text2")); }
    QLabel* notice() const { return child<QLabel>(ration(), QStringLiteral("changedElsewhereNotice")); }

    std::string m_uri;
    std::unique_ptr<Database> m_other; // the other program's connection
    std::int64_t m_horse = 0;
    MessageCapture m_messages;
    QuestionAnswerer m_answers{{}, Answer::Yes};
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ChangesElsewhere, AnotherProgramsWritesShowInEveryWindowWithinASecond) {
    // A new horse: the horse list and the overview (shown last) list it.
    auto* list = child<QListWidget>(ration(), QStringLiteral("개체리스트"));
    m_window->showWindow(MainWindow::Window::Stable);
    QElapsedTimer clock;
    clock.start();
    addHorse(*m_other, {.name = "백두", .number = "0042", .ageMonths = 48});
    auto* overview = child<QTableView>(window(MainWindow::Window::Stable), QStringLiteral("stableTable"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return modelShows(overview->model(), QStringLiteral("백두")); }, 1000));
    const qint64 overviewMs = clock.elapsed();
    EXPECT_TRUE(listShows(list, QStringLiteral("백두")));

    // A feed renamed: the catalogue's grid shows the new name.
    m_window->showWindow(MainWindow::Window::Feed);
    // One not in the horse's ration, whose rename would take it out of the ration on the screen.
    const FeedListItem feed = readFeedList(*m_other).back();
    clock.restart();
    {
        Statement renameFeed = m_other->prepare("UPDATE \"사료\" SET \"사료명\" = ?1 WHERE \"번호\" = ?2");
        renameFeed.bind(1, std::string("다른 곳 귀리")).bind(2, feed.key).step();
    }
    auto* grid = child<QTableView>(window(MainWindow::Window::Feed), QStringLiteral("f"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return modelShows(grid->model(), QStringLiteral("다른 곳 귀리")); }, 1000));
    const qint64 feedMs = clock.elapsed();

    // The loaded horse, not edited here, comes back as the other program stored it.
    m_window->showWindow(MainWindow::Window::Ration);
    clock.restart();
    rename(*m_other, m_horse, "한라산");
    EXPECT_TRUE(QTest::qWaitFor([&] { return nameBox()->text() == QStringLiteral("한라산"); }, 1000));
    const qint64 horseMs = clock.elapsed();
    EXPECT_EQ(ration()->loadedHorseId(), m_horse);
    EXPECT_TRUE(notice()->isHidden());
    EXPECT_TRUE(listShows(list, QStringLiteral("한라산")));
    EXPECT_TRUE(m_messages.messages().isEmpty()) << m_messages.last().toStdString();
    std::cout << "[ latency  ] overview " << overviewMs << " ms, feed grid " << feedMs << " ms, loaded horse "
              << horseMs << " ms\n";
}

TEST_F(ChangesElsewhere, AHorseBeingEditedKeepsWhatIsTypedAndSaysItChangedElsewhere) {
    nameBox()->setText(QStringLiteral("내가 고친 이름"));
    rename(*m_other, m_horse, "한라산");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice()->isHidden(); }, 1000)) << "no line about the change";
    EXPECT_EQ(nameBox()->text(), QStringLiteral("내가 고친 이름"));
    EXPECT_EQ(ration()->loadedHorseId(), m_horse);
}

TEST_F(ChangesElsewhere, TheProgramsOwnWritesDoNotReloadTheScreen) {
    // Written through the program's own connection behind the screen's back: were it taken for another
    // program's write, the unedited horse would be loaded again with the new name.
    rename(*m_window->database(), m_horse, "한라산");
    QTest::qWait(400);
    EXPECT_EQ(nameBox()->text(), QStringLiteral("한라"));
    // Another program's write after it does come through, so the wait above was long enough to tell.
    rename(*m_other, m_horse, "백록");
    EXPECT_TRUE(QTest::qWaitFor([&] { return nameBox()->text() == QStringLiteral("백록"); }, 1000));
}

TEST_F(ChangesElsewhere, AFeedInTheEditorComesBackAsStoredUnlessItsBoxesWereEdited) {
    const long long key = addFeed(*m_other, "시험 귀리", 0, 10.0);
    m_window->showWindow(MainWindow::Window::Feed);
    QWidget* feeds = window(MainWindow::Window::Feed);
    // Typed, as a user looks a feed up (keyClicks takes only ASCII).
    auto* search = child<QLineEdit>(feeds, QStringLiteral("Text1"));
    search->setText(QStringLiteral("시험 귀리"));
    search->setModified(true);
    child<QPushButton>(feeds, QStringLiteral("검색"))->click();
    auto* energy = child<QLineEdit>(feeds, QStringLiteral("Text3_0"));
    auto* status = child<QLabel>(feeds, QStringLiteral("상태표시"));
    const auto shows = [&](double value) { return energy->text().toDouble() == value; };
    ASSERT_TRUE(shows(10.0)) << energy->text().toStdString();
    // Another program's 수정 and 삭제, as the store writes them.
    const auto write = [&](double energyValue) {
        Statement update = m_other->prepare(
            "UPDATE \"사료\" SET \"가에너지\" = ?1, \"버전\" = \"버전\" + 1 WHERE \"번호\" = ?2");
        update.bind(1, energyValue).bind(2, std::int64_t{key}).step();
    };

    write(12.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(12.5); }, 1000)) << energy->text().toStdString();
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();

    // Typed here: what is typed stays, under a line (수정 then asks).
    energy->selectAll();
    QTest::keyClicks(energy, QStringLiteral("13"));
    write(14);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 1000));
    EXPECT_EQ(status->text(),
              QStringLiteral("다른 곳에서 이 사료가 바뀌었습니다. 수정하면 확인을 묻습니다."));
    EXPECT_EQ(energy->text(), QStringLiteral("13"));
    saveScreenshot(m_window.get(), QStringLiteral("feed-changed-elsewhere"));

    // Shown again untouched, then deleted elsewhere: the editor empties and says why.
    child<QPushButton>(feeds, QStringLiteral("검색"))->click();
    ASSERT_TRUE(shows(14.0)) << energy->text().toStdString();
    m_other->exec("DELETE FROM \"사료\" WHERE \"번호\" = " + std::to_string(key));
    EXPECT_TRUE(QTest::qWaitFor([&] { return energy->text().isEmpty(); }, 1000));
    EXPECT_EQ(status->text(), QStringLiteral("다른 곳에서 이 사료를 삭제했습니다."));
    EXPECT_TRUE(child<QLineEdit>(feeds, QStringLiteral("Text2"))->text().isEmpty());
    EXPECT_TRUE(m_messages.messages().isEmpty()) << m_messages.last().toStdString();
}

} // namespace
