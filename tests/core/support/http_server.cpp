/*
 * Runs a one-response HTTP server on a loopback port for tests. The constructor binds a port the
 * system picks, listens and starts a thread in serve. That thread accepts one connection at a
 * time, records the request text under a mutex for requests(), sends the fixed response and closes
 * the connection. The destructor sets stop_ and joins the thread, which notices within one 50 ms
 * poll. Closed_Port gives a port with nothing listening.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace test {

namespace {

int bound_socket(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back into `port`.
    addr.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

HttpServer::HttpServer(std::string response) : response_(std::move(response)) {
    listen_fd_ = bound_socket(port_);
    ::listen(listen_fd_, 8);
    thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
}

std::vector<std::string> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpServer::serve() {
    while (!stop_) {
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        std::string request;
        char buf[4096];
        // Reads until the blank line that ends the headers, or until two seconds pass without data
        // or the peer closes; any body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 2000) <= 0) {
                break;
            }
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            request.append(buf, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        ::send(fd, response_.data(), response_.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
}

std::uint16_t Closed_Port() {
    std::uint16_t port = 0;
    const int fd = bound_socket(port);
    ::close(fd);
    return port;
}

}  // namespace test
