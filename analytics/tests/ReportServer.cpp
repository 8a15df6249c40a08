/*
 * Answers the client's posts on a loopback server and keeps what arrived for tests to inspect.
 * Each POST under /v2/ goes to Handle, which checks the headers and unwraps the record, then
 * either gives the prepared open answer or runs a report through the chosen fault, the signature
 * check and storage. Handlers run on the server's threads while the test reads and changes
 * settings on its own, so the stored requests and the open answer are guarded by mMutex, and the
 * fault, the delay and the attempt count are atomics.
 */
#include "analytics/tests/ReportServer.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

namespace pangolin::testing {

std::string HmacSha256Hex(const std::string& key, const std::string& body) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    // A writable array, because the parameter constructor takes a non-const char*. The length 0
    // passed with it tells OpenSSL to measure the string itself.
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_END};
    unsigned char out[64];
    size_t len = 0;
    EVP_MAC_init(ctx, reinterpret_cast<const unsigned char*>(key.data()), key.size(), params);
    EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    EVP_MAC_final(ctx, out, &len, sizeof out);
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    std::string hex;
    // Two hex digits and the terminating zero that snprintf writes.
    char buf[3];
    for (size_t i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", out[i]);
        hex += buf;
    }
    return hex;
}

ReportServer::ReportServer(std::string gameId, std::string secret, double stallSeconds)
    : mGameId(std::move(gameId)), mSecret(std::move(secret)), mStallSeconds(stallSeconds) {
    mServer = std::make_unique<tu::net::testing::LoopbackServer>([this](httplib::Server& s) {
        s.Post(R"(/v2/.*)",
               [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    });
}

ReportServer::~ReportServer() {
    // The handler captures `this`, so the server has to go before the mutex and lists that Handle
    // uses.
    mServer.reset();
}

// Status and body change under one lock, and Handle copies both under the same lock, so an open
// request gets a matching pair.
void ReportServer::SetOpenAnswer(int status, std::string body) {
    std::lock_guard lock(mMutex);
    mOpenStatus = status;
    mOpenBody = std::move(body);
}

void ReportServer::Handle(const httplib::Request& req, httplib::Response& res) {
    Received r;
    r.path = req.path;
    r.body = req.body;
    r.gameId = req.get_header_value("GameID");
    // Also false for a repeated Authorization header or another content type, not just for a wrong
    // HMAC.
    r.signatureOk = req.get_header_value_count("Authorization") == 1 &&
                    req.get_header_value("Authorization") == HmacSha256Hex(mSecret, req.body) &&
                    req.get_header_value("Content-Type") == "application/json";
    // With exceptions off, an unreadable body yields a value that is not an object; `data` then
    // stays empty and handling goes on.
    auto envelope = nlohmann::json::parse(req.body, nullptr, false);
    if (envelope.is_object() && envelope.contains("data") && envelope["data"].is_string())
        r.data = envelope["data"].get<std::string>();

    if (req.path == "/v2/open") {
        int status;
        std::string body;
        {
            // The lock covers only the copying. Held through the sleeps below, it would block
            // Opens() and the other handlers for the whole delay. The request is recorded first,
            // so a test can see it while its answer is pending.
            std::lock_guard lock(mMutex);
            mOpens.push_back(r);
            status = mOpenStatus;
            body = mOpenBody;
        }
        if (mOpenDelay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(mOpenDelay.load()));
        if (status < 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(mStallSeconds));
            status = 503;
        }
        res.status = status;
        if (status == 200) res.set_content(body, "application/json");
        return;
    }

    // Counted before the fault is applied, so failed reports are included; open requests have
    // already returned.
    ++mAttempts;
    switch (mFault.load()) {
        case Fault::None:
            break;
        case Fault::Status500:
            res.status = 500;
            return;
        case Fault::Status400:
            res.status = 400;
            return;
        case Fault::Status403:
            res.status = 403;
            return;
        case Fault::Status408:
            res.status = 408;
            return;
        case Fault::Status429:
            res.status = 429;
            return;
        case Fault::Stall:
            std::this_thread::sleep_for(std::chrono::duration<double>(mStallSeconds));
            res.status = 503;
            return;
        case Fault::CloseConnection:
            // Headers go out, then the connection drops before the promised body.
            res.set_content_provider(100, "text/plain",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
    }
    // Answered with 401 but stored with the good ones, so Accepted, Unique and Duplicates include
    // it; BadSignatures tells them apart.
    if (!r.signatureOk || r.gameId != mGameId) {
        res.status = 401;
        std::lock_guard lock(mMutex);
        mAccepted.push_back(r);  // kept so a test sees the bad one
        return;
    }
    std::lock_guard lock(mMutex);
    mAccepted.push_back(std::move(r));
    res.status = 200;
}

std::vector<ReportServer::Received> ReportServer::Accepted(const std::string& path) const {
    std::lock_guard lock(mMutex);
    if (path.empty()) return mAccepted;
    std::vector<Received> out;
    for (const auto& r : mAccepted)
        if (r.path == path) out.push_back(r);
    return out;
}

std::vector<ReportServer::Received> ReportServer::Opens() const {
    std::lock_guard lock(mMutex);
    return mOpens;
}

size_t ReportServer::BadSignatures() const {
    std::lock_guard lock(mMutex);
    size_t n = 0;
    for (const auto& r : mAccepted) n += !r.signatureOk || r.gameId != mGameId;
    for (const auto& r : mOpens) n += !r.signatureOk || r.gameId != mGameId;
    return n;
}

size_t ReportServer::Unique(const std::string& path) const {
    std::set<std::string> seen;
    // Accepted takes mMutex itself, and std::mutex cannot be locked twice by one thread, so this
    // method must not hold it.
    for (const auto& r : Accepted(path)) seen.insert(r.data);
    return seen.size();
}

size_t ReportServer::Duplicates(const std::string& path) const {
    // Five reports holding three distinct texts give 2.
    return Accepted(path).size() - Unique(path);
}

}  // namespace pangolin::testing
