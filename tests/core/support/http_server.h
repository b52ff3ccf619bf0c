#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A tiny HTTP server on 127.0.0.1 for tests: answers every connection with one canned
// response and keeps the requests it received. Runs on its own thread, so a client may
// block the test's thread while it waits.
class HttpServer {
public:
    explicit HttpServer(std::string response);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<std::string> requests() const;

private:
    void serve();

    std::string response_;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port on which nothing listens (connections are refused).
std::uint16_t Closed_Port();

}  // namespace test
