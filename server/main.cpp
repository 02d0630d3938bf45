// peregra-server: starts the route server on the given address and serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "core/Credentials.h"
#include "core/PlaceCatalogue.h"
#include "core/RouteServer.h"
#include "core/Seeding.h"
#include "core/ServerOptions.h"
#include "core/StorageChoice.h"
#include "core/Storage.h"
#include "geo/WalkingGraph.h"

using namespace peregra::server;

namespace {

// Returns the exit code, so that main can report and leave in one statement. Failures reported
// here end with 1, while a bad command line ends with 2.
int stopWith(const std::string& problem) {
    std::cerr << "peregra-server: " << problem << std::endl;
    return 1;
}

// A file of the data set installed with the program, `installed` being relative to the program's
// folder, so that a moved installed tree still finds it; else the build tree's `built`.
std::filesystem::path dataFile(const char* installed, const char* built) {
    // The calls that take an error code do not throw, so a link that cannot be read or a file that
    // is not there leads to the build tree's path instead of ending the program.
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Resolves ".." by text alone: "/opt/p/bin" with "../share/x" becomes "/opt/p/share/x".
        const auto candidate = (program.parent_path() / installed).lexically_normal();
        if (std::filesystem::exists(candidate, error)) return candidate;
    }
    return built;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions defaults;
    defaults.listen.port = 8080;
    defaults.database = defaultDatabasePath();
    defaults.places = dataFile(PEREGRA_INSTALLED_PLACES, PEREGRA_DEFAULT_PLACES);
    defaults.extract = dataFile(PEREGRA_INSTALLED_EXTRACT, PEREGRA_DEFAULT_EXTRACT);
    std::string problem;
    // Skips argv[0], the program's own name.
    const auto options =
        parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), defaults, problem);
    if (!options) {
        std::cerr << "peregra-server: " << problem << std::endl;
        return 2;
    }
    // Help and version are answered before the database is opened or any data loaded.
    if (options->help) {
        std::cout << serverUsage();
        return 0;
    }
    if (options->version) {
        std::cout << "peregra-server " PEREGRA_VERSION "\n";
        return 0;
    }
    if (!credentials::initialise()) return stopWith("the crypto library cannot start");

    // The signals are taken by one thread of their own, started before any other thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit this mask, so a signal stays pending until sigwait takes it. In a thread
    // started earlier, the signal's default action could end the process without an orderly stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ServerContext context;
    // Declared outside the try block because `chosen` is gone by the time the start-up line is
    // printed.
    std::string databaseDescription;
    try {
        auto chosen = openStorage(options->database.string());
        databaseDescription = chosen.description;
        auto& storage = chosen.storage;
        context.throttle = std::move(chosen.throttle);
        // Must come before the catalogue is built, which reads the places back from the storage.
        if (!seedPlacesIfEmpty(*storage, options->places, problem)) return stopWith(problem);
        std::vector<std::string> skipped;
        context.catalogue =
            std::make_shared<PlaceCatalogue>(PlaceCatalogue::fromRecords(storage->places(), skipped));
        for (const auto& line : skipped) std::cerr << "peregra-server: left out " << line << std::endl;
        // Moved only now, since `storage` refers into `chosen` and was still needed for seeding
        // and reading.
        context.storage = std::move(storage);
    } catch (const StorageError& error) {
        return stopWith(error.what());
    }
    auto graph = peregra::geo::WalkingGraph::load(options->extract.string());
    if (!graph.ok()) return stopWith(graph.error());
    context.graph = graph.value();
    context.directionsKey = options->directionsKey;

    // The context is moved away here and must be complete by this line.
    RouteServer server(std::move(context), std::cerr);
    const auto port = server.bind(options->listen, problem);
    if (!port) return stopWith(problem);
    if (!options->portFile.empty()) {
        // Written after binding, so it holds the port really in use. The temporary stream closes,
        // and so flushes, at the end of the statement.
        std::ofstream(options->portFile) << *port << '\n';
    }
    const bool tls = !options->listen.tlsCertificate.empty();
    std::cerr << "peregra-server: listening on " << (tls ? "https://" : "http://") << options->listen.host
              << ':' << *port << ", database " << databaseDescription << std::endl;

    // The signal set is copied, but the server is held by reference, so this thread has to end
    // before the server does.
    std::thread signalWaiter([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    const bool served = server.run();
    // Wakes the waiter when serving ended by itself.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    // Destroying a thread that has not been joined would terminate the program.
    signalWaiter.join();
    std::cerr << "peregra-server: stopped" << std::endl;
    return served ? 0 : 1;
}
