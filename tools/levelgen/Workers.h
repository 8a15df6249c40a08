#pragma once
// Levels run in worker processes: the game keeps process-wide singletons (the controller, the
// preference component, the main clock), so two levels never share a process, and a level that
// crashes the game takes only its own worker down.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace levelgen {

// Runs work(i) for i in [0, count) in up to `jobs` forked workers; each result comes back as JSON.
// A worker that dies yields {"ok": false, "why": ...}. Draws a progress bar on stderr when `label`
// is not empty.
std::vector<nlohmann::json> RunInWorkers(int count, int jobs, const std::function<nlohmann::json(int)>& work,
                                         const std::string& label);

}  // namespace levelgen
