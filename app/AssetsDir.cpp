/*
 * Turns a flag, an executable path and a source path into one data folder; file-system errors land
 * in error codes, so a failed probe means the next choice or an empty path.
 */
#include "app/AssetsDir.h"

#include <system_error>

namespace tu {

namespace fs = std::filesystem;

fs::path FindAssetsDir(const std::string& flag, const fs::path& executable, const fs::path& sourceTree) {
    if (!flag.empty()) return fs::path(flag);
    if (!executable.empty()) {
        const fs::path installed = executable.parent_path().parent_path() / "share" / "twistup";
        // With the error code, an unreadable folder counts as absent instead of throwing.
        std::error_code ec;
        if (fs::is_directory(installed / "levels", ec)) return installed;
    }
    return sourceTree;
}

fs::path RunningExecutable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

}  // namespace tu
