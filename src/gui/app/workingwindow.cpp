#include "gui/app/workingwindow.h"

#include <QEvent>

namespace tavolin {

// Turns a write command off again whenever the window's state logic turns it on (a loaded horse enables
// 수정 and 삭제, a feed of the user's 수정 and 삭제, …), so that no path of that logic has to know about
// a read-only stable.
class WorkingWindow::WriteGuard : public QObject {
public:
    explicit WriteGuard(WorkingWindow* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && m_window->isReadOnly()) {
            auto* command = qobject_cast<QWidget*>(watched);
            if (command && command->isEnabled())
                command->setEnabled(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    WorkingWindow* m_window;
};

WorkingWindow::WorkingWindow(Database& db, const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent), m_db(db) {
    setObjectName(objectName);
    setWindowTitle(caption);
}

void WorkingWindow::markWriteCommand(QWidget* command) {
    if (!command)
        return;
    if (!m_guard)
        m_guard = new WriteGuard(this);
    command->installEventFilter(m_guard);
    m_writeCommands.emplace_back(command);
    if (m_readOnly)
        command->setEnabled(false);
}

void WorkingWindow::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    if (!readOnly)
        return; // the window's own logic sets each command at its next change of state
    for (const auto& command : m_writeCommands)
        if (command)
            command->setEnabled(false);
}

} // namespace tavolin
