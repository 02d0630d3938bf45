#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace peregra::server::credentials {

// Prepares the crypto library; false when it cannot run here (the server then stops).
bool initialise();

// An Argon2id hash of the password in the library's self-describing text form (algorithm,
// parameters, salt and hash), or nothing when memory for it cannot be had. At most a few hashes
// are computed at once, so that a burst of log-ins cannot take all the memory.
std::optional<std::string> hashPassword(std::string_view password);
// Whether `password` matches `hash` (in constant time for a given hash).
bool verifyPassword(std::string_view password, const std::string& hash);
// Whether `hash` was made with weaker parameters than today's, so it is renewed at the next
// successful log-in.
bool needsRehash(const std::string& hash);

// A new bearer token: 32 random bytes written as 43 characters of URL-safe base 64.
std::string newToken();
// What is stored of a token: the hex text of its SHA-256.
std::string tokenHash(std::string_view token);

}  // namespace peregra::server::credentials
