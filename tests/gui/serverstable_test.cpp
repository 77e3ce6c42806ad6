// A stable on a PostgreSQL server (the tests' own, on a Unix socket): the window and the command line
// started on its address, a server that cannot be reached, and 파일 → 서버에 연결….

#include "core/store/database.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "gui/app/serverconnectdialog.h"
#include "gui/ration/rationwindow.h"
#include "programrun.h"
#include "support/guisupport.h"
#include "support/pgcluster.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>

using namespace tavolin;
using namespace tavolin::test;

namespace {

class ServerStable : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        m_cluster = PgCluster::shared(whyNot);
        if (!m_cluster)
            GTEST_SKIP() << whyNot;
        m_uri = QString::fromStdString(m_cluster->createDatabase());
        Database db(openPostgres(m_uri.toStdString()));
        Statement name = db.prepare("SELECT current_database()");
        name.step();
        m_database = QString::fromStdString(toText(name.column(0)));
    }
    void TearDown() override { MainWindow::setProgramStarter({}); }

    // The folder of the server's socket, from its URI's host parameter.
    QString socketFolder() const {
        return QUrlQuery(m_uri.mid(m_uri.indexOf(QLatin1Char('?')) + 1))
            .queryItemValue(QStringLiteral("host"));
    }

    PgCluster* m_cluster = nullptr;
    QString m_uri;
    QString m_database;
};

// Runs `fill` on the connect dialog once it is up (the timer keeps looking, so the test cannot hang when
// it never comes), while the window's 서버에 연결… command runs.
void withConnectDialog(MainWindow& window, const std::function<void(ServerConnectDialog&)>& fill) {
    bool seen = false;
    QTimer looking;
    QObject::connect(&looking, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ServerConnectDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        fill(*dialog);
    });
    looking.start(20);
    child<QAction>(&window, QStringLiteral("connectServerAction"))->trigger();
    looking.stop();
    EXPECT_TRUE(seen) << "no connect dialog";
}

void type(ServerConnectDialog& dialog, const QString& host, const QString& database, const QString& user) {
    child<QLineEdit>(&dialog, QStringLiteral("serverHost"))->setText(host);
    child<QSpinBox>(&dialog, QStringLiteral("serverPort"))->setValue(5432);
    child<QLineEdit>(&dialog, QStringLiteral("serverDatabase"))->setText(database);
    child<QLineEdit>(&dialog, QStringLiteral("serverUser"))->setText(user);
}

} // namespace

TEST_F(ServerStable, TheWindowOpensTheServersStableNamingItAndTheLoginInTheTitle) {
    ASSERT_TRUE(createServerStable(m_uri.toStdString()));
    MessageCapture messages;
    MainWindow window(m_uri);
    ASSERT_FALSE(window.startupFailed()) << messages.last().toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavolin \u2014 %1 (postgres@localhost)").arg(m_database));
    // The rest of the start (no backup: the server's administrator keeps those) says nothing.
    ASSERT_NE(window.database(), nullptr);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(window.database()->dialect(), SqlDialect::Postgres);
}

TEST_F(ServerStable, EveryWorkingWindowOpensOnAServerStableAndARationIsSavedThere) {
    ASSERT_TRUE(createServerStable(m_uri.toStdString()));
    std::int64_t id = 0;
    {
        Database db(openPostgres(m_uri.toStdString()));
        id = addHorse(db, {.name = "한라", .number = "0041", .ageMonths = 60, .ration = "0/5;2/1.5;"});
    }
    MessageCapture messages;
    QuestionAnswerer answers({}, Answer::Yes);
    MainWindow window(m_uri);
    ASSERT_FALSE(window.startupFailed()) << messages.last().toStdString();
    window.show();
    for (const auto which : {MainWindow::Window::Feed, MainWindow::Window::Help, MainWindow::Window::Stable,
                             MainWindow::Window::Ration}) {
        window.showWindow(which);
        QApplication::processEvents();
    }
    window.showHorseInRationWindow(id);
    auto* ration = qobject_cast<RationWindow*>(window.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(ration, nullptr);
    EXPECT_EQ(ration->loadedHorseId(), id);
    EXPECT_TRUE(ration->saveRation()) << messages.last().toStdString();
    // Nothing was said but the save's own confirmation.
    EXPECT_EQ(messages.messages(), QStringList{QStringLiteral("정상적으로 저장이 되었습니다.")});
    EXPECT_EQ(rationPositions(*window.database(), id), "0/5;2/1.5;");
    Statement history = window.database()->prepare("SELECT count(*) FROM \"사양이력\" WHERE \"개체\" = ?1");
    history.bind(1, id);
    ASSERT_TRUE(history.step());
    EXPECT_EQ(toInt(history.column(0)), 1);
}

TEST_F(ServerStable, AStableThatCannotBeOpenedEndsTheStartWithAMessageNamingServerDatabaseAndCause) {
    TempDir noServer;
    const QString unreachable = QStringLiteral("postgresql://postgres:geheim@/목장?host=%1")
                                    .arg(QString::fromStdString(noServer.path()));
    const struct {
        QString uri;
        QStringList named;
    } cases[] = {
        // No server behind the socket folder: the folder, the port, the database and libpq's text.
        {unreachable,
         {QStringLiteral("서버의 목장을 열 수 없어 프로그램을 마칩니다."),
          QStringLiteral("서버: 소켓 %1, 포트 5432; 데이터베이스: 목장)")
              .arg(QString::fromStdString(noServer.path().string())),
          QStringLiteral("/.s.PGSQL.5432")}},
        // A server database without a stable is refused as a missing file is.
        {m_uri, {QStringLiteral("목장 자료가 없습니다"), QStringLiteral("--create-data-file")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        MessageCapture messages;
        QElapsedTimer clock;
        clock.start();
        MainWindow window(c.uri);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(window.startupFailed());
        ASSERT_EQ(messages.messages().size(), 1);
        for (const QString& part : c.named)
            EXPECT_TRUE(messages.last().contains(part)) << messages.last().toStdString();
        EXPECT_FALSE(messages.last().contains(QStringLiteral("geheim")));
    }
}

TEST_F(ServerStable, TheCommandLineMakesAndReadsAServerStableAndReportsAnUnreachableOne) {
    TempDir out;
    const QString csv = QString::fromStdString(out.file("feeds.csv"));
    // Not made yet: refused like a missing file.
    ProgramRun run =
        runProgram({QStringLiteral("--database"), m_uri, QStringLiteral("--export-feeds-csv"), csv});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("목장 자료가 없습니다")))
        << run.standardError.toStdString();

    run = runProgram({QStringLiteral("--database"), m_uri, QStringLiteral("--create-data-file")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.contains(QStringLiteral("새 목장을 만들었습니다")));
    run = runProgram({QStringLiteral("--database"), m_uri, QStringLiteral("--create-data-file")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.contains(QStringLiteral("목장이 이미 있습니다")));

    // The same exports as from a file made by the same program.
    const QString file = QString::fromStdString(out.file("horse.db"));
    ASSERT_EQ(runProgram({QStringLiteral("--database"), file, QStringLiteral("--create-data-file")}).exitCode,
              0);
    const QString fileCsv = QString::fromStdString(out.file("file-feeds.csv"));
    for (const auto& [database, target] : {std::pair{m_uri, csv}, std::pair{file, fileCsv}}) {
        run = runProgram(
            {QStringLiteral("--database"), database, QStringLiteral("--export-feeds-csv"), target});
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    }
    EXPECT_FALSE(contents(csv).isEmpty());
    EXPECT_EQ(contents(csv), contents(fileCsv));
    const QString overview = QString::fromStdString(out.file("overview.csv"));
    run = runProgram(
        {QStringLiteral("--database"), m_uri, QStringLiteral("--export-stable-overview"), overview});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    TempDir noServer;
    const QString unreachable = QStringLiteral("postgresql://postgres:geheim@/목장?host=%1")
                                    .arg(QString::fromStdString(noServer.path()));
    for (const QString& option :
         {QStringLiteral("--create-data-file"), QStringLiteral("--export-feeds-csv")}) {
        SCOPED_TRACE(option.toStdString());
        QStringList arguments{QStringLiteral("--database"), unreachable, option};
        if (option != QStringLiteral("--create-data-file"))
            arguments << csv;
        run = runProgram(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(
            run.standardError.contains(QStringLiteral("데이터베이스 서버에 연결할 수 없습니다(서버: 소켓 ")))
            << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(QStringLiteral("데이터베이스: 목장)")));
        EXPECT_FALSE(run.standardError.contains(QStringLiteral("geheim")));
        // A stable on a server is not called a file.
        EXPECT_FALSE(run.standardError.contains(QStringLiteral("데이터 파일")))
            << run.standardError.toStdString();
    }
}

TEST_F(ServerStable, ConnectingToAServerStartsTheProgramOnItWithNoPasswordOnItsCommandLine) {
    ASSERT_TRUE(createServerStable(m_uri.toStdString()));
    TempDir dir;
    MessageCapture messages;
    MainWindow window(QString::fromStdString(dir.file("horse.db")));
    window.show();
    QStringList started;
    MainWindow::setProgramStarter([&](const QStringList& arguments, const QString& password) {
        started = arguments;
        EXPECT_TRUE(password.isEmpty()) << "the test server asks for none";
        return true;
    });

    // A database that does not exist: the dialog says why and stays, until cancelled.
    QString failure;
    withConnectDialog(window, [&](ServerConnectDialog& dialog) {
        type(dialog, socketFolder(), QStringLiteral("없는목장"), QStringLiteral("postgres"));
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("serverConnect")), Qt::LeftButton);
        auto* status = child<QLabel>(&dialog, QStringLiteral("serverStatus"));
        failure = status->isVisible() ? status->text() : QString();
        EXPECT_TRUE(dialog.isVisible());
        saveScreenshot(&dialog, QStringLiteral("server-connect-failed"));
        dialog.reject();
    });
    EXPECT_TRUE(failure.contains(QStringLiteral("데이터베이스 서버에 연결할 수 없습니다")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("없는목장")));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(window.isVisible());

    withConnectDialog(window, [&](ServerConnectDialog& dialog) {
        type(dialog, socketFolder(), m_database, QStringLiteral("postgres"));
        EXPECT_TRUE(child<QLineEdit>(&dialog, QStringLiteral("serverPassword"))->isHidden());
        saveScreenshot(&dialog, QStringLiteral("server-connect"));
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("serverConnect")), Qt::LeftButton);
    });
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], QStringLiteral("--database"));
    // The address the new program gets opens this stable.
    EXPECT_TRUE(started[1].startsWith(QStringLiteral("postgresql://postgres@/%1?").arg(m_database)))
        << started[1].toStdString();
    EXPECT_NO_THROW(openStore(started[1].toStdString()));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ServerStable, APasswordTheServerAsksForIsAskedAndPassedOnlyInTheEnvironment) {
    ASSERT_TRUE(createServerStable(m_uri.toStdString()));
    {
        Database db(openPostgres(m_uri.toStdString()));
        db.exec(std::string("CREATE ROLE ") + PgCluster::kPasswordLogins + " NOLOGIN");
        db.exec(std::string("CREATE ROLE choi LOGIN PASSWORD 'sesame' IN ROLE ") +
                PgCluster::kPasswordLogins + ", tavolin_editor");
    }
    TempDir dir;
    MessageCapture messages;
    MainWindow window(QString::fromStdString(dir.file("horse.db")));
    window.show();
    QStringList started;
    QString passed;
    MainWindow::setProgramStarter([&](const QStringList& arguments, const QString& password) {
        started = arguments;
        passed = password;
        return true;
    });
    QString asked;
    withConnectDialog(window, [&](ServerConnectDialog& dialog) {
        type(dialog, socketFolder(), m_database, QStringLiteral("choi"));
        auto* password = child<QLineEdit>(&dialog, QStringLiteral("serverPassword"));
        EXPECT_TRUE(password->isHidden());
        auto* connect = child<QPushButton>(&dialog, QStringLiteral("serverConnect"));
        QTest::mouseClick(connect, Qt::LeftButton);
        asked = child<QLabel>(&dialog, QStringLiteral("serverStatus"))->text();
        EXPECT_FALSE(password->isHidden());
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(password, QStringLiteral("sesame"));
        saveScreenshot(&dialog, QStringLiteral("server-connect-password"));
        QTest::mouseClick(connect, Qt::LeftButton);
        if (dialog.isVisible()) {
            ADD_FAILURE() << child<QLabel>(&dialog, QStringLiteral("serverStatus"))->text().toStdString();
            dialog.reject();
        }
    });
    EXPECT_TRUE(asked.contains(QStringLiteral("암호를 요구합니다"))) << asked.toStdString();
    EXPECT_EQ(passed, QStringLiteral("sesame"));
    ASSERT_EQ(started.size(), 2);
    EXPECT_FALSE(started.join(QLatin1Char(' ')).contains(QStringLiteral("sesame")));
    EXPECT_TRUE(started[1].contains(QStringLiteral("choi@"))) << started[1].toStdString();
    // The new program finds the password where startProgram puts it.
    qputenv("PGPASSWORD", "sesame");
    EXPECT_NO_THROW(openStore(started[1].toStdString()));
    qunsetenv("PGPASSWORD");
}

TEST_F(ServerStable, ConnectingToAnEmptyDatabaseOffersToMakeTheStable) {
    TempDir dir;
    MessageCapture messages;
    MainWindow window(QString::fromStdString(dir.file("horse.db")));
    window.show();
    bool started = false;
    MainWindow::setProgramStarter([&](const QStringList&, const QString&) { return started = true; });

    for (const Answer answer : {Answer::Cancel, Answer::Yes}) {
        QuestionAnswerer answers({answer});
        withConnectDialog(window, [&](ServerConnectDialog& dialog) {
            type(dialog, socketFolder(), m_database, QStringLiteral("postgres"));
            QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("serverConnect")), Qt::LeftButton);
            if (dialog.isVisible())
                dialog.reject();
        });
        ASSERT_EQ(answers.questions().size(), 1);
        EXPECT_TRUE(answers.questions().front().contains(QStringLiteral("새 목장을 만들까요?")));
        EXPECT_EQ(started, answer == Answer::Yes);
        EXPECT_EQ(serverHoldsStable(m_uri.toStdString()), answer == Answer::Yes);
    }
}
