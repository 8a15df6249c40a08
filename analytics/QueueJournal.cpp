/*
 * Keeps the undelivered requests on disk as a queue file plus a journal of later additions and
 * removals. The constructor starts Run, which first calls Load to read and merge both files
 * through Parse. Afterwards Add and Remove put operations in mPending under mMutex, and Run takes
 * them out in batches, lets Append write and sync them, and calls Compact when the journal has
 * outgrown the live requests. mHandedOver and mWritten count operations, which is how Flush and
 * Idle learn what has reached the disk. Without threads there is no Run, and WriteNow does the
 * same work inside each call.
 */
#include "analytics/QueueJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "analytics/JsonText.h"
#include "platform/fs/Files.h"

namespace pangolin {
namespace {

using Clock = std::chrono::steady_clock;
// Compact begins the file with this exact line and Parse recognises the line-by-line form by it,
// so the two must agree. A file that begins differently is parsed as one whole document instead.
constexpr std::string_view kQueueHead = "{\"queue\":[\n";

// One request as the files hold it: the queue file's form plus its id.
std::string EntryJson(std::uint64_t id, std::string_view url, std::string_view data) {
    // The attempt fields are written as zeros, so a request read back after a restart starts with
    // no attempts counted.
    json::Json j = json::Json::object();
    j["url"] = url;
    j["data"] = data;
    j["tryCount"] = 0;
    j["lastTryTS"] = 0;
    j["id"] = id;
    return json::Dump(j);
}

// Reads errno itself, so call it before another system call can overwrite the value.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Ordered requests by id, with removal; replaying the journal over the queue file.
struct Replay {
    std::vector<PangolinRequest> list;
    // Maps an id to its position in list. Positions stay valid because Remove blanks an entry
    // instead of erasing it.
    std::unordered_map<std::uint64_t, size_t> index;
    // Counts removed ids too, so an id that a D line still names is not given out again.
    std::uint64_t maxId = 0;

    void Add(PangolinRequest r) {
        maxId = std::max(maxId, r.id);
        // The first copy wins and keeps its place. Example: the new file holds 2 and the old
        // journal reads A 1, A 2, D 1. Then 1 is added, the second 2 is ignored and 1 is removed,
        // which leaves just 2.
        if (r.id != 0 && index.count(r.id)) return;  // replayed over a compaction cut short
        if (r.id != 0) index[r.id] = list.size();
        list.push_back(std::move(r));
    }
    void Remove(std::uint64_t id) {
        maxId = std::max(maxId, id);
        auto it = index.find(id);
        // The queue file may already lack this id, so an unknown one is no error.
        if (it == index.end()) return;
        list[it->second].url.clear();  // a tombstone, dropped at the end
        index.erase(it);
    }
    // Moves the list out and leaves index stale, so this has to be the last call on a Replay;
    // maxId can still be read.
    std::vector<PangolinRequest> Take() {
        std::erase_if(list, [](const PangolinRequest& r) { return r.url.empty(); });
        return std::move(list);
    }
};

}  // namespace

std::filesystem::path QueueJournal::JournalPath(const std::filesystem::path& queueFile) {
    std::filesystem::path p = queueFile;
    p += ".journal";
    return p;
}

// Replays the queue file first and the journal second, because a D line can remove only what has
// been added before it. Damage is counted in skipped or noted in torn and queueError, and the rest
// is still returned.
QueueJournal::Loaded QueueJournal::Parse(std::string_view queueText, std::string_view journalText) {
    Loaded out;
    Replay replay;
    // Entry lines end in the comma that separates them in the JSON array. With it stripped, each
    // line is a complete object, so an unreadable line costs only that one request.
    auto addLine = [&](std::string_view line) {
        while (!line.empty() && (line.back() == ',' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty()) return;
        if (auto r = PangolinRequest::FromJsonText(line))
            replay.Add(std::move(*r));
        else
            ++out.skipped;
    };
    if (queueText.starts_with(kQueueHead)) {
        // Our own form: one request per line, read one at a time (no document of the whole file).
        size_t at = kQueueHead.size();
        while (at < queueText.size()) {
            size_t end = queueText.find('\n', at);
            // A last line without a newline is still read, up to the end of the text.
            std::string_view line = queueText.substr(at, end == std::string_view::npos ? end : end - at);
            at = end == std::string_view::npos ? queueText.size() : end + 1;
            if (line == "]}") break;
            addLine(line);
        }
    } else if (!queueText.empty()) {
        // Any other valid queue file, such as one written whole on a single line by an older client.
        std::string why;
        size_t skipped = 0;
        auto q = QueueData::FromJsonText(queueText, &why, &skipped);
        if (!q) {
            // Only the queue file is given up here; the journal below is still replayed.
            out.queueError = why;
        } else {
            out.skipped += skipped;
            for (auto& r : q->queue) replay.Add(std::move(r));
        }
    }
    size_t at = 0;
    while (at < journalText.size()) {
        size_t end = journalText.find('\n', at);
        if (end == std::string_view::npos) {
            out.torn = true;  // killed mid-append: that last operation never happened
            break;
        }
        std::string_view line = journalText.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("A ")) {
            auto r = PangolinRequest::FromJsonText(line.substr(2));
            // An addition needs an id, since no D line could remove it later without one.
            if (r && r->id != 0)
                replay.Add(std::move(*r));
            else
                ++out.skipped;
        } else if (line.starts_with("D ")) {
            std::uint64_t id = 0;
            auto digits = line.substr(2);
            auto [ptr, err] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
            // The number must fill the rest of the line: "D 12x" is counted as skipped and does
            // not remove 12.
            if (err != std::errc() || ptr != digits.data() + digits.size())
                ++out.skipped;
            else
                replay.Remove(id);
        } else if (!line.empty()) {
            ++out.skipped;
        }
    }
    // Example: the files name ids 3 and 7, and 7 was removed. nextId starts at 8, two entries
    // without an id become 8 and 9, and nextId ends at 10.
    out.nextId = replay.maxId + 1;
    out.requests = replay.Take();
    for (auto& r : out.requests)
        if (r.id == 0) r.id = out.nextId++;  // older files had no ids
    return out;
}

QueueJournal::QueueJournal(std::filesystem::path queueFile, Options options)
    : mQueueFile(std::move(queueFile)), mJournalFile(JournalPath(mQueueFile)), mOptions(options) {
#if TWISTUP_NO_THREADS
    Load();
#else
    // Started in the constructor's body, when the members that Run uses are already initialised.
    mWorker = std::thread([this] { Run(); });
#endif
}

QueueJournal::~QueueJournal() {
#if TWISTUP_NO_THREADS
    WriteNow();
#else
    {
        std::lock_guard lock(mMutex);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. Run then makes a last pass over mPending before it returns, and mFd is
        // closed after the join because that pass may still use it.
        mStop = true;
    }
    mWake.notify_all();
    mWorker.join();
#endif
    if (mFd >= 0) ::close(mFd);
}

std::optional<QueueJournal::Loaded> QueueJournal::TakeLoaded() {
    std::lock_guard lock(mMutex);
    // Load fills mLoaded before it compacts and sets mLoadedReady after, so both are tested.
    if (!mLoadedReady || !mLoaded) return std::nullopt;
    std::optional<Loaded> out = std::move(mLoaded);
    // A moved-from optional still holds a value; without the reset a second call would return an
    // emptied Loaded.
    mLoaded.reset();
    return out;
}

QueueJournal::Loaded QueueJournal::WaitLoaded() {
    std::unique_lock lock(mMutex);
    mDone.wait(lock, [&] { return mLoadedReady; });
    // If the result was already taken, this gives a default Loaded, whose nextId is 1 whatever the
    // files hold.
    Loaded out = mLoaded ? std::move(*mLoaded) : Loaded{};
    mLoaded.reset();
    return out;
}

void QueueJournal::Add(std::uint64_t id, std::shared_ptr<const QueuedText> text) {
    {
        std::lock_guard lock(mMutex);
        // Set only for the first waiting operation, so a steady stream of additions cannot keep
        // pushing the write back.
        if (mPending.empty()) mFirstPending = Clock::now();
        mPending.push_back({id, std::move(text)});
        ++mHandedOver;
    }
    mWake.notify_one();
    WriteNow();
}

void QueueJournal::Add(const PangolinRequest& request) {
    // Owns its strings, because the worker may write them after the caller's request has changed
    // or gone.
    struct Copy : QueuedText {
        std::string url, data;
        const char* Url() const override { return url.c_str(); }
        const std::string& Data() const override { return data; }
    };
    auto copy = std::make_shared<Copy>();
    copy->url = request.url;
    copy->data = request.data;
    Add(request.id, std::move(copy));
}

void QueueJournal::Remove(std::uint64_t id) {
    {
        std::lock_guard lock(mMutex);
        if (mPending.empty()) mFirstPending = Clock::now();
        // A null text marks a removal. It goes through the same list as additions, so a request's
        // D line comes after its A line.
        mPending.push_back({id, nullptr});
        ++mHandedOver;
    }
    mWake.notify_one();
    WriteNow();
}

void QueueJournal::FlushSoon() {
    {
        std::lock_guard lock(mMutex);
        mFlushSoon = true;
    }
    mWake.notify_one();
    WriteNow();
}

bool QueueJournal::Flush(double seconds) {
    WriteNow();
    std::unique_lock lock(mMutex);
    // Fixes the goal at this moment, so later hand-overs do not lengthen the wait. With 10 handed
    // over and 7 written, it waits for mWritten to reach 10. A failed batch does not advance
    // mWritten, so a failing disk ends in the timeout and false.
    const std::uint64_t target = mHandedOver;
    mFlushSoon = true;
    mWake.notify_one();
    return mDone.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return mWritten >= target; });
}

bool QueueJournal::Idle() {
    std::lock_guard lock(mMutex);
    // An empty mPending is not enough: the worker empties it before it writes, and mWritten
    // catches up only after the write succeeds.
    return mWritten == mHandedOver && mPending.empty();
}

std::vector<std::string> QueueJournal::TakeProblems() {
    std::lock_guard lock(mMutex);
    return std::exchange(mProblems, {});
}

void QueueJournal::Problem(std::string line) {
    // The mutex is not recursive, so callers must not hold it. Load, Append and Compact run with
    // it released.
    std::lock_guard lock(mMutex);
    mProblems.push_back(std::move(line));
}

void QueueJournal::Load() {
    auto read = [&](const std::filesystem::path& file, const char* what) -> std::string {
        tu::files::ReadResult r = tu::files::ReadCapped(file, mOptions.maxFileBytes);
        if (r) return std::move(r.text);
        // A missing file is the normal first start and is not reported. Any other failure sets the
        // file aside and goes on as if it were empty.
        if (r.status != tu::files::ReadStatus::Missing) {
            std::filesystem::path aside = tu::files::SetAside(file);
            Problem(std::string("[Pangolin SDK] ") + what + " " + file.string() + " " + r.error +
                    "; ignored" + (aside.empty() ? "" : ", kept as " + aside.string()));
        }
        return {};
    };
    std::string queueText = read(mQueueFile, "queue file");
    std::string journalText = read(mJournalFile, "queue journal");
    Loaded loaded = Parse(queueText, journalText);
    if (!loaded.queueError.empty()) {
        // From here on it counts as no queue file, so with an empty journal as well nothing is
        // compacted below.
        queueText.clear();
        std::filesystem::path aside = tu::files::SetAside(mQueueFile);
        Problem("[Pangolin SDK] queue file " + mQueueFile.string() + " is " + loaded.queueError +
                "; ignored" + (aside.empty() ? "" : ", kept as " + aside.string()));
    }
    // Past the cap, the oldest go (they are first in the file).
    size_t total = 0;
    for (const auto& r : loaded.requests) total += r.url.size() + r.data.size();
    size_t drop = 0;
    // Both caps are tested again after each drop. With maxRequests 2 and five requests, the first
    // three go and the newest two stay.
    while (drop < loaded.requests.size() &&
           (loaded.requests.size() - drop > mOptions.maxRequests || total > mOptions.maxBytes)) {
        size_t bytes = loaded.requests[drop].url.size() + loaded.requests[drop].data.size();
        total -= bytes;
        loaded.droppedBytes += bytes;
        ++drop;
    }
    if (drop) {
        loaded.requests.erase(loaded.requests.begin(), loaded.requests.begin() + std::ptrdiff_t(drop));
        loaded.dropped = drop;
    }
    if (loaded.skipped)
        Problem("[Pangolin SDK] Queue file had " + std::to_string(loaded.skipped) +
                " unreadable entries; the others are kept");
    for (const auto& r : loaded.requests) {
        // An estimate of the line's size, where Append records the real length. The sum only helps
        // to decide when to compact.
        size_t bytes = r.url.size() + r.data.size() + 64;
        mLive[r.id] = bytes;
        mLiveBytes += bytes;
    }
    mJournalBytes = journalText.size();
    // Start from one clean file: ids for an older client's entries, a torn line gone, the journal empty.
    bool clean = journalText.empty() && !queueText.empty() && queueText.starts_with(kQueueHead) &&
                 loaded.skipped == 0 && loaded.dropped == 0;
    {
        std::lock_guard lock(mMutex);
        // A copy, because the requests are still needed for the compaction below.
        mLoaded = loaded;
    }
    // The list is passed in because the files still hold the entries dropped by the cap, and
    // reading them back would revive those.
    if (!clean && !(queueText.empty() && journalText.empty())) Compact(&loaded.requests);
    {
        std::lock_guard lock(mMutex);
        mLoadedReady = true;
    }
    mDone.notify_all();
}

// Writes the batch as A and D lines and syncs once at the end. On failure it returns false with
// ops unchanged, so the caller can hand in the same batch again.
bool QueueJournal::Append(std::vector<Op>& ops) {
    if (mFd < 0) {
        // Opened at the first batch and kept open. After a failure mFd stays negative, so the next
        // batch tries again.
        mFd = ::open(mJournalFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (mFd < 0) {
            Problem("[Pangolin SDK] Cannot save the queue (" +
                    Errno(("cannot open " + mJournalFile.string()).c_str()) +
                    "); the requests stay in memory and are saved at the next chance");
            return false;
        }
    }
    // The journal's length before this batch, to which a failed write is cut back.
    const off_t before = ::lseek(mFd, 0, SEEK_END);
    std::string buffer;
    size_t appended = 0;
    bool ok = true;
    // Written as it is made, a quarter megabyte at a time: a long batch (thousands of reports made in one
    // frame) reaches the file progressively, and a kill in the middle keeps whole lines up to there.
    auto drain = [&] {
        const char* p = buffer.data();
        size_t left = buffer.size();
        while (ok && left > 0) {
            // A write may take only part of the buffer, so p and left move on by what was
            // accepted.
            ssize_t n = ::write(mFd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            p += n;
            left -= size_t(n);
        }
        appended += buffer.size();
        buffer.clear();
    };
    std::unordered_map<std::uint64_t, size_t> added;
    for (const Op& op : ops) {
        if (op.add) {
            std::string line = "A " + EntryJson(op.id, op.add->Url(), op.add->Data()) + "\n";
            added[op.id] = line.size();
            buffer += line;
        } else {
            buffer += "D " + std::to_string(op.id) + "\n";
            added[op.id] = 0;
        }
        if (buffer.size() >= (256u << 10)) drain();
    }
    drain();
    if (ok && ::fdatasync(mFd) != 0) ok = false;
    if (ok) tu::files::Persist();
    if (!ok) {
        // Built before ftruncate and close, which could change errno.
        std::string why = Errno(("cannot write " + mJournalFile.string()).c_str());
        // Nothing half-written may stay: a later retry appends the whole batch again.
        if (before >= 0 && ::ftruncate(mFd, before) != 0) {
            ::close(mFd);
            mFd = -1;
        }
        Problem("[Pangolin SDK] Cannot save the queue (" + why +
                "); the requests stay in memory and are saved at the next chance");
        return false;
    }
    mJournalBytes += appended;
    // The live sizes change only after the whole batch is on disk, so a batch that is retried is
    // not counted twice. A request added and removed within one batch adds nothing to mLiveBytes
    // in the end.
    for (const Op& op : ops) {
        if (op.add) {
            size_t bytes = added[op.id];
            if (mLive.emplace(op.id, bytes).second) mLiveBytes += bytes;
        } else if (auto it = mLive.find(op.id); it != mLive.end()) {
            mLiveBytes -= it->second;
            mLive.erase(it);
        }
    }
    return true;
}

// A new queue file with exactly the live requests, then an empty journal. A kill between the two
// leaves a journal that replays harmlessly over the new file.
void QueueJournal::Compact(const std::vector<PangolinRequest>* known) {
    std::vector<PangolinRequest> live;
    if (known) {
        live = *known;
    } else {
        auto queueText = tu::files::Read(mQueueFile, mOptions.maxFileBytes).value_or("");
        auto journalText = tu::files::Read(mJournalFile, mOptions.maxFileBytes).value_or("");
        live = Parse(queueText, journalText).requests;
    }
    std::string text(kQueueHead);
    // The comma goes after every entry but the last, so the result is a valid JSON document as
    // well as one request per line.
    for (size_t i = 0; i < live.size(); ++i) {
        text += EntryJson(live[i].id, live[i].url, live[i].data);
        text += i + 1 < live.size() ? ",\n" : "\n";
    }
    text += "]}\n";
    std::string error;
    if (!tu::files::WriteAtomic(mQueueFile, text, &error)) {
        Problem("[Pangolin SDK] Cannot save the queue (" + error + "); the journal keeps it meanwhile");
        return;
    }
    if (mFd < 0) mFd = ::open(mJournalFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // The descriptor is in append mode, so after the cut the next write lands at the start without
    // a seek. If the cut fails, mJournalBytes keeps its value, since the old lines are still
    // there.
    if (mFd >= 0 && ::ftruncate(mFd, 0) == 0) {
        ::fdatasync(mFd);
        tu::files::Persist();
        mJournalBytes = 0;
    }
    mLive.clear();
    mLiveBytes = 0;
    for (const auto& r : live) {
        size_t bytes = r.url.size() + r.data.size() + 64;
        mLive[r.id] = bytes;
        mLiveBytes += bytes;
    }
    ++mCompactions;
}

// Without a worker (the browser build) every hand-over is written at once, on the caller's thread; a
// batch whose write failed waits for the next one.
void QueueJournal::WriteNow() {
#if TWISTUP_NO_THREADS
    // The failed batch goes first, so operations reach the journal in the order they were handed
    // over.
    std::vector<Op> ops = std::move(mCarry);
    mCarry.clear();
    for (auto& op : mPending) ops.push_back(std::move(op));
    mPending.clear();
    mFlushSoon = false;
    const std::uint64_t target = mHandedOver;
    bool ok = ops.empty() || Append(ops);
    if (ok && mJournalBytes > std::max(mOptions.compactMinBytes, mLiveBytes)) Compact(nullptr);
    if (ok)
        mWritten = target;
    else
        mCarry = std::move(ops);
#endif
}

void QueueJournal::Run() {
    // Runs before the first batch, because Append and the compaction test build on the sizes it
    // sets. Operations handed over meanwhile wait in mPending.
    Load();
    std::vector<Op> carry;  // a batch whose write failed, tried again first
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [&] { return mStop || mFlushSoon || !mPending.empty() || !carry.empty(); });
        if (!mStop && !mFlushSoon) {
            // Gather what comes in during the interval into one write and one sync.
            auto due = mFirstPending + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(mOptions.intervalSeconds));
            // New operations do not end this wait. With an interval of 0.5 s, additions at 10.0
            // and 10.4 are written together at 10.5.
            mWake.wait_until(lock, due, [&] { return mStop || mFlushSoon; });
        }
        std::vector<Op> ops = std::move(carry);
        carry.clear();
        for (auto& op : mPending) ops.push_back(std::move(op));
        mPending.clear();
        // Taken under the same lock as the batch, so it covers exactly the operations in ops and
        // those written before.
        const std::uint64_t target = mHandedOver;
        const bool stop = mStop;
        mFlushSoon = false;
        // Disk work runs unlocked, so Add and Remove do not wait for it.
        lock.unlock();
        bool ok = ops.empty() || Append(ops);
        // The larger of the two limits counts. With compactMinBytes at 4 MiB, 1 MiB of live
        // requests lets the journal grow to 4 MiB, and 10 MiB lets it grow to 10 MiB.
        if (ok && mJournalBytes > std::max(mOptions.compactMinBytes, mLiveBytes)) Compact(nullptr);
        lock.lock();
        if (ok)
            mWritten = target;
        else
            carry = std::move(ops);
        mDone.notify_all();
        // Uses the value read before the write. If mStop was set during the write, the loop goes
        // round once more and takes what came in since.
        if (stop) return;
        // A carried batch makes the wait at the top return at once, so without this pause a
        // failing disk would be retried in a tight loop. Only a stop cuts it short.
        if (!ok) mWake.wait_for(lock, std::chrono::seconds(1), [&] { return mStop; });
    }
}

}  // namespace pangolin
