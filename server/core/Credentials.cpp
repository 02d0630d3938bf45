/*
 * Hashes and checks passwords with Argon2id, and makes and digests random tokens, all through
 * libsodium. Hashing and verifying share four slots and block while all are taken; the other
 * functions take none. initialise() must come before the rest, as libsodium requires.
 */
#include "core/Credentials.h"

#include <sodium.h>

#include <array>
#include <semaphore>

namespace peregra::server::credentials {

namespace {

// Argon2id with 19 MiB of memory and two passes: the commonly recommended minimum for log-in
// hashes, affordable at a few parallel log-ins.
constexpr unsigned long long opsLimit = 2;
constexpr std::size_t memLimit = 19u * 1024u * 1024u;

// With the limits above, four slots bound the memory of running hashes at about 4 * 19 = 76 MiB.
std::counting_semaphore<4>& hashSlots() {
    static std::counting_semaphore<4> slots(4);
    return slots;
}

// Gives the slot back on every way out of a function; a copy would release it twice.
struct SlotGuard {
    SlotGuard() { hashSlots().acquire(); }
    ~SlotGuard() { hashSlots().release(); }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;
};

}  // namespace

bool initialise() { return sodium_init() >= 0; }

std::optional<std::string> hashPassword(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    SlotGuard slot;
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), opsLimit, memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out.data());
}

// The cost parameters are read from the hash text itself, so hashes made with other limits still
// verify.
bool verifyPassword(std::string_view password, const std::string& hash) {
    SlotGuard slot;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool needsRehash(const std::string& hash) {
    return crypto_pwhash_str_needs_rehash(hash.c_str(), opsLimit, memLimit) != 0;
}

std::string newToken() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // 32 bytes are 256 bits, which at 6 bits a character take 43 characters, plus the terminating
    // zero.
    std::array<char, sodium_base64_ENCODED_LEN(32, variant)> text{};
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
    // A plain memset just before the return could be optimised away.
    sodium_memzero(bytes.data(), bytes.size());
    return std::string(text.data());
}

std::string tokenHash(std::string_view token) {
    // No salt goes in, so a token always gives the same 64 hex digits and can be found by them.
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return std::string(hex.data());
}

}  // namespace peregra::server::credentials
