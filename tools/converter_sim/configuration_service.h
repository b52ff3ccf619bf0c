#pragma once

#include <asio.hpp>

#include <vector>

#include "sim_module.h"
#include "udp_service.h"

// The configuration mode with a Telit or RadioCrafts radio module; once the module is back in
// reception, the recorded telegrams go to the last peer every `interval_ms`, in turn.
class Configuration_Service : public Udp_Service {
public:
    Configuration_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                          sim::Module_Kind kind, std::vector<sim::Bytes> telegrams, int interval_ms,
                          Mbus_Faults faults);
    std::string Describe() const override;

private:
    void On_Datagram(std::span<const std::uint8_t> d) override;
    void Schedule_Telegram();

    asio::steady_timer timer_;
    sim::Module_Kind kind_;
    sim::Configuration_Mode mode_;
    int interval_ms_;
    long telegrams_sent_ = 0;
    bool have_peer_ = false;
    asio::ip::udp::endpoint peer_;
};
