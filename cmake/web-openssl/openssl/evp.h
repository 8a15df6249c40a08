#pragma once
// The browser build's stand-in for the few OpenSSL digest and base64 calls the game makes, on Mbed TLS
// (built for wasm by scripts/web-deps). Same names, arguments and results as OpenSSL's, so the code
// that calls them reads the same in both builds.
#include <mbedtls/base64.h>
#include <mbedtls/md.h>
#include <stddef.h>
#include <string.h>

#define EVP_MAX_MD_SIZE 64

typedef mbedtls_md_info_t EVP_MD;
typedef void ENGINE;

static inline const EVP_MD* EVP_sha256(void) {
    return mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
}

// 1 on success, with the digest in md and its length in *size.
static inline int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size,
                             const EVP_MD* type, ENGINE* impl) {
    (void)impl;
    if (!type || mbedtls_md(type, (const unsigned char*)data, count, md) != 0) return 0;
    if (size) *size = mbedtls_md_get_size(type);
    return 1;
}

// Base64 of n bytes into t with a terminating NUL; the length without it.
static inline int EVP_EncodeBlock(unsigned char* t, const unsigned char* f, int n) {
    size_t written = 0;
    if (n < 0 || mbedtls_base64_encode(t, 4 * (((size_t)n + 2) / 3) + 1, &written, f, (size_t)n) != 0)
        return -1;
    return (int)written;
}

// Decodes whole quads; as OpenSSL does, the result counts three bytes a quad (padding decodes as zeros).
// -1 when the text is not base64.
static inline int EVP_DecodeBlock(unsigned char* t, const unsigned char* f, int n) {
    if (n < 0 || n % 4) return -1;
    if (n == 0) return 0;
    size_t full = (size_t)n / 4 * 3, written = 0;
    if (mbedtls_base64_decode(t, full, &written, f, (size_t)n) != 0) return -1;
    memset(t + written, 0, full - written);
    return (int)full;
}
