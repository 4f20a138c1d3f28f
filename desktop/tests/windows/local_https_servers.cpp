#include "local_https_servers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace quillarby::desktop::windows_host::testing {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

namespace {

/// The machine's root store; registry stores are written when they close, so each change opens
/// and closes it.
HCERTSTORE open_machine_root() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
}

} // namespace

TrustedAuthority::TrustedAuthority(const std::string& pem_path) {
    const std::string pem = file_text(pem_path);
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr)) {
        return;
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                              nullptr)) {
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
        while (PCCERT_CONTEXT stale =
                   CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_NAME,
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

TrustedAuthority::~TrustedAuthority() {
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

} // namespace quillarby::desktop::windows_host::testing
