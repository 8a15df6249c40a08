/*
 * Computes the keyed hash into a stack buffer and spells it out in hexadecimal, returning an empty
 * string when OpenSSL reports failure.
 */
#include "analytics/Signature.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace pangolin {

std::string SignBody(std::string_view body, std::string_view secret) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // OpenSSL wants a non-null key pointer even for an empty key.
    static const unsigned char kEmpty = 0;
    const void* key = secret.empty() ? static_cast<const void*>(&kEmpty) : secret.data();
    if (!HMAC(EVP_sha256(), key, int(secret.size()), reinterpret_cast<const unsigned char*>(body.data()),
              body.size(), mac, &len))
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out(size_t(len) * 2, '0');
    for (unsigned int i = 0; i < len; ++i) {
        // The high four bits come first: byte 0x3a becomes '3' then 'a'.
        out[2 * i] = kHex[mac[i] >> 4];
        out[2 * i + 1] = kHex[mac[i] & 15];
    }
    return out;
}

}  // namespace pangolin
