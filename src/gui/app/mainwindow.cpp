#include "gui/app/mainwindow.h"

#include "core/clock.h"
#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/filelock.h"
#include "core/store/refresh.h"
#include "core/store/schema.h"
#include "gui/app/backgroundarea.h"
#include "gui/app/changewatcher.h"
#include "gui/app/messages.h"
#include "gui/app/serverconnectdialog.h"
#include "gui/app/workingwindow.h"
#include "gui/feeds/feedwindow.h"
#include "gui/help/helpwindow.h"
#include "gui/ration/rationwindow.h"
#include "gui/stable/stablewindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringList>

namespace tavolin {

namespace {

// The saved-ration entries an older file held that no load could read (a feed past the catalogue's end, an
// entry without a number): the move to the current layout leaves them out, and says so once.
QString migrationNotice(const MigrationReport& report) {
    if (report.droppedRationEntries.empty())
        return {};
    QStringList horses;
    for (const auto& dropped : report.droppedRationEntries) {
        QString horse = QString::fromStdString(dropped.name);
        if (!dropped.number.empty())
            horse += QStringLiteral("(마번 %1)").arg(QString::fromStdString(dropped.number));
        horses << QStringLiteral("%1 %2개").arg(horse).arg(dropped.entries);
    }
    return QStringLiteral("저장된 사양 가운데 사료 목록에 없거나 읽을 수 없는 항목은 새 데이터 형식으로 "
                          "옮기지 않았습니다(불러올 때에도 쓰이지 않던 항목입니다).\n해당 개체: %1\n"
                          "옮기기 전의 파일은 오늘의 백업 파일에 있습니다.")
        .arg(horses.join(QStringLiteral(", ")));
}

// "Tavolin — 목장 (kim@서버)": the stable is the server's database, the login is who writes; a server
// reached through a Unix socket runs on this computer.
QString serverTitle(const ServerConnection& connection) {
    const QString host =
        connection.socket ? QStringLiteral("localhost") : QString::fromStdString(connection.host);
    return QStringLiteral("Tavolin \u2014 %1 (%2@%3)")
        .arg(QString::fromStdString(connection.database), QString::fromStdString(connection.user), host);
}

MainWindow::FileChooser& fileChooser() {
    static MainWindow::FileChooser chooser;
    return chooser;
}

MainWindow::ProgramStarter& programStarter() {
    static MainWindow::ProgramStarter starter;
    return starter;
}

QString askForDataFile(QWidget* parent, const QString& currentPath) {
    // Any name is accepted, so that a new file (one per stable) can be started from here too.
    QFileDialog dialog(parent, QStringLiteral("다른 데이터 파일 열기"),
                       isServerLocation(currentPath.toStdString()) ? QDir::homePath()
                                                                   : QFileInfo(currentPath).absolutePath());
    dialog.setObjectName(QStringLiteral("데이터파일선택"));
    // Qt's own dialog, so that it speaks Korean like the rest of the program whatever the desktop's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("데이터 파일 (*.db)"), QStringLiteral("모든 파일 (*)")});
    dialog.setDefaultSuffix(QStringLiteral("db"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("열기"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("취소"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("파일 이름:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("파일 형식:"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("찾는 위치:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool startProgram(const QStringList& arguments, const QString& password) {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(arguments);
    if (!password.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), password);
        process.setProcessEnvironment(environment);
    }
    return process.startDetached();
}

// Why `path` cannot be opened by a new program, or an empty text when it can: the same checks the new
// program makes at start, made here first so that a wrong choice leaves this program open.
QString cannotOpen(const QString& path) {
    FileLock lock(lockPathFor(path.toStdString()), path.toStdString());
    switch (lock.result()) {
    case FileLock::Result::Locked:
        break;
    case FileLock::Result::HeldElsewhere:
        return QStringLiteral("다른 Tavolin 프로그램이 이 데이터 파일을 사용하고 있습니다.");
    case FileLock::Result::Failed:
        return QStringLiteral("이 폴더에는 파일을 만들 수 없습니다.");
    }
    if (!QFileInfo::exists(path))
        return {}; // the new program creates it
    try {
        Database db(path.toStdString(), Database::Mode::ReadOnly);
        validateSchema(db);
    } catch (const StoreError& error) {
        // The new program's start rolls an interrupted write back; the probe here only reads.
        if (error.interruptedWrite())
            return {};
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

void MainWindow::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
}

void MainWindow::setProgramStarter(ProgramStarter starter) {
    programStarter() = std::move(starter);
}

void reportNewDataFile(QWidget* parent, const QString& path) {
    QString text = QStringLiteral("새 데이터 파일을 만들고 기본 사료와 도움말을 넣었습니다.\n\n파일: %1\n\n")
                       .arg(QDir::toNativeSeparators(path));
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!userFolder.isEmpty() && QFileInfo(path).absolutePath() == QDir(userFolder).absolutePath())
        text += QStringLiteral("프로그램 폴더에는 쓸 수 없어(설치된 프로그램) 사용자 폴더에 만들었습니다. ");
    text += QStringLiteral("말 명부, 사료, 사양이 모두 이 파일에 저장됩니다. "
                           "다른 파일은 [파일 → 다른 데이터 파일 열기…]로 엽니다.");
    showMessage(parent, text);
}

MainWindow::MainWindow(const QString& databasePath, QWidget* parent)
    : QMainWindow(parent), m_databasePath(databasePath) {
    setObjectName(QStringLiteral("통합폼"));
    setWindowTitle(QStringLiteral("Tavolin"));

    m_area = new BackgroundArea(this);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);

    struct MenuCommand {
        const char16_t* name;
        const char16_t* caption;
        Window window;
    };
    const MenuCommand commands[] = {
        {u"사양관리", u"사양관리", Window::Ration},
        {u"사료관리", u"사료등록", Window::Feed},
        {u"도움말", u"도움말", Window::Help},
        {u"마사현황", u"마사 현황", Window::Stable},
    };
    for (const auto& command : commands) {
        auto* action = menuBar()->addAction(QString::fromUtf16(command.caption));
        action->setObjectName(QString::fromUtf16(command.name));
        const Window window = command.window;
        connect(action, &QAction::triggered, this, [this, window] { showWindow(window); });
    }

    // The last menu, after the window commands.
    auto* fileMenu = menuBar()->addMenu(QStringLiteral("파일"));
    fileMenu->setObjectName(QStringLiteral("파일메뉴"));
    auto* openOther = fileMenu->addAction(QStringLiteral("다른 데이터 파일 열기…"));
    openOther->setObjectName(QStringLiteral("다른데이터파일열기"));
    connect(openOther, &QAction::triggered, this, &MainWindow::openOtherDataFile);
    auto* connectServer = fileMenu->addAction(QStringLiteral("서버에 연결…"));
    connectServer->setObjectName(QStringLiteral("connectServerAction"));
    connect(connectServer, &QAction::triggered, this, &MainWindow::connectToServer);

    runStartup();
    if (m_startupFailed)
        menuBar()->setEnabled(false);
    setWindowState(windowState() | Qt::WindowMaximized);
}

MainWindow::~MainWindow() {
    delete m_watcher;
    // The working windows refer to the database; they go first.
    for (auto& slot : m_slots)
        delete slot.frame;
}

void MainWindow::runStartup() {
    if (isServerLocation(m_databasePath.toStdString())) {
        openServerStable();
        return;
    }
    // One program per file: a second window on the same file would overwrite the first one's rations.
    m_lock =
        std::make_unique<FileLock>(lockPathFor(m_databasePath.toStdString()), m_databasePath.toStdString());
    if (m_lock->result() != FileLock::Result::Locked) {
        m_startupFailed = true;
        const QString cause =
            m_lock->result() == FileLock::Result::HeldElsewhere
                ? QStringLiteral("다른 Tavolin 프로그램이 이 데이터 파일을 사용하고 있습니다. "
                                 "한 데이터 파일은 한 프로그램에서만 열 수 있습니다.")
                : QStringLiteral("데이터 파일의 폴더에 잠금 파일을 만들 수 없습니다.");
        m_lock.reset();
        showMessage(this,
                    QStringLiteral("데이터 파일을 열 수 없어 프로그램을 마칩니다.\n\n파일: %1\n원인: %2")
                        .arg(m_databasePath, cause));
        return;
    }

    // An older file is backed up here, before it is migrated, so that the backup keeps the file as it was;
    // a current file's backup waits for finishStartup(), which runs before anything is written.
    const auto backupOlderFile = [this](Database& db) {
        if (storedSchemaVersion(db) >= kSchemaVersion)
            return;
        m_backupTaken = true;
        try {
            dailyBackup(db, today());
        } catch (const std::exception& error) {
            m_backupFailure = QString::fromStdString(error.what());
        }
    };
    try {
        MigrationReport migration;
        m_db = openStore(m_databasePath.toStdString(), backupOlderFile, &migration,
                         StoreAccess::ReadOnlyAllowed);
        m_migrationNotice = migrationNotice(migration);
    } catch (const StoreError& error) {
        m_startupFailed = true;
        showMessage(this,
                    QStringLiteral("데이터 파일을 열 수 없어 프로그램을 마칩니다.\n\n파일: %1\n원인: %2")
                        .arg(m_databasePath, QString::fromStdString(error.what())));
        return;
    }
    showAccess();
    // The rest follows the first paint: the paint of the client area queues it.
    m_area->viewport()->installEventFilter(this);
}

void MainWindow::openServerStable() {
    // No lock: several programs work on one server stable at once. No backup beside the program either:
    // the server's data is backed up by its administrator.
    m_backupTaken = true;
    try {
        MigrationReport migration;
        m_db = openStore(m_databasePath.toStdString(), {}, &migration, StoreAccess::ReadOnlyAllowed);
        m_migrationNotice = migrationNotice(migration);
    } catch (const StoreError& error) {
        m_startupFailed = true;
        // A failed connection's cause names the server, the database and libpq's text.
        showMessage(this,
                    QStringLiteral("서버의 목장을 열 수 없어 프로그램을 마칩니다.\n\n주소: %1\n원인: %2")
                        .arg(QString::fromStdString(shownLocation(m_databasePath.toStdString())),
                             QString::fromStdString(error.what())));
        return;
    }
    if (const auto connection = serverConnection(*m_db))
        setWindowTitle(serverTitle(*connection));
    showAccess();
    m_area->viewport()->installEventFilter(this);
}

void MainWindow::showAccess() {
    m_readOnly = m_db->isReadOnly();
    if (!m_readOnly)
        return;
    // A read-only file cannot change, so today's backup of it would only repeat an older one.
    m_backupTaken = true;
    setWindowTitle(windowTitle() + QStringLiteral(" [읽기 전용]"));
    auto* notice =
        new QLabel(isServerLocation(m_databasePath.toStdString())
                       ? QStringLiteral("읽기 전용: 이 로그인은 자료를 볼 수만 있습니다. 등록, 수정, "
                                        "삭제와 저장은 할 수 없고 인쇄와 내보내기는 됩니다.")
                       : QStringLiteral("읽기 전용: 이 데이터 파일에는 쓸 수 없습니다. 등록, 수정, "
                                        "삭제와 저장은 할 수 없고 인쇄와 내보내기는 됩니다."),
                   this);
    notice->setObjectName(QStringLiteral("readOnlyNotice"));
    notice->setStyleSheet(QStringLiteral("color: #8a4b00; font-weight: bold; padding: 2px 6px;"));
    statusBar()->addWidget(notice, 1);
}

Database* MainWindow::database() {
    finishStartup();
    return m_db.get();
}

void MainWindow::finishStartup() {
    if (!m_db || m_startup == Startup::Finished)
        return;
    // Finished before any message is shown: a message box runs the event loop, whose commands call here.
    m_startup = Startup::Finished;
    m_area->viewport()->removeEventFilter(this);

    QStringList messages;
    if (!m_backupTaken) {
        try {
            dailyBackup(*m_db, today());
        } catch (const std::exception& error) {
            m_backupFailure = QString::fromStdString(error.what());
        }
    }
    if (!m_backupFailure.isEmpty()) {
        messages << QStringLiteral("오늘의 백업 파일을 만들지 못했습니다. 프로그램은 계속 쓸 수 있습니다.\n\n"
                                   "백업 폴더: %1\n원인: %2")
                        .arg(QString::fromStdString(backupFolder(m_db->path())), m_backupFailure);
    }

    if (!m_migrationNotice.isEmpty())
        messages << m_migrationNotice;

    // On a read-only stable the stages the calendar moved wait for the next program that may write.
    if (!m_readOnly) {
        try {
            const RefreshResult result = refreshHorseAges(*m_db, today());
            if (!result.skipped.empty()) {
                QStringList numbers;
                for (const auto number : result.skipped)
                    numbers << QString::number(number);
                messages << QStringLiteral(
                                "생년월일이나 분만일이 올바른 날짜가 아닌 개체가 있어 월령과 사양단계를 "
                                "고치지 않았습니다.\n해당 개체 번호: %1\n사양 입력 화면에서 날짜를 고쳐 "
                                "주십시오.")
                                .arg(numbers.join(QStringLiteral(", ")));
            }
            if (!result.stageChanges.empty())
                messages << QString::fromStdString(stageChangesMessage(result.stageChanges));
        } catch (const StoreError& error) {
            messages << QStringLiteral(
                            "월령과 사양단계를 갱신하지 못했습니다. 저장된 자료는 바뀌지 않았습니다.\n\n"
                            "파일: %1\n원인: %2")
                            .arg(m_databasePath, QString::fromStdString(error.what()));
        }
    }

    // Values of the added columns that a hand-edited file may hold: read as unknown, said once here.
    try {
        const UnreadableAddedValues unreadable = findUnreadableAddedValues(*m_db);
        if (!unreadable.empty()) {
            QStringList parts;
            if (!unreadable.feeds.empty()) {
                QStringList names;
                for (const auto& name : unreadable.feeds)
                    names << QString::fromStdString(name);
                parts << QStringLiteral("사료: %1").arg(names.join(QStringLiteral(", ")));
            }
            if (!unreadable.horses.empty()) {
                QStringList numbers;
                for (const auto number : unreadable.horses)
                    numbers << QString::number(number);
                parts << QStringLiteral("개체 번호: %1").arg(numbers.join(QStringLiteral(", ")));
            }
            messages << QStringLiteral(
                            "건물·전분·단가·미분석 성분이나 체중·급여횟수·성별 칸에 읽을 수 없는 값이 "
                            "있어 모름(급여횟수는 2회)으로 보고 계산합니다. 저장된 값은 그대로 "
                            "두었습니다.\n%1\n사료 등록 화면이나 사양 입력 화면에서 고쳐 주십시오.")
                            .arg(parts.join(QStringLiteral("\n")));
        }
    } catch (const StoreError&) {
        // Reading failed: the windows report the store's error when they read the same records.
    }

    watchOtherPrograms();
    for (const QString& message : messages)
        showMessage(this, message);
}

void MainWindow::watchOtherPrograms() {
    if (!isServerLocation(m_databasePath.toStdString()))
        return;
    try {
        m_watcher = new ChangeWatcher(m_databasePath.toStdString(), *m_db, this);
    } catch (const StoreError&) {
        // Without it the windows show the others' work when they are next opened or searched.
        return;
    }
    connect(m_watcher, &ChangeWatcher::changedElsewhere, this, &MainWindow::showChangesElsewhere);
}

void MainWindow::showChangesElsewhere(const ChangesElsewhere& changes) {
    // A hidden feed or overview window reads the records again when it is next shown.
    const auto shown = [this](Window which) {
        const Slot& slot = m_slots[static_cast<std::size_t>(which)];
        return slot.window && slot.displayed && slot.frame->isVisible();
    };
    if (shown(Window::Feed) && changes.feeds)
        qobject_cast<FeedWindow*>(workingWindow(Window::Feed))->refreshGrid();
    if (shown(Window::Stable))
        qobject_cast<StableWindow*>(workingWindow(Window::Stable))->refresh();
    const Slot& ration = m_slots[static_cast<std::size_t>(Window::Ration)];
    if (ration.window && ration.displayed)
        qobject_cast<RationWindow*>(ration.window)
            ->showChangesElsewhere(changes.feeds, changes.horses, changes.anyHorse);
}

MainWindow::Slot& MainWindow::ensureCreated(Window which) {
    Slot& slot = m_slots[static_cast<std::size_t>(which)];
    if (slot.window)
        return slot;
    finishStartup();
    switch (which) {
    case Window::Ration:
        slot.window = new RationWindow(*m_db);
        break;
    case Window::Feed:
        slot.window = new FeedWindow(*m_db);
        break;
    case Window::Help:
        slot.window = new HelpWindow(*m_db);
        break;
    case Window::Stable: {
        auto* stable = new StableWindow(*m_db);
        connect(stable, &StableWindow::horseRequested, this,
                [this](std::int64_t id) { showHorseInRationWindow(id); });
        slot.window = stable;
        break;
    }
    }
    slot.window->setReadOnly(m_readOnly);
    slot.frame = m_area->addSubWindow(slot.window);
    slot.frame->setObjectName(slot.window->objectName() + QStringLiteral("_frame"));
    slot.frame->setWindowTitle(slot.window->windowTitle());
    slot.frame->installEventFilter(this);
    slot.frame->hide();
    return slot;
}

WorkingWindow* MainWindow::workingWindow(Window which) const {
    return m_slots[static_cast<std::size_t>(which)].window;
}

void MainWindow::hideWindow(Window which) {
    Slot& slot = ensureCreated(which);
    slot.frame->hide();
    if (m_active == slot.window)
        m_active = nullptr;
}

void MainWindow::showWindow(Window which) {
    if (!m_db)
        return;
    Slot& slot = ensureCreated(which);
    if (m_active == slot.window && slot.frame->isVisible())
        return; // already the active window: nothing happens
    for (Window other : {Window::Ration, Window::Feed, Window::Help, Window::Stable})
        if (other != which)
            hideWindow(other);

    slot.frame->showMaximized();
    m_area->setActiveSubWindow(slot.frame);
    if (!slot.displayed) {
        slot.displayed = true;
        slot.window->firstDisplay();
    }
    m_active = slot.window;
    slot.window->activate();
}

void MainWindow::showHorseInRationWindow(std::int64_t id) {
    showWindow(Window::Ration);
    if (auto* ration = qobject_cast<RationWindow*>(workingWindow(Window::Ration)))
        ration->loadHorseRecord(id);
}

void MainWindow::openOtherDataFile() {
    const QString chosen =
        fileChooser() ? fileChooser()(this, m_databasePath) : askForDataFile(this, m_databasePath);
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const QFileInfo current(m_databasePath);
    if (path == current.absoluteFilePath() ||
        (current.exists() && QFileInfo(path).canonicalFilePath() == current.canonicalFilePath())) {
        showMessage(this, QStringLiteral("이미 열려 있는 데이터 파일입니다.\n\n파일: %1").arg(path));
        return;
    }
    const QString cause = cannotOpen(path);
    if (!cause.isEmpty()) {
        showMessage(this, QStringLiteral("이 데이터 파일은 열 수 없습니다. 지금 파일을 계속 씁니다.\n\n"
                                         "파일: %1\n원인: %2")
                              .arg(path, cause));
        return;
    }
    // A ration not yet saved is asked about before the other program starts, so that 취소 leaves one
    // program open, on this file.
    if (!workingWindowsMayClose())
        return;
    const QStringList arguments{QStringLiteral("--database"), path};
    const bool started = programStarter() ? programStarter()(arguments, {}) : startProgram(arguments, {});
    if (!started) {
        showMessage(this, QStringLiteral("새 프로그램을 시작하지 못했습니다. 지금 파일을 계속 씁니다.\n\n"
                                         "파일: %1")
                              .arg(path));
        return;
    }
    m_closeAgreed = true;
    close();
}

void MainWindow::connectToServer() {
    ServerConnectDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString uri = dialog.uri();
    if (uri == m_databasePath) {
        showMessage(this, QStringLiteral("이미 열려 있는 목장입니다.\n\n주소: %1").arg(uri));
        return;
    }
    if (!workingWindowsMayClose())
        return;
    const QStringList arguments{QStringLiteral("--database"), uri};
    const QString password = dialog.password();
    const bool started =
        programStarter() ? programStarter()(arguments, password) : startProgram(arguments, password);
    if (!started) {
        showMessage(this, QStringLiteral("새 프로그램을 시작하지 못했습니다. 지금 목장을 계속 씁니다.\n\n"
                                         "주소: %1")
                              .arg(uri));
        return;
    }
    m_closeAgreed = true;
    close();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The client area's first paint: the deferred start-up runs once this paint has reached the screen.
    if (event->type() == QEvent::Paint && m_area && watched == m_area->viewport() &&
        m_startup == Startup::Pending) {
        m_startup = Startup::Queued;
        QMetaObject::invokeMethod(this, &MainWindow::finishStartup, Qt::QueuedConnection);
    }
    // A working window's own close box only hides it; it keeps its state for the next menu command.
    if (event->type() == QEvent::Close) {
        for (auto& slot : m_slots) {
            if (slot.frame == watched) {
                event->ignore();
                slot.frame->hide();
                if (m_active == slot.window)
                    m_active = nullptr;
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::workingWindowsMayClose() {
    for (const auto& slot : m_slots) {
        if (slot.window && slot.displayed && !slot.window->mayClose())
            return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closeAgreed && !workingWindowsMayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace tavolin
