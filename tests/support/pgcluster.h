#pragma once
// A throw-away PostgreSQL server for the tests: made with initdb in a fresh temporary folder, reachable
// only through a Unix socket inside that folder (no TCP), started at the first test that asks for it and
// stopped, folder and all, when the test program ends.
//
// CTest runs each test of a test program in a process of its own; a server started by every one of them
// would cost a second each. There the whole run shares one server instead: a setup test starts it
// (tavolin_test_pgcluster start STATEFILE), the tests find it through the file named by kSharedEnv, and a
// cleanup test stops it. Each process drops the databases it made when it ends.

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
    // The environment variable naming the state file of the run's shared server.
    static constexpr const char* kSharedEnv = "TAVOLIN_TEST_PGCLUSTER";

    // The test program's server: the run's shared one when kSharedEnv names it, else one started at the
    // first call. nullptr when no server can be run here (the
    // server's programs are not installed, or starting failed); `whyNot` then says why, for GTEST_SKIP.
    static PgCluster* shared(std::string& whyNot);

    // A server of the caller's own, apart from shared(), for a test that stops and starts it; stopped and
    // removed when the pointer goes. nullptr, with `whyNot`, as for shared().
    static std::unique_ptr<PgCluster> startOwn(std::string& whyNot);

    // The run's shared server, for CTest's setup and cleanup tests. start() writes the state file the tests
    // read: the server's folder, or why there is none (no server is not a failure: the tests then skip).
    static bool startShared(const std::string& stateFile);
    static void stopShared(const std::string& stateFile);

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A new, empty database of its own; returns its connection URI
    // (postgresql:///NAME?host=SOCKETDIR&user=postgres).
    std::string createDatabase();
    // A new database holding an empty stable as createServerStable() makes it (layout, delivered catalogue
    // and help, the roles' rights), copied from a template made once per server: much quicker than making
    // each anew. Returns its connection URI.
    std::string createStable();
    // The connection URI of database `name` on this server, as `user`.
    std::string uri(const std::string& name, const std::string& user = "postgres") const;
    // Runs the SQL file `file` (a pg_dump, say) with psql on the database `uri`, stopping at the first
    // error; false when it failed.
    bool runSqlFile(const std::string& uri, const std::string& file) const;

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

    // The template createStable() copies; made at the first call unless the shared server holds it.
    void makeStableTemplate();
    static std::unique_ptr<PgCluster> attach(const std::string& stateFile, std::string& whyNot);
    std::string newDatabaseName();

    std::filesystem::path m_binaries;
    std::filesystem::path m_dir;
    bool m_running = false;
    bool m_durableCommits = false;
    int m_databases = 0;
    bool m_hasTemplate = false;
    // A server another process started and will stop: this one only drops the databases it made.
    bool m_attached = false;
    std::vector<std::string> m_made;
};

} // namespace tavolin::test
