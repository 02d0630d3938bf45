// Sign-up, log-in, the profile and the favourites: every call but sign-up and log-in works on the
// account of its bearer token and on nothing else.
#include <httplib.h>

#include <QDateTime>

#include <strings.h>

#include <atomic>
#include <string>

#include "core/Answers.h"
#include "core/ClientAddress.h"
#include "core/Credentials.h"
#include "core/PlaceCatalogue.h"
#include "core/Router.h"
#include "core/ServerContext.h"
#include "core/Storage.h"
#include "core/StrictJson.h"
#include "core/TextFolding.h"
#include "model/DBLoginRequest.h"
#include "model/DBLoginResponse.h"
#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/DBRouteUpdate.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "model/DBUpdatePlace.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/TimestampFormatter.h"
#include "platform/foundation/DateFormatter.h"

namespace peregra::server {

namespace {

using nlohmann::json;

// Handles the account calls in one order: the token where one is needed, the body, its checks,
// then storage and the answer; a refused step leaves an error answer written and ends the handler.
// Sign-up stores a folded name key and a password hash, which log-in looks up and verifies. Log-in
// gives out a token and stores its hash, which authenticate later turns back into an account id.
// Favourites are kept as JSON text, written by the favourite calls and decoded again when a
// profile is loaded.
constexpr const char* loginFailureKey = "login failure";
constexpr std::size_t maxNameBytes = 100;
// The error texts in passwordProblem and favoriteRoute spell out 8, 1024 and 100, so a change to
// these limits has to be made there as well.
constexpr std::size_t minPasswordCharacters = 8;
constexpr std::size_t maxPasswordBytes = 1024;
constexpr std::size_t maxPlacesPerRoute = 100;

bool hasControlCharacters(std::string_view text) {
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and count as below 0x20; as
        // unsigned it is 195, so accented letters pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return true;
    }
    return false;
}

// Why the password cannot be kept, or empty. Eight characters at least, as the common guidance
// for passwords a user picks asks; the name itself is the first guess of anyone.
std::string passwordProblem(const std::string& password, const std::string& userName) {
    // The lower limit counts characters and the upper one bytes, so a password in a non-Latin
    // script can reach the upper limit with far fewer than 1024 characters.
    if (characterCount(password) < minPasswordCharacters || password.size() > maxPasswordBytes) {
        return "A password is 8 characters to 1024 bytes long.";
    }
    // Both sides go through userNameKey, so a password that differs from the name only in what the
    // folding removes is refused too.
    if (userNameKey(password) == userNameKey(userName)) return "A password may not be the user name.";
    return {};
}

// An admitted log-in check, ended when it goes: as a failure unless it succeeded, also when a
// storage error cuts it short.
class ThrottledCheck {
public:
    // Create one only after the throttle has admitted the attempt, because the destructor reports
    // an end in every case. The throttle is held by reference and must outlive the check; the time
    // is that of the admission, not of the end.
    ThrottledCheck(LoginThrottle& throttle, std::string name, std::string client, std::int64_t now)
        : throttle_(throttle), name_(std::move(name)), client_(std::move(client)), now_(now) {}
    ~ThrottledCheck() { throttle_.finish(name_, client_, succeeded_, now_); }
    // A copy would report the end of the same attempt a second time.
    ThrottledCheck(const ThrottledCheck&) = delete;
    ThrottledCheck& operator=(const ThrottledCheck&) = delete;

    void succeeded() { succeeded_ = true; }

private:
    LoginThrottle& throttle_;
    std::string name_;
    std::string client_;
    std::int64_t now_;
    bool succeeded_ = false;
};

// Turns an empty form field into an absent value, so that sign-up stores and answers "not given"
// instead of an empty text.
std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// The account of the request's bearer token, or nothing with the 401 answer written.
std::optional<std::int64_t> authenticate(ServerContext& context, const httplib::Request& request,
                                         httplib::Response& response) {
    const auto header = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    std::optional<std::int64_t> account;
    // Exactly one header is accepted, as two could name different accounts. The length test
    // refuses a bare "Bearer " of 7 characters, so the token cut off below has at least one
    // character. The scheme's letter case does not matter: "bearer abc" gives the token "abc".
    if (request.get_header_value_count("Authorization") == 1 && header.size() > scheme.size() &&
        strncasecmp(header.c_str(), scheme.data(), scheme.size()) == 0) {
        // Storage is asked by the token's hash, so this must stay the same function that logIn
        // uses when it adds the token.
        account = context.storage->accountForToken(credentials::tokenHash(header.substr(scheme.size())),
                                                   context.clock());
    }
    if (!account) {
        response.set_header("WWW-Authenticate", "Bearer");
        answerError(response, 401, "A valid bearer token is required.");
    }
    return account;
}

// Puts a profile together from three storage reads: the fields, the favourite places and the
// favourite routes. Returns null when the account has no stored profile, which callers must check
// even after the token was accepted.
std::shared_ptr<DBUserLogin> loadProfile(ServerContext& context, std::int64_t account) {
    const auto stored = context.storage->profile(account);
    if (!stored) return nullptr;
    auto login = std::make_shared<DBUserLogin>();
    login->userName = stored->userName;
    login->name = stored->fields.name;
    login->surname = stored->fields.surname;
    login->birthDate = stored->fields.birthDate;
    login->email = stored->fields.email;
    login->sex = stored->fields.sex;
    if (stored->fields.favoriteTagsJson) {
        auto tags = parseStrictJson(*stored->fields.favoriteTagsJson);
        // Text that does not parse, or is not an array, leaves the tags unset and the rest of the
        // profile still loads.
        if (tags.ok() && tags.value().is_array()) {
            login->favoriteTags = tags.value().get<std::vector<std::string>>();
        }
    }
    for (const auto& record : context.storage->favoritePlaces(account)) {
        auto place = DBPlace::fromJson(json::parse(record));
        // A stored record that is JSON but no longer decodes as a place is left out, so one such
        // record does not cost the user the whole profile. The routes below are treated the same
        // way.
        if (place.ok()) login->places.push_back(place.value());
    }
    for (const auto& storedRoute : context.storage->favoriteRoutes(account)) {
        // A route is stored as two texts, its info and its places, and is joined here under the
        // two keys that DBRouteLogin reads.
        json route = json::object();
        route["route"] = json::parse(storedRoute.infoJson);
        route["places"] = json::parse(storedRoute.placesJson);
        auto decoded = DBRouteLogin::fromJson(route);
        if (decoded.ok()) login->routes.push_back(decoded.value());
    }
    return login;
}

// The stored form of a place a user sends: the catalogue's own record for a place of the city,
// the sent record otherwise; a place without an id came from the map provider and is marked so.
std::shared_ptr<DBPlace> storedPlace(const ServerContext& context, const std::shared_ptr<DBPlace>& sent) {
    if (sent->id) {
        // Taking the catalogue's record means that a client cannot store its own title or address
        // under the id of a known place.
        if (const auto* entry = context.catalogue->byId(*sent->id))
            return std::make_shared<DBPlace>(*entry->place);
        return sent;
    }
    // The mark goes on a copy, so the record decoded from the request stays as it was sent.
    auto place = std::make_shared<DBPlace>(*sent);
    place->source = "trash";
    return place;
}

// The id wins over the coordinates, and a place with neither gives an empty key, which
// favoritePlace refuses. Adding and removing both take their key from here; a change to the rule
// would leave favourites stored under old keys out of reach.
std::string favoriteKey(const DBPlace& place) {
    return place.id ? *place.id : place.coordinates ? place.coordinates->text() : std::string();
}

// Passes the stored records on as they are, without decoding them as places, so unlike loadProfile
// it leaves none out.
json favoritePlacesJson(ServerContext& context, std::int64_t account) {
    auto array = json::array();
    for (const auto& record : context.storage->favoritePlaces(account)) array.push_back(json::parse(record));
    return array;
}

void signUp(ServerContext& context, const httplib::Request& request, httplib::Response& response) {
    auto body = readJsonBody(request, response);
    if (!body) return;
    auto form = DBSignUpRequest::fromJson(*body);
    if (!form.ok()) {
        answerError(response, 400, "The sign-up form is incomplete: " + form.error() + ".");
        return;
    }
    const auto& sent = *form.value();
    if (const auto problem = userNameProblem(sent.userName, maxNameBytes); !problem.empty()) {
        answerError(response, 400, problem, "InvalidUserName");
        return;
    }
    if (const auto problem = passwordProblem(sent.password, sent.userName); !problem.empty()) {
        answerError(response, 400, problem, "InvalidPassword");
        return;
    }
    // These sizes are bytes, not characters: a name of 60 two-byte letters is 120 bytes and is
    // refused.
    if (sent.email.size() > 254 || sent.name.size() > maxNameBytes || sent.surname.size() > maxNameBytes ||
        hasControlCharacters(sent.email) || hasControlCharacters(sent.name) ||
        hasControlCharacters(sent.surname)) {
        answerError(response, 400, "The e-mail address or a name is too long or holds control characters.");
        return;
    }
    // Hashing comes after all the form checks, so a form that is refused anyway costs no hash. No
    // hash means no account is created, and the client is told to come back with a 503.
    const auto hash = credentials::hashPassword(sent.password);
    if (!hash) {
        answerError(response, 503, "The server is too busy to sign up now.");
        return;
    }
    // The name is kept twice: as typed, and as the folded key by which logIn finds the account.
    NewAccount account{sent.userName,        userNameKey(sent.userName), *hash,
                       nonEmpty(sent.email), nonEmpty(sent.name),        nonEmpty(sent.surname)};
    // No look-up comes first; createAccount alone decides whether the name is free, which leaves
    // no gap here between a check and the insert.
    const auto id = context.storage->createAccount(account);
    if (!id) {
        answerError(response, 409, "User name '" + sent.userName + "' is already taken.",
                    "DuplicateUserName");
        return;
    }
    DBSignUpResponse created;
    created.userName = sent.userName;
    created.name = nonEmpty(sent.name);
    created.surname = nonEmpty(sent.surname);
    created.id = std::to_string(*id);
    // Creates empty lists, so the answer holds a present but empty value rather than an absent
    // one.
    created.routes.emplace();
    created.userPlaces.emplace();
    created.lockoutEnabled = true;
    answerJson(response, 201, created.toJson());
}

void logIn(ServerContext& context, const httplib::Request& request, httplib::Response& response) {
    auto body = readJsonBody(request, response, loginFailureKey);
    if (!body) return;
    auto credentialsSent = DBLoginRequest::fromJson(*body);
    if (!credentialsSent.ok()) {
        answerError(response, 400, "User name and password are required.", loginFailureKey);
        return;
    }
    const auto& sent = *credentialsSent.value();
    const auto name = userNameKey(sent.userName);
    const auto client = clientKey(request.remote_addr);
    // One reading of the clock serves the admission, the end of the check, the token's expiry and
    // the clean-up, so they all agree on the time.
    const auto now = context.clock();
    // The check is reserved before the password is hashed, so that guesses sent together are
    // counted as strictly as guesses sent one after another.
    const auto admission = context.throttle->admit(name, client, now);
    // A refused attempt returns before ThrottledCheck exists, since it holds no reservation to
    // end.
    if (!admission.admitted) {
        response.set_header("Retry-After", std::to_string(admission.retryAfter));
        answerError(response, 429,
                    admission.busy ? "Another log-in for this name is being checked. Please, try again."
                                   : "Too many failed log-ins. Please, try again in a minute.",
                    loginFailureKey);
        return;
    }
    // From here on each way out, an exception included, ends the reservation through the
    // destructor.
    ThrottledCheck check(*context.throttle, name, client, now);
    const auto account =
        sent.password.size() <= maxPasswordBytes ? context.storage->accountByFoldedName(name) : std::nullopt;
    // A name without an account costs a hash check too, so that timing does not tell names apart.
    static const std::string decoy = credentials::hashPassword("not a password of anyone").value_or("");
    // The password is verified before the account is looked at, so the costly step runs in both
    // cases. The has_value test is still needed: without it, the decoy's own password would match
    // for an unknown name and the code below would read an absent account. A password over 1024
    // bytes, which sign-up never accepts, skips the look-up and ends here in the same 401.
    const bool matches =
        credentials::verifyPassword(sent.password, account ? account->passwordHash : decoy) &&
        account.has_value();
    if (!matches) {
        answerError(response, 401, "Wrong user name or password.", loginFailureKey);
        return;
    }
    // Only a verified password may reach this line. The attempt then counts as a success even if
    // storing the token fails below.
    check.succeeded();
    // Log-in is the moment when the plain password is at hand, so an outdated hash is renewed
    // here. If no new hash can be made, the old one stays and the log-in goes on.
    if (credentials::needsRehash(account->passwordHash)) {
        if (auto renewed = credentials::hashPassword(sent.password)) {
            context.storage->replacePasswordHash(account->id, *renewed);
        }
    }
    // The plain token goes only into the answer, while storage gets its hash; a lost token
    // therefore cannot be read back and needs a new log-in.
    const auto token = credentials::newToken();
    context.storage->addToken(account->id, credentials::tokenHash(token), now + tokenLifetimeSeconds);
    static std::atomic<unsigned> logins{0};
    // The increment is atomic and yields the new count, so log-ins running side by side get
    // different numbers and just one of them cleans up at 64, 128 and so on. The count starts
    // again with the process.
    if (++logins % 64 == 0) context.storage->removeExpiredTokens(now);
    // The answer carries a token, so no cache on the way may keep it.
    response.set_header("Cache-Control", "no-store");
    answerJson(response, 200,
               DBLoginResponse(std::to_string(account->id), token, tokenLifetimeSeconds).toJson());
}

void profileHome(ServerContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto account = authenticate(context, request, response);
    if (!account) return;
    const auto profile = loadProfile(context, *account);
    // The account can go between the token check and this read, so a valid token does not promise
    // a profile.
    if (!profile) {
        answerError(response, 401, "The account no longer exists.");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    answerJson(response, 200, profile->toJson());
}

void profileEdit(ServerContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto account = authenticate(context, request, response);
    if (!account) return;
    auto body = readJsonBody(request, response);
    if (!body) return;
    auto user = DBUser::fromJson(*body);
    if (!user.ok()) {
        answerError(response, 400, "The body is not a user: " + user.error() + ".");
        return;
    }
    // The account name, the favourites and the token are not changed here: the name is fixed at
    // sign-up and the favourites have their own calls.
    const auto& sent = *user.value();
    // Each element points to an optional: the first star gives the optional, the second its text.
    // Absent values are skipped, and the size limit is in bytes.
    for (const auto* text : {&sent.name, &sent.surname, &sent.birthDate, &sent.email, &sent.sex}) {
        if (text->has_value() && ((*text)->size() > 254 || hasControlCharacters(**text))) {
            answerError(response, 400, "A profile value is too long or holds control characters.");
            return;
        }
    }
    ProfileFields fields{sent.name, sent.surname, sent.birthDate, sent.email, sent.sex, std::nullopt};
    // The tags are stored as one JSON text, the form loadProfile parses. When none were sent the
    // field stays unset, which is different from an empty list, stored as "[]".
    if (sent.favoriteTags) fields.favoriteTagsJson = json(*sent.favoriteTags).dump();
    context.storage->updateProfile(*account, fields);
    // The profile is read again so that the answer shows what storage now holds rather than what
    // was sent.
    const auto profile = loadProfile(context, *account);
    if (!profile) {
        answerError(response, 401, "The account no longer exists.");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    answerJson(response, 200, DBUser::fromUserLogin(*profile)->toJson());
}

void favoritePlace(ServerContext& context, const httplib::Request& request, httplib::Response& response,
                   bool add) {
    const auto account = authenticate(context, request, response);
    if (!account) return;
    auto body = readJsonBody(request, response);
    if (!body) return;
    auto update = DBUpdatePlace::fromJson(*body);
    if (!update.ok()) {
        answerError(response, 400, "The body is not a place update: " + update.error() + ".");
        return;
    }
    const auto& place = update.value()->place;
    // The key comes from the place as sent, before storedPlace may swap in the catalogue's record.
    // A removal needs nothing else, so a place with just its id or coordinates is enough there.
    const auto key = favoriteKey(*place);
    if (key.empty()) {
        answerError(response, 400, "The place has neither an id nor coordinates.");
        return;
    }
    if (add) {
        context.storage->addFavoritePlace(*account, key, storedPlace(context, place)->toJson().dump());
    } else {
        context.storage->removeFavoritePlace(*account, key);
    }
    // Both directions answer with the whole list after the change, so the client can replace its
    // own copy.
    answerJson(response, 200, favoritePlacesJson(context, *account));
}

void favoriteRoute(ServerContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto account = authenticate(context, request, response);
    if (!account) return;
    auto body = readJsonBody(request, response);
    if (!body) return;
    auto update = DBRouteUpdate::fromJson(*body);
    if (!update.ok()) {
        answerError(response, 400, "The body is not a route update: " + update.error() + ".");
        return;
    }
    const auto& sent = *update.value();
    if (sent.places.empty() || sent.places.size() > maxPlacesPerRoute) {
        answerError(response, 400, "A route has 1 to 100 places.");
        return;
    }
    // Both ends are allowed: 0 and 10 pass, 10.1 does not, and a route without a rating is
    // accepted.
    if (sent.route->rating && (*sent.route->rating < 0 || *sent.route->rating > 10)) {
        answerError(response, 400, "A route's rating lies between 0 and 10.");
        return;
    }
    auto places = json::array();
    for (std::size_t i = 0; i < sent.places.size(); ++i) {
        const auto& place = sent.places[i]->place;
        // The sent place is checked, not the stored form, so even a catalogue place has to come
        // with coordinates. Nothing has been written yet, so a bad third place answers
        // "places[2].place.coordinates: missing." and leaves no partial route behind.
        if (!place->coordinates) {
            answerError(response, 400, "places[" + std::to_string(i) + "].place.coordinates: missing.");
            return;
        }
        places.push_back(storedPlace(context, place)->toJson());
    }
    // The owner and the number of places are always set here, whatever the client sent; access and
    // time are filled in only when absent.
    DBRouteInfo info = *sent.route;
    info.userId = std::to_string(*account);
    info.numberOfPlaces = static_cast<std::int64_t>(sent.places.size());
    if (!info.access) info.access = false;
    if (!info.dateTime) info.dateTime = timestampFormatter().string(QDateTime::currentDateTimeUtc());
    // The route's JSON holds its own id, which is known only once storage hands it to the
    // callback. The callback changes info by reference, so it must have run before info is copied
    // into the answer below.
    context.storage->addFavoriteRoute(
        *account,
        [&](std::int64_t routeId) {
            info.id = std::to_string(routeId);
            return info.toJson().dump();
        },
        places.dump());
    DBRouteLogin answer;
    answer.route = std::make_shared<DBRouteInfo>(info);
    // Takes the value unchecked, relying on DBPlace to decode what its own toJson wrote; the round
    // trip in fuzz/fuzz_place_records.cpp requires the same.
    for (const auto& place : places) answer.places.push_back(DBPlace::fromJson(place).value());
    answerJson(response, 200, answer.toJson());
}

}  // namespace

// The handlers keep a reference to the context, so it must live as long as the router can call
// them.
void addAccountRoutes(Router& router, ServerContext& context) {
    router.add("POST", "api/accounts",
               [&context](auto& request, auto& response, auto&) { signUp(context, request, response); });
    router.add("POST", "api/auth/login",
               [&context](auto& request, auto& response, auto&) { logIn(context, request, response); });
    router.add("GET", "api/profile/home",
               [&context](auto& request, auto& response, auto&) { profileHome(context, request, response); });
    router.add("POST", "api/profile/edit",
               [&context](auto& request, auto& response, auto&) { profileEdit(context, request, response); });
    router.add("POST", "api/profile/addplace", [&context](auto& request, auto& response, auto&) {
        favoritePlace(context, request, response, true);
    });
    router.add("POST", "api/profile/removeplace", [&context](auto& request, auto& response, auto&) {
        favoritePlace(context, request, response, false);
    });
    router.add("POST", "api/profile/updateroute", [&context](auto& request, auto& response, auto&) {
        favoriteRoute(context, request, response);
    });
}

}  // namespace peregra::server
