#pragma once
// The rules a shipped level is held to, one level at a time: its stored solution passes at every
// pace, its knots hold, its tutorial keeps to its lesson, and its move-limited twin matches it.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/levelgen/Harness.h"
#include "tools/levelgen/LevelFiles.h"

namespace levelgen {

constexpr int kKnotTutorial = 6;
constexpr int kLockTutorial = 71;
constexpr int kMultiEndIntro = 79;

nlohmann::json PairsJson(const Pairs& p);
nlohmann::json MovesJson(const std::vector<Move>& moves);
std::string LimitText(int mode, int budget);

// The rules the tutorials are written around; empty when kept.
std::string CheckTutorial(const ShippedLevel& s, const ProofResult& p, const KnotProof& k);
// The knot proof of a level that names its knots; the solution's first move takes the knot apart.
KnotProof ProveLevelKnots(const ShippedLevel& s);
// Why a move-limited twin is not its level with the budget it should have (exactly the stored
// solution plus its slack, or with `exactBudget` false at least the solution); empty when it is.
std::string TwinFault(const ShippedLevel& twin, const ShippedLevel& main, bool exactBudget = true);
// The first pace of the set at which `solution` does not pass the level, named, or empty.
std::string PaceFault(const LoadedLevel& level, const std::vector<Move>& solution, double* seconds = nullptr);
// Every rule for one shipped file: {"ok", "why", "seconds", "moves", ...}. `main` is the level a
// twin belongs to (null for a main level). A twin is proven at the search pace only: its tangle is
// its level's, proven at every pace there. `onePace` proves every file tapped with no wait at all
// and asks of a twin only a budget the solution fits.
nlohmann::json VerifyOne(const ShippedLevel& s, const ShippedLevel* main, bool onePace);

}  // namespace levelgen
