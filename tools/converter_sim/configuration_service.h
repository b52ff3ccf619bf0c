#pragma once

#include <asio.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mbus_faults.h"
#include "service.h"
#include "sim_module.h"

// The configuration mode with a Telit or RadioCrafts radio module; once the module is back in
// reception, the recorded telegrams go to the last peer every `interval_ms`, in turn.
class Configuration_Service : public Service {
public:
    Configuration_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                          sim::Module_Kind kind, std::vector<sim::Bytes> telegrams, int interval_ms,
                          Mbus_Faults faults);
    std::string Describe() const override;

private:
    void Receive_Next();
    void On_Datagram(std::size_t size);
    void Reply(sim::Bytes answer);
    void Schedule_Telegram();

    asio::ip::udp::socket socket_;
    asio::steady_timer timer_;
    sim::Module_Kind kind_;
    sim::Configuration_Mode mode_;
    int interval_ms_;
    Mbus_Faults faults_;
    long received_ = 0;
    long telegrams_sent_ = 0;
    bool have_peer_ = false;
    asio::ip::udp::endpoint peer_;
    asio::ip::udp::endpoint sender_;
    std::array<std::uint8_t, 4096> buffer_{};
};
