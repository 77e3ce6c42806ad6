// The window on a server stable whose server stops while a ration is typed: 사양등록 says the connection
// was lost and nothing was saved, the slots keep what was typed, and once the server is back the same
// 사양등록 saves it; and the others' writes show again once it is back. The server is one of the test's
// own, so that stopping it disturbs no other test.

#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "gui/app/changewatcher.h"
#include "gui/app/mainwindow.h"
#include "gui/ration/rationwindow.h"
#include "support/guisupport.h"
#include "support/pgcluster.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QLineEdit* amountSlot(QWidget* window, int index) {
    return child<QLineEdit>(window, QStringLiteral("투입량_%1").arg(index));
}

// A stable on a server of the test's own, holding one horse "한라" with a ration.
class ServerLossWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        cluster = PgCluster::startOwn(whyNot);
        if (!cluster)
            GTEST_SKIP() << whyNot;
        uri = cluster->createStable();
        Database db(openPostgres(uri));
        id = addHorse(db, {.name = "한라", .number = "0041", .ageMonths = 60, .ration = "0/5;2/1.5;"});
    }

    std::unique_ptr<PgCluster> cluster;
    std::string uri;
    std::int64_t id = 0;
};

} // namespace

TEST_F(ServerLossWindow, ARationSavedWhileTheServerIsDownStaysOnScreenAndIsSavedOnceTheServerIsBack) {
    MessageCapture messages;
    QuestionAnswerer answers({}, Answer::Yes);
    MainWindow window(QString::fromStdString(uri));
    ASSERT_FALSE(window.startupFailed()) << messages.last().toStdString();
    window.show();
    window.showHorseInRationWindow(id);
    auto* ration = qobject_cast<RationWindow*>(window.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(ration, nullptr);
    ASSERT_EQ(ration->loadedHorseId(), id);
    amountSlot(ration, 0)->setText(QStringLiteral("9"));
    amountSlot(ration, 1)->setText(QStringLiteral("2.5"));
    QApplication::processEvents();
    auto* save = child<QPushButton>(ration, QStringLiteral("사양등록"));

    cluster->stopServer();
    messages.clear();
    save->click();
    ASSERT_EQ(messages.messages().size(), 1) << messages.messages().join(u'|').toStdString();
    EXPECT_TRUE(messages.last().startsWith(
        QStringLiteral("서버와의 연결이 끊겨 저장하지 못했습니다. 아무것도 저장되지 않았습니다.")))
        << messages.last().toStdString();
    // The server is named (its database) in the cause.
    const QString database = QString::fromStdString(uri.substr(4 + uri.find(":///"))).section(u'?', 0, 0);
    EXPECT_TRUE(messages.last().contains(database)) << messages.last().toStdString();
    EXPECT_EQ(amountSlot(ration, 0)->text(), QStringLiteral("9"));
    EXPECT_EQ(amountSlot(ration, 1)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(ration->loadedHorseId(), id);

    cluster->startServer();
    messages.clear();
    save->click();
    EXPECT_EQ(messages.messages(), QStringList{QStringLiteral("정상적으로 저장이 되었습니다.")});
    EXPECT_EQ(rationPositions(*window.database(), id), "0/9;2/2.5;");
    Database other(openPostgres(uri));
    Statement history = other.prepare("SELECT count(*) FROM \"사양이력\" WHERE \"개체\" = ?1");
    history.bind(1, id);
    ASSERT_TRUE(history.step());
    EXPECT_EQ(toInt(history.column(0)), 1) << "the failed save left no history row";
}

TEST_F(ServerLossWindow, OthersWritesShowAgainOnceTheServerIsBackIncludingThoseMadeBeforeListeningResumed) {
    MessageCapture messages;
    MainWindow window(QString::fromStdString(uri));
    ASSERT_FALSE(window.startupFailed()) << messages.last().toStdString();
    window.show();
    window.showHorseInRationWindow(id);
    auto* ration = qobject_cast<RationWindow*>(window.workingWindow(MainWindow::Window::Ration));
    ASSERT_EQ(ration->loadedHorseId(), id);
    auto* watcher = window.findChild<ChangeWatcher*>();
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(watcher->active());
    auto* name = child<QLineEdit>(ration, QStringLiteral("Text2"));
    const auto rename = [&](const std::string& to) {
        Database other(openPostgres(uri));
        HorseRegistryFields fields;
        fields.name = to;
        fields.number = std::string("0041");
        fields.birth = "2020-01-01";
        ASSERT_TRUE(updateHorseRecord(other, id, fields));
    };

    cluster->stopServer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher->active(); }, 5000));
    cluster->startServer();
    // Written before the program listens again (its event loop has not turned since): no notice reaches
    // it, and the window still shows the horse as written once it listens again.
    rename("한라산");
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == QStringLiteral("한라산"); }, 10000))
        << name->text().toStdString();
    EXPECT_TRUE(watcher->active());
    // And the notices flow again.
    rename("백록");
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == QStringLiteral("백록"); }, 2000))
        << name->text().toStdString();
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'|').toStdString();
}
