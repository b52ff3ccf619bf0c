#pragma once

#include <asio.hpp>

#include <array>
#include <cstdint>

#include "device/boot_device.h"
#include "device/update_protocol.h"
#include "service.h"

// The boot loader's UDP service: decodes requests, lets the device answer them and sends the
// answers back. Malformed datagrams are dropped, as a device does.
class Boot_Service : public Service {
public:
    // `drop_every` > 0 ignores every n-th well-formed request, to exercise the retries.
    Boot_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                 core::device::Boot_Device& device, int drop_every);

    std::string Describe() const override;

private:
    void Receive_Next();
    void On_Datagram(std::size_t size);

    asio::ip::udp::socket socket_;
    core::device::Boot_Device& device_;
    int drop_every_;
    long requests_ = 0;
    asio::ip::udp::endpoint sender_;
    std::array<std::uint8_t, core::device::kMaxPacketSize + 1> buffer_{};
};
