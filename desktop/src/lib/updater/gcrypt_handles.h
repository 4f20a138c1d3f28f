#pragma once
// libgcrypt's library set-up and owning handles of its objects.

#include <gcrypt.h>
#include <memory>

namespace quillarby::desktop::updater {

/// Prepares libgcrypt once for the process (no secure memory: only public material is handled).
/// False when the library is older than the headers.
bool gcrypt_ready();

struct SexpRelease {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpRelease>;

struct DigestClose {
    void operator()(gcry_md_hd_t digest) const { gcry_md_close(digest); }
};
using Digest = std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, DigestClose>;

} // namespace quillarby::desktop::updater
