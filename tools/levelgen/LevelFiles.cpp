/*
 * Moves level files between disk and records. Writers turn records into JSON, pass it through
 * LevelAssets::CompactText and end in WriteText, so a reader never meets a half-written target.
 * CompactLevelFile writes nothing: it builds the compact text in memory, parses it again and
 * compares both the documents and the records built from them. LevelFilesBelow gathers candidate
 * files from a folder tree, while ReadShipped loads the snapshots of one folder and collects
 * complaints as it goes, so one bad file does not stop the rest.
 */
#include "tools/levelgen/LevelFiles.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/LevelAssets.h"

namespace levelgen {

namespace fs = std::filesystem;
using nlohmann::json;

bool WriteText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The temporary file sits beside its target, which keeps the rename within one file system,
    // and the process id keeps two processes writing the same level out of each other's temporary
    // file.
    const fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        // Flushing first brings a failed write, such as a full disk, into the stream state tested
        // next. A folder that could not be created shows up there too, since the open fails. The
        // block then closes the file before the rename.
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
    // The key is written only when there are pairs; ReadShipped turns a missing key back into an
    // empty list.
    if (!knots.empty()) {
        json pairs = json::array();
        for (const auto& [a, b] : knots) pairs.push_back({a, b});
        j["Knots"] = pairs;
    }
    return WriteText(file, LevelAssets::CompactText(j));
}

bool WriteAnimated(const fs::path& file, const Level& level) {
    return WriteText(file, LevelAssets::CompactText(LevelAssets::ToJson(level)));
}

namespace {

// The same document as the game reads it: equal structure, keys, integers and texts, and floats
// equal once narrowed to 32 bits, compared as bits. `at` names the first difference.
bool SameAsFloats(const json& a, const json& b, std::string& at) {
    // A float matches only another float, so 1.0 against 1 is a difference. Comparing bits also
    // tells -0.0 from 0.0, which == would not.
    if (a.is_number_float() || b.is_number_float()) {
        if (!a.is_number_float() || !b.is_number_float()) return false;
        return std::bit_cast<uint32_t>(a.get<float>()) == std::bit_cast<uint32_t>(b.get<float>());
    }
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        // With the sizes already equal, finding each key of a in b proves the key sets are the
        // same.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !SameAsFloats(*it, *other, at)) {
                // The path grows from the inside out as the recursion returns: a difference in
                // element 2 under key "a" gives "[2]" first, then ".a[2]". A difference at the
                // root leaves it empty.
                at = "." + it.key() + at;
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameAsFloats(a[i], b[i], at)) {
                at = "[" + std::to_string(i) + "]" + at;
                return false;
            }
        return true;
    }
    return a == b;
}

// The records the game builds from a document, written back: equal texts mean equal records.
std::optional<std::string> AsTheGameReadsIt(const json& j, LevelAssets::FileKind kind,
                                            const std::string& where) {
    if (kind == LevelAssets::FileKind::Snapshot) {
        auto l = LevelAssets::LoadedLevelFromJson(j, "", where);
        if (l) return LevelAssets::ToJson(*l).dump();
    } else if (kind == LevelAssets::FileKind::Animated) {
        auto l = LevelAssets::LevelFromJson(j, "", where);
        if (l) return LevelAssets::ToJson(*l).dump();
    }
    // Reached for the remaining kinds and for a document the loader refused; the caller treats
    // both as not being a level.
    return std::nullopt;
}

}  // namespace

CompactedFile CompactLevelFile(const fs::path& file) {
    CompactedFile out;
    out.file = file;
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string old = buf.str();
    out.oldBytes = old.size();
    const json before = json::parse(old, nullptr, false);
    // Reading through rdbuf leaves the state of `in` alone, so the stream test catches a file that
    // did not open. An empty file opens but does not parse, and is caught by the second test.
    if (!in || before.is_discarded()) {
        out.error = "not JSON";
        return out;
    }
    const LevelAssets::FileKind kind = LevelAssets::KindOf(before);
    const std::optional<std::string> records = AsTheGameReadsIt(before, kind, file.string());
    if (!records) {
        out.error = "the game does not read it as a level";
        return out;
    }
    // Text and `changed` are filled in before the checks below, so they are set even when those
    // fail: look at `error` before using them.
    out.text = LevelAssets::CompactText(before);
    out.changed = out.text != old;
    const json after = json::parse(out.text, nullptr, false);
    std::string at;
    if (after.is_discarded() || !SameAsFloats(before, after, at)) {
        // `records` holds a value here, so a compact text the loader refuses outright (nullopt)
        // also counts as different.
        out.error = "the compact text reads back differently at " + (at.empty() ? "the top" : at);
    } else if (AsTheGameReadsIt(after, kind, file.string()) != records) {
        out.error = "the game reads other records from the compact text";
    }
    return out;
}

std::vector<fs::path> LevelFilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const json j = json::parse(in, nullptr, false);
        const LevelAssets::FileKind kind =
            j.is_object() ? LevelAssets::KindOf(j) : LevelAssets::FileKind::Unknown;
        if (kind != LevelAssets::FileKind::LevelToolFile) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<ShippedLevel> ReadShipped(const fs::path& folder, std::vector<std::string>& errors) {
    std::vector<ShippedLevel> out;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the order of the errors repeatable and
    // settles ties in the sort by id below.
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
                    // Smaller index first, so a knot written as [5, 2] is stored as (2, 5) and
                    // compares equal to one written as [2, 5].
                    s.knots.push_back({std::min(a, b), std::max(a, b)});
                }
        out.push_back(std::move(s));
    }
    // Stable, so levels sharing an id stay in path order.
    std::stable_sort(out.begin(), out.end(), [](const ShippedLevel& a, const ShippedLevel& b) {
        return a.level.GameModeInfo.LevelID_Index < b.level.GameModeInfo.LevelID_Index;
    });
    return out;
}

}  // namespace levelgen
