#pragma once
// A stand-in for the analytics service on 127.0.0.1, for tests: it checks every signature on its own
// (OpenSSL's EVP_MAC, not the client's code), stores what it accepts, and fails on demand.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/net/testing/LoopbackServer.h"

namespace pangolin::testing {

enum class Fault { None, Status500, CloseConnection, Stall, Status400, Status403, Status408, Status429 };

std::string HmacSha256Hex(const std::string& key, const std::string& body);

class ReportServer {
public:
    struct Received {
        std::string path;
        std::string body;  // the envelope as posted
        std::string data;  // the record text inside it
        std::string gameId;
        bool signatureOk = false;
    };

    ReportServer(std::string gameId, std::string secret, double stallSeconds = 0.5);
    ~ReportServer();

    std::string Url() const { return mServer->Url(); }
    void SetFault(Fault f) { mFault = f; }
    void Down() { mServer->Down(); }
    bool Up() { return mServer->Up(); }
    // The answer to "/v2/open". A negative status stalls the open request for `stallSeconds`.
    void SetOpenAnswer(int status, std::string body);
    // The open answer comes only after this many seconds (real time).
    void SetOpenDelay(double seconds) { mOpenDelay = seconds; }

    std::vector<Received> Accepted(const std::string& path = "") const;
    std::vector<Received> Opens() const;
    size_t Attempts() const { return mAttempts; }  // every report request that reached a handler
    size_t BadSignatures() const;
    // Of the accepted reports of `path`: distinct record texts, and how many arrived more than once.
    size_t Unique(const std::string& path) const;
    size_t Duplicates(const std::string& path) const;

private:
    void Handle(const httplib::Request& req, httplib::Response& res);

    std::string mGameId, mSecret;
    double mStallSeconds;
    std::atomic<Fault> mFault{Fault::None};
    std::atomic<size_t> mAttempts{0};
    mutable std::mutex mMutex;
    std::vector<Received> mAccepted, mOpens;
    int mOpenStatus = 200;
    std::atomic<double> mOpenDelay{0};
    std::string mOpenBody = "{}";
    std::unique_ptr<tu::net::testing::LoopbackServer> mServer;
};

}  // namespace pangolin::testing
