#pragma once
// A real HTTP server on 127.0.0.1 for tests: an ephemeral port, routes set up by the test, and the
// power to go down and come back on the same port (so a client's host setting stays valid).
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tu::net::testing {

class LoopbackServer {
public:
    using Routes = std::function<void(httplib::Server&)>;

    explicit LoopbackServer(Routes routes);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return mPort; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort); }

    // Stops listening and closes every connection; requests now fail with "connection refused".
    void Down();
    // Listens again on the same port. False when the port could not be taken back.
    bool Up();
    bool IsUp() const { return mServer != nullptr; }

private:
    bool Start(int port);

    Routes mRoutes;
    int mPort = 0;
    std::unique_ptr<httplib::Server> mServer;
    std::thread mThread;
};

}  // namespace tu::net::testing
