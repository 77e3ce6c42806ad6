#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;

namespace tavolin {

class Database;

// What other programs wrote since the windows last heard.
struct ChangesElsewhere {
    bool feeds = false;
    std::set<std::int64_t> horses; // 번호 of every horse whose fields, ration or weights were written
    bool empty() const { return !feeds && horses.empty(); }
};

// Watches a server stable for the other programs' writes: a connection of its own listens, and a socket
// notifier wakes the event loop when a notice arrives (no polling). Notices of `own`'s session, the
// program's own writes, are left out. A burst of notices is told once, at the next event-loop turn.
// On a data file there is nothing to watch.
class ChangeWatcher : public QObject {
    Q_OBJECT

public:
    // Throws StoreError when the server cannot be reached.
    ChangeWatcher(const std::string& location, Database& own, QObject* parent = nullptr);
    ~ChangeWatcher() override;

    // Listening (false on a data file, and once the listening connection was lost).
    bool active() const { return m_listener != nullptr; }

signals:
    void changedElsewhere(const tavolin::ChangesElsewhere& changes);

private:
    void readNotices();
    void deliver();

    std::unique_ptr<Database> m_listener;
    Database& m_own;
    QSocketNotifier* m_notifier = nullptr;
    ChangesElsewhere m_pending;
    bool m_deliveryQueued = false;
};

} // namespace tavolin
