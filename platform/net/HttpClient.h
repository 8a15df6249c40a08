#pragma once
// HTTP on worker threads, results on the main thread.
//
// Requests are queued and sent by a small pool of worker threads that keep one connection per host
// open between requests. Each request has a connect timeout and a total timeout (a watchdog cuts the
// socket when the total runs out, so a server that trickles bytes cannot hold a worker forever).
// Finished requests wait until the frame loop calls Deliver(); callbacks run there, on the main thread,
// so callers never see a thread. Nothing here logs from a worker thread, and no header value is logged.
// An answer body is read only up to HttpOptions::maxBodyBytes: a server cannot make us hold more.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tu::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What a caller should do with a finished request.
enum class HttpOutcome {
    Ok,     // 2xx
    Retry,  // network error, timeout, 5xx, 408, 429, anything unexpected: the service may take it later
    Drop,   // other 4xx: the service will never take this request as it is
};

// 2xx → Ok; 4xx except 408 and 429 → Drop; everything else (1xx, 3xx, 5xx, 408, 429) → Retry.
HttpOutcome ClassifyStatus(int status);

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::Retry;
    int status = 0;  // 0 when no answer came back
    bool timedOut = false;
    std::string error;  // why there is no answer ("connection refused", "timed out after 0.5 s", ...)
    std::string body;
    HttpHeaders headers;  // response headers, as received

    // First value of a response header, compared without case; empty when absent.
    std::string Header(std::string_view name) const;
};

struct HttpOptions {
    double connectTimeoutSeconds = 5.0;
    double totalTimeoutSeconds = 15.0;  // from the first byte written to the last byte read
    int workerCount = 2;                // keeps one slow request from holding up every other one
    double deliverBudgetMs = 4.0;       // Deliver() hands back results for at most this long per call
    std::string caCertPath;             // https: extra CA bundle; the system store is always used
    size_t maxBodyBytes = 1 << 20;      // a longer answer is cut off and fails (error says so)
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(HttpOptions options = {});
    // Stops the workers; requests still queued or in flight are abandoned without callbacks
    // (callers that must not lose them keep their own copy until the callback says so).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `url` is absolute ("http://host:port/path"). A malformed URL fails on the next Deliver().
    void Post(std::string url, std::string body, std::string contentType, HttpHeaders headers, Callback done);
    void Get(std::string url, HttpHeaders headers, Callback done);

    // Main thread, once per frame: runs the callbacks of finished requests, oldest first, until the
    // budget is spent; the rest wait for the next frame.
    void Deliver();
    // Runs every finished callback now, whatever the budget (quit path, tests).
    void DeliverAll();
    // Blocks until nothing is queued or in flight, or `seconds` pass. True when idle.
    bool WaitIdle(double seconds);

    // Requests queued or in flight, plus finished ones whose callback has not run yet.
    size_t Pending() const;
    const HttpOptions& Options() const;
    // New timeouts for requests sent from now on (those in flight keep theirs).
    void SetTimeouts(double connectSeconds, double totalSeconds);

private:
    class Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace tu::net
