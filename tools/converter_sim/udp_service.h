#pragma once

#include <asio.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "mbus_faults.h"
#include "service.h"
#include "sim_bus.h"

// A service of the simulated converter on one UDP port: it receives datagrams, applies the
// faults it was told to show (silence, dropped datagrams, a wrong answer), traces what goes in
// and out under its name, and answers the sender.
class Udp_Service : public Service {
protected:
    Udp_Service(asio::io_context& io, const asio::ip::udp::endpoint& at, Mbus_Faults faults,
                std::string name);

    // A datagram that got through the faults.
    virtual void On_Datagram(std::span<const std::uint8_t> datagram) = 0;
    // Answers the last sender; the datagram the faults name gets a wrong answer.
    void Reply(sim::Bytes answer);
    // Sends to `to` without the wrong-answer fault (telegrams the converter sends on its own).
    void Send_To(const sim::Bytes& bytes, const asio::ip::udp::endpoint& to, std::string_view what);
    std::string Where() const { return mbus_service::Where(socket_); }

    Mbus_Faults faults_;
    asio::ip::udp::endpoint sender_;

private:
    void Receive_Next();

    asio::ip::udp::socket socket_;
    std::string name_;
    long received_ = 0;
    std::array<std::uint8_t, 4096> buffer_{};
};
