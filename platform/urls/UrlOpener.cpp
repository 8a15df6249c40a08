/*
 * Vets the text of a link, then hands it to another program, or to a new browser tab under
 * Emscripten. Open calls IsAllowed first, logs and stops on a refusal, and otherwise gives the
 * launcher the program name and the link as separate arguments, with no shell to reinterpret them.
 * The native SpawnDetached finds the program, forks twice and learns through a pipe whether exec
 * worked.
 */
#include "platform/urls/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/log/Log.h"

namespace tu {
namespace {

// Plain range tests give the same answer in every locale and accept negative char values, unlike
// std::isalpha.
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Unreserved and reserved characters of a URI, plus '%' for escapes. Everything else (controls, blanks,
// quotes, backslashes, braces, bytes above 0x7E) has no business in a link we hand to another program.
bool IsUrlChar(char c) {
    // strchr also matches the terminating zero, so without the '\0' test a zero byte would pass as
    // a URL character.
    return IsAlpha(c) || IsDigit(c) || (c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr);
}

bool Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// The URL as it may safely appear in a log line.
std::string Printable(std::string_view url) {
    constexpr size_t kShown = 120;
    std::string out;
    for (char c : url.substr(0, kShown)) out += (c > 0x20 && c < 0x7F) ? c : '?';
    if (url.size() > kShown) out += "...";
    return out;
}

#ifndef __EMSCRIPTEN__
// Resolved before forking: the child may only make async-signal-safe calls.
std::string FindProgram(const std::string& name) {
    // Directories can pass the X_OK test too, hence the check for a regular file.
    auto runnable = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
    const char* env = std::getenv("PATH");
    std::string_view path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (!path.empty()) {
        size_t colon = path.find(':');
        std::string_view dir = path.substr(0, colon);
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        if (dir.empty()) continue;  // never the current folder
        std::string candidate = std::string(dir) + "/" + name;
        if (runnable(candidate)) return candidate;
    }
    return {};
}

[[noreturn]] void ExecInChild(const char* path, char* const* argv, int errorPipe) {
    // The signal mask and ignored signals survive exec, so both are reset or the program would
    // inherit the game's settings.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) {
        ::dup2(devnull, STDIN_FILENO);
        // If descriptor 0 was closed, open returns 0 itself, and closing it would undo the
        // redirect.
        if (devnull != STDIN_FILENO) ::close(devnull);
    }
    // Everything above stderr closes on exec, the error pipe included (that close tells the parent exec
    // worked).
    if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
        // Fallback where close_range is refused: an unknown limit (-1) or a huge one is cut to
        // 65536 to bound the loop.
        long max = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::execv(path, argv);
    // Reached only when exec failed. errno is saved before write can change it, and _exit skips
    // the exit handlers and stdio buffers inherited from the game.
    int err = errno;
    (void)!::write(errorPipe, &err, sizeof err);
    ::_exit(127);
}

#endif

}  // namespace

UrlOpener::UrlOpener(Launcher launcher, std::string program)
    : mLauncher(std::move(launcher)), mProgram(std::move(program)) {}

// Writes why only on refusal; on success it keeps its old content.
bool UrlOpener::IsAllowed(std::string_view url, std::string* why) {
    if (url.empty()) return Refuse(why, "empty");
    if (url.size() > kMaxLength) return Refuse(why, "longer than " + std::to_string(kMaxLength) + " bytes");
    for (size_t i = 0; i < url.size(); ++i) {
        if (!IsUrlChar(url[i]))
            return Refuse(why, "character " + std::to_string(int(static_cast<unsigned char>(url[i]))) +
                                   " at " + std::to_string(i) + " is not allowed");
        // The length test comes first, so a link ending in "%4" is refused before anything past
        // its end is read.
        if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])))
            return Refuse(why, "broken %-escape at " + std::to_string(i));
    }
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return Refuse(why, "no scheme");
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme != "http" && scheme != "https" && scheme != "market")
        return Refuse(why, "scheme \"" + Printable(scheme) + "\" is not http, https or market");
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return Refuse(why, "no \"//\" after the scheme");
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // For "user@host:80" this leaves "host:80" and the next line "host"; ":80" alone ends up empty
    // and is refused. Bracketed IPv6 hosts contain colons themselves, so they are not cut.
    std::string_view host = authority.substr(authority.rfind('@') + 1);  // npos + 1 == 0
    if (!host.empty() && host.front() != '[') host = host.substr(0, host.find(':'));
    if (host.empty()) return Refuse(why, "no host");
    return true;
}

bool UrlOpener::Open(std::string_view url) {
    std::string why;
    if (!IsAllowed(url, &why)) {
        Log::Warning("Refused to open link (", why, "): ", Printable(url));
        return false;
    }
    if (!mLauncher) {
        Log::Error("Cannot open links: no launcher");
        return false;
    }
    // Logged whole, since the check has limited it to printable ASCII and kMaxLength bytes.
    Log::Info("Opening link ", url);
    return mLauncher({mProgram, std::string(url)});
}

#ifdef __EMSCRIPTEN__
// In the browser a link opens in a new tab, cut off from the game's page (no opener, no referrer).
bool UrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.size() < 2) return false;
    // clang-format off
    int opened = EM_ASM_INT({
        try {
            // With noopener, window.open returns null even when a tab opens, so only an exception
            // counts as failure.
            window.open(UTF8ToString($0), "_blank", "noopener,noreferrer");
            return 1;
        } catch (e) {
            return 0;
        }
    }, argv[1].c_str());
    // clang-format on
    if (!opened) Log::Error("Cannot open links: the browser refused a new tab");
    return opened != 0;
}
#else
bool UrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    const std::string path = FindProgram(argv[0]);
    if (path.empty()) {
        Log::Error("Cannot open links: ", argv[0], " is not installed");
        return false;
    }
    // Built before the fork because push_back allocates. The pointers borrow argv's strings, and
    // execv needs the closing null.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int errorPipe[2];
    // Close-on-exec also keeps programs started by other threads from holding the write end open,
    // which would stall the read below.
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        Log::Error("Cannot open links: pipe: ", std::strerror(errno));
        return false;
    }
    pid_t child = ::fork();
    if (child == 0) {
        // Fork twice so the program is adopted by init and the game never has to reap it.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) ExecInChild(path.c_str(), args.data(), errorPipe[1]);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(errorPipe[1]);
    if (child < 0) {
        Log::Error("Cannot open links: fork: ", std::strerror(errno));
        ::close(errorPipe[0]);
        return false;
    }
    int status = 0;
    // Reaps the middle child, which exits at once. If waitpid fails for another reason, status
    // stays 0 and the pipe alone decides.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Blocks only until the grandchild has exec'd (the pipe closes) or failed (it sends errno).
    int execError = 0;
    ssize_t n;
    // Sees end of file only because the parent closed its own write end above. A result of 0 means
    // exec worked; a full int is the errno of a failed one.
    do n = ::read(errorPipe[0], &execError, sizeof execError);
    while (n < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Error("Cannot open links: could not start ", argv[0]);
        return false;
    }
    if (n == ssize_t(sizeof execError)) {
        Log::Error("Cannot open links: ", path, ": ", std::strerror(execError));
        return false;
    }
    // True means the program was started, not that it managed to show the link.
    return true;
}
#endif

// Built on the first call; C++ makes that initialisation happen once even with several threads.
UrlOpener& UrlOpener::Global() {
    static UrlOpener instance;
    return instance;
}

}  // namespace tu
