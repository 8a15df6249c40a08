/*
 * Writes a JSON record as one compact line at the end of a file, creating the file if needed.
 */
#include "platform/attribution/JsonLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace tu::sdk {

bool AppendJsonLine(const std::filesystem::path& file, const nlohmann::json& record) {
    std::error_code ec;
    // The error is not examined here; if the directory is absent, the open below fails and reports
    // it.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Without the replace handler, dump throws on invalid UTF-8. Newlines inside strings are
    // escaped, so a record stays on one line.
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Cannot open ", file.string(), ": ", std::strerror(errno));
        return false;
    }
    ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
    if (n != ssize_t(line.size())) {
        Log::Error("Cannot append to ", file.string(), ": ", n < 0 ? std::strerror(errno) : "short write");
        return false;
    }
    return true;
}

}  // namespace tu::sdk
