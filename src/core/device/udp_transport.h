#pragma once

#include <asio.hpp>

#include <array>

#include "device/update_client.h"
#include "device/update_protocol.h"

namespace core::device {

// The block protocol's datagrams over one unconnected IPv4 UDP socket. One per thread: the
// updater and every device of a fleet run have their own.
class Udp_Transport : public Datagram_Transport {
public:
    Udp_Transport();

    void Send(const Endpoint& to, std::span<const std::uint8_t> datagram) override;
    std::optional<std::vector<std::uint8_t>> Receive(const Endpoint& from,
                                                     Clock::time_point deadline) override;

private:
    asio::io_context io_;
    asio::ip::udp::socket socket_;
    // One byte more than the largest packet, so an oversized datagram is seen as such.
    std::array<std::uint8_t, kMaxPacketSize + 1> buffer_{};
};

}  // namespace core::device
