#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace peregra::server {

// Slows the guessing of passwords. Every log-in asks for a check before its password is hashed
// and reports how the check ended, so that requests arriving together are counted like requests
// arriving one by one. Names are counted whether or not an account has them, so the answer does
// not tell which names exist. A back end shared by several servers implements the same two
// calls.
class LoginThrottle {
public:
    struct Limits {
        // Failed checks of one name from one client address within the window.
        std::size_t perClient = 10;
        // Failed checks of one name from all addresses together within the window: higher, so
        // that one client cannot lock a user out, yet bounded against many clients.
        std::size_t perName = 100;
        std::int64_t windowSeconds = 60;
    };

    struct Admission {
        bool admitted = false;
        // When refused: seconds until a check may be asked for again (at least 1).
        std::int64_t retryAfter = 0;
        // Refused only because another check of the name is running.
        bool busy = false;
    };

    virtual ~LoginThrottle() = default;

    // Reserves one password check of `name` (its comparison key) for `client` (its address key),
    // or refuses it: while another check of the name is running, or when either ceiling is
    // reached. An admitted check must be ended by finish().
    virtual Admission admit(const std::string& name, const std::string& client, std::int64_t now) = 0;
    // Ends an admitted check; a failed one counts against the name and the client.
    virtual void finish(const std::string& name, const std::string& client, bool succeeded,
                        std::int64_t now) = 0;
};

}  // namespace peregra::server
