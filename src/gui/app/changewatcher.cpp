#include "gui/app/changewatcher.h"

#include "core/store/database.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace tavolin {

ChangeWatcher::ChangeWatcher(const std::string& location, Database& own, QObject* parent)
    : QObject(parent), m_location(location), m_own(own) {
    listenOn(openChangeListener(location));
}

ChangeWatcher::~ChangeWatcher() = default;

void ChangeWatcher::listenOn(std::unique_ptr<Database> listener) {
    m_listener = std::move(listener);
    if (!m_listener)
        return;
    m_notifier = new QSocketNotifier(m_listener->changeNoticeSocket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChangeWatcher::readNotices);
}

void ChangeWatcher::connectionLost() {
    // The windows keep what they show, and the program's next command meets the loss itself and says so.
    // A closed socket would otherwise wake the loop without end.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    m_listener.reset();
    QTimer::singleShot(kRetryMs, this, &ChangeWatcher::reconnect);
}

void ChangeWatcher::reconnect() {
    // The attempt's result outlives this object should the program end meanwhile; the thread deletes
    // itself when done.
    auto made = std::make_shared<std::unique_ptr<Database>>();
    QThread* attempt = QThread::create([made, location = m_location] {
        try {
            *made = openChangeListener(location);
        } catch (const StoreError&) {
            // Still unreachable: tried again later.
        }
    });
    connect(attempt, &QThread::finished, attempt, &QObject::deleteLater);
    connect(attempt, &QThread::finished, this, [this, made] {
        if (!*made) {
            QTimer::singleShot(kRetryMs, this, &ChangeWatcher::reconnect);
            return;
        }
        listenOn(std::move(*made));
        // Notices sent meanwhile were missed: the windows read again what they show.
        m_pending.feeds = true;
        m_pending.anyHorse = true;
        queueDelivery();
    });
    attempt->start();
}

void ChangeWatcher::readNotices() {
    std::vector<ChangeNotice> notices;
    try {
        notices = m_listener->takeChangeNotices(&m_own);
    } catch (const StoreError&) {
        connectionLost();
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
    if (!m_pending.empty())
        queueDelivery();
}

void ChangeWatcher::queueDelivery() {
    if (m_deliveryQueued)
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
