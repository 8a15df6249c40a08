/*
 * Turns level documents on disk into checked level structures and writes them back as JSON. Small
 * typed readers pull single values out of a parsed document and throw on the first fault; one
 * shared wrapper catches that, logs it with the file and returns nothing, so a bad level is
 * skipped while its neighbours still load. A folder read sorts each document into one of two
 * forms, a finished snapshot or an animated script, and can leave a snapshot's rods and ropes for
 * later. Such a partial entry remembers its file and must be completed from it before its rods and
 * ropes are used.
 */
#include "game/LevelAssets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "platform/fs/Files.h"
#include "platform/log/FloatText.h"
#include "platform/log/Log.h"

using nlohmann::json;

namespace {

// Thrown only inside this file, while one document is read, and turned into a log line at the
// boundary: the game never sees an exception.
struct BadField {
    // Text for the log line, starting with the path of the field at fault, such as
    // "GameModeInfo.MaxValue is negative".
    std::string what;
};

// Never returns, so the readers below use it as a one-line guard and carry on as if the checked
// condition held. ReadForm() catches what it throws, so code that ends up here has to run inside
// ReadForm().
[[noreturn]] void Fail(const std::string& what) {
    throw BadField{what};
}

// Hands back a reference into j, so the result lives only as long as the document. At the top
// level `at` is empty and the message begins with a dot, as in ".Rods is missing".
const json& Field(const json& j, const char* key, const std::string& at) {
    auto it = j.find(key);
    if (it == j.end()) Fail(at + "." + key + " is missing");
    return *it;
}

// Integers are accepted too, so 3 reads as 3.0. The value is tested as a double before it is
// narrowed: the bound of 1e9 lies far inside the range of a float, so the cast cannot overflow.
// 2e9 is refused with the same message as an infinity.
float Float(const json& j, const std::string& at) {
    if (!j.is_number()) Fail(at + " is not a number");
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) Fail(at + " is not a finite number");
    return float(v);
}

// A number written as 5.0 counts as a float and is refused. Reading through 64 bits lets
// 2147483648 be reported as out of range instead of wrapping to a negative value.
int32_t Int(const json& j, const std::string& at) {
    if (!j.is_number_integer()) Fail(at + " is not an integer");
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) Fail(at + " is out of range");
    return int32_t(v);
}

bool Bool(const json& j, const std::string& at) {
    if (!j.is_boolean()) Fail(at + " is not true or false");
    return j.get<bool>();
}

// Passes j through unchanged, so the check can sit inside an expression, as List() does.
const json& Array(const json& j, const std::string& at) {
    if (!j.is_array()) Fail(at + " is not an array");
    return j;
}

// The length must match exactly: a two- or four-element array is refused for N = 3 rather than cut
// or padded. An element's error carries the path of the whole vector, without the index of the
// component.
template <int N>
glm::vec<N, float> Vec(const json& j, const std::string& at) {
    if (!j.is_array() || j.size() != size_t(N))
        Fail(at + " is not an array of " + std::to_string(N) + " numbers");
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = Float(j[size_t(i)], at);
    return v;
}

// Quaternions are stored (x, y, z, w).
glm::quat Quat(const json& j, const std::string& at) {
    // The constructor is given w first, so the stored order has to be turned around here: [0, 0,
    // 0, 1] becomes w = 1 with x, y and z zero, the identity. ToJson() for a quaternion writes the
    // same stored order back.
    glm::vec4 v = Vec<4>(j, at);
    return glm::quat(v.w, v.x, v.y, v.z);
}

// Reads the required array parent[key] and calls `read` on each element with that element's own
// path, so nested calls build up paths like ".Rods[2].Paths[0].IsFull". A missing key is a fault,
// an empty array is not. When `read` throws, the elements gathered so far are dropped with the
// vector.
template <typename T, typename F>
std::vector<T> List(const json& parent, const char* key, const std::string& at, F read) {
    std::string here = at + "." + key;
    const json& arr = Array(Field(parent, key, at), here);
    std::vector<T> out;
    out.reserve(arr.size());
    for (size_t i = 0; i < arr.size(); ++i) out.push_back(read(arr[i], here + "[" + std::to_string(i) + "]"));
    return out;
}

json ToJson(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}
json ToJson(const glm::vec4& v) {
    return json::array({v.x, v.y, v.z, v.w});
}
// Must keep the x, y, z, w order that Quat() expects; swapping it would turn every rope end and
// particle the wrong way after a save and reload.
json ToJson(const glm::quat& q) {
    return json::array({q.x, q.y, q.z, q.w});
}
// Plain numbers go in directly, since ToJson() has overloads only for the vector and quaternion
// types. The branch is chosen at compile time, so the one that doesn't fit the element type is
// never instantiated.
template <typename T>
json ToJsonList(const std::vector<T>& v) {
    json arr = json::array();
    for (auto& e : v) {
        if constexpr (std::is_arithmetic_v<T>)
            arr.push_back(e);
        else
            arr.push_back(ToJson(e));
    }
    return arr;
}

// CurrentValue is written for the record but does not survive a round trip: a level saved with 7
// there comes back with -1 from ReadGameModeInfo().
json GameModeInfoJson(const GameModeInfo& g) {
    return {{"Mode", g.Mode},
            {"MaxValue", g.MaxValue},
            {"LevelID_Index", g.LevelID_Index},
            {"CurrentValue", g.CurrentValue}};
}

// All three fields read here are required. Zero passes for MaxValue and LevelID_Index, only
// negative values are refused; Mode is accepted as any 32-bit integer, so whoever switches on it
// has to cope with unknown values.
GameModeInfo ReadGameModeInfo(const json& j, const std::string& at) {
    if (!j.is_object()) Fail(at + " is not an object");
    GameModeInfo g;
    g.Mode = Int(Field(j, "Mode", at), at + ".Mode");
    g.MaxValue = Int(Field(j, "MaxValue", at), at + ".MaxValue");
    g.LevelID_Index = Int(Field(j, "LevelID_Index", at), at + ".LevelID_Index");
    // A stored counter means nothing to play: a fresh copy is made at every start.
    g.CurrentValue = -1;
    if (g.LevelID_Index < 0) Fail(at + ".LevelID_Index is negative");
    if (g.MaxValue < 0) Fail(at + ".MaxValue is negative");
    return g;
}

// One index stands for the same particle across all eleven arrays, so they must agree in length.
// Each array has to be present even when it is empty; a rope with no particles at all is accepted.
tu::physics::RopeSolverData ReadSolverData(const json& j, const std::string& at) {
    if (!j.is_object()) Fail(at + " is not an object");
    tu::physics::RopeSolverData d;
    auto v3 = [](const json& e, const std::string& a) { return Vec<3>(e, a); };
    auto v4 = [](const json& e, const std::string& a) { return Vec<4>(e, a); };
    auto f = [](const json& e, const std::string& a) { return Float(e, a); };
    d.Positions = List<glm::vec3>(j, "Positions", at, v3);
    d.RestPositions = List<glm::vec4>(j, "RestPositions", at, v4);
    d.Orientations = List<glm::quat>(j, "Orientations", at, Quat);
    d.RestOrientations = List<glm::quat>(j, "RestOrientations", at, Quat);
    d.Velocities = List<glm::vec3>(j, "Velocities", at, v3);
    d.AngularVelocities = List<glm::vec3>(j, "AngularVelocities", at, v3);
    d.InvMasses = List<float>(j, "InvMasses", at, f);
    d.InvRotationalMasses = List<float>(j, "InvRotationalMasses", at, f);
    d.Phases = List<int32_t>(j, "Phases", at, Int);
    d.PrincipalRadii = List<glm::vec3>(j, "PrincipalRadii", at, v3);
    d.Colors = List<glm::vec4>(j, "Colors", at, v4);
    size_t n = d.Positions.size();
    bool allEmpty = n == 0;
    // Positions sets the expected length and the other ten are compared with it. With 40 positions
    // and 39 colours the level is refused here, before code that walks the arrays by a shared
    // index can run past the shorter one.
    for (size_t s : {d.RestPositions.size(), d.Orientations.size(), d.RestOrientations.size(),
                     d.Velocities.size(), d.AngularVelocities.size(), d.InvMasses.size(),
                     d.InvRotationalMasses.size(), d.Phases.size(), d.PrincipalRadii.size(), d.Colors.size()})
        if (s != n) Fail(at + ": the particle arrays differ in length");
    if (!allEmpty) {
        // Has to come after the length check, because n is the length of Positions and the loop
        // indexes two other arrays with it. An inverse mass of zero is allowed.
        for (size_t i = 0; i < n; ++i) {
            if (d.InvMasses[i] < 0) Fail(at + ".InvMasses has a negative entry");
            if (d.PrincipalRadii[i].x < 0) Fail(at + ".PrincipalRadii has a negative radius");
        }
    }
    return d;
}

json SolverDataJson(const tu::physics::RopeSolverData& d) {
    return {{"Positions", ToJsonList(d.Positions)},
            {"RestPositions", ToJsonList(d.RestPositions)},
            {"Orientations", ToJsonList(d.Orientations)},
            {"RestOrientations", ToJsonList(d.RestOrientations)},
            {"Velocities", ToJsonList(d.Velocities)},
            {"AngularVelocities", ToJsonList(d.AngularVelocities)},
            {"InvMasses", ToJsonList(d.InvMasses)},
            {"InvRotationalMasses", ToJsonList(d.InvRotationalMasses)},
            {"Phases", ToJsonList(d.Phases)},
            {"PrincipalRadii", ToJsonList(d.PrincipalRadii)},
            {"Colors", ToJsonList(d.Colors)}};
}

constexpr size_t kMaxRods = 9;  // the rod pool's size
// The largest shipped level is about 260 KB; anything far beyond that is not a level.
constexpr size_t kMaxLevelFileBytes = 4 << 20;

// For reading one level in full. The size cap is applied while reading, so an oversized file is
// turned away before the parser sees it. Each failure is logged here, and callers just pass the
// empty result on.
std::optional<json> ParseFile(const std::filesystem::path& file) {
    auto read = tu::files::ReadCapped(file, kMaxLevelFileBytes);
    if (!read) {
        tu::Log::Error("Level asset ", file.string(), " ", read.error, "; that level is absent");
        return std::nullopt;
    }
    auto text = std::optional<std::string>(std::move(read.text));
    // With exceptions switched off, a syntax error comes back as a discarded value, which is why
    // is_discarded() has to be asked before j is used.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        tu::Log::Error("Level asset ", file.string(), " is not valid JSON; that level is absent");
        return std::nullopt;
    }
    return j;
}

// The byte range of the value of the top-level member `key` in the text of a JSON object, found
// without parsing that value: strings are skipped with their escapes and brackets are counted, which
// is all a snapshot's "Ropes" (nearly the whole file: the particle arrays) needs to be stepped over.
// Nothing when the text is not an object or has no such member; whatever is left of the text is
// checked by the parser.
struct Span {
    // Half-open: `end` is one past the last character of the value. For the text {"Ropes":[1]} the
    // value spans 9 to 12.
    size_t begin = 0, end = 0;
};

// A single cursor, i, is shared by the three lambdas, each of which moves it past what it
// recognises. Members are stepped over one by one until the name matches, so a "Ropes" nested
// inside another member's value is not mistaken for the top-level one.
std::optional<Span> TopLevelValue(std::string_view text, std::string_view key) {
    const size_t n = text.size();
    size_t i = 0;
    auto space = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t')) ++i;
    };
    auto string = [&] {  // at the opening quote; after the closing one
        for (++i; i < n; ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '"')
                return ++i, true;
        }
        return false;
    };
    auto value = [&] {
        if (i >= n) return false;
        if (text[i] == '"') return string();
        // A number, true, false or null runs up to the next comma or closing brace, which is left
        // for the caller to look at. Spaces before that point fall inside the span, which does no
        // harm in JSON.
        if (text[i] != '{' && text[i] != '[') {
            while (i < n && text[i] != ',' && text[i] != '}') ++i;
            return i < n;
        }
        // The first bracket lifts depth to 1 and the value ends when it is back at 0: for [[1],2]
        // depth goes 1, 2, 1, 0. Strings are stepped over before brackets are counted, otherwise a
        // "]" inside a name would close the value early. Braces and square brackets share one
        // count and are not matched by kind.
        for (int depth = 0; i < n;) {
            const char c = text[i];
            if (c == '"') {
                if (!string()) return false;
                continue;
            }
            ++i;
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return true;
        }
        return false;
    };
    space();
    if (i >= n || text[i] != '{') return std::nullopt;
    ++i;
    for (;;) {
        space();
        if (i >= n || text[i] != '"') return std::nullopt;
        const size_t keyBegin = i + 1;
        if (!string()) return std::nullopt;
        // string() has left i one past the closing quote, so the name ends at i - 1. For {"Ropes"
        // keyBegin is 2 and i is 8, giving a length of 5. The name is compared as raw text:
        // escapes in it are not decoded.
        const std::string_view name = text.substr(keyBegin, i - 1 - keyBegin);
        space();
        if (i >= n || text[i] != ':') return std::nullopt;
        ++i;
        space();
        const size_t begin = i;
        if (!value()) return std::nullopt;
        if (name == key) return Span{begin, i};
        space();
        // The closing brace after the last member also lands here, and that is how an object
        // without the key ends the search.
        if (i >= n || text[i] != ',') return std::nullopt;
        ++i;
    }
}

}  // namespace

// The order of the tests decides: a document with both "StickDatas" and "Rods" is read as
// animated. Either of "Rods" and "Ropes" is enough for a snapshot, so a file that lacks one of
// them gets an error naming the missing field instead of being called unknown.
LevelAssets::FileKind LevelAssets::KindOf(const json& j) {
    if (!j.is_object()) return FileKind::Unknown;
    if (j.contains("StickDatas")) return FileKind::Animated;
    if (j.contains("Rods") || j.contains("Ropes")) return FileKind::Snapshot;
    // The level tool keeps its recipes and its report ({"levels": [...]}) beside the levels it makes.
    if (j.contains("levels")) return FileKind::LevelToolFile;
    return FileKind::Unknown;
}

namespace {

// A second file with an id already taken is logged and ignored; the lists are sorted by id.
template <typename List>
void DropRepeatedIds(List& list, const char* what) {
    std::set<int32_t> seen;
    // The first entry with an id stays and later ones go, so the order of the list picks the
    // winner. The iterator steps forward only when an entry is kept, because erase() already
    // returns the one after the removed entry.
    for (auto it = list.begin(); it != list.end();) {
        if (!seen.insert(it->GameModeInfo.LevelID_Index).second) {
            tu::Log::Error(what, " ", it->name, " repeats level id ", it->GameModeInfo.LevelID_Index,
                           "; ignored");
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

// The folder's *.json files in name order; none (logged) when there is no such folder.
std::vector<std::filesystem::path> LevelFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        tu::Log::Error("Level folder ", folder.string(), " does not exist; no levels loaded");
        return files;
    }
    for (auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration comes in no fixed order. Sorting makes the outcome the same on every
    // machine, including which of two files with the same id is kept.
    std::sort(files.begin(), files.end());
    return files;
}

// Both lists by level id, a repeated id logged and dropped.
void SortById(LevelAssets::Catalogue& out) {
    auto byId = [](const auto& a, const auto& b) {
        return a.GameModeInfo.LevelID_Index < b.GameModeInfo.LevelID_Index;
    };
    // The sort must be stable: entries with equal ids keep their file name order, so if a.json and
    // b.json both carry id 7, a.json survives the drop below. The two lists are treated apart, so
    // a snapshot and an animated level may share an id.
    std::stable_sort(out.loadedLevels.begin(), out.loadedLevels.end(), byId);
    std::stable_sort(out.levels.begin(), out.levels.end(), byId);
    DropRepeatedIds(out.loadedLevels, "Level asset");
    DropRepeatedIds(out.levels, "Animated level asset");
}

}  // namespace

// The level's name is not stored, since reading takes it from the file name. A partial entry holds
// neither rods nor ropes and would be written with both lists empty, so Complete() has to succeed
// before such a level is saved.
json LevelAssets::ToJson(const LoadedLevel& level) {
    json rods = json::array();
    for (auto& r : level.Rods) {
        json paths = json::array();
        for (auto& p : r.Paths) paths.push_back({{"IsFull", p.IsFull}, {"RopeIndex", p.RopeIndex}});
        // The leading :: is needed because inside a member function the class's own ToJson()
        // overloads hide the free ones for vectors.
        rods.push_back({{"RodPosition", ::ToJson(r.RodPosition)},
                        {"Paths", paths},
                        {"IsLocked", r.IsLocked},
                        {"RodName", r.RodName}});
    }
    json ropes = json::array();
    for (auto& r : level.Ropes)
        ropes.push_back({{"RopeIndex", r.RopeIndex},
                         {"RopeHandlePositions", ToJsonList(r.RopeHandlePositions)},
                         {"RopeHandleRotations", ToJsonList(r.RopeHandleRotations)},
                         {"RopeSolverData", SolverDataJson(r.RopeSolverData)}});
    return {{"GameModeInfo", GameModeInfoJson(level.GameModeInfo)},
            {"RopeID", level.RopeID},
            {"EnvironmentID", level.EnvironmentID},
            {"Icon", level.Icon},
            {"Rods", rods},
            {"Ropes", ropes}};
}

// Sticks must be written in their list order, because the actions refer to them by position in
// that list.
json LevelAssets::ToJson(const Level& level) {
    json sticks = json::array();
    for (auto& s : level.StickDatas)
        sticks.push_back(
            {{"X_Position", s.X_Position}, {"Y_Position", s.Y_Position}, {"IsLocked", s.IsLocked}});
    json actions = json::array();
    for (auto& a : level.ActionDatas)
        actions.push_back({{"FromName", a.FromName}, {"ToName", a.ToName}, {"RopeIndex", a.RopeIndex}});
    return {{"GameModeInfo", GameModeInfoJson(level.GameModeInfo)},
            {"StickDatas", sticks},
            {"ActionDatas", actions}};
}

namespace {

// Reads what both forms share (the name and the limit record), then `rest`; any fault is logged with
// the file and yields nothing.
template <typename Form, typename F>
std::optional<Form> ReadForm(const json& j, const std::string& name, const std::string& where, F rest) {
    // The level is built inside the try block, so a half-filled one is never handed out. The
    // second catch takes errors raised by the JSON library itself, so neither kind reaches the
    // callers.
    try {
        if (!j.is_object()) Fail("the document is not an object");
        Form level;
        level.name = name;
        level.GameModeInfo = ReadGameModeInfo(Field(j, "GameModeInfo", ""), "GameModeInfo");
        rest(level);
        return level;
    } catch (const BadField& e) {
        tu::Log::Error("Level asset ", where, ": ", e.what, "; that level is absent");
    } catch (const json::exception& e) {
        tu::Log::Error("Level asset ", where, ": ", e.what(), "; that level is absent");
    }
    return std::nullopt;
}

// Every float replaced by the double nearest to the shortest text of its 32-bit value, which the
// JSON writer then prints as that text.
void ShortenFloats(json& j) {
    // Works in place and goes down through arrays and objects; integers, strings and booleans are
    // left alone. A float 0.1 is held by the JSON value as the double 0.10000000149011612 and
    // would be printed with all those digits; after this step it prints as 0.1 and still reads
    // back as the same float.
    if (j.is_structured()) {
        for (json& e : j) ShortenFloats(e);
    } else if (j.is_number_float()) {
        const double v = j.get<double>();
        // A value no float can hold stays as it is, since narrowing it would not be defined.
        if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return;
        j = tu::ShortestDecimal(float(v));
    }
}

// Saves through an atomic write and reports a failure both in the log and in the result, so a
// caller that ignores the result still leaves a trace.
bool WriteJson(const json& j, const std::filesystem::path& file) {
    std::string error;
    if (tu::files::WriteAtomic(file, LevelAssets::CompactText(j), &error)) return true;
    tu::Log::Error("Level asset ", file.string(), " could not be written: ", error);
    return false;
}

}  // namespace

std::string LevelAssets::CompactText(const json& j) {
    // Shortening changes values in place, so it works on a copy and the caller's document keeps
    // its full digits. The text is a single line with a newline at the end, and the library orders
    // object keys by name, so equal levels give equal text.
    json shortened = j;
    ShortenFloats(shortened);
    return shortened.dump() + "\n";
}

std::optional<LoadedLevel> LevelAssets::LoadedLevelFromJson(const json& j, const std::string& name,
                                                            const std::string& where) {
    return ReadForm<LoadedLevel>(j, name, where, [&](LoadedLevel& level) {
        // The two ids and the icon may be absent, with -1 for the ids, but a value of the wrong
        // type is still a fault. "Ropes" and "Rods" are required, though either may be an empty
        // list.
        level.RopeID = j.contains("RopeID") ? Int(j["RopeID"], "RopeID") : -1;
        level.EnvironmentID = j.contains("EnvironmentID") ? Int(j["EnvironmentID"], "EnvironmentID") : -1;
        if (j.contains("Icon")) {
            if (!j["Icon"].is_string()) Fail("Icon is not a string");
            level.Icon = j["Icon"].get<std::string>();
        }
        level.Ropes = List<RopeData>(j, "Ropes", "", [](const json& r, const std::string& at) {
            if (!r.is_object()) Fail(at + " is not an object");
            RopeData d;
            d.RopeIndex = Int(Field(r, "RopeIndex", at), at + ".RopeIndex");
            d.RopeHandlePositions =
                List<glm::vec3>(r, "RopeHandlePositions", at,
                                [](const json& e, const std::string& a) { return Vec<3>(e, a); });
            d.RopeHandleRotations = List<glm::quat>(r, "RopeHandleRotations", at, Quat);
            // Positions and rotations of the rope ends are parallel lists, one entry of each per
            // end, and a rope needs at least one end.
            if (d.RopeHandlePositions.empty()) Fail(at + " has no rope ends");
            if (d.RopeHandleRotations.size() != d.RopeHandlePositions.size())
                Fail(at + ": RopeHandleRotations and RopeHandlePositions differ in length");
            d.RopeSolverData = ReadSolverData(Field(r, "RopeSolverData", at), at + ".RopeSolverData");
            return d;
        });
        level.Rods = List<RodData>(j, "Rods", "", [](const json& r, const std::string& at) {
            if (!r.is_object()) Fail(at + " is not an object");
            RodData d;
            d.RodPosition = Vec<3>(Field(r, "RodPosition", at), at + ".RodPosition");
            d.IsLocked = Bool(Field(r, "IsLocked", at), at + ".IsLocked");
            d.RodName = Int(Field(r, "RodName", at), at + ".RodName");
            d.Paths = List<RodPathData>(r, "Paths", at, [](const json& p, const std::string& a) {
                if (!p.is_object()) Fail(a + " is not an object");
                RodPathData s;
                s.IsFull = Bool(Field(p, "IsFull", a), a + ".IsFull");
                // An empty slot needs no rope index and gets -1. If it does name one, the index is
                // not checked against the ropes, as only full slots are looked up further down.
                s.RopeIndex = p.contains("RopeIndex") ? Int(p["RopeIndex"], a + ".RopeIndex") : -1;
                return s;
            });
            return d;
        });
        if (level.Rods.size() > kMaxRods) Fail("more than 9 rods");
        // Slots find their rope by RopeIndex, so the index must be unique within the level. The
        // check against the slots waits until both lists are read: with ropes 0, 1 and 2, a full
        // slot naming rope 3 rejects the whole level.
        std::set<int32_t> ropeIds;
        for (auto& r : level.Ropes)
            if (!ropeIds.insert(r.RopeIndex).second)
                Fail("two ropes share RopeIndex " + std::to_string(r.RopeIndex));
        for (size_t i = 0; i < level.Rods.size(); ++i)
            for (auto& p : level.Rods[i].Paths)
                if (p.IsFull && !ropeIds.count(p.RopeIndex))
                    Fail("Rods[" + std::to_string(i) + "] holds an end of rope " +
                         std::to_string(p.RopeIndex) + ", which the level does not have");
    });
}

std::optional<Level> LevelAssets::LevelFromJson(const json& j, const std::string& name,
                                                const std::string& where) {
    return ReadForm<Level>(j, name, where, [&](Level& level) {
        level.StickDatas = List<StickData>(j, "StickDatas", "", [](const json& s, const std::string& at) {
            if (!s.is_object()) Fail(at + " is not an object");
            StickData d;
            d.X_Position = Int(Field(s, "X_Position", at), at + ".X_Position");
            d.Y_Position = Int(Field(s, "Y_Position", at), at + ".Y_Position");
            d.IsLocked = Bool(Field(s, "IsLocked", at), at + ".IsLocked");
            return d;
        });
        if (level.StickDatas.size() > kMaxRods) Fail("more than 9 sticks");
        level.ActionDatas = List<ActionData>(j, "ActionDatas", "", [](const json& a, const std::string& at) {
            if (!a.is_object()) Fail(at + " is not an object");
            ActionData d;
            d.FromName = Int(Field(a, "FromName", at), at + ".FromName");
            d.ToName = Int(Field(a, "ToName", at), at + ".ToName");
            d.RopeIndex = Int(Field(a, "RopeIndex", at), at + ".RopeIndex");
            return d;
        });
        // FromName and ToName are positions in StickDatas, so with 4 sticks the valid values are 0
        // to 3. The cast to int cannot overflow, as the list was capped at 9 just before.
        int sticks = int(level.StickDatas.size());
        for (size_t i = 0; i < level.ActionDatas.size(); ++i) {
            auto& a = level.ActionDatas[i];
            if (a.FromName < 0 || a.FromName >= sticks || a.ToName < 0 || a.ToName >= sticks)
                Fail("ActionDatas[" + std::to_string(i) + "] names a rod the level does not have");
        }
    });
}

// The level is named after the file without its extension, so level_12.json gives "level_12". The
// kind of document is not asked: an animated file given here fails on its missing "Ropes".
std::optional<LoadedLevel> LevelAssets::ReadLoadedLevel(const std::filesystem::path& file) {
    auto j = ParseFile(file);
    if (!j) return std::nullopt;
    return LoadedLevelFromJson(*j, file.stem().string(), file.string());
}

std::optional<Level> LevelAssets::ReadLevel(const std::filesystem::path& file) {
    auto j = ParseFile(file);
    if (!j) return std::nullopt;
    return LevelFromJson(*j, file.stem().string(), file.string());
}

// A file that fails is logged and skipped, and the loop goes on, so the result may be shorter than
// the folder. With Depth::Heads, a snapshot's particle data is never parsed, which spares most of
// the work on large files.
LevelAssets::Catalogue LevelAssets::ReadFolder(const std::filesystem::path& folder, Depth depth) {
    Catalogue out;
    for (auto& file : LevelFiles(folder)) {
        const std::string where = file.string();
        auto read = tu::files::ReadCapped(file, kMaxLevelFileBytes);
        if (!read) {
            tu::Log::Error("Level asset ", where, " ", read.error, "; that level is absent");
            continue;
        }
        std::optional<std::string> text = std::move(read.text);
        std::optional<Span> ropes;
        // The span found here is replaced by "[]", not cut out, so the document stays valid JSON
        // and still has the "Ropes" list the reader insists on. When nothing is found, the text is
        // parsed whole and the entry is not marked partial.
        if (depth == Depth::Heads) ropes = TopLevelValue(*text, "Ropes");
        // The head is the document with its ropes stepped over; the whole read parses everything.
        json j = ropes ? json::parse(text->substr(0, ropes->begin) + "[]" + text->substr(ropes->end), nullptr,
                                     false)
                       : json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            tu::Log::Error("Level asset ", where, " is not valid JSON; that level is absent");
            continue;
        }
        switch (KindOf(j)) {
            case FileKind::Animated:
                if (auto l = LevelFromJson(j, file.stem().string(), where))
                    out.levels.push_back(std::move(*l));
                break;
            case FileKind::Snapshot:
                if (ropes) {
                    // Rods are checked with every slot taken as empty (the ropes the slots name are not
                    // read yet) and then left out: the entry is partial until Complete() reads it whole.
                    if (j.contains("Rods") && j["Rods"].is_array())
                        for (auto& rod : j["Rods"])
                            if (rod.is_object() && rod.contains("Paths") && rod["Paths"].is_array())
                                for (auto& path : rod["Paths"])
                                    if (path.is_object()) path["IsFull"] = false;
                }
                if (auto l = LoadedLevelFromJson(j, file.stem().string(), where)) {
                    // The flag and the path belong together: Complete() uses the first to see that
                    // data is lacking and the second to know where to get it.
                    if (ropes) {
                        l->Rods.clear();
                        l->partial = true;
                        l->source = file;
                    }
                    out.loadedLevels.push_back(std::move(*l));
                }
                break;
            case FileKind::LevelToolFile:
                break;
            case FileKind::Unknown:
                tu::Log::Error("Level asset ", where,
                               " has neither \"Rods\" nor \"StickDatas\"; that level is absent");
                break;
        }
    }
    // Has to wait for the last file, since repeated ids can only be settled once both lists are
    // full.
    SortById(out);
    return out;
}

// True means the rods and ropes are in place, so it can be called before each use: an entry that
// is already whole returns at once without touching the disk.
bool LevelAssets::Complete(LoadedLevel& level) {
    if (!level.partial) return true;
    if (level.source.empty()) return false;  // tried before and did not read: absent for this run
    std::optional<LoadedLevel> full = ReadLoadedLevel(level.source);
    if (!full) {
        // An empty path marks the entry as failed, so later calls return false straight away and
        // neither read the file nor log the error again.
        level.source.clear();
        return false;
    }
    // Only the two lists left out by the head read are taken over. The name, limit record, ids and
    // icon keep the values of the first read, and the entry is filled in place, so references to
    // it stay valid.
    level.Rods = std::move(full->Rods);
    level.Ropes = std::move(full->Ropes);
    level.partial = false;
    return true;
}

bool LevelAssets::Write(const LoadedLevel& level, const std::filesystem::path& file) {
    return WriteJson(ToJson(level), file);
}

bool LevelAssets::Write(const Level& level, const std::filesystem::path& file) {
    return WriteJson(ToJson(level), file);
}
