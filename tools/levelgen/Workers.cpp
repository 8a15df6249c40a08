/*
 * Spreads numbered jobs over forked child processes and gathers their JSON results by index. Each
 * child writes its result to a numbered file in a temporary folder and exits; the parent reaps
 * children in whatever order they end and reads the file that belongs to the pid. Failures to
 * start, to finish or to write valid JSON become ordinary failed results, so callers look at "ok"
 * and not at processes.
 */
#include "tools/levelgen/Workers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace levelgen {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void DrawBar(const std::string& label, int done, int count, double seconds) {
    if (label.empty()) return;
    constexpr int kWidth = 30;
    // Ten of forty done fills 10 * 30 / 40 = 7 cells. A count of zero shows a full bar and avoids
    // the division.
    const int filled = count ? done * kWidth / count : kWidth;
    std::string bar(size_t(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r%s [%s] %d/%d  %.0f s", label.c_str(), bar.c_str(), done, count, seconds);
    if (done == count) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

}  // namespace

std::vector<json> RunInWorkers(int count, int jobs, const std::function<json(int)>& work,
                               const std::string& label) {
    std::vector<json> results;
    results.resize(size_t(count));
    // mkdtemp replaces the X's in place, which is why it gets the string's own buffer and why the
    // folder's path is read back from it.
    std::string pattern = (fs::temp_directory_path() / "levelgen-work-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        for (auto& r : results) r = {{"ok", false}, {"why", "no folder for the workers' results"}};
        return results;
    }
    const fs::path dir = pattern;
    const auto t0 = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::map<pid_t, int> running;
    int next = 0, done = 0;
    // Jobs 0 runs in this process: for a debugger, never for a whole set.
    if (jobs == 0) {
        for (int i = 0; i < count; ++i) results[size_t(i)] = work(i);
        return results;
    }
    DrawBar(label, 0, count, 0);
    // A child inherits unwritten stdio buffers and flushes them before it exits, so text left here
    // would be printed once more by each child.
    std::fflush(stdout);
    while (done < count) {
        while (next < count && int(running.size()) < jobs) {
            const int i = next++;
            pid_t pid = ::fork();
            if (pid == 0) {
                json r = work(i);
                // The unnamed stream is destroyed at the end of the statement, which closes the
                // file before the child exits.
                std::ofstream(dir / (std::to_string(i) + ".json")) << r.dump();
                // _exit skips stdio flushing, static destructors and exit handlers. The flush is
                // therefore done by hand, and the parent's cleanup isn't run a second time in the
                // child.
                std::fflush(nullptr);
                ::_exit(0);
            }
            if (pid < 0) {
                // A failed fork counts as done, otherwise the outer loop would wait for a result
                // that can't come.
                results[size_t(i)] = {{"ok", false}, {"why", "could not start a worker"}};
                ++done;
                continue;
            }
            running[pid] = i;
        }
        if (running.empty()) continue;
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const int i = it->second;
        running.erase(it);
        std::ifstream in(dir / (std::to_string(i) + ".json"));
        // With exceptions off, a missing, empty or half-written file gives a discarded value,
        // which the test below turns into a reason taken from the exit status.
        json r = json::parse(in, nullptr, false);
        if (r.is_discarded() || !r.is_object()) {
            std::string why = WIFSIGNALED(status)
                                  ? "the worker died of signal " + std::to_string(WTERMSIG(status))
                                  : "the worker left no result";
            r = {{"ok", false}, {"why", why}};
        }
        results[size_t(i)] = std::move(r);
        DrawBar(label, ++done, count, elapsed());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return results;
}

}  // namespace levelgen
