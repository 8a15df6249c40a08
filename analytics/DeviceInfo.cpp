/*
 * Gathers what the analytics records say about this machine into one DeviceInfo. FromSystem asks
 * the system for each value and uses two helpers for the language and the hashed device id. A
 * source that cannot be read leaves its field at the default instead of failing the call.
 */
#include "analytics/DeviceInfo.h"

#include <openssl/evp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/fs/Files.h"

namespace pangolin {
namespace {

std::string LanguageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        // Two letters count only when no third follows: "de_DE.UTF-8" gives "de", while "C" and
        // "POSIX" fall through to the next variable.
        if (std::isalpha(static_cast<unsigned char>(v[0])) &&
            std::isalpha(static_cast<unsigned char>(v[1])) && !std::isalpha(static_cast<unsigned char>(v[2])))
            return {char(std::tolower(v[0])), char(std::tolower(v[1]))};
    }
    return "en";
}

std::string AppSpecificId() {
    auto id = tu::files::Read("/etc/machine-id", 4096);
    if (!id || id->size() < 8) return {};
    // The prefix and the hash together fix the id, so changing either gives every machine a new
    // one.
    std::string seed = "com.taviro.twistup3d:" + *id;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(seed.data(), seed.size(), md, &len, EVP_sha256(), nullptr)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Keeps 16 of the 32 SHA-256 bytes, which makes 32 hex digits.
    for (unsigned int i = 0; i < 16; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

}  // namespace

DeviceInfo DeviceInfo::FromSystem(std::string appVersion, std::string buildNumber) {
    DeviceInfo d;
    d.appVersion = std::move(appVersion);
    d.buildNumber = std::move(buildNumber);
    utsname u{};
    if (::uname(&u) == 0) {
        d.osVersion = std::string(u.sysname) + " " + u.release;
        d.deviceModel = u.machine;
    }
    // A readable, non-blank product name replaces the bare architecture from uname.
    if (auto product = tu::files::Read("/sys/class/dmi/id/product_name", 4096)) {
        while (!product->empty() && std::isspace(static_cast<unsigned char>(product->back())))
            product->pop_back();
        if (!product->empty()) d.deviceModel = *product;
    }
    d.lang = LanguageFromEnvironment();
    d.idfv = AppSpecificId();
    long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell; 4194304 pages of 4096 bytes give 16384.
    if (pages > 0 && pageSize > 0)
        d.systemMemoryMb = std::int32_t((double(pages) * double(pageSize)) / (1024.0 * 1024.0));
    return d;
}

}  // namespace pangolin
