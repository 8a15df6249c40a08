#pragma once
// The delivery queue on disk, kept by a worker thread so the main thread never writes or waits.
//
// Two files: the queue file (QueueData's form, one request per line, each with its "id") and beside it
// "<queue file>.journal", an append-only list of what changed since: "A {request}" when a request
// joins the queue, "D <id>" when it leaves (delivered, refused for good, or dropped by the cap).
// The main thread hands over those operations (cheap: a pointer or a number under a lock); the worker
// appends them at most `intervalSeconds` after they were handed over and syncs the file, so a kill
// loses at most that interval. When the journal has grown past the live requests it stands for, the
// worker compacts: it writes a fresh queue file (atomically) and empties the journal. Reading both
// back is replaying the journal over the queue file; a torn last line (a kill mid-append) is ignored,
// and replaying twice over a compaction cut short gives the same result.
//
// The worker never logs (the log is the main thread's); what it has to say waits in TakeProblems().
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "analytics/PangolinRequest.h"

namespace pangolin {

// A queued report's endpoint and text. The text may be made on first use, by whichever thread needs it
// first (the sender on the main thread, or the journal's worker); an implementation makes that safe.
struct QueuedText {
    virtual ~QueuedText() = default;
    virtual const char* Url() const = 0;
    virtual const std::string& Data() const = 0;
};

class QueueJournal {
public:
    struct Options {
        double intervalSeconds = 0.5;      // longest wait between a hand-over and its sync to disk
        size_t maxFileBytes = 128 << 20;   // either file past this is set aside unread
        size_t compactMinBytes = 4 << 20;  // the journal is compacted once past this and past the
                                           // live requests' own size
        // The queue's cap, applied to what is read back: past it the oldest are dropped (and counted)
        // here, so the main thread is handed no more than it may hold.
        size_t maxRequests = SIZE_MAX;
        size_t maxBytes = SIZE_MAX;
    };
    struct Loaded {
        std::vector<PangolinRequest> requests;  // in queue order, each with its id
        std::uint64_t nextId = 1;               // above every id ever used in the files
        size_t skipped = 0;                     // unreadable entries or journal lines
        bool torn = false;                      // the journal ended in a half-written line
        size_t dropped = 0, droppedBytes = 0;   // the oldest, past the cap
        std::string queueError;                 // the queue file is not a queue at all (it is set aside)
    };

    QueueJournal(std::filesystem::path queueFile, Options options);
    // Writes what is still pending (a quit that skipped Flush loses nothing handed over) and stops.
    ~QueueJournal();
    QueueJournal(const QueueJournal&) = delete;
    QueueJournal& operator=(const QueueJournal&) = delete;

    // The files as read by the worker at start; empty until it is done, then once.
    std::optional<Loaded> TakeLoaded();
    // Blocks until the files are read (tests, tools).
    Loaded WaitLoaded();

    // Main thread: record an addition or a removal. Order is kept.
    void Add(std::uint64_t id, std::shared_ptr<const QueuedText> text);
    void Add(const PangolinRequest& request);
    void Remove(std::uint64_t id);
    // Write what was handed over now instead of after the interval (focus loss); does not wait.
    void FlushSoon();
    // Write what was handed over and wait for it to be on disk, at most `seconds`. True when it is.
    bool Flush(double seconds);

    // Everything handed over is on disk (a question only: nothing is hurried).
    bool Idle();
    // Lines for the main thread's log (a file set aside, a write that failed), oldest first.
    std::vector<std::string> TakeProblems();
    // Figures for benchmarks and tests.
    size_t Compactions() const { return mCompactions.load(); }
    size_t JournalBytes() const { return mJournalBytes.load(); }

    // The queue as the two files hold it, read now on the calling thread (tests, tools, fuzzing).
    static Loaded Parse(std::string_view queueText, std::string_view journalText);
    static std::filesystem::path JournalPath(const std::filesystem::path& queueFile);

private:
    struct Op {
        std::uint64_t id = 0;
        std::shared_ptr<const QueuedText> add;  // null: a removal
    };

    void Run();
    void WriteNow();
    void Load();
    bool Append(std::vector<Op>& ops);
    // `known`: the live requests when the caller has them; else they are read back from the files.
    void Compact(const std::vector<PangolinRequest>* known);
    void Problem(std::string line);

    const std::filesystem::path mQueueFile, mJournalFile;
    const Options mOptions;

    std::mutex mMutex;
    std::condition_variable mWake, mDone;
    std::vector<Op> mPending;
    std::chrono::steady_clock::time_point mFirstPending;  // when the oldest pending operation came
    std::uint64_t mHandedOver = 0, mWritten = 0;  // operations, counted, so Flush knows when it is done
    bool mFlushSoon = false, mStop = false, mLoadedReady = false;
    std::optional<Loaded> mLoaded;
    std::vector<std::string> mProblems;

    // The worker's own state.
    std::unordered_map<std::uint64_t, size_t> mLive;  // id -> bytes of its line
    size_t mLiveBytes = 0;
    int mFd = -1;
    std::atomic<size_t> mCompactions{0}, mJournalBytes{0};

    std::vector<Op> mCarry;  // a batch whose write failed (no worker: tried again at the next hand-over)
    std::thread mWorker;
};

}  // namespace pangolin
