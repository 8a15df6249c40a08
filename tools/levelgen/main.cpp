// levelgen: turns level recipes into finished, proven levels, and proves the shipped set.
//   levelgen build  [--recipes FILE] [--out DIR] [--jobs N] [--only ID,ID...]
//   levelgen verify [--levels DIR] [--jobs N]
//   levelgen report [--levels DIR]
//   levelgen shot   --id ID --png FILE [--levels DIR] [--moves K]
#include <unistd.h>

#include <algorithm>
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
#include "tools/levelgen/Harness.h"
#include "tools/levelgen/LevelFiles.h"
#include "tools/levelgen/Recipe.h"
#include "tools/levelgen/Render.h"
#include "tools/levelgen/Workers.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace levelgen;

namespace {

constexpr int kAttempts = 8;
constexpr int kKnotTutorial = 6;
constexpr int kMultiEndIntro = 79;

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
            return std::stoi(it->second);
        } catch (...) {
            return def;
        }
    }
};

int DefaultJobs() {
    return std::max(1, int(::sysconf(_SC_NPROCESSORS_ONLN)));
}

json PairsJson(const Pairs& p) {
    json a = json::array();
    for (auto& [x, y] : p) a.push_back({x, y});
    return a;
}

json MovesJson(const std::vector<Move>& moves) {
    json a = json::array();
    for (const Move& m : moves) a.push_back({m.from, m.to});
    return a;
}

std::string LimitText(int mode, int budget) {
    if (mode == 1) return std::to_string(budget) + " moves";
    if (mode == 2) return std::to_string(budget) + " s";
    return "-";
}

// The rules the tutorials are written around.
std::string CheckTutorial(const ShippedLevel& s, const ProofResult& p, const KnotProof& k) {
    const LoadedLevel& l = s.level;
    auto rod = [&](int name) -> const RodData* {
        for (const RodData& r : l.Rods)
            if (r.RodName == name) return &r;
        return nullptr;
    };
    const Move first = s.solution.empty() ? Move{-1, -1} : s.solution.front();
    switch (l.GameModeInfo.LevelID_Index) {
        case 0:
            if (l.Rods.size() != 2 || !rod(0) || !rod(1) || l.Ropes.size() != 1)
                return "the first level has two rods named 0 and 1 and one rope";
            if (s.solution.size() != 1 || !(first == Move{0, 1}))
                return "the first level is passed by moving rod 0's top end to rod 1";
            return {};
        case kKnotTutorial:
            for (int n = 0; n < 4; ++n)
                if (!rod(n)) return "the knot level has rods named 0 to 3";
            if (!(first == Move{2, 3})) return "the knot level starts by lifting rod 2's top end onto rod 3";
            if (p.startTangles.empty()) return "the knot level starts without a knot";
            // The lesson is that a knotted rope does not finish: the level must let the player try.
            if (s.knots.empty()) return "the knot level names no knot for the proof";
            if (p.tanglesAfterMove.empty() || p.tanglesAfterMove[0] != 0 || k.undoneAtCheck != 1)
                return "moving rod 2's top end onto rod 3 leaves a knot where the end lands";
            if (k.wrongMoves < 1)
                return "the knot level offers no move that brings a knotted rope's ends together";
            if (k.freeMoves < 1) return "the knot level was not tried with a lift-and-return";
            return {};
        case 71: {
            const RodData* r1 = rod(1);
            const RodData* r0 = rod(0);
            if (!r0 || !r1 || !r1->IsLocked) return "the chain level has a chained rod 1";
            int full1 = 0, top0 = -1;
            for (const auto& p2 : r1->Paths) full1 += p2.IsFull ? 1 : 0;
            for (const auto& p2 : r0->Paths)
                if (p2.IsFull) top0 = p2.RopeIndex;
            if (full1 != 1 || !r1->Paths[0].IsFull)
                return "the chained end sits alone on rod 1's bottom slot";
            if (top0 != r1->Paths[0].RopeIndex) return "rod 0's top end belongs to the chained rope";
            if (!(first == Move{0, 1})) return "the chain level starts by moving rod 0's top end onto rod 1";
            return {};
        }
        case kMultiEndIntro: {
            // The first rope with three ends is shown with one end on each of three rods: gathered
            // on one rod, a loop between two of its ends lies flat on the floor and reads as a loose
            // end.
            int multi = 0;
            for (const RopeData& rope : l.Ropes) {
                if (rope.RopeHandlePositions.size() < 3) continue;
                ++multi;
                std::set<int> rods;
                for (const RodData& r : l.Rods)
                    for (const auto& slot : r.Paths)
                        if (slot.IsFull && slot.RopeIndex == rope.RopeIndex) rods.insert(r.RodName);
                if (rods.size() != rope.RopeHandlePositions.size())
                    return "the first three-end rope (rope " + std::to_string(rope.RopeIndex) +
                           ") starts with its ends on " + std::to_string(rods.size()) +
                           " rods, not one on each of three";
            }
            if (multi == 0) return "the first level with a three-end rope has none";
            return {};
        }
        default:
            return {};
    }
}

// The knot proof of a level that names its knots; the solution's first move is the one that takes
// the knot apart.
KnotProof ProveLevelKnots(const ShippedLevel& s) {
    std::optional<Move> undo;
    if (!s.solution.empty()) undo = s.solution.front();
    return ProveKnots(s.level, s.knots, undo);
}

// One recipe, start to finish, inside a worker.
json BuildOne(const Recipe& r, const fs::path& out) {
    json result = {{"id", r.id}, {"name", r.name}, {"ok", false}, {"position", OrderPosition(r.id)}};
    std::string failures;
    for (int attempt = 0; attempt < (r.script.empty() ? kAttempts : 1); ++attempt) {
        std::string why;
        auto plan = MakePlan(r, attempt, why);
        if (!plan) {
            failures += "attempt " + std::to_string(attempt + 1) + ": " + why + "; ";
            continue;
        }
        const GameModeInfo limit = LimitFor(r, int(plan->solution.size()));
        const Level animated = MakeLevel(r, *plan, limit);
        SettleResult settled = Settle(animated, r.name);
        if (!settled.ok) {
            failures += "attempt " + std::to_string(attempt + 1) + ": " + settled.why + "; ";
            continue;
        }
        ProofResult proof = Prove(settled.snapshot, plan->solution);
        if (!proof.passed) {
            failures += "attempt " + std::to_string(attempt + 1) + ": " + proof.why + "; ";
            continue;
        }
        bool knotsOk = int(proof.startTangles.size()) >= r.minTangles;
        for (const auto& p : r.tangles)
            if (std::find(proof.startTangles.begin(), proof.startTangles.end(), p) ==
                proof.startTangles.end())
                knotsOk = false;
        if (!knotsOk) {
            failures += "attempt " + std::to_string(attempt + 1) + ": the first contact check found " +
                        std::to_string(proof.startTangles.size()) + " tangled pairs, not the intended ones; ";
            continue;
        }
        // Knots the recipe names must hold against the moves they are there to stop, and a tutorial
        // must keep to its rules before it is written.
        const ShippedLevel made{out / (r.name + ".json"), settled.snapshot, plan->solution, r.tangles};
        const KnotProof knots = ProveLevelKnots(made);
        std::string bad = knots.why;
        if (bad.empty() && !IsChallenge(r.id)) bad = CheckTutorial(made, proof, knots);
        if (!bad.empty()) {
            failures += "attempt " + std::to_string(attempt + 1) + ": " + bad + "; ";
            continue;
        }
        const LowerBound lb = SearchShortest(plan->start, int(plan->solution.size()), 400000);

        WriteSnapshot(out / (r.name + ".json"), settled.snapshot, plan->solution, r.tangles);
        WriteAnimated(out / (r.name + "Anim.json"), animated);
        LoadedLevel variant = settled.snapshot;
        int slack = r.moveSlack >= 0 ? r.moveSlack : DefaultSlack(r.id);
        if (!IsChallenge(r.id)) {
            variant.name = "Move" + r.name;
            variant.GameModeInfo.Mode = 1;
            variant.GameModeInfo.MaxValue = int(plan->solution.size()) + slack;
        }
        WriteSnapshot(out / "move_ab" / (variant.name + ".json"), variant, plan->solution, r.tangles);

        int ends = 0;
        for (int e : r.ropeEnds) ends += e;
        result["ok"] = true;
        result["attempt"] = attempt + 1;
        result["rods"] = r.cells.size();
        result["ropes"] = r.ropeEnds.size();
        result["ends"] = ends;
        result["multiEndRopes"] = std::count(r.ropeEnds.begin(), r.ropeEnds.end(), 3);
        result["chains"] = r.chained.size();
        result["limit"] = {{"mode", limit.Mode}, {"budget", limit.MaxValue}};
        result["moveVariantBudget"] = variant.GameModeInfo.MaxValue;
        result["solution"] = MovesJson(plan->solution);
        result["solutionMoves"] = plan->solution.size();
        result["lowerBound"] = lb.moves;
        result["lowerBoundSearched"] = lb.explored;
        result["startTangles"] = PairsJson(proof.startTangles);
        result["knotWrongMoves"] = knots.wrongMoves;
        result["knotFreeMoves"] = knots.freeMoves;
        result["knotUndoneAtCheck"] = knots.undoneAtCheck;
        result["worstStretch"] = proof.worstStretch;
        result["settleSeconds"] = settled.wallSeconds;
        result["settleGameSeconds"] = settled.gameSeconds;
        result["proofSeconds"] = proof.wallSeconds;
        result["proofGameSeconds"] = proof.gameSeconds;
        return result;
    }
    result["why"] = failures.empty() ? "no attempt was made" : failures;
    return result;
}

std::string Table(const json& levels) {
    std::ostringstream s;
    char line[256];
    std::snprintf(line, sizeof line, "%-4s %-4s %-12s %4s %5s %4s %5s %-10s %5s %5s %-18s %7s %6s\n", "id",
                  "pos", "name", "rods", "ropes", "ends", "chain", "limit", "moves", "lower",
                  "tangled at start", "settle", "proof");
    s << line;
    for (const json& l : levels) {
        if (!l.value("ok", false)) {
            s << l.value("id", -1) << "  " << l.value("name", std::string())
              << "  FAILED: " << l.value("why", std::string()) << "\n";
            continue;
        }
        std::string tangles;
        for (const json& p : l["startTangles"])
            tangles += std::to_string(p[0].get<int>()) + "-" + std::to_string(p[1].get<int>()) + " ";
        if (tangles.empty()) tangles = "-";
        const int lb = l.value("lowerBound", -1);
        std::string lower =
            lb >= 0 ? std::to_string(lb) : ">" + std::to_string(l.value("lowerBoundSearched", 0));
        const int pos = l.value("position", -1);
        std::snprintf(line, sizeof line,
                      "%-4d %-4s %-12s %4d %5d %4d %5d %-10s %5d %5s %-18s %6.2fs %5.2fs\n",
                      l.value("id", -1), pos < 0 ? "ch" : std::to_string(pos).c_str(),
                      l.value("name", std::string()).c_str(), l.value("rods", 0), l.value("ropes", 0),
                      l.value("ends", 0), l.value("chains", 0),
                      LimitText(l["limit"].value("mode", 0), l["limit"].value("budget", 0)).c_str(),
                      l.value("solutionMoves", 0), lower.c_str(), tangles.c_str(),
                      l.value("settleSeconds", 0.0), l.value("proofSeconds", 0.0));
        s << line;
    }
    return s.str();
}

int Build(const Args& a) {
    const fs::path recipesFile = a.Get("recipes", std::string(LEVELGEN_ASSETS_DIR) + "/levels/recipes.json");
    const fs::path out = a.Get("out", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    std::ifstream in(recipesFile);
    json j = json::parse(in, nullptr, false);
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
        std::erase_if(recipes, [&](const Recipe& r) { return !only.count(r.id); });
    }
    for (const std::string& e : errors) std::cerr << "rejected " << e << "\n";
    std::vector<json> results = RunInWorkers(
        int(recipes.size()), a.Int("jobs", DefaultJobs()),
        [&](int i) { return BuildOne(recipes[size_t(i)], out); }, "build");
    int failed = 0;
    for (const json& r : results)
        if (!r.value("ok", false)) {
            ++failed;
            std::cerr << "level " << r.value("id", -1) << " (" << r.value("name", std::string())
                      << "): " << r.value("why", std::string()) << "\n";
        }
    // The report merges with the last one, so a partial build keeps the other levels' lines.
    const fs::path reportFile = out / "report" / "levels.json";
    std::map<int, json> merged;
    {
        std::ifstream old(reportFile);
        json o = json::parse(old, nullptr, false);
        if (o.is_object() && o.contains("levels"))
            for (const json& l : o["levels"]) merged[l.value("id", -1)] = l;
    }
    for (const json& r : results) merged[r.value("id", -1)] = r;
    json report = {{"levels", json::array()}, {"rejected", errors}};
    for (auto& [id, l] : merged) report["levels"].push_back(l);
    WriteText(reportFile, report.dump(1) + "\n");
    WriteText(out / "report" / "levels.txt", Table(report["levels"]));
    std::cout << Table(json(results));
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
                errors.push_back(std::string(list == &levels ? "" : "move_ab: ") + "ids are not 0.." +
                                 std::to_string(list->size() - 1) + " without gaps");
                break;
            }
    }
    std::vector<const ShippedLevel*> all;
    for (auto& s : levels) all.push_back(&s);
    if (!a.flags.count("main-only"))
        for (auto& s : variants) all.push_back(&s);
    std::vector<json> results = RunInWorkers(
        int(all.size()), a.Int("jobs", DefaultJobs()),
        [&](int i) {
            const ShippedLevel& s = *all[size_t(i)];
            json r = {{"file", s.file.filename().string()},
                      {"id", s.level.GameModeInfo.LevelID_Index},
                      {"ok", false}};
            if (s.solution.empty()) {
                r["why"] = "no stored solution";
                return r;
            }
            ProofResult p = Prove(s.level, s.solution);
            r["seconds"] = p.wallSeconds;
            r["moves"] = p.moves;
            if (!p.passed) {
                r["why"] = p.why;
                return r;
            }
            if (s.level.GameModeInfo.Mode == 1 && p.moves > s.level.GameModeInfo.MaxValue) {
                r["why"] = "the solution needs more moves than the budget";
                return r;
            }
            for (const auto& k : s.knots)
                if (std::find(p.startTangles.begin(), p.startTangles.end(), k) == p.startTangles.end()) {
                    r["why"] = "the first contact check does not find knot " + std::to_string(k.first) + "-" +
                               std::to_string(k.second);
                    return r;
                }
            const KnotProof knots = ProveLevelKnots(s);
            if (!knots.why.empty()) {
                r["why"] = knots.why;
                return r;
            }
            if (s.file.parent_path().filename() != "move_ab")
                if (std::string bad = CheckTutorial(s, p, knots); !bad.empty()) {
                    r["why"] = bad;
                    return r;
                }
            r["ok"] = true;
            return r;
        },
        a.flags.count("quiet") ? "" : "verify");
    int failed = 0;
    double seconds = 0;
    for (const json& r : results) {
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

int Report(const Args& a) {
    const fs::path dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    std::ifstream in(dir / "report" / "levels.json");
    json j = json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("levels")) {
        std::cerr << "no report in " << (dir / "report").string() << "; run levelgen build\n";
        return 2;
    }
    std::cout << Table(j["levels"]);
    return 0;
}

int Shot(const Args& a) {
    const fs::path dir = a.Get("levels", std::string(LEVELGEN_ASSETS_DIR) + "/levels");
    const int id = a.Int("id", -1);
    const std::string png = a.Get("png", "");
    std::vector<std::string> errors;
    for (const ShippedLevel& s : ReadShipped(dir, errors))
        if (s.level.GameModeInfo.LevelID_Index == id)
            return RenderLevel(s.level, s.solution, a.Int("moves", 0), png) ? 0 : 1;
    std::cerr << "level id " << id << " is not in " << dir.string() << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (argc > 1) a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string k = argv[i];
        if (k.rfind("--", 0) != 0) continue;
        k = k.substr(2);
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
            a.flags[k] = argv[++i];
        else
            a.flags[k] = "1";
    }
    // The game's own lines (analytics without a client, level loads) would drown the progress bar;
    // its errors still fail the level they happen in.
    if (!a.flags.count("verbose")) tu::Log::SetLevel(tu::LogLevel::Error);
    if (a.command == "build") return Build(a);
    if (a.command == "verify") return Verify(a);
    if (a.command == "report") return Report(a);
    if (a.command == "shot") return Shot(a);
    std::cerr << "usage: levelgen build  [--recipes FILE] [--out DIR] [--jobs N] [--only ID,ID...]\n"
                 "       levelgen verify [--levels DIR] [--jobs N] [--main-only]\n"
                 "       levelgen report [--levels DIR]\n"
                 "       levelgen shot   --id ID --png FILE [--levels DIR] [--moves K]\n";
    return 2;
}
