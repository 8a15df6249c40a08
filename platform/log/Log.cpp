/*
 * Decides which log lines are printed and which are recorded. Emit asks GetLevel before it formats
 * anything, then Write hands the line to every live LogCapture and prints it if the level allows
 * and no capture is quiet. Captures enter themselves in gCaptures for their lifetime, and both
 * functions read that list.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tu {
namespace {

// The match is exact and lower-case; an unset or unknown value gives Info.
LogLevel LevelFromEnvironment() {
    const char* v = std::getenv("TWISTUP_LOG");
    if (!v) return LogLevel::Info;
    if (!std::strcmp(v, "debug")) return LogLevel::Debug;
    if (!std::strcmp(v, "warning")) return LogLevel::Warning;
    if (!std::strcmp(v, "error")) return LogLevel::Error;
    return LogLevel::Info;
}

LogLevel gLevel = LevelFromEnvironment();
std::vector<LogCapture*> gCaptures;

const char* Tag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

void Log::SetLevel(LogLevel level) {
    gLevel = level;
}
LogLevel Log::GetLevel() {
    // Debug while a capture lives, so that Emit lets every line through to it.
    return gCaptures.empty() ? gLevel : LogLevel::Debug;
}

void Log::Write(LogLevel level, std::string_view message) {
    // Compares with gLevel, not GetLevel(), so a capture does not make debug lines appear on
    // standard error.
    bool echo = level >= gLevel;
    for (LogCapture* c : gCaptures) {
        c->mLines.push_back({level, std::string(message)});
        if (c->quiet) echo = false;
    }
    if (echo) std::fprintf(stderr, "[%s] %.*s\n", Tag(level), int(message.size()), message.data());
}

// With max 3, "ab\ncd" becomes "ab?...".
std::string LogPrefix(std::string_view text, size_t max) {
    std::string out(text.substr(0, max));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (text.size() > max) out += "...";
    return out;
}

LogCapture::LogCapture() {
    gCaptures.push_back(this);
}
LogCapture::~LogCapture() {
    std::erase(gCaptures, this);
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

size_t LogCapture::Count(std::string_view fragment) const {
    return size_t(std::count_if(mLines.begin(), mLines.end(),
                                [&](const Line& l) { return l.text.find(fragment) != std::string::npos; }));
}

}  // namespace tu
