// Starts or stops the private PostgreSQL cluster that a ctest run shares:
//   postgres_test_cluster start|stop
// A cluster left over by an interrupted run is stopped before a new one starts.
#include <cstring>
#include <exception>
#include <iostream>

#include "testing/postgres_cluster.h"

int main(int argc, char** argv) {
    using testing_support::PostgresCluster;
    if (argc != 2 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "stop") != 0)) {
        std::cerr << "usage: postgres_test_cluster start|stop\n";
        return 2;
    }
    try {
        const auto dir = testing_support::shared_cluster_dir();
        PostgresCluster::destroy(dir);
        if (std::strcmp(argv[1], "start") == 0) {
            PostgresCluster::create(dir);
            std::cout << "PostgreSQL test cluster at " << dir.string() << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
