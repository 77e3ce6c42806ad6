#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/filelock.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "gui/app/workingwindow.h"
#include "gui/feeds/feedwindow.h"
#include "gui/ration/rationwindow.h"
#include "support/guisupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Counts activations of each working window by watching which becomes active.
struct Frame {
    TempDir dir;
    MessageCapture messages;
    std::unique_ptr<MainWindow> window;
    Frame() { window = std::make_unique<MainWindow>(QString::fromStdString(dir.file("horse.db"))); }
    QAction* menu(const char16_t* name) { return child<QAction>(window.get(), QString::fromUtf16(name)); }
    QWidget* visibleWorkingWindow() {
        QWidget* visible = nullptr;
        for (const char16_t* name : {u"사양입력", u"사료입력", u"헬프", u"마사현황"}) {
            auto* w = window->findChild<WorkingWindow*>(QString::fromUtf16(name));
            if (w && w->parentWidget() && w->parentWidget()->isVisible()) {
                EXPECT_EQ(visible, nullptr) << "two working windows visible";
                visible = w;
            }
        }
        return visible;
    }
};

} // namespace

TEST(MainWindow, OpensWithCaptionMenusAndNoWorkingWindow) {
    Frame frame;
    ASSERT_FALSE(frame.window->startupFailed());
    EXPECT_TRUE(frame.messages.messages().isEmpty());
    EXPECT_EQ(frame.window->objectName(), QStringLiteral("통합폼"));
    EXPECT_EQ(frame.window->windowTitle(), QStringLiteral("Tavolin"));
    EXPECT_TRUE(frame.window->windowState() & Qt::WindowMaximized);

    // The four window commands, then the small file menu.
    const auto actions = frame.window->menuBar()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("사양관리"));
    EXPECT_EQ(actions[0]->text(), QStringLiteral("사양관리"));
    EXPECT_EQ(actions[1]->objectName(), QStringLiteral("사료관리"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("사료등록"));
    EXPECT_EQ(actions[2]->objectName(), QStringLiteral("도움말"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("도움말"));
    EXPECT_EQ(actions[3]->objectName(), QStringLiteral("마사현황"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("마사 현황"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(actions[i]->menu(), nullptr);
    EXPECT_EQ(actions[4]->text(), QStringLiteral("파일"));
    ASSERT_NE(actions[4]->menu(), nullptr);
    const auto fileCommands = actions[4]->menu()->actions();
    ASSERT_EQ(fileCommands.size(), 2);
    EXPECT_EQ(fileCommands[0]->objectName(), QStringLiteral("다른데이터파일열기"));
    EXPECT_EQ(fileCommands[0]->text(), QStringLiteral("다른 데이터 파일 열기…"));
    EXPECT_EQ(fileCommands[1]->objectName(), QStringLiteral("connectServerAction"));
    EXPECT_EQ(fileCommands[1]->text(), QStringLiteral("서버에 연결…"));
    EXPECT_EQ(frame.visibleWorkingWindow(), nullptr);
}

TEST(MainWindow, MenusShowOneWindowAtATimeAndKeepThem) {
    Frame frame;
    frame.window->resize(1280, 800);
    frame.window->show();
    saveScreenshot(frame.window.get(), QStringLiteral("mainwindow"));
    const struct {
        const char16_t* menu;
        const char16_t* window;
        const char16_t* caption;
    } steps[] = {
        {u"사양관리", u"사양입력", u"사양 입력"},
        {u"사료관리", u"사료입력", u"사료 등록"},
        {u"도움말", u"헬프", u"Tavolin 도움말"},
        {u"사양관리", u"사양입력", u"사양 입력"},
    };
    QWidget* firstRation = nullptr;
    for (const auto& step : steps) {
        SCOPED_TRACE(QString::fromUtf16(step.menu).toStdString());
        frame.menu(step.menu)->trigger();
        QWidget* visible = frame.visibleWorkingWindow();
        ASSERT_NE(visible, nullptr);
        EXPECT_EQ(visible->objectName(), QString::fromUtf16(step.window));
        EXPECT_EQ(visible->windowTitle(), QString::fromUtf16(step.caption));
        EXPECT_TRUE(visible->parentWidget()->isMaximized());
        if (visible->objectName() == QStringLiteral("사양입력")) {
            if (!firstRation)
                firstRation = visible;
            EXPECT_EQ(visible, firstRation) << "the window is kept, not made anew";
        }
        saveScreenshot(frame.window.get(), QStringLiteral("mainwindow-") + visible->objectName());
    }
}

TEST(MainWindow, ChoosingTheActiveWindowAgainChangesNothing) {
    Frame frame;
    addFeed(*frame.window->database(), "우리 귀리", 2, 3.2);
    frame.window->show();
    frame.menu(u"사료관리")->trigger();
    auto* feed = qobject_cast<FeedWindow*>(frame.window->workingWindow(MainWindow::Window::Feed));
    ASSERT_NE(feed, nullptr);
    // The editor holds a feed and an edit not yet written: choosing the window again must keep both (an
    // activation would empty the editor's edit, choose roughage and load the stored values again).
    child<QLineEdit>(feed, QStringLiteral("Text1"))->setText(QStringLiteral("우리 귀리"));
    feed->searchFeed();
    ASSERT_EQ(feed->mode(), FeedEditorMode::Editable);
    auto* energy = child<QLineEdit>(feed, QStringLiteral("Text3_0"));
    energy->setText(QStringLiteral("9.99"));
    child<QRadioButton>(feed, QStringLiteral("Option1_2"))->setChecked(true);

    frame.menu(u"사료관리")->trigger();
    EXPECT_EQ(frame.visibleWorkingWindow(), feed);
    EXPECT_EQ(feed->mode(), FeedEditorMode::Editable);
    EXPECT_EQ(energy->text(), QStringLiteral("9.99"));
    EXPECT_TRUE(child<QRadioButton>(feed, QStringLiteral("Option1_2"))->isChecked());
    EXPECT_EQ(child<QLineEdit>(feed, QStringLiteral("Text1"))->text(), QStringLiteral("우리 귀리"));

    // Coming back from another window is an activation: the feed is looked up again, the edit is gone.
    frame.menu(u"도움말")->trigger();
    frame.menu(u"사료관리")->trigger();
    EXPECT_EQ(frame.visibleWorkingWindow(), feed);
    EXPECT_TRUE(child<QRadioButton>(feed, QStringLiteral("Option1_1"))->isChecked());
    EXPECT_EQ(energy->text(), QStringLiteral("3.20"));
}

TEST(MainWindow, OwnCloseBoxOnlyHidesTheWindow) {
    Frame frame;
    frame.window->show();
    frame.menu(u"사양관리")->trigger();
    auto* ration = frame.window->workingWindow(MainWindow::Window::Ration);
    ration->parentWidget()->close();
    EXPECT_EQ(frame.visibleWorkingWindow(), nullptr);
    frame.menu(u"사양관리")->trigger();
    EXPECT_EQ(frame.visibleWorkingWindow(), ration);
}

TEST(MainWindow, UnusableFileEndsWithAMessageNamingIt) {
    TempDir dir;
    const std::string path = dir.file("broken.db");
    std::ofstream(path) << std::string(4096, 'x');
    MessageCapture messages;
    MainWindow window(QString::fromStdString(path));
    EXPECT_TRUE(window.startupFailed());
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.last().contains(QString::fromStdString(path)));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("SQLite 데이터베이스 파일이 아닙니다")));
    EXPECT_EQ(std::filesystem::file_size(path), 4096u);
}

TEST(MainWindow, StartupRefreshRunsOnTheFile) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    {
        MessageCapture messages;
        MainWindow first(QString::fromStdString(path));
        ASSERT_FALSE(first.startupFailed());
        addHorse(*first.database(), {.name = "가", .birth = "2020-01-01", .status = 2});
        addHorse(*first.database(), {.name = "나", .birth = "엉터리", .status = 2});
    }
    FixedToday fixed(2026, 12, 13);
    MessageCapture messages;
    MainWindow window(QString::fromStdString(path));
    Statement horses = window.database()->prepare("SELECT \"월령\", \"말상태\" FROM \"개체\" ORDER BY rowid");
    ASSERT_TRUE(horses.step());
    EXPECT_EQ(toInt(horses.column(0)), 84);
    EXPECT_EQ(toInt(horses.column(1)), 0);
    // The unreadable date, then the stage the calendar moved, said once.
    ASSERT_EQ(messages.messages().size(), 2);
    EXPECT_TRUE(messages.messages()[0].contains(QStringLiteral("번호: 2")));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("번호 1, 마명 가: 육성마 → 휴양마")))
        << messages.last().toStdString();
}

TEST(MainWindow, SecondProgramOnTheSameFileEndsWithoutTouchingIt) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("horse.db"));
    MessageCapture messages;
    {
        MainWindow first(path);
        ASSERT_FALSE(first.startupFailed());
        addHorse(*first.database(), {.name = "가"});
    }
    const auto before = std::filesystem::last_write_time(dir.file("horse.db"));
    const auto size = std::filesystem::file_size(dir.file("horse.db"));

    // The first program runs in another process and holds the file.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t firstProgram = fork();
    ASSERT_GE(firstProgram, 0);
    if (firstProgram == 0) {
        alarm(30); // never outlives a failed test
        FileLock lock(lockPathFor(path.toStdString()));
        const char answer = lock.result() == FileLock::Result::Locked ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    struct EndFirstProgram {
        pid_t pid;
        ~EndFirstProgram() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } endFirstProgram{firstProgram};
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    {
        MainWindow second(path);
        EXPECT_TRUE(second.startupFailed());
        EXPECT_EQ(second.database(), nullptr);
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_TRUE(
            messages.last().contains(QStringLiteral("다른 Tavolin 프로그램이 이 데이터 파일을 사용하고")));
        EXPECT_TRUE(messages.last().contains(path));
    }
    EXPECT_EQ(std::filesystem::last_write_time(dir.file("horse.db")), before);
    EXPECT_EQ(std::filesystem::file_size(dir.file("horse.db")), size);

    // Once the first program has ended (even without cleaning up), the file opens again.
    kill(firstProgram, SIGKILL);
    waitpid(firstProgram, nullptr, 0);
    endFirstProgram.pid = 0;
    messages.clear();
    MainWindow third(path);
    EXPECT_FALSE(third.startupFailed());
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST(MainWindow, StartupKeepsADailyBackupBesideTheFile) {
    TempDir dir;
    MessageCapture messages;
    {
        FixedToday fixed(2026, 12, 12);
        MainWindow window(QString::fromStdString(dir.file("horse.db")));
        ASSERT_FALSE(window.startupFailed());
        window.finishStartup();
    }
    FixedToday fixed(2026, 12, 13);
    MainWindow window(QString::fromStdString(dir.file("horse.db")));
    window.finishStartup();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "horse-backups" / "horse-2026-12-12.db"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "horse-backups" / "horse-2026-12-13.db"));
    EXPECT_TRUE(messages.messages().isEmpty());
}

namespace {

// A file last opened on 12 December holding a growing horse the calendar moves on the 13th (it turns 25
// months old and rests) with a stale stored 월령, and a resting one it leaves alone.
struct YesterdaysFile {
    TempDir dir;
    std::string path = dir.file("horse.db");
    std::int64_t yearling = 0;
    std::int64_t adult = 0;
    YesterdaysFile() {
        FixedToday yesterday(2026, 12, 12);
        MessageCapture messages;
        MainWindow first(QString::fromStdString(path));
        Database& db = *first.database();
        yearling = addHorse(db, {.name = "한라", .birth = "2024-12-31", .ageMonths = 3, .status = 2});
        adult = addHorse(
            db, {.name = "백록", .birth = "2015-05-05", .ageMonths = 7, .status = 0, .ration = "0/5;"});
    }
    std::string todaysBackup() const { return backupFolder(path) + "/horse-2026-12-13.db"; }
};

std::string storedStatus(const std::string& path, std::int64_t id) {
    Database db(path, Database::Mode::ReadOnly);
    return horseColumn(db, id, "말상태");
}

} // namespace

// The first start of a day: the window opens on the file as it is; once it has been painted, today's backup
// is taken (holding the records as they were), then the stage the calendar moved is written and said once.
TEST(MainWindow, TheDayStartsAfterTheFirstPaintWithTheBackupBeforeAnyWrite) {
    YesterdaysFile file;
    FixedToday fixed(2026, 12, 13);
    MessageCapture messages;
    MainWindow window(QString::fromStdString(file.path));
    ASSERT_FALSE(window.startupFailed());
    EXPECT_FALSE(window.startupFinished());
    EXPECT_FALSE(std::filesystem::exists(file.todaysBackup()));
    EXPECT_EQ(storedStatus(file.path, file.yearling), "2");
    EXPECT_TRUE(messages.messages().isEmpty());

    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.startupFinished(); }, 5000));
    ASSERT_TRUE(std::filesystem::exists(file.todaysBackup()));
    EXPECT_EQ(storedStatus(file.todaysBackup(), file.yearling), "2");
    EXPECT_EQ(storedStatus(file.path, file.yearling), "0");
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("번호 1, 마명 한라: 육성마 → 휴양마")));

    // Said once: later paints, commands and calls do not run the start again.
    window.update();
    QTest::qWait(50);
    window.finishStartup();
    window.showWindow(MainWindow::Window::Ration);
    EXPECT_EQ(messages.messages().size(), 1);
}

// A command given before the window was ever painted (a test, another program driving the window) runs the
// start first: the backup is there, and the ration window loads the horse at its moved stage and at the age
// its birth date gives, not the stale stored one.
TEST(MainWindow, ACommandBeforeTheFirstPaintSeesTheRecordsOfToday) {
    YesterdaysFile file;
    FixedToday fixed(2026, 12, 13);
    MessageCapture messages;
    MainWindow window(QString::fromStdString(file.path));
    window.showHorseInRationWindow(file.yearling);
    EXPECT_TRUE(window.startupFinished());
    EXPECT_EQ(storedStatus(file.todaysBackup(), file.yearling), "2");
    auto* ration = qobject_cast<RationWindow*>(window.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(ration, nullptr);
    ASSERT_EQ(ration->loadedHorseId(), file.yearling);
    EXPECT_EQ(ration->stage(), 0);
    EXPECT_EQ(ration->ageMonths(), 25);
    window.showHorseInRationWindow(file.adult);
    EXPECT_EQ(ration->ageMonths(), 140);
    EXPECT_EQ(messages.messages().size(), 1); // the start's, once
    // 사양등록 keeps that age with the ration.
    ASSERT_TRUE(ration->saveRation());
    Statement history = window.database()->prepare("SELECT \"월령\" FROM \"사양이력\" WHERE \"개체\" = ?1");
    history.bind(1, file.adult);
    ASSERT_TRUE(history.step());
    EXPECT_EQ(toInt(history.column(0)), 140);
}

TEST(MainWindow, TwoPathsToOneFileShareOneLock) {
    TempDir dir;
    const QString real = QString::fromStdString(dir.file("horse.db"));
    std::filesystem::create_directories(dir.path() / "elsewhere");
    const auto link = dir.path() / "elsewhere" / "link.db";
    MessageCapture messages;
    MainWindow first(real);
    ASSERT_FALSE(first.startupFailed());
    std::filesystem::create_symlink(dir.file("horse.db"), link);

    MainWindow second(QString::fromStdString(link.string()));
    EXPECT_TRUE(second.startupFailed());
    EXPECT_EQ(second.database(), nullptr);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(
        messages.last().contains(QStringLiteral("다른 Tavolin 프로그램이 이 데이터 파일을 사용하고")));
}

// A backup that cannot be made is said once, and the program goes on with the file.
TEST(MainWindow, ABlockedBackupFolderIsAMessageAndTheProgramGoesOn) {
    TempDir dir;
    std::ofstream(dir.path() / "horse-backups") << "not a folder";
    MessageCapture messages;
    MainWindow window(QString::fromStdString(dir.file("horse.db")));
    EXPECT_FALSE(window.startupFailed());
    ASSERT_NE(window.database(), nullptr);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("오늘의 백업 파일을 만들지 못했습니다")));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("horse-backups")));
    window.showWindow(MainWindow::Window::Ration);
    EXPECT_NE(window.workingWindow(MainWindow::Window::Ration), nullptr);
}

TEST(MainWindow, ABackupThatCannotBeCheckedIsAMessageNotAnEnd) {
    TempDir dir;
    {
        // The day before, whatever the machine's date: the next start is then the first of its day.
        FixedToday dayBefore(2026, 12, 13);
        MessageCapture messages;
        MainWindow first(QString::fromStdString(dir.file("horse.db")));
        ASSERT_FALSE(first.startupFailed());
        first.finishStartup();
    }
    FixedToday fixed(2026, 12, 14);
    const auto loop = dir.path() / "horse-backups" / "horse-2026-12-14.db";
    std::filesystem::create_symlink(loop.filename(), loop);
    MessageCapture messages;
    MainWindow window(QString::fromStdString(dir.file("horse.db")));
    EXPECT_FALSE(window.startupFailed());
    window.finishStartup();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("오늘의 백업 파일을 만들지 못했습니다")));
}

namespace {

// Replaces the file question and the start of a new program for one test.
struct OpenOtherSeams {
    QString answer;
    int questions = 0;
    QString currentPathAsked;
    bool startSucceeds = true;
    QList<QStringList> starts;
    OpenOtherSeams() {
        MainWindow::setFileChooser([this](QWidget*, const QString& current) {
            ++questions;
            currentPathAsked = current;
            return answer;
        });
        MainWindow::setProgramStarter([this](const QStringList& arguments, const QString&) {
            starts << arguments;
            return startSucceeds;
        });
    }
    ~OpenOtherSeams() {
        MainWindow::setFileChooser({});
        MainWindow::setProgramStarter({});
    }
};

} // namespace

TEST(MainWindow, OpenOtherDataFileStartsANewProgramOnItAndCloses) {
    Frame frame;
    frame.window->show();
    OpenOtherSeams seams;
    QAction* command = frame.menu(u"다른데이터파일열기");
    ASSERT_NE(command, nullptr);

    // An existing data file of another stable, and a new name: both start a new program on the file.
    const QString other = QString::fromStdString(frame.dir.file("other.db"));
    { openStore(other.toStdString()); }
    for (const QString& chosen : {other, QString::fromStdString(frame.dir.file("new-stable.db"))}) {
        SCOPED_TRACE(chosen.toStdString());
        frame.window->show();
        seams.answer = chosen;
        seams.starts.clear();
        command->trigger();
        EXPECT_EQ(seams.currentPathAsked, frame.window->databasePath());
        ASSERT_EQ(seams.starts.size(), 1);
        EXPECT_EQ(seams.starts[0], (QStringList{QStringLiteral("--database"), chosen}));
        EXPECT_FALSE(frame.window->isVisible()) << "this program closes";
        EXPECT_TRUE(frame.messages.messages().isEmpty()) << frame.messages.last().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(frame.dir.file("new-stable.db"))))
        << "the new program makes the file, with its own start-up checks";
}

TEST(MainWindow, OpenOtherDataFileKeepsThisProgramWhenTheChoiceCannotBeUsed) {
    Frame frame;
    frame.window->show();
    OpenOtherSeams seams;
    QAction* command = frame.menu(u"다른데이터파일열기");
    ASSERT_NE(command, nullptr);

    const QString notADatabase = QString::fromStdString(frame.dir.file("notes.db"));
    { std::ofstream(notADatabase.toStdString()) << "not a database\n"; }
    const QString inUse = QString::fromStdString(frame.dir.file("in-use.db"));
    { openStore(inUse.toStdString()); }
    FileLock otherProgram(lockPathFor(inUse.toStdString()));
    ASSERT_EQ(otherProgram.result(), FileLock::Result::Locked);
    // Another path to the file in use: the lock follows the real file.
    const QString linkToInUse = QString::fromStdString(frame.dir.file("link-to-in-use.db"));
    std::filesystem::create_symlink(inUse.toStdString(), linkToInUse.toStdString());

    const struct {
        QString chosen;
        bool startSucceeds;
        const char16_t* message; // empty: no message
    } cases[] = {
        {QString(), true, u""}, // the question cancelled
        {frame.window->databasePath(), true, u"이미 열려 있는 데이터 파일입니다"},
        {notADatabase, true, u"이 데이터 파일은 열 수 없습니다"},
        {inUse, true, u"다른 Tavolin 프로그램이 이 데이터 파일을 사용하고 있습니다"},
        {linkToInUse, true, u"다른 Tavolin 프로그램이 이 데이터 파일을 사용하고 있습니다"},
        {QString::fromStdString(frame.dir.file("fine.db")), false, u"새 프로그램을 시작하지 못했습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        frame.messages.clear();
        seams.answer = c.chosen;
        seams.startSucceeds = c.startSucceeds;
        seams.starts.clear();
        command->trigger();
        EXPECT_TRUE(frame.window->isVisible()) << "this program stays open";
        EXPECT_EQ(seams.starts.size(), c.startSucceeds ? 0 : 1);
        const QString expected = QString::fromUtf16(c.message);
        if (expected.isEmpty()) {
            EXPECT_TRUE(frame.messages.messages().isEmpty());
        } else {
            ASSERT_EQ(frame.messages.messages().size(), 1);
            EXPECT_TRUE(frame.messages.last().contains(expected)) << frame.messages.last().toStdString();
        }
    }
    // The program's own file is still usable: its lock was not given up by the checks.
    FileLock again((frame.window->databasePath() + QStringLiteral(".lock")).toStdString());
    EXPECT_EQ(again.result(), FileLock::Result::HeldElsewhere);
}

TEST(MainWindow, NewDataFileMessageNamesTheFileAndTheUserFolder) {
    MessageCapture messages;
    TempDir dir;
    const QString besideProgram = QString::fromStdString(dir.file("horse.db"));
    reportNewDataFile(nullptr, besideProgram);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.last().contains(besideProgram));
    EXPECT_FALSE(messages.last().contains(QStringLiteral("사용자 폴더")));

    const QString userFile = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                 .filePath(QStringLiteral("horse.db"));
    reportNewDataFile(nullptr, userFile);
    ASSERT_EQ(messages.messages().size(), 2);
    EXPECT_TRUE(messages.last().contains(userFile));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("사용자 폴더에 만들었습니다")));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("다른 데이터 파일 열기")));
}

TEST(MainWindow, OpenOtherDataFileAsksWithAKoreanFileDialog) {
    Frame frame;
    frame.window->show();
    MainWindow::setProgramStarter([](const QStringList&, const QString&) {
        ADD_FAILURE() << "nothing is started when the dialog is cancelled";
        return false;
    });
    // The dialog is closed as soon as it is up; the timer keeps looking so that the test cannot hang.
    QString title;
    QStringList buttons;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            EXPECT_EQ(dialog->objectName(), QStringLiteral("데이터파일선택"));
            title = dialog->windowTitle();
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible())
                    buttons << button->text();
            dialog->resize(760, 460);
            saveScreenshot(dialog, QStringLiteral("mainwindow-open-other-file"));
            dialog->reject();
        }
    });
    closer.start(50);
    frame.window->openOtherDataFile();
    closer.stop();
    MainWindow::setProgramStarter({});

    EXPECT_EQ(title, QStringLiteral("다른 데이터 파일 열기"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("열기"))) << buttons.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("취소"))) << buttons.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(frame.window->isVisible());
}
