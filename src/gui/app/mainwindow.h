#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QMdiSubWindow;

namespace tavolin {

class BackgroundArea;
class ChangeWatcher;
struct ChangesElsewhere;
class Database;
class FileLock;
class WorkingWindow;

// The frame: menu bar, client area and the four working windows, one visible at a time. Beside the four
// window commands the menu bar has a small "파일" menu to open another data file.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum class Window { Ration = 0, Feed = 1, Help = 2, Stable = 3 };

    // Opens the database at `databasePath` (an older file is backed up first, then migrated). When the file
    // cannot be used a message names it and the cause, and startupFailed() is true. The rest of the start
    // waits for finishStartup().
    explicit MainWindow(const QString& databasePath, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool startupFailed() const { return m_startupFailed; }
    // The stable could be opened but not written (a login with only the reader's rights, a data file the
    // user may not write): every working window is read-only, a line under the windows says so, and the
    // start writes nothing (no refresh of the stages, no backup of a file that cannot change).
    bool isReadOnly() const { return m_readOnly; }
    const QString& databasePath() const { return m_databasePath; }
    // The open store, once finishStartup() has run (it runs here when it has not yet); null when the start
    // failed.
    Database* database();

    // The start-up work that need not hold up the first paint: today's backup (unless the migration took
    // it), the refresh of the stages the calendar moved, and the start-up messages. Runs once, at the first
    // event-loop turn after the window is first painted, or before that when database() or a window
    // command needs the records; no record is read or written for the user before it, so the backup always
    // comes first.
    void finishStartup();
    bool startupFinished() const { return m_startup == Startup::Finished; }

    // The menu commands: hide the other windows, then show this one (created on first use).
    void showWindow(Window which);
    // The window if it has been created.
    WorkingWindow* workingWindow(Window which) const;

    // 파일 → 다른 데이터 파일 열기…: asks for a file, checks that it can be opened, then starts a new
    // program on it (with --database, so the new one runs every start-up check itself) and closes this one.
    // Nothing changes when the question is cancelled or the file cannot be used.
    void openOtherDataFile();

    // 파일 → 서버에 연결…: asks for a server stable (ServerConnectDialog, which tries the connection), then
    // starts a new program on it as openOtherDataFile() does and closes this one. A password the server
    // asked for goes to the new program in its environment (PGPASSWORD, which libpq reads), never on its
    // command line, where every user of the computer could read it.
    void connectToServer();

    // Shows the ration window with the horse `id` loaded (the overview's double-click).
    void showHorseInRationWindow(std::int64_t id);

    // Test seams: the file question (given the current file; an empty answer cancels) and the start of a
    // new program with `arguments` and, when not empty, `password` as its PGPASSWORD (false when it could
    // not be started). Empty functions restore the file dialog and a detached process of this program.
    using FileChooser = std::function<QString(QWidget* parent, const QString& currentPath)>;
    using ProgramStarter = std::function<bool(const QStringList& arguments, const QString& password)>;
    static void setFileChooser(FileChooser chooser);
    static void setProgramStarter(ProgramStarter starter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The program closes only when every working window lets it (a ration not yet saved asks first).
    void closeEvent(QCloseEvent* event) override;

private:
    struct Slot {
        WorkingWindow* window = nullptr;
        QMdiSubWindow* frame = nullptr;
        bool displayed = false;
    };

    enum class Startup { Pending, Queued, Finished };

    void runStartup();
    // On a server stable: starts listening for the other programs' writes, which the windows then show.
    void watchOtherPrograms();
    void showChangesElsewhere(const ChangesElsewhere& changes);
    // runStartup() for a stable on a server (m_databasePath a connection URI).
    void openServerStable();
    // After the store opened: the read-only line when it may not be written.
    void showAccess();
    // Asks every working window whether the program may close (a ration not yet saved asks first).
    bool workingWindowsMayClose();
    Slot& ensureCreated(Window which);
    void hideWindow(Window which);

    QString m_databasePath;
    std::unique_ptr<FileLock> m_lock;
    std::unique_ptr<Database> m_db;
    BackgroundArea* m_area = nullptr;
    ChangeWatcher* m_watcher = nullptr;
    std::array<Slot, 4> m_slots;
    WorkingWindow* m_active = nullptr;
    bool m_startupFailed = false;
    bool m_readOnly = false;
    Startup m_startup = Startup::Pending;
    bool m_backupTaken = false; // before the migration of an older file
    QString m_backupFailure;    // why that backup could not be made
    QString m_migrationNotice;  // what the migration of an older file left out, said once after the paint
    bool m_closeAgreed = false; // the windows were asked already (another data file is being opened)
};

// Tells the user that a new data file was made at `path` and where it lives (the program folder or, for an
// installed program, the user's folder).
void reportNewDataFile(QWidget* parent, const QString& path);

} // namespace tavolin
