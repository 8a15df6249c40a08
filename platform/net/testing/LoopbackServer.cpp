#include "platform/net/testing/LoopbackServer.h"

#include <chrono>

namespace tu::net::testing {

LoopbackServer::LoopbackServer(Routes routes) : mRoutes(std::move(routes)) {
    Start(0);
}

LoopbackServer::~LoopbackServer() {
    Down();
}

bool LoopbackServer::Start(int port) {
    auto server = std::make_unique<httplib::Server>();
    // Clients reuse their connection; the default of 5 requests per connection hides that.
    server->set_keep_alive_max_count(100000);
    server->set_keep_alive_timeout(1);  // Down() waits for idle connections to time out
    server->set_tcp_nodelay(true);
    mRoutes(*server);
    int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                          : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) return false;
    mPort = bound;
    httplib::Server* raw = server.get();
    mServer = std::move(server);
    mThread = std::thread([raw] { raw->listen_after_bind(); });
    while (!raw->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackServer::Down() {
    if (!mServer) return;
    mServer->stop();
    if (mThread.joinable()) mThread.join();
    mServer.reset();
}

bool LoopbackServer::Up() {
    if (mServer) return true;
    // The old socket may linger for a moment after stop(); httplib sets SO_REUSEADDR, so retry briefly.
    for (int i = 0; i < 100; ++i) {
        if (Start(mPort)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace tu::net::testing
