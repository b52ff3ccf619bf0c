#include "device/udp_transport.h"

#include <thread>

namespace core::device {

namespace {

asio::ip::udp::endpoint To_Asio(const Endpoint& e) {
    return {asio::ip::address_v4(e.ip), e.port};
}

}  // namespace

Udp_Transport::Udp_Transport() : socket_(io_) {
    socket_.open(asio::ip::udp::v4());
}

void Udp_Transport::Send(const Endpoint& to, std::span<const std::uint8_t> datagram) {
    asio::error_code ec;
    socket_.send_to(asio::buffer(datagram.data(), datagram.size()), To_Asio(to), 0, ec);
    // A failed send is a lost datagram: the retry logic deals with it.
}

std::optional<std::vector<std::uint8_t>> Udp_Transport::Receive(const Endpoint& from,
                                                                Clock::time_point deadline) {
    const auto wanted = To_Asio(from);
    while (Clock::now() < deadline) {
        asio::ip::udp::endpoint sender;
        std::optional<std::size_t> received;
        bool done = false;
        socket_.async_receive_from(asio::buffer(buffer_), sender,
                                   [&](const asio::error_code& ec, std::size_t n) {
                                       done = true;
                                       if (!ec) {
                                           received = n;
                                       }
                                   });
        io_.restart();
        io_.run_until(deadline);
        if (!done) {
            // Time is up: cancel the receive and let its handler run before returning.
            socket_.cancel();
            io_.restart();
            io_.run();
            return std::nullopt;
        }
        if (received && sender == wanted) {
            return std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + *received);
        }
        if (!received) {
            // A socket error: wait out the attempt instead of spinning on it.
            std::this_thread::sleep_until(deadline);
        }
    }
    return std::nullopt;
}

}  // namespace core::device
