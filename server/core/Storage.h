#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace peregra::server {

// A storage operation that could not be done (the database is unreadable, full, locked for too
// long). The request that met it answers 500 and changes nothing.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewAccount {
    std::string userName;
    // The name as accounts are compared (userNameKey): "Anna", "anna" and a fullwidth "ａｎｎａ"
    // are one account.
    std::string foldedName;
    std::string passwordHash;
    std::optional<std::string> email;
    std::optional<std::string> name;
    std::optional<std::string> surname;
};

struct Account {
    std::int64_t id = 0;
    std::string userName;
    std::string passwordHash;
};

// What a user may change about themselves.
struct ProfileFields {
    std::optional<std::string> name;
    std::optional<std::string> surname;
    std::optional<std::string> birthDate;
    std::optional<std::string> email;
    std::optional<std::string> sex;
    // A JSON array of texts, as the profile carries it.
    std::optional<std::string> favoriteTagsJson;
};

struct Profile {
    std::string userName;
    ProfileFields fields;
};

// A stored favourite route: its summary and its places, each as the JSON text of the record.
struct StoredRoute {
    std::int64_t id = 0;
    std::string infoJson;
    std::string placesJson;
};

// Everything the server keeps. Records travel as the JSON text of their wire form, so that a back
// end stores them without knowing their fields. Every operation is one transaction: it happens
// wholly or not at all. Implementations are safe to call from several threads at once and report
// failures as StorageError.
class Storage {
public:
    virtual ~Storage() = default;

    // Whether the database answers now (the health check); never throws.
    virtual bool reachable() = 0;

    // Places: the city's catalogue, written once from the data set.
    virtual std::int64_t placeCount() = 0;
    // Writes the places (id and JSON text) in this order, all or none.
    virtual void seedPlaces(const std::vector<std::pair<std::string, std::string>>& places) = 0;
    // Every place's JSON text, in catalogue order.
    virtual std::vector<std::string> places() = 0;

    // Accounts. Nothing when the folded name is taken.
    virtual std::optional<std::int64_t> createAccount(const NewAccount& account) = 0;
    virtual std::optional<Account> accountByFoldedName(const std::string& foldedName) = 0;
    virtual void replacePasswordHash(std::int64_t accountId, const std::string& passwordHash) = 0;

    // Tokens, kept only as their hash, with the second at which they stop being valid.
    virtual void addToken(std::int64_t accountId, const std::string& tokenHash, std::int64_t expiresAt) = 0;
    // The account of a token that is still valid at `now`.
    virtual std::optional<std::int64_t> accountForToken(const std::string& tokenHash, std::int64_t now) = 0;
    virtual void removeExpiredTokens(std::int64_t now) = 0;

    virtual std::optional<Profile> profile(std::int64_t accountId) = 0;
    virtual void updateProfile(std::int64_t accountId, const ProfileFields& fields) = 0;

    // Favourite places by key (the place's id, or its coordinates text when it has none), in the
    // order they were added; adding a key already there replaces nothing and keeps its place.
    virtual std::vector<std::string> favoritePlaces(std::int64_t accountId) = 0;
    virtual void addFavoritePlace(std::int64_t accountId, const std::string& key,
                                  const std::string& placeJson) = 0;
    virtual void removeFavoritePlace(std::int64_t accountId, const std::string& key) = 0;

    // Favourite routes in the order they were stored. `addFavoriteRoute` hands the new route's id
    // to `info` (which writes the summary) inside the same transaction.
    virtual std::vector<StoredRoute> favoriteRoutes(std::int64_t accountId) = 0;
    virtual std::int64_t addFavoriteRoute(std::int64_t accountId,
                                          const std::function<std::string(std::int64_t id)>& info,
                                          const std::string& placesJson) = 0;
};

}  // namespace peregra::server
