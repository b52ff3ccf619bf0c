#pragma once

#include <asio.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mbus_faults.h"
#include "service.h"
#include "sim_bus.h"

// The analyzer mode on UDP (port 10000 on a converter): text commands, and raw M-Bus frames
// passed to the simulated meters with their answers, or "NO_SLAVE\n\r".
class Analyzer_Service : public Service {
public:
    Analyzer_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                     std::vector<sim::Sim_Meter> meters, Mbus_Faults faults);
    std::string Describe() const override;

private:
    void Receive_Next();
    void On_Datagram(std::size_t size);
    void Reply(sim::Bytes answer);

    asio::ip::udp::socket socket_;
    sim::Simulated_Bus bus_;
    Mbus_Faults faults_;
    bool enabled_ = false;
    long received_ = 0;
    asio::ip::udp::endpoint sender_;
    std::array<std::uint8_t, 4096> buffer_{};
};
