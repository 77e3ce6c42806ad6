#pragma once
// A throw-away PostgreSQL server for the tests: made with initdb in a fresh temporary folder, reachable
// only through a Unix socket inside that folder (no TCP), started at the first test that asks for it and
// stopped, folder and all, when the test program ends.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavolin::test {

class PgCluster {
public:
    // A group role (not made by the cluster): a login that is a member must give its password over the
    // socket (scram-sha-256), as on a stable's server; every other login is trusted.
    static constexpr const char* kPasswordLogins = "password_logins";

    // The test program's server, started at the first call. nullptr when no server can be run here (the
    // server's programs are not installed, or starting failed); `whyNot` then says why, for GTEST_SKIP.
    static PgCluster* shared(std::string& whyNot);

    // A server of the caller's own, apart from shared(), for a test that stops and starts it; stopped and
    // removed when the pointer goes. nullptr, with `whyNot`, as for shared().
    static std::unique_ptr<PgCluster> startOwn(std::string& whyNot);

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A new, empty database of its own; returns its connection URI
    // (postgresql:///NAME?host=SOCKETDIR&user=postgres).
    std::string createDatabase();
    // The connection URI of database `name` on this server, as `user`.
    std::string uri(const std::string& name, const std::string& user = "postgres") const;

    // Stops the server at once, as a crash or a pulled cable would (pg_ctl stop -m immediate): open
    // transactions are lost, sessions end without a goodbye. Its data stays for startServer().
    void stopServer();
    // Starts the stopped server again on the same folder and socket; waits until it takes connections.
    void startServer();

private:
    PgCluster() = default;
    static std::unique_ptr<PgCluster> make(std::unique_ptr<PgCluster> cluster, std::string& whyNot);
    void start();
    void stop() noexcept;
    // Runs a server program (as the postgres user when we are root); false when it fails.
    bool run(const std::string& program, const std::vector<std::string>& arguments) const;

    std::filesystem::path m_binaries;
    std::filesystem::path m_dir;
    bool m_running = false;
    bool m_durableCommits = false;
    int m_databases = 0;
};

} // namespace tavolin::test
