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
    // Notices were missed (the listening connection was lost and made again): any horse may have changed.
    bool anyHorse = false;
    bool empty() const { return !feeds && horses.empty() && !anyHorse; }
};

// Watches a server stable for the other programs' writes: a connection of its own listens, and a socket
// notifier wakes the event loop when a notice arrives (no polling). Notices of `own`'s session, the
// program's own writes, are left out. A burst of notices is told once, at the next event-loop turn.
// On a data file there is nothing to watch. A listening connection lost with the server is made again
// in the background, every kRetryMs until it succeeds; the windows then read again what they show, since
// notices sent in between were missed.
class ChangeWatcher : public QObject {
    Q_OBJECT

public:
    // Throws StoreError when the server cannot be reached.
    ChangeWatcher(const std::string& location, Database& own, QObject* parent = nullptr);
    ~ChangeWatcher() override;

    static constexpr int kRetryMs = 2000;

    // Listening (false on a data file, and while the listening connection is lost).
    bool active() const { return m_listener != nullptr; }

signals:
    void changedElsewhere(const tavolin::ChangesElsewhere& changes);

private:
    void readNotices();
    // What is pending is told once, at the next event-loop turn.
    void queueDelivery();
    void deliver();
    void listenOn(std::unique_ptr<Database> listener);
    void connectionLost();
    // One attempt, on a thread of its own: a server that does not answer takes the connect timeout.
    void reconnect();

    std::string m_location;
    std::unique_ptr<Database> m_listener;
    Database& m_own;
    QSocketNotifier* m_notifier = nullptr;
    ChangesElsewhere m_pending;
    bool m_deliveryQueued = false;
};

} // namespace tavolin
