// The credential store against the Secret Service of a private D-Bus session with its own
// keyring daemon (the test runs under support/with-secret-service).
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/keychain/Keychain.h"
#include "support/AwaitCompletion.h"
#include "support/DiagnosticLines.h"

namespace peregra::platform::keychain {
namespace {

using foundation::Result;
using test::awaitCompletion;

// Turns the callback into a return value. An item that does not exist is a success holding
// nullopt. A failed read, or one that never answers, returns nullopt as well, but the EXPECT has
// then already marked the test as failed.
std::optional<std::string> readItem(Keychain& store, const std::string& name) {
    auto outcome = awaitCompletion<Result<std::optional<std::string>>>(
        [&](auto done) { store.read(name, std::move(done)); });
    EXPECT_TRUE(outcome && outcome->ok()) << (outcome && !outcome->ok() ? outcome->error() : "");
    return outcome && outcome->ok() ? outcome->value() : std::nullopt;
}

// A failed ASSERT leaves only this helper. The test that called it is marked as failed but goes
// on.
void writeItem(Keychain& store, const std::string& name, const std::string& value) {
    auto outcome = awaitCompletion<Result<std::monostate>>(
        [&](auto done) { store.write(name, value, std::move(done)); });
    ASSERT_TRUE(outcome && outcome->ok()) << (outcome && !outcome->ok() ? outcome->error() : "");
}

void removeItem(Keychain& store, const std::string& name) {
    auto outcome =
        awaitCompletion<Result<std::monostate>>([&](auto done) { store.remove(name, std::move(done)); });
    ASSERT_TRUE(outcome && outcome->ok()) << (outcome && !outcome->ok() ? outcome->error() : "");
}

// The unlocked items of the Secret Service that carry `service` and `name`, asked over D-Bus
// without the store.
std::size_t itemsInSecretService(const std::string& service, const std::string& name) {
    QDBusMessage search =
        QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                       "org.freedesktop.Secret.Service", "SearchItems");
    QDBusArgument attributes;
    // The key and value types are stated up front because SearchItems takes a map from string to
    // string, and D-Bus checks the signature.
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    // An item must carry both attributes to match: the service under "server" and the item's name
    // under "user".
    for (const auto& [key, value] : {std::pair{"server", service}, std::pair{"user", name}}) {
        attributes.beginMapEntry();
        attributes << QString::fromLatin1(key) << QString::fromStdString(value);
        attributes.endMapEntry();
    }
    attributes.endMap();
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // An answer without arguments counts as no items, which keeps at(0) from reading past the end.
    if (reply.arguments().isEmpty()) return 0;
    // SearchItems answers with two lists, the unlocked items first and the locked ones second.
    // Only the first is counted.
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    return static_cast<std::size_t>(unlocked.size());
}

// Never the user's own keyring: only the private one of support/with-secret-service.
class SecretServiceKeychain : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable must say "inside" before a test may touch a store. A fatal failure in SetUp
        // makes gtest skip the test body, so a run outside the private session reads and writes
        // nothing.
        const char* session = std::getenv("PEREGRA_SECRET_SERVICE_SESSION");
        ASSERT_TRUE(session != nullptr && std::string(session) == "inside")
            << "run through tests/support/with-secret-service (ctest does)";
    }
};

TEST_F(SecretServiceKeychain, KeepsItemsInTheSecretServiceAcrossStores) {
    test::DiagnosticLines lines;
    Keychain& shared = Keychain::shared();
    // With any other backend the items would not be in the Secret Service, and the counts taken
    // over D-Bus would prove nothing.
    ASSERT_EQ(shared.backend(), Keychain::Backend::secretService);
    // The Greek letters take more than one byte each in UTF-8, so the round trip also shows that
    // text beyond ASCII is kept.
    const std::string secret = "eyJ-secret-token-Ωμέγα";

    EXPECT_EQ(readItem(shared, "token"), std::nullopt);
    writeItem(shared, "token", "first");
    writeItem(shared, "token", secret);
    // Two writes under one name must leave one item: the second replaces the first and does not
    // add another beside it.
    EXPECT_EQ(itemsInSecretService(shared.service(), "token"), 1U);

    // A store made afresh, as on the next start, finds the item.
    Keychain restarted(shared.service(), Keychain::Backend::secretService, Keychain::defaultFallbackFile());
    EXPECT_EQ(readItem(restarted, "token"), secret);
    // Another service does not see it.
    Keychain other("another-service", Keychain::Backend::secretService, Keychain::defaultFallbackFile());
    EXPECT_EQ(readItem(other, "token"), std::nullopt);

    removeItem(restarted, "token");
    // The item was removed through `restarted`, yet `shared` no longer finds it, so a store must
    // not answer from a value it remembers.
    EXPECT_EQ(readItem(shared, "token"), std::nullopt);
    EXPECT_EQ(itemsInSecretService(shared.service(), "token"), 0U);
    removeItem(shared, "token");  // nothing there: still a success

    // With the Secret Service at work, the fallback file must not be created and nothing is
    // logged.
    EXPECT_FALSE(std::filesystem::exists(Keychain::defaultFallbackFile()));
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(SecretServiceKeychain, AnswersInTheOrderAsked) {
    Keychain& store = Keychain::shared();
    // The callbacks below hold a reference to this vector, so all four must have run before the
    // test ends.
    std::vector<std::string> events;
    store.write("order", "one", [&](const Result<std::monostate>& done) {
        events.push_back(done.ok() ? "wrote one" : done.error());
    });
    store.write("order", "two", [&](const Result<std::monostate>& done) {
        events.push_back(done.ok() ? "wrote two" : done.error());
    });
    store.read("order", [&](const Result<std::optional<std::string>>& read) {
        // A failed read and a missing item both give "read nothing", and either one would break
        // the comparison at the end.
        events.push_back(read.ok() && read.value() ? "read " + *read.value() : "read nothing");
    });
    store.remove("order", [&](const Result<std::monostate>& done) {
        events.push_back(done.ok() ? "removed" : done.error());
    });
    // Four requests have been made without waiting, and none may call back from inside its own
    // call.
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(test::waitUntil([&] { return events.size() == 4; }));
    // The read gives "two", so it ran after the second write and before the removal. The requests
    // therefore take effect in the order asked, and do not merely answer in it.
    EXPECT_EQ(events, (std::vector<std::string>{"wrote one", "wrote two", "read two", "removed"}));
}

}  // namespace
}  // namespace peregra::platform::keychain
