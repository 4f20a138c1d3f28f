// The WinHTTP clients against real local HTTPS servers (run beside wine by
// with_update_test_server.sh): the test's authority is trusted through the machine's root store
// of the private wine prefix for the length of the test, and the clients' own certificate checks
// stay as they ship. The servers are reached as "localhost", the name their certificates carry:
// wine checks a certificate against host names, not against addresses.

#include "utf16_text.h"
#include "winhttp_https_client.h"
#include "winhttp_update_transport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <windows.h>

// After windows.h, which it builds on.
#include <wincrypt.h>

namespace quillarby::desktop::windows_host {
namespace {

using namespace std::chrono_literals;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/// The machine's root store; registry stores are written when they close, so each change opens
/// and closes it.
HCERTSTORE open_machine_root() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
}

/// The authority of the PEM file in the machine's root store while it lives.
class TrustedAuthority {
public:
    explicit TrustedAuthority(const std::string& pem_path) {
        const std::string pem = file_text(pem_path);
        DWORD size = 0;
        if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                  nullptr, nullptr)) {
            return;
        }
        std::vector<BYTE> der(size);
        if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size,
                                  nullptr, nullptr)) {
            return;
        }
        authority_ = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size);
        if (authority_ == nullptr) {
            return;
        }
        // Authorities of the same name left by an earlier run that did not end its test: the
        // system may pick one of them as the issuer and find its signature wrong. Removed in a
        // store session of their own, as the store applies one session's changes at its close.
        if (HCERTSTORE store = open_machine_root(); store != nullptr) {
            while (PCCERT_CONTEXT stale = CertFindCertificateInStore(
                       store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_NAME,
                       &authority_->pCertInfo->Subject, nullptr)) {
                CertDeleteCertificateFromStore(stale);
            }
            CertCloseStore(store, 0);
        }
        if (HCERTSTORE store = open_machine_root(); store != nullptr) {
            trusted_ = CertAddCertificateContextToStore(store, authority_,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
            CertCloseStore(store, 0);
        }
    }
    ~TrustedAuthority() {
        if (trusted_) {
            if (HCERTSTORE store = open_machine_root(); store != nullptr) {
                if (PCCERT_CONTEXT stored = CertFindCertificateInStore(
                        store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, authority_, nullptr)) {
                    CertDeleteCertificateFromStore(stored); // also frees the found context
                }
                CertCloseStore(store, 0);
            }
        }
        if (authority_ != nullptr) {
            CertFreeCertificateContext(authority_);
        }
    }
    TrustedAuthority(const TrustedAuthority&) = delete;
    TrustedAuthority& operator=(const TrustedAuthority&) = delete;
    bool trusted() const { return trusted_; }

private:
    PCCERT_CONTEXT authority_ = nullptr;
    bool trusted_ = false;
};

class RecordingReceiver final : public updater::BodyReceiver {
public:
    Result<> on_start(std::optional<std::uint64_t> length) override {
        ++starts;
        announced = length;
        return {};
    }
    Result<> on_bytes(std::string_view bytes) override {
        body.append(bytes);
        return {};
    }
    int starts = 0;
    std::optional<std::uint64_t> announced;
    std::string body;
};

class WinHttpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(variable("QUILLARBY_TEST_SERVER_PORTS").empty())
            << "run through with_update_test_server.sh";
        ports_ = nlohmann::json::parse(variable("QUILLARBY_TEST_SERVER_PORTS"));
        package_ = file_text(variable("QUILLARBY_TEST_SERVE_DIR") + "/package.sh");
        ASSERT_FALSE(package_.empty());
        authority_ = std::make_unique<TrustedAuthority>(variable("QUILLARBY_TEST_CA"));
        ASSERT_TRUE(authority_->trusted());
    }
    std::string url(const std::string& server, const std::string& path) const {
        return "https://localhost:" + std::to_string(ports_.at(server).get<int>()) + path;
    }

    nlohmann::json ports_;
    std::string package_;
    std::unique_ptr<TrustedAuthority> authority_;
};

TEST_F(WinHttpEndToEnd, TheTransportReadsWholeBodiesOverVerifiedConnections) {
    struct Case {
        std::string path;
        bool announced;
    };
    const Case cases[] = {
        {"/package.sh", true},
        {"/chunked/package.sh", false},
        {"/redirect/3/package.sh", true},
    };
    const auto transport = make_winhttp_update_transport();
    for (const auto& [path, announced] : cases) {
        RecordingReceiver receiver;
        const auto fetched = transport->fetch(url("main", path), 20s, receiver);
        ASSERT_TRUE(fetched) << path << ": " << fetched.error();
        EXPECT_EQ(receiver.starts, 1) << path;
        EXPECT_EQ(receiver.body, package_) << path;
        EXPECT_EQ(receiver.announced.has_value(), announced) << path;
    }
}

TEST_F(WinHttpEndToEnd, TheTransportRefusesWhatItMustNotTrust) {
    struct Case {
        std::string name;
        std::string server;
        std::string path;
        std::string error_start;
    };
    const Case cases[] = {
        {"a bad status", "main", "/status/404", "The server answered with status 404."},
        // Refused either as the redirect's own status or as a failed redirect, as the system's
        // WinHTTP decides.
        {"a redirect to http", "main", "/redirect-http/package.sh", ""},
        {"too many redirects", "main", "/redirect/9/package.sh", ""},
        {"cut short", "main", "/short/package.sh", ""},
        {"an unknown authority", "unknown_ca", "/package.sh", "Unable to send the request: "},
        {"a certificate for another host", "wrong_host", "/package.sh",
         "Unable to send the request: "},
    };
    const auto transport = make_winhttp_update_transport();
    for (const auto& [name, server, path, error_start] : cases) {
        RecordingReceiver receiver;
        const auto fetched = transport->fetch(url(server, path), 20s, receiver);
        ASSERT_FALSE(fetched) << name;
        EXPECT_TRUE(fetched.error().starts_with(error_start)) << name << ": " << fetched.error();
        EXPECT_NE(receiver.body, package_) << name;
    }
}

TEST_F(WinHttpEndToEnd, TheFeedbackClientGetsTheStatusOnlyFromAVerifiedServer) {
    const auto client = winhttp_https_client_factory()();
    // These servers take GET only: a POST that arrives is answered 501 without its body being
    // read, so the POST carries none (an unread body would end in a reset connection).
    const auto verified = client->post(url("main", "/feedback"), "", "application/json", 20s);
    EXPECT_EQ(verified.status, 501L) << verified.error;
    for (const std::string server : {"unknown_ca", "wrong_host"}) {
        const auto refused = client->post(url(server, "/feedback"), "{}", "application/json", 20s);
        EXPECT_FALSE(refused.status) << server;
        EXPECT_TRUE(refused.error.starts_with("Unable to send the request: "))
            << server << ": " << refused.error;
    }
}

} // namespace
} // namespace quillarby::desktop::windows_host
