// The browser's HttpClient: each request is one fetch() of the page, with no thread anywhere. The
// browser answers asynchronously between frames; finished requests wait, as on the desktop, until the
// frame loop calls Deliver(), so callers see the same order, outcomes and timeouts. A timer aborts a
// request when its connect and total timeouts have run out; an answer body is read through a stream
// and abandoned past HttpOptions::maxBodyBytes.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"

namespace tu::net {
namespace {

using SteadyClock = std::chrono::steady_clock;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HttpUrl(const std::string& url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string scheme = url.substr(0, schemeEnd);
    return (scheme == "http" || scheme == "https") && url.size() > schemeEnd + 3 && url[schemeEnd + 3] != '/';
}

// Outcome flags reported by the page: kept in step with fetch.js.
constexpr int kTimedOut = 1, kOverCap = 2, kNetworkError = 4;

}  // namespace
}  // namespace tu::net

// Starts one fetch (platform/net/fetch.js); tu_net_fetch_done(id, ...) hears how it ended.
extern "C" void tu_net_fetch_start(int id, const char* method, const char* url, const char* headersJson,
                                   const char* body, int bodyLength, double timeoutMs, double maxBytes);

namespace tu::net {
namespace {

// Requests in flight, by id, with the client's hand-in; an answer that arrives after its client is
// gone finds nothing here and is dropped.
using Arrival = std::function<void(int id, int status, int flags, std::string body, std::string headers,
                                   std::string error)>;
std::map<int, Arrival>& InFlight() {
    static std::map<int, Arrival> map;
    return map;
}
int gNextId = 1;

}  // namespace

class HttpClient::Impl {
public:
    struct Job {
        Callback done;
        SteadyClock::time_point started;
        double timeoutSeconds = 0;
    };
    struct Finished {
        HttpResponse response;
        Callback done;
    };

    explicit Impl(HttpOptions o)
        : options(std::move(o)),
          connectTimeoutSeconds(options.connectTimeoutSeconds),
          totalTimeoutSeconds(options.totalTimeoutSeconds) {}
    ~Impl() {
        for (auto& [id, job] : jobs) InFlight().erase(id);
    }

    void Start(bool post, const std::string& url, const std::string& body, const std::string& contentType,
               const HttpHeaders& headers, Callback done) {
        if (!HttpUrl(url)) {
            HttpResponse r;
            r.error = "malformed url";
            finished.push_back({std::move(r), std::move(done)});
            return;
        }
        nlohmann::json h = nlohmann::json::object();
        for (const auto& [k, v] : headers) h[k] = v;
        if (post) h["Content-Type"] = contentType;
        const std::string headerJson = h.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const int id = gNextId++;
        const double timeout = connectTimeoutSeconds + totalTimeoutSeconds;
        jobs[id] = {std::move(done), SteadyClock::now(), timeout};
        InFlight()[id] = [this](int i, int status, int flags, std::string b, std::string hs, std::string e) {
            Done(i, status, flags, std::move(b), std::move(hs), std::move(e));
        };
        tu_net_fetch_start(id, post ? "POST" : "GET", url.c_str(), headerJson.c_str(), body.data(),
                           post ? int(body.size()) : -1, timeout * 1000.0, double(options.maxBodyBytes));
    }

    void Done(int id, int status, int flags, std::string body, std::string headerText, std::string error) {
        auto it = jobs.find(id);
        if (it == jobs.end()) return;
        Job job = std::move(it->second);
        jobs.erase(it);
        const double elapsed = std::chrono::duration<double>(SteadyClock::now() - job.started).count();
        HttpResponse r;
        if (flags & kTimedOut) {
            r.timedOut = true;
            r.error = "timed out after " + std::to_string(elapsed) + " s";
        } else if (flags & kOverCap) {
            r.error = "answer longer than " + std::to_string(options.maxBodyBytes) + " bytes";
        } else if (flags & kNetworkError) {
            r.error = error.empty() ? "network error" : error;
        } else {
            r.status = status;
            r.outcome = ClassifyStatus(status);
            r.body = std::move(body);
            size_t at = 0;
            while (at < headerText.size()) {
                size_t end = headerText.find('\n', at);
                if (end == std::string::npos) end = headerText.size();
                std::string_view line(headerText.data() + at, end - at);
                if (size_t colon = line.find(": "); colon != std::string_view::npos)
                    r.headers.emplace_back(std::string(line.substr(0, colon)),
                                           std::string(line.substr(colon + 2)));
                at = end + 1;
            }
        }
        finished.push_back({std::move(r), std::move(job.done)});
    }

    void Deliver(double budgetMs) {
        auto start = SteadyClock::now();
        while (!finished.empty()) {
            Finished f = std::move(finished.front());
            finished.pop_front();
            if (f.done) f.done(f.response);
            if (budgetMs >= 0 &&
                std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count() >= budgetMs)
                return;
        }
    }

    HttpOptions options;
    double connectTimeoutSeconds, totalTimeoutSeconds;
    std::map<int, Job> jobs;  // in flight
    std::deque<Finished> finished;
};

HttpClient::HttpClient(HttpOptions options) : mImpl(std::make_unique<Impl>(std::move(options))) {}
HttpClient::~HttpClient() = default;

void HttpClient::Post(std::string url, std::string body, std::string contentType, HttpHeaders headers,
                      Callback done) {
    std::erase_if(headers, [](const auto& h) { return EqualsNoCase(h.first, "Content-Type"); });
    mImpl->Start(true, url, body, contentType, headers, std::move(done));
}

void HttpClient::Get(std::string url, HttpHeaders headers, Callback done) {
    mImpl->Start(false, url, {}, {}, headers, std::move(done));
}

void HttpClient::Deliver() {
    mImpl->Deliver(mImpl->options.deliverBudgetMs);
}
void HttpClient::DeliverAll() {
    mImpl->Deliver(-1);
}
// The page cannot block: answers arrive only between frames. True when nothing is in flight now.
bool HttpClient::WaitIdle(double) {
    return mImpl->jobs.empty();
}
size_t HttpClient::Pending() const {
    return mImpl->jobs.size() + mImpl->finished.size();
}
void HttpClient::SetTimeouts(double connectSeconds, double totalSeconds) {
    mImpl->connectTimeoutSeconds = connectSeconds;
    mImpl->totalTimeoutSeconds = totalSeconds;
}
const HttpOptions& HttpClient::Options() const {
    return mImpl->options;
}

}  // namespace tu::net

// Called by the page when a fetch is over. Takes ownership of the three buffers.
extern "C" EMSCRIPTEN_KEEPALIVE void tu_net_fetch_done(int id, int status, int flags, char* body,
                                                       int bodyLength, char* headers, int headersLength,
                                                       char* error, int errorLength) {
    std::string b(body, size_t(bodyLength)), h(headers, size_t(headersLength)), e(error, size_t(errorLength));
    std::free(body);
    std::free(headers);
    std::free(error);
    auto& inFlight = tu::net::InFlight();
    auto it = inFlight.find(id);
    if (it == inFlight.end()) return;
    tu::net::Arrival arrival = std::move(it->second);
    inFlight.erase(it);
    arrival(id, status, flags, std::move(b), std::move(h), std::move(e));
}
