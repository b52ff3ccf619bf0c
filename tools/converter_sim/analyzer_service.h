#pragma once

#include <asio.hpp>

#include <vector>

#include "udp_service.h"

// The analyzer mode on UDP (port 10000 on a converter): text commands, and raw M-Bus frames
// passed to the simulated meters with their answers, or "NO_SLAVE\n\r".
class Analyzer_Service : public Udp_Service {
public:
    Analyzer_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                     std::vector<sim::Sim_Meter> meters, Mbus_Faults faults);
    std::string Describe() const override;

private:
    void On_Datagram(std::span<const std::uint8_t> d) override;

    sim::Simulated_Bus bus_;
    bool enabled_ = false;
};
