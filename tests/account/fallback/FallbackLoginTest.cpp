// The log-in on a machine without a Secret Service: the token is kept in the owner-only file
// and the next start still logs in by itself.
#include <sys/stat.h>

#include "AccountTestEnvironment.h"
#include "model/DBUser.h"

namespace peregra::test {
namespace {

class FallbackLoginTest : public AccountTest {
protected:
    bool withSecretService() const override { return false; }
};

TEST_F(FallbackLoginTest, TheTokenSurvivesARestartInTheOwnerOnlyFile) {
    start();
    server.answerTarget("/api/auth/login",
                        StubAnswer::json(R"({"id":"1","auth_token":"file-kept-token","expires_in":7200})"));
    server.answerTarget("/api/profile/home", StubAnswer::json(profileJson("ann")));
    login->loginField->setText("ann");
    login->passwordField->setText("pw");
    login->logIn();
    ASSERT_TRUE(waitUntil([&] { return profile() != nullptr; }));

    struct stat status {};
    ASSERT_EQ(::stat(Keychain::defaultFallbackFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);

    stop();
    start();
    ASSERT_TRUE(waitUntil([&] { return profile() != nullptr; })) << "the next start logs in by itself";
    ProfileViewController* shown = profile();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->user());
    EXPECT_EQ(shown->user()->token, "file-kept-token");
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer file-kept-token");
}

}  // namespace
}  // namespace peregra::test
