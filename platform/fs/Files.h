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

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> Read(const std::filesystem::path& path);

// Moves a file that failed to load out of the way ("name.corrupt-<unix time>") so it is kept for a
// human to look at and the next write starts clean. Returns the new path, or empty when it could not.
std::filesystem::path SetAside(const std::filesystem::path& path);

// The player's data folder: $XDG_DATA_HOME/twistup, else ~/.local/share/twistup.
std::filesystem::path DefaultProfileDir();
// The maker's settings folder: $XDG_CONFIG_HOME/twistup, else ~/.config/twistup.
std::filesystem::path DefaultConfigDir();

}  // namespace tu::files
