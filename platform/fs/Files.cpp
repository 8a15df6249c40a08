#include "platform/fs/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tu::files {
namespace fs = std::filesystem;

namespace {
std::string Errno(const char* what, const fs::path& p) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

fs::path HomeOr(const char* xdgVar, const char* fallback) {
    if (const char* x = std::getenv(xdgVar); x && *x) return fs::path(x) / "twistup";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / fallback / "twistup";
}
}  // namespace

bool WriteAtomic(const fs::path& path, std::string_view contents, std::string* error) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // The pid keeps two processes sharing a profile from writing into each other's temporary file.
    fs::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = Errno("cannot create", tmp);
        return false;
    }
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (error) *error = Errno("cannot write", tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        if (error) *error = Errno("cannot flush", tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = Errno("cannot replace", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::string> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

fs::path SetAside(const fs::path& path) {
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fs::path aside = path;
    aside += ".corrupt-" + std::to_string(now);
    std::error_code ec;
    fs::rename(path, aside, ec);
    return ec ? fs::path() : aside;
}

fs::path DefaultProfileDir() {
    return HomeOr("XDG_DATA_HOME", ".local/share");
}
fs::path DefaultConfigDir() {
    return HomeOr("XDG_CONFIG_HOME", ".config");
}

}  // namespace tu::files
