/*
 * Stores and loads whole files through POSIX descriptors, and guards a profile folder with a lock.
 * Writes go to a temporary file that is renamed over the target, then Persist is called. Reads go
 * through ReadCapped, which reports a status and a log text, while Read reduces that to text or
 * nothing. Failures come back as return values and optional error strings. The lock lives exactly
 * as long as the descriptor a ProfileLock owns.
 */
#include "platform/fs/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tu::files {
namespace fs = std::filesystem;

namespace {
// Reads errno, so call it right after the failing call, before a close or unlink can overwrite the
// cause.
std::string Errno(const char* what, const fs::path& p) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// A variable that is set but empty counts as unset. With the XDG variable at /data the result is
// /data/twistup; with neither it nor HOME, the path is relative to the working directory.
fs::path HomeOr(const char* xdgVar, const char* fallback) {
    if (const char* x = std::getenv(xdgVar); x && *x) return fs::path(x) / "twistup";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / fallback / "twistup";
}
}  // namespace

bool WriteAtomic(const fs::path& path, std::string_view contents, std::string* error) {
    std::error_code ec;
    // The error code is not checked, because a folder that could not be made shows up as a failed
    // open just below.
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
    // write may accept only part of the data, so the loop advances by what was taken. An
    // interrupted call is retried; a result of 0 counts as failure, since retrying it might never
    // end.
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
    // The temporary file sits in the target's own folder, hence normally on the same file system,
    // which rename needs in order to replace the target in one step.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = Errno("cannot replace", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Best effort: the new contents are already in place, so a folder that cannot be opened does
    // not turn the write into a failure.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Persist();
    return true;
}

ReadResult ReadCapped(const fs::path& path, size_t maxBytes) {
    ReadResult r;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is a plain file, so nothing can exist there and it
        // counts as missing.
        r.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing
                   : errno == EACCES || errno == EPERM ? ReadStatus::Denied
                                                       : ReadStatus::Failed;
        r.error = std::string(r.status == ReadStatus::Missing ? "does not exist" : "cannot be opened") +
                  " (" + std::strerror(errno) + ")";
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The status stays at its initial Failed.
        r.error = std::string("cannot be examined (") + std::strerror(errno) + ")";
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        r.error = "is not a regular file";
        ::close(fd);
        return r;
    }
    auto tooLarge = [&] {
        r.status = ReadStatus::TooLarge;
        r.error = "is larger than " + std::to_string(maxBytes) + " bytes";
        r.text.clear();
        r.text.shrink_to_fit();
        ::close(fd);
        return r;
    };
    // Refuses by the reported size before any buffer of that size is allocated.
    if (uint64_t(st.st_size) > maxBytes) return tooLarge();
    r.text.resize(size_t(st.st_size));
    size_t got = 0;
    // A full buffer does not prove the end of the file; only a read of 0 does. With a cap of 10
    // and a 10-byte file, the buffer grows to 11 and the next read returns 0, so the file is
    // accepted. An eleventh byte would fill the buffer and be refused.
    for (;;) {
        if (got == r.text.size()) {
            if (got > maxBytes) return tooLarge();
            // The file may have grown since fstat: read on, one byte past the cap at most.
            r.text.resize(std::min(maxBytes + 1, std::max<size_t>(got * 2, 4096)));
            if (got == r.text.size()) return tooLarge();
        }
        ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.status = errno == EACCES || errno == EPERM ? ReadStatus::Denied : ReadStatus::Failed;
            r.error = std::string("cannot be read (") + std::strerror(errno) + ")";
            r.text.clear();
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > maxBytes) return tooLarge();
    // Cuts off the unused tail, left by the growth above or by a file that shrank after fstat.
    r.text.resize(got);
    r.status = ReadStatus::Ok;
    return r;
}

std::optional<std::string> Read(const fs::path& path, size_t maxBytes) {
    ReadResult r = ReadCapped(path, maxBytes);
    if (!r) return std::nullopt;
    // The move is needed because a member of a local is not moved implicitly on return; without it
    // the text would be copied.
    return std::move(r.text);
}

fs::path SetAside(const fs::path& path) {
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fs::path aside = path;
    aside += ".corrupt-" + std::to_string(now);
    std::error_code ec;
    // The error code overload reports failure through ec instead of throwing, and the caller then
    // gets an empty path.
    fs::rename(path, aside, ec);
    return ec ? fs::path() : aside;
}

ProfileLock::~ProfileLock() {
    if (mFd >= 0) ::close(mFd);
}

ProfileLock& ProfileLock::operator=(ProfileLock&& o) noexcept {
    // Without this check a self-move would close the descriptor and lose the lock. Otherwise any
    // lock already held is released before the other one is taken over.
    if (this != &o) {
        if (mFd >= 0) ::close(mFd);
        mFd = o.mFd;
        o.mFd = -1;
    }
    return *this;
}

ProfileLock ProfileLock::Acquire(const fs::path& dir, bool* inUse, std::string* error) {
    if (inUse) *inUse = false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = dir / ".lock";
    ProfileLock lock;
    // Close-on-exec keeps a program started from here from inheriting the descriptor, and the lock
    // with it. A symlink in place of the lock file is refused.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (error) *error = Errno("cannot create", file);
        return lock;
    }
    // The lock is on the open file, not in its existence, so a leftover .lock file blocks nobody.
    // The call returns at once instead of waiting for the holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Remembered now, before later calls can change errno.
        bool busy = errno == EWOULDBLOCK;
        if (inUse) *inUse = busy;
        if (error) *error = busy ? "profile in use: " + dir.string() : Errno("cannot lock", file);
        ::close(fd);
        // Still holds -1, so Held() is false for the caller.
        return lock;
    }
    lock.mFd = fd;
    return lock;
}

void Persist() {
#ifdef __EMSCRIPTEN__
    // The page keeps the profile folder on IndexedDB and copies it there now (one copy at a time, the
    // last one again if writes came in meanwhile); see the page's script.
    EM_ASM({
        if (Module.twistupPersist) Module.twistupPersist();
    });
#endif
}

fs::path DefaultProfileDir() {
    return HomeOr("XDG_DATA_HOME", ".local/share");
}
fs::path DefaultConfigDir() {
    return HomeOr("XDG_CONFIG_HOME", ".config");
}

}  // namespace tu::files
