#pragma once
// Small file helpers shared by everything that stores the player's or the client's data.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tu::files {

// Writes `contents` to `path` so that a crash at any moment leaves either the old file or the new one:
// temporary file beside it, write, flush, fsync, rename, fsync of the folder. Creates missing folders.
// Returns false (and fills `error` when given) when the folder cannot be written.
bool WriteAtomic(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr);

// Makes what was just written survive the program, where the files live in memory and are kept
// elsewhere (the browser build copies its profile folder to IndexedDB). Nothing where the write's own
// fsync already did it. WriteAtomic calls it; code that appends to a file calls it after its fsync.
void Persist();

// Why a read gave no text.
enum class ReadStatus {
    Ok,
    Missing,     // nothing at that path
    Denied,      // exists but this process may not read it
    NotRegular,  // a folder, FIFO, device or socket: never read, so it cannot hang or flood us
    TooLarge,    // over the caller's cap; nothing of it is kept in memory
    Failed,      // any other error of open or read
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string text;   // the whole file when status is Ok
    std::string error;  // for a log line: "is not a regular file", "is larger than 1048576 bytes", ...
    explicit operator bool() const { return status == ReadStatus::Ok; }
};

// Reads a whole regular file of at most `maxBytes`. The file is opened non-blocking (a FIFO cannot hang
// the caller), checked to be a regular file after opening (so a symlink swapped in between is caught
// too), and read only up to the cap (a file that grows past it while being read is refused).
ReadResult ReadCapped(const std::filesystem::path& path, size_t maxBytes);

// The whole file, or nothing when it is missing, unreadable, not a regular file or over `maxBytes`.
std::optional<std::string> Read(const std::filesystem::path& path, size_t maxBytes);

// Moves a file that failed to load out of the way ("name.corrupt-<unix time>") so it is kept for a
// human to look at and the next write starts clean. Returns the new path, or empty when it could not.
std::filesystem::path SetAside(const std::filesystem::path& path);

// An exclusive lock on a profile folder (flock on "<dir>/.lock"), held while the object lives. Two
// processes writing one profile would overwrite each other's progress; the second one is refused.
// The kernel drops the lock when the process dies, so a crash never leaves the profile locked.
class ProfileLock {
public:
    ProfileLock() = default;
    ~ProfileLock();
    ProfileLock(ProfileLock&& o) noexcept : mFd(o.mFd) { o.mFd = -1; }
    ProfileLock& operator=(ProfileLock&& o) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // Creates the folder if needed. Fails with `inUse` true when another process holds the lock, and
    // with `error` filled when the lock file cannot be made at all.
    static ProfileLock Acquire(const std::filesystem::path& dir, bool* inUse, std::string* error);
    bool Held() const { return mFd >= 0; }

private:
    int mFd = -1;
};

// The player's data folder: $XDG_DATA_HOME/twistup, else ~/.local/share/twistup.
std::filesystem::path DefaultProfileDir();
// The maker's settings folder: $XDG_CONFIG_HOME/twistup, else ~/.config/twistup.
std::filesystem::path DefaultConfigDir();

}  // namespace tu::files
