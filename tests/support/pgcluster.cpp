#include "support/pgcluster.h"

#include "core/store/database.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tavolin::test {

namespace {

std::unique_ptr<PgCluster> g_cluster;

// Stops the server when the test program ends normally; the static's own end covers an early exit().
class PgClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_cluster.reset(); }
};

[[maybe_unused]] const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PgClusterEnvironment);

// The newest installed server's programs (Debian keeps each major version under its own folder).
std::filesystem::path findBinaries() {
    std::filesystem::path best;
    int bestVersion = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const auto bin = entry.path() / "bin";
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && std::filesystem::exists(bin / "initdb") &&
            std::filesystem::exists(bin / "pg_ctl")) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

std::string lastLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

} // namespace

std::unique_ptr<PgCluster> PgCluster::make(std::unique_ptr<PgCluster> cluster, std::string& whyNot) {
    cluster->m_binaries = findBinaries();
    if (cluster->m_binaries.empty()) {
        whyNot = "PostgreSQL server programs (initdb, pg_ctl under /usr/lib/postgresql/*/bin) are not "
                 "installed; install postgresql-15 to run these tests";
        return nullptr;
    }
    try {
        cluster->start();
    } catch (const std::exception& error) {
        whyNot = std::string("the test server did not start: ") + error.what();
        return nullptr;
    }
    return cluster;
}

PgCluster* PgCluster::shared(std::string& whyNot) {
    static bool tried = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        const char* state = std::getenv(kSharedEnv);
        if (state && *state)
            g_cluster = attach(state, failure);
        else
            g_cluster = make(std::unique_ptr<PgCluster>(new PgCluster), failure);
    }
    whyNot = failure;
    return g_cluster.get();
}

std::unique_ptr<PgCluster> PgCluster::startOwn(std::string& whyNot) {
    std::unique_ptr<PgCluster> cluster(new PgCluster);
    // A server stopped at once loses the commits its WAL writer had not yet handed to the system: a
    // commit here waits for that, as on a stable's server, so that a committed save survives the stop.
    cluster->m_durableCommits = true;
    return make(std::move(cluster), whyNot);
}

void PgCluster::stopServer() {
    if (!m_running)
        return;
    if (!run("pg_ctl", {"-D", (m_dir / "data").string(), "-m", "immediate", "-w", "stop"}))
        throw std::runtime_error("pg_ctl stop failed: " + lastLines(m_dir / "commands.log"));
    m_running = false;
}

void PgCluster::startServer() {
    if (m_running)
        return;
    if (!run("pg_ctl", {"-D", (m_dir / "data").string(), "-l", (m_dir / "server.log").string(), "-w", "-t",
                        "60", "start"}))
        throw std::runtime_error("pg_ctl start failed: " + lastLines(m_dir / "commands.log") +
                                 lastLines(m_dir / "server.log"));
    m_running = true;
}

PgCluster::~PgCluster() {
    if (!m_attached) {
        stop();
        return;
    }
    try {
        Database admin(openPostgres(uri("postgres")));
        for (const auto& name : m_made)
            admin.exec("DROP DATABASE IF EXISTS " + quoteIdentifier(name) + " WITH (FORCE)");
    } catch (...) {
        // The server went away first: the cleanup test removes it, databases and all.
    }
}

namespace {
// The state file: "ok", the server's folder and its programs' folder, one a line; or "none" and the
// reason there is no server.
constexpr const char* kStateOk = "ok";
} // namespace

std::unique_ptr<PgCluster> PgCluster::attach(const std::string& stateFile, std::string& whyNot) {
    std::ifstream in(stateFile);
    std::string status;
    std::getline(in, status);
    if (status != kStateOk) {
        std::string reason;
        std::getline(in, reason);
        whyNot = reason.empty() ? "the shared test server's state file " + stateFile + " is missing or empty"
                                : reason;
        return nullptr;
    }
    std::unique_ptr<PgCluster> cluster(new PgCluster);
    std::string dir;
    std::string binaries;
    std::getline(in, dir);
    std::getline(in, binaries);
    cluster->m_dir = dir;
    cluster->m_binaries = binaries;
    cluster->m_running = true;
    cluster->m_attached = true;
    cluster->m_hasTemplate = true;
    return cluster;
}

bool PgCluster::startShared(const std::string& stateFile) {
    // A server left by a run that was interrupted goes first.
    stopShared(stateFile);
    std::string whyNot;
    auto cluster = make(std::unique_ptr<PgCluster>(new PgCluster), whyNot);
    std::ofstream out(stateFile, std::ios::trunc);
    if (!cluster) {
        out << "none\n" << whyNot << "\n";
        return static_cast<bool>(out.flush());
    }
    try {
        cluster->makeStableTemplate();
    } catch (const std::exception& error) {
        out << "none\nthe test server's stable template could not be made: " << error.what() << "\n";
        return static_cast<bool>(out.flush());
    }
    out << kStateOk << "\n" << cluster->m_dir.string() << "\n" << cluster->m_binaries.string() << "\n";
    if (!out.flush())
        return false;
    // Left running for the tests; stopShared() stops it.
    cluster->m_running = false;
    cluster->m_dir.clear();
    return true;
}

void PgCluster::stopShared(const std::string& stateFile) {
    std::string ignored;
    auto cluster = attach(stateFile, ignored);
    if (cluster)
        cluster->m_attached = false; // stopped and removed when it goes
    std::error_code error;
    std::filesystem::remove(stateFile, error);
}

bool PgCluster::runSqlFile(const std::string& uri, const std::string& file) const {
    return run("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", uri, "-f", file});
}

bool PgCluster::run(const std::string& program, const std::vector<std::string>& arguments) const {
    std::vector<std::string> command;
    // The server refuses to run as root: as root, its programs run as the postgres user.
    if (::geteuid() == 0)
        command = {"runuser", "-u", "postgres", "--"};
    command.push_back((m_binaries / program).string());
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string log = (m_dir / "commands.log").string();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::FILE* out = std::fopen(log.c_str(), "a");
        if (out) {
            ::dup2(::fileno(out), STDOUT_FILENO);
            ::dup2(::fileno(out), STDERR_FILENO);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PgCluster::start() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavolin-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_dir = pattern;
    const auto socket = m_dir / "socket";
    std::filesystem::create_directory(socket);
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (!user)
            throw std::runtime_error("running as root, but there is no postgres user to run the server as");
        if (::chown(m_dir.c_str(), user->pw_uid, user->pw_gid) != 0 ||
            ::chown(socket.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot hand the temporary folder to the postgres user");
    }
    const auto data = m_dir / "data";
    if (!run("initdb", {"-D", data.string(), "-U", "postgres", "-A", "trust", "-E", "UTF8",
                        "--locale=C.UTF-8", "--no-sync", "--no-instructions"}))
        throw std::runtime_error("initdb failed: " + lastLines(m_dir / "commands.log"));
    {
        // Only the socket in our own folder, and no waiting for the disk: the data is thrown away.
        std::ofstream conf(data / "postgresql.conf", std::ios::app);
        conf << "\nlisten_addresses = ''\n"
             << "unix_socket_directories = '" << socket.string() << "'\n"
             << "fsync = off\nfull_page_writes = off\n"
             << "synchronous_commit = " << (m_durableCommits ? "on" : "off") << "\n";
        // Members of kPasswordLogins give their password, as on a stable's server; the rest are trusted.
        // The first matching line decides, so this one goes before initdb's.
        const auto hbaPath = data / "pg_hba.conf";
        std::stringstream initial;
        initial << std::ifstream(hbaPath).rdbuf();
        std::ofstream hba(hbaPath, std::ios::trunc);
        hba << "local all +" << kPasswordLogins << " scram-sha-256\n" << initial.str();
    }
    startServer();
}

void PgCluster::stop() noexcept {
    try {
        if (m_running)
            run("pg_ctl", {"-D", (m_dir / "data").string(), "-m", "immediate", "-w", "stop"});
    } catch (...) {
        // Out of memory at the very end: nothing more can be done for the server; its folder still goes.
    }
    m_running = false;
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

std::string PgCluster::uri(const std::string& name, const std::string& user) const {
    return "postgresql:///" + name + "?host=" + (m_dir / "socket").string() + "&user=" + user;
}

std::string PgCluster::newDatabaseName() {
    // Several test programs share one server: the process number keeps their names apart.
    std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++m_databases);
    m_made.push_back(name);
    return name;
}

std::string PgCluster::createDatabase() {
    const std::string name = newDatabaseName();
    Database admin(openPostgres(uri("postgres")));
    // A plain copy of the empty template is quicker than the logged one with fsync off.
    admin.exec("CREATE DATABASE " + quoteIdentifier(name) + " STRATEGY = FILE_COPY");
    return uri(name);
}

namespace {
constexpr const char* kStableTemplate = "stable_template";
} // namespace

void PgCluster::makeStableTemplate() {
    {
        Database admin(openPostgres(uri("postgres")));
        admin.exec(std::string("CREATE DATABASE ") + kStableTemplate + " STRATEGY = FILE_COPY");
    }
    if (!createServerStable(uri(kStableTemplate)))
        throw std::runtime_error("the template database already held a stable");
    m_hasTemplate = true;
}

std::string PgCluster::createStable() {
    if (!m_hasTemplate)
        makeStableTemplate();
    const std::string name = newDatabaseName();
    Database admin(openPostgres(uri("postgres")));
    admin.exec("CREATE DATABASE " + quoteIdentifier(name) + " TEMPLATE " + kStableTemplate +
               " STRATEGY = FILE_COPY");
    return uri(name);
}

} // namespace tavolin::test
