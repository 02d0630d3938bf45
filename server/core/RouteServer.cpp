/*
 * Joins the HTTP library to the router: bind() builds and configures the listening server, run()
 * serves on it until stop(), and a routed request passes a pre-routing check, then the handler the
 * router finds, then the logger. Routes are added once, in the constructor, and only read
 * afterwards, so matching takes no lock, while writes to the log share one mutex. bind() has to
 * succeed before run(), and three atomic flags settle the race between run() and stop() on
 * different threads.
 */
#include "core/RouteServer.h"

#include <sys/resource.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <ostream>
#include <thread>

#include "core/Answers.h"
#include "core/PolledServer.h"
#include "core/Router.h"
#include "core/Storage.h"

namespace peregra::server {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set when a request's routing starts, read when its line is written; one thread serves a
// request from start to end.
thread_local SteadyClock::time_point requestStart;

// UTC time for the start of a log line, such as 2024-05-01T09:30:00Z. gmtime_r fills a local
// struct, so threads that log at the same time share no buffer.
std::string timestamp() {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// The path of a raw target without its query, with control bytes escaped and cut to a sane length.
std::string loggedPath(std::string_view target) {
    // Without a "?" find gives npos and substr keeps the whole target.
    auto path = target.substr(0, target.find('?'));
    std::string out;
    for (char c : path.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        // Escaping control bytes keeps one request on one log line: a line feed becomes \x0A. The
        // backslash is escaped as well, to \x5C, so that a target holding the four characters \x0A
        // cannot be mistaken for an escaped line feed.
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    // The limit of 200 counts bytes of the path before escaping, so the logged text can be longer
    // than that.
    if (path.size() > 200) out += "...";
    return out.empty() ? "-" : out;
}

// Messages for answers that reach the error handler without a body; a 405 gets its text in the
// pre-routing handler, which knows the allowed methods.
std::string statusText(int status) {
    switch (status) {
        case 400:
            return "The request is malformed.";
        case 413:
            return "The request body is too large.";
        case 414:
            return "The address is too long.";
        case 404:
            return "There is no such address on this server.";
        default:
            return "The request failed.";
    }
}

bool isStaticPath(std::string_view target) { return target.rfind("/static/", 0) == 0; }

}  // namespace

// Wall-clock time, unlike the steady clock that times requests: it is the default Clock of
// ServerContext, against which token expiry is measured.
int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

RouteServer::RouteServer(ServerContext context, std::ostream& log)
    : context_(std::move(context)), log_(log), router_(std::make_unique<Router>()) {
    // The routes get the member, because the parameter has been moved from.
    addAccountRoutes(*router_, context_);
    addPlaceRoutes(*router_, context_);
    addHealthRoute(*router_, context_);
    // Without a graph the walking routes are not added, so their addresses are answered like any
    // unknown path.
    if (context_.graph) addWalkingRoutes(*router_, context_);
}

// Waits for a running run() to finish before the members that the handlers reach through `this`
// are destroyed.
RouteServer::~RouteServer() { stop(); }

void RouteServer::configure(PolledServer& server, const ListenOptions& options) {
    server.set_payload_max_length(maxBodyBytes);
    server.set_tcp_nodelay(true);
    server.setRefusalLogger([this](const PolledServer::Refusal& refusal) {
        char took[32];
        // Formatting into a local buffer leaves the precision settings of the shared stream
        // unchanged.
        std::snprintf(took, sizeof took, "%.1f", refusal.milliseconds);
        std::lock_guard lock(logMutex_);
        log_ << timestamp() << ' ' << refusal.remoteAddress << ' ' << refusal.method << ' '
             << loggedPath(refusal.target) << ' ' << refusal.status << ' ' << refusal.bodyBytes << " B "
             << took << " ms\n";
        log_.flush();
    });
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    // set_mount_point returns false when the directory does not exist; /static/ is then treated
    // like any other path.
    const bool serveStatic = !options.staticDirectory.empty() &&
                             server.set_mount_point("/static", options.staticDirectory.string());

    // Unknown paths, wrong methods and malformed paths are answered before a body is read.
    server.set_pre_routing_handler(
        [this, serveStatic](const httplib::Request& request, httplib::Response& response) {
            requestStart = SteadyClock::now();
            // Static files are not in the router, which would answer them 404, so reads of them go
            // straight on to the library. Other methods under /static/ still face the router.
            if (serveStatic && isStaticPath(request.target) &&
                (request.method == "GET" || request.method == "HEAD")) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            const auto match = router_->match(request.method, request.target);
            switch (match.outcome) {
                case Router::Outcome::found:
                    return httplib::Server::HandlerResponse::Unhandled;
                case Router::Outcome::notFound:
                    answerError(response, 404, "There is no such address on this server.");
                    break;
                case Router::Outcome::wrongMethod:
                    response.set_header("Allow", match.allow);
                    answerError(response, 405, "This address takes " + match.allow + ".");
                    break;
                case Router::Outcome::badPath:
                    answerError(response, 400, "The address is malformed.");
                    break;
            }
            return httplib::Server::HandlerResponse::Handled;
        });

    // Matches a second time because the pre-routing handler has no way to pass its result on, and
    // the handler needs the path values. A static file that does not exist passes the pre-routing
    // check and ends here with the 404.
    const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
        const auto match = router_->match(request.method, request.target);
        if (match.outcome != Router::Outcome::found) {
            answerError(response, 404, "There is no such address on this server.");
            return;
        }
        (*match.handler)(request, response, match.values);
    };
    // One catch-all per method hands the choice of route to the router. HEAD needs no line of its
    // own, as the library serves it through the Get handlers.
    server.Get(".*", dispatch);
    server.Post(".*", dispatch);
    server.Put(".*", dispatch);
    server.Patch(".*", dispatch);
    server.Delete(".*", dispatch);
    server.Options(".*", dispatch);

    // Errors the library answers itself (a body over the limit, a malformed request) get a JSON body.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            // The library also calls this for error statuses set by the server's own handlers; a
            // body already present is their answer and must not be replaced.
            if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const int status = response.status;
            answerError(response, status, statusText(status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            // The text stays as it is when something other than a std::exception was thrown. The
            // details go to the log only, and the client gets a fixed sentence.
            std::string what = "unknown error";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& exception) {
                what = exception.what();
            } catch (...) {}
            {
                std::lock_guard lock(logMutex_);
                log_ << timestamp() << " error: " << what << std::endl;
            }
            answerError(response, 500, "The server could not answer this request.");
        });
    server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // Relies on the pre-routing handler having set requestStart on this same thread.
        const auto elapsed =
            std::chrono::duration<double, std::milli>(SteadyClock::now() - requestStart).count();
        char took[32];
        std::snprintf(took, sizeof took, "%.1f", elapsed);
        std::lock_guard lock(logMutex_);
        log_ << timestamp() << ' ' << request.remote_addr << ' ' << request.method << ' '
             << loggedPath(request.target) << ' ' << response.status << ' ' << response.body.size() << " B "
             << took << " ms\n";
        log_.flush();
    });
}

std::optional<int> RouteServer::bind(const ListenOptions& options, std::string& problem) {
    auto limits = options.limits;
    limits.idleSeconds = options.keepAliveSeconds;
    limits.maxBodyBytes = maxBodyBytes;
    // Each connection is a descriptor; some are kept for the database and the files served.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        // A descriptor limit of 1024 leaves 960 connections; a limit of 64 or less still leaves
        // one, where the unsigned subtraction would otherwise wrap to a huge number or give zero.
        // When the limit is infinite or cannot be read, the configured maximum stands.
        const auto usable = files.rlim_cur > 64 ? files.rlim_cur - 64 : 1;
        limits.maxConnections = std::min<std::size_t>(limits.maxConnections, usable);
    }
    server_ = std::make_unique<PolledServer>(std::move(limits));
    // Either path alone is enough to enter the TLS branch, so half a pair does not quietly lead to
    // plain HTTP.
    if ((!options.tlsCertificate.empty() || !options.tlsKey.empty()) &&
        !server_->useTls(options.tlsCertificate, options.tlsKey)) {
        problem = "cannot use the TLS certificate " + options.tlsCertificate.string() + " with the key " +
                  options.tlsKey.string();
        return std::nullopt;
    }
    // The handlers are in place before the socket starts to listen.
    configure(*server_, options);
    const int port = server_->bindListening(options.host, options.port);
    if (port <= 0) {
        problem = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        return std::nullopt;
    }
    // With port 0 in the options this is the free port that was picked, which the caller cannot
    // learn from the options.
    return port;
}

bool RouteServer::run() {
    // Set before stopRequested_ is read, while stop() writes stopRequested_ before it reads
    // started_. Whatever the interleaving, at least one side sees the other: either run() returns
    // here without serving, or stop() enters its loop. Swapping the order in either method could
    // lose a stop.
    started_ = true;
    if (!server_) return false;
    if (stopRequested_) {
        finished_ = true;
        return true;
    }
    const bool served = server_->listen_after_bind();
    finished_ = true;
    return served;
}

// The library's stop does nothing until its loop runs, so a stop that comes while run() is about
// to start is repeated until the loop has ended.
void RouteServer::stop() {
    // Never cleared, so a later run() on this object returns at once. The call blocks until run()
    // has set finished_.
    stopRequested_ = true;
    if (!started_ || !server_) return;
    while (!finished_) {
        server_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool RouteServer::isRunning() const { return server_ && server_->is_running(); }

}  // namespace peregra::server
