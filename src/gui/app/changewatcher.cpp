#include "gui/app/changewatcher.h"

#include "core/store/database.h"

#include <QSocketNotifier>
#include <QTimer>

namespace tavolin {

ChangeWatcher::ChangeWatcher(const std::string& location, Database& own, QObject* parent)
    : QObject(parent), m_listener(openChangeListener(location)), m_own(own) {
    if (!m_listener)
        return;
    m_notifier = new QSocketNotifier(m_listener->changeNoticeSocket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChangeWatcher::readNotices);
}

ChangeWatcher::~ChangeWatcher() = default;

void ChangeWatcher::readNotices() {
    std::vector<ChangeNotice> notices;
    try {
        notices = m_listener->takeChangeNotices(&m_own);
    } catch (const StoreError&) {
        // The server went away: the windows keep what they show, and the program's next command meets
        // the loss itself and says so. A closed socket would otherwise wake the loop without end.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
        m_listener.reset();
        return;
    }
    for (const ChangeNotice& notice : notices) {
        if (notice.ownSession)
            continue;
        if (notice.table == "사료")
            m_pending.feeds = true;
        else
            m_pending.horses.insert(notice.key);
    }
    if (m_pending.empty() || m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QTimer::singleShot(0, this, &ChangeWatcher::deliver);
}

void ChangeWatcher::deliver() {
    m_deliveryQueued = false;
    const ChangesElsewhere changes = std::exchange(m_pending, {});
    if (!changes.empty())
        emit changedElsewhere(changes);
}

} // namespace tavolin
