// HTTPS served by the server itself, under the same bounds as plain HTTP.
#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

#include "RawHttp.h"
#include "ServerFixture.h"

using namespace peregra;
using namespace peregra::test;
using namespace std::chrono_literals;

namespace {

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files into `dir`.
void writeCertificate(const TempDir& dir) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    ASSERT_TRUE(key && certificate);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    auto* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    ASSERT_GT(X509_sign(certificate.get(), key.get(), EVP_sha256()), 0);
    FILE* out = std::fopen(dir.file("key.pem").c_str(), "w");
    PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    out = std::fopen(dir.file("cert.pem").c_str(), "w");
    PEM_write_X509(out, certificate.get());
    std::fclose(out);
}

// One request over TLS on a new connection; the answer's status and body. The test trusts the
// server's certificate by not checking it: only the server is under test here.
std::pair<int, std::string> overTls(int port, const std::string& request) {
    RawConnection raw(port);
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), SSL_free);
    SSL_set_fd(tls.get(), raw.descriptor());
    if (SSL_connect(tls.get()) != 1) return {0, "no handshake"};
    SSL_write(tls.get(), request.data(), static_cast<int>(request.size()));
    std::string answer;
    char chunk[4096];
    for (int n; (n = SSL_read(tls.get(), chunk, sizeof chunk)) > 0;) {
        answer.append(chunk, static_cast<std::size_t>(n));
        const auto head = answer.find("\r\n\r\n");
        const auto length = answer.find("Content-Length: ");
        if (head != std::string::npos && length != std::string::npos &&
            answer.size() >= head + 4 + std::stoul(answer.substr(length + 16))) {
            break;
        }
    }
    const auto head = answer.find("\r\n\r\n");
    return {answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0,
            head == std::string::npos ? "" : answer.substr(head + 4)};
}

TEST(Tls, ServesHttpsWithinTheSameBounds) {
    TempDir dir;
    writeCertificate(dir);
    auto listen = RunningServer::listenOptions({}, 1);
    listen.limits.requestSeconds = 1;
    listen.tlsCertificate = dir.file("cert.pem");
    listen.tlsKey = dir.file("key.pem");
    RunningServer server(listen);

    const auto [status, body] = overTls(server.port(), rawRequest("GET", "/api/places/2/1"));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(nlohmann::json::parse(body, nullptr, false).size(), 2u) << body;
    EXPECT_EQ(overTls(server.port(),
                      rawRequest("GET", "/api/places/2/1", "", "X-Long: " + std::string(17000, 'v') + "\r\n"))
                  .first,
              431);

    // A connection that never begins its handshake is closed after the request time.
    RawConnection silent(server.port());
    EXPECT_TRUE(silent.closedWithin(5s));
    // Plain HTTP on the HTTPS port gets no answer.
    RawConnection plain(server.port());
    plain.send(rawRequest("GET", "/api/places/2/1"));
    EXPECT_EQ(plain.readAnswer(3s).status, 0);
}

}  // namespace
