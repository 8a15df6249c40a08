#pragma once
// HMAC, as OpenSSL's one-shot call, on Mbed TLS (see evp.h beside this file).
#include <openssl/evp.h>

static inline unsigned char* HMAC(const EVP_MD* md, const void* key, int keyLength, const unsigned char* data,
                                  size_t size, unsigned char* out, unsigned int* outLength) {
    if (!md || keyLength < 0) return NULL;
    if (mbedtls_md_hmac(md, (const unsigned char*)key, (size_t)keyLength, data, size, out) != 0) return NULL;
    if (outLength) *outLength = mbedtls_md_get_size(md);
    return out;
}
