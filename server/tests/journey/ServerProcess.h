#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Wait.h"

namespace peregra::test {

inline constexpr const char* directionsKey = "directions-key-for-the-journey";

// The real server executable on a free loopback port with the city's data set and the database
// `database`; stopped with SIGTERM when the object goes, unless it was killed before.
class ServerProcess {
public:
    explicit ServerProcess(const std::filesystem::path& database)
        : ServerProcess(database.string(), database.parent_path()) {}
    // `database` a file or a PostgreSQL connection string; the port file goes into `directory`.
    ServerProcess(const std::string& database, const std::filesystem::path& directory) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PEREGRA_DIRECTIONS_KEY", directionsKey);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto portFile = directory / ("port-" + std::to_string(++started()));
        std::filesystem::remove(portFile);
        process_.start(PEREGRA_SERVER_EXECUTABLE,
                       {"--port", "0", "--port-file", QString::fromStdString(portFile.string()), "--database",
                        QString::fromStdString(database), "--places", PEREGRA_SEED_PLACES, "--extract",
                        PEREGRA_CITY_EXTRACT,
                        // The app's client keeps its connections open; the stop need not wait long.
                        "--keep-alive", "1"});
        EXPECT_TRUE(waitUntil(
            [&] {
                std::ifstream in(portFile);
                return static_cast<bool>(in >> port_) && port_ > 0;
            },
            std::chrono::seconds(60)))
            << "the server did not start";
    }
    ~ServerProcess() {
        if (killed_) return;
        process_.terminate();
        EXPECT_TRUE(process_.waitForFinished(10000));
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process_.exitCode(), 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // SIGKILL: no chance to finish anything.
    void kill() {
        process_.kill();
        process_.waitForFinished(10000);
        killed_ = true;
    }

private:
    // Processes started so far, so that several share a directory.
    static int& started() {
        static int count = 0;
        return count;
    }

    QProcess process_;
    int port_ = 0;
    bool killed_ = false;
};

}  // namespace peregra::test
