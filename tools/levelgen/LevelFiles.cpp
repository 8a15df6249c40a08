/*
 * Moves level records between memory and JSON text on disk. The two level writers build a JSON
 * object through LevelAssets and hand its text to WriteText, which swaps the finished file into
 * place. ReadShipped goes the other way: it lists a folder, keeps the files LevelAssets classes as
 * snapshots, and picks the solution and knots out of the same JSON object itself. A file that
 * fails is reported in the error list and the reading goes on.
 */
#include "tools/levelgen/LevelFiles.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/LevelAssets.h"

namespace levelgen {

namespace fs = std::filesystem;
using nlohmann::json;

bool WriteText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The process id keeps two tools writing the same file out of each other's temporary, and the
    // shared folder keeps the rename within one file system.
    const fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        // Buffered text may fail only when it reaches the disk, so flush before testing the
        // stream.
        out.flush();
        if (!out) return false;
    }
    fs::rename(tmp, file, ec);
    return !ec;
}

bool WriteSnapshot(const fs::path& file, const LoadedLevel& level, const std::vector<Move>& solution,
                   const std::vector<std::pair<int, int>>& knots) {
    json j = LevelAssets::ToJson(level);
    json moves = json::array();
    for (const Move& m : solution) moves.push_back({m.from, m.to});
    j["Solution"] = moves;
    if (!knots.empty()) {
        json pairs = json::array();
        for (const auto& [a, b] : knots) pairs.push_back({a, b});
        j["Knots"] = pairs;
    }
    return WriteText(file, j.dump(1) + "\n");
}

bool WriteAnimated(const fs::path& file, const Level& level) {
    return WriteText(file, LevelAssets::ToJson(level).dump(1) + "\n");
}

std::vector<ShippedLevel> ReadShipped(const fs::path& folder, std::vector<std::string>& errors) {
    std::vector<ShippedLevel> out;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting fixes the order of the error messages and of levels
    // with equal ids.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::ifstream in(f);
        json j = json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            errors.push_back(f.string() + ": not JSON");
            continue;
        }
        const LevelAssets::FileKind kind = LevelAssets::KindOf(j);
        if (kind == LevelAssets::FileKind::Unknown)
            errors.push_back(f.string() + ": the game knows no such file");
        // An unknown file has already been reported and leaves the loop here too.
        if (kind != LevelAssets::FileKind::Snapshot) continue;  // the animated form, the recipes, the report
        auto level = LevelAssets::LoadedLevelFromJson(j, f.stem().string(), f.string());
        if (!level) {
            errors.push_back(f.string() + ": the game refuses it");
            continue;
        }
        ShippedLevel s{f, *level, {}};
        if (j.contains("Solution") && j["Solution"].is_array())
            for (const json& m : j["Solution"])
                if (m.is_array() && m.size() == 2 && m[0].is_number_integer() && m[1].is_number_integer())
                    s.solution.push_back({m[0].get<int>(), m[1].get<int>()});
        if (j.contains("Knots") && j["Knots"].is_array())
            for (const json& k : j["Knots"])
                if (k.is_array() && k.size() == 2 && k[0].is_number_integer() && k[1].is_number_integer()) {
                    const int a = k[0].get<int>(), b = k[1].get<int>();
                    // Smaller rope first, so [4, 1] and [1, 4] read as the same pair.
                    s.knots.push_back({std::min(a, b), std::max(a, b)});
                }
        out.push_back(std::move(s));
    }
    std::stable_sort(out.begin(), out.end(), [](const ShippedLevel& a, const ShippedLevel& b) {
        return a.level.GameModeInfo.LevelID_Index < b.level.GameModeInfo.LevelID_Index;
    });
    return out;
}

}  // namespace levelgen
