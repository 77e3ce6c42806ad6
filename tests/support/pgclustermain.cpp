// The run's shared test server, started and stopped by CTest's setup and cleanup tests (see pgcluster.h).

#include "support/pgcluster.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "start")
        return tavolin::test::PgCluster::startShared(argv[2]) ? 0 : 1;
    if (argc == 3 && std::string_view(argv[1]) == "stop") {
        tavolin::test::PgCluster::stopShared(argv[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: %s start|stop STATEFILE\n", argv[0]);
    return 2;
}
