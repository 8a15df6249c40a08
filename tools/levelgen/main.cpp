// levelgen: turns level recipes into finished, proven levels, and proves the shipped set.
//   levelgen build  [--recipes FILE] [--out DIR] [--jobs N] [--only ID,ID...] [--attempts N] [--first-draw K]
//   [--cap S] [--dry] levelgen verify [--levels DIR] [--jobs N] [--main-only] [--one-pace] levelgen search
//   [--levels DIR] [--jobs N] [--only ID,ID...] [--cap SECONDS] [--depth D] [--keep N] levelgen report
//   [--levels DIR]
//   levelgen paces  --id ID [--levels DIR]
//   levelgen shot   --id ID --png FILE [--levels DIR] [--moves K] [--mid SECONDS] [--frames N]
//   levelgen rewrite [--levels DIR] [--check]
//   levelgen ropes  [--levels DIR] [--jobs N] [--only ID,ID...] [--json FILE]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "game/LevelAssets.h"
#include "platform/log/Log.h"
#include "tools/levelgen/Checks.h"
#include "tools/levelgen/Harness.h"
#include "tools/levelgen/LevelFiles.h"
#include "tools/levelgen/Plot.h"
#include "tools/levelgen/Recipe.h"
#include "tools/levelgen/Render.h"
#include "tools/levelgen/Ropes.h"
#include "tools/levelgen/Search.h"
#include "tools/levelgen/Workers.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace levelgen;

namespace {

// Runs the levelgen commands: it turns arguments into flags, picks a command and reports through
// tables and the exit code. Build and search hand each level to a forked worker, which settles,
// proves and searches it, writes the level files itself and returns only a JSON line. The parent
// merges those lines by level id into report/levels.json, from which the text table and the curve
// picture are then made, so the JSON must be written first. Verify, paces, ropes and shot replay
// stored solutions without changing level files, while rewrite changes only the form they are
// stored in.
constexpr int kAttempts = 8;     // draws settled and proven in the game
// Much larger than kAttempts because a draw turned down by RuleDistance never boots the game and
// does not count as settled in BuildOne.
constexpr int kPlanDraws = 150;  // scrambles drawn by the slot rules alone

// Flags are keyed without their leading dashes, and main stores "1" for a flag given no value.
// Switches are therefore tested with flags.count, and values are read with Get or Int.
struct Args {
    std::string command;
    std::map<std::string, std::string> flags;
    std::string Get(const std::string& k, const std::string& def) const {
        auto it = flags.find(k);
        return it == flags.end() ? def : it->second;
    }
    int Int(const std::string& k, int def) const {
        auto it = flags.find(k);
        if (it == flags.end()) return def;
        try {
            // stoi throws both on text that does not start with a number and on a number too large
            // for an int; either way the caller gets its default instead of an exception.
            return std::stoi(it->second);
        } catch (...) {
            return def;
        }
    }
};

// sysconf answers -1 when the processor count is unknown; the lower limit of 1 still leaves one
// worker to do the jobs.
int DefaultJobs() {
    return std::max(1, int(::sysconf(_SC_NPROCESSORS_ONLN)));
}

// Declared ahead because Commit calls it before its definition further down.
bool WriteTwin(const fs::path& dir, const ShippedLevel& s);

// A draw that passed every rule, ready to be written.
struct Choice {
    ShippedLevel ship;
    // The level as MakeLevel laid it out, before settling; it goes to the Anim file, while the
    // main file gets the settled snapshot.
    Level anim;
    // The complete report line, filled in when the choice is made, so a fallback committed many
    // draws later needs nothing worked out again.
    json result;
};

// The only place where BuildOne writes a recipe's shipped files. It runs once the choice is final,
// so a fallback that a later draw beats leaves nothing on disk.
json Commit(const Choice& c, const fs::path& out) {
    WriteSnapshot(c.ship.file, c.ship.level, c.ship.solution, c.ship.knots);
    WriteAnimated(out / (c.ship.level.name + "Anim.json"), c.anim);
    WriteTwin(out, c.ship);
    return c.result;
}

// One recipe, start to finish, inside a worker. Scrambles are drawn until the slot rules alone
// need the recipe's fewest moves; the draw is settled in the game, its shortest solution searched,
// and the shortest candidate that passes at every pace and keeps the knot and tutorial rules is
// shipped, with the limits worked out from it. A draw whose every candidate depends on the pace
// is dropped for the next.
json BuildOne(const Recipe& r, const fs::path& out, const SearchOptions& options) {
    // Starts as a failure, so returning it with a "why" added is already a valid report line;
    // success is set only on the copy inside a Choice.
    json result = {{"id", r.id}, {"name", r.name}, {"ok", false}, {"position", OrderPosition(r.id)}};
    // A negative minMoves means that the recipe leaves the figure to TargetMoves for its id; 0 is
    // a real request.
    const int want = r.minMoves >= 0 ? r.minMoves : TargetMoves(r.id);
    // The first levels climb one move at a time, so theirs is exact.
    const bool exact = OrderPosition(r.id) >= 0 && OrderPosition(r.id) < 5 && r.script.empty();
    std::string failures;
    // settled counts draws that went on to the game and is held to options.attempts; tooEasy
    // counts draws dropped on their rule distance, which cost no attempt.
    int settled = 0, tooEasy = 0;
    std::optional<Choice> fallback;
    // The division is on whole numbers: 8 attempts give 150 draws, 12 still give 150, 16 give 300,
    // and fewer than 8 are raised back to one batch of 150. A scripted recipe gets a single draw,
    // number 0, whatever firstDraw says.
    const int draws = r.script.empty() ? kPlanDraws * std::max(1, options.attempts / kAttempts) : 1;
    const int from = r.script.empty() ? options.firstDraw : 0;
    // Ends at whichever limit comes first, the draws or the settled attempts. With firstDraw 20
    // and 150 draws it passes 20 to 169 to MakePlan, while the messages and the report count from
    // one, 21 to 170.
    for (int attempt = from; attempt < from + draws && settled < options.attempts; ++attempt) {
        const std::string tag = "attempt " + std::to_string(attempt + 1) + ": ";
        std::string why;
        auto plan = MakePlan(r, attempt, why);
        if (!plan) {
            // Failed plans can run into the hundreds, so they stop adding text once it has reached
            // 2000 characters. The messages further down need no such stop, since each belongs to
            // a settled draw and those are limited.
            if (failures.size() < 2000) failures += tag + why + "; ";
            continue;
        }
        // The cap is want, so a result of want + 1 means only that more moves are needed. For want
        // 4, a bound of 3 is dropped and 4 or 5 goes on, but an exact level accepts 4 alone. A
        // script skips the test by taking want as its bound.
        const int bound = r.script.empty() ? RuleDistance(plan->start, want) : want;
        if (bound < want || (exact && bound != want)) {
            ++tooEasy;
            continue;
        }
        // Counted before settling, so a draw that fails to settle still uses up an attempt and the
        // number of game boots stays limited.
        ++settled;
        // A provisional limit from the length of the scramble undone. Each candidate gets its own
        // further down, as a shorter solution may call for another limit.
        const GameModeInfo firstLimit = LimitFor(r, int(plan->solution.size()));
        const Level animated = MakeLevel(r, *plan, firstLimit);
        SettleResult made = Settle(animated, r.name);
        if (!made.ok) {
            failures += tag + made.why + "; ";
            continue;
        }
        // This proof serves twice: its tangles at the start decide whether the draw has the
        // intended knots, and its passed flag says whether the scramble undone can stand as the
        // solution if the search finds nothing shorter.
        const ProofResult first = Prove(made.snapshot, plan->solution, options.pace);
        // Two conditions must hold: at least minTangles pairs in all, and every pair the recipe
        // names among them. Extra pairs do no harm. With a minimum of 2 and 0-1 named, a start of
        // 0-1 and 2-3 passes, while 0-2 and 2-3 does not.
        bool knotsOk = int(first.startTangles.size()) >= r.minTangles;
        for (const auto& p : r.tangles)
            if (std::find(first.startTangles.begin(), first.startTangles.end(), p) ==
                first.startTangles.end())
                knotsOk = false;
        if (!knotsOk) {
            failures += tag + "the first contact check found " + std::to_string(first.startTangles.size()) +
                        " tangled pairs, not the intended ones; ";
            continue;
        }
        // The scramble undone is one candidate; the search may find shorter ones.
        SearchResult search = FindShortest(made.snapshot, int(plan->solution.size()), options);
        // A reason is given only when the level never became playable. A search that ran out of
        // time or found nothing leaves it empty and goes on below.
        if (!search.why.empty()) {
            failures += tag + search.why + "; ";
            continue;
        }
        // The search looks only below the plan's length, so when it finds nothing, a passing plan
        // is the shortest known answer. For a 6-move plan: found 4 gives 4, nothing found gives 6
        // if the plan passed, else -1.
        const int shortest = search.shortest >= 0 ? search.shortest
                             : first.passed       ? int(plan->solution.size())
                                                  : -1;
        if (shortest < 0) {
            failures +=
                tag + "the scramble undone does not pass (" + first.why + ") and nothing shorter does; ";
            continue;
        }
        // The rule distance ignores tangles, so a draw with the right bound can still need more
        // moves in the game; the first levels are checked again against what was really played.
        if (exact && shortest != want) {
            failures += tag + "the game's shortest is " + std::to_string(shortest) + " moves, not " +
                        std::to_string(want) + "; ";
            continue;
        }
        // The sequences found all have the same, shortest length and the longer scramble undone
        // comes last. The loop below takes the first that passes, so the order is what prefers the
        // shortest.
        std::vector<std::vector<Move>> candidates = search.found;
        candidates.push_back(plan->solution);
        std::string bad;
        for (const std::vector<Move>& solution : candidates) {
            ShippedLevel ship{out / (r.name + ".json"), made.snapshot, solution, r.tangles};
            // Set before the checks below, so that they play the level under the very limit it
            // would ship with, worked out from this candidate's own length.
            ship.level.GameModeInfo = GameModeInfo::FreshCopy(LimitFor(r, int(solution.size())));
            bad = PaceFault(ship.level, solution);
            // The pace check comes first, and a candidate that fails it is spared the knot proof.
            // bad keeps only the latest reason, which the message after the loop quotes.
            if (!bad.empty()) continue;
            const KnotProof knots = ProveLevelKnots(ship);
            bad = knots.why;
            if (bad.empty() && !IsChallenge(r.id))
                bad = CheckTutorial(ship, Prove(ship.level, solution), knots);
            if (!bad.empty()) continue;
            // Copies the bare result, so a candidate that ends up unused leaves none of its
            // figures in the failure line.
            Choice choice{ship, animated, result};
            // The animated file must carry the same limit as the snapshot, replacing the
            // provisional one it was made with.
            choice.anim.GameModeInfo = ship.level.GameModeInfo;
            json& res = choice.result;
            int ends = 0;
            for (int e : r.ropeEnds) ends += e;
            res["ok"] = true;
            res["attempt"] = attempt + 1;
            res["rods"] = r.cells.size();
            res["ropes"] = r.ropeEnds.size();
            res["ends"] = ends;
            res["multiEndRopes"] = std::count(r.ropeEnds.begin(), r.ropeEnds.end(), 3);
            res["chains"] = r.chained.size();
            res["limit"] = {{"mode", ship.level.GameModeInfo.Mode},
                            {"budget", ship.level.GameModeInfo.MaxValue}};
            res["solution"] = MovesJson(solution);
            res["solutionMoves"] = solution.size();
            res["storedMoves"] = solution.size();
            res["scrambleMoves"] = plan->scramble.size();
            res["ruleBound"] = search.ruleBound;
            res["shortestMoves"] = shortest;
            res["exhaustiveDepth"] = search.exhaustiveDepth;
            // True when everything shorter than the answer was played or ruled out: for a shortest
            // of 5, an exhaustive depth of 4 is enough.
            res["exhaustive"] = search.exhaustiveDepth >= shortest - 1;
            res["searchTimedOut"] = search.timedOut;
            res["searchPlayed"] = search.played;
            res["searchMerged"] = search.merged;
            res["searchReplayed"] = search.replayed;
            res["searchSeconds"] = search.seconds;
            res["startTangles"] = PairsJson(first.startTangles);
            res["knotWrongMoves"] = knots.wrongMoves;
            res["knotUndoneAtCheck"] = knots.undoneAtCheck;
            res["settleSeconds"] = made.wallSeconds;
            res["drawsTooEasy"] = tooEasy;
            // A shortest answer that works only at some paces leaves the level's outcome to the
            // player's rhythm: such a draw is kept only when no draw does better.
            const int over = int(solution.size()) - shortest;
            // A candidate as short as the shortest known cannot be bettered within this draw, so
            // it is written at once and the remaining draws are never made.
            if (over == 0) return Commit(choice, out);
            res["shorterNotShipped"] = "the " + std::to_string(shortest) + "-move answers depend on the pace";
            // Keeps the draw with the smallest excess over its own shortest answer: 7 moves
            // against 5 gives way to 6 against 5. The comparison is strict, so on a tie the
            // earlier draw stays.
            if (!fallback ||
                over < int(fallback->ship.solution.size()) - fallback->result.value("shortestMoves", 0))
                fallback = choice;
            bad = "the shortest answers depend on the pace";
            break;
        }
        // A draw that has just become the fallback comes through here too, so it also adds a
        // message and, when keepFailed is set, a file.
        failures += tag + "no candidate kept to the rules (last: " + bad + "); ";
        // For a designer's look at what went wrong: the draw with the scramble undone as solution.
        if (!options.keepFailed.empty())
            WriteSnapshot(options.keepFailed / (r.name + ".json"), made.snapshot, plan->solution, r.tangles);
    }
    // Reached only when the draws or attempts are used up without a candidate of the shortest
    // length.
    if (fallback) return Commit(*fallback, out);
    if (tooEasy > 0)
        failures += std::to_string(tooEasy) + " draws needed fewer than " + std::to_string(want) + " moves";
    result["why"] = failures.empty() ? "no attempt was made" : failures;
    return result;
}

// Splits the list at commas and skips empty pieces, so "3,,7" gives 3 and 7, and an id named twice
// counts once.
std::set<int> OnlyIds(const Args& a) {
    std::set<int> only;
    std::stringstream ids(a.Get("only", ""));
    for (std::string t; std::getline(ids, t, ',');)
        if (!t.empty()) only.insert(std::atoi(t.c_str()));
    return only;
}

// Report lines merge with the last report, so a partial run keeps the other levels' lines.
json ReadReport(const fs::path& dir) {
    std::ifstream in(dir / "report" / "levels.json");
    json j = json::parse(in, nullptr, false);
    // A missing or broken file parses to a discarded value rather than throwing, and becomes an
    // empty object here. Callers can then loop over "levels" without a check, because the next
    // line makes sure it is an array.
    if (!j.is_object()) j = json::object();
    if (!j.contains("levels") || !j["levels"].is_array()) j["levels"] = json::array();
    return j;
}

// The last argument also tells who calls: null for a search, a list, even an empty one, for a
// build. Declared here because SearchCmd uses it before the definition.
void MergeReport(const fs::path& dir, const std::vector<json>& results,
                 const std::vector<std::string>* rejected);

// The move-limited twin of a main level: its tangle with a budget of the stored solution plus the
// slack of its order position. A challenge's twin is the challenge itself.
bool WriteTwin(const fs::path& dir, const ShippedLevel& s) {
    // Works on a copy, so the main level keeps its own name and limit. The twin keeps the id, by
    // which Verify pairs it with its main level.
    LoadedLevel twin = s.level;
    const int id = s.level.GameModeInfo.LevelID_Index;
    if (!IsChallenge(id)) {
        twin.name = "Move" + s.level.name;
        twin.GameModeInfo.Mode = 1;
        // A solution of 6 moves with a slack of 3 gives a budget of 9. The budget follows the
        // stored solution, so the twin has to be written again whenever that solution changes.
        twin.GameModeInfo.MaxValue = int(s.solution.size()) + DefaultSlack(id);
    }
    return WriteSnapshot(dir / "move_ab" / (twin.name + ".json"), twin, s.solution, s.knots);
}

// The shortest-solution search of one shipped level, inside a worker. A shorter sequence found is
// shipped as the stored solution when it passes at every pace and keeps the knot and tutorial rules.
json SearchOne(const ShippedLevel& s, const SearchOptions& options, const fs::path& dir) {
    const int id = s.level.GameModeInfo.LevelID_Index;
    json r = {{"id", id}, {"name", s.level.name}, {"ok", false}};
    // Played at the search's own pace first; only a solution that passes here goes on to the full
    // pace check below.
    const ProofResult stored = Prove(s.level, s.solution, options.pace);
    r["startTangles"] = PairsJson(stored.startTangles);
    // A stored solution the physics no longer lets pass is replaced by the shortest that does, of
    // any length up to the search depth.
    const std::string storedFault = stored.passed ? PaceFault(s.level, s.solution) : stored.why;
    const bool storedOk = storedFault.empty();
    // FindShortest stays below this number. A sound stored solution of 6 moves is searched up to
    // 5, as only something shorter is of use; without one, maxDepth 10 gives 11, so all lengths up
    // to 10 are open.
    const int upper = storedOk ? int(s.solution.size()) : options.maxDepth + 1;
    SearchResult found = FindShortest(s.level, upper, options);
    if (!found.why.empty()) {
        r["why"] = found.why;
        return r;
    }
    // With neither a passing solution nor a replacement, the main file is left as it is and the
    // level is reported as failed.
    if (!storedOk && found.found.empty()) {
        WriteTwin(dir, s);
        r["why"] = "the stored solution does not pass (" + storedFault + ") and the search found none" +
                   (found.timedOut ? " before its cap" : "");
        return r;
    }
    const int shortest = found.shortest;  // at the search's pace, whether or not it is shipped
    // Taken from the first search along with shortest. The loop below may replace found with the
    // result of a deeper search that starts at a greater length, and these two must go on
    // describing the first.
    const int exhaustiveDepth = found.exhaustiveDepth;
    // Starts as the stored level. After the loop, a solution still equal to the stored one is the
    // sign that no candidate was accepted.
    ShippedLevel ship = s;
    // The reason the latest candidate was refused, cleared when one is accepted; it ends up in the
    // failure text or in shorterNotShipped.
    std::string kept;
    SearchOptions deeper = options;
    // Each round tries the answers of one length in the order found and takes the first that
    // holds. It goes on to a greater length only while no solution is sound, and since every round
    // starts beyond the last, maxDepth ends it.
    for (;;) {
        for (const std::vector<Move>& candidate : found.found) {
            ShippedLevel c = s;
            c.solution = candidate;
            if (std::string bad = PaceFault(c.level, c.solution); !bad.empty()) {
                kept = bad;
                continue;
            }
            const KnotProof knots = ProveLevelKnots(c);
            std::string bad = knots.why;
            if (bad.empty()) bad = CheckTutorial(c, Prove(c.level, c.solution), knots);
            if (!bad.empty()) {
                kept = bad;
                continue;
            }
            ship = c;
            kept.clear();
            break;
        }
        // Without a sound stored solution to fall back on, the next length is searched when every
        // answer of this one depends on the pace or breaks a rule.
        if (storedOk || !(ship.solution == s.solution) || found.shortest < 0 ||
            found.shortest >= options.maxDepth)
            break;
        // If all 4-move answers were refused, the next search starts at 5; without this it would
        // find the same 4-move answers again.
        deeper.minDepth = found.shortest + 1;
        SearchResult next = FindShortest(s.level, upper, deeper);
        if (!next.why.empty() || next.found.empty()) break;
        // Adds up the work of all rounds before found is replaced, so the report shows the total
        // cost and not just that of the last search.
        next.played += found.played;
        next.merged += found.merged;
        next.replayed += found.replayed;
        next.seconds += found.seconds;
        found = std::move(next);
    }
    if (!storedOk && ship.solution == s.solution) {
        WriteTwin(dir, s);
        r["why"] = "the stored solution does not pass (" + storedFault +
                   ") and no sequence found keeps to the rules (" + kept + ")";
        return r;
    }
    // The main file is touched only when its solution changed, but the twin is written every time,
    // as its budget also depends on the slack for the level's position.
    if (!(ship.solution == s.solution)) WriteSnapshot(s.file, ship.level, ship.solution, ship.knots);
    WriteTwin(dir, ship);
    r["ok"] = true;
    r["ruleBound"] = found.ruleBound;
    // When nothing shorter was found, the stored solution is sound, since the other case has
    // already returned, and its own length is the figure.
    r["shortestMoves"] = shortest >= 0 ? shortest : int(s.solution.size());
    r["exhaustiveDepth"] = exhaustiveDepth;
    r["exhaustive"] = exhaustiveDepth >= r["shortestMoves"].get<int>() - 1;
    r["searchTimedOut"] = found.timedOut;
    r["searchPlayed"] = found.played;
    r["searchMerged"] = found.merged;
    r["searchReplayed"] = found.replayed;
    r["searchSeconds"] = found.seconds;
    r["storedMoves"] = ship.solution.size();
    r["solution"] = MovesJson(ship.solution);
    r["solutionMoves"] = ship.solution.size();
    // Notes a gap between the length shipped and the shortest that passed at the search's pace. It
    // arises when shorter answers were refused, whether the stored solution stayed or a longer
    // replacement was taken.
    if (shortest >= 0 && ship.solution.size() > size_t(shortest))
        r["shorterNotShipped"] = kept.empty() ? "no candidate kept to the rules" : kept;
    return r;
}

// The main levels of --levels (the shipped ones by default), only those of --only when it is given;
// files that cannot be read are named on standard error and counted.
struct LevelsToRun {
    fs::path dir;
    std::vector<ShippedLevel> levels;
    // Counts unreadable files of the whole folder, not only those that --only names.
    size_t unreadable = 0;
};
LevelsToRun ShippedLevelsToRun(const Args& a) {
    LevelsToRun run;
    run.dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    std::vector<std::string> errors;
    run.levels = ReadShipped(run.dir, errors);
    if (a.flags.count("only")) {
        const std::set<int> only = OnlyIds(a);
        std::erase_if(run.levels,
                      [&](const ShippedLevel& s) { return !only.count(s.level.GameModeInfo.LevelID_Index); });
    }
    for (const std::string& e : errors) std::cerr << e << "\n";
    run.unreadable = errors.size();
    return run;
}

int SearchCmd(const Args& a) {
    const LevelsToRun run = ShippedLevelsToRun(a);
    const fs::path& dir = run.dir;
    const std::vector<ShippedLevel>& levels = run.levels;
    SearchOptions options;
    options.capSeconds = std::atof(a.Get("cap", "120").c_str());
    options.maxDepth = a.Int("depth", options.maxDepth);
    // At least 1, because Explore returns as soon as it holds keep sequences: with 0 that would
    // already be true with nothing found, and each node would stop after its first child.
    options.keep = size_t(std::max(1, a.Int("keep", int(options.keep))));
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<json> results = RunInWorkers(
        int(levels.size()), a.Int("jobs", DefaultJobs()),
        [&](int i) { return SearchOne(levels[size_t(i)], options, dir); }, "search");
    int failed = 0;
    for (const json& r : results)
        if (!r.value("ok", false)) {
            ++failed;
            std::cerr << "level " << r.value("id", -1) << ": " << r.value("why", std::string()) << "\n";
        }
    // Null marks a search: its figures are added to each level's line instead of replacing it.
    MergeReport(dir, results, nullptr);
    std::printf("%zu levels searched in %.0f s with %d jobs, %d failed\n", levels.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                a.Int("jobs", DefaultJobs()), failed);
    return failed || run.unreadable ? 1 : 0;
}

// Fewest moves the band of an order position asks for; 0 for the tutorials, which stand outside.
int BandFloor(int id, int position) {
    // A floor of 0 means no band: CurveFaults skips its band checks for such a level and the table
    // prints a dash. Levels outside the main order, the challenges among them, have a negative
    // position and end here.
    if (id == 0 || id == kKnotTutorial || id == kLockTutorial || position < 0) return 0;
    if (position < 5) return 1;
    if (position < 20) return 3;
    return 4;
}

// A value of -1 means unknown or absent: a position of -1 is a level outside the main order, and
// the search figures stay at -1 until the report holds some that fit the stored solution.
struct Row {
    int position = -1, id = -1;
    std::string name;
    int rods = 0, ropes = 0, ends = 0, threeEnd = 0, chains = 0;
    std::string limit;
    int shortest = -1, exhaustive = -1, stored = 0, floor = 0;
    std::string tangles, note;
};

// The level files decide which rows exist and supply the static figures; the report only adds what
// a search or build measured. A report line whose level has no file is therefore not shown.
std::vector<Row> ReportRows(const fs::path& dir, const json& report) {
    std::map<int, json> byId;
    for (const json& l : report["levels"]) byId[l.value("id", -1)] = l;
    std::vector<std::string> errors;
    std::vector<Row> rows;
    for (const ShippedLevel& s : ReadShipped(dir, errors)) {
        Row r;
        const LoadedLevel& l = s.level;
        r.id = l.GameModeInfo.LevelID_Index;
        r.position = OrderPosition(r.id);
        r.name = l.name;
        r.rods = int(l.Rods.size());
        r.ropes = int(l.Ropes.size());
        for (const RopeData& rope : l.Ropes) {
            r.ends += int(rope.RopeHandlePositions.size());
            r.threeEnd += rope.RopeHandlePositions.size() == 3 ? 1 : 0;
        }
        for (const RodData& rod : l.Rods) r.chains += rod.IsLocked ? 1 : 0;
        r.limit = LimitText(l.GameModeInfo.Mode, l.GameModeInfo.MaxValue);
        r.stored = int(s.solution.size());
        r.floor = BandFloor(r.id, r.position);
        // The two branches make a temporary copy, which the const reference keeps alive for the
        // rest of this pass. A level without a report line reads as an empty object and takes the
        // defaults below.
        const json& j = byId.count(r.id) ? byId[r.id] : json::object();
        // Search figures count only for the solution they were found for.
        if (j.contains("shortestMoves") && j.value("storedMoves", -1) == r.stored) {
            // A line measured when the stored solution had 6 moves says nothing of a file that now
            // stores 5, so the row keeps its unknown figures until the next search.
            r.shortest = j["shortestMoves"].get<int>();
            r.exhaustive = j.value("exhaustiveDepth", -1);
        }
        for (const json& p : j.value("startTangles", json::array()))
            r.tangles += std::to_string(p[0].get<int>()) + "-" + std::to_string(p[1].get<int>()) + " ";
        if (r.tangles.empty()) r.tangles = "-";
        // A missing "ok" reads as true here, so a level that was never built or searched is not
        // marked as failed.
        if (!j.value("ok", true)) r.note = "FAILED: " + j.value("why", std::string());
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Levels outside the order sort by 1000 plus their id, so id 40 sorts as 1040, after main
        // positions below 1000.
        const int pa = a.position < 0 ? 1000 + a.id : a.position,
                  pb = b.position < 0 ? 1000 + b.id : b.position;
        return pa < pb;
    });
    return rows;
}

// Where the main order misses its curve, measured by the search.
std::vector<std::string> CurveFaults(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    int breathers = 0, mains = 0;
    std::vector<int> late;
    // Compared with the row before, so the rows have to come sorted by position, as ReportRows
    // returns them.
    int lastEarly = 0;
    for (const Row& r : rows) {
        if (r.position < 0) continue;
        // Counts the tutorials and the levels without a search figure too, so the one-in-ten share
        // below is taken of the whole main order.
        ++mains;
        const std::string who =
            "position " + std::to_string(r.position) + " (id " + std::to_string(r.id) + ")";
        if (r.shortest < 0) {
            out.push_back(who + " has no search figure");
            continue;
        }
        if (r.position >= 60) late.push_back(r.shortest);
        if (r.floor == 0) continue;
        // The opening levels may need at most 3 moves and never fewer than the one before. Equal
        // steps are fine: 1, 2, 2, 3, 3 passes and 1, 3, 2 does not. A tutorial in between was
        // skipped above and leaves the comparison as it was.
        if (r.position < 5) {
            if (r.shortest > 3)
                out.push_back(who + " needs " + std::to_string(r.shortest) + " moves, over 3");
            if (r.shortest < lastEarly) out.push_back(who + " is easier than the level before it");
            lastEarly = r.shortest;
            continue;
        }
        // A level solved in few moves needs less proof: for a shortest of 3, searching to 2 is
        // enough, while for 6 the search must have covered 3.
        if (r.position >= 20 && r.exhaustive < std::min(3, r.shortest - 1))
            out.push_back(who + " was not searched exhaustively to 3 moves");
        // One move under the band is tolerated and counted, more is a fault. With a band of 4, a
        // shortest of 2 is reported, 3 is a breather and 4 meets it.
        if (r.shortest < r.floor - 1) {
            out.push_back(who + " falls to " + std::to_string(r.shortest) + " moves, band " +
                          std::to_string(r.floor));
        } else if (r.shortest < r.floor) {
            ++breathers;
        }
    }
    // Multiplying keeps the share in whole numbers: 5 breathers among 50 levels pass, 6 are
    // reported.
    if (breathers * 10 > mains)
        out.push_back(std::to_string(breathers) + " levels one move under their band, more than one in ten");
    // A challenge is at least as hard as the main levels around the one it unlocks after.
    for (const Row& r : rows) {
        if (r.position >= 0 || !IsChallenge(r.id) || r.shortest < 0) continue;
        const auto& cards = ChallengeIds();
        // The place in ChallengeIds gives the main position to compare with: the first card stands
        // at 10, the third at 30. The window below then takes the measured levels from 25 to 35.
        const int at = 10 * int(std::find(cards.begin(), cards.end(), r.id) - cards.begin() + 1);
        std::vector<int> around;
        for (const Row& m : rows)
            if (m.position >= 0 && m.shortest >= 0 && std::abs(m.position - at) <= 5)
                around.push_back(m.shortest);
        // With no measured main level nearby there is nothing to compare with, and the median
        // below would read an empty list.
        if (around.empty()) continue;
        std::sort(around.begin(), around.end());
        // For an even count this is the upper of the two middle values: 3, 4, 5, 6 gives 5.
        const int median = around[around.size() / 2];
        if (r.shortest < median)
            out.push_back("challenge id " + std::to_string(r.id) + " needs " + std::to_string(r.shortest) +
                          " moves, the main levels around position " + std::to_string(at) + " " +
                          std::to_string(median));
    }
    if (!late.empty()) {
        std::sort(late.begin(), late.end());
        const int median = late[late.size() / 2];
        if (median < 5)
            out.push_back("the median from position 60 is " + std::to_string(median) + ", under 5");
    }
    return out;
}

std::string Table(const std::vector<Row>& rows) {
    std::ostringstream s;
    char line[320];
    // The column widths here and in the row format below have to change together, or the headings
    // no longer stand over their figures.
    std::snprintf(line, sizeof line, "%-4s %-4s %-12s %4s %5s %4s %5s %5s %-10s %8s %4s %6s %4s  %s\n", "pos",
                  "id", "name", "rods", "ropes", "ends", "3-end", "chain", "limit", "shortest", "exh",
                  "stored", "band", "tangled at start");
    s << line;
    for (const Row& r : rows) {
        const std::string shortest = r.shortest < 0 ? "?" : std::to_string(r.shortest);
        const std::string exh = r.exhaustive < 0 ? "?" : std::to_string(r.exhaustive);
        const std::string band = r.floor ? std::to_string(r.floor) + "+" : "-";
        std::snprintf(line, sizeof line, "%-4s %-4d %-12s %4d %5d %4d %5d %5d %-10s %8s %4s %6d %4s  %s%s\n",
                      r.position < 0 ? "ch" : std::to_string(r.position).c_str(), r.id, r.name.c_str(),
                      r.rods, r.ropes, r.ends, r.threeEnd, r.chains, r.limit.c_str(), shortest.c_str(),
                      exh.c_str(), r.stored, band.c_str(), r.tangles.c_str(),
                      r.note.empty() ? "" : ("  " + r.note).c_str());
        s << line;
    }
    const std::vector<std::string> faults = CurveFaults(rows);
    s << "\n" << (faults.empty() ? "The main order meets its curve.\n" : "Off the curve:\n");
    for (const std::string& f : faults) s << "  " << f << "\n";
    return s.str();
}

// levels.txt and curve.png beside levels.json.
std::string WriteReportFiles(const fs::path& dir) {
    // Reads the report back from disk, so it shows what is stored there; MergeReport has to write
    // levels.json before calling it.
    const std::vector<Row> rows = ReportRows(dir, ReadReport(dir));
    const std::string text = Table(rows);
    WriteText(dir / "report" / "levels.txt", text);
    std::vector<CurvePoint> curve;
    for (const Row& r : rows)
        if (r.position >= 0) curve.push_back({r.position, r.shortest, r.stored, r.floor});
    WriteCurvePng(dir / "report" / "curve.png", curve);
    return text;
}

void MergeReport(const fs::path& dir, const std::vector<json>& results,
                 const std::vector<std::string>* rejected) {
    json report = ReadReport(dir);
    // Keyed by id, so each level has one line and the file comes out in ascending id order,
    // whatever order the workers' results are in.
    std::map<int, json> merged;
    for (const json& l : report["levels"]) merged[l.value("id", -1)] = l;
    for (const json& r : results) {
        // An id that is new to the report creates a null entry here; the object test below then
        // takes the result whole, as there is nothing to update.
        json& into = merged[r.value("id", -1)];
        // A build replaces a level's line; a search adds its figures to it.
        if (rejected || !into.is_object())
            into = r;
        else
            into.update(r);
    }
    report["levels"] = json::array();
    for (auto& [id, l] : merged) report["levels"].push_back(l);
    // A search leaves the list from the last build in place, since it reads no recipes.
    if (rejected) report["rejected"] = *rejected;
    WriteText(dir / "report" / "levels.json", report.dump(1) + "\n");
    WriteReportFiles(dir);
}

int Build(const Args& a) {
    const fs::path recipesFile = a.Get("recipes", std::string(LEVELGEN_ASSETS_DIR) + "/levels/recipes.json");
    const fs::path out = a.Get("out", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    std::ifstream in(recipesFile);
    json j = json::parse(in, nullptr, false);
    // A file that cannot be opened ends here as well, because parsing an empty stream gives a
    // discarded value instead of throwing.
    if (j.is_discarded()) {
        std::cerr << recipesFile.string() << ": not JSON\n";
        return 2;
    }
    std::vector<std::string> errors;
    std::vector<Recipe> recipes = ParseRecipes(j, errors);
    if (a.flags.count("only")) {
        std::set<int> only;
        std::stringstream ids(a.Get("only", ""));
        for (std::string t; std::getline(ids, t, ',');)
            if (!t.empty()) only.insert(std::atoi(t.c_str()));
        // Filtered after parsing, so recipes that were rejected are still named, and still make
        // the exit code 1, when --only asks for other ids.
        std::erase_if(recipes, [&](const Recipe& r) { return !only.count(r.id); });
    }
    for (const std::string& e : errors) std::cerr << "rejected " << e << "\n";
    SearchOptions options;
    options.capSeconds = std::atof(a.Get("cap", "120").c_str());
    options.maxDepth = a.Int("depth", options.maxDepth);
    options.attempts = std::max(1, a.Int("attempts", kAttempts));
    options.keepFailed = a.Get("keep-failed", "");
    options.firstDraw = std::max(0, a.Int("first-draw", 0));
    // Boots no game and writes nothing, so recipes can be tried out quickly before a real build.
    if (a.flags.count("dry")) {
        // The draws alone, by the slot rules: how many need the recipe's fewest moves.
        std::vector<json> plans = RunInWorkers(
            int(recipes.size()), a.Int("jobs", DefaultJobs()),
            [&](int i) {
                const Recipe& r = recipes[size_t(i)];
                const int want = r.minMoves >= 0 ? r.minMoves : TargetMoves(r.id);
                int meet = 0, best = 0, exact = 0;
                for (int d = 0; d < (r.script.empty() ? kPlanDraws : 1); ++d) {
                    std::string why;
                    auto plan = MakePlan(r, d, why);
                    if (!plan) continue;
                    // The cap lies three above the wish, so best can show how far the draws go
                    // beyond it: for want 4, values to 7 are exact and 8 means more than 7.
                    const int b = RuleDistance(plan->start, want + 3);
                    best = std::max(best, b);
                    meet += b >= want ? 1 : 0;
                    exact += b == want ? 1 : 0;
                }
                return json{{"id", r.id}, {"want", want}, {"best", best}, {"meet", meet}, {"exact", exact}};
            },
            "plans");
        for (const json& p : plans)
            std::printf("id %3d pos %4d wants %d: best %d, %d of %d draws meet it (%d exactly)\n",
                        p.value("id", -1), OrderPosition(p.value("id", -1)), p.value("want", 0),
                        p.value("best", 0), p.value("meet", 0), kPlanDraws, p.value("exact", 0));
        return 0;
    }
    std::vector<json> results = RunInWorkers(
        int(recipes.size()), a.Int("jobs", DefaultJobs()),
        [&](int i) { return BuildOne(recipes[size_t(i)], out, options); }, "build");
    int failed = 0;
    for (const json& r : results)
        if (!r.value("ok", false)) {
            ++failed;
            std::cerr << "level " << r.value("id", -1) << " (" << r.value("name", std::string())
                      << "): " << r.value("why", std::string()) << "\n";
        }
    // Passing the list, even when empty, marks this as a build: each result replaces its level's
    // old line, search figures included.
    MergeReport(out, results, &errors);
    std::cout << recipes.size() - size_t(failed) << " levels made, " << failed << " failed, " << errors.size()
              << " recipes rejected\n";
    return failed || !errors.empty() ? 1 : 0;
}

int Verify(const Args& a) {
    const fs::path dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    std::vector<std::string> errors;
    std::vector<ShippedLevel> levels = ReadShipped(dir, errors);
    std::vector<ShippedLevel> variants = ReadShipped(dir / "move_ab", errors);
    // Every level id the order and the challenges name has an asset in both lists.
    std::vector<int> wanted = DefaultOrder();
    // The order and the challenges together are the ids the game can ask for; both the main folder
    // and move_ab must hold every one of them.
    wanted.insert(wanted.end(), ChallengeIds().begin(), ChallengeIds().end());
    for (auto* list : {&levels, &variants}) {
        std::set<int> have;
        for (const auto& s : *list) have.insert(s.level.GameModeInfo.LevelID_Index);
        for (int id : wanted)
            if (!have.count(id))
                errors.push_back(std::string(list == &levels ? "" : "move_ab: ") + "level id " +
                                 std::to_string(id) + " has no asset");
        // The game finds a level by id at array position id.
        for (size_t k = 0; k < list->size(); ++k)
            if ((*list)[k].level.GameModeInfo.LevelID_Index != int(k)) {
                // One gap shifts everything after it: ids 0, 1, 3 fail at place 2, and the later
                // ones would only repeat the message, so the check stops at the first.
                errors.push_back(std::string(list == &levels ? "" : "move_ab: ") + "ids are not 0.." +
                                 std::to_string(list->size() - 1) + " without gaps");
                break;
            }
    }
    // Holds pointers into levels, as does the list of jobs below for both vectors, so neither
    // vector may grow or be reordered from here on.
    std::map<int, const ShippedLevel*> byId;
    for (auto& s : levels) byId[s.level.GameModeInfo.LevelID_Index] = &s;
    auto MainOf = [&](const ShippedLevel& twin) -> const ShippedLevel* {
        auto it = byId.find(twin.level.GameModeInfo.LevelID_Index);
        return it == byId.end() ? nullptr : it->second;
    };
    std::vector<const ShippedLevel*> all;
    for (auto& s : levels) all.push_back(&s);
    if (!a.flags.count("main-only"))
        for (auto& s : variants) all.push_back(&s);
    std::vector<json> results = RunInWorkers(
        int(all.size()), a.Int("jobs", DefaultJobs()),
        [&](int i) {
            const ShippedLevel& s = *all[size_t(i)];
            // A twin is known by the folder it was read from and is handed its main level. For a
            // main level, or a twin without a partner, that argument is null.
            return VerifyOne(s, s.file.parent_path().filename() == "move_ab" ? MainOf(s) : nullptr,
                             a.flags.count("one-pace") > 0);
        },
        a.flags.count("quiet") ? "" : "verify");
    int failed = 0;
    double seconds = 0;
    for (const json& r : results) {
        // The sum over all workers, so with several jobs it can be far more than the time that
        // passed.
        seconds += r.value("seconds", 0.0);
        if (!r.value("ok", false)) {
            ++failed;
            std::cerr << r.value("file", std::string()) << ": " << r.value("why", std::string()) << "\n";
        }
    }
    for (const std::string& e : errors) std::cerr << e << "\n";
    std::printf("%zu levels replayed, %d failed, %zu catalogue faults; %.1f s of proofs\n", all.size(),
                failed, errors.size(), seconds);
    return failed || !errors.empty() ? 1 : 0;
}

// Plays nothing: the table and curve are made again from the stored report and the level files,
// which is enough after editing either by hand.
int Report(const Args& a) {
    const fs::path dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    std::cout << WriteReportFiles(dir);
    std::cout << "written: " << (dir / "report" / "levels.txt").string() << ", "
              << (dir / "report" / "curve.png").string() << "\n";
    return 0;
}

// One level at every pace of the set, one line each: what the game's checks found after every move.
int Paces(const Args& a) {
    const fs::path dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    const int id = a.Int("id", -1);
    std::vector<std::string> errors;
    for (const ShippedLevel& s : ReadShipped(dir, errors)) {
        if (s.level.GameModeInfo.LevelID_Index != id) continue;
        int failed = 0;
        std::vector<Pace> paces = PaceSet();
        if (a.flags.count("frames")) {
            // Holds one frame apart: does a frame's difference flip the outcome?
            paces.clear();
            // Both ends are included, so the default 12 gives 13 paces with holds from 0 to 0.2
            // seconds, one frame of 1/60 second apart, and the same gap for each.
            for (int f = 0; f <= a.Int("frames", 12); ++f) paces.push_back({f / 60.0, 0.2, false});
        }
        for (const Pace& pace : paces) {
            const ProofResult p = Prove(s.level, s.solution, pace);
            std::string after;
            for (int t : p.tanglesAfterMove) after += std::to_string(t) + " ";
            std::printf("%-4s %-70s tangled after each move: %s%s\n", p.passed ? "ok" : "FAIL",
                        pace.Text().c_str(), after.c_str(), p.passed ? "" : ("- " + p.why).c_str());
            failed += p.passed ? 0 : 1;
        }
        // Returns from inside the loop after the one matching level, so the message below is
        // reached only when no level has the id.
        return failed ? 1 : 0;
    }
    std::cerr << "level id " << id << " is not in " << dir.string() << "\n";
    return 2;
}

int Shot(const Args& a) {
    const fs::path dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    const int id = a.Int("id", -1);
    const std::string png = a.Get("png", "");
    std::vector<std::string> errors;
    for (const ShippedLevel& s : ReadShipped(dir, errors))
        if (s.level.GameModeInfo.LevelID_Index == id) {
            Pace pace;
            pace.hold = std::atof(a.Get("hold", "0").c_str());
            pace.gap = std::atof(a.Get("gap", "0").c_str());
            pace.drag = a.flags.count("drag") > 0;
            // The flag's presence is tested because 0 is a moment one can ask for; -1 stands for
            // no --mid at all.
            const double mid = a.flags.count("mid") ? std::atof(a.Get("mid", "0").c_str()) : -1.0;
            return RenderLevel(s.level, s.solution, a.Int("moves", 0), png, pace, mid, a.Int("frames", 1))
                       ? 0
                       : 1;
        }
    std::cerr << "level id " << id << " is not in " << dir.string() << "\n";
    return 2;
}

// Puts every level file below the folder into the stored compact form, or with --check only says which
// are not in it. Every file is proven to read back bit for bit before any is written.
int Rewrite(const Args& a) {
    const fs::path dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    const bool check = a.flags.count("check") > 0;
    // Every new text is kept in memory until all files have been converted, which is what allows
    // the command to refuse before the first write.
    std::vector<CompactedFile> files;
    size_t oldBytes = 0, newBytes = 0, changed = 0, bad = 0;
    for (const fs::path& f : LevelFilesBelow(dir)) {
        files.push_back(CompactLevelFile(f));
        const CompactedFile& c = files.back();
        oldBytes += c.oldBytes;
        newBytes += c.text.size();
        if (!c.error.empty()) {
            std::cerr << c.file.string() << ": " << c.error << "\n";
            ++bad;
        } else if (c.changed) {
            // Names only the first five files, to keep the output short; the summary line gives
            // the full count.
            if (check && changed < 5)
                std::cerr << c.file.string() << ": not in the compact form (levelgen rewrite)\n";
            ++changed;
        }
    }
    // An empty folder is a failure, so a mistyped path does not pass a --check.
    if (files.empty()) {
        std::cerr << "no level files below " << dir.string() << "\n";
        return 1;
    }
    std::cout << files.size() << " level files, " << oldBytes << " bytes; compact " << newBytes << " bytes; "
              << changed << " to rewrite\n";
    // One file that cannot be converted holds back all the others, so the folder is not left half
    // in the new form on its account.
    if (bad) {
        std::cerr << bad << " files cannot be put in the compact form; nothing written\n";
        return 1;
    }
    // Exit code 1 when something would change lets a script use --check as a test.
    if (check) return changed ? 1 : 0;
    for (const CompactedFile& c : files)
        if (c.changed && !WriteText(c.file, c.text)) {
            std::cerr << c.file.string() << ": could not be written\n";
            return 1;
        }
    return 0;
}

// Every main level's stored solution played at a few paces with a meter on each solver step: the
// deepest overlaps (rope in rope, rope in itself, in a rod, in the ground, in particle radii), the
// most stretched rope and the strands that went through another. One line per level and the worst
// of the set; --json writes every figure.
int Ropes(const Args& a) {
    const LevelsToRun run = ShippedLevelsToRun(a);
    const std::vector<ShippedLevel>& levels = run.levels;
    const std::vector<Pace>& paces = RopePaces();
    // One job per level and pace, numbered level by level. With 3 paces, job 7 is level 7 / 3 = 2
    // at pace 7 % 3 = 1, which is how the worker finds its pair.
    const int jobs = int(levels.size() * paces.size());
    std::vector<json> results = RunInWorkers(
        jobs, a.Int("jobs", DefaultJobs()),
        [&](int k) {
            const ShippedLevel& s = levels[size_t(k) / paces.size()];
            const Pace& pace = paces[size_t(k) % paces.size()];
            json r = MeasureRopes(s.level, s.solution, pace).Json();
            r["id"] = s.level.GameModeInfo.LevelID_Index;
            r["name"] = s.level.name;
            r["pace"] = pace.Text();
            return r;
        },
        "ropes");
    // These names must match the fields that the measurement's Json writes, as they are used to
    // look up each run's figures.
    const char* keys[] = {"ropeRope", "ropeRopeAtRing", "selfRope",   "selfRopeAtRing", "rod",
                          "ground",   "stretch",        "limitShare", "passThrough"};
    std::map<std::string, json> worst;
    int failed = 0, through = 0;
    std::printf("%-14s %-60s %7s %7s %7s %7s %7s %7s %7s %7s %5s\n", "level", "pace", "rope", "@ring", "self",
                "@ring", "rod", "ground", "stretch", "limit", "thru");
    for (const json& r : results) {
        if (!r.value("ok", false)) {
            ++failed;
            std::cerr << r.value("name", std::string()) << ": " << r.value("why", std::string()) << "\n";
            continue;
        }
        // r is const, so the lookup cannot add a missing figure: every run that reports ok has to
        // carry each key asked for here.
        auto v = [&](const char* k) { return r[k].value("value", 0.0); };
        std::printf("%-14s %-60s %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.4f %7.4f %5d\n",
                    r.value("name", std::string()).c_str(), r.value("pace", std::string()).c_str(),
                    v("ropeRope"), v("ropeRopeAtRing"), v("selfRope"), v("selfRopeAtRing"), v("rod"),
                    v("ground"), v("stretch"), v("limitShare"), r.value("passThroughs", 0));
        through += r.value("passThroughs", 0);
        for (const char* k : keys)
            if (!worst.count(k) || v(k) > worst[k].value("value", 0.0)) {
                // Takes the whole figure with its move, time and description, then adds the level
                // and pace, so the summary can say where the worst case happened. A later run must
                // exceed it to take its place.
                worst[k] = r[k];
                worst[k]["level"] = r.value("name", std::string());
                worst[k]["pace"] = r.value("pace", std::string());
            }
    }
    std::printf("\nworst of %zu runs (depths in particle radii, stretch as current / rest length):\n",
                results.size());
    for (const char* k : keys)
        if (worst.count(k))
            std::printf("  %-12s %8.4f  %s, %s, move %d at %.2f s: %s\n", k, worst[k].value("value", 0.0),
                        worst[k].value("level", std::string()).c_str(),
                        worst[k].value("pace", std::string()).c_str(), worst[k].value("move", -1),
                        worst[k].value("time", 0.0), worst[k].value("what", std::string()).c_str());
    std::printf("  strands through another: %d in all\n", through);
    if (a.flags.count("json")) {
        std::ofstream(a.Get("json", "ropes.json")) << json(results).dump(1) << "\n";
    }
    // Only runs that failed set the exit code. Deep overlaps and strands that passed through are
    // figures to read, not failures.
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (argc > 1) a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string k = argv[i];
        // A word without dashes that did not serve as a flag's value is passed over without a
        // message.
        if (k.rfind("--", 0) != 0) continue;
        // The next argument becomes the value unless it starts with two dashes: "--jobs 4" stores
        // 4, while "--dry --jobs 4" stores 1 for dry. A value such as -1 is accepted, and a flag
        // given twice keeps the last value.
        k = k.substr(2);
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
            a.flags[k] = argv[++i];
        else
            a.flags[k] = "1";
    }
    // The game's own lines (analytics without a client, level loads) would drown the progress bar;
    // its errors still fail the level they happen in.
    if (!a.flags.count("verbose")) tu::Log::SetLevel(tu::LogLevel::Error);
    // The log level is set before any command runs, so forked workers inherit it. Each command
    // returns the exit code of the process.
    if (a.command == "build") return Build(a);
    if (a.command == "verify") return Verify(a);
    if (a.command == "report") return Report(a);
    if (a.command == "search") return SearchCmd(a);
    if (a.command == "shot") return Shot(a);
    if (a.command == "paces") return Paces(a);
    if (a.command == "rewrite") return Rewrite(a);
    if (a.command == "ropes") return Ropes(a);
    // Reached when no command was given or none matched; the usage goes to standard error, so
    // piped output stays empty.
    std::cerr
        << "usage: levelgen build  [--recipes FILE] [--out DIR] [--jobs N] [--only ID,ID...] [--attempts N] "
           "[--first-draw K] [--cap S] [--dry]\n"
           "       levelgen verify [--levels DIR] [--jobs N] [--main-only] [--one-pace]\n"
           "       levelgen search [--levels DIR] [--jobs N] [--only ID,ID...] [--cap SECONDS] [--depth D] "
           "[--keep N]\n"
           "       levelgen report [--levels DIR]\n"
           "       levelgen paces  --id ID [--levels DIR] [--frames N]\n"
           "       levelgen shot   --id ID --png FILE [--levels DIR] [--moves K] [--mid SECONDS] [--frames "
           "N]\n"
           "       levelgen rewrite [--levels DIR] [--check]\n"
           "       levelgen ropes  [--levels DIR] [--jobs N] [--only ID,ID...] [--json FILE]\n";
    return 2;
}
