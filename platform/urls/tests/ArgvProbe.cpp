// Stand-in for xdg-open in the tests: writes what it was started with to $TU_ARGV_PROBE_OUT, one field a
// line: each argument, then "stdin:" and where standard input points, then "fd:" and every other open file.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("TU_ARGV_PROBE_OUT");
    if (!out) return 2;
    std::string text;
    for (int i = 0; i < argc; ++i) text += std::string("arg:") + argv[i] + "\n";
    char target[256] = {};
    if (::readlink("/proc/self/fd/0", target, sizeof target - 1) > 0)
        text += std::string("stdin:") + target + "\n";
    if (DIR* d = ::opendir("/proc/self/fd")) {
        int own = ::dirfd(d);
        while (dirent* e = ::readdir(d)) {
            int fd = std::atoi(e->d_name);
            if (e->d_name[0] != '.' && fd > 2 && fd != own) text += "fd:" + std::to_string(fd) + "\n";
        }
        ::closedir(d);
    }
    // Written beside and renamed, so the test never reads half of it.
    std::string tmp = std::string(out) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 3;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 4;
}
