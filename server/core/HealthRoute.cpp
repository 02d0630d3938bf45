// GET /health, for load balancers and service managers: whether this instance can serve. It
// names only the parts that fail, never anything of a user.
#include <httplib.h>

#include "core/Answers.h"
#include "core/Router.h"
#include "core/ServerContext.h"
#include "core/Storage.h"

namespace peregra::server {

void addHealthRoute(Router& router, ServerContext& context) {
    router.add("GET", "health", [&context](auto&, auto& response, auto&) {
        response.set_header("Cache-Control", "no-store");
        std::vector<std::string> problems;
        if (!context.storage || !context.storage->reachable())
            problems.emplace_back("The database does not answer.");
        if (!context.graph) problems.emplace_back("The walking graph is not loaded.");
        if (problems.empty()) {
            answerJson(response, 200, {{"status", "ok"}});
            return;
        }
        answerJson(response, 503, {{"error", problems}});
    });
}

}  // namespace peregra::server
