/*
 * Turns a Replay into JSON text and back, and computes SHA-256 digests. ToJson writes the fields
 * and packs the per-frame hashes into one base64 string. Parse goes the other way through small
 * typed readers that throw Bad at the first wrong value; it catches that and returns the message
 * without a replay. Key names and layout are spelled out in both directions, so a field added to
 * ToJson also needs a reader in Parse or ReadStart, and a version test if older files lack it.
 */
#include "replay/ReplayFile.h"

#include <openssl/evp.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/fs/Files.h"

namespace replay {

using nlohmann::json;

namespace {

constexpr const char* kFormatName = "twistup-replay";
constexpr size_t kMaxEvents = 1u << 20;
// Applies to the three preference tables taken together, and separately to the remote
// configuration's pairs.
constexpr size_t kMaxPrefs = 4096;
constexpr size_t kMaxText = 64 * 1024;
constexpr double kMaxScreen = 16384;

std::string ToBase64(const std::vector<uint8_t>& in) {
    // Four characters for each started group of three bytes, plus one for the terminating zero
    // that EVP_EncodeBlock writes. One frame is 4 bytes: 4 * ((4 + 2) / 3) + 1 = 9, and the resize
    // below drops the zero to leave 8.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), in.data(), int(in.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// Strict: only the alphabet, whole quads, padding at the very end.
bool FromBase64(std::string_view in, std::vector<uint8_t>& out) {
    // The size limit also keeps the int cast in the decode call below from overflowing.
    if (in.size() % 4 || in.size() > Replay::kMaxFileBytes) return false;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '/';
        // A '=' counts only as the last character, or as the one before it when the last is '='
        // too. The i + 2 test comes first, so in[i + 1] is read only where it exists.
        bool pad = c == '=' && i + 2 >= in.size() && (i + 1 == in.size() || in[i + 1] == '=');
        if (!alpha && !pad) return false;
    }
    size_t padding = in.empty() ? 0 : (in.back() == '=') + (in.size() > 1 && in[in.size() - 2] == '=');
    out.assign(in.size() / 4 * 3, 0);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
    // EVP_DecodeBlock counts padding as zero bytes, so a good result always fills the whole
    // buffer. The padding is cut off afterwards: 8 characters ending in "==" decode to 6 bytes, of
    // which 4 are kept.
    if (n < 0 || size_t(n) != out.size()) return false;
    out.resize(out.size() - padding);
    return true;
}

// Accepts lowercase only, the form HexSha256 produces, so digests can be compared as plain
// strings.
bool IsHexDigest(const json& j) {
    if (!j.is_string()) return false;
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Each reader throws a message naming what is wrong; Parse turns it into the refusal.
struct Bad {
    std::string what;
};

// Returns a reference into o, so o must outlive it; Parse keeps the parsed document alive while
// its readers run. A parent that is not an object is reported as a missing member, which spares
// callers a check of their own.
const json& Member(const json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) throw Bad{std::string("\"") + key + "\" is missing"};
    return o.at(key);
}

std::string Text(const json& o, const char* key) {
    const json& j = Member(o, key);
    // The length is tested through a reference, before the text is copied.
    if (!j.is_string() || j.get_ref<const std::string&>().size() > kMaxText)
        throw Bad{std::string("\"") + key + "\" is not a text"};
    return j.get<std::string>();
}

double Number(const json& o, const char* key, double lo, double hi) {
    const json& j = Member(o, key);
    if (!j.is_number()) throw Bad{std::string("\"") + key + "\" is not a number"};
    double v = j.get<double>();
    // Both bounds are inclusive. NaN compares false with everything and would slip past the two
    // range tests, hence the separate isfinite.
    if (!std::isfinite(v) || v < lo || v > hi) throw Bad{std::string("\"") + key + "\" is out of range"};
    return v;
}

uint64_t Unsigned(const json& o, const char* key) {
    const json& j = Member(o, key);
    // The parser marks a whole number without a minus sign as unsigned, so -1 and 1.0 are both
    // refused. The value never passes through a double, which would lose digits of a seed above
    // 2^53.
    if (!j.is_number_unsigned()) throw Bad{std::string("\"") + key + "\" is not a whole number"};
    return j.get<uint64_t>();
}

// Callers must pass bounds that fit in 32 bits, because the final cast relies on them.
int32_t Int(const json& o, const char* key, int64_t lo, int64_t hi) {
    const json& j = Member(o, key);
    if (!j.is_number_integer()) throw Bad{std::string("\"") + key + "\" is not a whole number"};
    int64_t v = j.get<int64_t>();
    if (v < lo || v > hi) throw Bad{std::string("\"") + key + "\" is out of range"};
    return int32_t(v);
}

bool Bool(const json& o, const char* key) {
    const json& j = Member(o, key);
    if (!j.is_boolean()) throw Bad{std::string("\"") + key + "\" is not true or false"};
    return j.get<bool>();
}

// Time values are counted from the game's start; a run of more than a year is not a replay of ours.
constexpr double kMaxSeconds = 3.2e7;

// Reads the "start" object and throws Bad at the first value that does not fit. Members that came
// with version 2 are asked for only when version is at least 2, so a version 1 file is not refused
// for lacking them.
StartState ReadStart(const json& s, int version) {
    StartState st;
    const json& c = Member(s, "clock");
    st.clock.timeScale = Number(c, "timeScale", 0, 100);
    st.clock.delta = Number(c, "delta", 0, kMaxSeconds);
    st.clock.unscaledDelta = Number(c, "unscaledDelta", 0, kMaxSeconds);
    st.clock.time = Number(c, "time", 0, kMaxSeconds);
    st.clock.fixedTime = Number(c, "fixedTime", 0, kMaxSeconds);
    st.clock.realTime = Number(c, "realTime", 0, kMaxSeconds);
    st.clock.accumulator = Number(c, "accumulator", 0, 10);
    st.clock.frameCount = Unsigned(c, "frameCount");
    st.clock.fixedSteps = Unsigned(c, "fixedSteps");
    const json& prefs = Member(s, "prefs");
    const json& ints = Member(prefs, "ints");
    const json& floats = Member(prefs, "floats");
    const json& strings = Member(prefs, "strings");
    if (!ints.is_object() || !floats.is_object() || !strings.is_object())
        throw Bad{"\"prefs\" is not three tables"};
    // Needs the object check above: size() of a JSON string or number is 1, which would make the
    // sum meaningless.
    if (ints.size() + floats.size() + strings.size() > kMaxPrefs)
        throw Bad{"\"prefs\" holds too many values"};
    for (auto& [k, v] : ints.items()) {
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
            throw Bad{"saved value \"" + k + "\" is not a 32-bit whole number"};
        st.intPrefs[k] = v.get<int32_t>();
    }
    for (auto& [k, v] : floats.items()) {
        // The limit lies just under the largest float, about 3.4028e38, so the narrowing below
        // cannot give infinity.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > 3.4e38)
            throw Bad{"saved value \"" + k + "\" is not a number"};
        st.floatPrefs[k] = v.get<float>();
    }
    for (auto& [k, v] : strings.items()) {
        if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxText)
            throw Bad{"saved value \"" + k + "\" is not a text"};
        st.stringPrefs[k] = v.get<std::string>();
    }
    const json& g = Member(s, "game");
    st.handleMove = Int(g, "handleMove", 0, INT32_MAX);
    st.duplicateMove = Int(g, "duplicateMove", 0, INT32_MAX);
    st.ropeTangled = Int(g, "ropeTangled", 0, INT32_MAX);
    st.levelStartRealTime = float(Number(g, "levelStartRealTime", 0, kMaxSeconds));
    const json& t = Member(s, "tutorial");
    st.tutorialStep = Int(t, "step", -1000, 1000);
    st.tutorialCompleted = Bool(t, "completed");
    st.knotTutorialCompleted = Bool(t, "knotCompleted");
    st.lockTutorialCompleted = Bool(t, "lockCompleted");
    const json& p = Member(s, "pointer");
    st.pointerX = float(Number(p, "x", -1e6, 1e6));
    st.pointerY = float(Number(p, "y", -1e6, 1e6));
    st.pointerDown = Bool(p, "down");
    const json& e = Member(s, "entry");
    st.inFrame = Bool(e, "inFrame");
    // Version 1 told a level built between two frames only at start-up.
    st.startUp = version >= 2 ? Bool(e, "startUp") : !st.inFrame;
    // Both flags false is allowed and means a restart between two frames. A version 1 file cannot
    // fail here, since its startUp is the opposite of inFrame.
    if (st.inFrame && st.startUp) throw Bad{"\"entry\" starts inside a frame and at start-up"};
    st.fromMenu = Bool(e, "fromMenu");
    const json& started = Member(s, "started");
    if (!started.is_array() || started.size() > 256) throw Bad{"\"started\" is not a list of states"};
    for (const json& n : started) {
        if (!n.is_string() || n.get_ref<const std::string&>().size() > 256)
            throw Bad{"\"started\" holds a name that is not a text"};
        st.started.push_back(n.get<std::string>());
    }
    // Returning here leaves shown and inputEnabled unset. That is how the rest of the code
    // recognises a version 1 start, so do not fill in defaults for them.
    if (version < 2) return st;
    const json& shown = Member(s, "shown");
    if (!shown.is_array() || shown.size() > 256) throw Bad{"\"shown\" is not a list of screens"};
    // Makes the list present even when it has no names; without this an empty "shown" would look
    // like a version 1 file.
    st.shown.emplace();
    for (const json& n : shown) {
        if (!n.is_string() || n.get_ref<const std::string&>().size() > 256)
            throw Bad{"\"shown\" holds a name that is not a text"};
        st.shown->push_back(n.get<std::string>());
    }
    // Stored under "game" beside the move counters, not next to "shown".
    st.inputEnabled = Bool(g, "inputEnabled");
    return st;
}

}  // namespace

std::string Replay::ToJson() const {
    // Explicit empty arrays: a default json is null, and Parse would refuse a replay without
    // remote variables.
    json remoteKeys = json::array(), remoteValues = json::array();
    for (const auto& [k, v] : remote) {
        remoteKeys.push_back(k);
        remoteValues.push_back(v);
    }
    const StartState::Clock& c = start.clock;
    json prefs = {{"ints", start.intPrefs}, {"floats", start.floatPrefs}, {"strings", start.stringPrefs}};
    json game = {{"handleMove", start.handleMove},
                 {"duplicateMove", start.duplicateMove},
                 {"ropeTangled", start.ropeTangled},
                 {"levelStartRealTime", start.levelStartRealTime}};
    // A replay read from version 1 is written as version 1 again: it never knew the screens.
    const bool knowsScreens = start.shown && start.inputEnabled;
    // Written only for version 2, like startUp and shown below. Both optionals must be set; if
    // either is missing, all three are left out and the file is marked version 1.
    if (knowsScreens) game["inputEnabled"] = *start.inputEnabled;
    json entry = {{"inFrame", start.inFrame}, {"fromMenu", start.fromMenu}};
    if (knowsScreens) entry["startUp"] = start.startUp;
    json ev = json::array();
    for (const PointerEvent& e : events) {
        // An event becomes [12, "d", 270.0, 480.0], with a fifth element "ad" when it went to an
        // ad. The phase is wrapped in a string because a bare char would be written as a number.
        ev.push_back(json::array({e.frame, std::string(1, e.phase), e.x, e.y}));
        if (e.onAd) ev.back().push_back("ad");
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(frames.size() * 4);
    for (const FrameHash& f : frames) {
        // Four bytes a frame, with the high byte of particles first whatever the machine's byte
        // order. Slots 1, tangles 2 and particles 0x0304 give 01 02 03 04, which is "AQIDBA==" in
        // base64. Parse unpacks in this same order.
        bytes.push_back(f.slots);
        bytes.push_back(f.tangles);
        bytes.push_back(uint8_t(f.particles >> 8));
        bytes.push_back(uint8_t(f.particles));
    }
    json j = {
        {"format", kFormatName},
        {"version", knowsScreens ? kFormatVersion : 1},
        {"game", gameVersion},
        {"level", {{"name", levelName}, {"sha256", levelSha256}, {"id", levelId}}},
        {"seed", seed},
        {"remote", {{"tag", remoteTag}, {"data", {{"keys", remoteKeys}, {"values", remoteValues}}}}},
        {"screen", {{"width", screenWidth}, {"height", screenHeight}}},
        {"start",
         {{"clock",
           {{"timeScale", c.timeScale},
            {"delta", c.delta},
            {"unscaledDelta", c.unscaledDelta},
            {"time", c.time},
            {"fixedTime", c.fixedTime},
            {"realTime", c.realTime},
            {"accumulator", c.accumulator},
            {"frameCount", c.frameCount},
            {"fixedSteps", c.fixedSteps}}},
          {"prefs", prefs},
          {"game", game},
          {"tutorial",
           {{"step", start.tutorialStep},
            {"completed", start.tutorialCompleted},
            {"knotCompleted", start.knotTutorialCompleted},
            {"lockCompleted", start.lockTutorialCompleted}}},
          {"pointer", {{"x", start.pointerX}, {"y", start.pointerY}, {"down", start.pointerDown}}},
          {"entry", entry},
          {"started", start.started}}},
        {"events", ev},
        {"frames", ToBase64(bytes)},
        {"final", {{"slots", final.slots}, {"tangles", final.tangles}, {"particles", final.particles}}},
        {"result", result},
    };
    // Added after the main object is built, because the list may be dereferenced only when it is
    // set.
    if (knowsScreens) j["start"]["shown"] = *start.shown;
    return j.dump();
}

// Checks run from the outside in: size, JSON, format name, format version, game version, then the
// contents. A file from another version is thus refused for that reason and not for some field
// that happens to differ.
ParseResult Parse(std::string_view text, const std::string& gameVersion) {
    ParseResult r;
    if (text.size() > Replay::kMaxFileBytes) {
        r.error = "is larger than " + std::to_string(Replay::kMaxFileBytes) + " bytes";
        return r;
    }
    // Parsing does not throw here; broken text comes back as a discarded value and is refused
    // below.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        r.error = "is not a JSON object";
        return r;
    }
    try {
        // The contains test must come first, because operator[] on a non-const object would insert
        // a null member.
        if (!j.contains("format") || j["format"] != kFormatName) throw Bad{"is not a TwistUp replay"};
        const int version = Int(j, "version", INT32_MIN, INT32_MAX);
        if (version < Replay::kOldestFormatVersion || version > Replay::kFormatVersion)
            throw Bad{"is a replay of format version " + std::to_string(version) +
                      " (this game reads versions " + std::to_string(Replay::kOldestFormatVersion) + " to " +
                      std::to_string(Replay::kFormatVersion) + ")"};
        Replay rp;
        rp.gameVersion = Text(j, "game");
        if (!gameVersion.empty() && rp.gameVersion != gameVersion)
            throw Bad{"was recorded by version " + rp.gameVersion + " of the game, this is " + gameVersion};
        const json& level = Member(j, "level");
        rp.levelName = Text(level, "name");
        // Leaves a single plain path component: "../x" fails on the slash and ".." on the leading
        // dot. The empty test comes first so that the lookup of character 0 has something to look
        // at.
        if (rp.levelName.empty() || rp.levelName.size() > 128 ||
            rp.levelName.find_first_of("/\\") != std::string::npos || rp.levelName[0] == '.')
            throw Bad{"names no level asset"};
        // Only the form of the digest is checked. Comparing it with the level's file, through
        // FileSha256, is left to the caller.
        if (!IsHexDigest(Member(level, "sha256"))) throw Bad{"\"sha256\" is not a SHA-256 digest"};
        rp.levelSha256 = level["sha256"].get<std::string>();
        rp.levelId = Int(level, "id", 0, INT32_MAX);
        rp.seed = Unsigned(j, "seed");
        const json& remote = Member(j, "remote");
        rp.remoteTag = Text(remote, "tag");
        const json& data = Member(remote, "data");
        const json& keys = Member(data, "keys");
        const json& values = Member(data, "values");
        if (!keys.is_array() || !values.is_array() || keys.size() != values.size() || keys.size() > kMaxPrefs)
            throw Bad{"\"remote\" keys and values do not pair up"};
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!keys[i].is_string() || !values[i].is_string() ||
                values[i].get_ref<const std::string&>().size() > kMaxText)
                throw Bad{"\"remote\" holds a value that is not a text"};
            // If a key is listed twice, the later value replaces the earlier one.
            rp.remote[keys[i].get<std::string>()] = values[i].get<std::string>();
        }
        const json& screen = Member(j, "screen");
        // A fraction is accepted and cut off, so 540.9 becomes 540; the lower bound of 1 means the
        // result cannot be zero.
        rp.screenWidth = int(Number(screen, "width", 1, kMaxScreen));
        rp.screenHeight = int(Number(screen, "height", 1, kMaxScreen));
        rp.start = ReadStart(Member(j, "start"), version);
        // Frames are read before events, because each event's frame is checked against their
        // number.
        const json& frames = Member(j, "frames");
        std::vector<uint8_t> bytes;
        // The order matters: the type test guards get_ref, and FromBase64 fills bytes before its
        // length is tested for whole frames of four.
        if (!frames.is_string() || !FromBase64(frames.get_ref<const std::string&>(), bytes) ||
            bytes.size() % 4)
            throw Bad{"\"frames\" is not a list of frame hashes"};
        // The limit is 60 * 60 * 120 = 432,000 frames, or 1,728,000 bytes and 2,304,000 base64
        // characters, which fits within kMaxFileBytes.
        if (bytes.empty() || bytes.size() / 4 > Replay::kMaxFrames) throw Bad{"holds no frames or too many"};
        rp.frames.resize(bytes.size() / 4);
        for (size_t i = 0; i < rp.frames.size(); ++i)
            rp.frames[i] = {bytes[4 * i], bytes[4 * i + 1],
                            uint16_t(bytes[4 * i + 2] << 8 | bytes[4 * i + 3])};
        const json& events = Member(j, "events");
        if (!events.is_array() || events.size() > kMaxEvents) throw Bad{"\"events\" is not a list of events"};
        // Event frames may repeat but not go back. With 100 frames, 5, 5, 9 is accepted, while 9
        // followed by 5 is refused, and so is 100, since the last index is 99.
        uint32_t lastFrame = 0;
        for (const json& e : events) {
            // The size is tested before any element is read, because indexing a const array past
            // its end is undefined.
            if (!e.is_array() || (e.size() != 4 && e.size() != 5) || !e[0].is_number_unsigned() ||
                !e[1].is_string() || !e[2].is_number() || !e[3].is_number() ||
                (e.size() == 5 && e[4] != "ad"))
                throw Bad{"an event is not [frame, phase, x, y] or [frame, phase, x, y, \"ad\"]"};
            uint64_t f = e[0].get<uint64_t>();
            if (f >= rp.frames.size() || f < lastFrame)
                throw Bad{"an event's frame is out of order or range"};
            const std::string& ph = e[1].get_ref<const std::string&>();
            if (ph != "d" && ph != "m" && ph != "u") throw Bad{"an event's phase is not d, m or u"};
            double x = e[2].get<double>(), y = e[3].get<double>();
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
                throw Bad{"an event's position is out of range"};
            // The cast loses nothing, as f is below the frame count, itself at most kMaxFrames.
            lastFrame = uint32_t(f);
            rp.events.push_back({uint32_t(f), ph[0], float(x), float(y), e.size() == 5});
        }
        const json& fin = Member(j, "final");
        if (!IsHexDigest(Member(fin, "slots")) || !IsHexDigest(Member(fin, "tangles")) ||
            !IsHexDigest(Member(fin, "particles")))
            throw Bad{"\"final\" is not three SHA-256 digests"};
        rp.final = {fin["slots"].get<std::string>(), fin["tangles"].get<std::string>(),
                    fin["particles"].get<std::string>()};
        rp.result = Text(j, "result");
        if (rp.result != "passed" && rp.result != "failed" && rp.result != "left")
            throw Bad{"\"result\" is not passed, failed or left"};
        // Reached only when every check has passed, so a refused file leaves replay unset and not
        // half filled.
        r.replay = std::move(rp);
    } catch (const Bad& b) {
        r.error = b.what;
    } catch (const json::exception&) {
        // Catches what the library itself throws on a type mismatch that no reader tested for, so
        // it too ends as a refusal.
        r.error = "holds a value of the wrong kind";
    }
    return r;
}

ParseResult Load(const std::filesystem::path& path, const std::string& gameVersion) {
    tu::files::ReadResult read = tu::files::ReadCapped(path, Replay::kMaxFileBytes);
    if (!read) {
        ParseResult r;
        // Callers show error as the reason, so a failed read without a message gets a general one.
        r.error = read.error.empty() ? "cannot be read" : read.error;
        return r;
    }
    return Parse(read.text, gameVersion);
}

// Gives 64 lowercase characters for the 32 digest bytes, or an empty string if the digest fails.
std::string HexSha256(const void* data, size_t size) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(data, size, md, &len, EVP_sha256(), nullptr)) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // High half of the byte first: 0xA7 becomes 'a', then '7'.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string FileSha256(const std::filesystem::path& path) {
    // Level files are a few hundred kilobytes; the cap only keeps a wrong path from reading a disk.
    tu::files::ReadResult read = tu::files::ReadCapped(path, 64u << 20);
    // The empty result cannot equal a levelSha256 that came through Parse, since IsHexDigest
    // demands 64 characters. An unreadable level file therefore counts as a mismatch in a plain
    // comparison.
    if (!read) return {};
    return HexSha256(read.text.data(), read.text.size());
}

}  // namespace replay
