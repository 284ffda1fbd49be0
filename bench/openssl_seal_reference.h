// The host reference of the sealing benchmarks: sealing and opening with a given key through
// OpenSSL's primitives on host buffers. Sealing: RC4_set_key and RC4 over a copy of the plain
// bytes, then the HMAC-MD5 digest of the ciphertext appended. Opening: HMAC-MD5 over the body
// compared with CRYPTO_memcmp, then the body cut and RC4 applied again. One HMAC context is
// reused and keyed for each operation, as the guest form keys its digest for each operation, so
// no algorithm lookup is timed.
#pragma once

#ifndef OPENSSL_SUPPRESS_DEPRECATED
#define OPENSSL_SUPPRESS_DEPRECATED  // the stream cipher is only in OpenSSL's low-level interface
#endif
#include <cstddef>
#include <cstdint>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rc4.h>

namespace tavo::bench {

class OpenSslSealReference {
 public:
  static constexpr size_t kDigestSize = 16;

  OpenSslSealReference() : hmac_(HMAC_CTX_new()) {}
  ~OpenSslSealReference() { HMAC_CTX_free(hmac_); }
  OpenSslSealReference(const OpenSslSealReference&) = delete;
  OpenSslSealReference& operator=(const OpenSslSealReference&) = delete;

  // The keyed digest of `count` bytes.
  void Digest(const std::vector<uint8_t>& key, const uint8_t* bytes, size_t count,
              uint8_t* digest) {
    unsigned int length = 0;
    HMAC_Init_ex(hmac_, key.data(), static_cast<int>(key.size()), EVP_md5(), nullptr);
    HMAC_Update(hmac_, bytes, count);
    HMAC_Final(hmac_, digest, &length);
  }

  // `out` = RC4(plain) followed by its digest.
  void Seal(const std::vector<uint8_t>& key, const std::vector<uint8_t>& plain,
            std::vector<uint8_t>& out) {
    out.assign(plain.begin(), plain.end());
    RC4_KEY schedule;
    RC4_set_key(&schedule, static_cast<int>(key.size()), key.data());
    RC4(&schedule, out.size(), out.data(), out.data());
    uint8_t digest[kDigestSize];
    Digest(key, out.data(), out.size(), digest);
    out.insert(out.end(), digest, digest + kDigestSize);
    OPENSSL_cleanse(&schedule, sizeof(schedule));
  }

  // Opens the `count` sealed bytes into `out`; false when they are shorter than a digest or the
  // digest does not match (then `out` is left as it was).
  bool Open(const std::vector<uint8_t>& key, const uint8_t* sealed, size_t count,
            std::vector<uint8_t>& out) {
    if (count < kDigestSize) return false;
    std::vector<uint8_t> work(sealed, sealed + count);
    const size_t body = count - kDigestSize;
    uint8_t digest[kDigestSize];
    Digest(key, work.data(), body, digest);
    if (CRYPTO_memcmp(digest, work.data() + body, kDigestSize) != 0) return false;
    out.assign(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(body));
    RC4_KEY schedule;
    RC4_set_key(&schedule, static_cast<int>(key.size()), key.data());
    RC4(&schedule, out.size(), out.data(), out.data());
    OPENSSL_cleanse(&schedule, sizeof(schedule));
    return true;
  }

 private:
  HMAC_CTX* hmac_;
};

}  // namespace tavo::bench
