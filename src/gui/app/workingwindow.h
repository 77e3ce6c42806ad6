#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace tavolin {

class Database;

// A window of the frame's client area: the ration, feed and help windows. The frame calls
// firstDisplay() once, when the window is shown for the first time, and activate() each time it becomes
// the active window.
class WorkingWindow : public QWidget {
    Q_OBJECT

public:
    WorkingWindow(Database& db, const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    virtual void firstDisplay() {}
    virtual void activate() {}
    // Asked before the program closes: false keeps it open (work the user has not saved).
    virtual bool mayClose() { return true; }

    // A stable this program may not write (a login with only the reader's rights): every command that
    // writes stays disabled whatever the window's own state would enable; reading, printing and exports
    // work. The frame sets it once, before the window is first displayed.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

protected:
    Database& database() const { return m_db; }
    // `command` writes to the store: kept disabled while the window is read-only.
    void markWriteCommand(QWidget* command);

private:
    class WriteGuard;

    Database& m_db;
    bool m_readOnly = false;
    WriteGuard* m_guard = nullptr;
    std::vector<QPointer<QWidget>> m_writeCommands;
};

} // namespace tavolin
