#include "platform/prefs/PreferenceStore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/fs/Files.h"
#include "platform/log/FloatText.h"
#include "platform/log/Log.h"

namespace tu {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormat = 1;

// A float travels through JSON as a double. Going via the float's shortest decimal form keeps the file
// readable ("0.1", not "0.10000000149011612") and still reads back to the very same float.
double ForJson(float value) {
    return ShortestDecimal(value);
}

bool ReadInt(const json& v, int32_t& out) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(hi)) return false;
        out = int32_t(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    int64_t i = v.get<int64_t>();
    if (i < lo || i > hi) return false;
    out = int32_t(i);
    return true;
}

bool ReadFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    constexpr double fmax = std::numeric_limits<float>::max();
    // Shortest decimal forms of the largest floats sit a hair above FLT_MAX; anything further is not ours.
    if (!std::isfinite(d) || std::abs(d) > 3.5e38) return false;
    out = float(std::clamp(d, -fmax, fmax));
    return true;
}

}  // namespace

// The writer thread: keeps its own copy of the values, applies the changes handed over in order, writes
// the file, and reports how that went. It never logs. A build without threads (the browser) writes at
// the hand-over instead, on the main thread, with the same copy and the same atomic write.
struct PreferenceStore::Writer {
#if TWISTUP_NO_THREADS
    Writer(fs::path file, Map values) : path(std::move(file)), mirror(std::move(values)) {}
    void Give(Changes changes, bool clearAll, std::uint64_t seq) {
        std::unique_lock lock(m);
        pending.push_back({clearAll, std::move(changes)});
        nextSeq = seq;
        WritePending(lock);
    }
    bool Wait(std::uint64_t seq, double) {
        std::lock_guard lock(m);
        return written >= seq;
    }
#else
    Writer(fs::path file, Map values)
        : path(std::move(file)), mirror(std::move(values)), thread([this] { Run(); }) {}
    ~Writer() {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    void Give(Changes changes, bool clearAll, std::uint64_t seq) {
        {
            std::lock_guard lock(m);
            pending.push_back({clearAll, std::move(changes)});
            nextSeq = seq;
        }
        wake.notify_one();
    }
    // Waits until snapshot `seq` (or a newer one) has been written or failed, at most `seconds`.
    bool Wait(std::uint64_t seq, double seconds) {
        std::unique_lock lock(m);
        return done.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return written >= seq; });
    }

    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [&] { return stop || !pending.empty(); });
            if (pending.empty()) return;
            WritePending(lock);
        }
    }
#endif

    // Called with the lock held; releases it while the file is written.
    void WritePending(std::unique_lock<std::mutex>& lock) {
        std::vector<Diff> diffs = std::move(pending);
        pending.clear();
        std::uint64_t seq = nextSeq;
        lock.unlock();
        // Several frames' changes that queued up while a write ran become one write.
        for (Diff& d : diffs) {
            if (d.clearAll) mirror.clear();
            for (auto& [key, value] : d.changes) {
                if (value)
                    mirror.insert_or_assign(key, std::move(*value));
                else if (auto it = mirror.find(key); it != mirror.end())
                    mirror.erase(it);
            }
        }
        std::string error;
        bool ok = files::WriteAtomic(path, SerializeMap(mirror), &error);
        lock.lock();
        written = seq;
        result = Result{ok, std::move(error)};
        done.notify_all();
    }

    struct Result {
        bool ok;
        std::string error;
    };
    struct Diff {
        bool clearAll;
        Changes changes;
    };
    fs::path path;
    Map mirror;  // the values as the file will hold them; the writer's alone
    std::mutex m;
    std::condition_variable wake, done;
    std::vector<Diff> pending;
    std::uint64_t nextSeq = 0, written = 0;
    std::optional<Result> result;  // of the last write, until the main thread reads it
    bool stop = false;
#if !TWISTUP_NO_THREADS
    std::thread thread;  // last: starts once everything above exists
#endif
};

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(fs::path folder) : mPath(std::move(folder) / kFileName) {
    Load();
    mWriter = std::make_unique<Writer>(mPath, mValues);
}

PreferenceStore::~PreferenceStore() {
    Flush();
}

void PreferenceStore::Load() {
    RemoveStaleTemporaries();
    files::ReadResult read = files::ReadCapped(mPath, kMaxFileBytes);
    if (read.status == files::ReadStatus::Missing) {
        std::error_code ec;
        if (fs::symlink_status(mPath, ec).type() == fs::file_type::not_found) return;  // first launch
    }
    if (!read) {
        // The file may well be a good save this run cannot read (permissions, a full-size surprise, a
        // FIFO or device put in its place): leave it exactly as it is and keep this run in memory.
        mDiskBlocked = true;
        Log::Error("Preferences file ", mPath.string(), " ", read.error,
                   "; this run keeps preferences in memory and leaves the file untouched");
        return;
    }
    const std::string* text = &read.text;

    json root = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    size_t dropped = 0;
    bool unusable = !root.is_object();
    if (!unusable) {
        auto section = [&](const char* name, auto read) {
            auto s = root.find(name);
            if (s == root.end()) return;
            if (!s->is_object()) {
                ++dropped;
                return;
            }
            for (auto& [key, v] : s->items()) {
                if (!read(key, v)) ++dropped;  // wrong type, out of range, or a key seen twice
            }
        };
        section("ints", [&](const std::string& key, const json& v) {
            int32_t i;
            return ReadInt(v, i) && mValues.try_emplace(key, i).second;
        });
        section("floats", [&](const std::string& key, const json& v) {
            float f;
            return ReadFloat(v, f) && mValues.try_emplace(key, f).second;
        });
        section("strings", [&](const std::string& key, const json& v) {
            return v.is_string() && mValues.try_emplace(key, v.get<std::string>()).second;
        });
        for (auto& [name, v] : root.items()) {
            bool known = name == "ints" || name == "floats" || name == "strings";
            if (name == "format") known = v.is_number_integer() && v.get<int64_t>() == kFormat;
            if (!known) ++dropped;
        }
    }
    if (!unusable && dropped == 0) return;

    // Keep the original for a human to look at; the next write starts a clean file with what was readable.
    fs::path aside = files::SetAside(mPath);
    if (unusable) {
        mValues.clear();
        Log::Warning("Preferences file ", mPath.string(), " is not valid; kept as ", aside.string(),
                     ", starting empty");
    } else {
        Log::Warning("Preferences file ", mPath.string(), ": dropped ", dropped,
                     " bad entries, kept the rest; original kept as ", aside.string());
        mDirty = true;
    }
    if (aside.empty()) {
        mDiskBlocked = true;
        Log::Error("Preferences: cannot move ", mPath.string(),
                   " aside; this run keeps preferences in memory so the file is not overwritten");
    }
}

// A process killed mid-write leaves its "<file>.tmp<pid>" behind; clear those of processes that are gone.
void PreferenceStore::RemoveStaleTemporaries() const {
    const std::string prefix = mPath.filename().string() + ".tmp";
    std::error_code ec;
    for (fs::directory_iterator it(mPath.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        long pid = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        auto [ptr, err] = std::from_chars(first, last, pid);
        if (err != std::errc() || ptr != last || pid <= 0 || pid == long(::getpid())) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

template <typename T>
const T* PreferenceStore::Find(std::string_view key) const {
    auto it = mValues.find(key);
    if (it == mValues.end()) return nullptr;
    if (const T* v = std::get_if<T>(&it->second)) return v;
    // Warn once per key: a reader asking every frame must not flood the log.
    if (mTypeWarned.insert(std::string(key)).second)
        Log::Warning("Preference \"", key, "\" is stored with another type; the reader gets its default");
    return nullptr;
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const int32_t* v = Find<int32_t>(key);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

template <typename T>
void PreferenceStore::Set(std::string_view key, T value) {
    auto it = mValues.find(key);
    if (it == mValues.end()) {
        it = mValues.emplace(std::string(key), Value(std::move(value))).first;
    } else {
        if (const T* old = std::get_if<T>(&it->second); old && *old == value) return;  // no write needed
        it->second = std::move(value);
        mTypeWarned.erase(it->first);
    }
    Changed(it->first, &it->second);
}

void PreferenceStore::Changed(const std::string& key, const Value* value) {
    if (!IsPersistent()) return;
    // Only what changed goes to the writer, which keeps a whole copy of its own: a coin change costs the
    // main thread one value, whatever the size of the save.
    auto& slot = mChanged[key];
    if (value)
        slot = *value;
    else
        slot.reset();
    mDirty = true;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("Preference \"", key, "\": refused a non-finite float, kept the old value");
        return;
    }
    Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return mValues.find(key) != mValues.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = mValues.find(key);
    if (it == mValues.end()) return;
    std::string name = it->first;
    mValues.erase(it);
    Changed(name, nullptr);
}

void PreferenceStore::DeleteAll() {
    if (mValues.empty()) return;
    mValues.clear();
    mTypeWarned.clear();
    if (!IsPersistent()) return;
    mChanged.clear();
    mClearAll = true;
    mDirty = true;
}

std::string PreferenceStore::Serialize() const {
    return SerializeMap(mValues);
}

std::string PreferenceStore::SerializeMap(const Map& values) {
    json ints = json::object(), floats = json::object(), strings = json::object();
    for (const auto& [key, value] : values) {
        if (auto* i = std::get_if<int32_t>(&value))
            ints[key] = *i;
        else if (auto* f = std::get_if<float>(&value))
            floats[key] = ForJson(*f);
        else
            strings[key] = std::get<std::string>(value);
    }
    json root = json::object();
    root["format"] = kFormat;
    root["ints"] = std::move(ints);
    root["floats"] = std::move(floats);
    root["strings"] = std::move(strings);
    // Invalid UTF-8 in a key or value becomes U+FFFD instead of throwing.
    return root.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

void PreferenceStore::HandOver() {
    // The frame's changes are the whole of the main thread's share of a save: no copy, no text, no disk.
    mWriter->Give(std::move(mChanged), mClearAll, ++mHandedOver);
    mChanged.clear();
    mClearAll = false;
    mDirty = false;
}

void PreferenceStore::PollWriter() {
    if (!mWriter) return;
    std::optional<Writer::Result> result;
    {
        std::lock_guard lock(mWriter->m);
        result = std::move(mWriter->result);
        mWriter->result.reset();
    }
    if (!result) return;
    if (!result->ok) {
        if (!mWriteFailing)
            Log::Error("Cannot save preferences: ", result->error,
                       ". The game goes on with them in memory and will keep trying quietly.");
        mWriteFailing = true;
        mFramesUntilRetry = kRetryFrames;
        mDirty = true;  // what failed is still to be saved
        return;
    }
    if (mWriteFailing) Log::Info("Preferences saved again to ", mPath.string());
    mWriteFailing = false;
}

bool PreferenceStore::HasUnsavedChanges() const {
    if (mDirty) return true;
    if (!mWriter) return false;
    std::lock_guard lock(mWriter->m);
    return mWriter->written < mHandedOver || (mWriter->result.has_value() && !mWriter->result->ok);
}

void PreferenceStore::EndFrame() {
    PollWriter();
    if (!mDirty || mDiskBlocked) return;
    if (mWriteFailing && --mFramesUntilRetry > 0) return;
    HandOver();
}

void PreferenceStore::WaitIdle() {
    if (mWriter) mWriter->Wait(mHandedOver, 30.0);
}

bool PreferenceStore::Flush() {
    if (!mWriter) return !mDirty;
    if (mDiskBlocked) return !mDirty;
    if (mDirty) HandOver();
    // A disk that hangs must not hang the quit for ever; what is not written is then lost.
    bool finished = mWriter->Wait(mHandedOver, 10.0);
    PollWriter();
    return finished && !mDirty;
}

}  // namespace tu
