/*
 * Serves prepared answers on a loopback port and keeps a copy of each request for the test to
 * inspect. A request on the server library's threads is recorded and given its answer in one step,
 * then waits out any delay or hold, and only then is the response filled in. Test thread and
 * handlers share the lists under one mutex, and one condition variable wakes waiting handlers on
 * release or shutdown. The destructor frees those handlers before it stops the library's server,
 * since its loop ends only once they have returned.
 */
#include "support/StubHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <httplib.h>

namespace peregra::test {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Headers the server library adds to each request itself; they never were on the wire.
bool isAddedByLibrary(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

std::optional<std::string> StubRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // With a repeated header the first match is returned; headerCount tells whether there are
        // more.
        if (sameIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

std::size_t StubRequest::headerCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(
        headers.begin(), headers.end(), [&](const auto& h) { return sameIgnoringCase(h.first, name); }));
}

bool StubRequest::hasHeaderSpelled(std::string_view name) const {
    // Compares case exactly, unlike the two lookups above, so a test can check the spelling a
    // client sent.
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
}

StubAnswer StubAnswer::json(std::string body, int status) {
    StubAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

StubAnswer StubAnswer::text(std::string body, int status) {
    StubAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain";
    answer.body = std::move(body);
    return answer;
}

StubAnswer StubAnswer::dropped() {
    StubAnswer answer;
    // The text breaks off inside an object, so what does reach the client is not valid JSON.
    answer.body = "{\"partial\": ";
    answer.dropConnection = true;
    return answer;
}

struct StubHttpServer::Private {
    httplib::Server server;
    std::thread loop;
    std::atomic<bool> loopEnded = false;
    int port = -1;

    // Guards the members below it; handlers and the test's calls touch them from different
    // threads.
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::set<std::string, std::less<>> heldTargets;
    std::vector<StubRequest> received;
    std::deque<StubAnswer> queue;
    std::map<std::string, StubAnswer> byTarget;

    // Chooses in a fixed order: an answer set for the target, then the front of the queue, then a
    // 404. Target answers stay and do not use up the queue. With X set for /x and A, B queued,
    // requests for /x, /y, /x, /z get X, A, X, B, and a further /y gets the 404.
    StubAnswer record(const httplib::Request& request) {
        StubRequest entry;
        entry.method = request.method;
        entry.target = request.target;
        for (const auto& [name, value] : request.headers) {
            if (!isAddedByLibrary(name)) entry.headers.emplace_back(name, value);
        }
        entry.body = request.body;

        // One lock covers recording and choosing, so queued answers go out in the order the
        // requests are listed.
        std::lock_guard lock(mutex);
        // Recorded before any delay or hold, so a test can see a request that is still waiting for
        // its answer.
        received.push_back(std::move(entry));
        if (auto it = byTarget.find(request.target); it != byTarget.end()) return it->second;
        if (!queue.empty()) {
            StubAnswer next = std::move(queue.front());
            queue.pop_front();
            return next;
        }
        StubAnswer missing = StubAnswer::text("no prepared answer", 404);
        return missing;
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        const StubAnswer answer = record(request);
        if (answer.delay.count() > 0) {
            std::unique_lock lock(mutex);
            // Waiting on the condition instead of sleeping lets the destructor cut a delay short.
            // release() wakes this wait too, but the predicate ignores it and the delay runs on.
            stopped.wait_for(lock, answer.delay, [this] { return stopping; });
        }
        {
            std::unique_lock lock(mutex);
            // The answer was already chosen, so one set for the target during the hold applies to
            // later requests only.
            stopped.wait(lock, [&] { return stopping || !heldTargets.contains(request.target); });
        }
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.dropConnection) {
            // Part of the body goes out, so the client cannot take the close for a stale
            // keep-alive connection and quietly send the request again.
            const std::string part = answer.body.empty() ? std::string("x") : answer.body;
            // Announces one byte more than it sends, then returns false to make the library give
            // up the connection. For the 12 bytes of dropped() the client is promised 13 and sees
            // the body end early.
            response.set_content_provider(part.size() + 1, answer.contentType,
                                          [part](std::size_t, std::size_t, httplib::DataSink& sink) {
                                              sink.write(part.data(), part.size());
                                              return false;
                                          });
            return;
        }
        // An empty content type means the answer is sent without setting that header, which
        // set_content would do.
        if (answer.contentType.empty()) {
            response.body = answer.body;
        } else {
            response.set_content(answer.body, answer.contentType);
        }
    }
};

StubHttpServer::StubHttpServer() : d_(std::make_unique<Private>()) {
    // One request per connection: nothing lingers in keep-alive when the server stops.
    d_->server.set_keep_alive_max_count(1);
    // Unlike a dot, this class also matches line breaks, so no path falls through to the library's
    // own 404.
    const std::string anything = R"([\s\S]*)";
    auto handler = [d = d_.get()](const httplib::Request& request, httplib::Response& response) {
        d->handle(request, response);
    };
    d_->server.Get(anything, handler);
    d_->server.Post(anything, handler);
    d_->server.Put(anything, handler);
    d_->server.Patch(anything, handler);
    d_->server.Delete(anything, handler);
    d_->server.Options(anything, handler);
    // Binding here, before the thread starts, makes port() and baseURL() valid as soon as the
    // constructor returns.
    d_->port = d_->server.bind_to_any_port("127.0.0.1");
    if (d_->port <= 0) throw std::runtime_error("the stub HTTP server could not bind a port");
    // The socket listens already; connections wait in the backlog until the loop accepts them.
    d_->loop = std::thread([d = d_.get()] {
        d->server.listen_after_bind();
        // Set even when the loop ends at once through a failure; the destructor would otherwise
        // wait forever for it to run.
        d->loopEnded = true;
    });
}

StubHttpServer::~StubHttpServer() {
    {
        std::lock_guard lock(d_->mutex);
        // Changed under the mutex so that a handler between testing its predicate and going to
        // sleep cannot miss the notification.
        d_->stopping = true;
    }
    d_->stopped.notify_all();
    // stop() only acts once the loop runs; wait for that so the join below cannot hang.
    while (!d_->server.is_running() && !d_->loopEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    d_->server.stop();
    if (d_->loop.joinable()) d_->loop.join();
}

int StubHttpServer::port() const { return d_->port; }

std::string StubHttpServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(d_->port); }

void StubHttpServer::enqueue(StubAnswer answer) {
    std::lock_guard lock(d_->mutex);
    d_->queue.push_back(std::move(answer));
}

void StubHttpServer::answerTarget(std::string target, StubAnswer answer) {
    std::lock_guard lock(d_->mutex);
    // A second answer for the same target replaces the first. The target is compared as the
    // request line sent it, query included.
    d_->byTarget.insert_or_assign(std::move(target), std::move(answer));
}

std::vector<StubRequest> StubHttpServer::requests() const {
    std::lock_guard lock(d_->mutex);
    // Returns a copy, so the caller can read it while further requests arrive.
    return d_->received;
}

void StubHttpServer::hold(std::string target) {
    std::lock_guard lock(d_->mutex);
    d_->heldTargets.insert(std::move(target));
}

void StubHttpServer::release() {
    {
        std::lock_guard lock(d_->mutex);
        // Lets go of all held targets at once; later requests for them pass until hold() is called
        // again.
        d_->heldTargets.clear();
    }
    d_->stopped.notify_all();
}

std::size_t StubHttpServer::requestCount() const {
    std::lock_guard lock(d_->mutex);
    return d_->received.size();
}

std::string StubHttpServer::closedPortURL() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket for a closed port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port, which getsockname then reports.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // The socket API takes the generic address type; this is its documented use.
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (::bind(fd, generic, length) != 0 || ::getsockname(fd, generic, &length) != 0) {
        ::close(fd);
        throw std::runtime_error("could not bind a port to close");
    }
    const int port = ntohs(address.sin_port);
    ::close(fd);  // never listened: a connection attempt is refused
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace peregra::test
