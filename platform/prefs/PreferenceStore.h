#pragma once
// The player's key-value store: ints, floats and strings under string keys, kept in one JSON file in the
// profile folder. Reads and writes touch memory only; the file is rewritten atomically at most once a frame
// (EndFrame) and on quit (Flush, also run by the destructor), so a crash loses at most the last frame.
//
// Each key holds one type at a time. Setting a key with another type replaces it; reading a key with a
// type other than the stored one gives the caller's default (and one warning for that key).
// Bad files, unwritable folders and odd values are logged and survived; nothing here throws.
// Main thread only.
#include <cstdint>
#include <filesystem>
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
    PreferenceStore() = default;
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

    // Called once per frame by the frame loop: writes the file if anything changed since the last write.
    void EndFrame();
    // Writes now if anything changed (on quit, before the process may be killed). False when it could not.
    bool Flush();

    bool IsPersistent() const { return !mPath.empty(); }
    const std::filesystem::path& Path() const { return mPath; }
    // Changes not yet on disk.
    bool HasUnsavedChanges() const { return mDirty; }
    size_t Size() const { return mValues.size(); }

    // The file's text for the current contents (exposed for benchmarks and tools).
    std::string Serialize() const;

private:
    using Value = std::variant<int32_t, float, std::string>;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    void Load();
    void RemoveStaleTemporaries() const;
    bool Write();
    template <typename T>
    void Set(std::string_view key, T value);
    template <typename T>
    const T* Find(std::string_view key) const;

    std::filesystem::path mPath;  // empty in memory-only mode
    Map mValues;
    bool mDirty = false;
    bool mDiskBlocked = false;   // an unreadable file could not be moved aside: never overwrite it
    bool mWriteFailing = false;  // the last write failed; the error was logged once
    int mFramesUntilRetry = 0;
    mutable std::unordered_set<std::string, KeyHash, std::equal_to<>> mTypeWarned;
};

}  // namespace tu
