#pragma once
// Leveled log lines to standard error. Tests (and the automation interface) can capture them.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tu {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace Log {
// Lines below this level are dropped. Default Info; TWISTUP_LOG=debug|info|warning|error overrides.
void SetLevel(LogLevel level);
LogLevel GetLevel();

void Write(LogLevel level, std::string_view message);

template <typename... Args>
void Emit(LogLevel level, const Args&... args) {
    if (level < GetLevel()) return;
    std::ostringstream s;
    (s << ... << args);
    Write(level, s.str());
}
template <typename... Args>
void Debug(const Args&... a) {
    Emit(LogLevel::Debug, a...);
}
template <typename... Args>
void Info(const Args&... a) {
    Emit(LogLevel::Info, a...);
}
template <typename... Args>
void Warning(const Args&... a) {
    Emit(LogLevel::Warning, a...);
}
template <typename... Args>
void Error(const Args&... a) {
    Emit(LogLevel::Error, a...);
}
}  // namespace Log

// The start of an outside text for a log line: at most `max` characters, control characters shown as
// '?', and "..." when it was cut. Bodies and files are logged this way, never whole.
std::string LogPrefix(std::string_view text, size_t max = 120);

// While alive, every line (of any level) is also recorded here; nested captures all see every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return mLines; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    // When true, captured lines are not echoed to standard error (keeps test output readable).
    bool quiet = true;

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<Line> mLines;
};

}  // namespace tu
