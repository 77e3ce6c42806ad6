// A login that may only read a server stable (the tests' own server, on a Unix socket): every window opens
// read-only and still reads and exports; a write the server refuses for lack of rights changes nothing
// and says why.

#include "core/store/database.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "gui/feeds/feedwindow.h"
#include "gui/ration/rationwindow.h"
#include "gui/stable/stablewindow.h"
#include "support/guisupport.h"
#include "support/pgcluster.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// The commands that write, by window; each is off for a reader whatever the window shows.
const QStringList kRationWriteCommands{
    QStringLiteral("개체등록"),   QStringLiteral("수정"),     QStringLiteral("삭제"),
    QStringLiteral("사양등록"),   QStringLiteral("체중기록"), QStringLiteral("체중고치기"),
    QStringLiteral("체중지우기"),
};
const QStringList kFeedWriteCommands{
    QStringLiteral("등록"),     QStringLiteral("수정"), QStringLiteral("삭제"),
    QStringLiteral("가져오기"), QStringLiteral("복사"),
};

class ReadOnlyStable : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        m_cluster = PgCluster::shared(whyNot);
        if (!m_cluster)
            GTEST_SKIP() << whyNot;
        m_uri = m_cluster->createStable();
        m_owner = std::make_unique<Database>(openPostgres(m_uri));
        Statement name = m_owner->prepare("SELECT current_database()");
        ASSERT_TRUE(name.step());
        m_database = toText(name.column(0));
        // Roles are the server's: each test's logins carry its database's name.
        m_reader = "reader_" + m_database;
        m_editor = "editor_" + m_database;
        m_owner->exec("CREATE ROLE " + m_reader + " LOGIN; GRANT tavolin_reader TO " + m_reader);
        m_owner->exec("CREATE ROLE " + m_editor + " LOGIN; GRANT tavolin_editor TO " + m_editor);
        m_feed = addFeed(*m_owner, "우리 목장 귀리", 1, 3.0);
        // A growing horse the calendar has made an adult: the start of a program that may write moves its
        // stage.
        m_horse = addHorse(*m_owner, {.name = "한라",
                                      .number = "0041",
                                      .birth = "2015-01-01",
                                      .ageMonths = 7,
                                      .status = 2,
                                      .ration = "0/5;2/1.5;"});
    }

    QString uriAs(const std::string& login) const {
        return QString::fromStdString(m_cluster->uri(m_database, login));
    }

    PgCluster* m_cluster = nullptr;
    std::string m_uri;
    std::string m_database;
    std::string m_reader;
    std::string m_editor;
    std::unique_ptr<Database> m_owner;
    long long m_feed = 0;
    long long m_horse = 0;
};

void expectCommands(QWidget* window, const QStringList& names, bool enabled) {
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(child<QPushButton>(window, name)->isEnabled(), enabled);
    }
}

} // namespace

TEST_F(ReadOnlyStable, AReaderOpensEveryWindowReadOnlyWritesNothingAtStartAndStillExports) {
    MessageCapture messages;
    MainWindow window(uriAs(m_reader));
    ASSERT_FALSE(window.startupFailed()) << messages.last().toStdString();
    window.show();
    ASSERT_NE(window.database(), nullptr);
    EXPECT_TRUE(window.isReadOnly());
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("읽기 전용")));
    auto* notice = child<QLabel>(&window, QStringLiteral("readOnlyNotice"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("읽기 전용")));
    // The start wrote nothing and tried nothing: the stale stage waits for a program that may write.
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(horseColumn(*m_owner, m_horse, "말상태"), "2");

    // A loaded horse would turn 수정 and 삭제 on, a chosen weighing 고치기 and 지우기.
    window.showHorseInRationWindow(m_horse);
    auto* ration = qobject_cast<RationWindow*>(window.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(ration, nullptr);
    ASSERT_EQ(ration->loadedHorseId(), m_horse);
    expectCommands(ration, kRationWriteCommands, false);
    EXPECT_TRUE(child<QPushButton>(ration, QStringLiteral("Command1"))->isEnabled()) << "printing stays";
    // A trial amount on screen is left without the save question: nothing could be saved.
    child<QLineEdit>(ration, QStringLiteral("투입량_0"))->setText(QStringLiteral("6"));
    EXPECT_TRUE(ration->mayClose());
    window.resize(1400, 900);
    QApplication::processEvents();
    saveScreenshot(&window, QStringLiteral("readonly_ration"));

    // A feed of the user's own would turn 수정 and 삭제 on.
    window.showWindow(MainWindow::Window::Feed);
    auto* feeds = qobject_cast<FeedWindow*>(window.workingWindow(MainWindow::Window::Feed));
    ASSERT_NE(feeds, nullptr);
    child<QLineEdit>(feeds, QStringLiteral("Text1"))->setText(QStringLiteral("우리 목장 귀리"));
    feeds->searchFeed();
    EXPECT_EQ(feeds->mode(), FeedEditorMode::Editable);
    expectCommands(feeds, kFeedWriteCommands, false);
    EXPECT_TRUE(notice->isVisible());

    window.showWindow(MainWindow::Window::Stable);
    auto* stable = qobject_cast<StableWindow*>(window.workingWindow(MainWindow::Window::Stable));
    ASSERT_NE(stable, nullptr);
    TempDir out;
    const QString csv = QString::fromStdString(out.file("현황.csv"));
    stable->exportOverview(csv);
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(exported.readAll()).contains(QStringLiteral("한라")));
    EXPECT_TRUE(messages.messages().filter(QStringLiteral("못했습니다")).isEmpty())
        << messages.last().toStdString();
    EXPECT_EQ(rationPositions(*m_owner, m_horse), "0/5;2/1.5;");
}

TEST_F(ReadOnlyStable, AnEditorIsNotReadOnlyAndAWriteRefusedForLackOfRightsChangesNothing) {
    MessageCapture messages;
    QuestionAnswerer answers({}, Answer::Yes);
    MainWindow window(uriAs(m_editor));
    ASSERT_FALSE(window.startupFailed()) << messages.last().toStdString();
    window.show();
    ASSERT_NE(window.database(), nullptr);
    EXPECT_FALSE(window.isReadOnly());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("readOnlyNotice")), nullptr);
    // Its start moves the stale stage, which a reader's start leaves alone.
    EXPECT_NE(horseColumn(*m_owner, m_horse, "말상태"), "2");
    window.showHorseInRationWindow(m_horse);
    auto* ration = qobject_cast<RationWindow*>(window.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(ration, nullptr);
    ASSERT_EQ(ration->loadedHorseId(), m_horse);
    for (const QString& name : {QStringLiteral("수정"), QStringLiteral("삭제"), QStringLiteral("사양등록")})
        EXPECT_TRUE(child<QPushButton>(ration, name)->isEnabled()) << name.toStdString();

    // The administrator takes the right to write away while the window is open.
    m_owner->exec("GRANT tavolin_reader TO " + m_editor + "; REVOKE tavolin_editor FROM " + m_editor);
    auto* amount = child<QLineEdit>(ration, QStringLiteral("투입량_0"));
    amount->setText(QStringLiteral("6"));
    messages.clear();
    EXPECT_FALSE(ration->saveRation());
    ASSERT_EQ(messages.messages().size(), 1) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().startsWith(
        QStringLiteral("사양을 저장하지 못했습니다. 이 로그인에는 쓰기 권한이 없습니다.")))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("저장된 자료는 바뀌지 않았습니다")));
    EXPECT_EQ(amount->text(), QStringLiteral("6"));
    EXPECT_EQ(rationPositions(*m_owner, m_horse), "0/5;2/1.5;");
    Statement history = m_owner->prepare("SELECT count(*) FROM \"사양이력\" WHERE \"개체\" = ?1");
    history.bind(1, m_horse);
    ASSERT_TRUE(history.step());
    EXPECT_EQ(toInt(history.column(0)), 0);

    // The same for the horse's own fields: the entry keeps what was typed.
    messages.clear();
    auto* stall = child<QLineEdit>(ration, QStringLiteral("마방"));
    stall->setText(QStringLiteral("B-7"));
    child<QPushButton>(ration, QStringLiteral("수정"))->click();
    ASSERT_FALSE(messages.messages().isEmpty());
    EXPECT_TRUE(messages.last().startsWith(
        QStringLiteral("개체를 수정하지 못했습니다. 이 로그인에는 쓰기 권한이 없습니다.")))
        << messages.last().toStdString();
    EXPECT_EQ(stall->text(), QStringLiteral("B-7"));
    EXPECT_EQ(horseColumn(*m_owner, m_horse, "마방"), "");
}
