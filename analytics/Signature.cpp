#include "analytics/Signature.h"

// The browser build has Mbed TLS's crypto library in place of OpenSSL; the digests are the same.
#ifdef TWISTUP_MBEDTLS
#include <mbedtls/md.h>
#else
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace pangolin {

std::string SignBody(std::string_view body, std::string_view secret) {
#ifdef TWISTUP_MBEDTLS
    unsigned char mac[32];
    const unsigned int len = sizeof mac;
    if (mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256),
                        reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                        reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac) != 0)
        return {};
#else
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // OpenSSL wants a non-null key pointer even for an empty key.
    static const unsigned char kEmpty = 0;
    const void* key = secret.empty() ? static_cast<const void*>(&kEmpty) : secret.data();
    if (!HMAC(EVP_sha256(), key, int(secret.size()), reinterpret_cast<const unsigned char*>(body.data()),
              body.size(), mac, &len))
        return {};
#endif
    static const char kHex[] = "0123456789abcdef";
    std::string out(size_t(len) * 2, '0');
    for (unsigned int i = 0; i < len; ++i) {
        out[2 * i] = kHex[mac[i] >> 4];
        out[2 * i + 1] = kHex[mac[i] & 15];
    }
    return out;
}

}  // namespace pangolin
