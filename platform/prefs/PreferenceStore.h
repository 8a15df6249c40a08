#pragma once
// The player's key-value store: ints, floats and strings under string keys, kept in one JSON file in the
// profile folder. Reads and writes touch memory only. At the end of a frame that changed something
// (EndFrame) the main thread takes a snapshot of the values (a copy, no text) and hands it to a writer
// thread, which serializes it and rewrites the file atomically; snapshots are written in order, and one
// that is overtaken by a newer one before its turn is skipped. A crash loses at most the last frame or two;
// quitting (Flush, also run by the destructor) waits for the file.
//
// Each key holds one type at a time. Setting a key with another type replaces it; reading a key with a
// type other than the stored one gives the caller's default (and one warning for that key).
// Bad files, unwritable folders and odd values are logged and survived; nothing here throws.
// Main thread only (the writer thread is internal and never logs).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace tu {

class PreferenceStore {
public:
    static constexpr const char* kFileName = "preferences.json";
    // While the folder cannot be written, EndFrame tries again only this often (about 10 s at 60 fps).
    static constexpr int kRetryFrames = 600;
    // A long-played save is a few kilobytes; a larger file is not read (and not touched).
    static constexpr size_t kMaxFileBytes = 8 << 20;

    // In memory only: nothing is read or written. For tests and for tools.
    PreferenceStore();
    // Loads `folder`/preferences.json; a missing file starts empty, a bad one is set aside.
    explicit PreferenceStore(std::filesystem::path folder);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int32_t value);
    // NaN and infinities are refused (logged) so the file stays plain JSON.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Called once per frame by the frame loop: hands a snapshot to the writer if anything changed since
    // the last one, and logs how the writer's last write went.
    void EndFrame();
    // Hands over what changed and waits until the file holds it (on quit). False when it could not be
    // written, or when the run keeps its preferences in memory only.
    bool Flush();
    // Waits until the writer has written everything handed to it, without handing anything over (tests).
    void WaitIdle();

    bool IsPersistent() const { return !mPath.empty(); }
    const std::filesystem::path& Path() const { return mPath; }
    // Changes not yet on disk (not handed over, or handed over and not written yet).
    bool HasUnsavedChanges() const;
    size_t Size() const { return mValues.size(); }

    // The file's text for the current contents (exposed for benchmarks and tools).
    std::string Serialize() const;
    // Snapshots handed to the writer so far (benchmarks).
    std::uint64_t SnapshotsHandedOver() const { return mHandedOver; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    using Changes = std::unordered_map<std::string, std::optional<Value>>;  // empty: deleted

    struct Writer;

    void Load();
    void RemoveStaleTemporaries() const;
    static std::string SerializeMap(const Map& values);
    void HandOver();
    void PollWriter();
    template <typename T>
    void Set(std::string_view key, T value);
    void Changed(const std::string& key, const Value* value);  // null: deleted
    template <typename T>
    const T* Find(std::string_view key) const;

    std::filesystem::path mPath;  // empty in memory-only mode
    Map mValues;
    bool mDirty = false;
    bool mDiskBlocked = false;   // an unreadable file could not be moved aside: never overwrite it
    bool mWriteFailing = false;  // the last write failed; the error was logged once
    int mFramesUntilRetry = 0;
    std::uint64_t mHandedOver = 0;
    Changes mChanged;  // since the last hand-over
    bool mClearAll = false;
    std::unique_ptr<Writer> mWriter;  // null in memory-only mode
    mutable std::unordered_set<std::string, KeyHash, std::equal_to<>> mTypeWarned;
};

}  // namespace tu
