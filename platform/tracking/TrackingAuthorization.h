#pragma once
// The platform's tracking-permission prompt, as a small local stand-in. A phone asks the player once
// per installation whether the app may track them across other companies' apps; the answer is then
// the platform's, kept by it, and every later request returns it without asking again. Here the
// answer is kept in <profile>/tracking.json (written atomically) and the dialog is drawn by a
// TrackingPromptView over the game while a request waits.
#include <filesystem>
#include <functional>
#include <vector>

namespace tu::tracking {

enum class TrackingStatus { NotDetermined, Restricted, Denied, Authorized };
// "NotDetermined", "Restricted", "Denied", "Authorized".
const char* ToString(TrackingStatus status);

class TrackingAuthorization {
public:
    using Callback = std::function<void(TrackingStatus)>;

    // Reads the stored answer under `profileDir`. A missing file means never asked; an unreadable or
    // corrupt one is set aside and the player will be asked again rather than a guess being kept.
    void Open(const std::filesystem::path& profileDir);
    void Close();
    bool open() const { return !mDir.empty(); }

    TrackingStatus Status() const { return mStatus; }
    // Asks the player when nothing was decided yet; otherwise `done` gets the kept answer at once.
    // Requests made while the dialog is up wait for the same answer; the dialog shows once.
    void RequestAuthorization(Callback done);
    // The dialog is up, waiting for the player.
    bool Prompting() const { return !mWaiting.empty(); }
    // The dialog's two buttons. Ignored while no dialog is up.
    void Answer(bool allow);

    // Called with every change of the status (the answer of the dialog), for whoever carries it on.
    void AddListener(Callback listener);

    std::filesystem::path StatusFile() const { return mDir / "tracking.json"; }

    static TrackingAuthorization& Main();

private:
    std::filesystem::path mDir;
    TrackingStatus mStatus = TrackingStatus::NotDetermined;
    std::vector<Callback> mWaiting, mListeners;
};

}  // namespace tu::tracking
