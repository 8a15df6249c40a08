#include "tools/levelgen/Search.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <unordered_map>

#include "platform/log/Log.h"
#include "tools/levelgen/Session.h"

namespace levelgen {

namespace {

// Each move lands one end, so a rope needs at least as many moves as it has ends away from the
// rod holding most of them; a rod that holds a whole rope under foreign ends needs one more.
int Heuristic(const SlotState& s) {
    int moves = 0;
    const size_t ropes = s.ropeEnds.size();
    std::vector<int> total(ropes, 0), best(ropes, 0);
    for (const auto& stack : s.rods) {
        std::vector<int> here(ropes, 0);
        for (const End& e : stack)
            if (e.rope >= 0 && size_t(e.rope) < ropes) ++here[size_t(e.rope)];
        for (size_t r = 0; r < ropes; ++r) {
            total[r] += here[r];
            best[r] = std::max(best[r], here[r]);
        }
    }
    for (size_t r = 0; r < ropes; ++r) moves += total[r] - best[r];
    return moves == 0 && !s.AllGone() ? 1 : moves;
}

// Transposition table of the rule search: for a state, the depth it is known not to win within.
using Table = std::unordered_map<std::string, int>;

bool WinsWithin(const SlotState& s, int depth, Table& table) {
    if (s.AllGone()) return true;
    if (depth <= 0 || Heuristic(s) > depth) return false;
    const std::string key = s.Key();
    if (auto it = table.find(key); it != table.end() && it->second >= depth) return false;
    const int n = int(s.rods.size());
    for (int a = 0; a < n; ++a) {
        if (!s.CanLift(a)) continue;
        for (int b = 0; b < n; ++b) {
            if (a == b || !s.CanPlace(b)) continue;
            SlotState t = s;
            Apply(t, {a, b}, false);
            if (WinsWithin(t, depth - 1, table)) return true;
        }
    }
    int& known = table[key];
    known = std::max(known, depth);
    return false;
}

std::string PairsKey(const Pairs& p) {
    std::string k;
    for (auto& [a, b] : p) k += std::to_string(a) + "-" + std::to_string(b) + ",";
    return k;
}

// What a subtree hands back to its parent.
struct Report {
    std::vector<std::vector<Move>> found;
    std::vector<std::pair<int, std::string>> visited;  // (depth, key) of every node searched
    size_t played = 0, merged = 0;
    size_t replayed = 0;  // moves a search that replays each node from the start would have played
    bool timedOut = false;

    json ToJson() const {
        json f = json::array();
        for (const auto& seq : found) {
            json s = json::array();
            for (const Move& m : seq) s.push_back({m.from, m.to});
            f.push_back(s);
        }
        json v = json::array();
        for (const auto& [d, k] : visited) v.push_back({d, k});
        return {{"found", f},       {"visited", v},         {"played", played},
                {"merged", merged}, {"replayed", replayed}, {"timedOut", timedOut}};
    }
    void Merge(const json& j) {
        for (const json& s : j.value("found", json::array())) {
            std::vector<Move> seq;
            for (const json& m : s) seq.push_back({m[0].get<int>(), m[1].get<int>()});
            found.push_back(std::move(seq));
        }
        for (const json& v : j.value("visited", json::array()))
            visited.push_back({v[0].get<int>(), v[1].get<std::string>()});
        played += j.value("played", size_t(0));
        merged += j.value("merged", size_t(0));
        replayed += j.value("replayed", size_t(0));
        timedOut = timedOut || j.value("timedOut", false);
    }
};

struct Search {
    const SearchOptions& options;
    double deadline;
    int limit = 0;
    std::vector<std::set<std::string>> visited;  // by depth
    Table rules;

    bool Late() const { return Now() > deadline; }

    // Runs `body` in a forked copy of this process and hands back what it wrote.
    static std::optional<json> InChild(const std::function<json()>& body) {
        int fd[2];
        if (::pipe(fd) != 0) return std::nullopt;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fd[0]);
            ::close(fd[1]);
            return std::nullopt;
        }
        if (pid == 0) {
            ::close(fd[0]);
            const std::string text = body().dump();
            size_t at = 0;
            while (at < text.size()) {
                const ssize_t w = ::write(fd[1], text.data() + at, text.size() - at);
                if (w <= 0 && errno != EINTR) break;
                if (w > 0) at += size_t(w);
            }
            ::close(fd[1]);
            ::_exit(0);
        }
        ::close(fd[1]);
        std::string text;
        char buf[65536];
        for (;;) {
            const ssize_t r = ::read(fd[0], buf, sizeof buf);
            if (r > 0) {
                text.append(buf, size_t(r));
            } else if (r == 0 || errno != EINTR) {
                break;
            }
        }
        ::close(fd[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return std::nullopt;
        return j;
    }

    // The session stands at a node `depth` moves deep, `prefix` played, ready for the next lift.
    Report Explore(Session& s, int depth, std::vector<Move>& prefix, const std::vector<int>& names) {
        Report out;
        const SlotState here = s.LiveSlots();
        const int n = int(here.rods.size());
        const int left = limit - depth - 1;  // moves after the next one
        for (int a = 0; a < n && !out.timedOut; ++a) {
            if (!here.CanLift(a)) continue;
            for (int b = 0; b < n && !out.timedOut; ++b) {
                if (a == b || !here.CanPlace(b)) continue;
                SlotState next = here;
                Apply(next, {a, b}, false);
                if (!WinsWithin(next, left, rules)) continue;
                if (Late()) {
                    out.timedOut = true;
                    break;
                }
                const Move taps{names[size_t(a)], names[size_t(b)]};
                const bool last = next.AllGone();
                auto child = InChild([&]() -> json {
                    Report r;
                    r.played = 1;
                    r.replayed = size_t(depth + 1);
                    Pace play = options.pace;
                    play.gap = 0;
                    const std::string bad = s.PlayMoveAt(taps, play);
                    if (!bad.empty() || s.g.gameManager->Rope_Tangled > 0) return r.ToJson();
                    prefix.push_back(taps);
                    if (last) {
                        // The last check may wait for a contact report or a re-check at rest.
                        s.AdvanceUntil([&] { return s.State() == "GameOverState"; }, 3.0);
                        if (s.State() == "GameOverState") r.found.push_back(prefix);
                        // A rope still wound may come free with the moves that are left.
                        if (s.State() != "SelectState" || left == 0) return r.ToJson();
                    } else {
                        if (s.State() != "SelectState") return r.ToJson();
                        s.AdvanceUntil([] { return false; }, options.pace.gap);
                    }
                    const std::string key = s.LiveSlots().Key() + "/" + PairsKey(s.Tangled());
                    if (visited[size_t(depth + 1)].count(key)) {
                        r.merged = 1;
                        return r.ToJson();
                    }
                    Report deeper = Explore(s, depth + 1, prefix, names);
                    deeper.visited.push_back({depth + 1, key});
                    deeper.played += 1;
                    deeper.replayed += size_t(depth + 1);
                    return deeper.ToJson();
                });
                if (!child) continue;
                Report sub;
                sub.Merge(*child);
                for (auto& [d, k] : sub.visited) visited[size_t(d)].insert(k);
                out.found.insert(out.found.end(), sub.found.begin(), sub.found.end());
                out.visited.insert(out.visited.end(), sub.visited.begin(), sub.visited.end());
                out.played += sub.played;
                out.merged += sub.merged;
                out.replayed += sub.replayed;
                out.timedOut = out.timedOut || sub.timedOut;
                if (out.found.size() >= options.keep) return out;
            }
        }
        return out;
    }
};

}  // namespace

int RuleDistance(const SlotState& s, int cap) {
    Table table;
    for (int d = 0; d <= cap; ++d)
        if (WinsWithin(s, d, table)) return d;
    return cap + 1;
}

SearchResult FindShortest(const LoadedLevel& level, int upper, const SearchOptions& options) {
    SearchResult out;
    const double start = Now();
    const int top = std::min(upper - 1, options.maxDepth);
    out.ruleBound = RuleDistance(SlotsOf(level), std::max(upper, 0));
    out.exhaustiveDepth = std::max(0, std::min(out.ruleBound, upper) - 1);
    if (out.ruleBound > top) {
        // The rules alone rule out everything shorter than the stored solution.
        out.exhaustiveDepth = std::max(out.exhaustiveDepth, top);
        out.seconds = Now() - start;
        return out;
    }
    Session s({{level.name.empty() ? "Level" : level.name, LevelFile(level)}}, false);
    // The opening a proof plays, frame for frame (its first contact check and rod check included):
    // a tangle is chaotic enough that a sequence found on another timeline may not pass on this one.
    s.AdvanceUntil([&] { return s.levels().LevelCreated() && s.State() == "SelectState"; }, 30.0);
    RopeContactManager& contacts = *s.g.gameManager->CollisionManager;
    contacts.InitializeCollisionData();
    s.AdvanceUntil([&] { return contacts.IsDone(); }, 1.0);
    s.levels().CheckRodsFinished();
    if (!s.WaitForPlay(30.0) || s.State() != "SelectState") {
        out.why = "the level did not become playable (state " + s.State() + ")";
        return out;
    }
    s.AdvanceUntil([] { return false; }, options.pace.gap);
    const std::vector<int> names = s.RodNames();
    Search search{options, start + options.capSeconds};
    for (int limit = std::max({1, out.ruleBound, options.minDepth}); limit <= top; ++limit) {
        search.limit = limit;
        search.visited.assign(size_t(limit + 1), {});
        std::vector<Move> prefix;
        Report r = search.Explore(s, 0, prefix, names);
        out.played += r.played;
        out.merged += r.merged;
        out.replayed += r.replayed;
        if (!r.found.empty()) {
            out.shortest = limit;
            out.found = std::move(r.found);
            out.exhaustiveDepth = limit;
            break;
        }
        if (r.timedOut) {
            out.timedOut = true;
            break;
        }
        out.exhaustiveDepth = limit;
    }
    out.seconds = Now() - start;
    return out;
}

}  // namespace levelgen
