/*
 * Carries each request from the caller to a worker thread and its result back to whoever calls
 * Deliver. Post and Get queue a Job; a worker takes it, sends it through its own httplib client
 * and puts a Finished entry on a second queue, which Deliver empties. While a request is on the
 * wire the worker registers it in its Slot, where a watchdog thread can see the deadline and stop
 * the client. Two counters follow a request, first as outstanding and then as undelivered. Where
 * locks nest, watchMutex is taken before a slot's mutex.
 */
#include "platform/net/HttpClient.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace tu::net {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct SplitUrl {
    std::string base;  // scheme://host[:port]
    std::string path;  // "/..." including any prefix of the base URL
};

std::optional<SplitUrl> Split(const std::string& url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return std::nullopt;
    std::string scheme = url.substr(0, schemeEnd);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    size_t pathStart = url.find('/', schemeEnd + 3);
    SplitUrl s;
    s.base = url.substr(0, pathStart);
    s.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (s.base.size() <= schemeEnd + 3) return std::nullopt;
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, so a char that may be signed goes
               // through unsigned char first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Splits into whole seconds and microseconds: 2.5 becomes 2 and 500000. Negative input counts as
// zero.
template <class Seconds>
void SplitSeconds(Seconds s, time_t& sec, time_t& usec) {
    if (s < 0) s = 0;
    sec = time_t(s);
    usec = time_t((s - double(sec)) * 1e6);
}

}  // namespace

class HttpClient::Impl {
public:
    struct Job {
        bool post = false;
        std::string url, body, contentType;
        HttpHeaders headers;
        Callback done;
    };
    struct Finished {
        HttpResponse response;
        Callback done;
    };
    // What the watchdog needs to see of a worker's current request.
    struct Slot {
        // Guards the fields below. The watchdog calls stop() while holding it, so the worker must
        // clear `active` under it before the client may be destroyed.
        std::mutex m;
        httplib::Client* active = nullptr;
        SteadyClock::time_point deadline;
        bool cut = false;
    };

    explicit Impl(HttpOptions o) : options(std::move(o)) {
        int n = std::max(1, options.workerCount);
        // All slots exist before the first thread starts, because workers and watchdog use the
        // vector without a lock of its own.
        for (int i = 0; i < n; ++i) slots.push_back(std::make_unique<Slot>());
        for (int i = 0; i < n; ++i) workers.emplace_back([this, i] { WorkerLoop(*slots[size_t(i)]); });
        watchdog = std::thread([this] { WatchdogLoop(); });
    }

    ~Impl() {
        {
            // The flag is set under both mutexes so that no thread can test it, find it false and
            // then go to sleep after the notification has passed.
            std::lock_guard lock(m);
            std::lock_guard watchLock(watchMutex);
            stopping = true;
        }
        jobCv.notify_all();
        watchCv.notify_all();
        // Stopping the registered clients lets their send() return early, so the joins below need
        // not wait out the timeouts.
        for (auto& s : slots) {
            std::lock_guard lock(s->m);
            if (s->active) s->active->stop();
        }
        for (auto& t : workers) t.join();
        watchdog.join();
    }

    void Enqueue(Job job) {
        // Counted before the job becomes visible; otherwise a fast worker could decrement first
        // and wrap the unsigned counter.
        outstanding.fetch_add(1);
        {
            std::lock_guard lock(m);
            jobs.push_back(std::move(job));
        }
        jobCv.notify_one();
    }

    void Deliver(double budgetMs) {
        auto start = SteadyClock::now();
        for (;;) {
            Finished f;
            {
                // The lock covers only the pop, so callbacks run without it and may queue new
                // requests or let workers hand in results.
                std::lock_guard lock(doneMutex);
                if (done.empty()) return;
                f = std::move(done.front());
                done.pop_front();
            }
            undelivered.fetch_sub(1);
            if (f.done) f.done(f.response);
            // Checked after each callback, so even a zero budget delivers one result. With 4 ms
            // and callbacks of 3 ms, two run: 3 is under the budget, 6 is not. A negative budget
            // means no limit.
            if (budgetMs >= 0 &&
                std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count() >= budgetMs)
                return;
        }
    }

    bool WaitIdle(double seconds) {
        std::unique_lock lock(m);
        return idleCv.wait_for(lock, std::chrono::duration<double>(seconds),
                               [this] { return outstanding.load() == 0; });
    }

    HttpOptions options;
    // Atomic because workers read them while SetTimeouts writes. Both initialisers read `options`,
    // which must stay declared above them.
    std::atomic<double> connectTimeoutSeconds{options.connectTimeoutSeconds};
    std::atomic<double> totalTimeoutSeconds{options.totalTimeoutSeconds};
    std::atomic<size_t> outstanding{0};  // queued or in flight
    std::atomic<size_t> undelivered{0};  // finished, callback not run yet

private:
    void WorkerLoop(Slot& slot) {
        // One client per host and worker: httplib keeps its connection open between requests.
        std::map<std::string, std::unique_ptr<httplib::Client>> clients;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m);
                jobCv.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            HttpResponse r = Perform(job, slot, clients);
            {
                // The result is stored and counted as undelivered before `outstanding` drops, so
                // the request is always in at least one counter, and a successful WaitIdle means
                // its result is already in `done`.
                std::lock_guard lock(doneMutex);
                done.push_back({std::move(r), std::move(job.done)});
                undelivered.fetch_add(1);
            }
            {
                // WaitIdle tests the counter under the same mutex; decrementing outside it could
                // slip between that test and the wait, and the wake-up would be lost.
                std::lock_guard lock(m);
                outstanding.fetch_sub(1);
            }
            idleCv.notify_all();
        }
    }

    // Runs one request to its end on the calling worker. Every failure returns with status 0 and
    // the default outcome Retry, and a failed send also drops the cached client.
    HttpResponse Perform(const Job& job, Slot& slot,
                         std::map<std::string, std::unique_ptr<httplib::Client>>& clients) {
        HttpResponse r;
        auto split = Split(job.url);
        if (!split) {
            r.error = "malformed url";
            return r;
        }
        // A reference into the map: cli.reset() further down empties this entry, and the next
        // request for the host builds a new client.
        auto& cli = clients[split->base];
        if (!cli) {
            cli = std::make_unique<httplib::Client>(split->base);
            cli->set_keep_alive(true);
            cli->set_tcp_nodelay(true);  // small requests: do not wait for the peer's delayed ACK
            // A redirect therefore comes back as a plain 3xx answer, which ClassifyStatus turns
            // into Retry.
            cli->set_follow_location(false);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
            cli->enable_server_certificate_verification(true);
            if (!options.caCertPath.empty()) cli->set_ca_cert_path(options.caCertPath.c_str());
#endif
        }
        // Read per request: SetTimeouts may have changed them since this connection was made.
        const double connectTimeout = connectTimeoutSeconds.load(), totalTimeout = totalTimeoutSeconds.load();
        {
            time_t s, us;
            SplitSeconds(connectTimeout, s, us);
            cli->set_connection_timeout(s, us);
            SplitSeconds(totalTimeout, s, us);
            // These limit each wait on the socket, not the whole exchange; the slot's deadline
            // does that.
            cli->set_read_timeout(s, us);
            cli->set_write_timeout(s, us);
        }
        httplib::Headers headers;
        for (const auto& [k, v] : job.headers) headers.emplace(k, v);

        auto started = SteadyClock::now();
        {
            std::lock_guard lock(slot.m);
            slot.active = cli.get();
            slot.cut = false;
            // With the default options this is 5 + 15 = 20 seconds after the start.
            slot.deadline = started + std::chrono::duration_cast<SteadyClock::duration>(
                                          std::chrono::duration<double>(connectTimeout + totalTimeout));
        }
        { std::lock_guard watchLock(watchMutex); }
        // Passing through watchMutex after filling the slot ensures the watchdog is not between
        // scanning the slots and falling asleep. Without that it could miss this notification and
        // sleep past the deadline.
        watchCv.notify_all();

        // The body goes through a receiver so that it is never held past the cap.
        httplib::Request req;
        req.method = job.post ? "POST" : "GET";
        req.path = split->path;
        req.headers = std::move(headers);
        if (job.post) {
            req.headers.emplace("Content-Type", job.contentType);
            req.body = job.body;
        }
        std::string body;
        bool overCap = false;
        const size_t cap = options.maxBodyBytes;
        req.content_receiver = [&](const char* data, size_t len, uint64_t, uint64_t) {
            // Compares with the room left, which cannot underflow or overflow: with a cap of 1000
            // and 900 bytes held, a piece of 100 is taken and one of 101 refused. Returning false
            // makes send() fail.
            if (len > cap - std::min(cap, body.size())) {
                overCap = true;
                return false;
            }
            body.append(data, len);
            return true;
        };
        auto response = std::make_unique<httplib::Response>();
        httplib::Error sendError = httplib::Error::Success;
        bool sent = cli->send(req, *response, sendError);
        httplib::Result res(sent ? std::move(response) : nullptr, sendError);
        bool cut;
        {
            // Once `active` is null the watchdog can no longer reach this client, so the resets
            // below cannot destroy it during a stop().
            std::lock_guard lock(slot.m);
            slot.active = nullptr;
            cut = slot.cut;
        }
        double elapsed = std::chrono::duration<double>(SteadyClock::now() - started).count();

        // Tested first, since a stop() by the watchdog otherwise looks like an ordinary network
        // error.
        if (!res && cut) {
            r.timedOut = true;
            r.error = "timed out after " + std::to_string(elapsed) + " s";
            cli.reset();  // the socket was shut from outside; the next request gets a fresh connection
            return r;
        }
        if (!res && overCap) {
            r.error = "answer longer than " + std::to_string(cap) + " bytes";
            cli.reset();
            return r;
        }
        if (!res) {
            auto err = res.error();
            // A read error can be a timeout or a broken connection, so elapsed time decides: with
            // a total of 15 s, it counts as a timeout from 14.25 s on.
            r.timedOut = err == httplib::Error::ConnectionTimeout ||
                         (err == httplib::Error::Read && elapsed >= totalTimeout * 0.95);
            r.error =
                r.timedOut ? "timed out after " + std::to_string(elapsed) + " s" : httplib::to_string(err);
            cli.reset();
            return r;
        }
        // The answer was complete although the watchdog fired; it is kept, but the stopped
        // connection is not reused.
        if (cut) cli.reset();
        r.status = res->status;
        r.outcome = ClassifyStatus(r.status);
        r.body = std::move(body);
        for (auto& [k, v] : res->headers) r.headers.emplace_back(k, v);
        return r;
    }

    // Its own mutex: stop() can wait for a connect in progress, and that must never hold up Enqueue.
    void WatchdogLoop() {
        std::unique_lock lock(watchMutex);
        while (!stopping) {
            auto now = SteadyClock::now();
            // Sleeps until the earliest deadline, or an hour when no request is active; a new
            // request wakes it sooner.
            auto next = now + std::chrono::hours(1);
            for (auto& s : slots) {
                std::lock_guard sl(s->m);
                if (!s->active || s->cut) continue;
                if (now >= s->deadline) {
                    // The flag stays set until the slot's next request, so a client is stopped
                    // once per request.
                    s->cut = true;
                    s->active->stop();  // httplib shuts the socket down; the worker's call returns
                } else {
                    next = std::min(next, s->deadline);
                }
            }
            watchCv.wait_until(lock, next);
        }
    }

    std::mutex m;  // jobs, idle waits
    std::condition_variable jobCv, idleCv;
    std::deque<Job> jobs;
    std::atomic<bool> stopping{false};

    std::mutex watchMutex;
    std::condition_variable watchCv;

    std::mutex doneMutex;
    std::deque<Finished> done;

    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<std::thread> workers;
    std::thread watchdog;
};

HttpClient::HttpClient(HttpOptions options) : mImpl(std::make_unique<Impl>(std::move(options))) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
HttpClient::~HttpClient() = default;

void HttpClient::Post(std::string url, std::string body, std::string contentType, HttpHeaders headers,
                      Callback done) {
    // The content type travels separately so httplib does not send the header twice.
    std::erase_if(headers, [](const auto& h) { return EqualsNoCase(h.first, "Content-Type"); });
    mImpl->Enqueue(
        {true, std::move(url), std::move(body), std::move(contentType), std::move(headers), std::move(done)});
}

void HttpClient::Get(std::string url, HttpHeaders headers, Callback done) {
    mImpl->Enqueue({false, std::move(url), {}, {}, std::move(headers), std::move(done)});
}

void HttpClient::Deliver() {
    mImpl->Deliver(mImpl->options.deliverBudgetMs);
}
void HttpClient::DeliverAll() {
    mImpl->Deliver(-1);
}
bool HttpClient::WaitIdle(double seconds) {
    return mImpl->WaitIdle(seconds);
}
size_t HttpClient::Pending() const {
    return mImpl->outstanding.load() + mImpl->undelivered.load();
}
void HttpClient::SetTimeouts(double connectSeconds, double totalSeconds) {
    mImpl->connectTimeoutSeconds = connectSeconds;
    mImpl->totalTimeoutSeconds = totalSeconds;
}
// SetTimeouts changes only the atomics, so the timeouts seen here remain those given to the
// constructor.
const HttpOptions& HttpClient::Options() const {
    return mImpl->options;
}

}  // namespace tu::net
